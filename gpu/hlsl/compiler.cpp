// HLSL to a code blob: the entry point checks the arguments and the source,
// then a child process compiles it (child_process.*: the front end in
// front_end.*, includes through includes.*, messages as messages.* writes
// them).

#include "gpu/shader_compiler.h"

#include "gpu/hlsl/child_process.h"
#include "gpu/hlsl/messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

using hlsl::CompileRequest;
using hlsl::CompileResult;
using hlsl::errorLine;

namespace {

// Deepest nesting of brackets accepted. The front end parses and walks
// expressions recursively; real shaders nest a few levels, and this bound
// keeps any input within the worker's stack.
const int NESTING_LIMIT = 256;

// Matches the whole string with its case, so "PS_4_0" and a null profile both fail and leave
// request untouched. language goes to glslang and stage to the translator, so both columns of a
// row must name the same stage.
bool parseProfile(const char* profile, CompileRequest& request) {
    // clang-format off
    static const struct {
        const char* name;
        EShLanguage language;
        ShaderStage stage;
    } profiles[] = {
        {"vs_4_0", EShLangVertex, SHADER_STAGE_VERTEX},     {"vs_4_1", EShLangVertex, SHADER_STAGE_VERTEX},
        {"gs_4_0", EShLangGeometry, SHADER_STAGE_GEOMETRY}, {"gs_4_1", EShLangGeometry, SHADER_STAGE_GEOMETRY},
        {"ps_4_0", EShLangFragment, SHADER_STAGE_PIXEL},    {"ps_4_1", EShLangFragment, SHADER_STAGE_PIXEL},
    };
    // clang-format on
    for (const auto& p : profiles)
        if (profile && std::strcmp(profile, p.name) == 0) {
            request.language = p.language;
            request.stage = p.stage;
            return true;
        }
    return false;
}

// Null and the empty string fail at the first test. The casts matter because the ctype functions
// are undefined for negative char values.
bool isIdentifier(const char* s) {
    if (!s || !(std::isalpha((unsigned char)*s) || *s == '_')) return false;
    for (; *s; s++)
        if (!(std::isalnum((unsigned char)*s) || *s == '_')) return false;
    return true;
}

// Deepest bracket nesting outside comments, and the line where it first
// passes the limit (0 when it never does).
int lineBeyondNestingLimit(const std::string& s) {
    // All three kinds of bracket share one depth; mismatched pairs are left for the parser. line
    // starts at 1, so a returned 0 cannot be mistaken for a position.
    int depth = 0, line = 1;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '\n') {
            line++;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i + 1 < s.size() && s[i + 1] != '\n') i++;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            // Starting two characters on keeps the opening star from also serving as the closing
            // one. Line ends inside the comment still count, and an unterminated comment runs to
            // the end of the text.
            for (i += 2; i < s.size() && !(s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/'); i++)
                if (s[i] == '\n') line++;
            i++;
        } else if (c == '(' || c == '[' || c == '{') {
            // With the limit at 256, the 257th bracket open at once returns its line.
            if (++depth > NESTING_LIMIT) return line;
        } else if (c == ')' || c == ']' || c == '}') {
            // A stray closing bracket leaves depth at 0; a negative depth would let later nesting
            // pass the limit unnoticed.
            if (depth > 0) depth--;
        }
    }
    return 0;
}

