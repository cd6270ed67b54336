/*
 * Carries #include requests from the compiling child to the caller's handler in the parent. The
 * bridge refuses cycles and excessive depth by itself, then sends a request and blocks until the
 * server's answer arrives. The server numbers each file it opens, and the child uses that token to
 * name the including file and, later, the file to close. An open is answered with three words and
 * the text, a close with nothing, so both sides must read and write the fields in the same order.
 */
#include "gpu/hlsl/includes.h"

#include "gpu/hlsl/channel.h"
#include "gpu/hlsl/little_endian.h"

#include <cstring>

namespace hlsl {

namespace {

const uint32_t OPEN_REQUEST = 1;
const uint32_t CLOSE_REQUEST = 2;
// Bounds the name the parent allocates for on the child's word.
const uint32_t NAME_LIMIT = 4096;

}  // namespace

// Undoes a successful open: tells the parent to close the file, then frees the text and the
// record, both owned by the child. The stack of names is not touched; the next open trims it.
void IncludeBridge::releaseInclude(IncludeResult* result) {
    if (!result) return;
    std::string message;
    appendLittleEndian32(message, CLOSE_REQUEST);
    appendLittleEndian32(message, uint32_t(reinterpret_cast<uintptr_t>(result->userData)));
    writeAll(socket, message);
    delete[] result->headerData;
    delete result;
}

glslang::TShader::Includer::IncludeResult* IncludeBridge::open(D3D10_INCLUDE_TYPE type, const char* headerName,
                                                               const char* includerName, size_t depth) {
    if (socket < 0 || !headerName) return nullptr;
    // depth counts from 1 for an #include in the main source; the stack's
    // deeper entries are files already finished.
    if (depth >= 1 && depth - 1 < including.size()) including.resize(depth - 1);
    // Needs the trimmed stack: once a.h is finished, a second #include of it at depth 1 finds the
    // stack empty and is no cycle.
    if (!refuseCycle(headerName, depth)) return nullptr;
    // An includer without a token is the main source, sent as 0.
    auto parent = tokens.find(includerName ? includerName : "");
    std::string message;
    appendLittleEndian32(message, OPEN_REQUEST);
    appendLittleEndian32(message, uint32_t(type));
    appendLittleEndian32(message, parent == tokens.end() ? 0 : parent->second);
    appendLittleEndian32(message, uint32_t(std::strlen(headerName)));
    message += headerName;
    uint32_t found = 0, token = 0, size = 0;
    if (!writeAll(socket, message) || !readWord(socket, found) || !readWord(socket, token) || !readWord(socket, size) ||
        !found || size > SHADER_SOURCE_LIMIT)
        return nullptr;
    char* text = new char[size + 1];
    if (!readAll(socket, text, size)) {
        delete[] text;
        return nullptr;
    }
    text[size] = '\0';
    // A file included again gets a new token, which replaces the one already closed.
    tokens[headerName] = token;
    including.push_back(headerName);
    // The token travels in the pointer-sized user data, from which releaseInclude takes it back.
    return new IncludeResult(headerName, text, size, reinterpret_cast<void*>(uintptr_t(token)));
}

// False, with the reason kept, when opening the file would nest the includes
// too deep or include a file that is still being read.
bool IncludeBridge::refuseCycle(const std::string& name, size_t depth) {
    std::string chain = mainFile;
    // The main file is not on the stack, so it is compared separately. If main.hlsl includes a.h
    // and that includes main.hlsl, the chain reads "main.hlsl -> a.h -> main.hlsl".
    bool cycle = name == mainFile;
    for (const std::string& file : including) {
        chain += " -> " + file;
        cycle = cycle || file == name;
    }
    if (cycle) {
        refused = "#include \"" + name + "\" is an include cycle (" + chain + " -> " + name + ")";
    } else if (depth > INCLUDE_DEPTH_LIMIT) {
        refused =
            "#include \"" + name + "\" nests included files more than " + std::to_string(INCLUDE_DEPTH_LIMIT) + " deep";
    } else {
        return true;
    }
    refusedHeader = name;
    return false;
}

IncludeServer::~IncludeServer() {
    // Files the child left open (it failed) are closed all the same.
    for (const void* data : opened)
        if (data) handler->Close(data);
}

bool IncludeServer::serve(int socket) {
    uint32_t kind, first;
    if (!readWord(socket, kind) || !readWord(socket, first)) return false;
    if (kind == CLOSE_REQUEST) {
        // A token out of range or already closed is ignored.
        if (first >= 1 && first <= opened.size() && opened[first - 1]) {
            handler->Close(opened[first - 1]);
            // The slot stays, so later tokens keep their places, and the null stops the destructor
            // from closing the file twice.
            opened[first - 1] = nullptr;
        }
        return true;
    }
    uint32_t parentToken, nameSize;
    if (kind != OPEN_REQUEST || !readWord(socket, parentToken) || !readWord(socket, nameSize) || nameSize > NAME_LIMIT)
        return false;
    std::string name(nameSize, '\0');
    if (!readAll(socket, &name[0], nameSize)) return false;
    const void* parentData = parentToken >= 1 && parentToken <= opened.size() ? opened[parentToken - 1] : nullptr;
    const void* data = nullptr;
    UINT bytes = 0;
    bool found = SUCCEEDED(handler->Open(D3D10_INCLUDE_TYPE(first == D3D10_INCLUDE_SYSTEM), name.c_str(), parentData,
                                         &data, &bytes)) &&
                 (data || bytes == 0);
    std::string answer;
    appendLittleEndian32(answer, found ? 1 : 0);
    if (found) {
        // Stored before the size is taken as the token: the first file gets token 1 and sits at
        // index 0.
        opened.push_back(data);
        appendLittleEndian32(answer, uint32_t(opened.size()));
        appendLittleEndian32(answer, bytes);
        if (bytes) answer.append(static_cast<const char*>(data), bytes);
    } else {
        // The child reads three words even for a file not found, so the zeros keep the channel in
        // step.
        appendLittleEndian32(answer, 0);
        appendLittleEndian32(answer, 0);
    }
    return writeAll(socket, answer);
}

}  // namespace hlsl
