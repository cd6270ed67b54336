#pragma once
// Which point of the picture's quad lies under a pixel of the window: the
// ray from the camera through the pixel's centre meets the plane z = 0,
// where the quad is a rectangle of half sizes (hx, hy) centred on the z axis
// (as viewTex.shd draws it; a square of side 2 QUAD_HALF_SIZE unless the
// picture's aspect makes one side shorter), texture coordinate (0, 0) at its
// top-left corner (-hx, +hy) and (1, 1) at its bottom-right (+hx, -hy).

#include "math/matrix.h"
#include "math/vector.h"

constexpr float QUAD_HALF_SIZE = 0.6f;

// The quad's half sizes for a width x height picture: the longer side's
// half is QUAD_HALF_SIZE, the picture's aspect gives the other.
vec2 quadHalfSize(int width, int height);

struct QuadCamera {
    mat4 projection;  // a symmetric perspective projection (w = eye-space z)
    mat4 rotation;    // the view's rotation: view = rotation * translation(-position)
    vec3 position;
    vec2 halfSize = {QUAD_HALF_SIZE, QUAD_HALF_SIZE};  // the quad's (hx, hy)
};

// True with the texture coordinate (both in [0, 1]) when the ray through
// pixel (x, y) of a width x height window (y down) meets the quad in front
// of the camera; false when it misses, runs parallel to the plane or meets
// it behind the camera.
bool pickQuad(const QuadCamera& camera, int x, int y, int width, int height, vec2* texCoord);

// The 4 x 4 block of a width x height picture at a texture coordinate
// in [0, 1]; the last block where the coordinate is 1.
void blockAtTexCoord(vec2 texCoord, int width, int height, int* blockX, int* blockY);
