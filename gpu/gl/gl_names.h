#pragma once
// The OpenGL scalar types that the graphics layer's object records hold
// (names, enumerations, fences), declared exactly as the OpenGL headers
// declare them, so that the public headers of the layer need no OpenGL
// header: nothing above the layer sees one.

typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef struct __GLsync* GLsync;
