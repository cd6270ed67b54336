// The 2D calls each widget makes, recorded: vertices in their order, colours,
// textures and states. The recording renderer's test font advances every
// glyph by one character width, so a text's glyph count is its length.
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "gui/key_waiter_button.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"
#include "tests/gui/recording_renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const SamplerStateID SAMPLER = 11;
const BlendStateID BLEND = 12;
const DepthStateID DEPTH = 13;

struct Point {
    float x, y;
};

struct DrawingTest : ::testing::Test {
    DrawingTest() {
        font = renderer.addTestFont();
        cornerTexture = ID_NONE;
        checkTexture = ID_NONE;
    }
    ~DrawingTest() override {
        cornerTexture = ID_NONE;
        checkTexture = ID_NONE;
    }
    void draw(Widget& widget) {
        renderer.draws.clear();
        widget.draw(&renderer, font, SAMPLER, BLEND, DEPTH);
    }
    RecordingRenderer renderer;
    FontID font;
};

void expectPositions(const RecordedDraw& draw, std::vector<Point> points, const char* what) {
    ASSERT_EQ(draw.vertices.size(), points.size()) << what;
    for (size_t i = 0; i < points.size(); i++) {
        EXPECT_NEAR(draw.vertices[i].position.x, points[i].x, 1e-4) << what << " vertex " << i;
        EXPECT_NEAR(draw.vertices[i].position.y, points[i].y, 1e-4) << what << " vertex " << i;
    }
}

void expectColor(const RecordedDraw& draw, vec4 color, const char* what) {
    ASSERT_TRUE(draw.hasColor) << what;
    EXPECT_NEAR(draw.color.x, color.x, 1e-6) << what;
    EXPECT_NEAR(draw.color.y, color.y, 1e-6) << what;
    EXPECT_NEAR(draw.color.z, color.z, 1e-6) << what;
    EXPECT_NEAR(draw.color.w, color.w, 1e-6) << what;
}

// A solid draw: primitive, blend and depth state.
void expectSolid(const RecordedDraw& draw, Primitive primitive, BlendStateID blend, const char* what) {
    EXPECT_FALSE(draw.textured) << what;
    EXPECT_EQ(draw.primitive, primitive) << what;
    EXPECT_EQ(draw.blend, blend) << what;
    EXPECT_EQ(draw.depth, DEPTH) << what;
}

// A textured strip: texture, the sampler given to draw, blend and depth state.
void expectTexturedStrip(const RecordedDraw& draw, TextureID texture, BlendStateID blend, const char* what) {
    EXPECT_TRUE(draw.textured) << what;
    EXPECT_EQ(draw.primitive, PRIM_TRIANGLE_STRIP) << what;
    EXPECT_EQ(draw.texture, texture) << what;
    EXPECT_EQ(draw.sampler, SAMPLER) << what;
    EXPECT_EQ(draw.blend, blend) << what;
    EXPECT_EQ(draw.depth, DEPTH) << what;
}

// The standard fill of a box (TL, BL, TR, BR, inset by 2), blended.
void expectFill(const RecordedDraw& draw, float x, float y, float w, float h, vec4 color, const char* what) {
    expectSolid(draw, PRIM_TRIANGLE_STRIP, BLEND, what);
    expectPositions(draw, {{x + 2, y + 2}, {x + 2, y + h - 2}, {x + w - 2, y + 2}, {x + w - 2, y + h - 2}}, what);
    expectColor(draw, color, what);
}

// A black unblended quad, TL, BL, TR, BR.
void expectBlackQuad(const RecordedDraw& draw, float x0, float y0, float x1, float y1, const char* what) {
    expectSolid(draw, PRIM_TRIANGLE_STRIP, ID_NONE, what);
    expectPositions(draw, {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}}, what);
    expectColor(draw, {0, 0, 0, 1}, what);
}

