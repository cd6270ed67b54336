#pragma once
// The OpenGL side of input layouts: each element as a vertex attribute format.

#include "gpu/input_layout.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"

#include <string>
#include <vector>

// One element, ready for glVertexArrayAttrib*Format.
struct VertexAttribute {
    std::string semantic;  // upper case
    UINT semanticIndex;
    UINT slot;
    UINT offset;
    GLint components;
    GLenum type;
    bool normalized;
    bool integer;
    bool perInstance;
    UINT stepRate;
};

class GLInputLayout final : public ID3D10InputLayout, public GLDeviceChild {
public:
    GLInputLayout(GLDevice* device, std::vector<VertexAttribute>&& attributes);
    ~GLInputLayout() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }

    // The element feeding an input, or null.
    const VertexAttribute* find(const std::string& upperSemantic, UINT index) const;

    const std::vector<VertexAttribute> attributes;
};

HRESULT createGLInputLayout(GLDevice* device, const D3D10_INPUT_ELEMENT_DESC* elements, UINT count,
                            const void* signature, SIZE_T signatureSize, ID3D10InputLayout** layout);
