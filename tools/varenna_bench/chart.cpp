/*
 * Plots measurements as a scatter chart, speed across on a log scale and PSNR upwards, and writes
 * it as a PNG. The chart function loads the font, derives the axis ranges from the points, then
 * paints grid, labels, frame, titles, discs and legend in that order, so later marks cover earlier
 * ones. Everything, glyphs included, reaches the picture through one clipping and blending pixel
 * setter over a single RGBA buffer. The font has to load before text is measured or drawn, because
 * its cell sizes depend on the loaded texture's dimensions. Failures return false with a message
 * in the caller's string.
 */
#include "tools/varenna_bench/chart.h"

#include "image/image.h"
#include "image/png.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
// The plot's frame; the legend sits right of it.
constexpr int PLOT_LEFT = 90, PLOT_TOP = 50, PLOT_RIGHT = 820, PLOT_BOTTOM = 640;
constexpr int POINT_RADIUS = 6;
// The program's font is drawn from the texture's level 1, an em of 20 texels.
constexpr int FONT_LEVEL = 1;

struct Colour {
    uint8_t r, g, b;
};

const Colour BACKGROUND = {28, 30, 34}, FRAME = {150, 150, 150}, GRID = {60, 63, 70};
// Indexed by point number modulo the table size, so with 14 entries the fifteenth point takes the
// first colour again.
const Colour SERIES[] = {{230, 80, 60},   {250, 170, 50},  {90, 160, 240},  {40, 100, 200}, {140, 220, 120},
                         {60, 150, 70},   {210, 120, 230}, {150, 70, 180},  {240, 230, 90}, {170, 160, 40},
                         {120, 230, 230}, {40, 160, 160},  {240, 240, 240}, {150, 150, 150}};

class Canvas {
public:
    // Filling through set() also makes each pixel opaque; the vector itself starts as zeros, alpha
    // included.
    Canvas() : pixels(size_t(WIDTH) * HEIGHT * 4) {
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) set(x, y, BACKGROUND);
    }
    // Blends c over the pixel, with alpha expected in 0 to 1 so that the result fits a byte.
    // Coordinates outside the picture are dropped, which lets discs and text run over an edge
    // without checks of their own.
    void set(int x, int y, Colour c, float alpha = 1) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) return;
        uint8_t* p = &pixels[(size_t(y) * WIDTH + x) * 4];
        p[0] = uint8_t(p[0] + (c.r - p[0]) * alpha);
        p[1] = uint8_t(p[1] + (c.g - p[1]) * alpha);
        p[2] = uint8_t(p[2] + (c.b - p[2]) * alpha);
        p[3] = 255;
    }
    // Both end points are drawn, here and in vertical(), so the frame's lines meet at the corners.
    void horizontal(int x0, int x1, int y, Colour c) {
        for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    void vertical(int x, int y0, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y) set(x, y, c);
    }
    void disc(int cx, int cy, int radius, Colour c) {
        for (int y = -radius - 1; y <= radius + 1; ++y)
            for (int x = -radius - 1; x <= radius + 1; ++x) {
                // Coverage falls from 1 to 0 over one pixel around the radius, which smooths the
                // edge: for radius 6 it is 1 at distance 5.5, 0.5 at 6 and 0 at 6.5. The loops
                // reach one pixel past the radius to include that rim.
                const float cover = std::clamp(radius + 0.5f - std::sqrt(float(x * x + y * y)), 0.0f, 1.0f);
                if (cover > 0) set(cx + x, cy + y, c, cover);
            }
    }
    bool save(const char* fileName, std::string* error) const {
        Image image;
        if (!image.loadFromMemory(pixels.data(), FORMAT_RGBA8, WIDTH, HEIGHT) || !savePNG(image, fileName)) {
            *error = imageLastError();
            return false;
        }
        return true;
    }

private:
    std::vector<uint8_t> pixels;
};

