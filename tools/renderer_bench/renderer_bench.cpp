// The CPU cost of the renderer's 2D path against the same work written
// straight onto the device, side by side in one run:
//
//   cycle   one drawSolid2D (reset, select, apply, draw through the state
//           cache, vertices through the rolling buffer) against the few
//           device calls a hand-written 2D draw needs;
//   dialog  a frame of a dialog's worth of widgets, 200 rectangles (solid
//           and textured, opaque and blended, colours changing) and 20
//           strings of text, against the same frame through the device.
//
// Both sides draw into targets of their own, and their pictures are compared
// at the end: a comparison of two different pictures would mean nothing.
// Prints the median CPU time to issue, and the time to finish (event query),
// for both and their ratio.
//
// Usage: renderer_bench [frames]   (SDL_VIDEODRIVER=offscreen for no display)

#include "gpu/blob.h"
#include "gpu/device.h"
#include "gpu/event_wait.h"
#include "gpu/shader_compiler.h"
#include "gpu/shader_reflection.h"
#include "renderer/builtin_2d_shaders.h"
#include "renderer/default_states.h"
#include "renderer/direct3d10_renderer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both sides size their targets, viewports and pixel coordinates from these two. The layouts below
// are fitted to 640 x 480: the cycle draws step over 80 x 60 places of 8 pixels, the dialog over
// 20 columns of 32.
constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int CYCLES = 20000;    // 2D draws per cycle measurement
constexpr int RECTANGLES = 200;  // per dialog frame
constexpr int STRINGS = 20;      // per dialog frame
// 16 x 16 cells give one cell to each of the 256 byte values, in a texture 128 texels on a side.
constexpr int FONT_CELLS = 16;   // glyph texture: 16 x 16 cells of 8 x 8 texels

// Both dialog() methods pick string i as WIDGET_TEXT[i % 4] and place it by the same arithmetic,
// so a change to one must be made in the other.
const char* const WIDGET_TEXT[4] = {"Resolution", "Anti-aliasing", "Fullscreen", "Apply"};

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes its argument by value, so sorting leaves the caller's samples in the order they were
// taken. With an even count it returns the upper of the two middle values: of 50 samples, v[25].
// An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The rectangles of the dialog frame: where, which colour, textured or not,
// blended or not. The same list feeds both sides.
struct Widget {
    // Corners in pixels with y growing downwards: (x0, y0) is the top left, (x1, y1) the bottom
    // right.
    float x0, y0, x1, y1;
    vec4 color;
    bool textured, blended;
};

std::vector<Widget> dialogWidgets() {
    std::vector<Widget> widgets;
    for (int i = 0; i < RECTANGLES; ++i) {
        // Twenty to a row: i / 20 is an integer division, so widget 21 lands at x = 32, y = 40.
        // The 200 rectangles fill ten rows, down to y = 400.
        const float x = float((i % 20) * 32), y = float((i / 20) * 40);
        const float shade = float(i % 7) / 7;
        // Each rectangle is 30 x 24 pixels inside its 32 x 40 place, so no two overlap. The
        // remainders by 4 and by 3 mix the cases: widget 9 is both textured and blended, widget 1
        // only textured, widget 0 only blended. Blended ones have alpha 0.5, the rest alpha 1.
        widgets.push_back(
            {x + 1, y + 1, x + 31, y + 25, {shade, 0.5f, 1 - shade, i % 3 ? 1.0f : 0.5f}, i % 4 == 1, i % 3 == 0});
    }
    return widgets;
}

// The font: glyph c in cell c of the texture, every advance 0.75.
struct GlyphBox {
    // Five floats in the order of a font file record, 20 bytes without padding. placeFontFiles
    // copies the struct out as raw bytes, so a new or moved field would change the file.
    float left, top, right, bottom, advance;
};

// Used for the font file the renderer loads and for the quads the device side builds, which keeps
// both on the same cells. For 'R' (82) the column is 82 % 16 = 2 and the row 82 / 16 = 5, so left
// = 0.125 and top = 0.3125.
GlyphBox glyphOf(int c) {
    const float cell = 1.0f / FONT_CELLS;
    const float s = float(c % FONT_CELLS) * cell, t = float(c / FONT_CELLS) * cell;
    return {s, t, s + cell, t + cell, 0.75f};
}

