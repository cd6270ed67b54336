// PNG reading and writing through libspng.
//
// Reading keeps what the file holds: grey stays one channel, grey and alpha
// two, colour three, colour and alpha four; 16-bit samples stay 16-bit (host
// byte order); a palette becomes RGB, or RGBA when the file gives its
// entries transparency; a transparent colour (tRNS of a grey or colour file)
// becomes an alpha channel. Sub-byte grey is widened to 8 bits. Gamma and
// colour-space chunks are not applied.
//
// Limits, set before the header is read: each side at most maxPngSide, the
// decoded block within maxDecodedImageBytes (checked like every reader's),
// and ancillary chunks (text, profiles) at most maxChunkBytes each and
// maxChunkCacheBytes together, so that a few bytes of header cannot make the
// decoder keep gigabytes.

#include "image/png.h"

#include "image/image_io.h"

#include <spng.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr uint32_t maxPngSide = 1u << 16;
constexpr size_t maxChunkBytes = size_t(64) << 20;
constexpr size_t maxChunkCacheBytes = size_t(128) << 20;

// Frees the context on every path out.
class SpngContext {
public:
    explicit SpngContext(int flags) : ctx(spng_ctx_new(flags)) {}
    ~SpngContext() {
        if (ctx) spng_ctx_free(ctx);
    }
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
    spng_ctx* get() const { return ctx; }

private:
    spng_ctx* ctx;
};

struct Decoding {
    FORMAT format;
    int spngFormat;
    int flags;
};

// What a file of this colour type and depth is decoded to. SPNG_FMT_PNG is
// the file's own layout in host byte order, used where that is already one
// of our formats.
Decoding decodingFor(const spng_ihdr& header, bool transparentColour) {
    const bool wide = header.bit_depth == 16;
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        if (transparentColour)
            return wide ? Decoding{FORMAT_RG16, SPNG_FMT_GA16, SPNG_DECODE_TRNS}
                        : Decoding{FORMAT_RG8, SPNG_FMT_GA8, SPNG_DECODE_TRNS};
        return wide ? Decoding{FORMAT_R16, SPNG_FMT_PNG, 0} : Decoding{FORMAT_R8, SPNG_FMT_G8, 0};
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return wide ? Decoding{FORMAT_RG16, SPNG_FMT_PNG, 0} : Decoding{FORMAT_RG8, SPNG_FMT_PNG, 0};
    case SPNG_COLOR_TYPE_TRUECOLOR:
        if (transparentColour)
            return wide ? Decoding{FORMAT_RGBA16, SPNG_FMT_RGBA16, SPNG_DECODE_TRNS}
                        : Decoding{FORMAT_RGBA8, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS};
        return wide ? Decoding{FORMAT_RGB16, SPNG_FMT_PNG, 0} : Decoding{FORMAT_RGB8, SPNG_FMT_RGB8, 0};
    case SPNG_COLOR_TYPE_INDEXED:
        return transparentColour ? Decoding{FORMAT_RGBA8, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS}
                                 : Decoding{FORMAT_RGB8, SPNG_FMT_RGB8, 0};
    default: return wide ? Decoding{FORMAT_RGBA16, SPNG_FMT_RGBA16, 0} : Decoding{FORMAT_RGBA8, SPNG_FMT_RGBA8, 0};
    }
}

// PNG colour type of a format we write: grey, grey and alpha, RGB, RGBA.
int colourType(FORMAT format) {
    switch (format) {
    case FORMAT_R8: return SPNG_COLOR_TYPE_GRAYSCALE;
    case FORMAT_RG8: return SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    case FORMAT_RGB8: return SPNG_COLOR_TYPE_TRUECOLOR;
    case FORMAT_RGBA8: return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    default: return -1;
    }
}

}  // namespace

bool readPNG(Image& image, const char* fileName) {
    InputFile file(fileName);
    if (!file.isOpen()) {
        setImageError(fileName, "%s", file.openFailure());
        return false;
    }
    SpngContext decoder(0);
    spng_ctx* ctx = decoder.get();
    if (!ctx) {
        setImageError(fileName, "out of memory");
        return false;
    }
    spng_set_image_limits(ctx, maxPngSide, maxPngSide);
    spng_set_chunk_limits(ctx, maxChunkBytes, maxChunkCacheBytes);
    spng_set_png_file(ctx, file.handle());

    spng_ihdr header;
    int error = spng_get_ihdr(ctx, &header);
    if (error != 0) {
        setImageError(fileName, "not a PNG file that can be read (%s)", spng_strerror(error));
        return false;
    }
    spng_trns transparency;
    const bool transparentColour = spng_get_trns(ctx, &transparency) == 0;
    const Decoding decoding = decodingFor(header, transparentColour);
    if (!allocate2D(image, decoding.format, int(header.width), int(header.height), fileName)) return false;

    size_t bytes = image.getMipChainSize(0, 1);
    size_t decodedBytes = 0;
    if (spng_decoded_image_size(ctx, decoding.spngFormat, &decodedBytes) != 0 || decodedBytes != bytes) {
        setImageError(fileName, "PNG layout not understood (%d-bit, colour type %d)", header.bit_depth,
                      header.color_type);
        return false;
    }
    error = spng_decode_image(ctx, image.pixels, bytes, decoding.spngFormat, decoding.flags);
    if (error != 0) {
        setImageError(fileName, "damaged PNG file (%s)", spng_strerror(error));
        return false;
    }
    return true;
}

bool savePNG(const Image& image, const char* fileName) {
    int type = colourType(image.format);
    if (type < 0) {
        setImageError(fileName, "PNG holds 8-bit grey, grey and alpha, RGB or RGBA only");
        return false;
    }
    if (!image.pixels || image.width <= 0 || image.height <= 0) {
        setImageError(fileName, "the image is empty");
        return false;
    }
    SpngContext encoder(SPNG_CTX_ENCODER);
    spng_ctx* ctx = encoder.get();
    if (!ctx) {
        setImageError(fileName, "out of memory");
        return false;
    }
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header = {};
    header.width = uint32_t(image.width);
    header.height = uint32_t(image.height);
    header.bit_depth = 8;
    header.color_type = uint8_t(type);
    spng_set_ihdr(ctx, &header);
    int error = spng_encode_image(ctx, image.pixels, image.getMipChainSize(0, 1), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (error != 0) {
        setImageError(fileName, "could not be encoded (%s)", spng_strerror(error));
        return false;
    }
    size_t size = 0;
    void* encoded = spng_get_png_buffer(ctx, &size, &error);
    if (!encoded) {
        setImageError(fileName, "could not be encoded (%s)", spng_strerror(error));
        return false;
    }

    // The file is made only once the whole picture is encoded, so a failed
    // encoding leaves no file behind.
    FILE* out = fopen(fileName, "wb");
    if (!out) {
        setImageError(fileName, "%s", strerror(errno));
        free(encoded);
        return false;
    }
    bool written = fwrite(encoded, 1, size, out) == size;
    free(encoded);
    if (fclose(out) != 0) written = false;
    if (!written) {
        setImageError(fileName, "could not be written completely");
        remove(fileName);
        return false;
    }
    return true;
}
