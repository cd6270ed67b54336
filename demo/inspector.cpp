// Sections: settings and keys; device objects; the frame's passes; the
// quad's view; the overlay (metrics line, legend, block panel).

#include "demo/inspector.h"

#include "app/config.h"
#include "demo/inspect_dialog.h"
#include "gui/drop_down_list.h"
#include "gpu/device.h"
#include "image/image.h"
#include "math/list.h"
#include "renderer/direct3d10_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// inspect_view.shd's view number for the outline alone, drawn over the
// program's own view; every other pixel is discarded.
constexpr int VIEW_OUTLINE_ONLY = -1;

constexpr double MEASURE_INTERVAL = 0.1;   // seconds between two measurements
constexpr float HEAT_MAP_FULL_SCALE = 64;  // as HEAT_RANGE in inspect_view.shd

constexpr float LINE_CHAR_WIDTH = 11, LINE_CHAR_HEIGHT = 18;
constexpr float PANEL_CHAR_WIDTH = 9, PANEL_CHAR_HEIGHT = 16;
// The heat map's legend: its ramp's height and its distance from the
// window's left and bottom edges.
constexpr float LEGEND_RAMP_HEIGHT = 14, LEGEND_MARGIN = 8;
constexpr float PANEL_WIDTH = 250, PANEL_MARGIN = 8, SWATCH = 14;  // pixels

// Indexed by Encoder, so the order has to follow that enum.
const char* const ENCODER_NAMES[ENCODER_COUNT] = {"least-squares", "plain"};

void drawRectangle(Renderer* renderer, float x, float y, float w, float h, const vec4& colour, BlendStateID blend,
                   DepthStateID depth) {
    // Top left, top right, bottom left, bottom right: the order in which a strip makes two
    // triangles of them.
    const vec2 corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, corners, 4, blend, depth, &colour);
}

vec4 swatchColour(const uint8_t rgb[3]) { return vec4{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1}; }

}  // namespace

// A ramp of rising lightness from dark blue through purple and orange to
// pale yellow, so that more error always reads as brighter.
const vec4 HEAT_RAMP[5] = {
    {0.02f, 0.02f, 0.10f, 1}, {0.30f, 0.07f, 0.52f, 1}, {0.75f, 0.20f, 0.38f, 1},
    {0.98f, 0.55f, 0.10f, 1}, {0.99f, 0.98f, 0.65f, 1},
};

Encoder otherEncoder(Encoder encoder) { return encoder == ENCODER_PLAIN ? ENCODER_LEAST_SQUARES : ENCODER_PLAIN; }

// Writes the time, then the rate in the largest unit that keeps it at 1 or more, with px/s as the
// last resort. 1,000,000 texels in 0.002 s read "2.00 ms 500 Mpx/s". seconds must be above zero,
// as the rate divides by it; formatEncoderCost sees to that.
void formatPassCost(double seconds, long texels, char* text, size_t size) {
    const double milliseconds = seconds * 1000, rate = double(texels) / seconds;
    double value = rate / 1e6;
    const char* unit = "Mpx/s";
    if (value < 1) {
        value = rate / 1e3;
        unit = "kpx/s";
    }
    // A rate of 500 px/s fails both tests: 0.0005 Mpx/s, then 0.5 kpx/s.
    if (value < 1) {
        value = rate;
        unit = "px/s";
    }
    const char* timeForm = milliseconds >= 1 ? "%.2f ms " : "%.3g ms ";
    int written = std::snprintf(text, size, timeForm, milliseconds);
    // snprintf returns the length it wanted to write. If the time alone did not fit, there is no
    // room for the rate, and text + written would point past the buffer.
    if (written < 0 || size_t(written) >= size) return;
    const char* rateForm = value >= 10 ? "%.0f %s" : value >= 1 ? "%.1f %s" : "%.2g %s";
    std::snprintf(text + written, size - size_t(written), rateForm, value, unit);
}

