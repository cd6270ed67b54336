#pragma once
// The OpenGL 4.5 core interface as the graphics layer uses it: the core
// prototypes (libOpenGL exports every core entry point, so nothing is loaded
// by hand) and the few extension values core does not name.
//
// Only files of gpu/ include this header.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

// EXT_disjoint_timer_query's flag: set when timestamps may not be compared
// (the clock changed), cleared by reading it.
#ifndef GL_GPU_DISJOINT_EXT
#define GL_GPU_DISJOINT_EXT 0x8FBB
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT 0x8C4D
#endif
#ifndef GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT 0x8C4E
#endif
#ifndef GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT
#define GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT 0x8C4F
#endif

// In the checking mode (gpu/gl/checking.h), reports (to standard error) and
// clears any OpenGL error pending after the operation named by `where`.
// Returns the first error found, GL_NO_ERROR when there was none. Outside the
// checking mode it does not query.
GLenum debugCheckGL(const char* where);

// How many errors debugCheckGL has reported so far (always 0 outside the
// checking mode, where the error stays pending instead): lets tests see
// errors that the check has already cleared.
unsigned debugGLErrorsReported();

// Clears every pending OpenGL error and returns the first (GL_NO_ERROR when
// none). Creation paths use it, in every build, to turn a refusal of OpenGL
// into a failure result.
GLenum takeGLError();
