// Direct3D10Renderer: the texture table (textures from images, resources
// handed in, colour and depth targets), their views, and the mapping of the
// system's formats to the device's.
//
//   addTexture, addTextureResource
//   addRenderTarget, addDepthTarget, resizeRenderTarget, removeTexture
//   createSRV, createRTV, createDSV

#include "renderer/direct3d10_renderer.h"

#include "gpu/ref.h"
#include "host/app_services.h"

#include <cstdlib>
#include <cstring>

namespace {

// Creates textures, render targets and depth targets on the Direct3D 10.1 device, keeps them as
// records in one table and hands out the index of a record as its id. A creating method makes the
// resource first, then its views through createSRV, createRTV and createDSV, and adds the record
// last, so a resource that cannot be created leaves the table as it was. The record keeps the view
// formats and the array size because resizeRenderTarget builds new views from them and
// removeTexture walks the per-slice arrays by that size. Removal empties a row without taking it
// out, so the ids of the other rows stay valid.
DXGI_FORMAT dxgiFormat(FORMAT format) { return DXGI_FORMAT(getDXGIFormat(format)); }

// The sRGB form of a format, where it has one.
DXGI_FORMAT srgbFormat(DXGI_FORMAT format) {
    // A format that is not listed comes back unchanged, so for such a format the SRGB flag of
    // addTexture has no effect and shaders read the stored values without conversion.
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM: return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    case DXGI_FORMAT_BC1_UNORM: return DXGI_FORMAT_BC1_UNORM_SRGB;
    case DXGI_FORMAT_BC2_UNORM: return DXGI_FORMAT_BC2_UNORM_SRGB;
    case DXGI_FORMAT_BC3_UNORM: return DXGI_FORMAT_BC3_UNORM_SRGB;
    default: return format;
    }
}

// The four-channel form the device needs for a three-channel image format,
// or FORMAT_NONE when the format can be uploaded as it is.
FORMAT fourChannelForm(FORMAT format) {
    // FORMAT_NONE doubles as the "nothing to do" answer, which addTexture tests before it converts
    // the image.
    switch (format) {
    case FORMAT_RGB8: return FORMAT_RGBA8;
    case FORMAT_RGB16: return FORMAT_RGBA16;
    case FORMAT_RGB16F: return FORMAT_RGBA16F;
    case FORMAT_RGB32F: return FORMAT_RGBA32F;
    default: return FORMAT_NONE;
    }
}

// A depth format that shaders may also read: the typeless format of the
// resource and the format its shader views read it as.
struct SampledDepthFormat {
    // The three formats of a row are one memory layout under different readings: depth is for the
    // depth-stencil view, resource for the texture itself and shaderView for the shader view.
    // Direct3D accepts both views on one texture because the texture's own format is the typeless
    // parent of the two.
    DXGI_FORMAT depth, resource, shaderView;
};
// addDepthTarget searches this table by the depth column. In the first row the shader view reads
// the 24 depth bits and leaves out the 8 stencil bits.
const SampledDepthFormat sampledDepthFormats[] = {
    {DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
    {DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_UNORM},
    {DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_FLOAT},
};

// Frees a per-slice array together with its views. The count has to be the one the array was
// allocated with, which is the record's arraySize. Entries may be null, since a view that could
// not be created is stored as null.
template <class View>
void releaseViews(View**& views, int count) {
    // Most of the per-slice arrays are optional, made by the creating methods for certain flags,
    // so a null array is an ordinary case here.
    if (views == nullptr) return;
    for (int i = 0; i < count; ++i)
        if (views[i]) views[i]->Release();
    std::free(views);
    views = nullptr;
}

// Releases the views of a per-slice array and makes it hold newCount empty
// entries (a new allocation only when the count changes).
template <class View>
void resizeViewArray(View**& views, int oldCount, int newCount) {
    // The old views refer to the old texture, so they go whatever the new count is.
    for (int i = 0; i < oldCount; ++i)
        if (views[i]) views[i]->Release();
    // With an unchanged count the block is reused. Clearing it keeps the released pointers from
    // staying behind in the entries until the caller fills them again.
    if (newCount == oldCount) {
        std::memset(views, 0, sizeof *views * size_t(newCount));
        return;
    }
    std::free(views);
    // The array may be null after this if memory runs out; resizeRenderTarget tests for that in
    // the loops that fill it.
    views = static_cast<View**>(std::calloc(size_t(newCount), sizeof *views));
}

}  // namespace