// Tells three cases apart: no timestamp queries, no mean yet, and a real figure. Zero counts as no
// mean, because formatPassCost divides by the time.
void formatEncoderCost(const EncoderTimer& timer, int encoder, long texels, char* text, size_t size) {
    double seconds = timer.available() ? timer.average(encoder) : -1;
    if (!timer.available())
        std::snprintf(text, size, "n/a");
    else if (seconds <= 0)
        std::snprintf(text, size, "...");
    else
        formatPassCost(seconds, texels, text, size);
}

// The error, in 8-bit levels, that reaches the bright end of the ramp: a gain of 8 gives 64 / 8 =
// 8 levels. The gain must not be zero; settings.load clamps it to at least 1.
float heatMapRange(int gain) { return HEAT_MAP_FULL_SCALE / float(gain); }

void formatHeatMapScale(int gain, char* text, size_t size) {
    float range = heatMapRange(gain);
    // %g drops trailing zeros: a gain of 64 reads "1 level", a gain of 3 "21.3333 levels".
    std::snprintf(text, size, "%g %s", range, range == 1 ? "level" : "levels");
}

// ---------------------------------------------------------------------------
// Settings and keys

void Inspector::init(const Config& config, List<Widget*>& widgets, int windowWidth, int windowHeight) {
    // Loaded first, because the dialog's constructor reads the settings and keeps a pointer to
    // them.
    settings.load(config);
    dialog = new InspectDialog(float(windowWidth) - InspectDialog::WIDTH - 20,
                               (float(windowHeight) - InspectDialog::HEIGHT) * 0.5f, &settings);
    widgets.addFirst(dialog);
    onWindowSize(windowWidth, windowHeight);
    // Kept for showDialog, which reorders the list, so the list has to outlive the last call
    // there.
    widgetList = &widgets;
}

void Inspector::saveSettings(Config& config) const { settings.save(config); }

// Also called by init, to fit the dialog to the first window. Before init there is no dialog and
// nothing to fit.
void Inspector::onWindowSize(int windowWidth, int windowHeight) {
    if (dialog == nullptr) return;
    dialog->keepInside(windowWidth, windowHeight);
    dialog->viewList->bottomLimit = float(windowHeight);
}

// Showing the dialog also refreshes its widgets and moves it to the front of the widget list;
// hiding it drops its capture. Does nothing before init.
void Inspector::showDialog(bool show) {
    if (dialog == nullptr) return;
    dialog->visible = show;
    if (!show) {
        // A hidden dialog must not keep what it captured (an open list).
        dialog->capturing = false;
        return;
    }
    dialog->showSettings();
    // To the front, so that it has the keys.
    for (widgetList->goToFirst(); widgetList->current != nullptr; widgetList->goToNext()) {
        // moveCurrentToFront acts on the entry the walk has stopped at, so the dialog is looked up
        // by its pointer; the walk ends there, as the order has changed.
        if (widgetList->getCurrent() == dialog) {
            widgetList->moveCurrentToFront();
            break;
        }
    }
}

// Returns true for a key it has used, so that the caller can pass on the others; key releases are
// not used. F2 to F4 change a setting and then bring the dialog's widgets into line. F8 returns
// early, since showDialog does its own refresh.
bool Inspector::onKey(unsigned key, bool pressed) {
    if (!pressed) return false;
    switch (key) {
    case VK_F2: settings.metrics = !settings.metrics; break;
    // Wraps round from the last view to the first: (4 + 1) % 5 = 0.
    case VK_F3: settings.view = (settings.view + 1) % VIEW_COUNT; break;
    case VK_F4:
        // Grid and zoom switch as a pair. With both on, both go off; any other mix, such as the
        // grid alone set in the dialog, turns both on.
        settings.grid = !(settings.grid && settings.zoom);
        settings.zoom = settings.grid;
        break;
    case VK_F8: showDialog(dialog != nullptr && !dialog->visible); return true;
    default: return false;
    }
    if (dialog != nullptr) dialog->showSettings();
    return true;
}

