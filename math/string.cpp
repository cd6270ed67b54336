/*
 * Keeps text in one heap block that is NUL-terminated after every change, with its length and
 * capacity beside it. Both assign and the counted append ask grownCapacity for the size first,
 * replace the block if that differs, then copy and terminate. Formatted text is split by
 * appendFormat, converted one argument at a time by appendFormatted and added through append.
 * Failed allocations abort, so callers get no error to check.
 */
#include "math/string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The capacity must be at least 1, since the terminator is written at once.
char* allocateText(unsigned capacity) {
    char* text = static_cast<char*>(std::malloc(capacity));
    if (text == nullptr) std::abort();  // out of memory
    text[0] = '\0';
    return text;
}

// Copies up to n characters of src and pads with NULs past its end, as
// strncpy does; written out because the compiler's truncation warning cannot
// see that the caller terminates the text itself.
void copyText(char* to, const char* src, unsigned n) {
    const size_t copied = strnlen(src, n);
    std::memcpy(to, src, copied);
    std::memset(to + copied, 0, n - copied);
}

}  // namespace

String::String() : data(allocateText(32)), length(0), capacity(32) {}

String::String(unsigned cap) : length(0), capacity(cap < 1 ? 1 : cap) { data = allocateText(capacity); }

String::String(const String& other) : length(0), capacity(other.capacity) {
    data = allocateText(capacity);
    assign(other.data, other.length);
}

String& String::operator=(const String& other) {
    // Self-assignment has to be skipped because assign may free the block it would then copy from.
    if (this != &other) assign(other.data, other.length);
    return *this;
}

String::~String() { std::free(data); }

unsigned String::grownCapacity(unsigned newLength) const {
    unsigned need = newLength + 1;
    unsigned cap = capacity;
    // An exact fit also doubles: at capacity 32 a length of 30 stays, while 31 needs 32 bytes and
    // gives 64.
    if (need >= cap) {
        do {
            if (cap > 0x7FFFFFFFu) std::abort();  // text beyond 2 GiB
            cap *= 2;
        } while (cap < need);
    }
    return cap;
}

void String::assign(const char* src, unsigned n) {
    unsigned cap = grownCapacity(n);
    if (cap != capacity) {
        // The old text is not needed, so the block is replaced rather than resized; src must
        // therefore not point into this string.
        std::free(data);
        data = allocateText(cap);
        capacity = cap;
    }
    copyText(data, src, n);
    data[n] = '\0';
    length = n;
}

void String::append(const char* src, unsigned n) {
    unsigned newLength = length + n;
    // An unsigned sum that wrapped is smaller than either operand.
    if (newLength < length) std::abort();  // length overflow
    unsigned cap = grownCapacity(newLength);
    if (cap != capacity) {
        // Unlike assign, this must carry the existing text over. The block may move, so pointers
        // from str() do not outlast an append that grows it.
        char* grown = static_cast<char*>(std::realloc(data, cap));
        if (grown == nullptr) std::abort();
        data = grown;
        capacity = cap;
    }
    copyText(data + length, src, n);
    data[newLength] = '\0';
    length = newLength;
}

void String::append(const char* src) { append(src, unsigned(std::strlen(src))); }

void String::appendFormatted(const char* conversion, ...) {
    char buffer[512];
    va_list args;
    va_start(args, conversion);
    int n = std::vsnprintf(buffer, sizeof(buffer), conversion, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the full length without the terminator, so 511 characters fit the buffer
    // and 512 are already cut.
    if (unsigned(n) < sizeof(buffer)) {
        append(buffer, unsigned(n));
        return;
    }
    // A %f of a huge double can exceed the buffer: format again at full size.
    char* big = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (big == nullptr) std::abort();
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, conversion);
    std::vsnprintf(big, size_t(n) + 1, conversion, args);
    va_end(args);
    append(big, unsigned(n));
    std::free(big);
}

// A conversion is exactly two characters, without width or precision: "%5d" drops "%5", prints "d"
// and leaves its argument for the next conversion. "a%d%%" with 7 gives "a7%".
void String::appendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* p = format;
    while (*p != '\0') {
        const char* run = p;
        while (*p != '\0' && *p != '%') p++;
        if (p > run) append(run, unsigned(p - run));
        if (*p == '\0') break;
        char conversion = p[1];
        // Stopping here also keeps the step of two from passing the terminator.
        if (conversion == '\0') break;  // a trailing % appends nothing
        switch (conversion) {
        case '%': append("%", 1); break;
        case 'd': appendFormatted("%d", va_arg(args, int)); break;
        case 'x': appendFormatted("%x", va_arg(args, unsigned int)); break;
        case 'X': appendFormatted("%X", va_arg(args, unsigned int)); break;
        case 'f': appendFormatted("%f", va_arg(args, double)); break;
        case 'g': appendFormatted("%g", va_arg(args, double)); break;
        case 's': {
            const char* text = va_arg(args, const char*);
            append(text != nullptr ? text : "(null)");
            break;
        }
        default: break;  // unknown conversion: the pair is dropped, no argument consumed
        }
        p += 2;
    }
    va_end(args);
}

// The result is built in a separate String, leaving s unchanged; t must not be null, as its length
// is measured directly.
String operator+(const String& s, const char* t) {
    String result(s.getLength() + unsigned(std::strlen(t)) + 1);
    result.assign(s.str(), s.getLength());
    result.append(t);
    return result;
}
