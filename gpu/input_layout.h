#pragma once
// Input layouts: which vertex-buffer slot, offset and format feeds each
// vertex-shader input. Created against an input signature, matched by
// semantic name without regard to case and by semantic index; creation fails
// when an input of the signature has no element, or an element is malformed.
// At draw time the device matches the elements to the bound vertex shader's
// inputs the same way; inputs no element feeds read (0, 0, 0, 1).

#include "gpu/resource.h"

class ID3D10InputLayout : public ID3D10DeviceChild {};
