/*
 * Builds the rotation, translation and projection matrices and multiplies them with each other and
 * with vectors. Each function returns a new value and leaves its arguments alone, so a transform
 * is composed by chaining products, the rightmost acting first.
 */
#include "math/matrix.h"

#include <cmath>

vec3 normalize(const vec3& v) {
    float lengthSquared = squaredLength(v);
    // A zero vector fails this test and comes back unchanged, which avoids dividing by zero.
    if (lengthSquared > 0) return v * (1.0f / std::sqrt(lengthSquared));
    return v;
}

mat4::mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
           float m22, float m23, float m30, float m31, float m32, float m33)
    : rows{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

mat4 operator*(const mat4& a, const mat4& b) {
    mat4 product;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += a.at(r, k) * b.at(k, c);
            product.at(r, c) = sum;
        }
    }
    return product;
}

vec4 operator*(const mat4& m, const vec4& v) {
    float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int r = 0; r < 4; r++) {
        out[r] = 0;
        for (int c = 0; c < 4; c++) out[r] += m.at(r, c) * in[c];
    }
    return vec4{out[0], out[1], out[2], out[3]};
}

mat4 identity4() { return mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

mat4 translation(const vec3& v) { return mat4(1, 0, 0, v.x, 0, 1, 0, v.y, 0, 0, 1, v.z, 0, 0, 0, 1); }

mat4 pitchYawRotation(float a, float b) {
    float sinA = float(std::sin(double(a))), cosA = float(std::cos(double(a)));
    float sinB = float(std::sin(double(b))), cosB = float(std::cos(double(b)));
    // With a = 0 and b = 90 degrees, the third column shows +z turning to -x.
    return mat4(cosB, 0, -sinB, 0, -sinA * sinB, cosA, -sinA * cosB, 0, cosA * sinB, sinA, cosA * cosB, 0, 0, 0, 0, 1);
}

mat4 perspectiveProjection(float fov, int width, int height, float zNear, float zFar) {
    double halfFov = double(fov) * 0.5;
    float f = float(std::cos(halfFov) / std::sin(halfFov));
    double n = zNear, fa = zFar;
    float depthScale = float((fa + n) / (fa - n));
    float depthOffset = float(-2.0 * fa * n / (fa - n));
    // The width / height factor keeps pixels square. With zNear = 1 and zFar = 3 the depth terms
    // are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 / 3 = 1. The two distances must differ.
    return mat4(f, 0, 0, 0, 0, f * float(width) / float(height), 0, 0, 0, 0, depthScale, depthOffset, 0, 0, 1, 0);
}

mat4 toZeroOneDepth(const mat4& p) {
    mat4 m = p;
    // Row 3 yields w, so the new depth is (z + w) / 2, and after division by w it is (z / w + 1) /
    // 2.
    m.rows[2] = (p.rows[2] + p.rows[3]) * 0.5f;
    return m;
}