// Only stores the position; afterEncode picks the block under it. A negative x selects no block.
void Inspector::pointAt(int x, int y) {
    cursorX = x;
    cursorY = y;
}

// Keeps a packed RGB copy of the picture's first level in main memory, which afterEncode hands to
// the block inspector as the source to compare with.
void Inspector::setPicture(const Image& image) {
    picture = SourcePicture();
    int channels = image.format == FORMAT_RGB8    ? 3
                   : image.format == FORMAT_RGBA8 ? 4
                   : image.format == FORMAT_R8    ? 1
                                                  : 0;
    // Any other format leaves the empty picture set above, not the one before.
    if (channels == 0) return;
    const uint8_t* pixels = image.getPixels(0);
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(size_t(image.width) * image.height * 3);
    // Alpha is dropped, and a single channel is repeated as red, green and blue.
    for (size_t i = 0; i < size_t(image.width) * image.height; i++)
        for (int c = 0; c < 3; c++) picture.rgb[i * 3 + c] = pixels[i * channels + (channels == 1 ? 0 : c)];
}

// ---------------------------------------------------------------------------
// Device objects

bool Inspector::load(Direct3D10Renderer* owner) {
    // Forgets what belonged to an earlier device before taking the new renderer.
    release();
    renderer = owner;
    viewShader = renderer->addShaderFromFile("inspect_view.shd");
    nearestClamp = renderer->addSamplerState(FILTER_NEAREST, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    if (viewShader == ID_NONE || nearestClamp == ID_NONE || !metrics.load(renderer, "inspect_metrics.shd") ||
        !blockInspector.load(renderer, "inspect_block.shd")) {
        // One missing part turns all the tools off: release sets renderer back to null, which the
        // frame's methods test before they touch the device.
        release();
        return false;
    }
    // Without timestamp queries the cost shows as "n/a".
    timer.create(renderer->getDevice());
    return true;
}

bool Inspector::followPicture(TextureID compressed) {
    if (renderer == nullptr) return false;
    // The other encoder's picture for the A/B view: a BC1 texture like the
    // shown one, made anew for each picture (the old one is removed).
    if (otherTexture != ID_NONE) renderer->removeTexture(otherTexture);
    // Cleared before the new texture is made, so that a failure leaves no removed ID behind and
    // selectView falls back to the program's own drawing.
    otherTexture = ID_NONE;
    // The copy takes the shown texture's whole description, since CopyResource in keepOther needs
    // the same size and format.
    D3D10_TEXTURE2D_DESC desc = {};
    static_cast<ID3D10Texture2D*>(renderer->getResource(compressed))->GetDesc(&desc);
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(renderer->getDevice()->CreateTexture2D(&desc, nullptr, &texture))) return false;
    otherTexture = renderer->addTextureResource(texture);
    // Figures and a block of the picture before are not this picture's.
    for (bool& known : haveFigures) known = false;
    blockInspector.hasBlock = false;
    return otherTexture != ID_NONE;
}

// Drops what depends on the device. The settings, the dialog and the picture in main memory stay,
// so they carry over to the next load.
void Inspector::release() {
    metrics.release();
    timer.release();
    blockInspector.release();
    renderer = nullptr;
    // Only forgotten, not removed: by now the renderer is no longer at hand, and it holds the
    // texture.
    otherTexture = ID_NONE;
    for (bool& known : haveFigures) known = false;
    lastMeasured = -1;
}

// ---------------------------------------------------------------------------
// The frame's passes

void Inspector::timedEncode(CompressPass* pass, Encoder encoder) {
    // The encoder doubles as the timer's tag, by which drawMetricsLine later asks for its cost.
    // With the metrics off no queries are issued.
    if (settings.metrics) timer.begin(encoder);
    pass->encode(encoder);
    if (settings.metrics) timer.end();
}

// Copies what the compressed texture holds at this moment. afterEncode measures the copy as the
// other encoder's picture, so it has to be taken while that encoder's result is still in the
// texture.
void Inspector::keepOther(TextureID compressed) {
    if (renderer == nullptr || otherTexture == ID_NONE) return;
    renderer->getDevice()->CopyResource(renderer->getResource(otherTexture), renderer->getResource(compressed));
}

