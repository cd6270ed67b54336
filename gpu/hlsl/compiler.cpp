// HLSL to a code blob: glslang parses the HLSL and makes SPIR-V, the
// translator (gpu/shader_translator.*) makes reflection and GLSL from it.
//
// Sections:
//   requests       checking the arguments and the source before parsing
//   messages       the front end's log rewritten as "file(line,column): error: text"
//   includes       the caller's include handler, asked from the child process
//   declarations   resources in declaration order, for register assignment
//   front end      glslang settings, parse, link, SPIR-V
//   worker         running a compile in a child process, on a large stack
//   entry point    D3DX10CompileFromMemory

#include "gpu/shader_compiler.h"

#include "gpu/hlsl/saturating_conversions.h"
#include "gpu/hlsl/shader_code.h"
#include "gpu/hlsl/translator.h"

#define ENABLE_HLSL
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- requests ---------------------------------------------------------------

// Deepest nesting of brackets accepted. The front end parses and walks
// expressions recursively; real shaders nest a few levels, and this bound
// keeps any input within the worker's stack.
const int NESTING_LIMIT = 256;

// The worker's stack. Long flat expressions (a + a + ... + a) still make deep
// trees; within the source limit this covers the deepest tree a source can
// make (and a stack overflow would only end the child process).
const size_t WORKER_STACK_BYTES = size_t(512) << 20;

struct CompileRequest {
    std::string source;
    std::string fileName;
    std::string preamble;  // macros and the matrix packing pragma
    std::string entryPoint;
    EShLanguage language = EShLangVertex;
    ShaderStage stage = SHADER_STAGE_VERTEX;
    ID3D10Include* include = nullptr;
    int includeSocket = -1;  // in the child, the socket to the parent's include handler
};

struct CompileResult {
    HRESULT hr = E_FAIL;
    std::vector<unsigned char> code;
    std::string messages;  // errors on failure, warnings on success
};

bool parseProfile(const char* profile, CompileRequest& request) {
    static const struct {
        const char* name;
        EShLanguage language;
        ShaderStage stage;
    } profiles[] = {
        {"vs_4_0", EShLangVertex, SHADER_STAGE_VERTEX},     {"vs_4_1", EShLangVertex, SHADER_STAGE_VERTEX},
        {"gs_4_0", EShLangGeometry, SHADER_STAGE_GEOMETRY}, {"gs_4_1", EShLangGeometry, SHADER_STAGE_GEOMETRY},
        {"ps_4_0", EShLangFragment, SHADER_STAGE_PIXEL},    {"ps_4_1", EShLangFragment, SHADER_STAGE_PIXEL},
    };
    for (const auto& p : profiles)
        if (profile && std::strcmp(profile, p.name) == 0) {
            request.language = p.language;
            request.stage = p.stage;
            return true;
        }
    return false;
}

bool isIdentifier(const char* s) {
    if (!s || !(std::isalpha((unsigned char)*s) || *s == '_')) return false;
    for (; *s; s++)
        if (!(std::isalnum((unsigned char)*s) || *s == '_')) return false;
    return true;
}

// Deepest bracket nesting outside comments, and the line where it first
// passes the limit (0 when it never does).
int lineBeyondNestingLimit(const std::string& s) {
    int depth = 0, line = 1;
    for (size_t i = 0; i < s.size(); i++) {
        char c = s[i];
        if (c == '\n') {
            line++;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i + 1 < s.size() && s[i + 1] != '\n') i++;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            for (i += 2; i < s.size() && !(s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/'); i++)
                if (s[i] == '\n') line++;
            i++;
        } else if (c == '(' || c == '[' || c == '{') {
            if (++depth > NESTING_LIMIT) return line;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth > 0) depth--;
        }
    }
    return 0;
}

// ---- messages ---------------------------------------------------------------