// Cell c holds an opaque block whose size and shade depend on c, on
// transparent black.
std::vector<uint32_t> fontTexels() {
    const int size = FONT_CELLS * 8;
    std::vector<uint32_t> texels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The inset of 0 to 2 texels on the left and right makes neighbouring characters
            // differ in width: 'A' (65) has inset 65 % 3 = 2 and so ink in columns 2 to 5 of its
            // cell. A wrong cell would therefore show up in the final picture comparison.
            const int c = (y / 8) * FONT_CELLS + x / 8, inset = c % 3;
            const bool ink = x % 8 >= inset && x % 8 < 8 - inset && y % 8 >= 1 && y % 8 < 7;
            // Red is the lowest byte of the word on a little-endian machine: full alpha, no blue,
            // the character code as green, full red. 'A' gives 0xff0041ff.
            texels[size_t(y) * size + x] = ink ? 0xff000000u | uint32_t(c) << 8 | 0xffu : 0u;
        }
    return texels;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The result is kept so that the file is closed after a short write too. fclose counts as
    // well, since buffered bytes may reach the disk only there.
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Lays the font pair out where addFont looks for it (../Textures/Fonts/,
// seen from the working directory) in a scratch folder, and moves there.
bool placeFontFiles(std::string& root) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/renderer-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    root = pattern;
    if (std::system(("mkdir -p '" + root + "/bin' '" + root + "/Textures/Fonts'").c_str()) != 0) return false;
    // The four header bytes stay zero and 256 records of 20 bytes follow, 5124 bytes in all. The
    // record of 'A' starts at 4 + 65 x 20 = 1304.
    std::vector<unsigned char> font(4 + 256 * 20);
    for (int c = 0; c < 256; ++c) {
        const GlyphBox g = glyphOf(c);
        std::memcpy(&font[4 + c * 20], &g, 20);  // little-endian floats, as the file holds them
    }
    if (!writeFile(root + "/Textures/Fonts/Future.font", font.data(), font.size())) return false;
    Image texture;
    const std::vector<uint32_t> texels = fontTexels();
    if (!texture.loadFromMemory(texels.data(), FORMAT_RGBA8, FONT_CELLS * 8, FONT_CELLS * 8)) return false;
    if (!texture.saveDDS((root + "/Textures/Fonts/Future.dds").c_str())) return false;
    // From bin, the relative path ../Textures/Fonts/ leads to the files just written. The move
    // affects the whole process, so any relative path used after this call starts from the scratch
    // folder.
    return chdir((root + "/bin").c_str()) == 0;
}

// One mip level, one sample, usable as a render target. The caller owns both the returned texture
// and the view stored through the second parameter, and releases each.
ID3D10Texture2D* makeTarget(ID3D10Device1* device, ID3D10RenderTargetView** view) {
    D3D10_TEXTURE2D_DESC d = {WIDTH,
                              HEIGHT,
                              1,
                              1,
                              DXGI_FORMAT_R8G8B8A8_UNORM,
                              {1, 0},
                              D3D10_USAGE_DEFAULT,
                              D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                              0,
                              0};
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&d, nullptr, &texture))) return nullptr;
    if (FAILED(device->CreateRenderTargetView(texture, nullptr, view))) return nullptr;
    return texture;
}

// A texture of default usage cannot be mapped by the CPU, so its contents go through a staging
// copy. Mapping that copy for reading waits until the device has finished the drawing and the
// copy.
std::vector<uint32_t> readBack(ID3D10Device1* device, ID3D10Texture2D* texture) {
    std::vector<uint32_t> pixels(size_t(WIDTH) * HEIGHT);
    D3D10_TEXTURE2D_DESC s = {
        WIDTH, HEIGHT, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ID3D10Texture2D* staging = nullptr;
    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (SUCCEEDED(device->CreateTexture2D(&s, nullptr, &staging))) {
        device->CopyResource(staging, texture);
        if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
            // Copied row by row because the driver may pad rows: RowPitch can be larger than the
            // 640 x 4 = 2560 bytes of pixels in each.
            for (int y = 0; y < HEIGHT; ++y)
                std::memcpy(&pixels[size_t(y) * WIDTH],
                            static_cast<const char*>(mapped.pData) + size_t(y) * mapped.RowPitch, WIDTH * 4);
            staging->Unmap(0);
        }
        staging->Release();
    }
    return pixels;
}

