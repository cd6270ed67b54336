/*
 * Turns the command line into an Options in one pass from left to right, and holds the usage text.
 * Each argument is first sorted into picture or option; an option is then split into name and
 * value, and the name decides which field is set. The first bad argument ends the pass, while a
 * missing picture or output folder shows only after the loop, since both may come in any order.
 */
#include "tools/varenna_compress/options.h"

#include <cstring>

namespace {

const char* const USAGE =
    "usage: varenna-compress [OPTIONS] PICTURE... -o FOLDER\n"
    "\n"
    "Compresses each picture whole to BC1 (DXT1) with the demo's GPU encoder and\n"
    "writes it as FOLDER/<name>.dds. Runs headless; where there is no GPU the\n"
    "software rasterizer does the work.\n"
    "\n"
    "  -o FOLDER        where the .dds files go; it must exist and be writable\n"
    "  --encoder NAME   search (the default: the least-squares search, best quality)\n"
    "                   or plain (the fast one)\n"
    "  --shader FILE    another encoder file written to compress.shd's contract\n"
    "                   (default: compress.shd beside the program)\n"
    "  --mipmaps        a full mipmap chain down to 1 x 1, each level a box filter\n"
    "                   of the one above in linear light (sRGB pictures)\n"
    "  --csv FILE       the report as comma-separated rows as well\n"
    "  --force          replace existing output files (and the CSV file)\n"
    "  --help           this text\n"
    "\n"
    "Pictures: PNG, JPEG, TGA, BMP, PCX, DDS, HDR and KRIN files (by their extension);\n"
    "alpha is dropped, BC1 here is opaque.\n"
    "\n"
    "The report on standard output gives, per file, its size, levels, the RGB PSNR\n"
    "and largest channel error of level 0 against the picture, and the time.\n"
    "Each output is written under a temporary name and renamed when complete;\n"
    "--force never replaces one of the pictures, nor the CSV file an output.\n"
    "\n"
    "Exit status: 0 when every picture was written, 1 when any failed (the others\n"
    "are still written), 2 for a usage error.\n";

}  // namespace

const char* usageText() { return USAGE; }

// Starts from the defaults, so nothing of an earlier call stays in *options. On PARSE_ERROR it
// holds what was read before the bad argument; *error is written in that case only.
ParseResult parseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
    *options = Options();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" counts as a picture, and so does an empty argument. After "--" everything
        // does, even a second "--".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options->pictures.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The option's name, and its value when given after "=".
        const size_t equals = argument.find('=');
        // Only the first "=" splits: --shader=a=b gives the name --shader and the value a=b.
        // Without one, equals is npos and substr returns the whole argument.
        const std::string name = argument.substr(0, equals);
        const bool inlineValue = equals != std::string::npos;
        const bool takesValue = name == "-o" || name == "--encoder" || name == "--shader" || name == "--csv";
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                // Takes the next argument whatever it begins with, and steps i past it so that the
                // loop does not read it again as a picture.
                value = argv[++i];
            } else {
                *error = name + " needs a value";
                return PARSE_ERROR;
            }
            // Refusing an empty value lets an empty field mean "not given", which the checks of
            // outputFolder below rely on.
            if (value.empty()) {
                *error = name + " needs a value";
                return PARSE_ERROR;
            }
        } else if (inlineValue) {
            *error = name + " takes no value";
            return PARSE_ERROR;
        }

        if (name == "-o") {
            // The other options that take a value may be repeated, and the last one wins.
            if (!options->outputFolder.empty()) {
                *error = "-o is given twice";
                return PARSE_ERROR;
            }
            options->outputFolder = value;
        } else if (name == "--encoder") {
            if (value == "search")
                options->encoder = ENCODER_LEAST_SQUARES;
            else if (value == "plain")
                options->encoder = ENCODER_PLAIN;
            else {
                *error = "unknown encoder \"" + value + "\" (search or plain)";
                return PARSE_ERROR;
            }
        } else if (name == "--shader") {
            options->shaderFile = value;
        } else if (name == "--csv") {
            options->csvFile = value;
        } else if (name == "--mipmaps") {
            options->mipmaps = true;
        } else if (name == "--force") {
            options->force = true;
        } else if (name == "--help" || name == "-h") {
            // Parsing goes on, so a bad option after --help still gives PARSE_ERROR.
            options->help = true;
        } else {
            *error = "unknown option " + name;
            return PARSE_ERROR;
        }
    }
    // Comes before the two checks below, so that --help needs neither a picture nor a folder.
    if (options->help) return PARSE_HELP;
    if (options->pictures.empty()) {
        *error = "no picture given";
        return PARSE_ERROR;
    }
    if (options->outputFolder.empty()) {
        *error = "no output folder given (-o FOLDER)";
        return PARSE_ERROR;
    }
    return PARSE_OK;
}