// The program's bitmap font (tools/font_maker): a table of 256 cells and a
// texture of white glyphs in a dark outline, alpha the coverage.
class Font {
public:
    bool load(const std::string& folder, std::string* error) {
        const std::string table = folder + "/Future.font", texture = folder + "/Future.dds";
        FILE* f = std::fopen(table.c_str(), "rb");
        if (!f) {
            *error = "cannot read the font " + table;
            return false;
        }
        uint32_t header;
        // The cells are read as raw memory after a four-byte header, so the layout of Cell has to
        // match the file: 256 cells of five floats, 5120 bytes.
        const bool read = std::fread(&header, 4, 1, f) == 1 && std::fread(cells, sizeof cells, 1, f) == 1;
        std::fclose(f);
        if (!read) {
            *error = table + ": too short";
            return false;
        }
        // draw() steps through four bytes per texel and reads level 1, hence the demands on format
        // and level count.
        if (!image.loadImage(texture.c_str()) || image.format != FORMAT_RGBA8 || image.mipCount <= FONT_LEVEL) {
            *error = image.pixels ? texture + ": not the font's texture" : std::string(imageLastError());
            return false;
        }
        // Each level halves the one before, with a floor of one texel.
        levelWidth = std::max(1, image.width >> FONT_LEVEL);
        levelHeight = std::max(1, image.height >> FONT_LEVEL);
        return true;
    }

    // The cell of 'A' gives the line height for all text.
    int height() const { return int(std::lround((cells['A'].bottom - cells['A'].top) * levelHeight)); }

    // Advances exactly as draw() does, so centred and right-aligned labels land where they were
    // measured.
    int width(const std::string& text) const {
        int w = 0;
        for (unsigned char c : text) w += cellWidth(c) - 2 * OVERLAP;
        return w;
    }

    // Text with its top left at (x, y).
    void draw(Canvas& canvas, int x, int y, const std::string& text) const {
        const uint8_t* level = image.getPixels(FONT_LEVEL);
        // The unsigned type keeps bytes above 127 from becoming negative indices into cells.
        for (unsigned char c : text) {
            const Cell& cell = cells[c];
            // Cell edges are fractions of the texture, so scaling by the level's size gives
            // texels.
            const int left = int(cell.left * levelWidth), top = int(cell.top * levelHeight);
            const int w = cellWidth(c), h = int(std::lround((cell.bottom - cell.top) * levelHeight));
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    // Rounding the cell's size can carry it one texel past the level's edge; the
                    // clamp repeats the last column or row instead.
                    const int u = std::min(left + i, levelWidth - 1), v = std::min(top + j, levelHeight - 1);
                    const uint8_t* t = level + (size_t(v) * levelWidth + u) * 4;
                    canvas.set(x + i, y + j, Colour{t[0], t[1], t[2]}, t[3] / 255.0f);
                }
            x += w - 2 * OVERLAP;
        }
    }

private:
    // Cells hold room for the outline on both sides; neighbours share some.
    static constexpr int OVERLAP = 1;
    struct Cell {
        float left, top, right, bottom, advance;
    };
    int cellWidth(unsigned char c) const { return int(std::lround((cells[c].right - cells[c].left) * levelWidth)); }
    Cell cells[256] = {};
    Image image;
    int levelWidth = 1, levelHeight = 1;
};