// ---- textures from images and resources handed in

TextureID Direct3D10Renderer::addTexture(Image& image, SamplerStateID /*samplerState*/, unsigned flags) {
    // An empty image has no data to give an immutable texture, and the
    // device would read as many levels as a full chain has.
    if (image.pixels == nullptr || image.mipCount < 1) {
        errorMessage("Couldn't create texture");
        return ID_NONE;
    }
    // The conversion works on the caller's own image, not on a copy. It has to come before the
    // format is read below, because the pitches, the device format and the pixel pointers must all
    // describe the converted data.
    const FORMAT fourChannels = fourChannelForm(image.format);
    if (fourChannels != FORMAT_NONE) image.convert(fourChannels);

    // A depth of 0 marks a cube map, 1 a flat image and more than 1 a volume. A volume still
    // counts as one slice here: its depth layers belong to a single subresource, and the device
    // steps through them by SysMemSlicePitch.
    const bool cube = image.depth == 0;
    const int slices = cube ? 6 : 1;
    const int levels = image.mipCount;
    const FORMAT format = image.format;
    DXGI_FORMAT texFormat = dxgiFormat(format);
    if (flags & SRGB) texFormat = srgbFormat(texFormat);

    // One entry per slice and level, all levels of slice 0 first.
    const int nSubresources = slices * levels;
    D3D10_SUBRESOURCE_DATA* initialData =
        static_cast<D3D10_SUBRESOURCE_DATA*>(std::calloc(nSubresources > 0 ? nSubresources : 1, sizeof *initialData));
    if (initialData == nullptr) {
        errorMessage("Couldn't create texture");
        return ID_NONE;
    }
    for (int slice = 0; slice < slices; ++slice) {
        for (int level = 0; level < levels; ++level) {
            // Sizes halve with each level but stop at 1. For a 256 x 64 image, level 7 is 2 wide,
            // and its height of 64 >> 7 = 0 is raised to 1.
            const int w = image.width >> level > 0 ? image.width >> level : 1;
            const int h = image.height >> level > 0 ? image.height >> level : 1;
            unsigned rowPitch, rows;
            if (isCompressedFormat(format)) {
                // Compressed formats are stored in blocks of 4 x 4 pixels, so sizes are rounded up
                // to whole blocks and getBytesPerPixel is used as the size of one block. A level
                // of 10 x 6 pixels has (10 + 3) >> 2 = 3 blocks in a row and (6 + 3) >> 2 = 2
                // rows; a 1 x 1 level still takes one whole block.
                rowPitch = unsigned((w + 3) >> 2) * getBytesPerPixel(format);
                rows = unsigned((h + 3) >> 2);
            } else {
                rowPitch = unsigned(w) * getBytesPerPixel(format);
                rows = unsigned(h);
            }
            const unsigned slicePitch = rows * rowPitch;
            unsigned char* pixels = image.getPixels(level);
            // Direct3D numbers subresources by slice first and then by level. In a cube with 3
            // levels, face 2 at level 1 is entry 2 * 3 + 1 = 7 of 18.
            D3D10_SUBRESOURCE_DATA& entry = initialData[slice * levels + level];
            // The image keeps the six faces of a level one after another, so face 2 starts two
            // slice pitches into the level. A null level stays null; adding the offset to it would
            // give a pointer that looks valid.
            entry.pSysMem = pixels ? pixels + size_t(slice) * slicePitch : nullptr;
            entry.SysMemPitch = rowPitch;
            entry.SysMemSlicePitch = slicePitch;
        }
    }

    ID3D10Resource* resource = nullptr;
    HRESULT hr = E_FAIL;
    // The kind of resource follows from the image's shape alone, so even a 1 x 1 image becomes a
    // 1D texture, and a shader has to declare it as such. A cube cannot take this branch, as its
    // depth is 0.
    if (image.depth == 1 && image.height == 1) {
        D3D10_TEXTURE1D_DESC desc = {
            UINT(image.width), UINT(levels), 1, texFormat, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        ID3D10Texture1D* texture = nullptr;
        hr = device->CreateTexture1D(&desc, initialData, &texture);
        resource = texture;
    } else if (image.depth <= 1) {
        D3D10_TEXTURE2D_DESC desc = {UINT(image.width),
                                     UINT(image.height),
                                     UINT(levels),
                                     UINT(slices),
                                     texFormat,
                                     {1, 0},
                                     D3D10_USAGE_IMMUTABLE,
                                     D3D10_BIND_SHADER_RESOURCE,
                                     0,
                                     cube ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
        ID3D10Texture2D* texture = nullptr;
        hr = device->CreateTexture2D(&desc, initialData, &texture);
        resource = texture;
    } else {
        D3D10_TEXTURE3D_DESC desc = {UINT(image.width),
                                     UINT(image.height),
                                     UINT(image.depth),
                                     UINT(levels),
                                     texFormat,
                                     D3D10_USAGE_IMMUTABLE,
                                     D3D10_BIND_SHADER_RESOURCE,
                                     0,
                                     0};
        ID3D10Texture3D* texture = nullptr;
        hr = device->CreateTexture3D(&desc, initialData, &texture);
        resource = texture;
    }
    // The create calls have copied the pixels by the time they return, so the descriptions can be
    // freed on success and failure alike.
    std::free(initialData);
    if (FAILED(hr) || resource == nullptr) {
        errorMessage("Couldn't create texture");
        return ID_NONE;
    }

    // arraySize stays 0 and the per-slice arrays stay null, which removeTexture accepts.
    Texture record = {};
    record.texture = resource;
    record.texFormat = texFormat;
    record.srvFormat = texFormat;
    // A view that cannot be made does not undo the texture: createSRV shows its message, srv is
    // null and the id is still returned.
    record.srv = createSRV(resource, texFormat, -1);
    record.width = image.width;
    record.height = image.height;
    return TextureID(textures.add(record));
}

// The pointer is stored without an AddRef, so the table takes over the caller's reference and
// removeTexture gives it up.
TextureID Direct3D10Renderer::addTextureResource(ID3D10Resource* resource) {
    if (resource == nullptr) return ID_NONE;  // the caller's creation failed
    Texture record = {};
    record.texture = resource;
    // The unknown format makes createSRV use the resource's own. The record's formats stay 0 as
    // well, so a later resizeRenderTarget picks the format in the same way.
    record.srv = createSRV(resource, DXGI_FORMAT_UNKNOWN, -1);
    D3D10_RESOURCE_DIMENSION dimension;
    resource->GetType(&dimension);
    // The size is read back from the resource because the caller passes none. A resource that is
    // not a texture keeps width and height 0 and gets no shader view.
    if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        D3D10_TEXTURE1D_DESC desc;
        static_cast<ID3D10Texture1D*>(resource)->GetDesc(&desc);
        record.width = int(desc.Width);
        record.height = 1;
    } else if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        D3D10_TEXTURE2D_DESC desc;
        static_cast<ID3D10Texture2D*>(resource)->GetDesc(&desc);
        record.width = int(desc.Width);
        record.height = int(desc.Height);
    } else if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
        D3D10_TEXTURE3D_DESC desc;
        static_cast<ID3D10Texture3D*>(resource)->GetDesc(&desc);
        record.width = int(desc.Width);
        record.height = int(desc.Height);
    }
    return TextureID(textures.add(record));
}