// ---- the renderer's side

struct RendererSide {
    // Created by create() and deleted by release(), like the target and its view. The ID fields
    // below are handles into this renderer and mean nothing once it is gone.
    Direct3D10Renderer* renderer = nullptr;
    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* targetView = nullptr;
    SamplerStateID linearClamp = ID_NONE, pointClamp = ID_NONE;
    BlendStateID blendSrcAlpha = ID_NONE;
    DepthStateID noDepthTest = ID_NONE;
    TextureID widgetTexture = ID_NONE;
    FontID font = ID_NONE;

    // The target comes first because the renderer is given its view. On false the object is left
    // partly built, and main ends the program.
    bool create(ID3D10Device1* device) {
        target = makeTarget(device, &targetView);
        if (!target) return false;
        renderer = new Direct3D10Renderer(device);
        renderer->setFrameBuffer(targetView, nullptr);
        const DefaultStates states = addDefaultStates(renderer);
        linearClamp = states.linearClamp;
        blendSrcAlpha = states.blendSrcAlpha;
        noDepthTest = states.noDepthTest;
        // Reads the font pair through the working directory, so placeFontFiles must have succeeded
        // before this runs.
        font = renderer->addFont(linearClamp);
        pointClamp = renderer->addSamplerState(FILTER_NEAREST, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
        Image corner;
        std::vector<uint32_t> texels(16 * 16);
        // A checkerboard of one-texel squares: opaque white where column + row is odd,
        // half-transparent grey where it is even, as at (0, 0). DeviceSide::create builds the same
        // texels, and the two must stay equal for the pictures to match.
        for (int i = 0; i < 16 * 16; ++i) texels[i] = (i / 16 + i % 16) % 2 ? 0xffffffffu : 0x80c0c0c0u;
        if (!corner.loadFromMemory(texels.data(), FORMAT_RGBA8, 16, 16)) return false;
        widgetTexture = renderer->addTexture(corner, linearClamp, 0);
        return font != ID_NONE && widgetTexture != ID_NONE;
    }

    // Starts a frame on an empty target. main calls it before each timed piece of work, outside
    // the CPU timing, and again after the device side has bound its own state on the shared
    // device.
    void begin() {
        renderer->setViewport(WIDTH, HEIGHT);
        renderer->bindBackBuffer();
        renderer->begin2D(0, WIDTH, 0, HEIGHT);
        // The same colour as in DeviceSide::begin; the background is part of the compared picture.
        const float clear[4] = {0.1f, 0.1f, 0.2f, 1};
        renderer->clear(true, false, false, clear, 1, 0);
    }

    void cycles() {
        for (int i = 0; i < CYCLES; ++i) {
            // Walks a grid of 80 x 60 places and then starts over: draw 81 is at (8, 8), draw 4800
            // at (0, 0) again. The 6 pixel squares leave gaps of 2.
            const float x = float(i % 80) * 8, y = float(i / 80 % 60) * 8;
            const vec2 v[4] = {{x, y}, {x + 6, y}, {x, y + 6}, {x + 6, y + 6}};
            // Red flips between 0 and 1 from one draw to the next, so no two successive draws
            // share a colour and neither side can skip the colour update.
            const vec4 color = {float(i & 1), 0.5f, 1, 1};
            renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, v, 4, ID_NONE, noDepthTest, &color);
        }
    }

    // Must issue the same shapes in the same order as DeviceSide::dialog. The order shows in the
    // picture: the first line of text covers y = 28 to 44 and is blended over the second row of
    // widgets, which starts at y = 41.
    void dialog(const std::vector<Widget>& widgets) {
        for (const Widget& w : widgets) {
            const BlendStateID blend = w.blended ? blendSrcAlpha : ID_NONE;
            if (w.textured) {
                // Strip order: top left, top right, bottom left, bottom right. The texture
                // coordinates run over the whole widget texture.
                const TexVertex v[4] = {
                    {{w.x0, w.y0}, {0, 0}}, {{w.x1, w.y0}, {1, 0}}, {{w.x0, w.y1}, {0, 1}}, {{w.x1, w.y1}, {1, 1}}};
                renderer->drawTextured2D(PRIM_TRIANGLE_STRIP, v, 4, widgetTexture, linearClamp, blend, noDepthTest,
                                         &w.color);
            } else {
                const vec2 v[4] = {{w.x0, w.y0}, {w.x1, w.y0}, {w.x0, w.y1}, {w.x1, w.y1}};
                renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, v, 4, blend, noDepthTest, &w.color);
            }
        }
        // Four columns 160 pixels apart and five rows 80 apart: string 5 starts at (164, 108).
        // Characters are 12 wide and 16 high before the font's advance is applied.
        for (int i = 0; i < STRINGS; ++i)
            renderer->drawText(font, WIDGET_TEXT[i % 4], float((i % 4) * 160 + 4), float((i / 4) * 80 + 28), 12, 16,
                               linearClamp, blendSrcAlpha, noDepthTest);
    }

    // The renderer goes before the view it was drawing into. The pointers are not cleared, so this
    // may run only once.
    void release() {
        delete renderer;
        if (targetView) targetView->Release();
        if (target) target->Release();
    }
};

