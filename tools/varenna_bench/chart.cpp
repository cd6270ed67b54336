#include "tools/varenna_bench/chart.h"

bool writeChart(const std::vector<ChartPoint>& points, const char* fileName, std::string* error) {
    *error = "charts are not written yet";
    return false;
}