// Stops at the first failed check, with one message in error: bad arguments give E_INVALIDARG,
// unusable source text E_FAIL. On S_OK request is filled except for includeSocket, which is still
// -1.
HRESULT prepare(const char* srcData, SIZE_T srcDataLen, const char* fileName, const D3D10_SHADER_MACRO* defines,
                ID3D10Include* include, const char* functionName, const char* profile, UINT flags1,
                ID3DX10ThreadPump* pump, CompileRequest& request, std::string& error) {
    // Set before the checks, because their messages start with this name.
    request.fileName = fileName && *fileName ? fileName : "memory";
    const std::string& file = request.fileName;
    if (pump) {
        error = errorLine(file, 0, "asynchronous compilation is not supported");
        return E_NOTIMPL;
    }
    // Null with length 0 passes here and is reported further down as an empty source.
    if (!srcData && srcDataLen > 0) {
        error = errorLine(file, 0, "no source text");
        return E_INVALIDARG;
    }
    if (srcDataLen > SHADER_SOURCE_LIMIT) {
        error = errorLine(file, 0,
                          "the source is " + std::to_string(srcDataLen) + " bytes long; the limit is " +
                              std::to_string(SHADER_SOURCE_LIMIT) + " bytes");
        return E_INVALIDARG;
    }
    if (!isIdentifier(functionName)) {
        error = errorLine(file, 0, "the entry point must be a function name");
        return E_INVALIDARG;
    }
    request.entryPoint = functionName;
    if (!parseProfile(profile, request)) {
        error = errorLine(file, 0,
                          std::string("unknown profile '") + (profile ? profile : "") +
                              "'; expected vs_4_0, vs_4_1, gs_4_0, gs_4_1, ps_4_0 or ps_4_1");
        return E_INVALIDARG;
    }

    request.source.assign(srcData ? srcData : "", srcDataLen);
    // A length that counts the terminating NUL is common; the NUL is no text.
    while (!request.source.empty() && request.source.back() == '\0') request.source.pop_back();
    size_t nul = request.source.find('\0');
    if (nul != std::string::npos) {
        long line = 1 + long(std::count(request.source.begin(), request.source.begin() + long(nul), '\n'));
        error = errorLine(file, line, "the source contains a NUL byte; it is not text");
        return E_FAIL;
    }
    if (request.source.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        error = errorLine(file, 0, "the source is empty");
        return E_FAIL;
    }
    if (int line = lineBeyondNestingLimit(request.source)) {
        error = errorLine(file, line, "brackets nested more than " + std::to_string(NESTING_LIMIT) + " deep");
        return E_FAIL;
    }

    if (flags1 & D3D10_SHADER_PACK_MATRIX_ROW_MAJOR) request.preamble += "#pragma pack_matrix(row_major)\n";
    // The array ends at an entry with a null Name; a null array means no macros.
    for (const D3D10_SHADER_MACRO* m = defines; m && m->Name; m++) {
        if (!isIdentifier(m->Name)) {
            error = errorLine(file, 0, std::string("macro name '") + m->Name + "' is not an identifier");
            return E_INVALIDARG;
        }
        std::string definition = m->Definition ? m->Definition : "1";
        // A line end would finish the #define early and leave the rest of the value as a line of
        // its own in the preamble. The entry {"N", "4"} yields "#define N 4".
        for (char& c : definition)
            if (c == '\n' || c == '\r') c = ' ';
        request.preamble += std::string("#define ") + m->Name + " " + definition + "\n";
    }
    request.include = include;
    return S_OK;
}

}  // namespace

HRESULT D3DX10CompileFromMemory(const char* srcData, SIZE_T srcDataLen, const char* fileName,
                                const D3D10_SHADER_MACRO* defines, ID3D10Include* include, const char* functionName,
                                const char* profile, UINT flags1, UINT /*flags2*/, ID3DX10ThreadPump* pump,
                                ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* resultCode) {
    // Cleared before anything can fail, so a failed call leaves null here and not the caller's old
    // pointer.
    if (shader) *shader = nullptr;
    if (errorMsgs) *errorMsgs = nullptr;
    CompileResult result;
    try {
        CompileRequest request;
        std::string error;
        result.hr = prepare(srcData, srcDataLen, fileName, defines, include, functionName, profile, flags1, pump,
                            request, error);
        if (SUCCEEDED(result.hr))
            hlsl::compileOnWorker(request, result);
        else
            result.messages = error;
        // Checked after the compile, so errors in the source are reported ahead of the missing
        // pointer, and the dereference below is reached only with shader set.
        if (SUCCEEDED(result.hr) && !shader) {
            result.hr = E_INVALIDARG;
            result.messages = errorLine(request.fileName, 0, "no place for the code blob");
        }
        if (SUCCEEDED(result.hr)) *shader = new MemoryBlob(result.code.data(), result.code.size());
        // Messages are handed out on success too, when they are warnings.
        if (errorMsgs && !result.messages.empty()) *errorMsgs = createTextBlob(result.messages.c_str());
    } catch (const std::bad_alloc&) {
        // createTextBlob can run out of memory after the code blob was made; the blob is released
        // so that a failure code does not come with code.
        if (shader && *shader) (*shader)->Release(), *shader = nullptr;
        result.hr = E_OUTOFMEMORY;
    }
    if (resultCode) *resultCode = result.hr;
    return result.hr;
}
