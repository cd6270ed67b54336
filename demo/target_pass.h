#pragma once
// TargetPass: the way every small pass of the inspection tools draws, one
// triangle over a whole colour target with the pass's own shader, no culling
// and no depth test (the shaders' vertex stage makes the triangle from the
// vertex index: (-1, 1), (3, 1), (-1, -3) in clip space).
//
// Use: makeStates once per device life; per pass begin(target, shader), the
// shader's constants and textures, draw(). The back buffer is the caller's
// to bind again.

#include "renderer/renderer.h"

class TargetPass {
public:
    bool makeStates(Renderer* renderer);
    // Binds the target first: binding a target unselects every texture, so
    // the textures are selected after this.
    void begin(TextureID target, ShaderID shader);
    void draw();

private:
    Renderer* renderer = nullptr;
    RasterizerStateID cullNone = ID_NONE;
    DepthStateID noDepthTest = ID_NONE;
};
