// The cursor-to-quad mapping of the block inspector, checked against the
// projection the demo draws the quad with, the inspection settings' round
// trip through the settings store, and the metrics line's pass cost.

#include "app/config.h"
#include "demo/inspect_settings.h"
#include "demo/inspector.h"
#include "demo/quad_picking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

struct Camera {
    vec3 position;
    float pitch, yaw;  // as App's wx, wy
};

QuadCamera quadCamera(const Camera& c) {
    return QuadCamera{toZeroOneDepth(perspectiveProjection(1.5f, WIDTH, HEIGHT, 0.001f, 10.0f)),
                      pitchYawRotation(-c.pitch, -c.yaw), c.position};
}

// Where a point of the quad (texture coordinate u, v) lands in the window,
// in pixels (continuous: pixel (x, y) spans x .. x + 1).
vec2 project(const Camera& c, float u, float v) {
    QuadCamera q = quadCamera(c);
    mat4 viewProj = q.projection * q.rotation * translation({-c.position.x, -c.position.y, -c.position.z});
    vec4 clip = viewProj * vec4{QUAD_HALF_SIZE * (2 * u - 1), QUAD_HALF_SIZE * (1 - 2 * v), 0, 1};
    return vec2{(clip.x / clip.w + 1) * 0.5f * WIDTH, (1 - clip.y / clip.w) * 0.5f * HEIGHT};
}

TEST(QuadPicking, PixelsOverTheQuadMapBackToTheirTexel) {
    const Camera cameras[] = {
        {{0, 0, -1}, 0, 0},                   // the start position
        {{0.2f, -0.1f, -0.4f}, 0, 0},         // close up, off centre
        {{0.3f, 0.2f, -0.8f}, -0.2f, 0.35f},  // turned
    };
    // Just inside the four corners, and inner points.
    const vec2 points[] = {{0.002f, 0.002f}, {0.998f, 0.002f}, {0.002f, 0.998f},
                           {0.998f, 0.998f}, {0.5f, 0.5f},     {0.25f, 0.75f}};
    for (const Camera& c : cameras) {
        for (const vec2& p : points) {
            vec2 pixel = project(c, p.x, p.y);
            if (pixel.x < 0 || pixel.y < 0 || pixel.x >= WIDTH || pixel.y >= HEIGHT) continue;  // out of view
            SCOPED_TRACE(testing::Message() << "camera " << c.position.x << ", " << c.position.y << ", " << c.position.z
                                            << "; point " << p.x << ", " << p.y);
            // The pixel containing the point: its centre is at most half a
            // pixel away, which is this far in texture coordinates.
            vec2 right = project(c, p.x + 0.01f, p.y), down = project(c, p.x, p.y + 0.01f);
            float perPixel = 0.01f / std::fmin(std::hypot(right.x - pixel.x, right.y - pixel.y),
                                               std::hypot(down.x - pixel.x, down.y - pixel.y));
            vec2 texCoord = {-1, -1};
            ASSERT_TRUE(pickQuad(quadCamera(c), int(pixel.x), int(pixel.y), WIDTH, HEIGHT, &texCoord));
            EXPECT_NEAR(texCoord.x, p.x, perPixel);
            EXPECT_NEAR(texCoord.y, p.y, perPixel);
        }
    }
}

TEST(QuadPicking, NothingIsPickedOffTheQuad) {
    const Camera start = {{0, 0, -1}, 0, 0};
    vec2 texCoord;
    // Just outside each corner, the window's corners, and past the window.
    const vec2 outside[] = {{-0.01f, -0.01f}, {1.01f, -0.01f}, {-0.01f, 1.01f}, {1.01f, 1.01f}};
    for (const vec2& p : outside) {
        vec2 pixel = project(start, p.x, p.y);
        EXPECT_FALSE(
            pickQuad(quadCamera(start), int(std::floor(pixel.x)), int(std::floor(pixel.y)), WIDTH, HEIGHT, &texCoord))
            << p.x << ", " << p.y;
    }
    EXPECT_FALSE(pickQuad(quadCamera(start), 0, 0, WIDTH, HEIGHT, &texCoord));
    EXPECT_FALSE(pickQuad(quadCamera(start), WIDTH - 1, HEIGHT - 1, WIDTH, HEIGHT, &texCoord));
    // Behind the quad, looking away from it: the ray meets the plane behind the camera.
    const Camera behind = {{0, 0, 1}, 0, 0};
    EXPECT_FALSE(pickQuad(quadCamera(behind), WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT, &texCoord));
    // Looking straight down, at the centre: the ray runs parallel to the plane.
    const Camera down = {{0, 0, -1}, -1.5707964f, 0};
    EXPECT_FALSE(pickQuad(quadCamera(down), WIDTH / 2, HEIGHT / 2, WIDTH, HEIGHT, &texCoord));
    // A window without pixels.
    EXPECT_FALSE(pickQuad(quadCamera(start), 0, 0, 0, 0, &texCoord));
}

