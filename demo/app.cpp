#include "demo/app.h"

#include "demo/compressed_file.h"
#include "gui/widget.h"
#include "host/app_services.h"
#include "image/image.h"
#include "math/matrix.h"
#include "platform/entry.h"
#include "renderer/direct3d10_renderer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr float METRICS_TOP = 50;  // the metrics line, under the frame-rate counter

const char* const START_PICTURE = "Image.jpg";
const int LARGEST_SIDE = D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;

// How long notes stay on screen, in seconds.
constexpr double PICTURE_NOTE_SECONDS = 5;
constexpr double FAILURE_NOTE_SECONDS = 8;
constexpr double RELOAD_NOTE_SECONDS = 3;
constexpr double SHADER_CHECK_INTERVAL = 0.25;

constexpr float MESSAGE_CHAR_WIDTH = 9, MESSAGE_CHAR_HEIGHT = 16, MESSAGE_MARGIN = 8;

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

App::App() : loader(new PictureLoader(LARGEST_SIDE)) {}

App::~App() { delete loader; }

// The device layer always makes this backend; addTextureResource and the
// resources behind handles are its own operations.
Direct3D10Renderer* App::backend() const { return static_cast<Direct3D10Renderer*>(renderer); }

const char* App::getTitle() { return "Varenna"; }

bool App::init() {
    depthBits = 0;  // the demo draws no 3D scene: no depth buffer
    inspector.init(config, widgets, width, height);
    return true;
}

void App::onClose() {
    inspector.saveSettings(config);
    D3D10App::onClose();
}

bool App::onKey(unsigned int key, bool pressed) {
    const bool firstPress = pressed && key < sizeof keys / sizeof keys[0] && !keys[key];
    if (D3D10App::onKey(key, pressed)) return true;
    if (key == VK_F7 && firstPress) {
        saveCompressed();
        return true;
    }
    const bool wasShown = inspector.dialogShown();
    if (!inspector.onKey(key, pressed)) return false;
    // A dialog shown while the mouse is captured could take no click, and
    // in fullscreen the next Escape would quit: it frees the mouse, as the
    // options dialog does.
    if (!wasShown && inspector.dialogShown()) captureMouse(false);
    return true;
}

const char* App::fixedKeyAction(unsigned int key) const {
    switch (key) {
    case VK_F2: return "Metrics";
    case VK_F3: return "Next view";
    case VK_F4: return "Block grid";
    case VK_F5: return "Source (held)";
    case VK_F6: return "Plain encoder";
    case VK_F7: return "Save blocks";
    case VK_F8: return "Inspect dialog";
    default: return D3D10App::fixedKeyAction(key);
    }
}

void App::onSize(int w, int h) {
    D3D10App::onSize(w, h);
    inspector.onWindowSize(w, h);
}

bool App::onMouseMove(int x, int y, int dx, int dy) {
    inspector.pointAt(x, y);
    return D3D10App::onMouseMove(x, y, dx, dy);
}

void App::resetCamera() {
    camPos = {0, 0, -1};
    wx = 0;
    wy = 0;
    speed = 1;
}

// Says once, at the first start of the device, which graphics implementation
// the program runs on, so that a user who expected their GPU knows why it is
// slow on a software rasterizer.
void App::reportRenderer() {
    if (rendererReported) return;
    rendererReported = true;
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return;
    IDXGIAdapter* adapter = nullptr;
    DXGI_ADAPTER_DESC1 desc;
    if (SUCCEEDED(factory->EnumAdapters(0, &adapter)) && SUCCEEDED(adapter->GetDesc1(&desc))) {
        if (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE)
            std::fprintf(stderr,
                         "%s: graphics renderer: %s, a software rasterizer (no GPU in use: expect low frame rates)\n",
                         getTitle(), desc.Description);
        else
            std::fprintf(stderr, "%s: graphics renderer: %s\n", getTitle(), desc.Description);
    }
    if (adapter) adapter->Release();
    factory->Release();
}

