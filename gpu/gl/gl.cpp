/*
 * Clears pending OpenGL errors and hands back the first. debugCheckGL relies on takeGLError but
 * asks for errors only in the checking mode, where it also prints and counts one report per call,
 * however many errors were pending.
 */
#include "gpu/gl/gl.h"

#include "gpu/gl/checking.h"

#include <cstdio>

GLenum takeGLError() {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return first;
    // A lost context reports errors for ever; stop after a bounded number.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
    return first;
}

namespace {
unsigned reportedErrors = 0;
}

GLenum debugCheckGL(const char* where) {
    if (!checkingMode()) return GL_NO_ERROR;
    GLenum error = takeGLError();
    if (error != GL_NO_ERROR) {
        ++reportedErrors;
        std::fprintf(stderr, "OpenGL error 0x%04x after %s\n", error, where);
    }
    return error;
}

unsigned debugGLErrorsReported() { return reportedErrors; }