void expectOutline(const RecordedDraw& draw, float x0, float y0, float x1, float y1, float t, const char* what) {
    expectSolid(draw, PRIM_TRIANGLE_STRIP, ID_NONE, what);
    expectPositions(draw,
                    {{x0, y0},
                     {x0 + t, y0 + t},
                     {x1, y0},
                     {x1 - t, y0 + t},
                     {x1, y1},
                     {x1 - t, y1 - t},
                     {x0, y1},
                     {x0 + t, y1 - t},
                     {x0, y0},
                     {x0 + t, y0 + t}},
                    what);
    expectColor(draw, {0, 0, 0, 1}, what);
}

void expectText(const RecordedText& text, float x, float y, float charWidth, float charHeight, unsigned glyphs,
                const char* what) {
    EXPECT_NEAR(text.x, x, 1e-4) << what;
    EXPECT_NEAR(text.y, y, 1e-4) << what;
    EXPECT_NEAR(text.firstGlyphWidth, charWidth, 1e-4) << what;
    EXPECT_NEAR(text.charHeight, charHeight, 1e-4) << what;
    EXPECT_EQ(text.glyphs, glyphs) << what;
}

// ---- push button -------------------------------------------------------

TEST_F(DrawingTest, PushButtonNormalAndPushed) {
    PushButton button(100, 100, 100, 36, "OK");
    struct {
        bool pushed;
        vec4 fill;
    } cases[] = {
        {false, {0.5f, 0.75f, 1, 1}},
        {true, {0.25f, 0.375f, 0.5f, 1}},
    };
    for (auto& c : cases) {
        button.pushed = c.pushed;
        draw(button);
        std::vector<RecordedDraw> shapes = renderer.shapes();
        ASSERT_EQ(shapes.size(), 2u);
        expectFill(shapes[0], 100, 100, 100, 36, c.fill, "fill");
        expectOutline(shapes[1], 100, 100, 200, 136, 2, "outline");
        // Text 2 wide: 0.75 x 36 = 27 per character, centred: 23 from the left edge.
        std::vector<RecordedText> texts = renderer.texts();
        ASSERT_EQ(texts.size(), 1u);
        expectText(texts[0], 123, 100, 27, 36, 2, "caption");
        const RecordedDraw& text = renderer.draws.back();
        EXPECT_EQ(text.sampler, SAMPLER);
        EXPECT_EQ(text.blend, BLEND);
        EXPECT_EQ(text.depth, DEPTH);
        EXPECT_FALSE(text.hasColor);
    }
}

TEST_F(DrawingTest, PushButtonReleasedOutsideIsDrawnNormalAgain) {
    PushButton button(100, 100, 100, 36, "OK");
    button.onMouseButton(150, 110, MOUSE_LEFT, true);
    button.onMouseButton(500, 500, MOUSE_LEFT, false);
    draw(button);
    expectFill(renderer.shapes()[0], 100, 100, 100, 36, {0.5f, 0.75f, 1, 1}, "fill");
}

TEST_F(DrawingTest, CaptionsShrinkToTheirBox) {
    // 10 characters in 100: 10 per character, which is less than 27.
    PushButton button(0, 0, 100, 36, "0123456789");
    draw(button);
    expectText(renderer.texts()[0], 0, 0, 10, 36, 10, "push button");

    Label label(5, 6, 50, 36, "Resolution");
    draw(label);
    EXPECT_TRUE(renderer.shapes().empty());
    expectText(renderer.texts()[0], 5, 6, 5, 36, 10, "label");
    Label wide(5, 6, 500, 36, "Speed");
    draw(wide);
    expectText(renderer.texts()[0], 5, 6, 27, 36, 5, "wide label");
}

TEST_F(DrawingTest, WithoutFontOnlyShapesAreDrawn) {
    PushButton button(0, 0, 100, 36, "OK");
    renderer.draws.clear();
    button.draw(&renderer, ID_NONE, SAMPLER, BLEND, DEPTH);
    EXPECT_EQ(renderer.draws.size(), 2u);
}

