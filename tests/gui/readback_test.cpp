// A dialog holding one widget of each kind, drawn through the real renderer
// on the OpenGL driver and read back: fills, outlines, the check mark, the
// frame and text where the captions are. The readback is also written as
// gui_readbacks/dialog.png in the build tree.
#include "gpu/device.h"
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "gui/key_waiter_button.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"
#include "image/png.h"
#include "renderer/default_states.h"
#include "renderer/direct3d10_renderer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The texture, the viewport and the 2D projection all take this size, so one widget unit is one
// pixel and the probes can use widget coordinates directly.
const int WIDTH = 512, HEIGHT = 340;

struct Rgb {
    int r, g, b;
};

// dst = src * a + dst * (1 - a), in 0..255.
Rgb blendOver(float r, float g, float b, float a, Rgb dst) {
    // The sources are 0..1 and the destination is 0..255; adding 0.5 makes the cast round to
    // nearest. Blue 0.5 at alpha 0.65 over 51 gives 82.875 + 17.85 + 0.5 = 101.2, so 101.
    auto mix = [a](float s, int d) { return int(s * a * 255 + d * (1 - a) + 0.5f); };
    return {mix(r, dst.r), mix(g, dst.g), mix(b, dst.b)};
}

// Inheriting DefaultStates lets the tests name states such as linearClamp and blendSrcAlpha as if
// they were their own members.
class DialogReadbackTest : public ::testing::Test, protected DefaultStates {
protected:
    // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown, which therefore has to cope with whatever was not created yet.
    void SetUp() override {
        ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                     D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
                  S_OK);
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
        ASSERT_EQ(device->CreateTexture2D(&d, nullptr, &backBuffer), S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &backBufferRTV), S_OK);

        // The renderer and the GUI's states, in the order the device layer makes them.
        renderer = new Direct3D10Renderer(device);
        renderer->setFrameBuffer(backBufferRTV, nullptr);
        // Assigns only the DefaultStates part of the fixture. This has to come before
        // loadTestFont, which hands linearClamp to addFont.
        static_cast<DefaultStates&>(*this) = addDefaultStates(renderer);
        font = loadTestFont();
        ASSERT_EQ(cullNone, 0);
        // Starting from ID_NONE lets the checks after drawing prove that this drawing filled in
        // both textures.
        cornerTexture = ID_NONE;
        checkTexture = ID_NONE;
    }

    void TearDown() override {
        // These IDs were issued by the renderer deleted below, so they must not survive into a
        // test with a new one.
        cornerTexture = ID_NONE;
        checkTexture = ID_NONE;
        delete renderer;
        // The view goes before its texture and the texture before the device, the reverse of their
        // creation. The null checks cover a SetUp that stopped early.
        if (backBufferRTV) backBufferRTV->Release();
        if (backBuffer) backBuffer->Release();
        if (device) device->Release();
    }

    // A font whose every glyph advances half a character width and shows,
    // over its whole cell, a 16 x 16 texture that is transparent but for an
    // opaque white square in its middle half. The pair is written into a
    // scratch layout and read from its "bin" folder, as the program reads it.
    FontID loadTestFont() {
        // mkdtemp replaces the X characters in place, so this must be a writable array, and it
        // holds the real path afterwards.
        char pattern[] = "/tmp/varenna-gui-font-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return ID_NONE;
        std::string root = pattern;
        mkdir((root + "/bin").c_str(), 0755);
        mkdir((root + "/Textures").c_str(), 0755);
        mkdir((root + "/Textures/Fonts").c_str(), 0755);

        std::vector<float> glyphs;
        // Five floats per glyph: the texture corners (0, 0) and (1, 1), then the advance. 256
        // glyphs make 1280 floats, or 5120 bytes after the 4-byte header.
        for (int c = 0; c < 256; c++) glyphs.insert(glyphs.end(), {0, 0, 1, 1, 0.5f});
        FILE* file = std::fopen((root + "/Textures/Fonts/Future.font").c_str(), "wb");
        if (file == nullptr) return ID_NONE;
        const uint32_t header = 0;
        std::fwrite(&header, 4, 1, file);
        std::fwrite(glyphs.data(), sizeof(float), glyphs.size(), file);
        std::fclose(file);

        Image texture;
        uint32_t* texels = reinterpret_cast<uint32_t*>(texture.create(FORMAT_RGBA8, 16, 16));
        if (texels == nullptr) return ID_NONE;
        // Texels 4 to 11 are opaque in both directions. The clear margin lets a probe inside a
        // glyph's cell still see the fill behind it. All-ones and zero read the same in any
        // channel order.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) texels[y * 16 + x] = (x >= 4 && x < 12 && y >= 4 && y < 12) ? 0xFFFFFFFF : 0;
        if (!texture.saveDDS((root + "/Textures/Fonts/Future.dds").c_str())) return ID_NONE;

        char previous[4096];
        // addFont is given no path, so the working directory decides which files it finds. That
        // directory belongs to the whole process and has to be put back afterwards.
        if (getcwd(previous, sizeof previous) == nullptr || chdir((root + "/bin").c_str()) != 0) return ID_NONE;
        FontID loaded = renderer->addFont(linearClamp);
        // Going back comes before the removal, so the process is not left in a deleted folder, and
        // the relative fallback for the PNG folder keeps its meaning.
        EXPECT_EQ(chdir(previous), 0);
        EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
        return loaded;
    }

    // The back buffer as RGBA8 pixels, top row first.
    void readBack(Image& image) {
        // Starting from the back buffer's own description keeps size, format and sample count
        // equal, which CopyResource requires. Only the usage, bind and CPU access fields change,
        // because a default-usage texture cannot be mapped for reading.
        D3D10_TEXTURE2D_DESC d;
        backBuffer->GetDesc(&d);
        d.Usage = D3D10_USAGE_STAGING;
        d.BindFlags = 0;
        d.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        ID3D10Texture2D* staging = nullptr;
        EXPECT_EQ(device->CreateTexture2D(&d, nullptr, &staging), S_OK);
        if (staging == nullptr) return;
        device->CopyResource(staging, backBuffer);
        D3D10_MAPPED_TEXTURE2D mapped = {};
        EXPECT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
        unsigned char* pixels = image.create(FORMAT_RGBA8, WIDTH, HEIGHT);
        if (mapped.pData != nullptr && pixels != nullptr) {
            // Copied row by row because RowPitch may be larger than the 512 * 4 = 2048 bytes a
            // packed row takes.
            for (int y = 0; y < HEIGHT; y++)
                std::memcpy(pixels + y * WIDTH * 4, static_cast<unsigned char*>(mapped.pData) + y * mapped.RowPitch,
                            WIDTH * 4);
            staging->Unmap(0);
        }
        staging->Release();
    }

    // Null until SetUp creates them; TearDown relies on that to know what there is to release.
    ID3D10Device1* device = nullptr;
    ID3D10Texture2D* backBuffer = nullptr;
    ID3D10RenderTargetView* backBufferRTV = nullptr;
    Direct3D10Renderer* renderer = nullptr;
    FontID font = ID_NONE;
};