// The frame's work once the encoders have run: issue new measurements at intervals, collect
// timings and figures that have finished, and pick the block under the cursor. The figures usually
// belong to earlier frames, which is why they are matched by tag and not by the encoder shown now.
void Inspector::afterEncode(const FrameTextures& frame, Encoder shown, const QuadCamera& camera, int windowWidth,
                            int windowHeight, bool inspectUnderCursor, double now) {
    if (renderer == nullptr) return;
    if (shown != shownEncoder) {
        // The figures on screen must be the shown encoder's.
        shownEncoder = shown;
        for (bool& known : haveFigures) known = false;
    }
    if (!settings.metrics) {
        // Turned on again, the line starts from new figures at once.
        for (bool& known : haveFigures) known = false;
        lastMeasured = -1;
    } else if (lastMeasured < 0 || now - lastMeasured >= MEASURE_INTERVAL || now < lastMeasured) {
        // Set whatever measure returns, so with no free read-back slot the next try comes an
        // interval later, not in the next frame. The test above also lets a clock that has gone
        // backwards through, which would otherwise hold measurements up until it caught up.
        lastMeasured = now;
        metrics.measure(frame.source, frame.compressed, frame.width, frame.height, shown);
        // Each measurement takes a read-back slot of its own; when just one is free, the shown
        // encoder gets it.
        if (bothEncoders()) metrics.measure(frame.source, otherTexture, frame.width, frame.height, otherEncoder(shown));
    }
    // Polled with the metrics off too, so that passes timed before the switch still leave the
    // timer's ring.
    timer.poll(now);
    // Kept for drawMetricsLine, which turns the pass's time into a rate with it.
    encodedTexels = long(frame.width) * frame.height;
    EncoderMetrics result;
    int tag = 0;
    while (metrics.takeResult(&result, &tag)) {
        // The tag indexes the two arrays below, so one outside them is skipped.
        if (tag < 0 || tag >= ENCODER_COUNT) continue;
        figures[tag] = result;
        haveFigures[tag] = true;
    }

    vec2 texCoord;
    if (inspectUnderCursor && cursorX >= 0 &&
        pickQuad(camera, cursorX, cursorY, windowWidth, windowHeight, &texCoord)) {
        blockAtTexCoord(texCoord, frame.width, frame.height, &selectedX, &selectedY);
        blockInspector.request(frame.blocks, frame.compressed, selectedX, selectedY);
    } else {
        // Inspection turned off, a negative cursor x or a cursor off the quad clears the
        // selection, and with it the outline and the block panel.
        selectedX = selectedY = -1;
    }
    blockInspector.poll(picture);
}

// ---------------------------------------------------------------------------
// The quad's view

bool Inspector::selectView(const FrameTextures& frame, const mat4& viewProj, bool showSource,
                           SamplerStateID linearClamp) {
    // showSource overrides the chosen view for this frame and leaves the setting alone.
    int view = showSource ? VIEW_SOURCE : settings.view;
    // drawOverlay and bottomLeftHeight go by this frame's view, not the setting, so the legend
    // disappears while the source is shown in place of the heat map.
    viewOnScreen = view;
    // These two views need nothing from the inspection shader, so the caller gets false and draws
    // the quad itself. Grid or nearest-texel sampling brings even them to bindView.
    bool plain = (view == VIEW_COMPRESSED || view == VIEW_SOURCE) && !settings.grid && !settings.zoom;
    // selectOutline reads this afterwards, so selectView has to come first in each frame.
    drewOwnView = renderer != nullptr && otherTexture != ID_NONE && !plain;
    if (drewOwnView) bindView(frame, viewProj, view, linearClamp);
    return drewOwnView;
}

