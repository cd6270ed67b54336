#include "gpu/gl/query.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/device.h"

GLEventQuery::GLEventQuery(GLDevice* device, const D3D10_QUERY_DESC& description)
    : GLDeviceChild(device), desc(description) {}

GLEventQuery::~GLEventQuery() {
    if (!fence) return;
    device()->makeCurrent();
    glDeleteSync(fence);
}

void GLEventQuery::End() {
    device()->makeCurrent();
    if (fence) glDeleteSync(fence);
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

HRESULT GLEventQuery::GetData(void* data, UINT dataSize, UINT flags) {
    if (data && dataSize != sizeof(BOOL)) return E_INVALIDARG;
    // A query never ended has nothing to wait for: Direct3D calls that an
    // invalid call; it is reported so rather than waited on for ever.
    if (!fence) return DXGI_ERROR_INVALID_CALL;
    device()->makeCurrent();
    GLbitfield waitFlags = (flags & D3D10_ASYNC_GETDATA_DONOTFLUSH) ? 0 : GL_SYNC_FLUSH_COMMANDS_BIT;
    GLenum status = glClientWaitSync(fence, waitFlags, 0);
    if (status == GL_WAIT_FAILED) return E_FAIL;
    if (status == GL_TIMEOUT_EXPIRED) return S_FALSE;
    if (data) *static_cast<BOOL*>(data) = TRUE;
    return S_OK;
}

HRESULT createGLQuery(GLDevice* device, const D3D10_QUERY_DESC* desc, ID3D10Query** out) {
    if (out) *out = nullptr;
    if (!desc) return refuse("CreateQuery", "no description");
    if (desc->Query != D3D10_QUERY_EVENT) return refuse("CreateQuery", "only the event query is provided");
    if (desc->MiscFlags) return refuse("CreateQuery", "an event query takes no flags");
    if (!out) return S_FALSE;
    *out = new GLEventQuery(device, *desc);
    return S_OK;
}
