#pragma once
// The command line of varenna-compress:
//   varenna-compress [OPTIONS] PICTURE... -o FOLDER
// Options take their value as the next argument or after "=" (--encoder=plain);
// "--" ends the options, so that a picture's name may start with "-".

#include "demo/compress_pass.h"

#include <string>
#include <vector>

struct Options {
    std::vector<std::string> pictures;
    std::string outputFolder;
    Encoder encoder = ENCODER_LEAST_SQUARES;  // --encoder search; plain is ENCODER_PLAIN
    std::string shaderFile;                   // empty: compress.shd beside the program
    std::string csvFile;                      // empty: no CSV
    bool mipmaps = false;
    bool force = false;
    bool help = false;
};

enum ParseResult {
    PARSE_OK,
    PARSE_HELP,   // --help: print the usage, nothing else
    PARSE_ERROR,  // a usage error, the reason in *error
};

ParseResult parseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The text --help prints.
const char* usageText();