// ---- the same through the device

std::string compile(const char* header, const char* source, const char* profile) {
    // The text comes from the same built-in 2D shader sources the renderer's headers offer, so
    // that the two sides differ in how they drive the device and not in what the shaders compute.
    const std::string text = builtin2d::assemble(nullptr, header, 0, source);
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(text.c_str(), text.size(), "bench", nullptr, nullptr, "main", profile, 0x808,
                                         0, nullptr, &code, &errors, nullptr);
    // Stays empty when compilation fails, which create() takes as the sign of failure. The
    // compiler's message has gone to stderr by then.
    std::string bytes;
    if (SUCCEEDED(hr))
        bytes.assign(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
    else
        std::fprintf(stderr, "%s\n", errors ? static_cast<const char*>(errors->GetBufferPointer()) : "compile failed");
    if (code) code->Release();
    if (errors) errors->Release();
    return bytes;
}

// A 2D renderer written for this one job: the two pipelines bound only when
// the kind of draw changes, the texture and blend state only when they
// change, colours uploaded only when they change, vertices through one
// dynamic buffer.
struct DeviceSide {
    // Borrowed: main creates it and releases it, and release() below leaves it alone.
    ID3D10Device1* device = nullptr;
    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* targetView = nullptr;
    // In these three arrays index 0 is the solid pipeline and index 1 the textured one, the same
    // numbers draw() takes as drawKind.
    ID3D10VertexShader* vs[2] = {};
    ID3D10PixelShader* ps[2] = {};
    ID3D10InputLayout* layout[2] = {};
    ID3D10Buffer* scaleBias = nullptr;
    ID3D10Buffer* color = nullptr;
    ID3D10Buffer* vertices = nullptr;
    ID3D10Texture2D* textures[2] = {};
    ID3D10ShaderResourceView1* views[2] = {};  // widget texture, font
    ID3D10SamplerState* sampler = nullptr;
    ID3D10BlendState* blend = nullptr;
    ID3D10DepthStencilState* noDepth = nullptr;
    ID3D10RasterizerState* rasterizer = nullptr;
    // Next free byte of the vertex buffer. It carries on from frame to frame; begin() does not
    // reset it, since the device may still be reading earlier vertices.
    unsigned offset = 0;
    int kind = -1;  // 0 solid, 1 textured, -1 nothing bound
    // What draw() last bound: an index into views, and 0 or 1 for blending. -1 equals none of
    // these and so forces the next bind.
    int boundView = -1, boundBlend = -1;
    // Colours drawn here have components from 0 to 1, so -1 never matches one and the first draw
    // of a frame uploads its colour.
    vec4 boundColor = {-1, -1, -1, -1};
    // Vertices of the string being built. It is a member so that its storage is reused from string
    // to string instead of being allocated within the timed work.
    std::vector<TexVertex> text;

    bool create(ID3D10Device1* d) {
        device = d;
        target = makeTarget(device, &targetView);
        // Vertex and pixel code alternate: pipeline k finds its vertex shader at 2k and its pixel
        // shader at 2k + 1, as the loop below expects.
        const std::string codes[4] = {compile(nullptr, builtin2d::PLAIN_VERTEX, "vs_4_1"),
                                      compile(nullptr, builtin2d::PLAIN_PIXEL, "ps_4_1"),
                                      compile(builtin2d::TEXTURED_HEADER, builtin2d::TEXTURED_VERTEX, "vs_4_1"),
                                      compile(builtin2d::TEXTURED_HEADER, builtin2d::TEXTURED_PIXEL, "ps_4_1")};
        for (const std::string& c : codes)
            if (c.empty() || !target) return false;
        // Position takes bytes 0 to 7 of a vertex and the texture coordinates bytes 8 to 15. The
        // solid pipeline uses only the first element, which is why the layout is created with k +
        // 1 of them.
        const D3D10_INPUT_ELEMENT_DESC elements[2] = {{"Position", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
                                                      {"Texcoord", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, 0, 0}};
        for (int k = 0; k < 2; ++k) {
            const std::string& vsCode = codes[2 * k];
            ID3D10Blob* signature = nullptr;
            if (FAILED(device->CreateVertexShader(vsCode.data(), vsCode.size(), &vs[k])) ||
                FAILED(device->CreatePixelShader(codes[2 * k + 1].data(), codes[2 * k + 1].size(), &ps[k])) ||
                FAILED(D3D10GetInputSignatureBlob(vsCode.data(), vsCode.size(), &signature)))
                return false;
            HRESULT hr = device->CreateInputLayout(elements, k + 1, signature->GetBufferPointer(),
                                                   signature->GetBufferSize(), &layout[k]);
            signature->Release();
            if (FAILED(hr)) return false;
        }
        // Each constant buffer holds one vec4; 16 bytes is also the step in which constant buffer
        // sizes must go.
        D3D10_BUFFER_DESC constants = {16, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        D3D10_BUFFER_DESC dynamic = {ROLLING_BUFFER_SIZE, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER,
                                     D3D10_CPU_ACCESS_WRITE, 0};
        if (FAILED(device->CreateBuffer(&constants, nullptr, &scaleBias)) ||
            FAILED(device->CreateBuffer(&constants, nullptr, &color)) ||
            FAILED(device->CreateBuffer(&dynamic, nullptr, &vertices)))
            return false;
        std::vector<uint32_t> corner(16 * 16);
        for (int i = 0; i < 16 * 16; ++i) corner[i] = (i / 16 + i % 16) % 2 ? 0xffffffffu : 0x80c0c0c0u;
        const std::vector<uint32_t> glyphs = fontTexels();
        const std::vector<uint32_t>* texels[2] = {&corner, &glyphs};
        const UINT sizes[2] = {16, FONT_CELLS * 8};
        for (int i = 0; i < 2; ++i) {
            D3D10_TEXTURE2D_DESC t = {sizes[i],
                                      sizes[i],
                                      1,
                                      1,
                                      DXGI_FORMAT_R8G8B8A8_UNORM,
                                      {1, 0},
                                      D3D10_USAGE_IMMUTABLE,
                                      D3D10_BIND_SHADER_RESOURCE,
                                      0,
                                      0};
            // The middle value is the length of a row in bytes: 64 for the checkerboard, 512 for
            // the font.
            D3D10_SUBRESOURCE_DATA init = {texels[i]->data(), sizes[i] * 4, 0};
            if (FAILED(device->CreateTexture2D(&t, &init, &textures[i])) ||
                FAILED(device->CreateShaderResourceView1(textures[i], nullptr, &views[i])))
                return false;
        }
        D3D10_SAMPLER_DESC s = {D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, 3, 3, 3, 0, 1, 0, {0, 0, 0, 0}, 0, 0};
        // Source-alpha blending: half-transparent red over black gives half red. The alpha channel
        // uses the same factors, so alpha 0.5 over 1 leaves 0.5 x 0.5 + 1 x 0.5 = 0.75. Alpha is
        // part of the compared pixels, so these factors matter even though a viewer would not see
        // them.
        D3D10_BLEND_DESC b = {};
        b.BlendEnable[0] = TRUE;
        b.SrcBlend = b.SrcBlendAlpha = D3D10_BLEND_SRC_ALPHA;
        b.DestBlend = b.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
        b.BlendOp = b.BlendOpAlpha = D3D10_BLEND_OP_ADD;
        b.RenderTargetWriteMask[0] = 0xf;
        // Zeroed first, so the depth and stencil tests are both off; the values set below them
        // take no effect while that is so.
        D3D10_DEPTH_STENCIL_DESC z = {};
        z.DepthFunc = D3D10_COMPARISON_LESS_EQUAL;
        z.StencilReadMask = z.StencilWriteMask = 0xff;
        z.FrontFace = z.BackFace = {1, 1, 1, 8};
        D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, FALSE};
        return SUCCEEDED(device->CreateSamplerState(&s, &sampler)) && SUCCEEDED(device->CreateBlendState(&b, &blend)) &&
               SUCCEEDED(device->CreateDepthStencilState(&z, &noDepth)) &&
               SUCCEEDED(device->CreateRasterizerState(&r, &rasterizer));
    }

    // Binds what stays the same for a whole frame, so that draw() need not. Both sides share one
    // device, so everything the renderer may have changed has to be set again here.
    void begin() {
        device->OMSetRenderTargets(1, &targetView, nullptr);
        D3D10_VIEWPORT vp = {0, 0, WIDTH, HEIGHT, 0, 1};
        device->RSSetViewports(1, &vp);
        const float clear[4] = {0.1f, 0.1f, 0.2f, 1};
        device->ClearRenderTargetView(targetView, clear);
        // Scale for x and y, then the offset for each: pixels become clip coordinates with y
        // turned over. Pixel (0, 0) maps to (-1, 1), (640, 480) to (1, -1) and (320, 120) to (0,
        // 0.5).
        const float sb[4] = {2.0f / WIDTH, -2.0f / HEIGHT, -1, 1};
        device->UpdateSubresource(scaleBias, 0, nullptr, sb, 0, 0);
        device->VSSetConstantBuffers(0, 1, &scaleBias);
        device->PSSetConstantBuffers(0, 1, &color);
        device->PSSetSamplers(0, 1, &sampler);
        device->OMSetDepthStencilState(noDepth, 0);
        device->RSSetState(rasterizer);
        device->OMSetBlendState(nullptr, nullptr, 0xffffffffu);
        // Forgets what draw() believes is bound. Without this, a frame that follows the renderer's
        // would skip binds and draw with the renderer's shaders, texture or blend state.
        kind = boundView = boundBlend = -1;
        boundColor = {-1, -1, -1, -1};
    }

    // Appends the vertices to the rolling buffer, binds what differs from the previous draw, and
    // draws. The data must hold vec2 for kind 0 and TexVertex for kind 1, and fit the buffer in
    // one piece; view is ignored for kind 0.
    void draw(int drawKind, const void* data, unsigned nVertices, D3D10_PRIMITIVE_TOPOLOGY topology, int view,
              bool blended, const vec4& c) {
        const unsigned stride = drawKind ? 16 : 8, size = nVertices * stride;
        // No-overwrite promises the driver that bytes already handed to earlier draws are left
        // alone, so it need not wait for them. That holds because offset only moves forward until
        // the buffer is full.
        D3D10_MAP type = D3D10_MAP_WRITE_NO_OVERWRITE;
        // When the vertices would run past the end, writing restarts at 0 with a discard, which
        // gives fresh storage while pending draws keep the old. An exact fit still goes in. A
        // cycle sample writes 20000 x 32 = 640000 bytes.
        if (offset + size > ROLLING_BUFFER_SIZE) {
            offset = 0;
            type = D3D10_MAP_WRITE_DISCARD;
        }
        void* mapped = nullptr;
        if (FAILED(vertices->Map(type, 0, &mapped))) return;
        std::memcpy(static_cast<char*>(mapped) + offset, data, size);
        vertices->Unmap();
        if (drawKind != kind) {
            device->VSSetShader(vs[drawKind]);
            device->PSSetShader(ps[drawKind]);
            device->IASetInputLayout(layout[drawKind]);
            device->IASetPrimitiveTopology(topology);
            kind = drawKind;
        }
        // The start is given as a byte offset here and Draw begins at vertex 0. A start counted in
        // vertices would need offset to be a multiple of the stride, which mixing strides of 8 and
        // 16 does not ensure.
        device->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        // A solid draw leaves the texture slot alone, so boundView stays true across it and a
        // later textured draw with the same view needs no bind.
        if (drawKind && view != boundView) {
            ID3D10ShaderResourceView* v = views[view];
            device->PSSetShaderResources(0, 1, &v);
            boundView = view;
        }
        if (int(blended) != boundBlend) {
            device->OMSetBlendState(blended ? blend : nullptr, nullptr, 0xffffffffu);
            boundBlend = blended;
        }
        // Compares bytes, which at worst uploads an equal colour once more, as for 0 and -0.
        if (std::memcmp(&c, &boundColor, sizeof c) != 0) {
            device->UpdateSubresource(color, 0, nullptr, &c, 0, 0);
            boundColor = c;
        }
        // Set for each draw because kind alone does not decide it: textured widgets are strips and
        // text is a list, both of kind 1.
        device->IASetPrimitiveTopology(topology);
        device->Draw(nVertices, 0);
        // Advanced only after the draw, since the vertex buffer was bound with the old value.
        offset += size;
    }

    // The same squares and colours as RendererSide::cycles. Kind and blending stay put after the
    // first draw, so each further one costs a map, an unmap, a vertex buffer bind, a colour
    // upload, the topology and the draw.
    void cycles() {
        for (int i = 0; i < CYCLES; ++i) {
            const float x = float(i % 80) * 8, y = float(i / 80 % 60) * 8;
            const vec2 v[4] = {{x, y}, {x + 6, y}, {x, y + 6}, {x + 6, y + 6}};
            const vec4 c = {float(i & 1), 0.5f, 1, 1};
            draw(0, v, 4, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 0, false, c);
        }
    }

    void dialog(const std::vector<Widget>& widgets) {
        for (const Widget& w : widgets) {
            if (w.textured) {
                const TexVertex v[4] = {
                    {{w.x0, w.y0}, {0, 0}}, {{w.x1, w.y0}, {1, 0}}, {{w.x0, w.y1}, {0, 1}}, {{w.x1, w.y1}, {1, 1}}};
                draw(1, v, 4, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 0, w.blended, w.color);
            } else {
                const vec2 v[4] = {{w.x0, w.y0}, {w.x1, w.y0}, {w.x0, w.y1}, {w.x1, w.y1}};
                draw(0, v, 4, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 0, w.blended, w.color);
            }
        }
        const vec4 white = {1, 1, 1, 1};
        for (int i = 0; i < STRINGS; ++i) {
            text.clear();
            float px = float((i % 4) * 160 + 4);
            const float y0 = float((i / 4) * 80 + 28), y1 = y0 + 16;
            // Read as unsigned so that a byte above 127 would still give a cell number from 0 to
            // 255.
            for (const unsigned char* c = reinterpret_cast<const unsigned char*>(WIDGET_TEXT[i % 4]); *c; ++c) {
                const GlyphBox g = glyphOf(*c);
                // Advance 0.75 x character width 12 makes each glyph 9 pixels wide. "Apply" in the
                // last column runs from x = 484 to 529.
                const float x1 = px + g.advance * 12;
                // Two separate triangles, with two corners repeated, so that a whole string goes
                // out as one list in one draw: "Anti-aliasing" is 13 x 6 = 78 vertices, or 1248
                // bytes.
                const TexVertex quad[6] = {{{px, y0}, {g.left, g.top}},    {{x1, y0}, {g.right, g.top}},
                                           {{px, y1}, {g.left, g.bottom}}, {{px, y1}, {g.left, g.bottom}},
                                           {{x1, y0}, {g.right, g.top}},   {{x1, y1}, {g.right, g.bottom}}};
                text.insert(text.end(), quad, quad + 6);
                px = x1;
            }
            draw(1, text.data(), unsigned(text.size()), D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 1, true, white);
        }
    }

    void release() {
        // Skips what was never created. The pointers keep their values afterwards, so this too may
        // run only once.
        IUnknown* objects[] = {targetView,  target,    vs[0], vs[1],    ps[0],     ps[1],    layout[0],
                               layout[1],   scaleBias, color, vertices, views[0],  views[1], textures[0],
                               textures[1], sampler,   blend, noDepth,  rasterizer};
        for (IUnknown* o : objects)
            if (o) o->Release();
    }
};

// One entry in each vector per sample, in milliseconds. total starts at the same moment as issue
// and so includes it.
struct Timing {
    std::vector<double> issue, total;
};

// issue ends when the calls return, total when the device reports that it has caught up. The wait
// also keeps one sample's work from running into the next.
template <class Work>
void measure(Timing& timing, ID3D10Device1* device, ID3D10Query* query, Work work) {
    const Clock::time_point start = Clock::now();
    work();
    const Clock::time_point issued = Clock::now();
    waitForDevice(device, query);
    const Clock::time_point finished = Clock::now();
    timing.issue.push_back(milliseconds(start, issued));
    timing.total.push_back(milliseconds(start, finished));
}

// scale turns milliseconds per sample into the unit printed. For the cycle it is 1e6 / 20000 = 50,
// so a sample of 2 ms reads as 100 ns per draw. A device time of 0 prints a ratio of 0 instead of
// dividing by it.
void report(const char* what, double scale, const char* unit, const Timing& renderer, const Timing& device) {
    const double ri = median(renderer.issue) * scale, rt = median(renderer.total) * scale;
    const double di = median(device.issue) * scale, dt = median(device.total) * scale;
    std::printf("%s            issue %-9s total %-9s (median)\n", what, unit, unit);
    std::printf("  renderer      %10.3f       %10.3f\n", ri, rt);
    std::printf("  device        %10.3f       %10.3f\n", di, dt);
    std::printf("  ratio         %10.2f       %10.2f\n", di > 0 ? ri / di : 0, dt > 0 ? rt / dt : 0);
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is no number reads as 0 and is raised to 1.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::string root;
    if (!placeFontFiles(root)) {
        std::fprintf(stderr, "renderer_bench: could not write the font files\n");
        return 1;
    }
    ID3D10Device1* device = nullptr;
    if (FAILED(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                  D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device))) {
        std::fprintf(stderr, "renderer_bench: no device\n");
        return 1;
    }
    RendererSide ours;
    DeviceSide direct;
    ID3D10Query* query = nullptr;
    const D3D10_QUERY_DESC queryDesc = {D3D10_QUERY_EVENT, 0};
    const bool made =
        ours.create(device) && direct.create(device) && SUCCEEDED(device->CreateQuery(&queryDesc, &query));
    // The fonts have been loaded by now, so the folder can go, whether or not setting up
    // succeeded. root is an absolute path, which matters because the working directory lies inside
    // it.
    std::system(("rm -rf '" + root + "'").c_str());
    if (!made) {
        std::fprintf(stderr, "renderer_bench: setting up failed\n");
        return 1;
    }
    const std::vector<Widget> widgets = dialogWidgets();

    // Warm up both (shaders, layouts and buffers made on first use), then
    // alternate blocks of 5 so that both sides see the same machine.
    for (int i = 0; i < 3; ++i) {
        ours.begin();
        ours.cycles();
        ours.dialog(widgets);
        direct.begin();
        direct.cycles();
        direct.dialog(widgets);
        waitForDevice(device, query);
    }
    Timing oursCycle, directCycle, oursDialog, directDialog;
    for (int done = 0; done < frames; done += 5) {
        for (int i = 0; i < 5; ++i) {
            // begin() runs before the clock starts, so its calls are not in issue. Its clear is
            // not waited for, so the device's time for it can fall within total, on both sides
            // alike.
            ours.begin();
            measure(oursCycle, device, query, [&] { ours.cycles(); });
            ours.begin();
            measure(oursDialog, device, query, [&] { ours.dialog(widgets); });
        }
        for (int i = 0; i < 5; ++i) {
            direct.begin();
            measure(directCycle, device, query, [&] { direct.cycles(); });
            direct.begin();
            measure(directDialog, device, query, [&] { direct.dialog(widgets); });
        }
    }
    std::printf("%d samples each; cycle: %d solid 2D draws per sample; dialog frame: %d rectangles, %d strings\n",
                frames, CYCLES, RECTANGLES, STRINGS);
    report("one 2D draw cycle", 1e6 / CYCLES, "ns", oursCycle, directCycle);
    report("dialog frame     ", 1.0, "ms", oursDialog, directDialog);

    // The same picture on both sides, or the comparison means nothing.
    ours.begin();
    // begin() has cleared the targets, so only the dialog is compared and none of the cycle
    // squares remain.
    ours.dialog(widgets);
    direct.begin();
    direct.dialog(widgets);
    const std::vector<uint32_t> a = readBack(device, ours.target), b = readBack(device, direct.target);
    size_t differing = 0;
    // Counts a pixel when any of its four channels differs, with no tolerance.
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    std::printf("pictures: %zu of %zu pixels differ\n", differing, a.size());

    query->Release();
    ours.release();
    direct.release();
    device->Release();
    // The exit status reports only whether the pictures match; the timings do not affect it.
    return differing ? 1 : 0;
}