// ---- check box -------------------------------------------------------

TEST_F(DrawingTest, CheckBoxCheckedAndNot) {
    // h 36: box (0, 7.2)-(21.6, 28.8), inside inset by 3.
    CheckBox box(0, 0, 200, 36, "Invert", true);
    draw(box);
    ASSERT_EQ(renderer.addedTextures.size(), 1u);
    EXPECT_EQ(checkTexture, 100);
    std::vector<RecordedDraw> shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 2u);
    const RecordedDraw& mark = shapes[0];
    expectTexturedStrip(mark, checkTexture, ID_NONE, "check mark");
    EXPECT_FALSE(mark.hasColor);
    expectPositions(mark, {{3, 10.2f}, {3, 25.8f}, {18.6f, 10.2f}, {18.6f, 25.8f}}, "check mark");
    float st[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(mark.vertices[i].texCoord.x, st[i][0]);
        EXPECT_EQ(mark.vertices[i].texCoord.y, st[i][1]);
    }
    expectOutline(shapes[1], 0, 7.2f, 21.6f, 28.8f, 3, "box outline");
    // Caption from 0.7h = 25.2; 6 characters fit at 27 in 200 - 25.2.
    expectText(renderer.texts()[0], 25.2f, 0, 27, 36, 6, "caption");

    box.checked = false;
    draw(box);
    shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 2u);
    expectSolid(shapes[0], PRIM_TRIANGLE_STRIP, ID_NONE, "white square");
    EXPECT_FALSE(shapes[0].hasColor);  // null colour: white
    expectPositions(shapes[0], {{3, 10.2f}, {3, 25.8f}, {18.6f, 10.2f}, {18.6f, 25.8f}}, "white square");
    expectOutline(shapes[1], 0, 7.2f, 21.6f, 28.8f, 3, "box outline");
    EXPECT_EQ(renderer.addedTextures.size(), 1u);  // made once
}

