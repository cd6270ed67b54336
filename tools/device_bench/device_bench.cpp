// Per-draw overhead of the graphics device: frames of 2,000 small textured
// draws whose texture, sampler, blend and rasterizer states alternate from
// draw to draw and whose per-draw constants change, made through the device
// and, in the same run, as the same OpenGL calls written by hand on a context
// of their own. Prints the CPU time to issue a frame and the time to finish
// it (glFinish) for both, and their ratios.
//
// Usage: device_bench [frames]   (SDL_VIDEODRIVER=offscreen for no display)

#include "gpu/device.h"
#include "gpu/gl/gl.h"
#include "gpu/hlsl/shader_code.h"
#include "gpu/shader_compiler.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The target holds 64 x 64 cells of 8 x 8 pixels, 4096 in all, so the 2,000 draws of a frame never
// overlap and cover 128,000 of its 262,144 pixels.
constexpr int drawsPerFrame = 2000;
constexpr int targetSize = 512;
constexpr int textureSize = 16;

// There is no vertex buffer: vertex ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), in
// the order a triangle strip needs for a quad. The one constant, offsetScale, places that quad.
const char* const vertexSource = R"(
cbuffer Draw : register(b0) { float4 offsetScale; }
struct Out { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Out main(uint id : SV_VertexID) {
    float2 corner = float2(id & 1, id >> 1);
    Out o;
    o.uv = corner;
    o.position = float4(offsetScale.xy + corner * offsetScale.zw, 0.5, 1);
    return o;
})";

const char* const pixelSource = R"(
Texture2D tex : register(t0);
SamplerState filter : register(s0);
float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target { return tex.Sample(filter, uv); })";

