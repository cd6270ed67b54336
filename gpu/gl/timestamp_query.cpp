/*
 * Timestamps and disjoint intervals are handed to OpenGL by End and collected later by polling
 * GetData, which returns S_FALSE until the GPU has got that far. The disjoint query runs Begin,
 * End, GetData in that order; the timestamp query needs only End. In both, a zero handle (query or
 * fence) means nothing was ended yet, and GetData then answers DXGI_ERROR_INVALID_CALL.
 */
#include "gpu/gl/timestamp_query.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/device.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/query.h"

GLTimestampQuery::GLTimestampQuery(GLDevice* device, const D3D10_QUERY_DESC& description)
    : GLDeviceChild(device), desc(description) {}

GLTimestampQuery::~GLTimestampQuery() {
    if (!query) return;
    device()->makeCurrent();
    glDeleteQueries(1, &query);
}

void GLTimestampQuery::Begin() { reportIgnored("Begin", "a timestamp query has an End only"); }

void GLTimestampQuery::End() {
    device()->makeCurrent();
    if (!query) glCreateQueries(GL_TIMESTAMP, 1, &query);
    // A second End before the first result was read replaces it, as a
    // Direct3D query issued again does.
    glQueryCounter(query, GL_TIMESTAMP);
    debugCheckGL("End (timestamp query)");
}

HRESULT GLTimestampQuery::GetData(void* data, UINT dataSize, UINT flags) {
    // The size is checked only when there is a buffer; with null data the call merely asks whether
    // the result is ready.
    if (data && dataSize != sizeof(UINT64)) return E_INVALIDARG;
    if (!query) return DXGI_ERROR_INVALID_CALL;
    device()->makeCurrent();
    GLint available = 0;
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        // Unless the caller forbids it, the commands are flushed, so that a caller polling in a
        // loop does not wait on a query still sitting in the command buffer.
        if (!(flags & D3D10_ASYNC_GETDATA_DONOTFLUSH)) glFlush();
        return S_FALSE;
    }
    GLuint64 time = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &time);
    if (debugCheckGL("GetData (timestamp query)") != GL_NO_ERROR) return E_FAIL;
    if (data) *static_cast<UINT64*>(data) = time;
    return S_OK;
}

GLTimestampDisjointQuery::GLTimestampDisjointQuery(GLDevice* device, const D3D10_QUERY_DESC& description, bool canTime)
    : GLDeviceChild(device), desc(description), timerQueries(canTime) {}

GLTimestampDisjointQuery::~GLTimestampDisjointQuery() {
    if (!fence) return;
    device()->makeCurrent();
    glDeleteSync(fence);
}

void GLTimestampDisjointQuery::Begin() {
    device()->makeCurrent();
    // Dropping the old fence makes GetData fail until the next End, and lets End store a new one
    // without leaking this one.
    if (fence) glDeleteSync(fence);
    fence = nullptr;
    begun = true;
    decided = false;
    // Reading the flag clears it, so that only what happens from here on
    // counts.
    if (device()->disjointFlagSupported()) {
        GLint flag = 0;
        glGetIntegerv(GL_GPU_DISJOINT_EXT, &flag);
    }
}

void GLTimestampDisjointQuery::End() {
    if (!begun) {
        reportIgnored("End", "a disjoint query that was not begun");
        return;
    }
    device()->makeCurrent();
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    begun = false;
}

HRESULT GLTimestampDisjointQuery::GetData(void* data, UINT dataSize, UINT flags) {
    if (data && dataSize != sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT)) return E_INVALIDARG;
    if (!fence) return DXGI_ERROR_INVALID_CALL;  // never ended, or begun again
    device()->makeCurrent();
    HRESULT hr = pollGLFence(fence, flags);
    if (hr != S_OK) return hr;
    if (!decided) {
        GLint flag = 0;
        if (timerQueries && device()->disjointFlagSupported()) glGetIntegerv(GL_GPU_DISJOINT_EXT, &flag);
        // This parses as (!timerQueries || flag) ? TRUE : FALSE, so a device without the disjoint
        // flag but with timer queries reports FALSE.
        disjoint = !timerQueries || flag ? TRUE : FALSE;
        decided = true;
    }
    if (data) {
        auto* out = static_cast<D3D10_QUERY_DATA_TIMESTAMP_DISJOINT*>(data);
        out->Frequency = 1000000000u;
        out->Disjoint = disjoint;
    }
    return S_OK;
}
