/*
 * Turns Direct3D view descriptions into OpenGL texture names that can be sampled or attached to a
 * framebuffer. Each create function clears the output pointer, finds the texture behind the
 * resource, checks binding, format, dimension, levels and slices, and constructs the view object
 * only once everything has passed, so a refusal leaves no object and no reference behind.
 * Shader-resource views get an OpenGL texture view of their own; render-target and depth-stencil
 * views share one template and borrow the texture's own name where they can. A view holds a
 * reference on its resource until it is destroyed.
 */
#include "gpu/gl/views.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/device.h"
#include "gpu/gl/texture.h"

namespace {

// The formats of a family without a type of its own, which a view names.
bool isTypeless(UINT format) {
    // DXGI_FORMAT_R24_UNORM_X8_TYPELESS is left out on purpose of the check: it has a typed
    // channel, and viewFormat accepts it as a way to read D24S8 storage.
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_TYPELESS:
    case DXGI_FORMAT_R32G32B32_TYPELESS:
    case DXGI_FORMAT_R16G16B16A16_TYPELESS:
    case DXGI_FORMAT_R32G32_TYPELESS:
    case DXGI_FORMAT_R32G8X24_TYPELESS:
    case DXGI_FORMAT_R10G10B10A2_TYPELESS:
    case DXGI_FORMAT_R8G8B8A8_TYPELESS:
    case DXGI_FORMAT_R16G16_TYPELESS:
    case DXGI_FORMAT_R32_TYPELESS:
    case DXGI_FORMAT_R24G8_TYPELESS:
    case DXGI_FORMAT_R8G8_TYPELESS:
    case DXGI_FORMAT_R16_TYPELESS:
    case DXGI_FORMAT_R8_TYPELESS:
    case DXGI_FORMAT_BC1_TYPELESS:
    case DXGI_FORMAT_BC2_TYPELESS:
    case DXGI_FORMAT_BC3_TYPELESS:
    case DXGI_FORMAT_BC4_TYPELESS:
    case DXGI_FORMAT_BC5_TYPELESS: return true;
    default: return false;
    }
}

// The format a view of `texture` reads or writes as, or null when the view
// format cannot reinterpret the storage (a different texel size, or a colour
// view of depth storage).
const FormatInfo* viewFormat(const GLTexture& texture, UINT format) {
    // An unknown format means the texture's own, which only works if that one is typed. A typeless
    // texture gives no hint how to read its bits, so the result is null.
    if (format == DXGI_FORMAT_UNKNOWN) {
        if (isTypeless(texture.shape.format)) return nullptr;
        format = texture.shape.format;
    }
    const FormatInfo* storage = texture.storage;
    if (storage->kind == FORMAT_KIND_DEPTH) {
        // Depth storage is read as itself: its depth in the red channel.
        switch (storage->format) {
        case DXGI_FORMAT_D24_UNORM_S8_UINT:
            return format == DXGI_FORMAT_D24_UNORM_S8_UINT || format == DXGI_FORMAT_R24_UNORM_X8_TYPELESS ? storage
                                                                                                          : nullptr;
        case DXGI_FORMAT_D16_UNORM:
            return format == DXGI_FORMAT_D16_UNORM || format == DXGI_FORMAT_R16_UNORM ? storage : nullptr;
        case DXGI_FORMAT_D32_FLOAT:
            return format == DXGI_FORMAT_D32_FLOAT || format == DXGI_FORMAT_R32_FLOAT ? storage : nullptr;
        default: return nullptr;
        }
    }
    // From here on the storage is colour. The view needs a format that OpenGL has an internal
    // format for, and the same texel or block size and compression as the storage, because
    // glTextureView reinterprets the bits without converting them. For example, R32_FLOAT can view
    // an R8G8B8A8_TYPELESS texture only because both take 4 bytes; on a texture created as
    // R8G8B8A8_UNORM the next check refuses it.
    const FormatInfo* view = lookupFormat(format);
    if (!view || !view->internalFormat || view->kind == FORMAT_KIND_DEPTH) return nullptr;
    if (view->bytes != storage->bytes || view->compressed != storage->compressed) return nullptr;
    // Typed storage is only reinterpreted when it was created typeless.
    if (view->internalFormat != storage->internalFormat && !isTypeless(texture.shape.format)) return nullptr;
    return view;
}

