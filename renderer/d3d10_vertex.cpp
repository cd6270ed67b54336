// Vertex formats and buffers, and their binds.
//
// A vertex format lays its attributes out in the caller's order, packed per
// stream; semantic indices count per attribute type across all streams (a
// second texture coordinate is "Texcoord" 1 wherever it lives). The input
// layout is checked against the shader's vertex-stage input signature.

#include "gpu/blob.h"
#include "host/app_services.h"
#include "renderer/direct3d10_renderer.h"

namespace {

// By AttributeType; ATTRIB_GENERIC has none, so a layout cannot use it.
const char* const semanticNames[] = {nullptr, "Position", "Texcoord", "Normal", "Tangent", "Binormal"};
// Must stay equal to the number of entries in semanticNames: it sizes the per-type counters in
// addVertexFormat, and an attribute type indexes both arrays with no range check.
constexpr int ATTRIBUTE_TYPE_COUNT = 6;

const unsigned bytesPerComponent[] = {4, 2, 1};  // by AttributeFormat

// By AttributeFormat and size - 1; three half or byte components have no format.
const DXGI_FORMAT elementFormats[3][4] = {
    {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT},
    {DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_R8G8B8A8_UNORM},
};

struct AccessMode {
    UINT usage;
    UINT cpuAccess;
};
// Indexed directly by BufferAccess, so the rows must keep that enum's order.
const AccessMode accessModes[] = {
    {D3D10_USAGE_IMMUTABLE, 0},                     // BUFFER_STATIC
    {D3D10_USAGE_DEFAULT, 0},                       // BUFFER_DEFAULT
    {D3D10_USAGE_DYNAMIC, D3D10_CPU_ACCESS_WRITE},  // BUFFER_DYNAMIC
};

// Shared by the vertex and index buffer paths, which differ only in bind flags and byte width.
// Null data creates the buffer without initial contents; Direct3D refuses that for an immutable
// buffer, so BUFFER_STATIC needs data up front.
HRESULT createBuffer(ID3D10Device1* device, UINT byteWidth, BufferAccess access, UINT bindFlags, const void* data,
                     ID3D10Buffer** buffer) {
    D3D10_BUFFER_DESC desc = {byteWidth, accessModes[access].usage, bindFlags, accessModes[access].cpuAccess, 0};
    D3D10_SUBRESOURCE_DATA initial = {data, 0, 0};
    return device->CreateBuffer(&desc, data != nullptr ? &initial : nullptr, buffer);
}

}  // namespace

// Turns the caller's attribute list into Direct3D input elements in one pass, accumulating each
// stream's stride on the way. The strides are stored with the layout because bindVertexBuffer
// needs them later. The shader must already exist, since its signature is used here; on failure
// nothing is added to the table.
VertexFormatID Direct3D10Renderer::addVertexFormat(const VertexAttribDesc* attribs, unsigned nAttribs,
                                                   ShaderID shader) {
    unsigned semanticCounters[ATTRIBUTE_TYPE_COUNT] = {};
    VertexFormatRecord format = {};

    // Allocates at least one element, so an empty attribute list still gives a valid array to pass
    // on.
    D3D10_INPUT_ELEMENT_DESC* elements = new D3D10_INPUT_ELEMENT_DESC[nAttribs == 0 ? 1 : nAttribs];
    for (unsigned i = 0; i < nAttribs; i++) {
        const VertexAttribDesc& attrib = attribs[i];
        D3D10_INPUT_ELEMENT_DESC& element = elements[i];
        element.SemanticName = semanticNames[attrib.type];
        element.SemanticIndex = semanticCounters[attrib.type]++;
        // Size runs from 1 to 4 and is shifted to a zero-based column: two half components read
        // elementFormats[1][1], which is R16G16_FLOAT.
        element.Format = elementFormats[attrib.format][attrib.size - 1];
        element.InputSlot = UINT(attrib.stream);
        // The stride so far is this attribute's offset, so it must be read before it grows below.
        // On one stream, a float position of size 3 gets offset 0, a float texcoord of size 2 gets
        // offset 12, and the stride ends at 20.
        element.AlignedByteOffset = format.stride[attrib.stream];
        element.InputSlotClass = D3D10_INPUT_PER_VERTEX_DATA;
        element.InstanceDataStepRate = 0;
        format.stride[attrib.stream] += unsigned(attrib.size) * bytesPerComponent[attrib.format];
    }

    // Without a vertex stage there is no signature to match: the layout is refused.
    ID3D10Blob* signature = shader >= 0 ? shaders[shader].inputSignature : nullptr;
    // Starts as a failure so that a missing signature takes the same error path as a refused
    // layout.
    HRESULT hr = E_INVALIDARG;
    if (signature != nullptr) {
        hr = device->CreateInputLayout(elements, nAttribs, signature->GetBufferPointer(), signature->GetBufferSize(),
                                       &format.inputLayout);
    }
    // The elements are needed only during the CreateInputLayout call; freeing them before the
    // check covers both outcomes.
    delete[] elements;
    if (FAILED(hr)) {
        errorMessage("Couldn't create vertex declaration");
        return ID_NONE;
    }
    return VertexFormatID(vertexFormats.add(format));
}

