// JPEG through libjpeg's decompression interface (version 62), every
// decompression parameter at the library's default.
//
// libjpeg reports a fatal error by calling the error manager's error_exit,
// which must not return. Ours formats the library's message and jumps back
// to the reader (setjmp/longjmp, the library's documented way), so a corrupt
// file fails the load instead of ending the process. Warnings (a premature
// end of data, for one) do not fail: libjpeg fills in what is missing.
#include "image/image_io.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer is also ours
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Everything the decoder touches after setjmp lives here, outside the frame
// that calls setjmp, so its values are defined after a longjmp.
struct JpegDecoder {
    jpeg_decompress_struct info;
    ErrorManager errors;
    FILE *file;
    Image *image;
};

void onError(j_common_ptr info) {
    ErrorManager *errors = (ErrorManager *)info->err;
    errors->base.format_message(info, errors->message);
    longjmp(errors->jump, 1);
}

// Warnings and trace messages stay quiet: a library does not write to stderr.
void onMessage(j_common_ptr) {}

// Only trivially destructible objects live in this frame, so a longjmp out of
// libjpeg skips nothing that needs cleaning up.
bool decode(JpegDecoder *decoder, const char *fileName) {
    jpeg_decompress_struct *info = &decoder->info;
    if (setjmp(decoder->errors.jump)) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "%s", decoder->errors.message);
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, decoder->file);
    jpeg_read_header(info, TRUE);
    // Checked before jpeg_start_decompress: for a progressive file it buffers
    // the coefficients of the whole frame, about as many bytes as the decoded
    // picture, so a few header bytes could otherwise demand gigabytes.
    uint64_t frameBytes = uint64_t(info->image_width) * info->image_height * uint64_t(info->num_components);
    if (frameBytes > maxDecodedImageBytes) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "unsupported JPEG size %u x %u", info->image_width, info->image_height);
        return false;
    }
    jpeg_start_decompress(info);

    int components = info->num_components;
    FORMAT format = components == 1 ? FORMAT_R8 : components == 3 ? FORMAT_RGB8 : components == 4 ? FORMAT_RGBA8 : FORMAT_NONE;
    // The rows are sized by the component count; libjpeg writes
    // output_components per pixel, so the two must agree.
    if (format == FORMAT_NONE || info->output_components != components) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "unsupported JPEG with %d components", components);
        return false;
    }
    uint64_t rowBytes = uint64_t(info->output_width) * uint64_t(components);
    uint64_t bytes = rowBytes * info->output_height;
    if (bytes == 0 || bytes > maxDecodedImageBytes) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "unsupported JPEG size %u x %u", info->output_width, info->output_height);
        return false;
    }
    Image &image = *decoder->image;
    if (!allocate2D(image, format, int(info->output_width), int(info->output_height), fileName)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image.pixels + size_t(rowBytes) * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

} // namespace

bool readJPEG(Image &image, const char *fileName) {
    JpegDecoder *decoder = (JpegDecoder *)calloc(1, sizeof(JpegDecoder));
    if (!decoder) {
        setImageError(fileName, "out of memory");
        return false;
    }
    decoder->file = fopen(fileName, "rb");
    if (!decoder->file) {
        ::free(decoder);
        setImageError(fileName, "cannot open the file");
        return false;
    }
    decoder->image = &image;
    decoder->info.err = jpeg_std_error(&decoder->errors.base);
    decoder->errors.base.error_exit = onError;
    decoder->errors.base.output_message = onMessage;

    bool decoded = decode(decoder, fileName);
    fclose(decoder->file);
    ::free(decoder);
    return decoded;
}
