#pragma once
// The include channel. The compile runs in a child process
// (child_process.*) but the include handler belongs to the caller, so the
// child asks for each included file over a socket and the parent answers
// with the handler's text: the handler sees every Open and Close in its own
// process. Messages are 32-bit little-endian words: open = 1, type, parent
// token, name length, name; its answer = found, token, text length, text;
// close = 2, token. Tokens number the parent's open files from 1; 0 is the
// main source.

#include "gpu/hlsl/compile_request.h"

#include <map>
#include <string>
#include <vector>

namespace hlsl {

// Deepest nesting of included files. A cycle the names cannot show (two
// names for one file) still ends here instead of expanding until the
// child's limits stop it.
const size_t INCLUDE_DEPTH_LIMIT = 32;

// The child's side: the front end's includer. It keeps the stack of files
// being included, so that a file that includes itself, directly or through
// others, is refused at its #include line instead of expanding for ever.
class IncludeBridge : public glslang::TShader::Includer {
public:
    IncludeBridge(int s, const std::string& mainName) : socket(s), mainFile(mainName) {}

    IncludeResult* includeLocal(const char* headerName, const char* includerName, size_t depth) override {
        return open(D3D10_INCLUDE_LOCAL, headerName, includerName, depth);
    }
    IncludeResult* includeSystem(const char* headerName, const char* includerName, size_t depth) override {
        return open(D3D10_INCLUDE_SYSTEM, headerName, includerName, depth);
    }
    void releaseInclude(IncludeResult* result) override;

    // Why the last include was refused without asking the handler ("" when
    // it was not); the front end reports the refusal at the #include line.
    const std::string& refusal() const { return refused; }
    const std::string& refusedName() const { return refusedHeader; }

private:
    IncludeResult* open(D3D10_INCLUDE_TYPE type, const char* headerName, const char* includerName, size_t depth);
    bool refuseCycle(const std::string& name, size_t depth);

    int socket;
    const std::string mainFile;
    std::map<std::string, uint32_t> tokens;
    std::vector<std::string> including;  // the files being read, outermost first
    std::string refused, refusedHeader;
};

// The parent's side: answers the child's requests with the caller's handler.
class IncludeServer {
public:
    explicit IncludeServer(ID3D10Include* h) : handler(h) {}
    ~IncludeServer();
    IncludeServer(const IncludeServer&) = delete;
    IncludeServer& operator=(const IncludeServer&) = delete;

    // Answers one request; false once the child's end is closed or broken.
    bool serve(int socket);

private:
    ID3D10Include* handler;
    std::vector<const void*> opened;  // by token - 1; null once closed
};

}  // namespace hlsl
