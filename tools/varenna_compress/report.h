#pragma once
// The report: one row per picture on standard output, and the same rows as
// CSV (--csv). Level 0's quality is measured against the picture through the
// reference BC1 decoder, with the thirds between the endpoints exact as the
// format defines them: RGB PSNR in dB (10 log10(255^2 / mean squared error
// over red, green and blue), infinite for an exact result) and the largest
// difference of one channel of one texel on the 8-bit scale (in sixths).

#include <cstdio>
#include <string>
#include <vector>

struct FileReport {
    std::string picture;  // as given on the command line
    std::string output;   // FOLDER/<name>.dds
    int width = 0, height = 0, levels = 0;
    double psnr = 0;
    double largestError = 0;
    size_t blocks = 0;    // BC1 blocks of all levels
    double seconds = 0;   // reading, compressing every level, writing
    std::string failure;  // empty when the file was written
};

void printReportHeading(FILE* stream);
// A written file's row.
void printReportRow(FILE* stream, const FileReport& report);

// The CSV text: a heading line
// picture,output,width,height,levels,psnr_db,max_error,seconds,error
// then one line per report; a failed picture has only its name, its output
// and the error. Fields that hold a comma, a quote or a line break are quoted.
std::string reportCsv(const std::vector<FileReport>& reports);
