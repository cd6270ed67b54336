#pragma once
// PNG files, through libspng, in both directions.
//
// readPNG is the reader behind Image::loadImage for ".png" (see png.cpp for
// the formats each kind of file becomes and the limits it keeps).
//
// savePNG writes the first level (first face, first slice) of a picture, for
// looking at screenshots and test readbacks with ordinary tools. Formats:
// FORMAT_R8 (grey), FORMAT_RG8 (grey and alpha), FORMAT_RGB8, FORMAT_RGBA8.
// Other formats fail before a file is made; convert() first. Returns false
// with a message for imageLastError().

#include "image/image.h"

bool savePNG(const Image& image, const char* fileName);