// ---- colour and depth targets

TextureID Direct3D10Renderer::addRenderTarget(int width, int height, int depth, int arraySize, FORMAT format,
                                              int msaaSamples, SamplerStateID /*samplerState*/, unsigned flags) {
    // Volume targets are refused, without a message; everything below builds a 2D texture, an
    // array of them or a cube.
    if (depth > 1) return ID_NONE;
    const bool cube = (flags & CUBEMAP) != 0;
    const DXGI_FORMAT texFormat = dxgiFormat(format);
    // Targets have one mip level. A cube takes six slices whatever arraySize says, since Direct3D
    // 10 requires six for the cube flag.
    D3D10_TEXTURE2D_DESC desc = {UINT(width),
                                 UINT(height),
                                 1,
                                 cube ? 6u : UINT(arraySize),
                                 texFormat,
                                 {UINT(msaaSamples), 0},
                                 D3D10_USAGE_DEFAULT,
                                 D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET,
                                 0,
                                 cube ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)) || texture == nullptr) {
        errorMessage("Couldn't create render target");
        return ID_NONE;
    }

    Texture record = {};
    record.texture = texture;
    // The colour target is read and written in the same format, so the three formats agree; depth
    // targets are where they differ.
    record.texFormat = record.srvFormat = record.rtvFormat = texFormat;
    record.width = width;
    record.height = height;
    // This is also the length of the per-slice view arrays, so it must change only together with
    // them, as resizeRenderTarget does.
    record.arraySize = arraySize;
    record.flags = flags;
    record.srv = createSRV(texture, record.srvFormat, -1);
    record.rtv = createRTV(texture, record.rtvFormat, -1);
    // The view made above covers the whole texture; these cover one slice each, so that a single
    // slice can be bound as target. Entry i is slice i. If the array cannot be allocated the
    // target is kept without it.
    if (flags & RENDER_SLICES) {
        record.rtvArray = static_cast<ID3D10RenderTargetView**>(std::calloc(arraySize, sizeof *record.rtvArray));
        for (int i = 0; record.rtvArray && i < arraySize; ++i)
            record.rtvArray[i] = createRTV(texture, record.rtvFormat, i);
    }
    return TextureID(textures.add(record));
}

