// JPEG through libjpeg's decompression interface (version 62), every
// decompression parameter at the library's default.
//
// libjpeg reports a fatal error by calling the error manager's error_exit,
// which must not return. Ours formats the library's message and jumps back
// to the reader (setjmp/longjmp, the library's documented way), so a corrupt
// file fails the load instead of ending the process. A file that ends before
// its end-of-image marker fails too, as truncated: libjpeg only warns of it
// (JWRN_JPEG_EOF) and goes on with the missing data filled in, a picture
// partly or wholly grey. Other warnings (corrupt data it can resynchronise
// past) do not fail.
//
// Limits, so that a few hostile bytes cannot cost gigabytes or minutes:
// - the picture is at most maxDecodedImageBytes, checked on the header;
// - libjpeg's own memory is bounded by the same figure (its memory manager's
//   max_memory_to_use). A progressive or multi-scan file keeps every DCT
//   coefficient of the frame, 2 bytes per sample: a 4:2:0 colour photograph
//   needs about its decoded size, 4:4:4 colour and grey twice that, so such
//   files load up to the whole limit, respectively half of it;
// - at most maxScans scans. Each scan, even an empty one, walks every block
//   of the frame; ordinary progressive files have about ten.
#include "image/image_io.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Working memory libjpeg may use besides the whole-frame coefficient buffer
// (row buffers, tables); generous, so that the buffer itself gets the limit.
constexpr uint64_t decoderSlackBytes = uint64_t(64) << 20;
constexpr int maxScans = 100;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer is also ours
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    void (*libraryEmitMessage)(j_common_ptr, int);  // keeps libjpeg's count of warnings
};

// Everything the decoder touches after setjmp lives here, outside the frame
// that calls setjmp, so its values are defined after a longjmp.
struct JpegDecoder {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    FILE* file;
    Image* image;
};

void onError(j_common_ptr info) {
    ErrorManager* errors = (ErrorManager*)info->err;
    // The memory manager reports the limit as a missing backing store (the
    // place for what does not fit); say what it means here.
    int code = errors->base.msg_code;
    if (code == JERR_NO_BACKING_STORE) {
        unsigned long long limitMiB = (maxDecodedImageBytes + decoderSlackBytes) >> 20;
        snprintf(errors->message, sizeof(errors->message),
                 "too large to decode: the decoder would need more than %llu MiB", limitMiB);
    } else {
        errors->base.format_message(info, errors->message);
    }
    longjmp(errors->jump, 1);
}

// Level -1 is a warning. The end of the file is met in libjpeg's data
// source, where its fatal errors are raised as well, so jumping back from
// there is as safe as from error_exit.
void onWarningOrTrace(j_common_ptr info, int level) {
    ErrorManager* errors = (ErrorManager*)info->err;
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) {
        snprintf(errors->message, sizeof(errors->message), "the file is truncated");
        longjmp(errors->jump, 1);
    }
    errors->libraryEmitMessage(info, level);
}

// Called by libjpeg at least once per row of MCUs of every scan it reads.
void onProgress(j_common_ptr common) {
    j_decompress_ptr info = (j_decompress_ptr)common;
    if (info->input_scan_number <= maxScans) return;
    ErrorManager* errors = (ErrorManager*)info->err;
    snprintf(errors->message, sizeof(errors->message), "more than %d scans", maxScans);
    longjmp(errors->jump, 1);
}

// One row of CMYK inks as RGB: each colour is what its ink and the black
// leave of the light. Adobe's files (those with its marker) store the inks
// inverted, 255 for none.
void cmykRowToRGB(const unsigned char* cmyk, unsigned char* rgb, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; x++, cmyk += 4, rgb += 3) {
        unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; c++) {
            unsigned light = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = (unsigned char)((light * k + 127) / 255);
        }
    }
}

// Warnings and trace messages stay quiet: a library does not write to stderr.
void onMessage(j_common_ptr) {}

// Only trivially destructible objects live in this frame, so a longjmp out of
// libjpeg skips nothing that needs cleaning up.
bool decode(JpegDecoder* decoder, const char* fileName) {
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->errors.jump)) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "%s", decoder->errors.message);
        return false;
    }
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = long(maxDecodedImageBytes + decoderSlackBytes);
    decoder->progress.progress_monitor = onProgress;
    info->progress = &decoder->progress;
    jpeg_stdio_src(info, decoder->file);
    jpeg_read_header(info, TRUE);
    // Checked before jpeg_start_decompress, which for a progressive file
    // reads every scan into the whole-frame coefficient buffer.
    uint64_t frameBytes = uint64_t(info->image_width) * info->image_height * uint64_t(info->num_components);
    if (!checkDecodedSize(frameBytes, info->image_width, info->image_height, fileName)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    // Print files: CMYK, or YCCK, which libjpeg turns into CMYK; shown as RGB.
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    if (cmyk) info->out_color_space = JCS_CMYK;
    jpeg_start_decompress(info);

    int components = info->num_components;
    FORMAT format = components == 1   ? FORMAT_R8
                    : components == 3 ? FORMAT_RGB8
                    : components == 4 ? FORMAT_RGBA8
                                      : FORMAT_NONE;
    if (cmyk) format = FORMAT_RGB8;
    // The rows are sized by the component count; libjpeg writes
    // output_components per pixel, so the two must agree.
    if (format == FORMAT_NONE || info->output_components != components) {
        jpeg_destroy_decompress(info);
        setImageError(fileName, "unsupported JPEG with %d components", components);
        return false;
    }
    uint64_t rowBytes = uint64_t(info->output_width) * uint64_t(cmyk ? 3 : components);
    uint64_t bytes = rowBytes * info->output_height;
    if (bytes == 0 || !checkDecodedSize(bytes, info->output_width, info->output_height, fileName)) {
        if (bytes == 0) setImageError(fileName, "the JPEG has no pixels");
        jpeg_destroy_decompress(info);
        return false;
    }
    Image& image = *decoder->image;
    if (!allocate2D(image, format, int(info->output_width), int(info->output_height), fileName)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    // CMYK rows arrive in a row of the decoder's own memory (freed with it).
    JSAMPARRAY cmykRow =
        cmyk ? (*info->mem->alloc_sarray)((j_common_ptr)info, JPOOL_IMAGE, info->output_width * 4, 1) : nullptr;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image.pixels + size_t(rowBytes) * info->output_scanline;
        if (!cmyk) {
            jpeg_read_scanlines(info, &row, 1);
        } else if (jpeg_read_scanlines(info, cmykRow, 1) == 1) {
            cmykRowToRGB(cmykRow[0], row, info->output_width, info->saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

}  // namespace

bool readJPEG(Image& image, const char* fileName) {
    JpegDecoder* decoder = (JpegDecoder*)calloc(1, sizeof(JpegDecoder));
    if (!decoder) {
        setImageError(fileName, "out of memory");
        return false;
    }
    const char* failure;
    decoder->file = openRegularFile(fileName, &failure);
    if (!decoder->file) {
        ::free(decoder);
        setImageError(fileName, "%s", failure);
        return false;
    }
    decoder->image = &image;
    decoder->info.err = jpeg_std_error(&decoder->errors.base);
    decoder->errors.base.error_exit = onError;
    decoder->errors.base.output_message = onMessage;
    decoder->errors.libraryEmitMessage = decoder->errors.base.emit_message;
    decoder->errors.base.emit_message = onWarningOrTrace;

    bool decoded = decode(decoder, fileName);
    fclose(decoder->file);
    ::free(decoder);
    return decoded;
}
