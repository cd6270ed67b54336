// The report's CSV: its columns for written and failed pictures, quoting,
// and an exact result's infinite PSNR.

#include "tools/varenna_compress/report.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The figures 43.125, 37.5 and 0.25 are exact in binary, so four decimals print them without
// rounding.
TEST(VarennaCompressReport, CsvRows) {
    FileReport written;
    written.picture = "photos/Dune.jpg";
    written.output = "out/Dune.dds";
    written.width = 1024;
    written.height = 768;
    written.levels = 11;
    written.psnr = 43.125;
    written.largestError = 37.5;
    written.seconds = 0.25;

    // Copied from the first row, so only the names and the two quality figures differ. The comma
    // and quotes put a field in quotes, with each inner quote doubled.
    FileReport exact = written;
    exact.picture = "a, \"b\".tga";
    exact.output = "out/a, \"b\".dds";
    exact.psnr = std::numeric_limits<double>::infinity();
    exact.largestError = 0;

    // Size, levels and measurements stay unset here; the row must leave those six columns empty
    // rather than print zeros.
    FileReport failed;
    failed.picture = "bad.jpg";
    failed.output = "out/bad.dds";
    failed.failure = "bad.jpg: not a JPEG file";

    EXPECT_EQ(reportCsv({written, exact, failed}),
              "picture,output,width,height,levels,psnr_db,max_error,seconds,error\n"
              "photos/Dune.jpg,out/Dune.dds,1024,768,11,43.1250,37.5000,0.2500,\n"
              "\"a, \"\"b\"\".tga\",\"out/a, \"\"b\"\".dds\",1024,768,11,inf,0.0000,0.2500,\n"
              "bad.jpg,out/bad.dds,,,,,,,bad.jpg: not a JPEG file\n");
}

}  // namespace