std::string location(const std::string& file, long line, long column) {
    std::string s = file;
    if (line > 0) {
        s += "(" + std::to_string(line);
        if (column > 0) s += "," + std::to_string(column);
        s += ")";
    }
    return s;
}

// Reads "name:line[:column]: " at the start of `text`; the name is the file
// name we gave or, after a #line directive with a name, any text up to the
// first ":digits:".
bool splitLocation(const std::string& text, const std::string& fileName, std::string& file, long& line, long& column,
                   std::string& rest) {
    size_t start = 0;
    if (!fileName.empty() && text.compare(0, fileName.size(), fileName) == 0 && text.size() > fileName.size() &&
        text[fileName.size()] == ':')
        start = fileName.size();
    else {
        start = text.find(':');
        while (start != std::string::npos) {
            size_t d = start + 1;
            while (d < text.size() && std::isdigit((unsigned char)text[d])) d++;
            if (d > start + 1 && d < text.size() && text[d] == ':') break;
            start = text.find(':', start + 1);
        }
        if (start == std::string::npos) return false;
    }
    file = text.substr(0, start);
    size_t at = start + 1;
    auto number = [&](long& value) {
        size_t first = at;
        value = 0;
        while (at < text.size() && std::isdigit((unsigned char)text[at]) && value < 100000000) value = value * 10 + (text[at++] - '0');
        return at > first;
    };
    if (!number(line) || at >= text.size() || text[at] != ':') return false;
    at++;
    column = 0;
    size_t save = at;
    if (!(number(column) && at < text.size() && text[at] == ':')) {
        column = 0;
        at = save;
    } else {
        at++;
    }
    while (at < text.size() && text[at] == ' ') at++;
    rest = text.substr(at);
    return true;
}

// The HLSL parser's last word: "file(2): error at column 10, HLSL parsing
// failed." gives the column of the message before it.
bool parseFailureColumn(const std::string& text, long& column) {
    static const char marker[] = "error at column ";
    size_t at = text.find(marker);
    if (at == std::string::npos || text.find("HLSL parsing failed") == std::string::npos) return false;
    column = std::atol(text.c_str() + at + sizeof marker - 1);
    return true;
}

struct Message {
    std::string file, severity, text;
    long line, column;
};

// Rewrites the front end's log ("ERROR: file:3: 'x' : undeclared identifier")
// into one "file(3,5): error: 'x' : undeclared identifier" per message. The
// summary lines ("2 compilation errors.") carry nothing new and are dropped.
std::string formatLog(const std::string& log, const std::string& fileName) {
    std::istringstream in(log);
    std::string raw;
    std::vector<Message> messages;
    while (std::getline(in, raw)) {
        while (!raw.empty() && std::isspace((unsigned char)raw.back())) raw.pop_back();
        std::string severity, text;
        static const struct {
            const char* prefix;
            const char* severity;
        } kinds[] = {{"ERROR: ", "error"}, {"WARNING: ", "warning"}, {"INTERNAL ERROR: ", "error"},
                     {"UNIMPLEMENTED: ", "error"}, {"NOTE: ", "note"}};
        for (const auto& k : kinds)
            if (raw.compare(0, std::strlen(k.prefix), k.prefix) == 0) {
                severity = k.severity;
                text = raw.substr(std::strlen(k.prefix));
                break;
            }
        long column = 0;
        if (severity.empty()) {
            if (parseFailureColumn(raw, column)) {
                if (!messages.empty() && messages.back().column == 0) messages.back().column = column;
                continue;
            }
            // Blank lines and the linker's headings ("Linking vertex stage:").
            if (raw.empty() || raw.compare(0, 8, "Linking ") == 0) continue;
            severity = "error";
            text = raw;
        }
        if (text.find("compilation errors.") != std::string::npos ||
            text.find("compilation terminated") != std::string::npos)
            continue;
        Message m{fileName, severity, text, 0, 0};
        std::string rest;
        if (splitLocation(text, fileName, m.file, m.line, m.column, rest)) m.text = rest;
        messages.push_back(m);
    }
    std::string out;
    for (const Message& m : messages) out += location(m.file, m.line, m.column) + ": " + m.severity + ": " + m.text + "\n";
    return out;
}