// Returns the compiled bytes, or an empty string on failure, which main tests for. Both scenes are
// built from these bytes: the device takes them as they are, and the OpenGL scene parses the GLSL
// out of them.
std::string compile(const char* source, const char* profile) {
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(source, std::strlen(source), "bench", nullptr, nullptr, "main", profile, 0x808,
                                         0, nullptr, &code, &errors, nullptr);
    std::string bytes;
    if (SUCCEEDED(hr))
        bytes.assign(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
    else
        std::fprintf(stderr, "%s\n", errors ? static_cast<const char*>(errors->GetBufferPointer()) : "compile failed");
    // Both blobs are checked and released whatever the result, since a compiler can hand back
    // messages along with code.
    if (code) code->Release();
    if (errors) errors->Release();
    return bytes;
}

// Offset and size of draw i in clip space, left to right and then down. Draw 65 is column 1, row
// 1: with a step of 2 / 64 = 0.03125 it starts at (-0.96875, 0.96875). The height is negative
// because clip space y points up.
void drawConstants(int i, float out[4]) {
    const int cells = targetSize / 8;
    const int x = i % cells, y = (i / cells) % cells;
    const float step = 2.0f / cells;
    out[0] = -1 + x * step, out[1] = 1 - y * step, out[2] = step, out[3] = -step;
}

std::vector<uint32_t> checker(uint32_t a, uint32_t b) {
    std::vector<uint32_t> texels(textureSize * textureSize);
    // Picks by the parity of column plus row. Texel 16 (column 0, row 1) gives 16 ^ 1 = 17, odd,
    // so `a`; texel 17 (column 1, row 1) gives 16, even, so `b`. Taking the column's parity from i
    // itself works because textureSize is even.
    for (int i = 0; i < textureSize * textureSize; ++i) texels[i] = ((i ^ (i / textureSize)) & 1) ? a : b;
    return texels;
}

using Clock = std::chrono::steady_clock;

struct Timing {
    // Both are measured from the same start, so the total includes the time to issue.
    std::vector<double> issue, total;  // milliseconds per frame
    void add(Clock::time_point start, Clock::time_point issued, Clock::time_point finished) {
        issue.push_back(std::chrono::duration<double, std::milli>(issued - start).count());
        total.push_back(std::chrono::duration<double, std::milli>(finished - start).count());
    }
    // Takes a copy because it sorts, which leaves the recorded order alone. For an even count it
    // returns the upper of the two middle values: of 30 frames, the 16th smallest.
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

// The frames through the device.
struct LayerScene {
    ID3D10Device1* device = nullptr;
    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* rtv = nullptr;
    ID3D10VertexShader* vs = nullptr;
    ID3D10PixelShader* ps = nullptr;
    ID3D10Buffer* constants = nullptr;
    // From here on, element 0 of each pair serves the even draws and element 1 the odd ones.
    ID3D10Texture2D* textures[2] = {};
    ID3D10ShaderResourceView1* views[2] = {};
    ID3D10SamplerState* samplers[2] = {};
    ID3D10BlendState* blends[2] = {};
    ID3D10RasterizerState* rasterizers[2] = {};

    // Expects fresh null pointers. The checks are chained so that the first failure skips
    // everything after it, and whatever was not made stays null, which release allows for.
    bool create(const std::string& vsCode, const std::string& psCode) {
        if (FAILED(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 1, D3D10_FEATURE_LEVEL_10_1,
                                      D3D10_1_SDK_VERSION, &device)))
            return false;
        D3D10_TEXTURE2D_DESC t = {targetSize,
                                  targetSize,
                                  1,
                                  1,
                                  DXGI_FORMAT_R8G8B8A8_UNORM,
                                  {1, 0},
                                  D3D10_USAGE_DEFAULT,
                                  D3D10_BIND_RENDER_TARGET,
                                  0,
                                  0};
        bool ok = SUCCEEDED(device->CreateTexture2D(&t, nullptr, &target)) &&
                  SUCCEEDED(device->CreateRenderTargetView(target, nullptr, &rtv)) &&
                  SUCCEEDED(device->CreateVertexShader(vsCode.data(), vsCode.size(), &vs)) &&
                  SUCCEEDED(device->CreatePixelShader(psCode.data(), psCode.size(), &ps));
        // 16 bytes hold the shader's single float4 and the four floats that drawConstants fills
        // in.
        D3D10_BUFFER_DESC cb = {16, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        ok = ok && SUCCEEDED(device->CreateBuffer(&cb, nullptr, &constants));
        for (int i = 0; i < 2 && ok; ++i) {
            std::vector<uint32_t> texels = checker(i ? 0xff00ff00u : 0xffff0000u, 0x80ffffffu);
            D3D10_TEXTURE2D_DESC d = {textureSize,
                                      textureSize,
                                      1,
                                      1,
                                      DXGI_FORMAT_R8G8B8A8_UNORM,
                                      {1, 0},
                                      D3D10_USAGE_IMMUTABLE,
                                      D3D10_BIND_SHADER_RESOURCE,
                                      0,
                                      0};
            D3D10_SUBRESOURCE_DATA init = {texels.data(), textureSize * 4, 0};
            // The sampler, blend and rasterizer settings for each i have to give the same result
            // as their counterparts in RawScene. A change on one side only makes the pictures that
            // main compares come out different.
            D3D10_SAMPLER_DESC s = {i ? 0x15u : 0u, 3, 3, 3, 0, 1, 8, {0, 0, 0, 0}, 0, D3D10_FLOAT32_MAX};
            D3D10_BLEND_DESC b = {};
            // Only the enable flag differs between the two blend states; the factors are filled in
            // for both.
            b.BlendEnable[0] = i;
            b.SrcBlend = b.SrcBlendAlpha = D3D10_BLEND_SRC_ALPHA;
            b.DestBlend = b.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
            b.BlendOp = b.BlendOpAlpha = D3D10_BLEND_OP_ADD;
            // The description starts out zeroed, and a zero mask would keep the draws from writing
            // any channel.
            for (UINT8& m : b.RenderTargetWriteMask) m = 0xf;
            D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, i ? 3u : 1u, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
            ok = SUCCEEDED(device->CreateTexture2D(&d, &init, &textures[i])) &&
                 SUCCEEDED(device->CreateShaderResourceView1(textures[i], nullptr, &views[i])) &&
                 SUCCEEDED(device->CreateSamplerState(&s, &samplers[i])) &&
                 SUCCEEDED(device->CreateBlendState(&b, &blends[i])) &&
                 SUCCEEDED(device->CreateRasterizerState(&r, &rasterizers[i]));
        }
        return ok;
    }

    // Binds what all draws share once, then replaces the constants, texture, sampler, blend state
    // and rasterizer state for each draw. Neighbouring draws differ in all of these, so no binding
    // in the loop repeats the one before it.
    void frame() {
        device->OMSetRenderTargets(1, &rtv, nullptr);
        D3D10_VIEWPORT vp = {0, 0, targetSize, targetSize, 0, 1};
        device->RSSetViewports(1, &vp);
        const FLOAT clear[4] = {0, 0, 0, 1};
        device->ClearRenderTargetView(rtv, clear);
        device->VSSetShader(vs);
        device->PSSetShader(ps);
        device->VSSetConstantBuffers(0, 1, &constants);
        device->IASetInputLayout(nullptr);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        for (int i = 0; i < drawsPerFrame; ++i) {
            float c[4];
            drawConstants(i, c);
            // One buffer is rewritten between draws, and each draw must still see the contents it
            // was issued with; that bookkeeping is part of the cost being measured.
            device->UpdateSubresource(constants, 0, nullptr, c, 0, 0);
            // The call wants an array of base interface pointers, and an array of
            // ID3D10ShaderResourceView1 pointers doesn't convert to one, hence the local.
            ID3D10ShaderResourceView* view = views[i & 1];
            device->PSSetShaderResources(0, 1, &view);
            device->PSSetSamplers(0, 1, &samplers[i & 1]);
            device->OMSetBlendState(blends[i & 1], nullptr, 0xffffffffu);
            device->RSSetState(rasterizers[i & 1]);
            device->Draw(4, 0);
        }
    }

    // Skips objects that were never made and lets the device go last. The pointers are not
    // cleared, so this may run only once.
    void release() {
        IUnknown* objects[] = {
            rtv,         target,      vs,          ps,        constants, views[0],       views[1],      textures[0],
            textures[1], samplers[0], samplers[1], blends[0], blends[1], rasterizers[0], rasterizers[1]};
        for (IUnknown* o : objects)
            if (o) o->Release();
        if (device) device->Release();
    }
};

// The same frames as OpenGL calls on a context of their own.
struct RawScene {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, target = 0, pipeline = 0, vertexArray = 0, vs = 0, ps = 0, constants = 0;
    GLuint textures[2] = {}, samplers[2] = {};
    // The texture unit that the pixel shader samples from, despite the name; create fills it in
    // from the parsed pixel shader.
    GLuint vsUnit = 0;

    // Needs SDL's video part to be running. On success its context is left current, with the
    // pipeline, vertex array, framebuffer, viewport and uniform buffer bound; frame relies on
    // those bindings and doesn't repeat them.
    bool create(const std::string& vsCode, const std::string& psCode) {
        // The attributes apply to windows and contexts made afterwards, so they come first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !(context = SDL_GL_CreateContext(window))) return false;
        makeCurrent();
        ShaderCode vertex, pixel;
        if (!parseShaderCode(vsCode.data(), vsCode.size(), vertex) ||
            !parseShaderCode(psCode.data(), psCode.size(), pixel))
            return false;
        // Gives OpenGL Direct3D's conventions: clip space y = 1 lands on row 0 of the target and
        // depth runs from 0 to 1. Without it the picture would be stored upside down compared with
        // the device's.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        const char* text = vertex.glsl.c_str();
        vs = glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &text);
        text = pixel.glsl.c_str();
        ps = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &text);
        glCreateProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vs);
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, ps);
        glBindProgramPipeline(pipeline);
        // It has no attributes, but a core profile context refuses to draw without a vertex array
        // bound.
        glCreateVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glCreateTextures(GL_TEXTURE_2D, 1, &target);
        glTextureStorage2D(target, 1, GL_RGBA8, targetSize, targetSize);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, targetSize, targetSize);
        glCreateBuffers(1, &constants);
        // The storage is immutable in size, and the flag is what permits glNamedBufferSubData to
        // change its contents in frame.
        glNamedBufferStorage(constants, 16, nullptr, GL_DYNAMIC_STORAGE_BIT);
        glBindBufferBase(GL_UNIFORM_BUFFER, shaderUniformBlockBinding(SHADER_STAGE_VERTEX, 0), constants);
        vsUnit = pixel.combinedSamplers.empty() ? 0 : pixel.combinedSamplers[0].glUnit;
        for (int i = 0; i < 2; ++i) {
            std::vector<uint32_t> texels = checker(i ? 0xff00ff00u : 0xffff0000u, 0x80ffffffu);
            glCreateTextures(GL_TEXTURE_2D, 1, &textures[i]);
            glTextureStorage2D(textures[i], 1, GL_RGBA8, textureSize, textureSize);
            glTextureSubImage2D(textures[i], 0, 0, 0, textureSize, textureSize, GL_RGBA, GL_UNSIGNED_BYTE,
                                texels.data());
            glCreateSamplers(1, &samplers[i]);
            glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER,
                                i ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
            glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, i ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The strip's first triangle runs top left, top right, bottom left, which is clockwise.
        // The odd draws cull back faces, so with the default of counter-clockwise they would
        // vanish.
        glFrontFace(GL_CW);
        // One check at the end is enough for all the calls above, because an OpenGL error stays
        // recorded until it is read.
        return glGetError() == GL_NO_ERROR;
    }

    void makeCurrent() { SDL_GL_MakeCurrent(window, context); }

    // The scene's context must be current. The clear names its framebuffer, but the draws go to
    // whichever one is bound.
    void frame() {
        const GLfloat clear[4] = {0, 0, 0, 1};
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clear);
        for (int i = 0; i < drawsPerFrame; ++i) {
            float c[4];
            drawConstants(i, c);
            glNamedBufferSubData(constants, 0, 16, c);
            glBindTextureUnit(vsUnit, textures[i & 1]);
            glBindSampler(vsUnit, samplers[i & 1]);
            // Both branches set both switches, so a frame doesn't depend on how the last one
            // ended: draw 1999 is odd and leaves blending and culling on, and draw 0 turns them
            // off again.
            if (i & 1) {
                glEnablei(GL_BLEND, 0);
                glEnable(GL_CULL_FACE);
            } else {
                glDisablei(GL_BLEND, 0);
                glDisable(GL_CULL_FACE);
            }
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }

    void release() {
        if (!context) return;
        // Object names belong to a context, so the deletions must run with this one current; it is
        // then detached before being deleted.
        makeCurrent();
        glDeleteTextures(2, textures);
        glDeleteSamplers(2, samplers);
        glDeleteTextures(1, &target);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteBuffers(1, &constants);
        glDeleteProgram(vs);
        glDeleteProgram(ps);
        glDeleteProgramPipelines(1, &pipeline);
        glDeleteVertexArrays(1, &vertexArray);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number reads as 0 and is raised to 1.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const std::string vsCode = compile(vertexSource, "vs_4_1"), psCode = compile(pixelSource, "ps_4_1");
    LayerScene layer;
    RawScene raw;
    // The OpenGL scene is created last, which leaves its context current for the glGetString
    // below.
    if (vsCode.empty() || psCode.empty() || !layer.create(vsCode, psCode) || !raw.create(vsCode, psCode)) {
        std::fprintf(stderr, "device_bench: setting up failed\n");
        return 1;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("renderer: %s\n%d draws per frame, %d frames each, alternating blocks of 5\n",
                renderer ? renderer : "?", drawsPerFrame, frames);
    Timing layerTime, rawTime;
    // Untimed frames first, so that work a driver puts off until the first draws stays out of the
    // results.
    for (int warmup = 0; warmup < 3; ++warmup) {
        layer.frame();
        glFinish();
        raw.makeCurrent();
        raw.frame();
        glFinish();
    }
    // Short alternating runs spread slow changes, such as in clock speed, over both sides; 30
    // frames make six rounds.
    for (int done = 0; done < frames; done += 5) {
        for (int i = 0; i < 5; ++i) {
            auto start = Clock::now();
            layer.frame();
            auto issued = Clock::now();
            // Waits for the GPU, so the total covers its work and the next frame starts with
            // nothing queued. It acts on the current context, and so counts on layer.frame()
            // leaving the device's context current.
            glFinish();
            layerTime.add(start, issued, Clock::now());
        }
        // Switching happens before the clock starts, so it isn't charged to the OpenGL frames.
        raw.makeCurrent();
        for (int i = 0; i < 5; ++i) {
            auto start = Clock::now();
            raw.frame();
            auto issued = Clock::now();
            glFinish();
            rawTime.add(start, issued, Clock::now());
        }
    }
    const double li = Timing::median(layerTime.issue), lt = Timing::median(layerTime.total);
    const double ri = Timing::median(rawTime.issue), rt = Timing::median(rawTime.total);
    std::printf("             issue ms/frame   total ms/frame (median)\n");
    std::printf("device       %10.3f       %10.3f\n", li, lt);
    std::printf("raw OpenGL   %10.3f       %10.3f\n", ri, rt);
    // Above 1 the device is slower: 1.5 ms against 1.0 ms prints 1.50. A median of zero prints 0
    // instead of dividing.
    std::printf("ratio        %10.2f       %10.2f\n", ri > 0 ? li / ri : 0, rt > 0 ? lt / rt : 0);
    // Both must have drawn the same picture, or the comparison means nothing.
    std::vector<uint8_t> rawPixels(size_t(targetSize) * targetSize * 4), layerPixels(rawPixels.size());
    raw.makeCurrent();
    raw.frame();
    // Read back before layer.frame(), while this scene's context is still current.
    glGetTextureImage(raw.target, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rawPixels.size()), rawPixels.data());
    layer.frame();
    // The CPU can't map the render target itself, so it is copied into a staging texture that
    // allows reading.
    D3D10_TEXTURE2D_DESC s = {
        targetSize, targetSize, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ,
        0};
    ID3D10Texture2D* staging = nullptr;
    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (SUCCEEDED(layer.device->CreateTexture2D(&s, nullptr, &staging))) {
        layer.device->CopyResource(staging, layer.target);
        if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
            // Copied row by row because the mapped rows may be further apart than the 2,048 bytes
            // of pixels in each.
            for (int y = 0; y < targetSize; ++y)
                std::memcpy(&layerPixels[size_t(y) * targetSize * 4],
                            static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, targetSize * 4);
            staging->Unmap(0);
        }
        staging->Release();
    }
    // If the staging copy failed, layerPixels is still all zero and the cleared background, with
    // alpha 255, already counts as differing.
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < rawPixels.size(); i += 4) {
        // All four channels must match exactly, alpha included.
        differing += std::memcmp(&rawPixels[i], &layerPixels[i], 4) != 0;
        // Shows in the printout that the match isn't between two empty pictures; it has no effect
        // on the exit code.
        drawn += (rawPixels[i] | rawPixels[i + 1] | rawPixels[i + 2]) != 0;
    }
    std::printf("pictures: %zu of %d pixels differ (%zu non-black in the raw one)\n", differing,
                targetSize * targetSize, drawn);
    raw.release();
    layer.release();
    // A single differing pixel makes the run fail, whatever the timings were.
    if (differing) return 1;
    SDL_Quit();
    return 0;
}