// Works like addRenderTarget, but the formats are settled before the texture is made, because a
// depth target that shaders may read needs a different format for the resource, the depth view and
// the shader view.
TextureID Direct3D10Renderer::addDepthTarget(int width, int height, int arraySize, FORMAT format, int msaaSamples,
                                             SamplerStateID /*samplerState*/, unsigned flags) {
    const bool cube = (flags & CUBEMAP) != 0;
    const DXGI_FORMAT depthFormat = dxgiFormat(format);
    Texture record = {};
    record.texFormat = record.dsvFormat = depthFormat;
    UINT bindFlags = D3D10_BIND_DEPTH_STENCIL;
    // Direct3D 10 does not let a texture with a depth format be bound to shaders, so the resource
    // is made typeless and its views name the real formats. For D24_UNORM_S8_UINT the texture
    // becomes R24G8_TYPELESS, the depth view keeps D24_UNORM_S8_UINT and the shader view reads
    // R24_UNORM_X8_TYPELESS.
    if (flags & SAMPLE_DEPTH) {
        bindFlags |= D3D10_BIND_SHADER_RESOURCE;
        for (const SampledDepthFormat& f : sampledDepthFormats) {
            if (f.depth != depthFormat) continue;
            record.texFormat = f.resource;
            record.srvFormat = f.shaderView;
        }
    }
    D3D10_TEXTURE2D_DESC desc = {UINT(width),
                                 UINT(height),
                                 1,
                                 cube ? 6u : UINT(arraySize),
                                 record.texFormat,
                                 {UINT(msaaSamples), 0},
                                 D3D10_USAGE_DEFAULT,
                                 bindFlags,
                                 0,
                                 cube ? UINT(D3D10_RESOURCE_MISC_TEXTURECUBE) : 0u};
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)) || texture == nullptr) {
        errorMessage("Couldn't create depth target");
        return ID_NONE;
    }
    record.texture = texture;
    record.width = width;
    record.height = height;
    record.arraySize = arraySize;
    record.flags = flags;
    // The depth format must be passed explicitly: the texture itself may be typeless, and a depth
    // view cannot be.
    record.dsv = createDSV(texture, record.dsvFormat, -1);
    if (flags & RENDER_SLICES) {
        record.dsvArray = static_cast<ID3D10DepthStencilView**>(std::calloc(arraySize, sizeof *record.dsvArray));
        for (int i = 0; record.dsvArray && i < arraySize; ++i)
            record.dsvArray[i] = createDSV(texture, record.dsvFormat, i);
    }
    // SAMPLE_SLICES counts only along with SAMPLE_DEPTH, as without the shader bind flag no shader
    // view can be made of the texture.
    if (flags & SAMPLE_DEPTH) {
        record.srv = createSRV(texture, record.srvFormat, -1);
        if (flags & SAMPLE_SLICES) {
            record.srvArray = static_cast<ID3D10ShaderResourceView**>(std::calloc(arraySize, sizeof *record.srvArray));
            for (int i = 0; record.srvArray && i < arraySize; ++i)
                record.srvArray[i] = createSRV(texture, record.srvFormat, i);
        }
    }
    return TextureID(textures.add(record));
}

