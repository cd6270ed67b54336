#pragma once
// String: growable NUL-terminated text, used to assemble shader sources and
// messages. Storage comes from malloc; `capacity` is the bytes allocated and is
// always at least length + 1. It grows by doubling as soon as the terminator
// would land on the last byte or beyond (capacity 32 holds 30 characters
// without growing; 31 grow it to 64).
//
// appendFormat understands only %d, %x, %X, %f, %g, %s and %% (no flags,
// widths or precisions); any other character after % drops the pair and
// consumes no argument.

#include <cstdarg>

class String {
public:
    String();                       // capacity 32, empty
    explicit String(unsigned cap);  // capacity cap (at least 1), empty
    String(const String& other);
    String& operator=(const String& other);
    ~String();

    // Replaces the contents by the first n characters of src (fewer if src has
    // a NUL before them; the length is n all the same, as the copy pads with NULs).
    void assign(const char* src, unsigned n);
    void append(const char* src, unsigned n);
    void append(const char* src);
    void appendFormat(const char* format, ...);

    const char* str() const { return data; }
    unsigned getLength() const { return length; }
    unsigned getCapacity() const { return capacity; }

private:
    // The capacity needed for a text of newLength characters, doubling from
    // the current one; the current one when it already suffices.
    unsigned grownCapacity(unsigned newLength) const;
    void appendFormatted(const char* conversion, ...);

    char* data;
    unsigned length;
    unsigned capacity;
};

String operator+(const String& s, const char* t);
