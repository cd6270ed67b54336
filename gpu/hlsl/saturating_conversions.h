#pragma once
// Float-to-integer conversions as the platform defines them: the value is
// truncated toward zero, NaN gives 0, and a value beyond the integer's range
// gives the nearest end of it (int(3e9) is 0x7FFFFFFF, uint(-3.5) is 0,
// uint(1e10) is 0xFFFFFFFF). OpenGL leaves all of these undefined, so every
// conversion of the SPIR-V is rewritten, before translation, into one that
// clamps first and picks the platform's result for the edge cases.

#include <cstdint>
#include <vector>

// Rewrites every 32-bit OpConvertFToS and OpConvertFToU of a module in
// place. False, with the module untouched, when it is not a module this
// reads (nothing the front end makes).
bool saturateFloatToIntConversions(std::vector<uint32_t>& spirv);
