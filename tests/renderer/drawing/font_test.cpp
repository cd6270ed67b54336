// Fonts and text: loading the program's font pair from beside the program's
// folder, measuring, laying out and drawing text with a small font made
// here (a strip of coloured cells, one per glyph that matters).

#include "tests/renderer/drawing/drawing_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

// The font texture: 8 cells of 16 x 16 texels in one row; cells 0 to 4 are
// red, green, blue, yellow and magenta, the rest transparent black.
constexpr int CELLS = 8, CELL = 16;
const uint32_t cellColours[CELLS] = {rgba(255, 0, 0),   rgba(0, 255, 0),  rgba(0, 0, 255),  rgba(255, 255, 0),
                                     rgba(255, 0, 255), rgba(0, 0, 0, 0), rgba(0, 0, 0, 0), rgba(0, 0, 0, 0)};

// The glyph of each byte: '1' to '4' are cells 0 to 3, byte 200 is cell 4,
// every other byte cell 5. Advances are 0.5, the line feed's 0.25.
int cellOf(int c) {
    if (c >= '1' && c <= '4') return c - '1';
    if (c == 200) return 4;
    return 5;
}

void putFloat(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) out += char((bits >> (8 * i)) & 0xff);
}

// The font file's bytes: the header word and the 256 glyph records.
std::string fontFile() {
    std::string bytes = "FONT";
    for (int c = 0; c < 256; ++c) {
        const int cell = cellOf(c);
        putFloat(bytes, float(cell) / CELLS);
        putFloat(bytes, 0);
        putFloat(bytes, float(cell + 1) / CELLS);
        putFloat(bytes, 1);
        putFloat(bytes, c == '\n' ? 0.25f : 0.5f);
    }
    return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Runs each test from the "bin" folder of a scratch layout whose sibling
// "Textures/Fonts" receives the font pair the test writes.
class FontTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        char pattern[] = "/tmp/varenna-font-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(std::system(("mkdir -p '" + root + "/bin' '" + root + "/Textures/Fonts'").c_str()), 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousFolder = cwd;
        ASSERT_EQ(chdir((root + "/bin").c_str()), 0);
    }
    void TearDown() override {
        if (!previousFolder.empty()) {
            EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        }
        if (!root.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
        }
        DrawingTest::TearDown();
    }

    void writeFont(const std::string& glyphBytes) {
        ASSERT_TRUE(writeBytes(root + "/Textures/Fonts/Future.font", glyphBytes));
    }
    void writeFontTexture() {
        Image strip;
        uint32_t* texels = reinterpret_cast<uint32_t*>(strip.create(FORMAT_RGBA8, CELLS * CELL, CELL));
        ASSERT_NE(texels, nullptr);
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELLS * CELL; ++x) texels[y * CELLS * CELL + x] = cellColours[x / CELL];
        ASSERT_TRUE(strip.saveDDS((root + "/Textures/Fonts/Future.dds").c_str())) << imageLastError();
    }
    FontID loadFont() {
        writeFont(fontFile());
        writeFontTexture();
        return renderer->addFont(linearClamp);
    }
    int draws(const std::function<void()>& work) {
        recording->clear();
        work();
        return recording->count("Draw");
    }

    std::string root, previousFolder;
};

TEST_F(FontTest, TextIsLaidOutCellByCellAndLineByLine) {
    const FontID font = loadFont();
    ASSERT_NE(font, ID_NONE);
    // At (4, 4), 10 x 20 per character: '1' and '2' on the first line, '3',
    // '4' and byte 200 on the second, each 5 pixels wide.
    ASSERT_TRUE(renderer->drawText(font, "12\n34\xC8", 4, 4, 10, 20, pointClamp, blendSrcAlpha, noDepthTest));
    const Pixels p = readBackBuffer();
    p.savePNG("text_layout");
    const struct { int x0, y0, cell; } glyphs[] = {{4, 4, 0}, {9, 4, 1}, {4, 24, 2}, {9, 24, 3}, {14, 24, 4}};
    for (const auto& g : glyphs) {
        const uint32_t colour = cellColours[g.cell];
        EXPECT_EQ(p.at(g.x0, g.y0), colour) << "cell " << g.cell << " top left";
        EXPECT_EQ(p.at(g.x0 + 4, g.y0 + 19), colour) << "cell " << g.cell << " bottom right";
    }
    const uint32_t black = rgba(0, 0, 0);
    EXPECT_EQ(p.at(3, 4), black);
    EXPECT_EQ(p.at(14, 4), black) << "the first line ends after two glyphs";
    EXPECT_EQ(p.at(4, 3), black);
    EXPECT_EQ(p.at(4, 44), black) << "two lines of 20";
    EXPECT_EQ(p.at(19, 24), black);
}

