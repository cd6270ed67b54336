#include "tests/demo/compress/compress_pass.h"

#include "gpu/device.h"
#include "gpu/shader_compiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

const char* const LEAST_SQUARES_DEFINE = "#define USE_LEAST_SQUARES\n";

// The sections of a shader file, found and numbered as the renderer finds
// them: each marker at its first occurrence, a section running to the next
// marker, starting after the CR/LF run that follows its marker; its line is
// the count of LF before its first character; the header is everything
// before the first marker unless the file starts with '['.
struct ShaderFile {
    std::string header, vertex, pixel;
    int vertexLine = 0, pixelLine = 0;
    bool hasHeader = false, hasVertex = false, hasPixel = false;
};

bool readShaderFile(const char* fileName, ShaderFile* file, std::string* error) {
    FILE* f = std::fopen(fileName, "rb");
    if (!f) {
        *error = std::string("Couldn't load \"") + fileName + "\"";
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    const char* const markers[3] = {"[Vertex shader]", "[Geometry shader]", "[Fragment shader]"};
    size_t at[3];
    size_t first = text.size();
    for (int m = 0; m < 3; ++m) {
        at[m] = text.find(markers[m]);
        if (at[m] != std::string::npos) first = std::min(first, at[m]);
    }
    auto sectionEnd = [&](size_t start) {
        size_t end = text.size();
        for (size_t a : at)
            if (a != std::string::npos && a >= start) end = std::min(end, a);
        return end;
    };
    auto section = [&](int m, std::string* out, int* line) {
        if (at[m] == std::string::npos) return false;
        size_t start = at[m] + std::strlen(markers[m]);
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) ++start;
        *out = text.substr(start, sectionEnd(start) - start);
        *line = int(std::count(text.begin(), text.begin() + start, '\n'));
        return true;
    };
    file->hasHeader = !text.empty() && text[0] != '[';
    if (file->hasHeader) file->header = text.substr(0, first);
    int unusedLine;
    std::string geometry;
    file->hasVertex = section(0, &file->vertex, &file->vertexLine);
    if (section(1, &geometry, &unusedLine)) {
        *error = std::string(fileName) + ": the compression pass has no geometry stage";
        return false;
    }
    file->hasPixel = section(2, &file->pixel, &file->pixelLine);
    if (!file->hasVertex || !file->hasPixel) {
        *error = std::string(fileName) + ": needs a vertex and a fragment section";
        return false;
    }
    return true;
}

// One stage as the renderer compiles it: extra text, header, "#line n+1",
// the section; entry "main", flags 0x808.
bool compileStage(const ShaderFile& file, bool pixel, const char* extra, const char* fileName, std::string* code,
                  std::string* error) {
    std::string source = extra ? extra : "";
    if (file.hasHeader) source += file.header;
    source += "#line " + std::to_string((pixel ? file.pixelLine : file.vertexLine) + 1) + "\n";
    source += pixel ? file.pixel : file.vertex;
    ID3D10Blob* blob = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(source.data(), source.size(), fileName, nullptr, nullptr, "main",
                                         pixel ? "ps_4_1" : "vs_4_1",
                                         D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR, 0,
                                         nullptr, &blob, &errors, nullptr);
    if (SUCCEEDED(hr) && blob) code->assign(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    else *error = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "compile failed";
    release(blob);
    release(errors);
    return SUCCEEDED(hr) && !code->empty();
}

}  // namespace

struct CompressPass::Device {
    ID3D10Device1* device = nullptr;
    ID3D10VertexShader* vertexShaders[ENCODER_COUNT] = {};
    ID3D10PixelShader* pixelShaders[ENCODER_COUNT] = {};
    ID3D10Texture2D* source = nullptr;
    ID3D10ShaderResourceView1* sourceView = nullptr;
    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* targetView = nullptr;
    ID3D10Texture2D* staging = nullptr;
    ID3D10Query* done = nullptr;
};

CompressPass::CompressPass() : d(new Device) {}

CompressPass::~CompressPass() {
    if (d->device) d->device->ClearState();
    release(d->done);
    release(d->staging);
    release(d->targetView);
    release(d->target);
    release(d->sourceView);
    release(d->source);
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        release(d->vertexShaders[e]);
        release(d->pixelShaders[e]);
    }
    release(d->device);
    delete d;
}