// Sets up a second draw of the quad that adds the selected block's outline to the program's own
// view. It is refused when selectView has bound a view in this frame, because bindView already
// passed the selected block to that one, and when no block is selected.
bool Inspector::selectOutline(const FrameTextures& frame, const mat4& viewProj, SamplerStateID linearClamp) {
    if (renderer == nullptr || otherTexture == ID_NONE || drewOwnView || selectedX < 0) return false;
    bindView(frame, viewProj, VIEW_OUTLINE_ONLY, linearClamp);
    return true;
}

bool Inspector::dialogShown() const { return dialog != nullptr && dialog->visible; }

// Binds the shader with its constants, textures and sampler but draws nothing; the draw is the
// caller's, after a true result from selectView or selectOutline.
void Inspector::bindView(const FrameTextures& frame, const mat4& viewProj, int view, SamplerStateID linearClamp) {
    D3D10_TEXTURE2D_DESC desc = {};
    static_cast<ID3D10Texture2D*>(renderer->getResource(frame.compressed))->GetDesc(&desc);
    const float sourceSize[2] = {float(frame.width), float(frame.height)};
    // The texture covers whole blocks and may be larger than the picture; this is the part the
    // picture fills. A picture 5 texels wide in a texture of 8 gives 0.625.
    const float compressedScale[2] = {float(frame.width) / float(desc.Width), float(frame.height) / float(desc.Height)};
    // Both are -1 while no block is selected.
    const int selected[2] = {selectedX, selectedY};
    const float gain = float(settings.gain), grid = settings.grid ? 1.0f : 0.0f;
    const vec2 halfSize = quadHalfSize(frame.width, frame.height);

    renderer->setShader(viewShader);
    renderer->setConstantBytes("viewProj", &viewProj, sizeof viewProj);
    renderer->setConstantBytes("halfSize", &halfSize, sizeof halfSize);
    renderer->setConstantBytes("view", &view, sizeof view);
    renderer->setConstantBytes("gain", &gain, sizeof gain);
    renderer->setConstantBytes("grid", &grid, sizeof grid);
    renderer->setConstantBytes("sourceSize", sourceSize, sizeof sourceSize);
    renderer->setConstantBytes("compressedScale", compressedScale, sizeof compressedScale);
    renderer->setConstantBytes("selectedBlock", selected, sizeof selected);
    // The same table that drawLegend interpolates, so the picture's colours and the legend's
    // change together.
    renderer->setConstantBytes("ramp", HEAT_RAMP, sizeof HEAT_RAMP);
    renderer->setTexture("Source", frame.source);
    renderer->setTexture("Compressed", frame.compressed);
    renderer->setTexture("Other", otherTexture);
    renderer->setSamplerState("filter", settings.zoom ? nearestClamp : linearClamp);
}

// ---------------------------------------------------------------------------
// The overlay

void Inspector::drawOverlay(int windowWidth, int windowHeight, FontID font, SamplerStateID sampler, BlendStateID blend,
                            DepthStateID depth, float top) {
    if (renderer == nullptr) return;
    if (settings.metrics) drawMetricsLine(windowWidth, font, sampler, blend, depth, top);
    if (viewOnScreen == VIEW_HEAT_MAP) drawLegend(windowHeight, font, sampler, blend, depth);
    // Both tests are needed: a block read earlier can remain after the cursor has left, and a new
    // selection may not have its block yet.
    if (selectedX >= 0 && blockInspector.hasBlock)
        drawBlockPanel(windowWidth, windowHeight, font, sampler, blend, depth);
}