TEST_F(DialogReadbackTest, DialogWithEveryWidgetKind) {
    // loadTestFont reports every early exit as ID_NONE and SetUp does not look at it, so a missing
    // font stops the test here.
    ASSERT_NE(font, ID_NONE);

    // Dialog (20, 20)-(492, 320): client origin (36, 68).
    int keyBinding = 0;
    Dialog* dialog = new Dialog(20, 20, 472, 300, false, true);
    dialog->addTab("Main");
    dialog->addWidget(0, new PushButton(0, 0, 120, 36, "OK"));       // (36, 68)-(156, 104)
    dialog->addWidget(0, new CheckBox(0, 50, 200, 36, "On", true));  // (36, 118)
    dialog->addWidget(0, new Label(0, 100, 200, 36, "Label"));       // (36, 168)
    dialog->addWidget(0, new Slider(0, 150, 300, 24, 0, 1, 0.5f));   // (36, 218)-(336, 242)
    DropDownList* list = new DropDownList(0, 190, 192, 36);          // (36, 258)-(228, 294)
    list->addItem("A");
    list->addItem("B");
    // Adding items selects nothing, so the first row is chosen here to give the drop-down text
    // probe something to find.
    list->selectedItem = 0;
    dialog->addWidget(0, list);
    dialog->addWidget(0, new KeyWaiterButton(220, 0, 150, 35, "Key", &keyBinding));  // (256, 68)-(406, 103)
    List<Widget*> widgets;
    widgets.addFirst(dialog);

    renderer->setViewport(WIDTH, HEIGHT);
    renderer->bindBackBuffer();
    // Blue 0.2 is 51 of 255, the background the expected colours below are blended over.
    const float clearColor[4] = {0, 0, 0.2f, 1};
    renderer->clear(true, false, false, clearColor, 1, 0);
    renderer->begin2D(0, WIDTH, 0, HEIGHT);
    drawWidgets(widgets, renderer, font, linearClamp, blendSrcAlpha, noDepthTest);
    renderer->finish();
    EXPECT_NE(cornerTexture, ID_NONE);
    EXPECT_NE(checkTexture, ID_NONE);

    Image image;
    readBack(image);
    ASSERT_NE(image.pixels, nullptr);
    const char* binary = std::getenv("VARENNA_BINARY_DIR");
    std::string folder = std::string(binary != nullptr ? binary : ".") + "/gui_readbacks";
    // The result is ignored because the folder may remain from an earlier run; if it really cannot
    // be made, savePNG fails and reports it.
    mkdir(folder.c_str(), 0755);
    EXPECT_TRUE(savePNG(image, (folder + "/dialog.png").c_str())) << imageLastError();

    auto at = [&](int x, int y) {
        // Four bytes per pixel, rows from the top: (5, 5) starts at byte (5 * 512 + 5) * 4 =
        // 10260. Alpha is dropped.
        const unsigned char* p = image.pixels + (y * WIDTH + x) * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb background = {0, 0, 51};
    // Comes to (124, 166, 101). Translucent widgets lie on the dialog, not on the background, so
    // their expected fills are blended over this colour in turn.
    const Rgb dialogInside = blendOver(0.75f, 1, 0.5f, 0.65f, background);
    const Rgb black = {0, 0, 0}, white = {255, 255, 255};
    // Some probes work in pairs: the label shows white at y 186, inside a glyph, and plain dialog
    // at y 172, which together prove text without a fill. Moving a widget above means moving its
    // probes.
    struct {
        const char* what;
        int x, y;
        Rgb expected;
    } probes[] = {
        {"background", 5, 5, background},
        {"dialog inside", 420, 200, dialogInside},
        {"push button fill", 45, 90, {128, 191, 255}},
        {"push button fill between glyph and edge", 84, 72, {128, 191, 255}},
        {"push button outline", 37, 86, black},
        {"push button caption", 89, 86, white},
        {"check mark, white corner", 40, 129, white},
        {"check mark, black stroke", 41, 139, black},
        {"check box outline", 37, 135, black},
        {"check box caption", 68, 136, white},
        {"label caption", 42, 186, white},
        {"label has no fill", 42, 172, dialogInside},
        {"slider fill", 100, 222, blendOver(1, 0.2f, 0.2f, 0.65f, dialogInside)},
        {"slider track", 100, 230, black},
        {"slider knob", 186, 226, black},
        {"drop-down fill", 150, 262, blendOver(1, 1, 0, 0.65f, dialogInside)},
        {"drop-down text", 48, 276, white},
        {"drop-down up arrow", 210, 270, black},
        {"key button unbound fill", 262, 90, {26, 26, 26}},
        {"close button fill", 456, 40, {128, 191, 255}},
        {"tab highlight", 38 + 1, 38 + 1, blendOver(0.3f, 0.4f, 1, 0.65f, dialogInside)},
        {"tab caption", 45, 52, white},
        {"header separator", 300, 67, black},
    };
    // Three levels of tolerance per channel absorb the rounding that 8-bit blending adds with each
    // layer.
    for (auto& p : probes) {
        Rgb got = at(p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, 3) << p.what << " at " << p.x << ", " << p.y;
        EXPECT_NEAR(got.g, p.expected.g, 3) << p.what << " at " << p.x << ", " << p.y;
        EXPECT_NEAR(got.b, p.expected.b, 3) << p.what << " at " << p.x << ", " << p.y;
    }
    // The frame fades from the inside outwards.
    EXPECT_GT(at(27, 160).g, at(21, 160).g + 60);
    // x 20 is the dialog's left edge. The background has no green, so a value near 0 means the
    // frame is almost transparent there.
    EXPECT_NEAR(at(20, 160).g, 0, 12);

    // Deletes the dialog while the renderer and keyBinding, whose address the key button was
    // given, still exist.
    deleteWidgets(widgets);
}

}  // namespace
