#pragma once
// The checking mode: what the platform's debug layer would tell a developer.
//
// On in builds without NDEBUG, with VARENNA_GPU_CHECKS set to anything but
// "" or "0" in the environment (read once, at the first question), and from
// the first D3D10CreateDevice1 with D3D10_CREATE_DEVICE_DEBUG on, for the
// rest of the process. In the checking mode:
//   - every refused description, dropped copy and draw that draws nothing
//     writes one line "operation: rule" to standard error;
//   - the OpenGL error state is read after each operation that does work
//     (debugCheckGL in gpu/gl/gl.h); an error is reported and counted.
// Outside it none of this costs more than a test of one flag.

#include "gpu/d3d10_types.h"

bool checkingMode();
void enableCheckingMode();

// In the checking mode, writes "operation: rule" to standard error. Returns
// E_INVALIDARG, so that a refusal reads `return refuse("CreateBuffer", "...")`.
HRESULT refuse(const char* operation, const char* rule);

// The same line for a call that returns nothing and was ignored.
void reportIgnored(const char* operation, const char* rule);
