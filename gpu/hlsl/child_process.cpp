#include "gpu/hlsl/child_process.h"

#include "gpu/hlsl/channel.h"
#include "gpu/hlsl/front_end.h"
#include "gpu/hlsl/includes.h"
#include "gpu/hlsl/little_endian.h"
#include "gpu/hlsl/messages.h"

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

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace hlsl {

namespace {

// The worker's stack. Long flat expressions (a + a + ... + a) still make deep
// trees; within the source limit this covers the deepest tree a source can
// make (and a stack overflow would only end the child process).
const size_t WORKER_STACK_BYTES = size_t(512) << 20;

// The compile process's limits and exit statuses.
const int CHILD_CPU_SECONDS = 10;
const int CHILD_WALL_SECONDS = 60;
const size_t CHILD_MEMORY_BYTES = size_t(1) << 30;  // resident; the watchdog ends the child beyond it
const int CHILD_OUT_OF_MEMORY = 3;                  // the child's exit status when the watchdog ends it
const int CHILD_ORPHANED = 4;                       // the child's exit status when its parent is gone
const int CHILD_CANNOT_ANSWER = 2;                  // the child's exit status when the result pipe breaks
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

// Result on the pipe: hr, code size, code, message size, messages (32-bit
// little-endian sizes).

bool decodeResult(const std::string& bytes, CompileResult& result) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = 0;
    uint32_t hr, codeSize, messageSize;
    if (!readLittleEndian32(data, bytes.size(), at, hr) || !readLittleEndian32(data, bytes.size(), at, codeSize) ||
        bytes.size() - at < codeSize)
        return false;
    result.code.assign(bytes.begin() + long(at), bytes.begin() + long(at + codeSize));
    at += codeSize;
    if (!readLittleEndian32(data, bytes.size(), at, messageSize) || bytes.size() - at != messageSize) return false;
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
    appendLittleEndian32(bytes, uint32_t(result.hr));
    appendLittleEndian32(bytes, uint32_t(result.code.size()));
    bytes.append(result.code.begin(), result.code.end());
    appendLittleEndian32(bytes, uint32_t(result.messages.size()));
    bytes += result.messages;
    _exit(writeAll(out, bytes) ? 0 : CHILD_CANNOT_ANSWER);
}

std::string childFailure(const std::string& fileName, int status, bool timedOut) {
    if (timedOut)
        return errorLine(fileName, 0,
                         "the compiler gave no answer within " + std::to_string(CHILD_WALL_SECONDS) + " s; stopped");
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return errorLine(fileName, 0,
                         "compiling took more than " + std::to_string(CHILD_CPU_SECONDS) +
                             " s of processor time (a macro that expands without bound?); stopped");
    if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_OUT_OF_MEMORY)
        return errorLine(fileName, 0,
                         "compiling needed more than " + std::to_string(CHILD_MEMORY_BYTES >> 20) +
                             " MiB of memory (a macro that expands without bound?); stopped");
    if (WIFSIGNALED(status))
        return errorLine(fileName, 0,
                         "the compiler failed on this source (signal " + std::to_string(WTERMSIG(status)) +
                             "); check the syntax near the last edit");
    return errorLine(fileName, 0,
                     "the compiler failed on this source (exit status " +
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
    // Ctrl+C and Ctrl+\ in a terminal signal the whole process group. They
    // are the caller's to act on (it quits in its own time, and the child
    // dies with it): the child ignores them, so a compile running then
    // still answers. They are held back from fork until the child ignores
    // them, so none arrives in between.
    sigset_t terminalSignals, callerMask;
    sigemptyset(&terminalSignals);
    sigaddset(&terminalSignals, SIGINT);
    sigaddset(&terminalSignals, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &terminalSignals, &callerMask);
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child == 0) {
        signal(SIGINT, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
        pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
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
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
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
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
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

}  // namespace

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

}  // namespace hlsl