// Returns a new texture name that shares the storage of `texture`, or 0 if OpenGL refuses. The
// caller owns the name and must delete it. Levels and layers count from the start of the storage,
// while inside the view they start again at 0.
GLuint makeTextureView(const GLTexture& texture, GLenum target, GLenum internalFormat, UINT firstLevel, UINT levels,
                       UINT firstLayer, UINT layers) {
    // Takes any error left by earlier calls, so that the check below judges only the view's
    // creation.
    takeGLError();
    GLuint view = 0;
    // glTextureView demands a name that has no target yet, so the name comes from glGenTextures;
    // glCreateTextures would already give it one.
    glGenTextures(1, &view);
    glTextureView(view, target, texture.name, internalFormat, firstLevel, levels, firstLayer, layers);
    if (takeGLError() != GL_NO_ERROR) {
        glDeleteTextures(1, &view);
        return 0;
    }
    return view;
}

// The part of the storage a view covers. The defaults, one level and one layer from 0, stay in
// force wherever a path does not resolve levels or layers, as with multisampled views.
struct Range {
    UINT firstLevel = 0, levels = 1, firstLayer = 0, layers = 1;
};

// Checks a level range and writes it to `range`, which stays untouched on failure. A count of
// UINT(-1) means all levels from mostDetailed down: with 10 levels and mostDetailed 3 it becomes
// 7.
bool resolveLevels(const TextureShape& shape, UINT mostDetailed, UINT count, Range& range) {
    if (mostDetailed >= shape.mipLevels) return false;
    if (count == UINT(-1)) count = shape.mipLevels - mostDetailed;
    if (count == 0 || mostDetailed + count > shape.mipLevels) return false;
    range.firstLevel = mostDetailed, range.levels = count;
    return true;
}

bool resolveLayers(const TextureShape& shape, UINT first, UINT count, Range& range) {
    // Comparing with what remains after `first`, instead of adding first and count, keeps a huge
    // count from wrapping round. With 6 slices, first 4 and count 3 fail, as only 2 remain. The
    // subtraction relies on first < arraySize, which is tested before it.
    if (count == 0 || first >= shape.arraySize || count > shape.arraySize - first) return false;
    range.firstLayer = first, range.layers = count;
    return true;
}

// Fills in the default view of a whole resource.
D3D10_SHADER_RESOURCE_VIEW_DESC1 defaultSRV(const TextureShape& s) {
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d = {};
    d.Format = s.format;
    switch (s.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        d.ViewDimension = s.arraySize > 1 ? D3D10_1_SRV_DIMENSION_TEXTURE1DARRAY : D3D10_1_SRV_DIMENSION_TEXTURE1D;
        // The array member is filled even for a plain 1D view: its first two fields, the top level
        // and the level count, lie where Texture1D has them. The 2D and cube cases below rely on
        // the same layout.
        d.Texture1DArray = {0, s.mipLevels, 0, s.arraySize};
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        d.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE3D;
        d.Texture3D = {0, s.mipLevels};
        break;
    default:
        if (s.samples > 1) {
            d.ViewDimension =
                s.arraySize > 1 ? D3D10_1_SRV_DIMENSION_TEXTURE2DMSARRAY : D3D10_1_SRV_DIMENSION_TEXTURE2DMS;
            d.Texture2DMSArray = {0, s.arraySize};
        } else if (s.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) {
            d.ViewDimension =
                s.arraySize == 6 ? D3D10_1_SRV_DIMENSION_TEXTURECUBE : D3D10_1_SRV_DIMENSION_TEXTURECUBEARRAY;
            // The cube count is in whole cubes, six slices each: arraySize 12 gives a cube array
            // of 2, while arraySize 6 gives a plain cube, which ignores the last two fields.
            d.TextureCubeArray = {0, s.mipLevels, 0, s.arraySize / 6};
        } else {
            d.ViewDimension = s.arraySize > 1 ? D3D10_1_SRV_DIMENSION_TEXTURE2DARRAY : D3D10_1_SRV_DIMENSION_TEXTURE2D;
            d.Texture2DArray = {0, s.mipLevels, 0, s.arraySize};
        }
        break;
    }
    return d;
}

