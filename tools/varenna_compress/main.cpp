// varenna-compress: pictures to BC1 DDS files with the demo's GPU encoders.
//
//   varenna-compress [OPTIONS] PICTURE... -o FOLDER
//
// Every check that can refuse the whole run (the command line, the output
// folder, the CSV file) is made before the device starts; then each picture
// is compressed and written on its own, and a picture that fails is named
// with its reason while the others go on. Exit status 0 when every picture
// was written, 1 when any failed, 2 for a usage error.

#include "image/regular_file.h"
#include "tools/varenna_compress/compressor.h"
#include "tools/varenna_compress/options.h"
#include "tools/varenna_compress/progress.h"
#include "tools/varenna_compress/report.h"
#include "tools/varenna_compress/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_ALL_WRITTEN = 0;
// Also the status when a check after the command line refuses the whole run, before any picture is
// tried.
constexpr int EXIT_SOME_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// FOLDER/<the picture's file name without its extension>.dds
std::string outputFor(const std::string& folder, const std::string& picture) {
    const size_t slash = picture.rfind('/');
    std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, so a.b.png gives a.b.dds; a name whose only dot comes first,
    // like .jpg, is kept whole and gives .jpg.dds.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + "/" + name + ".dds";
}

// A bare name gives ".", /a.csv gives "/" and out/a.csv gives "out", so the result is never empty
// for a file in the working folder or the root.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Messages go to stderr, which leaves stdout to the report rows.
void fail(const std::string& message) { std::fprintf(stderr, "varenna-compress: %s\n", message.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (parseOptions(argc, argv, &options, &error)) {
    case PARSE_HELP: std::fputs(usageText(), stdout); return EXIT_ALL_WRITTEN;
    case PARSE_ERROR:
        fail(error);
        std::fprintf(stderr, "usage: varenna-compress [OPTIONS] PICTURE... -o FOLDER (--help says more)\n");
        return EXIT_USAGE;
    case PARSE_OK: break;
    }

    std::string reason;
    if (!checkOutputFolder(options.outputFolder, &reason)) {
        fail("the output folder " + options.outputFolder + " " + reason);
        return EXIT_SOME_FAILED;
    }
    FilesOfTheRun pictureFiles, writtenFiles;
    // All pictures are added before the first output is written, so an early picture's output
    // cannot replace a picture that comes later in the list.
    for (const std::string& picture : options.pictures) pictureFiles.add(picture);
    if (!options.csvFile.empty()) {
        if (!checkOutputFolder(folderOf(options.csvFile), &reason)) {
            fail("the CSV file's folder " + folderOf(options.csvFile) + " " + reason);
            return EXIT_SOME_FAILED;
        }
        // Asked whether or not --force is given, since replacing a picture would destroy an input
        // of the run.
        if (pictureFiles.holds(options.csvFile)) {
            fail("the CSV file " + options.csvFile + " is one of the pictures (never replaced, even with --force)");
            return EXIT_SOME_FAILED;
        }
        if (isFolder(options.csvFile.c_str())) {
            fail("the CSV file " + options.csvFile + " is a folder");
            return EXIT_SOME_FAILED;
        }
        // Asked now so that a long run is not spent on a report that would then be refused;
        // writeFileSafely gets the same flag at the end.
        if (!options.force && pathExists(options.csvFile)) {
            fail(options.csvFile + " exists (--force replaces it)");
            return EXIT_SOME_FAILED;
        }
    }

    const std::string shader = options.shaderFile.empty() ? shaderBesideProgram() : options.shaderFile;
    if (access(shader.c_str(), R_OK) != 0) {
        fail("the encoder file " + shader + " cannot be read: " + std::strerror(errno));
        return EXIT_SOME_FAILED;
    }
    struct stat shaderInfo;
    // A folder can pass the access check above, so the file type is asked separately.
    if (stat(shader.c_str(), &shaderInfo) != 0 || !S_ISREG(shaderInfo.st_mode)) {
        fail("the encoder file " + shader + " is not a regular file");
        return EXIT_SOME_FAILED;
    }

    // Before the device starts, so that SDL keeps its own handlers out.
    installStopCleanup();
    Compressor compressor;
    if (!compressor.open(shader, options.encoder, &error)) {
        fail(error);
        return EXIT_SOME_FAILED;
    }

    Progress progress(stderr, isatty(STDERR_FILENO) != 0, options.pictures.size());
    std::vector<FileReport> reports;
    std::map<std::string, std::string> pictureWriting;  // by output: the picture that wrote it in this run
    bool headingShown = false;
    for (const std::string& picture : options.pictures) {
        progress.started(picture);
        const std::string output = outputFor(options.outputFolder, picture);
        FileReport report;
        // Filled in here for the two refusals below, which never reach the compressor; compress
        // returns a report with its own names.
        report.picture = picture;
        report.output = output;
        // a/x.jpg and b/x.png both lead to x.dds. The first one written keeps it and the second
        // fails, even with --force.
        if (pictureWriting.count(output)) {
            report.failure = "its output " + output + " is written from " + pictureWriting[output] + " in this run";
        } else if (pictureFiles.holds(output)) {
            report.failure = "its output " + output + " is one of the pictures (never replaced, even with --force)";
        } else {
            report = compressor.compress(picture, output, options.mipmaps, options.force);
        }
        // The progress display is cleared before a row or a message is printed, so that they do
        // not mix on a terminal.
        progress.clear();
        if (report.failure.empty()) {
            // Recorded only after success: when the first of two pictures with the same output
            // fails, the second may still write it.
            pictureWriting[output] = picture;
            writtenFiles.add(output);
            if (!headingShown) printReportHeading(stdout);
            headingShown = true;
            printReportRow(stdout, report);
            // Shows each row as soon as its picture is done, also when stdout is a pipe or a file
            // and would be buffered.
            std::fflush(stdout);
        } else {
            // Most reasons name the picture or the output already.
            const bool named = report.failure.compare(0, picture.size() + 1, picture + ":") == 0 ||
                               report.failure.compare(0, output.size(), output) == 0;
            // Without this test a reason that begins "a.jpg:" would be printed as "a.jpg: a.jpg:
            // ...".
            fail(named ? report.failure : picture + ": " + report.failure);
        }
        // A failed picture still counts as finished, but adds no blocks.
        progress.finished(picture, report.failure.empty() ? report.blocks : 0);
        reports.push_back(report);
    }
    progress.clear();

    size_t failed = 0;
    for (const FileReport& r : reports) failed += !r.failure.empty();
    // Asked after the loop because only now is it known which outputs were written. With --force,
    // a CSV file named out/a.dds would otherwise replace the texture just made from a.jpg.
    if (!options.csvFile.empty() && writtenFiles.holds(options.csvFile)) {
        fail("the CSV file " + options.csvFile + " is an output of this run; the report is not written over it");
        return EXIT_SOME_FAILED;
    }
    if (!options.csvFile.empty()) {
        // Failed pictures have their place in the reports too, in the order of the command line.
        const std::string csv = reportCsv(reports);
        const bool written = writeFileSafely(
            options.csvFile, options.force,
            [&](const char* temporary, std::string* why) {
                FILE* file = std::fopen(temporary, "w");
                bool done = file && std::fwrite(csv.data(), 1, csv.size(), file) == csv.size();
                // fwrite may only have filled the buffer, so a full disk can show first when
                // fclose flushes it.
                if (file && std::fclose(file) != 0) done = false;
                if (!done) *why = std::string(temporary) + ": " + std::strerror(errno);
                return done;
            },
            &error);
        if (!written) {
            fail(error);
            return EXIT_SOME_FAILED;
        }
    }
    // Comes after the CSV file, so the report is written even when some pictures failed.
    if (failed) {
        fail(std::to_string(failed) + " of " + std::to_string(reports.size()) + " pictures failed");
        return EXIT_SOME_FAILED;
    }
    return EXIT_ALL_WRITTEN;
}
