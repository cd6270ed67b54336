/*
 * Implements the event query as an OpenGL fence and chooses the class for each supported query
 * kind. End places the fence behind the commands issued so far, and GetData polls it through
 * pollGLFence without blocking. The query owns its fence, and the device's context is made current
 * before each use of it.
 */
#include "gpu/gl/query.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/device.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/timestamp_query.h"

GLEventQuery::GLEventQuery(GLDevice* device, const D3D10_QUERY_DESC& description)
    : GLDeviceChild(device), desc(description) {}

GLEventQuery::~GLEventQuery() {
    if (!fence) return;
    device()->makeCurrent();
    glDeleteSync(fence);
}

void GLEventQuery::End() {
    device()->makeCurrent();
    // Ending again replaces the fence, so GetData answers for the latest End.
    if (fence) glDeleteSync(fence);
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

HRESULT GLEventQuery::GetData(void* data, UINT dataSize, UINT flags) {
    if (data && dataSize != sizeof(BOOL)) return E_INVALIDARG;
    // A query never ended has nothing to wait for: Direct3D calls that an
    // invalid call; it is reported so rather than waited on for ever.
    if (!fence) return DXGI_ERROR_INVALID_CALL;
    device()->makeCurrent();
    HRESULT hr = pollGLFence(fence, flags);
    // The caller's data is written only once the fence has passed; on S_FALSE it is left as it
    // was.
    if (hr == S_OK && data) *static_cast<BOOL*>(data) = TRUE;
    return hr;
}

HRESULT pollGLFence(GLsync fence, UINT flags) {
    GLbitfield waitFlags = (flags & D3D10_ASYNC_GETDATA_DONOTFLUSH) ? 0 : GL_SYNC_FLUSH_COMMANDS_BIT;
    // A timeout of 0 makes this a poll. Both an already signalled fence and one signalled during
    // the call end as S_OK.
    GLenum status = glClientWaitSync(fence, waitFlags, 0);
    if (status == GL_WAIT_FAILED) return E_FAIL;
    if (status == GL_TIMEOUT_EXPIRED) return S_FALSE;
    return S_OK;
}

HRESULT createGLQuery(GLDevice* device, const D3D10_QUERY_DESC* desc, ID3D10Query** out, bool timerQueries) {
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateQuery", "no description");
    const UINT kind = desc->Query;
    if (kind != D3D10_QUERY_EVENT && kind != D3D10_QUERY_TIMESTAMP && kind != D3D10_QUERY_TIMESTAMP_DISJOINT)
        return refuse("CreateQuery", "only the event and timestamp queries are provided");
    // The flags defined are for predicates, which none of these kinds is.
    if (desc->MiscFlags) return refuse("CreateQuery", "an event or timestamp query takes no flags");
    // Only the timestamp kind is refused; a disjoint query is still made and told that timers are
    // lacking.
    if (kind == D3D10_QUERY_TIMESTAMP && !timerQueries) {
        refuse("CreateQuery", "the device has no timer queries");
        return DXGI_ERROR_UNSUPPORTED;
    }
    if (!out) return S_FALSE;
    if (kind == D3D10_QUERY_EVENT)
        *out = new GLEventQuery(device, *desc);
    else if (kind == D3D10_QUERY_TIMESTAMP)
        *out = new GLTimestampQuery(device, *desc);
    else
        *out = new GLTimestampDisjointQuery(device, *desc, timerQueries);
    return S_OK;
}
