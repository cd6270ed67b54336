#pragma once
// The row-major 4 x 4 float matrix acting on column vectors:
// element (r, c) is rows[r] component c, at float index 4r + c;
// (M v)_r = sum_c M(r, c) v_c; a translation sits in the fourth column, and a
// product A * B applies B first. Handed to a shader, the 16 floats go in
// memory order, row 0 first.
//
// Precision: sines and cosines are taken in double precision of the float
// angle, every stored element is a float, and the two depth terms of the
// projection are computed in double precision and rounded once.

#include "math/vector.h"

struct mat4 {
    vec4 rows[4];

    mat4() = default;
    // The arguments fill row 0 (four values), then rows 1, 2 and 3.
    mat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20, float m21,
         float m22, float m23, float m30, float m31, float m32, float m33);

    float& at(int r, int c) { return (&rows[r].x)[c]; }
    float at(int r, int c) const { return (&rows[r].x)[c]; }
};

static_assert(sizeof(mat4) == 16 * sizeof(float), "mat4 is 16 packed floats");

mat4 operator*(const mat4& a, const mat4& b);
vec4 operator*(const mat4& m, const vec4& v);

mat4 identity4();
mat4 translation(const vec3& v);
// Rx(a) * Ry(b): pitch a about x, then yaw b about y.
mat4 pitchYawRotation(float a, float b);
// fov: horizontal field of view in radians; clip w = eye-space z (the camera
// looks along +z); clip z / w runs from -1 at zNear to +1 at zFar.
mat4 perspectiveProjection(float fov, int width, int height, float zNear, float zFar);
// Maps the -1 ... +1 depth of perspectiveProjection to 0 ... 1.
mat4 toZeroOneDepth(const mat4& p);
