#pragma once
// Views: how a shader, the output merger or a clear sees a texture.
//
// A view holds a reference to its resource. Shader-resource views have their
// own dimension, format, levels and slices over the resource's storage;
// render-target and depth-stencil views name one level
// and one slice, or every slice, of a 2D texture. A view description may be
// null: the view then covers the whole resource in the resource's own format
// (a typeless resource needs a description).

#include "gpu/resource.h"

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
