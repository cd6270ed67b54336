/*
 * Repeats partial transfers until the requested count is reached, so callers can work in whole
 * messages.
 */
#include "gpu/hlsl/channel.h"

#include "gpu/hlsl/little_endian.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace hlsl {

bool writeAll(int fd, const void* data, size_t size) {
    const char* from = static_cast<const char*>(data);
    for (size_t at = 0; at < size;) {
        // send, for its MSG_NOSIGNAL; a pipe is no socket and takes write.
        ssize_t n = send(fd, from + at, size - at, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = write(fd, from + at, size - at);
        // If the fallback ran, errno comes from write, so an interrupted write is retried as well.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    char* to = static_cast<char*>(data);
    for (size_t at = 0; at < size;) {
        ssize_t n = read(fd, to + at, size - at);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the stream has ended; bytes already read stay in the caller's buffer although
        // the call fails.
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool readWord(int fd, uint32_t& v) {
    unsigned char b[4];
    // On failure v keeps its old value.
    if (!readAll(fd, b, 4)) return false;
    v = loadLittleEndian32(b);
    return true;
}

}  // namespace hlsl