TEST_F(DrawingTest, CheckTextureIsTheBitmapInOpaqueGrey) {
    CheckBox box(0, 0, 200, 36, "Invert", false);
    draw(box);
    ASSERT_EQ(renderer.addedTextures.size(), 1u);
    const RecordedTexture& texture = renderer.addedTextures[0];
    EXPECT_EQ(texture.format, FORMAT_RGBA8);
    EXPECT_EQ(texture.width, 16);
    EXPECT_EQ(texture.height, 16);
    EXPECT_EQ(texture.sampler, SAMPLER);
    ASSERT_EQ(texture.pixels.size(), 16u * 16 * 4);
    struct {
        int row, column;
        unsigned char grey;
    } texels[] = {
        {0, 0, 0xFF}, {1, 12, 0x9D}, {1, 15, 0x97}, {9, 0, 0xA8}, {11, 3, 0x00}, {14, 1, 0xDA},
    };
    for (auto& t : texels) {
        const unsigned char* p = &texture.pixels[(t.row * 16 + t.column) * 4];
        EXPECT_EQ(p[0], t.grey) << t.row << ", " << t.column;
        EXPECT_EQ(p[1], t.grey);
        EXPECT_EQ(p[2], t.grey);
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(DrawingTest, SharedTexturesAreMadeAgainAfterADeviceChangeOrAFailure) {
    CheckBox box(0, 0, 200, 36, "Invert", true);
    renderer.failTextures = true;
    draw(box);
    EXPECT_EQ(checkTexture, ID_NONE);
    ASSERT_EQ(renderer.shapes().size(), 2u);  // the draw goes on without it
    renderer.failTextures = false;
    draw(box);
    EXPECT_EQ(checkTexture, 100);
    checkTexture = ID_NONE;  // what the application does when the device goes
    draw(box);
    EXPECT_EQ(checkTexture, 101);
    EXPECT_EQ(renderer.addedTextures.size(), 2u);

    Dialog dialog(0, 0, 300, 200, false, true);
    draw(dialog);
    draw(dialog);
    EXPECT_EQ(cornerTexture, 102);
    cornerTexture = ID_NONE;
    draw(dialog);
    EXPECT_EQ(cornerTexture, 103);
}

// ---- slider -------------------------------------------------------

TEST_F(DrawingTest, SliderTrackAndKnob) {
    Slider slider(0, 0, 300, 24, 0, 1, 0.5f);
    draw(slider);
    std::vector<RecordedDraw> shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_TRUE(renderer.texts().empty());
    expectFill(shapes[0], 0, 0, 300, 24, {1, 0.2f, 0.2f, 0.65f}, "fill");
    expectOutline(shapes[1], 0, 0, 300, 24, 2, "outline");
    expectBlackQuad(shapes[2], 12, 11, 288, 13, "track");
    expectBlackQuad(shapes[3], 145.2f, 4.8f, 154.8f, 19.2f, "knob");
    slider.value = 1;
    draw(slider);
    expectBlackQuad(renderer.shapes()[3], 283.2f, 4.8f, 292.8f, 19.2f, "knob at the end");
}

// Sliders without a track (width = height) or without a range (minimum =
// maximum) are a library's edge: they must neither divide by zero nor put the
// knob or the value anywhere but the start.
TEST_F(DrawingTest, DegenerateSliderKeepsItsKnobAndValueAtTheStart) {
    struct {
        float width, minValue, maxValue;
        const char* what;
    } cases[] = {
        {24, 0, 1, "width equals height"},
        {10, 0, 1, "narrower than high"},
        {300, 0.5f, 0.5f, "empty range"},
    };
    for (auto& c : cases) {
        Slider slider(0, 0, c.width, 24, c.minValue, c.maxValue, c.maxValue);
        for (int px : {-50, 12, 400}) {
            slider.onMouseButton(px, 12, MOUSE_LEFT, true);
            EXPECT_EQ(slider.value, c.minValue) << c.what << ", press at " << px;
        }
        slider.value = c.maxValue;
        draw(slider);
        ASSERT_EQ(renderer.shapes().size(), 4u) << c.what;
        expectBlackQuad(renderer.shapes()[3], 12 - 4.8f, 4.8f, 12 + 4.8f, 19.2f, c.what);
    }
}

// ---- drop-down list -------------------------------------------------------

struct DropDownDrawingTest : DrawingTest {
    DropDownDrawingTest() : list(0, 100, 192, 36) {
        list.addItem("ab");
        list.addItem("abcdefghij");  // 10 wide: 145.2 / 10 = 14.52 per character
        list.addItem("abc");
    }
    // Fill, outline, separator, middle bar and arrows of the closed widget.
    void expectClosedShapes(const std::vector<RecordedDraw>& shapes, vec4 fill) {
        ASSERT_GE(shapes.size(), 5u);
        expectFill(shapes[0], 0, 100, 192, 36, fill, "fill");
        expectOutline(shapes[1], 0, 100, 192, 136, 2, "outline");
        expectBlackQuad(shapes[2], 156, 102, 158, 134, "arrow box separator");
        expectBlackQuad(shapes[3], 157, 117, 190, 119, "middle bar");
        expectSolid(shapes[4], PRIM_TRIANGLES, ID_NONE, "arrows");
        expectPositions(
            shapes[4],
            {{174, 103.6f}, {184.8f, 114.4f}, {163.2f, 114.4f}, {174, 132.4f}, {163.2f, 121.6f}, {184.8f, 121.6f}},
            "arrows");
        expectColor(shapes[4], {0, 0, 0, 1}, "arrows");
    }
    DropDownList list;
};

TEST_F(DropDownDrawingTest, Closed) {
    list.selectedItem = 1;
    draw(list);
    std::vector<RecordedDraw> shapes = renderer.shapes();
    EXPECT_EQ(shapes.size(), 5u);
    expectClosedShapes(shapes, {1, 1, 0, 0.65f});
    std::vector<RecordedText> texts = renderer.texts();
    ASSERT_EQ(texts.size(), 1u);
    expectText(texts[0], 5.4f, 100, 14.52f, 36, 10, "selected text");
}

TEST_F(DropDownDrawingTest, OpenRowsCarryTheShrunkCharacterWidthDownTheList) {
    list.selectedItem = 0;
    list.isOpen = true;
    draw(list);
    std::vector<RecordedDraw> shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 7u);
    expectClosedShapes(shapes, {1, 1, 0, 0.65f});
    // Rows from y 100 to 208.
    expectSolid(shapes[5], PRIM_TRIANGLE_STRIP, BLEND, "rows fill");
    expectPositions(shapes[5], {{2, 102}, {2, 206}, {156, 102}, {156, 206}}, "rows fill");
    expectColor(shapes[5], {1, 1, 0, 0.65f}, "rows fill");
    expectOutline(shapes[6], 0, 100, 158, 208, 2, "rows outline");
    std::vector<RecordedText> texts = renderer.texts();
    ASSERT_EQ(texts.size(), 3u);
    expectText(texts[0], 5.4f, 100, 27, 36, 2, "row 0");
    expectText(texts[1], 5.4f, 136, 14.52f, 36, 10, "row 1");
    expectText(texts[2], 5.4f, 172, 14.52f, 36, 3, "row 2 keeps the smaller width");
}

// The selected row lies over the widget's text and takes the narrower
// characters the rows above it need: the widget's own text, wider, is not
// drawn under it (both showed, "abc" over a wider "abc").
TEST_F(DropDownDrawingTest, OpenAroundTheSelectedRow) {
    list.selectedItem = 2;
    list.isOpen = true;
    draw(list);
    std::vector<RecordedDraw> shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 7u);
    expectPositions(shapes[5], {{2, 30}, {2, 134}, {156, 30}, {156, 134}}, "rows fill");
    expectOutline(shapes[6], 0, 28, 158, 136, 2, "rows outline");
    std::vector<RecordedText> texts = renderer.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].y, 28);
    EXPECT_EQ(texts[1].y, 64);
    expectText(texts[2], 5.4f, 100, 14.52f, 36, 3, "the selected row, as the list's row");
}