VertexBufferID Direct3D10Renderer::addVertexBuffer(unsigned size, BufferAccess access, const void* data) {
    VertexBufferRecord record = {nullptr, size};
    if (FAILED(createBuffer(device, size, access, D3D10_BIND_VERTEX_BUFFER, data, &record.vertexBuffer))) {
        errorMessage("Couldn't create vertex buffer");
        return ID_NONE;
    }
    return VertexBufferID(vertexBuffers.add(record));
}

IndexBufferID Direct3D10Renderer::addIndexBuffer(unsigned nIndices, unsigned indexSize, BufferAccess access,
                                                 const void* data) {
    // The index size is kept because bindIndexBuffer picks the index format from it.
    IndexBufferRecord record = {nullptr, nIndices, indexSize};
    if (FAILED(
            createBuffer(device, nIndices * indexSize, access, D3D10_BIND_INDEX_BUFFER, data, &record.indexBuffer))) {
        errorMessage("Couldn't create index buffer");
        return ID_NONE;
    }
    return IndexBufferID(indexBuffers.add(record));
}

// Skips the device call when the format is already current; a negative ID unbinds the layout.
void Direct3D10Renderer::bindVertexFormat(VertexFormatID vertexFormat) {
    if (vertexFormat == currentVertexFormat) return;
    device->IASetInputLayout(vertexFormat < 0 ? nullptr : vertexFormats[vertexFormat].inputLayout);
    currentVertexFormat = vertexFormat;
}

void Direct3D10Renderer::bindVertexBuffer(int stream, VertexBufferID vertexBuffer, int offset) {
    if (vertexBuffer == currentVertexBuffers[stream] && offset == currentOffsets[stream]) return;
    if (vertexBuffer < 0) {
        // IASetVertexBuffers takes arrays, so clearing a slot means passing the address of a null
        // pointer, not a null array.
        ID3D10Buffer* none = nullptr;
        UINT zero = 0;
        device->IASetVertexBuffers(UINT(stream), 1, &none, &zero, &zero);
    } else {
        // The stride is the current format's: apply binds the format first.
        UINT stride = currentVertexFormat < 0 ? 0 : vertexFormats[currentVertexFormat].stride[stream];
        UINT byteOffset = UINT(offset);
        device->IASetVertexBuffers(UINT(stream), 1, &vertexBuffers[vertexBuffer].vertexBuffer, &stride, &byteOffset);
    }
    currentVertexBuffers[stream] = vertexBuffer;
    currentOffsets[stream] = offset;
}

void Direct3D10Renderer::bindIndexBuffer(IndexBufferID indexBuffer) {
    if (indexBuffer == currentIndexBuffer) return;
    if (indexBuffer < 0) {
        device->IASetIndexBuffer(nullptr, DXGI_FORMAT_UNKNOWN, 0);
    } else {
        const IndexBufferRecord& record = indexBuffers[indexBuffer];
        // An index size of 2 selects 16-bit indices and 4 selects 32-bit ones.
        device->IASetIndexBuffer(record.indexBuffer, record.indexSize < 4 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT,
                                 0);
    }
    currentIndexBuffer = indexBuffer;
}
