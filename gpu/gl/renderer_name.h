#pragma once
// The name of the OpenGL implementation devices run on, for the adapter's
// description: the first device made in the process reads GL_RENDERER and
// records it here; the DXGI adapter reports it from then on. A software
// rasterizer is recognised by its name (Mesa's llvmpipe, softpipe and swrast,
// SwiftShader), the only thing OpenGL says about it.

void recordRendererName(const char* name);
// Empty until a device was made.
const char* recordedRendererName();
bool recordedRendererIsSoftware();
