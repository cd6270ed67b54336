/*
 * Formats the results of a run, as aligned columns printed to a stream and as CSV text returned to
 * the caller. Both take the PSNR through psnrText, with 3 decimals in the table and 4 in the CSV.
 */
#include "tools/varenna_compress/report.h"

#include <cmath>

namespace {

std::string psnrText(double psnr, int decimals) {
    // C lets printf spell infinity as "inf" or "infinity"; this fixes the word.
    if (std::isinf(psnr)) return "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, psnr);
    return text;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

void printReportHeading(FILE* stream) {
    // The column widths repeat those in printReportRow, so change both together.
    std::fprintf(stream, "%13s %6s %10s %9s %8s  %s\n", "size", "levels", "PSNR (dB)", "max error", "seconds",
                 "picture -> output");
}

void printReportRow(FILE* stream, const FileReport& r) {
    const std::string size = std::to_string(r.width) + " x " + std::to_string(r.height);
    std::fprintf(stream, "%13s %6d %10s %9.2f %8.3f  %s -> %s\n", size.c_str(), r.levels, psnrText(r.psnr, 3).c_str(),
                 r.largestError, r.seconds, r.picture.c_str(), r.output.c_str());
}

std::string reportCsv(const std::vector<FileReport>& reports) {
    std::string csv = "picture,output,width,height,levels,psnr_db,max_error,seconds,error\n";
    for (const FileReport& r : reports) {
        csv += csvField(r.picture) + "," + csvField(r.output) + ",";
        if (r.failure.empty()) {
            char numbers[160];
            std::snprintf(numbers, sizeof numbers, "%d,%d,%d,%s,%.4f,%.4f,", r.width, r.height, r.levels,
                          psnrText(r.psnr, 4).c_str(), r.largestError, r.seconds);
            csv += numbers;
        } else {
            // Six empty fields, width to seconds, keep the error in the ninth column; a written
            // file's row ends in a comma and leaves that column empty.
            csv += ",,,,,," + csvField(r.failure);
        }
        csv += "\n";
    }
    return csv;
}