// One line for each encoder that runs, the shown one first. The cost comes from the timer, apart
// from the figures, so it can appear while the line still says "measuring...".
void Inspector::drawMetricsLine(int windowWidth, FontID font, SamplerStateID sampler, BlendStateID blend,
                                DepthStateID depth, float top) {
    const Encoder order[ENCODER_COUNT] = {shownEncoder, otherEncoder(shownEncoder)};
    int lines = bothEncoders() ? 2 : 1;
    for (int l = 0; l < lines; l++) {
        Encoder e = order[l];
        char cost[64], text[160];
        formatEncoderCost(timer, e, encodedTexels, cost, sizeof cost);
        if (haveFigures[e])
            std::snprintf(text, sizeof text, "%s: RGB %.2f dB  Y %.2f dB  max %d  %s", ENCODER_NAMES[e],
                          figures[e].rgbPsnr, figures[e].lumaPsnr, figures[e].largestError, cost);
        else
            std::snprintf(text, sizeof text, "%s: measuring...  %s", ENCODER_NAMES[e], cost);
        // Narrower characters where the window is too narrow for the line.
        float textWidth = renderer->getTextWidth(font, text);
        // Text width times character width is the line's width in pixels, with 8 left free on
        // either side. A width of 90 in an 800 pixel window gives 784 / 90, about 8.7, in place of
        // 11. An empty width keeps the normal size and avoids a division by zero.
        float charWidth =
            textWidth > 0 ? std::min(LINE_CHAR_WIDTH, (float(windowWidth) - 16) / textWidth) : LINE_CHAR_WIDTH;
        renderer->drawText(font, text, 8, top + l * (LINE_CHAR_HEIGHT + 2), charWidth, LINE_CHAR_HEIGHT, sampler, blend,
                           depth);
    }
}

// The legend's box reaches 4 pixels past its ramp and text; 4 more keep
// what goes above it clear of it.
float Inspector::bottomLeftHeight() const {
    // The height the legend takes up, 8 + 14 + 16 + 8 = 46 pixels, or 0 when it is not drawn.
    return renderer != nullptr && viewOnScreen == VIEW_HEAT_MAP
               ? LEGEND_MARGIN + LEGEND_RAMP_HEIGHT + PANEL_CHAR_HEIGHT + 8
               : 0;
}

// Draws the ramp as 44 slices of 4 pixels with its scale underneath: 0 at the left end, the error
// that reaches full brightness at the right.
void Inspector::drawLegend(int windowHeight, FontID font, SamplerStateID sampler, BlendStateID blend,
                           DepthStateID depth) {
    const int segments = 44;
    const float x = LEGEND_MARGIN, w = 176, h = LEGEND_RAMP_HEIGHT;
    const float y = float(windowHeight) - LEGEND_MARGIN - h - PANEL_CHAR_HEIGHT;
    drawRectangle(renderer, x - 4, y - 4, w + 8, h + PANEL_CHAR_HEIGHT + 8, vec4{0, 0, 0, 0.6f}, blend, depth);
    for (int s = 0; s < segments; s++) {
        // Takes each slice at its middle and spreads the slices over the four gaps between the
        // five stops. Slice 22 gives 22.5 / 44 * 4 = 2.045: stop 2, and 0.045 of the way to stop
        // 3.
        float t = (s + 0.5f) / segments * 4;
        // Never above 3, so that stop + 1 stays inside HEAT_RAMP.
        int stop = t >= 4 ? 3 : int(t);
        float f = t - float(stop);
        const vec4& a = HEAT_RAMP[stop];
        const vec4& b = HEAT_RAMP[stop + 1];
        vec4 colour = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1};
        // Half a pixel of overlap keeps gaps from showing between neighbouring slices.
        drawRectangle(renderer, x + w * s / segments, y, w / segments + 0.5f, h, colour, blend, depth);
    }
    char text[64];
    std::snprintf(text, sizeof text, "0");
    renderer->drawText(font, text, x, y + h + 1, PANEL_CHAR_WIDTH, PANEL_CHAR_HEIGHT, sampler, blend, depth);
    formatHeatMapScale(settings.gain, text, sizeof text);
    // Measured so that the text ends flush with the ramp's right end.
    float textWidth = renderer->getTextWidth(font, text) * PANEL_CHAR_WIDTH;
    renderer->drawText(font, text, x + w - textWidth, y + h + 1, PANEL_CHAR_WIDTH, PANEL_CHAR_HEIGHT, sampler, blend,
                       depth);
}