// Near the bottom of the window (an options dialog at 640 x 480) the rows
// below the widget would run off it: the list then opens above, its last row
// over the widget, and a press picks the row drawn under it.
TEST_F(DropDownDrawingTest, AnOpenListThatDoesNotFitBelowOpensAbove) {
    struct {
        float bottomLimit;
        int selected;
        float top;
    } cases[] = {
        {0, 0, 100},    // no limit
        {208, 0, 100},  // the rows just fit below
        {207, 0, 28},   // one pixel short: above
        {207, 1, 64},   // item 1 selected: two rows below fit
        {171, 1, 28},   // item 1 selected, one pixel short
        {171, 2, 28},   // the last item selected: the same either way
    };
    for (auto& c : cases) {
        list.bottomLimit = c.bottomLimit;
        list.selectedItem = c.selected;
        list.isOpen = true;
        draw(list);
        std::vector<RecordedDraw> shapes = renderer.shapes();
        ASSERT_EQ(shapes.size(), 7u);
        expectOutline(shapes[6], 0, c.top, 158, c.top + 108, 2, "rows outline");
        // A row lies over the widget, opened above or not: the widget's own
        // text is not drawn under it, where it would show through.
        std::vector<RecordedText> texts = renderer.texts();
        ASSERT_EQ(texts.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(texts[i].y, c.top + 36 * i) << "limit " << c.bottomLimit << ", row " << i;
            DropDownList pick(0, 100, 192, 36);
            for (const char* item : {"ab", "abcdefghij", "abc"}) pick.addItem(item);
            pick.bottomLimit = c.bottomLimit;
            pick.selectedItem = c.selected;
            pick.isOpen = true;
            pick.onMouseButton(50, int(c.top) + 36 * i + 5, MOUSE_LEFT, true);
            EXPECT_EQ(pick.selectedItem, i) << "limit " << c.bottomLimit << ", press on row " << i;
        }
    }
}