std::string errorLine(const std::string& fileName, long line, const std::string& text) {
    return location(fileName, line, 0) + ": error: " + text + "\n";
}

// ---- includes ---------------------------------------------------------------

// The compile runs in a child process (see worker) but the include handler
// belongs to the caller, so the child asks for each included file over a
// socket and the parent answers with the handler's text: the handler sees
// every Open and Close in its own process. Messages are 32-bit little-endian
// words: open = 1, type, parent token, name length, name; its answer = found,
// token, text length, text; close = 2, token. Tokens number the parent's
// open files from 1; 0 is the main source.

void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out += char((v >> (8 * i)) & 0xFF);
}

bool sendAll(int fd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool receiveAll(int fd, void* data, size_t size) {
    char* to = static_cast<char*>(data);
    for (size_t at = 0; at < size;) {
        ssize_t n = recv(fd, to + at, size - at, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool receiveU32(int fd, uint32_t& v) {
    unsigned char b[4];
    if (!receiveAll(fd, b, 4)) return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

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

    // Why the last include was refused without asking the handler ("" when
    // it was not); the front end reports the refusal at the #include line.
    const std::string& refusal() const { return refused; }
    const std::string& refusedName() const { return refusedHeader; }
    void releaseInclude(IncludeResult* result) override {
        if (!result) return;
        std::string message;
        appendU32(message, 2);
        appendU32(message, uint32_t(reinterpret_cast<uintptr_t>(result->userData)));
        sendAll(socket, message);
        delete[] result->headerData;
        delete result;
    }

private:
    IncludeResult* open(D3D10_INCLUDE_TYPE type, const char* headerName, const char* includerName, size_t depth) {
        if (socket < 0 || !headerName) return nullptr;
        // depth counts from 1 for an #include in the main source; the
        // stack's deeper entries are files already finished.
        if (depth >= 1 && depth - 1 < including.size()) including.resize(depth - 1);
        if (!refuseCycle(headerName, depth)) return nullptr;
        auto parent = tokens.find(includerName ? includerName : "");
        std::string message;
        appendU32(message, 1);
        appendU32(message, uint32_t(type));
        appendU32(message, parent == tokens.end() ? 0 : parent->second);
        appendU32(message, uint32_t(std::strlen(headerName)));
        message += headerName;
        uint32_t found = 0, token = 0, size = 0;
        if (!sendAll(socket, message) || !receiveU32(socket, found) || !receiveU32(socket, token) ||
            !receiveU32(socket, size) || !found || size > SHADER_SOURCE_LIMIT)
            return nullptr;
        char* text = new char[size + 1];
        if (!receiveAll(socket, text, size)) {
            delete[] text;
            return nullptr;
        }
        text[size] = '\0';
        tokens[headerName] = token;
        including.push_back(headerName);
        return new IncludeResult(headerName, text, size, reinterpret_cast<void*>(uintptr_t(token)));
    }

    // False, with the reason kept, when opening the file would nest the
    // includes too deep or include a file that is still being read.
    bool refuseCycle(const std::string& name, size_t depth) {
        std::string chain = mainFile;
        bool cycle = name == mainFile;
        for (const std::string& file : including) {
            chain += " -> " + file;
            cycle = cycle || file == name;
        }
        if (cycle) {
            refused = "#include \"" + name + "\" is an include cycle (" + chain + " -> " + name + ")";
        } else if (depth > INCLUDE_DEPTH_LIMIT) {
            refused = "#include \"" + name + "\" nests included files more than " +
                      std::to_string(INCLUDE_DEPTH_LIMIT) + " deep";
        } else {
            return true;
        }
        refusedHeader = name;
        return false;
    }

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
    ~IncludeServer() {
        // Files the child left open (it failed) are closed all the same.
        for (const void* data : opened)
            if (data) handler->Close(data);
    }

    // Answers one request; false once the child's end is closed or broken.
    bool serve(int socket) {
        uint32_t kind, first;
        if (!receiveU32(socket, kind) || !receiveU32(socket, first)) return false;
        if (kind == 2) {
            if (first >= 1 && first <= opened.size() && opened[first - 1]) {
                handler->Close(opened[first - 1]);
                opened[first - 1] = nullptr;
            }
            return true;
        }
        uint32_t parentToken, nameSize;
        if (kind != 1 || !receiveU32(socket, parentToken) || !receiveU32(socket, nameSize) || nameSize > 4096)
            return false;
        std::string name(nameSize, '\0');
        if (!receiveAll(socket, &name[0], nameSize)) return false;
        const void* parentData = parentToken >= 1 && parentToken <= opened.size() ? opened[parentToken - 1] : nullptr;
        const void* data = nullptr;
        UINT bytes = 0;
        bool found = SUCCEEDED(handler->Open(D3D10_INCLUDE_TYPE(first == D3D10_INCLUDE_SYSTEM), name.c_str(),
                                             parentData, &data, &bytes)) &&
                     (data || bytes == 0);
        std::string answer;
        appendU32(answer, found ? 1 : 0);
        if (found) {
            opened.push_back(data);
            appendU32(answer, uint32_t(opened.size()));
            appendU32(answer, bytes);
            if (bytes) answer.append(static_cast<const char*>(data), bytes);
        } else {
            appendU32(answer, 0);
            appendU32(answer, 0);
        }
        return sendAll(socket, answer);
    }

private:
    ID3D10Include* handler;
    std::vector<const void*> opened;  // by token - 1; null once closed
};

// The front end reports a refused include as a file it could not process,
// at the #include line; the message there says why it was refused.
std::string explainRefusedInclude(const std::string& messages, const std::string& fileName, const std::string& header,
                                  const std::string& reason) {
    std::istringstream in(messages);
    std::string out, line;
    bool explained = false;
    while (std::getline(in, line)) {
        size_t error = line.find(": error: ");
        if (!explained && error != std::string::npos && line.find(header, error) != std::string::npos &&
            line.find("include", error) != std::string::npos) {
            line = line.substr(0, error) + ": error: " + reason;
            explained = true;
        }
        out += line + "\n";
    }
    if (!explained) out = errorLine(fileName, 0, reason) + out;
    return out;
}

// ---- declarations -------------------------------------------------------------

// The linker objects of the syntax tree are the global declarations in source
// order; the global variables' block comes last. Registers are assigned from
// this list (gpu/shader_translator.h), because SPIR-V keeps no declaration
// order and the front end's own assignment shares one number space between
// textures, samplers and constant buffers.
std::vector<DeclaredResource> declaredResources(const glslang::TIntermediate& intermediate) {
    std::vector<DeclaredResource> declared;
    glslang::TIntermAggregate* root = intermediate.getTreeRoot() ? intermediate.getTreeRoot()->getAsAggregate() : nullptr;
    if (!root) return declared;
    for (TIntermNode* node : root->getSequence()) {
        glslang::TIntermAggregate* objects = node ? node->getAsAggregate() : nullptr;
        if (!objects || objects->getOp() != glslang::EOpLinkerObjects) continue;
        for (TIntermNode* object : objects->getSequence()) {
            glslang::TIntermSymbol* symbol = object ? object->getAsSymbolNode() : nullptr;
            if (!symbol) continue;
            const glslang::TType& type = symbol->getType();
            const glslang::TQualifier& qualifier = type.getQualifier();
            DeclaredResource d;
            if (type.getBasicType() == glslang::EbtBlock && qualifier.storage == glslang::EvqUniform) {
                d.registerClass = REGISTER_CLASS_CONSTANT_BUFFER;
                d.name = type.getTypeName().c_str();
            } else if (type.getBasicType() == glslang::EbtBlock && qualifier.storage == glslang::EvqBuffer) {
                d.registerClass = REGISTER_CLASS_TEXTURE;  // tbuffer: a t register
                d.name = type.getTypeName().c_str();
            } else if (type.getBasicType() == glslang::EbtSampler && !type.getSampler().isImage()) {
                d.registerClass = type.getSampler().isPureSampler() ? REGISTER_CLASS_SAMPLER : REGISTER_CLASS_TEXTURE;
                d.name = symbol->getName().c_str();
            } else {
                continue;
            }
            d.explicitSlot = qualifier.hasBinding() ? int32_t(qualifier.layoutBinding) : -1;
            declared.push_back(d);
        }
    }
    return declared;
}

// ---- front end --------------------------------------------------------------

void initializeFrontEnd() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

const EShMessages FRONT_END_MESSAGES =
    EShMessages(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslOffsets | EShMsgEnhanced);

void compileWithFrontEnd(const CompileRequest& request, CompileResult& result) {
    result.hr = E_FAIL;
    initializeFrontEnd();
    const char* text = request.source.c_str();
    int length = int(request.source.size());
    const char* name = request.fileName.c_str();

    glslang::TShader shader(request.language);
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setPreamble(request.preamble.c_str());
    shader.setEntryPoint(request.entryPoint.c_str());
    shader.setSourceEntryPoint(request.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, request.language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapLocations(true);

    IncludeBridge includer(request.includeSocket, request.fileName);
    if (!shader.parse(GetDefaultResources(), 100, false, FRONT_END_MESSAGES, includer)) {
        result.messages = formatLog(shader.getInfoLog(), request.fileName);
        if (!includer.refusal().empty())
            result.messages =
                explainRefusedInclude(result.messages, request.fileName, includer.refusedName(), includer.refusal());
        if (result.messages.empty()) result.messages = errorLine(request.fileName, 0, "the source does not compile");
        return;
    }
    std::string warnings = formatLog(shader.getInfoLog(), request.fileName);

    glslang::TProgram program;
    program.addShader(&shader);
    bool linked = program.link(FRONT_END_MESSAGES) && program.mapIO();
    const glslang::TIntermediate* intermediate = program.getIntermediate(request.language);
    if (linked && (!intermediate || intermediate->getNumEntryPoints() == 0)) {
        result.messages = errorLine(request.fileName, 0, "entry point '" + request.entryPoint + "' not found");
        return;
    }
    if (!linked) {
        std::string log = formatLog(program.getInfoLog(), request.fileName);
        if (log.find("Entry point not found") != std::string::npos)
            log = errorLine(request.fileName, 0, "entry point '" + request.entryPoint + "' not found");
        result.messages = log.empty() ? errorLine(request.fileName, 0, "the stage does not link") : log;
        return;
    }
    warnings += formatLog(program.getInfoLog(), request.fileName);

    std::vector<uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*intermediate, spirv, &logger, &options);
    if (spirv.empty()) {
        result.messages = errorLine(request.fileName, 0, "no code generated: " + logger.getAllMessages());
        return;
    }
    if (!saturateFloatToIntConversions(spirv)) {
        result.messages = errorLine(request.fileName, 0, "internal compiler error: unreadable SPIR-V");
        return;
    }

    ShaderCode code;
    std::string error;
    if (!translateShader(request.stage, spirv, declaredResources(*intermediate), code, error)) {
        result.messages = errorLine(request.fileName, 0, error);
        return;
    }
    result.code = serializeShaderCode(code);
    result.messages = warnings;
    result.hr = S_OK;
}

// ---- worker -----------------------------------------------------------------

// The front end has faults of its own: some malformed sources crash it, and
// macros can expand without bound. Each compile therefore runs in a child
// process with limits on processor time and memory, forked from a thread with
// a large stack; the parent reads the result from a pipe and turns a crash, a
// limit or a silence into an error message. Nothing the source does can take
// the calling process down or keep it waiting for long.
const int CHILD_CPU_SECONDS = 10;
const int CHILD_WALL_SECONDS = 60;
const size_t CHILD_MEMORY_BYTES = size_t(1) << 30;  // resident; the watchdog ends the child beyond it
const int CHILD_OUT_OF_MEMORY = 3;                  // the child's exit status when the watchdog ends it
const int CHILD_ORPHANED = 4;                       // the child's exit status when its parent is gone
#if defined(__SANITIZE_ADDRESS__)
#define SHADER_COMPILER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADER_COMPILER_UNDER_ASAN 1
#endif
#endif

// Ends the child when its resident memory passes the limit. An address-space
// limit does the same sooner where it can be used (not under the address
// sanitizer, which reserves terabytes up front).
void* memoryWatchdog(void*) {
    const long page = sysconf(_SC_PAGESIZE);
    for (;;) {
        usleep(20000);
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm) continue;
        long total = 0, resident = 0;
        bool read = std::fscanf(statm, "%ld %ld", &total, &resident) == 2;
        std::fclose(statm);
        if (read && size_t(resident) * size_t(page) > CHILD_MEMORY_BYTES) _exit(CHILD_OUT_OF_MEMORY);
    }
    return nullptr;
}

void compileCatching(const CompileRequest& request, CompileResult& result) {
    try {
        compileWithFrontEnd(request, result);
        return;
    } catch (const std::bad_alloc&) {
        result.hr = E_OUTOFMEMORY;
        result.messages = errorLine(request.fileName, 0, "out of memory");
    } catch (const std::exception& e) {
        result.hr = E_FAIL;
        result.messages = errorLine(request.fileName, 0, std::string("internal compiler error: ") + e.what());
    } catch (...) {
        result.hr = E_FAIL;
        result.messages = errorLine(request.fileName, 0, "internal compiler error");
    }
    result.code.clear();
}

// Result on the pipe: hr, code size, code, message size, messages (32-bit
// little-endian sizes).

bool readU32(const std::string& in, size_t& at, uint32_t& v) {
    if (in.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t((unsigned char)in[at + i]) << (8 * i);
    at += 4;
    return true;
}

bool decodeResult(const std::string& bytes, CompileResult& result) {
    size_t at = 0;
    uint32_t hr, codeSize, messageSize;
    if (!readU32(bytes, at, hr) || !readU32(bytes, at, codeSize) || bytes.size() - at < codeSize) return false;
    result.code.assign(bytes.begin() + long(at), bytes.begin() + long(at + codeSize));
    at += codeSize;
    if (!readU32(bytes, at, messageSize) || bytes.size() - at != messageSize) return false;
    result.messages = bytes.substr(at);
    result.hr = HRESULT(hr);
    return true;
}

[[noreturn]] void childMain(const CompileRequest& request, int out) {
    // Die of a fault at once, without the parent's handlers.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, SIG_DFL);
    struct rlimit cpu = {rlim_t(CHILD_CPU_SECONDS), rlim_t(CHILD_CPU_SECONDS + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef SHADER_COMPILER_UNDER_ASAN
    // Room for the worker's stack reservation and the libraries besides the limit.
    struct rlimit memory = {rlim_t(CHILD_MEMORY_BYTES + WORKER_STACK_BYTES + (size_t(512) << 20)),
                            rlim_t(CHILD_MEMORY_BYTES + WORKER_STACK_BYTES + (size_t(512) << 20))};
    setrlimit(RLIMIT_AS, &memory);
#endif
    pthread_t watchdog;
    if (pthread_create(&watchdog, nullptr, memoryWatchdog, nullptr) == 0) pthread_detach(watchdog);
    CompileResult result;
    compileCatching(request, result);
    std::string bytes;
    appendU32(bytes, uint32_t(result.hr));
    appendU32(bytes, uint32_t(result.code.size()));
    bytes.append(result.code.begin(), result.code.end());
    appendU32(bytes, uint32_t(result.messages.size()));
    bytes += result.messages;
    for (size_t at = 0; at < bytes.size();) {
        ssize_t n = write(out, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(2);
        at += size_t(n);
    }
    _exit(0);
}

std::string childFailure(const std::string& fileName, int status, bool timedOut) {
    if (timedOut) return errorLine(fileName, 0, "the compiler gave no answer within " + std::to_string(CHILD_WALL_SECONDS) + " s; stopped");
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return errorLine(fileName, 0, "compiling took more than " + std::to_string(CHILD_CPU_SECONDS) +
                                          " s of processor time (a macro that expands without bound?); stopped");
    if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_OUT_OF_MEMORY)
        return errorLine(fileName, 0, "compiling needed more than " + std::to_string(CHILD_MEMORY_BYTES >> 20) +
                                          " MiB of memory (a macro that expands without bound?); stopped");
    if (WIFSIGNALED(status))
        return errorLine(fileName, 0, "the compiler failed on this source (signal " + std::to_string(WTERMSIG(status)) +
                                          "); check the syntax near the last edit");
    return errorLine(fileName, 0, "the compiler failed on this source (exit status " +
                                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

void compileInChild(const CompileRequest& request, CompileResult& result) {
    result.hr = E_FAIL;
    const std::string failedToStart = errorLine(request.fileName, 0, "cannot start the compiler process");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.messages = failedToStart;
        return;
    }
    int includeSockets[2] = {-1, -1};
    if (request.include && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, includeSockets) != 0) {
        close(fds[0]);
        close(fds[1]);
        result.messages = failedToStart;
        return;
    }
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        // The child dies with the caller: a killed program leaves no compile
        // running until its processor limit. The signal is tied to the
        // forking thread, which waits for the child below. A parent that
        // died before the request was made has already left us.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(CHILD_ORPHANED);
        close(fds[0]);
        if (includeSockets[0] >= 0) close(includeSockets[0]);
        CompileRequest childRequest = request;
        childRequest.includeSocket = includeSockets[1];
        childMain(childRequest, fds[1]);
    }
    close(fds[1]);
    if (includeSockets[1] >= 0) close(includeSockets[1]);
    int includeSocket = includeSockets[0];
    if (child < 0) {
        close(fds[0]);
        if (includeSocket >= 0) close(includeSocket);
        result.messages = failedToStart;
        return;
    }
    if (includeSocket >= 0) {
        // A request that stops halfway must not hold the parent.
        struct timeval patience = {5, 0};
        setsockopt(includeSocket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }

    IncludeServer includes(request.include);
    std::string bytes;
    bool timedOut = false;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        long leftMs = CHILD_WALL_SECONDS * 1000L - elapsedMs;
        if (leftMs <= 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        struct pollfd p[2] = {{fds[0], POLLIN, 0}, {includeSocket, POLLIN, 0}};
        int ready = poll(p, includeSocket >= 0 ? 2 : 1, int(leftMs));
        if (ready <= 0) continue;
        if (includeSocket >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!includes.serve(includeSocket)) {
                close(includeSocket);
                includeSocket = -1;
            }
            continue;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (includeSocket >= 0) close(includeSocket);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decodeResult(bytes, result)) {
        result.hr = E_FAIL;
        result.code.clear();
        result.messages = childFailure(request.fileName, status, timedOut);
    }
}

struct WorkerJob {
    const CompileRequest* request;
    CompileResult* result;
};

void* runWorker(void* argument) {
    WorkerJob* job = static_cast<WorkerJob*>(argument);
    compileInChild(*job->request, *job->result);
    return nullptr;
}

// The front end builds its tables of built-in functions once per stage and
// keeps them for the process. Building them here, before the first child,
// lets every child inherit them instead of building them again.
void warmUpFrontEnd() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (EShLanguage language : {EShLangVertex, EShLangGeometry, EShLangFragment}) {
            CompileRequest request;
            request.source = "float4 main() : SV_Target { return 0; }";
            request.fileName = "warm-up";
            request.entryPoint = "main";
            request.language = language;
            CompileResult ignored;
            compileCatching(request, ignored);
        }
    });
}

// One compile at a time: the front end keeps process-wide tables.
void compileOnWorker(const CompileRequest& request, CompileResult& result) {
    static std::mutex serial;
    std::lock_guard<std::mutex> lock(serial);
    warmUpFrontEnd();
    WorkerJob job{&request, &result};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 &&
                   pthread_attr_setstacksize(&attributes, WORKER_STACK_BYTES) == 0 &&
                   pthread_create(&thread, &attributes, runWorker, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
        return;
    }
    result.hr = E_OUTOFMEMORY;
    result.messages = errorLine(request.fileName, 0, "cannot start the compiler thread");
}

// ---- entry point ------------------------------------------------------------

HRESULT prepare(const char* srcData, SIZE_T srcDataLen, const char* fileName, const D3D10_SHADER_MACRO* defines,
                ID3D10Include* include, const char* functionName, const char* profile, UINT flags1,
                ID3DX10ThreadPump* pump, CompileRequest& request, std::string& error) {
    request.fileName = fileName && *fileName ? fileName : "memory";
    const std::string& file = request.fileName;
    if (pump) {
        error = errorLine(file, 0, "asynchronous compilation is not supported");
        return E_NOTIMPL;
    }
    if (!srcData && srcDataLen > 0) {
        error = errorLine(file, 0, "no source text");
        return E_INVALIDARG;
    }
    if (srcDataLen > SHADER_SOURCE_LIMIT) {
        error = errorLine(file, 0, "the source is " + std::to_string(srcDataLen) + " bytes long; the limit is " +
                                       std::to_string(SHADER_SOURCE_LIMIT) + " bytes");
        return E_INVALIDARG;
    }
    if (!isIdentifier(functionName)) {
        error = errorLine(file, 0, "the entry point must be a function name");
        return E_INVALIDARG;
    }
    request.entryPoint = functionName;
    if (!parseProfile(profile, request)) {
        error = errorLine(file, 0, std::string("unknown profile '") + (profile ? profile : "") +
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
    for (const D3D10_SHADER_MACRO* m = defines; m && m->Name; m++) {
        if (!isIdentifier(m->Name)) {
            error = errorLine(file, 0, std::string("macro name '") + m->Name + "' is not an identifier");
            return E_INVALIDARG;
        }
        std::string definition = m->Definition ? m->Definition : "1";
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
                                const char* profile, UINT flags1, UINT flags2, ID3DX10ThreadPump* pump,
                                ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* resultCode) {
    if (shader) *shader = nullptr;
    if (errorMsgs) *errorMsgs = nullptr;
    CompileResult result;
    try {
        CompileRequest request;
        std::string error;
        result.hr = prepare(srcData, srcDataLen, fileName, defines, include, functionName, profile, flags1, pump,
                            request, error);
        if (SUCCEEDED(result.hr))
            compileOnWorker(request, result);
        else
            result.messages = error;
        if (SUCCEEDED(result.hr) && !shader) {
            result.hr = E_INVALIDARG;
            result.messages = errorLine(request.fileName, 0, "no place for the code blob");
        }
        if (SUCCEEDED(result.hr)) *shader = new MemoryBlob(result.code.data(), result.code.size());
        if (errorMsgs && !result.messages.empty()) *errorMsgs = createTextBlob(result.messages.c_str());
    } catch (const std::bad_alloc&) {
        if (shader && *shader) (*shader)->Release(), *shader = nullptr;
        result.hr = E_OUTOFMEMORY;
    }
    if (resultCode) *resultCode = result.hr;
    return result.hr;
}
