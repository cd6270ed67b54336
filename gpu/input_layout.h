#pragma once
// Input layouts: which vertex-buffer slot, offset and format feeds each
// vertex-shader input. Created against an input signature, matched by
// semantic name without regard to case and by semantic index; creation fails
// when an input of the signature has no element, or an element is malformed.
// At draw time the device matches the elements to the bound vertex shader's
// inputs the same way; inputs no element feeds read (0, 0, 0, 1).

#include "gpu/resource.h"
#include "gpu/gl_names.h"

#include <string>
#include <vector>

class ID3D10InputLayout : public ID3D10DeviceChild {};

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
