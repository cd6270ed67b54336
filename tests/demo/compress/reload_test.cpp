// The pass's encoders compiled again and again, as the demo does when
// compress.shd is saved while it runs: the renderer keeps no encoder that
// nobody uses, whether a compile succeeds, or fails for one encoder only.

#include "gpu/device.h"
#include "host/app_services.h"
#include "tools/bc1_reference/headless_pass.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A small encoder file; `plainBody` is the fragment shader's body without
// USE_LEAST_SQUARES, so that a broken one leaves the least-squares encoder
// compiling alone.
std::string encoderFile(const char* plainBody) {
    return std::string(
               "Texture2D Tex;\n"
               "[Vertex shader]\n"
               "float4 main(uint id : SV_VertexID) : SV_Position {\n"
               "    float2 corner = float2((id << 1) & 2, id & 2);\n"
               "    return float4(corner.x * 2 - 1, 1 - corner.y * 2, 0, 1);\n"
               "}\n"
               "[Fragment shader]\n"
               "uint2 main(float4 position : SV_Position) : SV_Target {\n"
               "#ifdef USE_LEAST_SQUARES\n"
               "    return uint2(Tex.Load(int3(position.xy, 0)).r * 31, 1);\n"
               "#else\n") +
           plainBody +
           "\n#endif\n"
           "}\n";
}

const char* const GOOD_PLAIN = "    return uint2(2, 0);";
const char* const BROKEN_PLAIN = "    return undefinedThing;";

// Every object of the device holds a reference on it.
UINT referencesOf(ID3D10Device1* device) {
    device->AddRef();
    return device->Release();
}

class EncoderReload : public ::testing::Test {
protected:
    void SetUp() override {
        const char* folder = std::getenv("TMPDIR");
        fileName = std::string(folder ? folder : "/tmp") + "/encoder_reload_" + std::to_string(getpid()) + ".shd";
        write(GOOD_PLAIN);
        std::string error;
        ASSERT_TRUE(headless.open(fileName.c_str(), &error)) << error;
    }
    void TearDown() override { std::remove(fileName.c_str()); }

    void write(const char* plainBody) { std::ofstream(fileName) << encoderFile(plainBody); }
    // loadEncoders with the renderer's messages kept off the screen.
    bool reload() {
        ErrorMessageCapture capture;
        return headless.pass()->loadEncoders(fileName.c_str());
    }

    HeadlessPass headless;
    std::string fileName;
};

TEST_F(EncoderReload, ReloadsKeepNoDeviceObjectsOfTheShadersTheyReplace) {
    CompressPass* pass = headless.pass();
    ASSERT_TRUE(reload());
    const UINT objects = referencesOf(headless.device());
    for (int save = 0; save < 6; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        // Every other save breaks the plain encoder: the least-squares one
        // compiles, and must not stay behind unused.
        const bool broken = save % 2 == 1;
        write(broken ? BROKEN_PLAIN : GOOD_PLAIN);
        const ShaderID before[ENCODER_COUNT] = {pass->encoderShader(ENCODER_LEAST_SQUARES),
                                                pass->encoderShader(ENCODER_PLAIN)};
        EXPECT_EQ(reload(), !broken);
        if (broken) {
            EXPECT_EQ(pass->encoderShader(ENCODER_LEAST_SQUARES), before[ENCODER_LEAST_SQUARES]);
            EXPECT_EQ(pass->encoderShader(ENCODER_PLAIN), before[ENCODER_PLAIN]);
        }
        EXPECT_EQ(referencesOf(headless.device()), objects);
    }

    // The encoders in use still encode: a flat red block.
    Picture red(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* t = red.at(x, y);
            t[0] = 255, t[1] = t[2] = 0, t[3] = 255;
        }
    std::vector<uint8_t> blocks;
    std::string error;
    ASSERT_TRUE(headless.setPicture(red, &error)) << error;
    ASSERT_TRUE(headless.encode(ENCODER_LEAST_SQUARES, &blocks, &error)) << error;
    ASSERT_EQ(blocks.size(), BC1_BLOCK_BYTES);
    EXPECT_EQ(blocks[0], 31);
    ASSERT_TRUE(headless.encode(ENCODER_PLAIN, &blocks, &error)) << error;
    EXPECT_EQ(blocks[0], 2);
}

}  // namespace
