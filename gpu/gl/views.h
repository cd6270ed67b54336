#pragma once
// The OpenGL side of views: shader-resource views are OpenGL texture views
// over the resource's storage; output views record what the output merger
// attaches.

#include "gpu/views.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"
#include "gpu/gl/formats.h"

class GLShaderResourceView final : public ID3D10ShaderResourceView1, public GLDeviceChild {
public:
    GLShaderResourceView(GLDevice* device, ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1& desc);
    ~GLShaderResourceView() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetResource(ID3D10Resource** out) override;
    void GetDesc1(D3D10_SHADER_RESOURCE_VIEW_DESC1* out) override { *out = desc; }

    ID3D10Resource* const resource;
    const D3D10_SHADER_RESOURCE_VIEW_DESC1 desc;
    GLuint name = 0;  // the OpenGL texture view
};

// What the output merger attaches: one level of the texture, one slice
// (layer >= 0) or all of them (layer -1, a layered attachment).
struct AttachmentTarget {
    GLuint texture = 0;
    GLint level = 0;
    GLint layer = 0;
    const FormatInfo* format = nullptr;
};

// A render-target or depth-stencil view: the two differ only in their
// description.
template <class Interface, class Desc>
class GLOutputView final : public Interface, public GLDeviceChild {
public:
    GLOutputView(GLDevice* device, ID3D10Resource* viewed, const Desc& description);
    ~GLOutputView() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetResource(ID3D10Resource** out) override {
        resource->AddRef();
        *out = resource;
    }
    void GetDesc(Desc* out) override { *out = desc; }

    ID3D10Resource* const resource;
    const Desc desc;
    AttachmentTarget attachment;
    GLuint ownView = 0;  // a texture view made for a format or slice range the storage lacks
};

using GLRenderTargetView = GLOutputView<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
using GLDepthStencilView = GLOutputView<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;

HRESULT createGLShaderResourceView(GLDevice* device, ID3D10Resource* resource,
                                   const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc, ID3D10ShaderResourceView1** view);
HRESULT createGLRenderTargetView(GLDevice* device, ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                 ID3D10RenderTargetView** view);
HRESULT createGLDepthStencilView(GLDevice* device, ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                 ID3D10DepthStencilView** view);