void Inspector::drawBlockPanel(int windowWidth, int windowHeight, FontID font, SamplerStateID sampler,
                               BlendStateID blend, DepthStateID depth) {
    // The panel prints this block's own position, not selectedX and selectedY, so the numbers and
    // the texels belong together even if the cursor has moved on.
    const InspectedBlock& block = blockInspector.shown;
    // At the bottom right, clear of the frame rate and the metrics at the top left.
    const float line = PANEL_CHAR_HEIGHT + 2;
    // Ten lines: position, mode, two endpoints, errors, headings and four rows of texels, 10 * 18
    // + 8 = 188 pixels. A further line needs a larger count here.
    const float height = 10 * line + 8;
    const float left = float(windowWidth) - PANEL_WIDTH - PANEL_MARGIN;
    // In a window too low for the panel the top stays in view and the lower rows run off the edge.
    const float top = std::max(PANEL_MARGIN, float(windowHeight) - height - PANEL_MARGIN);
    drawRectangle(renderer, left, top, PANEL_WIDTH, height, vec4{0, 0, 0, 0.7f}, blend, depth);
    float x = left + 6, y = top + 4;
    char text[128];
    // Draws whatever text holds when it is called, so each snprintf has to come before its say.
    auto say = [&](float tx, float ty) {
        renderer->drawText(font, text, tx, ty, PANEL_CHAR_WIDTH, PANEL_CHAR_HEIGHT, sampler, blend, depth);
    };

    std::snprintf(text, sizeof text, "Block %d, %d (texel %d, %d)", block.x, block.y, block.x * 4, block.y * 4);
    say(x, y);
    y += line;
    // In BC1 the order of the two endpoints picks the mode: four colours when the first is greater
    // as a 16-bit number, otherwise three.
    std::snprintf(text, sizeof text, "%s", blockIsFourColour(block.bytes) ? "four-colour" : "three-colour");
    say(x, y);
    y += line;
    for (int e = 0; e < 2; e++) {
        uint16_t value = blockEndpoint(block.bytes, e);
        uint8_t rgb[3];
        widen565(value, rgb);
        // Shows the stored 5, 6 and 5 bits beside the widened 8-bit colour; 0xF81F, for instance,
        // splits into 31, 0 and 31.
        std::snprintf(text, sizeof text, "e%d %2d %2d %2d = %3d %3d %3d", e, value >> 11, (value >> 5) & 63, value & 31,
                      rgb[0], rgb[1], rgb[2]);
        say(x, y);
        drawRectangle(renderer, left + PANEL_WIDTH - 6 - SWATCH, y + 1, SWATCH, SWATCH, swatchColour(rgb), blend,
                      depth);
        y += line;
    }
    std::snprintf(text, sizeof text, "RMS %.2f  largest %d", block.rmsError, block.largestError);
    say(x, y);
    y += line;

    // Indices, source and decoded texels, each as a 4 x 4 grid.
    std::snprintf(text, sizeof text, "index");
    say(x, y);
    std::snprintf(text, sizeof text, "source");
    say(x + 70, y);
    std::snprintf(text, sizeof text, "decoded");
    say(x + 150, y);
    y += line;
    // Four cells of 18 are 72 pixels, so the source grid at 70 ends at 142, short of the decoded
    // one at 150.
    const float cell = line;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            // Texels are numbered row by row: column 2 of row 1 is texel 6.
            int t = 4 * j + i;
            std::snprintf(text, sizeof text, "%d", blockIndex(block.bytes, t));
            say(x + i * 14, y + j * cell);
            // A block at the right or bottom edge can reach past the picture. Texels out there
            // have no source colour and stay blank, while the decoded block has all 16.
            if (block.inside[t])
                drawRectangle(renderer, x + 70 + i * cell, y + j * cell, cell, cell, swatchColour(block.source[t]),
                              blend, depth);
            drawRectangle(renderer, x + 150 + i * cell, y + j * cell, cell, cell, swatchColour(block.decoded[t]), blend,
                          depth);
        }
}
