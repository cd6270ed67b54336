#pragma once
// Array: the growable table of plain records behind every resource table.
// Records are copied bitwise; no constructor or destructor ever runs on them,
// and the storage never shrinks. Capacity goes 0, 8, then doubles. Because
// `data` moves when the table grows, records are addressed by index only.
// The array frees its storage when destroyed; whatever the records point to
// is their owner's to release. Arrays are not copyable.

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
struct Array {
    static_assert(std::is_trivially_copyable<T>::value, "Array holds plain records");

    unsigned capacity = 0;
    unsigned count = 0;
    T* data = nullptr;

    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { std::free(data); }

    // Appends a copy of the record and returns its index (the count before the call).
    unsigned add(const T& record) {
        if (count >= capacity) {
            unsigned newCapacity = capacity == 0 ? 8 : capacity * 2;
            void* grown = std::realloc(data, size_t(newCapacity) * sizeof(T));
            if (grown == nullptr) std::abort();  // out of memory: nothing sensible to continue with
            data = static_cast<T*>(grown);
            capacity = newCapacity;
        }
        std::memcpy(static_cast<void*>(&data[count]), &record, sizeof(T));
        return count++;
    }

    T& operator[](unsigned index) { return data[index]; }
    const T& operator[](unsigned index) const { return data[index]; }
};
