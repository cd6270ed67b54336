/*
 * Casts a ray from the camera through a window pixel to the quad's plane and turns the hit into a
 * texture coordinate, which can then be turned into a block index. pickQuad takes the quad's size
 * from the camera record, so halfSize there must equal the size the quad is drawn with. No state
 * is kept between calls.
 */
#include "demo/quad_picking.h"

#include <algorithm>
#include <cmath>

vec2 quadHalfSize(int width, int height) {
    if (width < 1 || height < 1) return {QUAD_HALF_SIZE, QUAD_HALF_SIZE};
    const float aspect = float(width) / float(height);
    // A 200 x 100 picture has aspect 2 and gives (0.6, 0.3); 100 x 200 gives (0.3, 0.6).
    return aspect >= 1 ? vec2{QUAD_HALF_SIZE, QUAD_HALF_SIZE / aspect} : vec2{QUAD_HALF_SIZE * aspect, QUAD_HALF_SIZE};
}

bool pickQuad(const QuadCamera& camera, int x, int y, int width, int height, vec2* texCoord) {
    if (width < 1 || height < 1) return false;
    // The pixel's centre in normalised device coordinates (y up), then its
    // direction in eye space at depth 1.
    float ndcX = 2 * (float(x) + 0.5f) / float(width) - 1;
    float ndcY = 1 - 2 * (float(y) + 0.5f) / float(height);
    vec3 eye = {ndcX / camera.projection.at(0, 0), ndcY / camera.projection.at(1, 1), 1};
    // The rotation is orthonormal: its transpose takes eye space back to the world.
    const mat4& r = camera.rotation;
    vec3 direction = {r.at(0, 0) * eye.x + r.at(1, 0) * eye.y + r.at(2, 0) * eye.z,
                      r.at(0, 1) * eye.x + r.at(1, 1) * eye.y + r.at(2, 1) * eye.z,
                      r.at(0, 2) * eye.x + r.at(1, 2) * eye.y + r.at(2, 2) * eye.z};
    if (std::fabs(direction.z) < 1e-9f) return false;
    float distance = -camera.position.z / direction.z;
    // A zero distance, with the camera in the plane itself, counts as a miss too.
    if (distance <= 0) return false;
    float px = camera.position.x + distance * direction.x;
    float py = camera.position.y + distance * direction.y;
    const vec2 h = camera.halfSize;
    vec2 uv = {(px + h.x) / (2 * h.x), (h.y - py) / (2 * h.y)};
    // Written as a negated "inside" test so that a NaN coordinate also counts as a miss.
    if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) return false;
    *texCoord = uv;
    return true;
}

void blockAtTexCoord(vec2 texCoord, int width, int height, int* blockX, int* blockY) {
    // Rounding up counts a partial block at the edge: width 10 has 3 blocks. For width 8,
    // coordinate 1 gives 8 / 4 = 2, which the clamp brings back to block 1.
    int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    *blockX = std::max(0, std::min(blocksWide - 1, int(texCoord.x * float(width)) / 4));
    *blockY = std::max(0, std::min(blocksHigh - 1, int(texCoord.y * float(height)) / 4));
}
