/*
 * Turns a Direct3D table of input elements into vertex attribute records and checks them against a
 * vertex shader's input signature. createGLInputLayout goes through the table in order: it
 * translates each format with vertexFormat, settles the offset, refuses duplicates, and finally
 * looks for an element for each input the application must feed. Semantic names are upper-cased on
 * both sides before they are compared, so GLInputLayout::find must also be given an upper-case
 * name.
 */
#include "gpu/gl/input_layout.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/formats.h"
#include "gpu/gl/device.h"
#include "gpu/hlsl/shader_code.h"

#include <cctype>

namespace {

// An input layout has at most two elements per input slot, each at most
// 2047 bytes into its vertex.
const UINT MAX_ELEMENTS = D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT * 2;
const UINT MAX_ELEMENT_OFFSET = 2047;

std::string upper(const char* text) {
    std::string out(text);
    // The cast matters: std::toupper is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

GLint componentCount(GLenum uploadFormat) {
    switch (uploadFormat) {
    case GL_RED:
    case GL_RED_INTEGER: return 1;
    case GL_RG:
    case GL_RG_INTEGER: return 2;
    case GL_RGB:
    case GL_RGB_INTEGER: return 3;
    case GL_RGBA:
    case GL_RGBA_INTEGER:
    case GL_BGRA: return 4;
    default: return 0;
    }
}

// Vertex data formats: plain and 10:10:10:2 normalised formats, not depth, compressed
// or other packed ones.
bool vertexFormat(UINT format, VertexAttribute& out) {
    const FormatInfo* info = lookupFormat(format);
    if (!info || info->compressed || info->kind == FORMAT_KIND_DEPTH) return false;
    // Listed by name because the tests above look only at compression and depth.
    if (format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B5G6R5_UNORM ||
        format == DXGI_FORMAT_B5G5R5A1_UNORM || format == DXGI_FORMAT_R11G11B10_FLOAT ||
        format == DXGI_FORMAT_R9G9B9E5_SHAREDEXP || format == DXGI_FORMAT_R10G10B10A2_UINT)
        return false;  // R10G10B10A2_UINT: OpenGL reads the packed type only as floats
    out.components = componentCount(info->uploadFormat);
    if (!out.components) return false;
    out.type = info->uploadType;
    out.integer = info->kind == FORMAT_KIND_UINT || info->kind == FORMAT_KIND_SINT;
    // Integer formats stay integers and floats are taken as they are; what remains is scaled, so
    // an unsigned byte of 255 in a UNORM format reads as 1.0.
    out.normalized = !out.integer && info->uploadType != GL_FLOAT && info->uploadType != GL_HALF_FLOAT;
    // OpenGL accepts this packed type only with four components (or as BGRA).
    if (info->uploadType == GL_UNSIGNED_INT_2_10_10_10_REV) out.components = 4;
    return true;
}

const VertexAttribute* findAttribute(const std::vector<VertexAttribute>& attributes, const std::string& upperSemantic,
                                     UINT index) {
    // The result points into the vector, so it is good only until the vector grows or dies.
    for (const VertexAttribute& a : attributes)
        if (a.semanticIndex == index && a.semantic == upperSemantic) return &a;
    return nullptr;
}

}  // namespace

GLInputLayout::GLInputLayout(GLDevice* device, std::vector<VertexAttribute>&& list)
    : GLDeviceChild(device), attributes(std::move(list)) {}

// Takes the layout out of the device's pipeline, which holds a plain pointer to it.
GLInputLayout::~GLInputLayout() { device()->forgetState(this); }

const VertexAttribute* GLInputLayout::find(const std::string& upperSemantic, UINT index) const {
    return findAttribute(attributes, upperSemantic, index);
}

HRESULT createGLInputLayout(GLDevice* device, const D3D10_INPUT_ELEMENT_DESC* elements, UINT count,
                            const void* signature, SIZE_T signatureSize, ID3D10InputLayout** out) {
    const char* op = "CreateInputLayout";
    if (out) *out = nullptr;
    if (count && !elements) return refuse(op, "no element table");
    if (count > MAX_ELEMENTS) return refuse(op, "more than 32 elements");
    std::vector<ShaderSignatureElement> inputs;
    if (!signature || !parseInputSignature(signature, signatureSize, inputs))
        return refuse(op, "the signature is not an input signature of a compiled vertex shader");

    std::vector<VertexAttribute> attributes;
    // Where the next appended element starts, kept separately for each input slot.
    UINT nextOffset[D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    for (UINT i = 0; i < count; ++i) {
        const D3D10_INPUT_ELEMENT_DESC& e = elements[i];
        VertexAttribute a = {};
        if (!e.SemanticName || !e.SemanticName[0]) return refuse(op, "an element has no semantic name");
        if (e.InputSlot >= D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT)
            return refuse(op, "an element's input slot is above 15");
        if (e.InputSlotClass > D3D10_INPUT_PER_INSTANCE_DATA)
            return refuse(op, "an element's slot class is not per vertex or per instance");
        if (!vertexFormat(e.Format, a)) return refuse(op, "an element's format is not a vertex format");
        a.semantic = upper(e.SemanticName);
        a.semanticIndex = e.SemanticIndex;
        a.slot = e.InputSlot;
        // In a slot whose first element is a 12-byte R32G32B32_FLOAT, appended elements start at 0
        // and then 12. An explicit offset also moves the point from which later appends continue.
        a.offset = e.AlignedByteOffset == D3D10_APPEND_ALIGNED_ELEMENT ? nextOffset[e.InputSlot] : e.AlignedByteOffset;
        // Checked before the element's size is added, so the sum below cannot overflow.
        if (a.offset > MAX_ELEMENT_OFFSET) return refuse(op, "an element's offset is above 2047");
        a.perInstance = e.InputSlotClass == D3D10_INPUT_PER_INSTANCE_DATA;
        a.stepRate = a.perInstance ? e.InstanceDataStepRate : 0;
        nextOffset[e.InputSlot] = a.offset + lookupFormat(e.Format)->bytes;
        // Names are already upper-cased here, so "Color" 0 and "COLOR" 0 count as duplicates.
        if (findAttribute(attributes, a.semantic, a.semanticIndex))
            return refuse(op, "two elements have the same semantic name and index");
        attributes.push_back(a);
    }
    // Every input of the signature must be fed (system values are not).
    for (const ShaderSignatureElement& input : inputs)
        if (!input.systemValue && !findAttribute(attributes, upper(input.semanticName.c_str()), input.semanticIndex))
            return refuse(op, "an input of the signature has no element");
    // A null `out` asks for validation alone: S_FALSE means the arguments passed and nothing was
    // made.
    if (!out) return S_FALSE;
    *out = new GLInputLayout(device, std::move(attributes));
    return S_OK;
}
