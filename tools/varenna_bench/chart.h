#pragma once
// A PNG chart of quality against speed: one point per measurement, PSNR up,
// throughput across on a logarithmic scale, one colour per encoder with a
// legend of their names.

#include <string>
#include <vector>

struct ChartPoint {
    std::string series;  // the encoder, with its thread count
    double mpixPerSecond;
    double psnrDb;
};

// False with the reason in `error`.
bool writeChart(const std::vector<ChartPoint>& points, const char* fileName, std::string* error);