TEST_F(DropDownDrawingTest, DisabledIsDrawnDarkAndOpaque) {
    list.enabled = false;
    draw(list);
    expectClosedShapes(renderer.shapes(), {0.5f, 0.5f, 0, 1});
}

TEST_F(DropDownDrawingTest, NoSelectionDrawsNoTextAndNoRows) {
    for (int selected : {-1, 3, 7}) {
        list.selectedItem = selected;
        draw(list);
        EXPECT_EQ(renderer.shapes().size(), 5u) << selected;
        EXPECT_TRUE(renderer.texts().empty()) << selected;
    }
    list.selectedItem = 1;
    list.clearItems();
    list.isOpen = true;
    draw(list);
    EXPECT_EQ(renderer.shapes().size(), 5u) << "an empty open list has no rows";
    EXPECT_TRUE(renderer.texts().empty());
}

// Opened without a selection (the display has no mode of the saved size, or
// the list was refilled), the rows are shown where a press picks them: below
// the widget for none, above it for a selection past the items.
TEST_F(DropDownDrawingTest, OpenWithoutASelectionShowsTheRowsAPressPicks) {
    struct {
        int selected;
        float top;
    } cases[] = {{-1, 136}, {3, -8}};
    for (auto& c : cases) {
        list.selectedItem = c.selected;
        list.isOpen = true;
        draw(list);
        std::vector<RecordedDraw> shapes = renderer.shapes();
        ASSERT_EQ(shapes.size(), 7u) << c.selected;
        expectOutline(shapes[6], 0, c.top, 158, c.top + 108, 2, "rows outline");
        std::vector<RecordedText> texts = renderer.texts();
        ASSERT_EQ(texts.size(), 3u) << "no selected text, three rows";
        for (unsigned i = 0; i < 3; i++) {
            EXPECT_EQ(texts[i].y, c.top + 36 * i) << c.selected;
            // The press the row invites picks that row.
            DropDownList pick(0, 100, 192, 36);
            for (const char* item : {"ab", "abcdefghij", "abc"}) pick.addItem(item);
            pick.selectedItem = c.selected;
            pick.isOpen = true;
            pick.onMouseButton(50, int(texts[i].y) + 18, MOUSE_LEFT, true);
            EXPECT_EQ(pick.selectedItem, int(i)) << c.selected;
        }
    }
}

// ---- dialog -------------------------------------------------------

TEST(CornerTexture, Texels) {
    struct {
        int i, j, value;
    } cases[] = {
        {0, 0, 255}, {0, 1, 247}, {1, 0, 247}, {1, 1, 244}, {0, 31, 1}, {31, 0, 1}, {31, 31, 0}, {20, 25, 0},
    };
    for (auto& c : cases) EXPECT_EQ(cornerTexel(c.i, c.j), c.value) << c.i << ", " << c.j;
}

