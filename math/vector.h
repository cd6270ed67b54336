#pragma once
// 32-bit float vectors: plain records with no padding, used as positions,
// directions, texture coordinates and colours (x, y, z, w = red, green, blue,
// alpha). Only the operations the program uses are defined.

struct vec2 {
    float x, y;
};

struct vec3 {
    float x, y, z;
};

struct vec4 {
    float x, y, z, w;
};

static_assert(sizeof(vec2) == 2 * sizeof(float), "vec2 has no padding");
static_assert(sizeof(vec3) == 3 * sizeof(float), "vec3 has no padding");
static_assert(sizeof(vec4) == 4 * sizeof(float), "vec4 has no padding");

inline vec3& operator+=(vec3& a, const vec3& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}

inline vec3 operator*(const vec3& v, float s) { return vec3{v.x * s, v.y * s, v.z * s}; }

inline vec4 operator+(const vec4& a, const vec4& b) { return vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

inline vec4 operator*(const vec4& v, float s) { return vec4{v.x * s, v.y * s, v.z * s, v.w * s}; }

inline float squaredLength(const vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The direction of v: v * (1 / sqrt(squared length)). A zero vector has no
// direction and is returned unchanged.
vec3 normalize(const vec3& v);