bool CompressPass::open(const char* shaderFile, std::string* error) {
    if (D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                           D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &d->device) != S_OK) {
        *error = "Couldn't create D3D10 device";
        return false;
    }
    ShaderFile file;
    if (!readShaderFile(shaderFile, &file, error)) return false;
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        const char* extra = e == ENCODER_LEAST_SQUARES ? LEAST_SQUARES_DEFINE : nullptr;
        std::string vs, ps;
        if (!compileStage(file, false, extra, shaderFile, &vs, error) ||
            !compileStage(file, true, extra, shaderFile, &ps, error))
            return false;
        if (d->device->CreateVertexShader(vs.data(), vs.size(), &d->vertexShaders[e]) != S_OK ||
            d->device->CreatePixelShader(ps.data(), ps.size(), &d->pixelShaders[e]) != S_OK) {
            *error = "the device refused a compiled stage";
            return false;
        }
    }
    D3D10_TEXTURE2D_DESC target = {UINT(BLOCKS_PER_ROW), UINT(BLOCKS_PER_ROW), 1, 1, DXGI_FORMAT_R32G32_UINT, {1, 0},
                                   D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    D3D10_TEXTURE2D_DESC staging = target;
    staging.Usage = D3D10_USAGE_STAGING;
    staging.BindFlags = 0;
    staging.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    D3D10_QUERY_DESC event = {D3D10_QUERY_EVENT, 0};
    if (d->device->CreateTexture2D(&target, nullptr, &d->target) != S_OK ||
        d->device->CreateRenderTargetView(d->target, nullptr, &d->targetView) != S_OK ||
        d->device->CreateTexture2D(&staging, nullptr, &d->staging) != S_OK ||
        d->device->CreateQuery(&event, &d->done) != S_OK) {
        *error = "Couldn't create the block target";
        return false;
    }
    return true;
}

bool CompressPass::setPicture(const Picture& picture, std::string* error) {
    release(d->sourceView);
    release(d->source);
    D3D10_TEXTURE2D_DESC desc = {UINT(PICTURE_SIZE), UINT(PICTURE_SIZE), 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0},
                                 D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA data = {picture.rgba.data(), UINT(PICTURE_SIZE * 4), 0};
    if (d->device->CreateTexture2D(&desc, &data, &d->source) != S_OK ||
        d->device->CreateShaderResourceView1(d->source, nullptr, &d->sourceView) != S_OK) {
        *error = "Couldn't create the source texture";
        return false;
    }
    return true;
}

void CompressPass::draw(Encoder encoder) {
    ID3D10Device1* device = d->device;
    device->OMSetRenderTargets(1, &d->targetView, nullptr);
    D3D10_VIEWPORT viewport = {0, 0, UINT(BLOCKS_PER_ROW), UINT(BLOCKS_PER_ROW), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    ID3D10ShaderResourceView* view = d->sourceView;
    device->PSSetShaderResources(0, 1, &view);
    device->VSSetShader(d->vertexShaders[encoder]);
    device->PSSetShader(d->pixelShaders[encoder]);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
}

bool CompressPass::finish() {
    d->done->End();
    // Polled until done; a device that never finishes fails after a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    BOOL finished = FALSE;
    while (d->done->GetData(&finished, sizeof finished, 0) != S_OK || !finished) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

bool CompressPass::encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error) {
    draw(encoder);
    d->device->CopyResource(d->staging, d->target);
    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (d->staging->Map(0, D3D10_MAP_READ, 0, &mapped) != S_OK || !mapped.pData) {
        *error = "Couldn't read the block target back";
        return false;
    }
    blocks->resize(BC1_LEVEL_BYTES);
    const size_t rowBytes = size_t(BLOCKS_PER_ROW) * BC1_BLOCK_BYTES;
    for (int y = 0; y < BLOCKS_PER_ROW; ++y)
        std::memcpy(&(*blocks)[y * rowBytes], static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    rowBytes);
    d->staging->Unmap(0);
    return true;
}

double CompressPass::secondsPerPass(Encoder encoder, int passes) {
    draw(encoder);
    if (!finish()) return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) draw(encoder);
    if (!finish()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}