// Replaces the texture behind an id by one of another size, so the id held by callers stays good.
// The contents are not carried over, and pointers to the old texture or its views must not be used
// afterwards. The id is used as an index without a check, so it has to come from this table.
bool Direct3D10Renderer::resizeRenderTarget(TextureID renderTarget, int width, int height, int /*depth*/,
                                            int arraySize) {
    Texture& t = textures[renderTarget];
    if (t.texture == nullptr) return false;  // removed
    D3D10_RESOURCE_DIMENSION dimension;
    t.texture->GetType(&dimension);
    // The description below is read through the 2D interface, so other kinds of texture are turned
    // away while the record is still untouched.
    if (dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return false;

    // Starting from the old description keeps the format, sample count, bind flags and cube flag;
    // just the two sizes and the slice count change.
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D*>(t.texture)->GetDesc(&desc);
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.ArraySize = UINT(arraySize);
    release(t.texture);
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture)) || texture == nullptr) {
        errorMessage("Couldn't create render target");
        return false;
    }
    t.texture = texture;

    // A view belongs to the resource it was made on, so the record's views are made again for the
    // new texture. Those that exist show what the target was created with, so the flags need not
    // be looked at.
    if (t.rtv) {
        release(t.rtv);
        t.rtv = createRTV(texture, t.rtvFormat, -1);
    }
    if (t.dsv) {
        release(t.dsv);
        t.dsv = createDSV(texture, t.dsvFormat, -1);
    }
    if (t.srv) {
        release(t.srv);
        t.srv = createSRV(texture, t.srvFormat, -1);
    }
    if (t.rtvArray) {
        // The old count comes from the record, so t.arraySize may be overwritten only after the
        // last of the three arrays has been handled.
        resizeViewArray(t.rtvArray, t.arraySize, arraySize);
        for (int i = 0; t.rtvArray && i < arraySize; ++i) t.rtvArray[i] = createRTV(texture, t.rtvFormat, i);
    }
    if (t.dsvArray) {
        resizeViewArray(t.dsvArray, t.arraySize, arraySize);
        for (int i = 0; t.dsvArray && i < arraySize; ++i) t.dsvArray[i] = createDSV(texture, t.dsvFormat, i);
    }
    if (t.srvArray) {
        resizeViewArray(t.srvArray, t.arraySize, arraySize);
        for (int i = 0; t.srvArray && i < arraySize; ++i) t.srvArray[i] = createSRV(texture, t.srvFormat, i);
    }
    t.width = width;
    t.height = height;
    t.arraySize = arraySize;
    return true;
}

// Gives up the texture and its views but leaves the row in the table, since ids are indices and
// closing the gap would make later ids point at other textures. The id must be a valid index; it
// is not checked.
void Direct3D10Renderer::removeTexture(TextureID texture) {
    Texture& t = textures[texture];
    release(t.texture);
    release(t.srv);
    release(t.rtv);
    release(t.dsv);
    releaseViews(t.srvArray, t.arraySize);
    releaseViews(t.rtvArray, t.arraySize);
    releaseViews(t.dsvArray, t.arraySize);
}

// ---- views

ID3D10ShaderResourceView* Direct3D10Renderer::createSRV(ID3D10Resource* resource, DXGI_FORMAT format, int slice) {
    D3D10_SHADER_RESOURCE_VIEW_DESC1 desc = {};
    D3D10_RESOURCE_DIMENSION dimension;
    resource->GetType(&dimension);
    if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        D3D10_TEXTURE1D_DESC d;
        static_cast<ID3D10Texture1D*>(resource)->GetDesc(&d);
        // DXGI_FORMAT_UNKNOWN is 0, so a caller that passes it gets the resource's own format.
        // That cannot serve for a typeless depth texture, where addDepthTarget passes the readable
        // format.
        desc.Format = format ? format : d.Format;
        if (d.ArraySize > 1) {
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE1DARRAY;
            desc.Texture1DArray = {0, d.MipLevels, 0, d.ArraySize};
        } else {
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE1D;
            desc.Texture1D = {0, d.MipLevels};
        }
    } else if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        D3D10_TEXTURE2D_DESC d;
        static_cast<ID3D10Texture2D*>(resource)->GetDesc(&d);
        desc.Format = format ? format : d.Format;
        // The cube test has to come before the array test: a cube also has more than one slice and
        // would otherwise be seen as a plain 2D array, which a shader cannot sample by direction.
        // The slice argument plays no part for a cube.
        if (d.ArraySize > 1 && (d.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE)) {
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURECUBE;
            desc.TextureCube = {0, d.MipLevels};
        } else if (d.ArraySize > 1) {
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2DARRAY;
            // The fields are first level, level count, first slice and slice count. With 4 slices
            // and one level, slice -1 gives {0, 1, 0, 4} and slice 2 gives {0, 1, 2, 1}. A
            // one-slice view keeps the array dimension, so shaders still address it as an array,
            // with index 0.
            desc.Texture2DArray = slice == -1 ? D3D10_TEX2D_ARRAY_SRV{0, d.MipLevels, 0, d.ArraySize}
                                              : D3D10_TEX2D_ARRAY_SRV{0, d.MipLevels, UINT(slice), 1};
        } else if (d.SampleDesc.Count > 1) {
            // A multisampled texture has no mip chain to choose from, so its view has no further
            // fields to fill.
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2DMS;
        } else {
            desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
            desc.Texture2D = {0, d.MipLevels};
        }
    } else if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
        D3D10_TEXTURE3D_DESC d;
        static_cast<ID3D10Texture3D*>(resource)->GetDesc(&d);
        desc.Format = format ? format : d.Format;
        desc.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE3D;
        desc.Texture3D = {0, d.MipLevels};
    } else {
        errorMessage("Unsupported type");
        return nullptr;
    }
    // The 10.1 interface derives from ID3D10ShaderResourceView, so it can be returned as the base
    // type that the record stores.
    ID3D10ShaderResourceView1* view = nullptr;
    if (FAILED(device->CreateShaderResourceView1(resource, &desc, &view))) {
        errorMessage("CreateShaderResourceView failed");
        return nullptr;
    }
    return view;
}