TEST_F(DrawingTest, Dialog) {
    // 400 x 300 at (100, 50): X0 100, Y0 50, X1 500, Y1 350, b 8.
    Dialog dialog(100, 50, 400, 300, false, true);
    dialog.addTab("Display");
    dialog.addTab("Keys");
    PushButton* child = new PushButton(10, 20, 100, 36, "OK");
    Label* back = new Label(0, 0, 100, 36, "Hi");
    dialog.addWidget(0, back);
    dialog.addWidget(0, child);
    dialog.addWidget(1, new Label(0, 0, 100, 36, "not shown"));
    dialog.showFocus = true;
    draw(dialog);

    ASSERT_EQ(renderer.addedTextures.size(), 1u);
    const RecordedTexture& corner = renderer.addedTextures[0];
    EXPECT_EQ(corner.format, FORMAT_RGBA8);
    EXPECT_EQ(corner.width, 32);
    EXPECT_EQ(corner.height, 32);
    ASSERT_EQ(corner.pixels.size(), 32u * 32 * 4);
    struct {
        int row, column, value;
    } texels[] = {{0, 0, 255}, {0, 1, 247}, {1, 1, 244}, {0, 31, 1}, {31, 31, 0}};
    for (auto& t : texels)
        for (int channel = 0; channel < 4; channel++)
            EXPECT_EQ(corner.pixels[(t.row * 32 + t.column) * 4 + channel], t.value) << t.row << ", " << t.column;

    vec4 color = {0.75f, 1, 0.5f, 0.65f};
    std::vector<RecordedDraw> shapes = renderer.shapes();
    ASSERT_EQ(shapes.size(), 11u);
    const RecordedDraw& ring = shapes[0];
    expectTexturedStrip(ring, cornerTexture, BLEND, "ring");
    expectColor(ring, color, "ring");
    struct {
        float x, y, s, t;
    } ringVertices[24] = {
        {100, 58, 1, 0},  {100, 50, 1, 1},  {108, 58, 0, 0},  {108, 50, 0, 1},  {492, 58, 0, 0},  {492, 50, 0, 1},
        {492, 50, 0, 1},  {500, 50, 1, 1},  {492, 58, 0, 0},  {500, 58, 1, 0},  {492, 342, 0, 0}, {500, 342, 1, 0},
        {500, 342, 1, 0}, {500, 350, 1, 1}, {492, 342, 0, 0}, {492, 350, 0, 1}, {108, 342, 0, 0}, {108, 350, 0, 1},
        {108, 350, 0, 1}, {100, 350, 1, 1}, {108, 342, 0, 0}, {100, 342, 1, 0}, {108, 58, 0, 0},  {100, 58, 1, 0},
    };
    ASSERT_EQ(ring.vertices.size(), 24u);
    for (int i = 0; i < 24; i++) {
        EXPECT_EQ(ring.vertices[i].position.x, ringVertices[i].x) << "ring vertex " << i;
        EXPECT_EQ(ring.vertices[i].position.y, ringVertices[i].y) << "ring vertex " << i;
        EXPECT_EQ(ring.vertices[i].texCoord.x, ringVertices[i].s) << "ring vertex " << i;
        EXPECT_EQ(ring.vertices[i].texCoord.y, ringVertices[i].t) << "ring vertex " << i;
    }
    // The inside: TL, TR, BL, BR (not the fill's order).
    expectSolid(shapes[1], PRIM_TRIANGLE_STRIP, BLEND, "inside");
    expectPositions(shapes[1], {{108, 58}, {492, 58}, {108, 342}, {492, 342}}, "inside");
    expectColor(shapes[1], color, "inside");

    // Headers: "Display" ends at 116 + 7 x 24 + 6 = 290, "Keys" at 392.
    expectSolid(shapes[2], PRIM_TRIANGLE_STRIP, BLEND, "current tab highlight");
    expectPositions(shapes[2], {{118, 68}, {118, 96}, {288, 68}, {288, 96}}, "current tab highlight");
    expectColor(shapes[2], {0.3f, 0.4f, 1, 0.65f}, "current tab highlight");
    expectOutline(shapes[3], 116, 66, 290, 98, 2, "first header");
    expectOutline(shapes[4], 290, 66, 392, 98, 2, "second header");
    EXPECT_EQ(dialog.tabs[0]->headerRight, 290);
    EXPECT_EQ(dialog.tabs[1]->headerRight, 392);
    expectBlackQuad(shapes[5], 116, 97, 484, 99, "separator");
    // Close button at (460, 66), 24 square.
    expectFill(shapes[6], 460, 66, 24, 24, {0.5f, 0.75f, 1, 1}, "close button");
    expectOutline(shapes[7], 460, 66, 484, 90, 2, "close button");
    // The front child (added last) is drawn last: the label has no shapes,
    // the push button at (126, 118) its two, then the focus frame around it.
    expectFill(shapes[8], 126, 118, 100, 36, {0.5f, 0.75f, 1, 1}, "child");
    expectOutline(shapes[9], 126, 118, 226, 154, 2, "child");
    expectOutline(shapes[10], 121, 113, 231, 159, 1, "focus frame");

    std::vector<RecordedText> texts = renderer.texts();
    ASSERT_EQ(texts.size(), 5u);
    expectText(texts[0], 119, 66, 24, 32, 7, "first tab caption");
    expectText(texts[1], 293, 66, 24, 32, 4, "second tab caption");
    expectText(texts[2], 463, 66, 18, 24, 1, "close button caption");
    expectText(texts[3], 116, 98, 27, 36, 2, "back child");
    expectText(texts[4], 126 + 23, 118, 27, 36, 2, "front child");
}

