#pragma once
// Inspector: the demo's tools for judging an encoder while it runs, and the
// few hooks through which App uses them.
//
//   F2  live metrics under the frame rate (RGB and luma PSNR, largest error,
//       the pass's device time), for both encoders in the A/B view
//   F3  cycles the view (compressed, source, difference, heat map, A/B)
//   F4  nearest-texel sampling and the 4 x 4 block grid
//   F8  the Inspect dialog
// and, with the mouse free and no dialog shown, the block under the cursor
// outlined and shown in a panel (the block inspector).
//
// A frame, as App drives it:
//   compressPicture: [A/B view: timedEncode() the other encoder, keepOther()]
//                    timedEncode() the shown encoder, then afterEncode()
//                    (metrics, the inspected block)
//   showPicture:     selectView() sets the quad's shader and constants when an
//                    inspection view is on (else App's normal view draws)
//   drawInspection:  drawOverlay() (metrics line, legend, block panel)
// Per device life: load(), then followPicture() for each picture the pass
// takes; release() at unload.
// Nothing here waits for the device: figures and blocks come back a few
// frames after the passes that made them.

#include "demo/block_inspector.h"
#include "demo/compress_pass.h"
#include "demo/encoder_timer.h"
#include "demo/inspect_metrics.h"
#include "demo/inspect_settings.h"
#include "demo/quad_picking.h"
#include "renderer/renderer.h"

class Config;
class Direct3D10Renderer;
class Image;
class InspectDialog;
template <class T>
class List;
class Widget;

// The heat map's colour ramp: five stops, evenly spaced from no error to the
// top of the scale; shared by the shader's constants and the legend.
extern const vec4 HEAT_RAMP[5];
// The encoder A/B compares with `encoder`.
Encoder otherEncoder(Encoder encoder);

// The pass's device time for the metrics line: formatPassCost, "..." until
// a time has come back, "n/a" on a device without timestamp queries.
void formatEncoderCost(const EncoderTimer& timer, int encoder, long texels, char* text, size_t size);

// A pass of `seconds` (> 0) over `texels`: "2.84 ms 369 Mpx/s". Each figure
// keeps its leading digits however small the picture: the time below 1 ms
// in three significant digits ("0.0312 ms"), the rate in the largest of
// Mpx/s, kpx/s and px/s in which it is at least 1 ("30 kpx/s" for a 4 x 4
// picture in 0.54 ms), with one decimal below 10; never a 0 for work done.
void formatPassCost(double seconds, long texels, char* text, size_t size);

// The heat map's full scale in 8-bit levels at a gain.
float heatMapRange(int gain);
// The legend's caption of that scale: "8 levels", "1 level", "0.5 levels".
void formatHeatMapScale(int gain, char* text, size_t size);

struct FrameTextures {
    TextureID source;
    TextureID compressed;  // the shown encoder's BC1 texture
    TextureID blocks;      // its block target
    int width, height;     // the source's size in texels
};

class Inspector {
public:
    InspectSettings settings;
    InspectDialog* dialog = nullptr;  // owned by the widget list

    // Once per run: the settings and the dialog, put at the front of `widgets`.
    void init(const Config& config, List<Widget*>& widgets, int windowWidth, int windowHeight);
    void saveSettings(Config& config) const;
    // A new client size: the dialog stays whole inside it, and its list
    // opens above itself where it would run off the bottom.
    void onWindowSize(int windowWidth, int windowHeight);

    // The pixels of the picture the pass encodes (for the inspector's source
    // colours); RGB8, RGBA8 and grey 8-bit images are taken, others leave
    // the inspector without source colours.
    void setPicture(const Image& image);

    // The shaders and the device's objects, once per device life; false (the
    // renderer has said why) leaves the inspector off for the life.
    bool load(Direct3D10Renderer* renderer);
    void release();
    // After every new picture (and the first): the A/B view's second BC1
    // texture is made like `compressed`, the figures start again.
    bool followPicture(TextureID compressed);

    // F2, F3, F4, F8 when pressed; true when the key was one of them.
    bool onKey(unsigned key, bool pressed);
    // The cursor's last place in the window.
    void pointAt(int x, int y);

    bool bothEncoders() const { return settings.view == VIEW_AB; }
    // The pass with `encoder`, timed on the device while the metrics are on.
    void timedEncode(CompressPass* pass, Encoder encoder);
    // Copies the other encoder's picture for the A/B view.
    void keepOther(TextureID compressed);
    // `now`: the program's time in seconds; the metrics are measured about
    // four times a second, not every frame.
    // Without `inspectUnderCursor` (mouse look, a dialog shown) no block is
    // selected: no outline, no panel.
    void afterEncode(const FrameTextures& frame, Encoder shown, const QuadCamera& camera, int windowWidth,
                     int windowHeight, bool inspectUnderCursor, double now);
    // True when it has selected the quad's shader, textures and constants.
    // The compressed and source views without grid or zoom are the
    // program's own (viewTex.shd, which the user may be editing live).
    bool selectView(const FrameTextures& frame, const mat4& viewProj, bool showSource, SamplerStateID linearClamp);
    // After a quad drawn with the program's own view: true when it has
    // selected a second draw of the quad that outlines the selected block
    // and discards every other pixel.
    bool selectOutline(const FrameTextures& frame, const mat4& viewProj, SamplerStateID linearClamp);
    // The Inspect dialog is on screen.
    bool dialogShown() const;
    // In 2D over the window, after selectView; the metrics line's top at `top`.
    void drawOverlay(int windowWidth, int windowHeight, FontID font, SamplerStateID sampler, BlendStateID blend,
                     DepthStateID depth, float top);
    // How far up from the window's bottom edge the overlay reaches at the
    // left (the heat map's legend), 0 when it leaves that corner free: the
    // demo's notes go above it.
    float bottomLeftHeight() const;

    // The block under the cursor (block coordinates), or -1, -1.
    int selectedX = -1, selectedY = -1;
    // The newest figures per encoder and whether they are known.
    EncoderMetrics figures[ENCODER_COUNT] = {};
    bool haveFigures[ENCODER_COUNT] = {};
    BlockInspector blockInspector;

private:
    void bindView(const FrameTextures& frame, const mat4& viewProj, int view, SamplerStateID linearClamp);
    bool drewOwnView = false;  // the last selectView selected the quad's shader
    // The view the last selectView showed: the source while F5 is held,
    // whatever the setting; the heat map's legend goes with it.
    int viewOnScreen = VIEW_COMPRESSED;
    Direct3D10Renderer* renderer = nullptr;
    ShaderID viewShader = ID_NONE;
    SamplerStateID nearestClamp = ID_NONE;
    TextureID otherTexture = ID_NONE;
    MetricsPass metrics;
    EncoderTimer timer;
    SourcePicture picture;
    Encoder shownEncoder = ENCODER_LEAST_SQUARES;
    int cursorX = -1, cursorY = -1;
    double lastMeasured = -1;
    long encodedTexels = 0;  // of the source the pass encodes
    List<Widget*>* widgetList = nullptr;

    void showDialog(bool show);
    void drawMetricsLine(int windowWidth, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth,
                         float top);
    void drawLegend(int windowHeight, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth);
    void drawBlockPanel(int windowWidth, int windowHeight, FontID font, SamplerStateID sampler, BlendStateID blend,
                        DepthStateID depth);
};