void App::report(const std::string& topic, const std::string& text, double seconds) {
    std::fprintf(stderr, "%s: %s\n", getTitle(), text.c_str());
    messages.note(topic, text, getPreciseTime(), seconds);
}

// The picture named on the command line, else Image.jpg. A named picture
// that cannot be read is reported and Image.jpg shown instead; only
// Image.jpg failing ends the start. The report has a topic of its own: the
// note of the picture shown, which follows at once, must not replace it.
bool App::readFirstPicture() {
    std::string error;
    if (!programArguments().empty()) {
        std::string named = pathFromStartingFolder(programArguments()[0]);
        if (readPictureFile(named.c_str(), LARGEST_SIDE, &picture, &error)) return true;
        report("named picture", error + "; showing " + START_PICTURE, FAILURE_NOTE_SECONDS);
    }
    if (readPictureFile(START_PICTURE, LARGEST_SIDE, &picture, &error)) return true;
    errorMessage(("Couldn't open \"" + std::string(START_PICTURE) + "\": " + error).c_str());
    return false;
}

bool App::usePicture(const PictureFile& file, std::string* error) {
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(file.width);
    desc.Height = UINT(file.height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D10_USAGE_IMMUTABLE;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    D3D10_SUBRESOURCE_DATA texels = {file.rgba.data(), UINT(file.width) * 4, 0};
    ID3D10Texture2D* texture = nullptr;
    TextureID made = ID_NONE;
    if (FAILED(device->CreateTexture2D(&desc, &texels, &texture)) ||
        (made = backend()->addTextureResource(texture)) == ID_NONE) {
        if (texture) texture->Release();
        *error = file.fileName + ": Couldn't create texture";
        return false;
    }
    if (!pass->setSource(made, file.width, file.height, error)) {
        renderer->removeTexture(made);
        std::string ignored;
        if (sourceTexture != ID_NONE) pass->setSource(sourceTexture, picture.width, picture.height, &ignored);
        return false;
    }
    if (sourceTexture != ID_NONE) renderer->removeTexture(sourceTexture);
    sourceTexture = made;
    // The inspector's source colours and its textures follow the picture.
    Image colours;
    if (colours.loadFromMemory(file.rgba.data(), FORMAT_RGBA8, file.width, file.height)) inspector.setPicture(colours);
    inspector.followPicture(pass->compressedTexture());
    return true;
}

bool App::load() {
    reportRenderer();
    delete pass;  // a failed load's, whose device went without unload
    pass = new CompressPass(backend());
    sourceTexture = ID_NONE;
    if (!started) {
        if (!pass->loadEncoders("compress.shd")) return false;
        if ((viewShader = renderer->addShaderFromFile("viewTex.shd")) == ID_NONE) return false;
        if (!readFirstPicture()) return false;
        if (picture.halvings > 0)
            report("picture", describePicture(picture, LARGEST_SIDE), PICTURE_NOTE_SECONDS);
        else
            messages.note("picture", describePicture(picture, LARGEST_SIDE), getPreciseTime(), PICTURE_NOTE_SECONDS);
    } else {
        // A later device life compiles the files as they are now; what fails
        // is shown, as a change while running is, until it is mended.
        compressWatch = ShaderFileWatch("compress.shd");
        viewWatch = ShaderFileWatch("viewTex.shd");
        viewShader = ID_NONE;
        reloadChangedShaders();
    }
    // The inspection tools are an addition: without them the demo runs on.
    // Their shaders' messages, like the live shaders', go on screen.
    {
        ErrorMessageCapture capture;
        if (!inspector.load(backend()) && !capture.text().empty())
            report("inspector", capture.text(), FAILURE_NOTE_SECONDS);
    }
    std::string error;
    if (!usePicture(picture, &error)) {
        errorMessage(error.c_str());
        return false;
    }
    compressWatch.markSeen();
    viewWatch.markSeen();
    started = true;
    return true;
}

void App::unload() {
    inspector.release();
    delete pass;
    pass = nullptr;
}

void App::drawFrame() {
    takeFinishedWork();
    clearBackground();
    compressPicture();
    showPicture();
    drawInspection();
    drawMessages();
}

void App::onDropFile(const char* fileName) { loader->request(fileName); }

void App::saveCompressed() {
    std::string saved, error;
    if (saveCompressedPicture(*pass, &saved, &error))
        report("saved", "saved " + saved, PICTURE_NOTE_SECONDS);
    else
        report("saved", "Couldn't save the compressed picture: " + error, FAILURE_NOTE_SECONDS);
}

void App::takeFinishedWork() {
    const double now = getPreciseTime();
    PictureLoader::Result result;
    while (loader->take(&result)) {
        messages.dropNote("loading");
        std::string error;
        if (!result.read) {
            report("picture", result.error, FAILURE_NOTE_SECONDS);
        } else if (!usePicture(result.picture, &error)) {
            report("picture", error, FAILURE_NOTE_SECONDS);
        } else {
            picture = std::move(result.picture);
            std::string description = describePicture(picture, LARGEST_SIDE);
            if (picture.halvings > 0)
                report("picture", description, PICTURE_NOTE_SECONDS);
            else
                messages.note("picture", description, now, PICTURE_NOTE_SECONDS);
        }
    }
    std::string pending = loader->pending();
    if (!pending.empty()) messages.note("loading", "loading " + baseName(pending) + " ...", now, 1);

    if (now >= nextShaderCheck) {
        nextShaderCheck = now + SHADER_CHECK_INTERVAL;
        reloadChangedShaders();
    }
}

// Each changed file is compiled with its messages captured: no box stops
// the frames, and the message stays on screen until a compile succeeds.
void App::reloadChangedShaders() {
    if (compressWatch.changed()) {
        compressWatch.markSeen();
        ErrorMessageCapture capture;
        if (pass->loadEncoders("compress.shd")) {
            messages.setLasting("compress.shd", "");
            messages.note("compress.shd", "compress.shd reloaded", getPreciseTime(), RELOAD_NOTE_SECONDS);
        } else {
            std::fprintf(stderr, "%s: %s\n", getTitle(), capture.text().c_str());
            messages.setLasting("compress.shd", capture.text());
        }
    }
    if (viewWatch.changed()) {
        viewWatch.markSeen();
        ErrorMessageCapture capture;
        ShaderID reloaded = renderer->addShaderFromFile("viewTex.shd");
        if (reloaded != ID_NONE) {
            renderer->removeShader(viewShader);  // ID_NONE when a device life started on a bad file: ignored
            viewShader = reloaded;
            messages.setLasting("viewTex.shd", "");
            messages.note("viewTex.shd", "viewTex.shd reloaded", getPreciseTime(), RELOAD_NOTE_SECONDS);
        } else {
            std::fprintf(stderr, "%s: %s\n", getTitle(), capture.text().c_str());
            messages.setLasting("viewTex.shd", capture.text());
        }
    }
}

void App::drawMessages() {
    std::vector<std::string> lines = messages.lines(getPreciseTime());
    if (lines.empty()) return;
    const size_t fitting = size_t(std::max(1.0f, (float(width) - 2 * MESSAGE_MARGIN) / MESSAGE_CHAR_WIDTH));
    // The last lines fit the window above its bottom edge, and above the
    // inspector's legend where it shows.
    const float bottom = float(height) - std::max(MESSAGE_MARGIN, inspector.bottomLeftHeight());
    const size_t rows = size_t(std::max(1.0f, (bottom - MESSAGE_MARGIN) / MESSAGE_CHAR_HEIGHT));
    if (lines.size() > rows) lines.erase(lines.begin(), lines.end() - long(rows));
    renderer->begin2D(0, float(width), 0, float(height));
    float y = bottom - MESSAGE_CHAR_HEIGHT * float(lines.size());
    for (std::string& line : lines) {
        if (line.size() > fitting) line = line.substr(0, fitting > 3 ? fitting - 3 : 0) + "...";
        renderer->drawText(defaultFont, line.c_str(), MESSAGE_MARGIN, y, MESSAGE_CHAR_WIDTH, MESSAGE_CHAR_HEIGHT,
                           linearClamp, blendSrcAlpha, noDepthTest);
        y += MESSAGE_CHAR_HEIGHT;
    }
}

FrameTextures App::frameTextures() const {
    return FrameTextures{sourceTexture, pass->compressedTexture(), pass->blockTarget(), pass->sourceWidth(),
                         pass->sourceHeight()};
}

QuadCamera App::camera() const {
    return QuadCamera{toZeroOneDepth(perspectiveProjection(1.5f, width, height, 0.001f, 10.0f)),
                      pitchYawRotation(-wx, -wy), camPos, quadHalfSize(pass->sourceWidth(), pass->sourceHeight())};
}

void App::clearBackground() {
    const float background[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    renderer->clear(true, false, false, background, 1.0f, 0);
}

Encoder App::selectedEncoder() const { return keys[VK_F6] ? ENCODER_PLAIN : ENCODER_LEAST_SQUARES; }

void App::compressPicture() {
    Encoder shown = selectedEncoder();
    // A device life whose first compile failed has no encoder until a good one.
    if (pass->encoderShader(shown) == ID_NONE || pass->encoderShader(otherEncoder(shown)) == ID_NONE) return;
    // The A/B view shows both encoders: the other one runs first.
    if (inspector.bothEncoders()) {
        inspector.timedEncode(pass, otherEncoder(shown));
        inspector.keepOther(pass->compressedTexture());
    }
    inspector.timedEncode(pass, shown);
    // While a dialog is shown the user is working it: the block inspector
    // neither follows the mouse nor draws its panel over the dialog. Every
    // widget of the list is a dialog (options, keys, joystick, Inspect).
    const bool inspectUnderCursor = !mouseCaptured && !anyWidgetShown(widgets);
    inspector.afterEncode(frameTextures(), shown, camera(), width, height, inspectUnderCursor, time);
}

void App::showPicture() {
    mat4 projection = toZeroOneDepth(perspectiveProjection(1.5f, width, height, 0.001f, 10.0f));
    mat4 view = pitchYawRotation(-wx, -wy) * translation({-camPos.x, -camPos.y, -camPos.z});
    mat4 viewProj = projection * view;

    // The quad takes the picture's aspect; the BC1 texture's padding past
    // the picture stays unseen.
    const bool showSource = keys[VK_F5];
    const vec2 halfSize = quadHalfSize(pass->sourceWidth(), pass->sourceHeight());
    const float texCoordScale[2] = {
        showSource ? 1.0f : float(pass->sourceWidth()) / float(pass->blocksWide() * BC1_BLOCK_SIZE),
        showSource ? 1.0f : float(pass->sourceHeight()) / float(pass->blocksHigh() * BC1_BLOCK_SIZE)};

    renderer->reset(RESET_ALL);
    renderer->setRasterizerState(cullNone);
    if (!inspector.selectView(frameTextures(), viewProj, showSource, linearClamp)) {
        if (viewShader == ID_NONE) return;
        renderer->setShader(viewShader);
        renderer->setConstantBytes("viewProj", &viewProj, sizeof viewProj);
        renderer->setConstantBytes("halfSize", &halfSize, sizeof halfSize);
        renderer->setConstantBytes("texCoordScale", texCoordScale, sizeof texCoordScale);
        renderer->setTexture("Tex", showSource ? sourceTexture : pass->compressedTexture());
        renderer->setSamplerState("filter", linearClamp);
    }
    renderer->setDepthState(noDepthTest, 0);
    renderer->apply();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    device->Draw(4, 0);
    if (inspector.selectOutline(frameTextures(), viewProj, linearClamp)) {
        renderer->setDepthState(noDepthTest, 0);
        renderer->apply();
        device->Draw(4, 0);
    }
}

void App::drawInspection() {
    renderer->begin2D(0, float(width), 0, float(height));
    inspector.drawOverlay(width, height, defaultFont, linearClamp, blendSrcAlpha, noDepthTest, METRICS_TOP);
}
