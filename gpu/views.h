#pragma once
// Views: how a shader, the output merger or a clear sees a texture.
//
// A view holds a reference to its resource. Shader-resource views are
// OpenGL texture views (their own target, format, levels and slices over the
// resource's storage); render-target and depth-stencil views name one level
// and one slice, or every slice, of a 2D texture. A view description may be
// null: the view then covers the whole resource in the resource's own format
// (a typeless resource needs a description).

#include "gpu/formats.h"
#include "gpu/resource.h"

class GLTexture;

class ID3D10View : public ID3D10DeviceChild {
public:
    virtual void GetResource(ID3D10Resource** resource) = 0;
};

class ID3D10ShaderResourceView : public ID3D10View {};

class ID3D10ShaderResourceView1 : public ID3D10ShaderResourceView {
public:
    virtual void GetDesc1(D3D10_SHADER_RESOURCE_VIEW_DESC1* desc) = 0;
};

class ID3D10RenderTargetView : public ID3D10View {
public:
    virtual void GetDesc(D3D10_RENDER_TARGET_VIEW_DESC* desc) = 0;
};

class ID3D10DepthStencilView : public ID3D10View {
public:
    virtual void GetDesc(D3D10_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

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