// Level and slices of a render-target or depth-stencil view; the dimension
// numbers of the two kinds differ, so the caller names which it has.
struct OutputSlice {
    bool multisampled;
    UINT mipSlice, firstSlice, sliceCount;
};

// Checks an output view and fills `out` with the texture, level and layer to attach. ownView is
// set only when a separate texture view had to be made, and the caller then owns it; otherwise it
// keeps the 0 the caller put there.
HRESULT makeAttachment(const char* op, const GLTexture& texture, UINT format, const OutputSlice& slice, GLuint& ownView,
                       AttachmentTarget& out) {
    const TextureShape& s = texture.shape;
    if (s.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return refuse(op, "only a 2D texture is a target");
    if (slice.multisampled != (s.samples > 1))
        return refuse(op, "a multisampled view dimension needs a multisampled texture, and the other way round");
    const FormatInfo* format2 = viewFormat(texture, format);
    if (!format2)
        return refuse(op,
                      "the view format cannot read the storage (another texel size, a typed format cast, or depth read "
                      "as colour)");
    Range range;
    if (slice.mipSlice >= s.mipLevels) return refuse(op, "the mip slice is past the texture's last level");
    range.firstLevel = slice.mipSlice;
    if (!resolveLayers(s, slice.firstSlice, slice.sliceCount, range))
        return refuse(op, "the array slices lie outside the texture");
    out.format = format2;
    const bool sameFormat = format2->internalFormat == texture.storage->internalFormat;
    const bool oneSlice = range.layers == 1;
    const bool wholeArray = range.firstLayer == 0 && range.layers == s.arraySize;
    // The texture can be attached directly if no format cast is needed and the slices are either a
    // single one or the whole array. An attachment takes one layer or all of them, so slices 1 and
    // 2 of an array of 4 need a view that contains just those two.
    if (sameFormat && (oneSlice || wholeArray)) {
        out.texture = texture.name;
        out.level = GLint(range.firstLevel);
        // Layer -1 stands for all layers of the texture. An array of one slice counts as oneSlice
        // and gets layer 0.
        out.layer = oneSlice ? GLint(range.firstLayer) : -1;
        return S_OK;
    }
    const GLenum target = s.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_ARRAY;
    ownView =
        makeTextureView(texture, target, format2->internalFormat, range.firstLevel, 1, range.firstLayer, range.layers);
    if (!ownView) return refuse(op, "the driver refused the texture view");
    out.texture = ownView;
    // The view was made with one level starting at the mip slice, so that level is 0 within it,
    // and a single slice is likewise layer 0.
    out.level = 0;
    out.layer = oneSlice ? 0 : -1;
    return S_OK;
}

}  // namespace

GLShaderResourceView::GLShaderResourceView(GLDevice* device, ID3D10Resource* viewed,
                                           const D3D10_SHADER_RESOURCE_VIEW_DESC1& description)
    : GLDeviceChild(device), resource(viewed), desc(description) {
    // Keeps the texture alive as long as the view; the destructor gives this reference back.
    resource->AddRef();
}

GLShaderResourceView::~GLShaderResourceView() {
    device()->forgetView(this);
    if (name) {
        // OpenGL may hand out a deleted name again, so the device must drop what it remembers
        // under this name before the texture goes.
        device()->forgetTextureName(name);
        glDeleteTextures(1, &name);
    }
    resource->Release();
}