TEST_F(DrawingTest, DialogWithoutFocusFrameOrTabs) {
    Dialog dialog(100, 50, 400, 300, false, true);
    draw(dialog);
    // Ring, inside, separator, close button fill and outline.
    EXPECT_EQ(renderer.shapes().size(), 5u);
    EXPECT_EQ(renderer.texts().size(), 1u);
}

// ---- binding buttons -------------------------------------------------------

TEST_F(DrawingTest, WaitingBindingButtonShowsItsPrompt) {
    int binding = 0;
    KeyWaiterButton button(0, 0, 200, 35, "Forward", &binding);
    draw(button);
    expectFill(renderer.shapes()[0], 0, 0, 200, 35, {0.1f, 0.1f, 0.1f, 1}, "unbound");
    EXPECT_EQ(renderer.texts()[0].glyphs, 7u);
    button.onMouseButton(10, 10, MOUSE_LEFT, true);
    button.onMouseButton(10, 10, MOUSE_LEFT, false);
    draw(button);
    EXPECT_EQ(renderer.texts()[0].glyphs, 11u);  // "<Press key>"
    button.onKey('F', true);
    draw(button);
    expectFill(renderer.shapes()[0], 0, 0, 200, 35, {0.5f, 0.1f, 1, 1}, "rebound");
    EXPECT_EQ(renderer.texts()[0].glyphs, 7u);
}

// Each button shows its action over the bound key's name, both centred and
// fitted into their share of the height (55% and 45%).
TEST_F(DrawingTest, KeyBindingButtonShowsTheActionAndTheKey) {
    struct {
        int binding;
        unsigned keyGlyphs;
        const char* what;
    } cases[] = {
        {38, 2, "Up"},
        {0, 4, "none"},
        {0xFF, 4, "#255, a code without a name"},
    };
    for (auto& c : cases) {
        int binding = c.binding;
        KeyWaiterButton button(0, 0, 200, 40, "Forward", &binding);
        draw(button);
        std::vector<RecordedText> texts = renderer.texts();
        ASSERT_EQ(texts.size(), 2u) << c.what;
        EXPECT_EQ(texts[0].glyphs, 7u) << c.what;
        EXPECT_NEAR(texts[0].y, 0, 1e-4) << c.what;
        EXPECT_NEAR(texts[0].charHeight, 22, 1e-4) << c.what;
        EXPECT_NEAR(texts[0].x, (200 - 7 * 16.5f) / 2, 1e-3) << c.what;
        EXPECT_EQ(texts[1].glyphs, c.keyGlyphs) << c.what;
        EXPECT_NEAR(texts[1].y, 22, 1e-4) << c.what;
        EXPECT_NEAR(texts[1].charHeight, 18, 1e-4) << c.what;
    }
}

}  // namespace
