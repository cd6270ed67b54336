/*
 * Checks the matrix and vector operations against values worked out by hand or by a second
 * formula. Matrices are stored row by row and multiply column vectors, so a translation sits in
 * the fourth column and the right operand of a product acts first. Results that involve rounding
 * are compared within a tolerance, the others exactly.
 */
#include "math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The comparison is exact, though 0 and -0 count as equal, so a negated zero sine in a rotation
// still matches the identity.
void expectSame(const mat4& a, const mat4& b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(a.at(r, c), b.at(r, c)) << "element " << r << "," << c;
}

TEST(Matrix, ConstructorFillsRowsInMemoryOrder) {
    mat4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    float floats[16];
    std::memcpy(floats, &m, sizeof(floats));
    for (int i = 0; i < 16; i++) EXPECT_EQ(floats[i], float(i));
    // Row 2, column 3 is float number 2 * 4 + 3 = 11 in memory.
    EXPECT_EQ(m.at(2, 3), 11.0f);
}

TEST(Matrix, IdentityCases) {
    expectSame(pitchYawRotation(0, 0), identity4());
    expectSame(translation(vec3{0, 0, 0}), identity4());
    mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    expectSame(m * identity4(), m);
    expectSame(identity4() * m, m);
}

TEST(Matrix, ProductAppliesRightOperandFirst) {
    // Rotating then translating: the product T * R takes a point through R first.
    mat4 t = translation(vec3{10, 20, 30});
    mat4 r = pitchYawRotation(0, 1.5707963f);  // quarter turn about y
    // In the opposite order the point would first move to (11, 20, 30) and then turn to x near
    // -30, so the check on x tells the two orders apart.
    vec4 p = (t * r) * vec4{1, 0, 0, 1};
    vec4 expected = t * (r * vec4{1, 0, 0, 1});
    EXPECT_NEAR(p.x, expected.x, 1e-5f);
    EXPECT_NEAR(p.y, expected.y, 1e-5f);
    EXPECT_NEAR(p.z, expected.z, 1e-5f);
    // The quarter turn maps +x to +z: (cos b, 0, -sin b) is row 0, so x' = 0, z' = sin b.
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.z, 31.0f, 1e-5f);
}

TEST(Matrix, TranslationInFourthColumn) {
    vec4 p = translation(vec3{1, 2, 3}) * vec4{10, 20, 30, 1};
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.y, 22.0f);
    EXPECT_EQ(p.z, 33.0f);
    EXPECT_EQ(p.w, 1.0f);
}

TEST(Matrix, PitchYawRowsAreTheCameraBasis) {
    float wx = 0.3f, wy = -1.1f;
    // The angles are passed negated, which flips the sine terms: row 0 is (cos b, 0, -sin b), and
    // b = -wy makes it (cY, 0, sY).
    mat4 m = pitchYawRotation(-wx, -wy);
    float cX = std::cos(wx), sX = std::sin(wx), cY = std::cos(wy), sY = std::sin(wy);
    struct {
        int row;
        vec3 expected;
    } rows[] = {
        {0, {cY, 0, sY}},               // side
        {1, {-sX * sY, cX, sX * cY}},   // up
        {2, {-cX * sY, -sX, cX * cY}},  // forward
    };
    for (auto& row : rows) {
        EXPECT_NEAR(m.at(row.row, 0), row.expected.x, 1e-6f) << "row " << row.row;
        EXPECT_NEAR(m.at(row.row, 1), row.expected.y, 1e-6f) << "row " << row.row;
        EXPECT_NEAR(m.at(row.row, 2), row.expected.z, 1e-6f) << "row " << row.row;
        EXPECT_EQ(m.at(row.row, 3), 0.0f);
    }
}

TEST(Matrix, DemoProjection) {
    mat4 p = perspectiveProjection(1.5f, 640, 480, 0.001f, 10.0f);
    // The angle spans the width: 1 / tan(0.75) is about 1.0734, and the vertical scale is that
    // times 640 / 480, about 1.4312.
    EXPECT_NEAR(p.at(0, 0), 1.0734f, 1e-4f);
    EXPECT_NEAR(p.at(1, 1), 1.4312f, 1e-4f);
    // The depth terms, computed in double precision and rounded once.
    EXPECT_EQ(p.at(2, 2), float((10.0 + double(0.001f)) / (10.0 - double(0.001f))));
    // Widening 0.001f keeps the rounding the float argument already has, so exact equality can
    // hold; the double literal 0.001 is a slightly different number.
    EXPECT_EQ(p.at(2, 3), float(-2.0 * 10.0 * double(0.001f) / (10.0 - double(0.001f))));
    EXPECT_NEAR(p.at(2, 2), 1.00020003f, 1e-7f);
    EXPECT_NEAR(p.at(2, 3), -0.00200020010f, 1e-10f);
    EXPECT_EQ(p.at(3, 2), 1.0f);
    EXPECT_EQ(p.at(3, 3), 0.0f);
}

TEST(Matrix, ZeroOneDepthAtNearAndFar) {
    // Before the conversion, depth after the divide runs from -1 at the near plane to 1 at the far
    // plane.
    mat4 p = toZeroOneDepth(perspectiveProjection(1.5f, 640, 480, 0.001f, 10.0f));
    struct {
        float z;
        float depth;
    } cases[] = {{0.001f, 0.0f}, {10.0f, 1.0f}};
    for (auto& c : cases) {
        vec4 clip = p * vec4{0, 0, c.z, 1};
        EXPECT_NEAR(clip.z / clip.w, c.depth, 1e-5f) << "eye z " << c.z;
        // The bottom row is (0, 0, 1, 0), so w carries the eye depth for the perspective divide.
        EXPECT_EQ(clip.w, c.z);
    }
}

TEST(Vector, ArithmeticAndNormalize) {
    vec3 a{1, 2, 3};
    a += vec3{1, 1, 1};
    EXPECT_EQ(a.x, 2.0f);
    EXPECT_EQ(a.z, 4.0f);
    vec3 scaled = a * 0.5f;
    EXPECT_EQ(scaled.y, 1.5f);
    vec4 sum = vec4{1, 2, 3, 4} + vec4{4, 3, 2, 1};
    EXPECT_EQ(sum.w, 5.0f);
    EXPECT_EQ((vec4{1, 2, 3, 4} * 2.0f).z, 6.0f);
    // 4 + 9 + 36 = 49, with no square root taken.
    EXPECT_EQ(squaredLength(vec3{2, 3, 6}), 49.0f);
    vec3 n = normalize(vec3{0, 3, 4});
    EXPECT_NEAR(n.y, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    // A zero vector has no direction, and dividing by its length would give NaN, so normalize must
    // return zero instead.
    vec3 zero = normalize(vec3{0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

}  // namespace