void GLShaderResourceView::GetResource(ID3D10Resource** out) {
    // The caller gets a reference of its own and has to release it.
    resource->AddRef();
    *out = resource;
}

template <class Interface, class Desc>
GLOutputView<Interface, Desc>::GLOutputView(GLDevice* device, ID3D10Resource* viewed, const Desc& description)
    : GLDeviceChild(device), resource(viewed), desc(description) {
    resource->AddRef();
}

template <class Interface, class Desc>
GLOutputView<Interface, Desc>::~GLOutputView() {
    device()->forgetView(this);
    // Only a view made for this object is deleted. When the attachment uses the texture's own
    // name, ownView is 0 and the name stays with the texture.
    if (ownView) glDeleteTextures(1, &ownView);
    resource->Release();
}

// The template's members are defined in this source file, so both kinds are instantiated here; a
// further kind of output view would need its own line to link.
template class GLOutputView<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
template class GLOutputView<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;

// Validates the whole description before it asks the driver for anything. A null `requested` means
// the default view of the full resource; a null `out` asks for validation only and gives S_FALSE
// on success.
HRESULT createGLShaderResourceView(GLDevice* device, ID3D10Resource* resource,
                                   const D3D10_SHADER_RESOURCE_VIEW_DESC1* requested, ID3D10ShaderResourceView1** out) {
    const char* op = "CreateShaderResourceView1";
    if (out) *out = nullptr;
    GLTexture* texture = glTextureOf(resource);
    // Buffers have no GLTexture and staging textures have the name 0, so neither has storage that
    // a view could be made on.
    if (!texture || !texture->name) return refuse(op, "the resource is not a texture in video memory");
    if (!(texture->shape.bindFlags & D3D10_BIND_SHADER_RESOURCE))
        return refuse(op, "the texture was not created with the shader-resource binding");
    const TextureShape& s = texture->shape;
    if (!requested && isTypeless(s.format)) return refuse(op, "a typeless texture needs a view description");
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d = requested ? *requested : defaultSRV(s);
    const FormatInfo* format = viewFormat(*texture, d.Format);
    if (!format)
        return refuse(op,
                      "the view format cannot read the storage (another texel size, a typed format cast, or depth read "
                      "as colour)");

    // fits: the view dimension suits the texture's kind, sample count and
    // cube flag; inside: its levels and slices lie within the texture.
    Range range;
    GLenum target = 0;
    bool fits = false, inside = false;
    const bool is1D = s.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D;
    const bool is2D = s.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D;
    const bool ms = s.samples > 1;
    // Each case picks the OpenGL target and records its two verdicts instead of returning, so that
    // an unsuitable dimension is reported ahead of a bad range. The non-array dimensions always
    // show slice 0, even of a texture that has more.
    switch (d.ViewDimension) {
    case D3D10_1_SRV_DIMENSION_TEXTURE1D:
        target = GL_TEXTURE_1D;
        fits = is1D;
        inside = resolveLevels(s, d.Texture1D.MostDetailedMip, d.Texture1D.MipLevels, range) &&
                 resolveLayers(s, 0, 1, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE1DARRAY:
        target = GL_TEXTURE_1D_ARRAY;
        fits = is1D;
        inside = resolveLevels(s, d.Texture1DArray.MostDetailedMip, d.Texture1DArray.MipLevels, range) &&
                 resolveLayers(s, d.Texture1DArray.FirstArraySlice, d.Texture1DArray.ArraySize, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE2D:
        target = GL_TEXTURE_2D;
        fits = is2D && !ms;
        inside = resolveLevels(s, d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels, range) &&
                 resolveLayers(s, 0, 1, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE2DARRAY:
        target = GL_TEXTURE_2D_ARRAY;
        fits = is2D && !ms;
        inside = resolveLevels(s, d.Texture2DArray.MostDetailedMip, d.Texture2DArray.MipLevels, range) &&
                 resolveLayers(s, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE2DMS:
        target = GL_TEXTURE_2D_MULTISAMPLE;
        fits = is2D && ms;
        inside = resolveLayers(s, 0, 1, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE2DMSARRAY:
        target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
        fits = is2D && ms;
        inside = resolveLayers(s, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURE3D:
        target = GL_TEXTURE_3D;
        fits = s.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D;
        inside = resolveLevels(s, d.Texture3D.MostDetailedMip, d.Texture3D.MipLevels, range);
        // A 3D texture has no array layers, and OpenGL accepts a 3D view only with a layer count
        // of 1. Depth slices are not selected here; the view sees the full depth.
        range.firstLayer = 0, range.layers = 1;
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURECUBE:
        target = GL_TEXTURE_CUBE_MAP;
        fits = is2D && !ms && (s.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE);
        inside = resolveLevels(s, d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels, range) &&
                 resolveLayers(s, 0, 6, range);
        break;
    case D3D10_1_SRV_DIMENSION_TEXTURECUBEARRAY:
        target = GL_TEXTURE_CUBE_MAP_ARRAY;
        fits = is2D && !ms && (s.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE);
        // NumCubes is bounded before it is multiplied by 6, so the product cannot wrap. With
        // arraySize 12 at most 2 cubes pass, and First2DArrayFace must then be 0; zero cubes fail
        // in resolveLayers.
        inside = resolveLevels(s, d.TextureCubeArray.MostDetailedMip, d.TextureCubeArray.MipLevels, range) &&
                 d.TextureCubeArray.NumCubes <= s.arraySize / 6 &&
                 resolveLayers(s, d.TextureCubeArray.First2DArrayFace, d.TextureCubeArray.NumCubes * 6, range);
        break;
    default: return refuse(op, "the view dimension is not one of the defined values");
    }
    if (!fits) return refuse(op, "the view dimension does not suit the texture (its kind, samples or cube flag)");
    if (!inside) return refuse(op, "the view's mip levels or array slices lie outside the texture");
    // Leaves before the texture view is made, so there is nothing to clean up. The driver's own
    // refusal is therefore not tested on this path.
    if (!out) return S_FALSE;
    GLuint name = makeTextureView(*texture, target, format->internalFormat, range.firstLevel, range.levels,
                                  range.firstLayer, range.layers);
    if (!name) return refuse(op, "the driver refused the texture view");
    auto* view = new GLShaderResourceView(device, resource, d);
    view->name = name;
    *out = view;
    return S_OK;
}

namespace {

// The view dimension numbers of the two kinds of output view.
struct OutputDimensions {
    // The same number means different things in the two enumerations: 4 is a 2D texture for a
    // render target but a 2D array for a depth-stencil view. createOutputView therefore compares
    // against the values passed in here.
    UINT texture2D, texture2DArray, texture2DMS, texture2DMSArray;
};

// The shared body of both output view functions. View is named by the caller, while Desc and
// Interface follow from the arguments; bindFlag both selects the required binding and tells depth
// from colour.
template <class View, class Desc, class Interface>
HRESULT createOutputView(GLDevice* device, ID3D10Resource* resource, const Desc* requested, UINT bindFlag,
                         const OutputDimensions& dimensions, Interface** out) {
    const bool depth = bindFlag == D3D10_BIND_DEPTH_STENCIL;
    const char* op = depth ? "CreateDepthStencilView" : "CreateRenderTargetView";
    if (out) *out = nullptr;
    GLTexture* texture = glTextureOf(resource);
    if (!texture || !texture->name) return refuse(op, "the resource is not a texture in video memory");
    if (!(texture->shape.bindFlags & bindFlag))
        return refuse(op, depth ? "the texture was not created with the depth-stencil binding"
                                : "the texture was not created with the render-target binding");
    const TextureShape& s = texture->shape;
    Desc d = {};
    if (requested) {
        d = *requested;
    } else {
        // A depth texture may have been created typeless, so its default view takes the format of
        // the storage, which is the typed depth format that the check below demands.
        d.Format = depth ? texture->storage->format : s.format;
        // The union's members overlap: fill only the one the dimension reads.
        if (s.samples > 1) {
            d.ViewDimension = s.arraySize > 1 ? dimensions.texture2DMSArray : dimensions.texture2DMS;
            d.Texture2DMSArray = {0, s.arraySize};
        } else {
            d.ViewDimension = s.arraySize > 1 ? dimensions.texture2DArray : dimensions.texture2D;
            d.Texture2DArray = {0, 0, s.arraySize};
        }
    }
    // A depth view names the depth format itself.
    if (depth && d.Format != texture->storage->format) return refuse(op, "a depth view names the depth format itself");
    OutputSlice slice = {};
    // Reduces the four accepted dimensions to one form. The values are not compile-time constants
    // here, hence the chain of ifs in place of a switch. Multisampled views have no mip slice and
    // use level 0; the plain dimensions use slice 0 alone.
    if (d.ViewDimension == dimensions.texture2D)
        slice = {false, d.Texture2D.MipSlice, 0, 1};
    else if (d.ViewDimension == dimensions.texture2DArray)
        slice = {false, d.Texture2DArray.MipSlice, d.Texture2DArray.FirstArraySlice, d.Texture2DArray.ArraySize};
    else if (d.ViewDimension == dimensions.texture2DMS)
        slice = {true, 0, 0, 1};
    else if (d.ViewDimension == dimensions.texture2DMSArray)
        slice = {true, 0, d.Texture2DMSArray.FirstArraySlice, d.Texture2DMSArray.ArraySize};
    else
        return refuse(op, "the view dimension is not a 2D one");
    // Must start at 0, since makeAttachment leaves it alone when it borrows the texture's name,
    // and the code below reads 0 as nothing to delete.
    GLuint ownView = 0;
    AttachmentTarget attachment;
    HRESULT hr = makeAttachment(op, *texture, d.Format, slice, ownView, attachment);
    if (FAILED(hr)) return hr;
    if (!out) {
        // In a validation-only call makeAttachment may already have made a texture view, and no
        // object will take it over, so it is deleted here.
        if (ownView) glDeleteTextures(1, &ownView);
        return S_FALSE;
    }
    auto* view = new View(device, resource, d);
    view->attachment = attachment;
    // From here the view object owns the texture view and deletes it in its destructor.
    view->ownView = ownView;
    *out = view;
    return S_OK;
}

}  // namespace

HRESULT createGLRenderTargetView(GLDevice* device, ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                 ID3D10RenderTargetView** out) {
    // The order must follow the fields of OutputDimensions: 2D, 2D array, multisampled,
    // multisampled array. All are plain numbers, so a swap would compile and select the wrong
    // union member.
    const OutputDimensions dimensions = {D3D10_RTV_DIMENSION_TEXTURE2D, D3D10_RTV_DIMENSION_TEXTURE2DARRAY,
                                         D3D10_RTV_DIMENSION_TEXTURE2DMS, D3D10_RTV_DIMENSION_TEXTURE2DMSARRAY};
    return createOutputView<GLRenderTargetView>(device, resource, desc, D3D10_BIND_RENDER_TARGET, dimensions, out);
}

HRESULT createGLDepthStencilView(GLDevice* device, ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                 ID3D10DepthStencilView** out) {
    const OutputDimensions dimensions = {D3D10_DSV_DIMENSION_TEXTURE2D, D3D10_DSV_DIMENSION_TEXTURE2DARRAY,
                                         D3D10_DSV_DIMENSION_TEXTURE2DMS, D3D10_DSV_DIMENSION_TEXTURE2DMSARRAY};
    // With this bind flag the shared body also insists on the exact depth format, so a description
    // that leaves the format unknown is refused, unlike for a render target.
    return createOutputView<GLDepthStencilView>(device, resource, desc, D3D10_BIND_DEPTH_STENCIL, dimensions, out);
}