TEST_F(FontTest, VerticesAndWidthFollowTheGlyphTable) {
    const FontID font = loadFont();
    ASSERT_NE(font, ID_NONE);
    TexVertex v[24];
    renderer->buildTextVertices(font, "12\n34", 0, 0, 10, 20, v);
    // Per glyph: the cell's x range and line, and its texture rectangle.
    const struct {
        float x0, x1, y0, s0, s1;
    } quads[] = {{0, 5, 0, 0, 0.125f}, {5, 10, 0, 0.125f, 0.25f}, {0, 5, 20, 0.25f, 0.375f}, {5, 10, 20, 0.375f, 0.5f}};
    for (int q = 0; q < 4; ++q) {
        const TexVertex* t = v + 6 * q;
        const float x0 = quads[q].x0, x1 = quads[q].x1, y0 = quads[q].y0, y1 = y0 + 20;
        const float s0 = quads[q].s0, s1 = quads[q].s1;
        const float expected[6][4] = {{x0, y0, s0, 0}, {x1, y0, s1, 0}, {x0, y1, s0, 1},
                                      {x0, y1, s0, 1}, {x1, y0, s1, 0}, {x1, y1, s1, 1}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(t[i].position.x, expected[i][0]) << "glyph " << q << " vertex " << i;
            EXPECT_FLOAT_EQ(t[i].position.y, expected[i][1]) << "glyph " << q << " vertex " << i;
            EXPECT_FLOAT_EQ(t[i].texCoord.x, expected[i][2]) << "glyph " << q << " vertex " << i;
            EXPECT_FLOAT_EQ(t[i].texCoord.y, expected[i][3]) << "glyph " << q << " vertex " << i;
        }
    }
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "12\n34"), 2.25f) << "the line feed's own advance counts";
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, ""), 0);
    EXPECT_FLOAT_EQ(renderer->getTextWidth(ID_NONE, "12"), 0);
}

TEST_F(FontTest, TextsWithNothingToDrawIssueNoDraw) {
    const FontID font = loadFont();
    ASSERT_NE(font, ID_NONE);
    const struct {
        const char* what;
        FontID font;
        const char* text;
        bool result;
    } cases[] = {
        {"empty text", font, "", true},
        {"only line feeds", font, "\n\n", true},
        {"no font", ID_NONE, "12", false},
    };
    for (const auto& c : cases) {
        bool result = !c.result;
        EXPECT_EQ(
            draws([&] { result = renderer->drawText(c.font, c.text, 0, 0, 10, 20, pointClamp, ID_NONE, noDepthTest); }),
            0)
            << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST_F(FontTest, ScratchVerticesGrowOnlyToTheLongestText) {
    const FontID font = loadFont();
    ASSERT_NE(font, ID_NONE);
    const struct {
        const char* text;
        unsigned capacity;
    } steps[] = {{"1234123412", 60}, {"123", 60}, {"12341234123", 66}, {"1\n2", 66}};
    for (const auto& s : steps) {
        EXPECT_EQ(draws([&] { renderer->drawText(font, s.text, 0, 0, 4, 8, pointClamp, ID_NONE, noDepthTest); }), 1)
            << s.text;
        EXPECT_EQ(renderer->textVertexCapacity, s.capacity) << s.text;
    }
}

TEST_F(FontTest, TextLongerThanOneDrawTakesIsDrawnInBatches) {
    const FontID font = loadFont();
    ASSERT_NE(font, ID_NONE);
    // 700 glyphs of 0.08 pixels: the first 682 (4,092 vertices) in one draw,
    // the last 18, which end the line between x = 54.56 and 56, in a second.
    const std::string text(700, '1');
    EXPECT_EQ(draws([&] {
                  EXPECT_TRUE(renderer->drawText(font, text.c_str(), 0, 0, 0.16f, 8, pointClamp, ID_NONE, noDepthTest));
              }),
              2);
    const Pixels p = readBackBuffer();
    EXPECT_EQ(p.at(0, 4), cellColours[0]);
    EXPECT_EQ(p.at(55, 4), cellColours[0]) << "the second batch is drawn";
    EXPECT_EQ(p.at(56, 4), rgba(0, 0, 0));
}

TEST_F(FontTest, FontFileShorterThanItsTableLeavesTheMissingGlyphsZero) {
    // The header and glyphs 0 to 65 ('A'): 'B' and beyond are missing.
    writeFont(fontFile().substr(0, 4 + 66 * 20));
    writeFontTexture();
    const FontID font = renderer->addFont(linearClamp);
    ASSERT_NE(font, ID_NONE);
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "A"), 0.5f);
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "B"), 0);
    EXPECT_FLOAT_EQ(renderer->getTextWidth(font, "\xFF"), 0);
}

TEST_F(FontTest, MissingFontFilesGiveNoFont) {
    // No glyph table: silently no font. No texture: no font, and the
    // texture's loader says which file it could not open.
    std::vector<std::string> errors;
    FontID font = 0;
    errors = errorsDuring([&] { font = renderer->addFont(linearClamp); });
    EXPECT_EQ(font, ID_NONE);
    EXPECT_TRUE(errors.empty());

    writeFont(fontFile());
    errors = errorsDuring([&] { font = renderer->addFont(linearClamp); });
    EXPECT_EQ(font, ID_NONE);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Couldn't open \"../Textures/Fonts/Future.dds\"");

    writeFontTexture();
    EXPECT_EQ(renderer->addFont(linearClamp), 0) << "the failed loads added no font";
}