TEST(QuadPicking, BlocksOfAnyPictureSize) {
    struct Case {
        vec2 texCoord;
        int width, height, blockX, blockY;
    };
    const Case cases[] = {
        {{0, 0}, 1024, 1024, 0, 0},           {{1, 1}, 1024, 1024, 255, 255},
        {{0.5f, 0.25f}, 1024, 1024, 128, 64}, {{1, 1}, 37, 21, 9, 5},
        {{0.99f, 0.5f}, 37, 21, 9, 2},        {{1, 1}, 1, 2, 0, 0},
        {{0.2f, 0.9f}, 1920, 1080, 96, 243},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        blockAtTexCoord(c.texCoord, c.width, c.height, &x, &y);
        EXPECT_EQ(x, c.blockX) << c.width << " x " << c.height << " at " << c.texCoord.x;
        EXPECT_EQ(y, c.blockY) << c.width << " x " << c.height << " at " << c.texCoord.y;
    }
}

TEST(InspectSettings, RoundTripAndDamagedValues) {
    Config config;
    InspectSettings saved;
    saved.view = VIEW_HEAT_MAP;
    saved.gain = 33;
    saved.metrics = true;
    saved.grid = true;
    saved.zoom = false;
    saved.save(config);
    InspectSettings loaded;
    loaded.load(config);
    EXPECT_EQ(loaded.view, VIEW_HEAT_MAP);
    EXPECT_EQ(loaded.gain, 33);
    EXPECT_TRUE(loaded.metrics);
    EXPECT_TRUE(loaded.grid);
    EXPECT_FALSE(loaded.zoom);

    // A view past the list and a gain out of range, as a hand-edited file may hold.
    config.setInt("InspectView", VIEW_COUNT);
    config.setInt("InspectGain", 1000);
    loaded.load(config);
    EXPECT_EQ(loaded.view, VIEW_COMPRESSED);
    EXPECT_EQ(loaded.gain, MAX_GAIN);
    config.setInt("InspectView", -3);
    config.setInt("InspectGain", 0);
    loaded.load(config);
    EXPECT_EQ(loaded.view, VIEW_COMPRESSED);
    EXPECT_EQ(loaded.gain, MIN_GAIN);
}

// The time and the rate keep their leading digits from a 4096 x 4096
// picture down to one texel: a picture of a block, encoded in half a
// millisecond, showed "0 Mpx/s".
TEST(PassCost, SmallPicturesKeepAFigureOfTheirOwn) {
    struct Case {
        double seconds;
        long texels;
        const char* text;
    };
    const Case cases[] = {
        {0.00284, 1048576, "2.84 ms 369 Mpx/s"},
        {0.180, 4096L * 4096, "180.00 ms 93 Mpx/s"},
        {0.0113, 64 * 1024, "11.30 ms 5.8 Mpx/s"},
        {0.00054, 16, "0.54 ms 30 kpx/s"},
        {0.004, 16, "4.00 ms 4.0 kpx/s"},
        {0.0000312, 1, "0.0312 ms 32 kpx/s"},
        {0.5, 1, "500.00 ms 2.0 px/s"},
        {4, 1, "4000.00 ms 0.25 px/s"},
        {0.001, 999999, "1.00 ms 1000 Mpx/s"},
        {0.001, 999, "1.00 ms 999 kpx/s"},
    };
    for (const Case& c : cases) {
        char text[64];
        formatPassCost(c.seconds, c.texels, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds << " s for " << c.texels;
    }
    // A short buffer holds what fits, ended.
    char shortText[8];
    formatPassCost(0.00054, 16, shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "0.54 ms");
}

TEST(HeatMapScale, TheLegendCountsLevelsInWords) {
    const struct {
        int gain;
        const char* text;
    } cases[] = {{1, "64 levels"}, {8, "8 levels"}, {64, "1 level"}};
    for (const auto& c : cases) {
        char text[32];
        formatHeatMapScale(c.gain, text, sizeof text);
        EXPECT_STREQ(text, c.text) << "gain " << c.gain;
    }
}

}  // namespace