namespace {

// What render-target and depth-stencil views of a 2D texture share: the
// texture's description, or false (after the message) for anything else.
bool outputViewShape(ID3D10Resource* resource, D3D10_TEXTURE2D_DESC& desc) {
    D3D10_RESOURCE_DIMENSION dimension;
    resource->GetType(&dimension);
    // On false desc is left unfilled; createRTV and createDSV return before they read it.
    if (dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) {
        errorMessage("Unsupported type");
        return false;
    }
    static_cast<ID3D10Texture2D*>(resource)->GetDesc(&desc);
    return true;
}

}  // namespace

// Makes a view for drawing into the top mip level, of all slices for slice -1 or of the one given.
// The caller owns the returned view; null means that a message has already been shown.
ID3D10RenderTargetView* Direct3D10Renderer::createRTV(ID3D10Resource* resource, DXGI_FORMAT format, int slice) {
    D3D10_TEXTURE2D_DESC d;
    if (!outputViewShape(resource, d)) return nullptr;
    D3D10_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = format ? format : d.Format;
    // Cubes need no case of their own for output: they are drawn into as an array of six slices,
    // so a slice number selects a face. With 4 slices, slice -1 gives {0, 0, 4} and slice 2 gives
    // {0, 2, 1}, meaning level, first slice and slice count.
    if (d.ArraySize > 1) {
        desc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray =
            slice == -1 ? D3D10_TEX2D_ARRAY_RTV{0, 0, d.ArraySize} : D3D10_TEX2D_ARRAY_RTV{0, UINT(slice), 1};
    } else if (d.SampleDesc.Count > 1) {
        desc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2DMS;
    } else {
        desc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
        desc.Texture2D = {0};
    }
    ID3D10RenderTargetView* view = nullptr;
    if (FAILED(device->CreateRenderTargetView(resource, &desc, &view))) {
        errorMessage("CreateRenderTargetView failed");
        return nullptr;
    }
    return view;
}

// The depth counterpart of createRTV, with the same meaning of slice, format and a null result.
// For a texture made with SAMPLE_DEPTH the format argument is what turns the typeless memory back
// into depth.
ID3D10DepthStencilView* Direct3D10Renderer::createDSV(ID3D10Resource* resource, DXGI_FORMAT format, int slice) {
    D3D10_TEXTURE2D_DESC d;
    if (!outputViewShape(resource, d)) return nullptr;
    // The zeroed description matters beyond the fields set below, as the multisampled case fills
    // in nothing but the format and the dimension.
    D3D10_DEPTH_STENCIL_VIEW_DESC desc = {};
    desc.Format = format ? format : d.Format;
    if (d.ArraySize > 1) {
        desc.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DARRAY;
        desc.Texture2DArray =
            slice == -1 ? D3D10_TEX2D_ARRAY_DSV{0, 0, d.ArraySize} : D3D10_TEX2D_ARRAY_DSV{0, UINT(slice), 1};
    } else if (d.SampleDesc.Count > 1) {
        desc.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DMS;
    } else {
        desc.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
        desc.Texture2D = {0};
    }
    ID3D10DepthStencilView* view = nullptr;
    if (FAILED(device->CreateDepthStencilView(resource, &desc, &view))) {
        errorMessage("CreateDepthStencilView failed");
        return nullptr;
    }
    return view;
}