std::string programFolder() {
    char self[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return ".";
    const std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/'));
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

bool writeChart(const std::vector<ChartPoint>& points, const char* fileName, std::string* error) {
    if (points.empty()) {
        *error = "no measurement to chart";
        return false;
    }
    Font font;
    // The font is found relative to the executable, so the current directory does not matter
    // unless the link cannot be read.
    if (!font.load(programFolder() + "/../Textures/Fonts", error)) return false;
    // Throughput across by whole decades; PSNR up by half decibels.
    double lowSpeed = 1e30, highSpeed = 0, lowPsnr = 1e30, highPsnr = -1e30;
    for (const ChartPoint& p : points) {
        // The floor of 0.001 keeps the logarithm finite for a zero speed; xOf applies the same
        // floor.
        lowSpeed = std::min(lowSpeed, std::max(p.mpixPerSecond, 1e-3));
        highSpeed = std::max(highSpeed, std::max(p.mpixPerSecond, 1e-3));
        lowPsnr = std::min(lowPsnr, p.psnrDb);
        highPsnr = std::max(highPsnr, p.psnrDb);
    }
    // Speeds of 30 to 400 give decades 1 to 3, an axis from 10 to 1000. At least one decade is
    // kept, since equal speeds of 10 would otherwise make xOf divide by zero.
    const int decade0 = int(std::floor(std::log10(lowSpeed))),
              decade1 = std::max(decade0 + 1, int(std::ceil(std::log10(highSpeed))));
    // Leaves at least a quarter decibel beyond the extreme points: a lone 42.3 gives 42.0 to 43.0,
    // so the range is never empty.
    const double psnr0 = std::floor(lowPsnr * 2 - 0.5) / 2, psnr1 = std::ceil(highPsnr * 2 + 0.5) / 2;
    auto xOf = [&](double speed) {
        const double t = (std::log10(std::max(speed, 1e-3)) - decade0) / (decade1 - decade0);
        return PLOT_LEFT + int(std::lround(t * (PLOT_RIGHT - PLOT_LEFT)));
    };
    auto yOf = [&](double psnr) {
        const double t = (psnr - psnr0) / (psnr1 - psnr0);
        // Rows count downwards, so a higher PSNR is subtracted from the bottom edge.
        return PLOT_BOTTOM - int(std::lround(t * (PLOT_BOTTOM - PLOT_TOP)));
    };

    Canvas canvas;
    const int textHeight = font.height();
    for (int d = decade0; d <= decade1; ++d) {
        const int x = xOf(std::pow(10.0, d));
        canvas.vertical(x, PLOT_TOP, PLOT_BOTTOM, GRID);
        const std::string label = format("%g", std::pow(10.0, d));
        font.draw(canvas, x - font.width(label) / 2, PLOT_BOTTOM + 8, label);
    }
    for (double v = psnr0; v <= psnr1 + 1e-9; v += 0.5) {
        const int y = yOf(v);
        canvas.horizontal(PLOT_LEFT, PLOT_RIGHT, y, GRID);
        const std::string label = format("%.1f", v);
        font.draw(canvas, PLOT_LEFT - 10 - font.width(label), y - textHeight / 2, label);
    }
    canvas.horizontal(PLOT_LEFT, PLOT_RIGHT, PLOT_BOTTOM, FRAME);
    canvas.horizontal(PLOT_LEFT, PLOT_RIGHT, PLOT_TOP, FRAME);
    canvas.vertical(PLOT_LEFT, PLOT_TOP, PLOT_BOTTOM, FRAME);
    canvas.vertical(PLOT_RIGHT, PLOT_TOP, PLOT_BOTTOM, FRAME);
    const std::string xTitle = "throughput (Mpixel/s, log scale)", yTitle = "RGB PSNR (dB)";
    font.draw(canvas, (PLOT_LEFT + PLOT_RIGHT - font.width(xTitle)) / 2, PLOT_BOTTOM + 16 + textHeight, xTitle);
    font.draw(canvas, PLOT_LEFT - 60, PLOT_TOP - textHeight - 12, yTitle);

    for (size_t i = 0; i < points.size(); ++i) {
        const Colour colour = SERIES[i % (sizeof SERIES / sizeof SERIES[0])];
        canvas.disc(xOf(points[i].mpixPerSecond), yOf(points[i].psnrDb), POINT_RADIUS, colour);
        // One legend row per point, in input order; rows that pass the bottom of the picture are
        // clipped.
        const int legendY = PLOT_TOP + int(i) * (textHeight + 10);
        canvas.disc(PLOT_RIGHT + 30, legendY + textHeight / 2, POINT_RADIUS, colour);
        font.draw(canvas, PLOT_RIGHT + 45, legendY, points[i].series);
    }
    return canvas.save(fileName, error);
}
