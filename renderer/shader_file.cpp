// Shader files and texture files turned into renderer resources.
//
// A shader file is read whole, unchanged ("rb"). Each of the three markers is
// searched for on its own in the whole text, so the sections may come in any
// order; the first character of every marker found becomes a NUL, which ends
// the piece of text before it. A section starts after its marker and after
// every CR and LF right behind it (empty lines are skipped; anything else on
// the marker's line belongs to the section). Its line number is the count of
// LFs before its first character, so CR LF files number like LF files. The
// header is everything before the first marker, unless the file begins with
// "[" (then there is none). A file without any marker, or larger than the
// compiler takes, is reported and gives no shader.

#include "gpu/shader_compiler.h"
#include "host/app_services.h"
#include "image/regular_file.h"
#include "math/string.h"
#include "renderer/renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct Section {
    const char* marker;
    char* found;  // the marker in the text, or null
    const char* text;
    int line;
};

int countLineFeeds(const char* begin, const char* end) {
    int lines = 0;
    for (const char* c = begin; c < end; c++) {
        if (*c == '\n') lines++;
    }
    return lines;
}

// The whole file and a NUL after it; null, with the reason in *failure,
// when it cannot be opened or read, or is larger than the compiler takes
// (known from its size, before anything is read).
char* readWholeFile(const char* fileName, String& failure) {
    const char* openFailure;
    FILE* file = openRegularFile(fileName, &openFailure);
    if (file == nullptr) {
        failure.append(openFailure);
        return nullptr;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        failure.append("cannot read the file");
        return nullptr;
    }
    if (uint64_t(length) > SHADER_SOURCE_LIMIT) {
        std::fclose(file);
        char reason[96];
        std::snprintf(reason, sizeof(reason), "the file is %ld bytes long; the limit is %lu", length,
                      (unsigned long)SHADER_SOURCE_LIMIT);
        failure.append(reason);
        return nullptr;
    }
    char* text = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (text == nullptr) {
        std::fclose(file);
        failure.append("out of memory");
        return nullptr;
    }
    // A short read keeps what arrived; the text ends at the first NUL anyway.
    size_t got = std::fread(text, 1, size_t(length), file);
    std::fclose(file);
    std::memset(text + got, 0, size_t(length) - got + 1);
    return text;
}

void reportUnloadable(const char* fileName, const char* reason) {
    String message;
    message.appendFormat("Couldn't load \"%s\": %s", fileName, reason);
    errorMessage(message.str());
}

}  // namespace

ShaderID Renderer::addShaderFromFile(const char* fileName, const char* extraDefines) {
    String failure;
    char* text = readWholeFile(fileName, failure);
    if (text == nullptr) {
        reportUnloadable(fileName, failure.str());
        return ID_NONE;
    }

    Section sections[3] = {
        {"[Vertex shader]", nullptr, nullptr, 0},
        {"[Geometry shader]", nullptr, nullptr, 0},
        {"[Fragment shader]", nullptr, nullptr, 0},
    };
    // Every marker is found before any of them is cut out of the text. The
    // header needs no end of its own: the NUL of the first marker ends it.
    for (Section& section : sections) section.found = std::strstr(text, section.marker);
    if (sections[0].found == nullptr && sections[1].found == nullptr && sections[2].found == nullptr) {
        // Empty, plain text, binary (the search ends at its first NUL): no
        // stage to make.
        reportUnloadable(fileName, "no [Vertex shader], [Geometry shader] or [Fragment shader] section");
        std::free(text);
        return ID_NONE;
    }
    const char* header = text[0] == '[' ? nullptr : text;

    for (Section& section : sections) {
        if (section.found == nullptr) continue;
        char* start = section.found + std::strlen(section.marker);
        section.found[0] = '\0';
        while (*start == '\r' || *start == '\n') start++;
        section.text = start;
        section.line = countLineFeeds(text, start);
    }

    ShaderID shader = addShader(sections[0].text, sections[1].text, sections[2].text, sections[0].line,
                                sections[1].line, sections[2].line, header, extraDefines, fileName, 0, 0, 0);
    std::free(text);
    return shader;
}

namespace {

// Where a file was looked for and why it could not be read, for standard
// error: the box's short text names the file only as the program gave it.
void reportUnreadableImage(const char* fileName) {
    const char* reason = imageLastError();
    size_t nameLength = std::strlen(fileName);
    // The image library's reason usually begins with the file's name.
    if (std::strncmp(reason, fileName, nameLength) == 0 && std::strncmp(reason + nameLength, ": ", 2) == 0)
        reason += nameLength + 2;
    char folder[4096] = "";
    if (fileName[0] != '/' && getcwd(folder, sizeof(folder)) == nullptr) folder[0] = '\0';
    std::fprintf(stderr, "Couldn't open \"%s%s%s\": %s\n", folder, folder[0] != '\0' ? "/" : "", fileName,
                 reason[0] != '\0' ? reason : "unknown reason");
    std::fflush(stderr);
}

}  // namespace

TextureID Renderer::addTextureFromFile(const char* fileName, SamplerStateID samplerState) {
    Image image;
    if (!image.loadImage(fileName, LOAD_FIRST_LEVEL_ONLY)) {
        reportUnreadableImage(fileName);
        String message;
        message.appendFormat("Couldn't open \"%s\"", fileName);
        errorMessage(message.str());
        return ID_NONE;
    }
    if (image.format == FORMAT_RGBE8) image.unpackImage();
    // The device holds its own copy; the image dies here.
    return addTexture(image, samplerState, 0);
}
