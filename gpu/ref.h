#pragma once
// Ownership of the graphics layer's reference-counted objects (IUnknown and
// every interface derived from it). Each reference taken (a Create* call, an
// AddRef, a GetDevice) is dropped by exactly one Release:
//   release(object)  drops a raw pointer's reference and nulls the pointer;
//   Ref<T>           holds one reference and drops it when it goes out of
//                    scope; out() hands a Create* call the place to store it.

template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) : p(object) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void reset(T* object = nullptr) {
        if (p) p->Release();
        p = object;
    }
    T** out() {
        reset();
        return &p;
    }
    T* get() const { return p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }

private:
    T* p = nullptr;
};
