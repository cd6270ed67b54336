#pragma once
// Writing a picture as a PNG file, for looking at screenshots and test
// readbacks with ordinary tools. Only the first level (first face, first
// slice) is written.
//
// Formats: FORMAT_R8 (grey), FORMAT_RG8 (grey and alpha),
// FORMAT_RGB8, FORMAT_RGBA8. Other formats fail before a file is made;
// convert() first. Returns false with a message for imageLastError().

#include "image/image.h"

bool savePNG(const Image &image, const char *fileName);
