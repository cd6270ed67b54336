// Measures how fast loadImage reads a JPEG photograph compared with
// libjpeg-turbo's own decoder program, djpeg (package libjpeg-turbo-progs).
//
// For each size (1024 x 1024 and 4096 x 4096) it renders a photograph-like
// picture (value-noise landscape with sky, texture and sensor grain), writes
// it as PPM, encodes it with cjpeg at quality 90, baseline and progressive,
// then times, best of N runs:
//   loadImage      Image::loadImage on the file (open, decode, close)
//   libjpeg        a bare in-process decode with libjpeg into one buffer
//   djpeg          the process `djpeg -outfile /dev/null`, fork to exit
// and prints the ratios loadImage / djpeg and loadImage / libjpeg. The
// goal is loadImage / djpeg at most 1.1.
//
// A last row loads a progressive 4:2:0 colour file whose frame is at the
// decoded-size limit (18900 x 18900, just under 1 GiB) but whose data covers
// only its first blocks: it shows that the decoder's memory limit lets such
// a file load, at about the bare libjpeg decode's speed (djpeg, which holds
// no picture, is no measure there). It needs about 2 GiB of memory.
//
// Usage: image_bench [runs]   (default 9)
#include "image/image.h"

#include <fcntl.h>
#include <math.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <jpeglib.h>  // after stdio.h, which it needs

#include <string>
#include <vector>

extern char** environ;

namespace {

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

float lattice(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smoothly interpolated lattice noise, several octaves.
float valueNoise(float x, float y, uint32_t seed) {
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 6; octave++) {
        int ix = int(floorf(x)), iy = int(floorf(y));
        float fx = x - float(ix), fy = y - float(iy);
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        float top = lattice(ix, iy, seed) * (1 - fx) + lattice(ix + 1, iy, seed) * fx;
        float bottom = lattice(ix, iy + 1, seed) * (1 - fx) + lattice(ix + 1, iy + 1, seed) * fx;
        sum += amplitude * (top * (1 - fy) + bottom * fy);
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum;
}

std::vector<unsigned char> photograph(int size) {
    std::vector<unsigned char> rgb(size_t(size) * size_t(size) * 3);
    uint32_t grain = 1;
    for (int y = 0; y < size; y++) {
        float v = float(y) / float(size);
        for (int x = 0; x < size; x++) {
            float u = float(x) / float(size);
            float ridge = 0.45f + 0.15f * valueNoise(u * 3.0f, 0.5f, 7);
            float r, g, b;
            if (v < ridge) {  // sky with clouds
                float cloud = valueNoise(u * 6.0f, v * 12.0f, 3);
                r = 0.45f + 0.5f * cloud;
                g = 0.6f + 0.35f * cloud;
                b = 0.9f + 0.1f * cloud;
            } else {  // textured ground
                float detail = valueNoise(u * 40.0f, v * 40.0f, 11);
                float field = valueNoise(u * 5.0f, v * 5.0f, 5);
                r = 0.25f + 0.4f * field * detail;
                g = 0.35f + 0.45f * detail;
                b = 0.15f + 0.2f * field;
            }
            grain = grain * 1664525u + 1013904223u;
            float noise = (float(grain >> 24) / 255.0f - 0.5f) * 0.05f;
            unsigned char* p = &rgb[(size_t(y) * size_t(size) + size_t(x)) * 3];
            const float c[3] = {r + noise, g + noise, b + noise};
            for (int i = 0; i < 3; i++) p[i] = (unsigned char)(fminf(fmaxf(c[i], 0.0f), 1.0f) * 255.0f + 0.5f);
        }
    }
    return rgb;
}

bool withinGoal = true;  // loadImage / djpeg at most 1.1 in every row of whole photographs

// Runs a program to its end; true when it exits with 0, or with 2 (libjpeg's
// programs after warnings, whose text then goes nowhere) when `quietWarnings`.
bool run(const char* const argv[], bool quietWarnings = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quietWarnings) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, (char* const*)argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status;
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
    return WEXITSTATUS(status) == 0 || (quietWarnings && WEXITSTATUS(status) == 2);
}

double decodeBare(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    double start = now();
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {};  // warnings, as loadImage keeps them quiet
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    size_t stride = size_t(info.output_width) * size_t(info.output_components);
    unsigned char* pixels = (unsigned char*)malloc(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    double elapsed = now() - start;
    free(pixels);
    fclose(file);
    return elapsed;
}

bool writePPM(const std::string& path, const std::vector<unsigned char>& rgb, int size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", size, size);
    fwrite(rgb.data(), 1, rgb.size(), file);
    return fclose(file) == 0;
}

bool encode(const std::string& ppm, const std::string& jpg, bool progressive) {
    const char* command[] = {"cjpeg",    "-quality",  "90",        progressive ? "-progressive" : "-baseline",
                             "-outfile", jpg.c_str(), ppm.c_str(), nullptr};
    if (run(command)) return true;
    fprintf(stderr, "cjpeg failed (package libjpeg-turbo-progs)\n");
    return false;
}

// Gives a JPEG file's frame (SOF2 or SOF0) another size, in place.
bool setFrameSize(const std::string& jpg, int size) {
    FILE* file = fopen(jpg.c_str(), "r+b");
    if (!file) return false;
    std::vector<unsigned char> bytes(65536);
    size_t got = fread(bytes.data(), 1, bytes.size(), file);
    for (size_t i = 0; i + 8 < got; i++) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC2 || bytes[i + 1] == 0xC0)) {
            const unsigned char dimensions[4] = {(unsigned char)(size >> 8), (unsigned char)size,
                                                 (unsigned char)(size >> 8), (unsigned char)size};
            bool written = fseek(file, long(i + 5), SEEK_SET) == 0 && fwrite(dimensions, 1, 4, file) == 4;
            return fclose(file) == 0 && written;
        }
    }
    fclose(file);
    return false;
}

// Times the file and prints one row; false when a step fails. `partial`: the
// file's data ends early (libjpeg warns and fills in the rest).
bool measure(const std::string& jpg, int size, const char* coding, int runs, bool partial = false) {
    FILE* encoded = fopen(jpg.c_str(), "rb");
    if (!encoded) return false;
    fseek(encoded, 0, SEEK_END);
    long jpegBytes = ftell(encoded);
    fclose(encoded);

    double bestLoad = 1e9, bestBare = 1e9, bestDjpeg = 1e9;
    for (int i = 0; i < runs; i++) {
        const char* decode[] = {"djpeg", "-outfile", "/dev/null", jpg.c_str(), nullptr};
        double start = now();
        if (!run(decode, partial)) {
            fprintf(stderr, "djpeg failed\n");
            return false;
        }
        bestDjpeg = fmin(bestDjpeg, now() - start);

        {  // the picture is released before the bare decode makes its own
            Image image;
            start = now();
            bool loaded = image.loadImage(jpg.c_str());
            bestLoad = fmin(bestLoad, now() - start);
            if (!loaded || image.width != size || image.format != FORMAT_RGB8) {
                fprintf(stderr, "loadImage failed: %s\n", imageLastError());
                return false;
            }
        }
        bestBare = fmin(bestBare, decodeBare(jpg.c_str()));
    }
    double ratio = bestLoad / bestDjpeg;
    printf("%5d x %-5d %-12s %10ld %12.2f %12.2f %12.2f %14.3f %14.3f\n", size, size, coding, jpegBytes, bestLoad * 1e3,
           bestBare * 1e3, bestDjpeg * 1e3, ratio, bestLoad / bestBare);
    // djpeg holds no picture of its own; at the limit the 1 GiB that loadImage
    // fills makes the comparison one of page faults, not of decoding.
    if (ratio > 1.1 && !partial) withinGoal = false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 9;
    if (runs < 1) runs = 1;
    char folderPattern[] = "/tmp/image-bench-XXXXXX";
    if (!mkdtemp(folderPattern)) {
        perror("mkdtemp");
        return 1;
    }
    std::string folder = folderPattern;

    printf("%-13s %-12s %10s %12s %12s %12s %14s %14s\n", "size", "coding", "jpeg bytes", "loadImage ms", "libjpeg ms",
           "djpeg ms", "load/djpeg", "load/libjpeg");
    const int sizes[] = {1024, 4096};
    for (int size : sizes) {
        std::string ppm = folder + "/photo.ppm";
        if (!writePPM(ppm, photograph(size), size)) return 1;
        for (bool progressive : {false, true}) {
            std::string jpg = folder + (progressive ? "/progressive.jpg" : "/baseline.jpg");
            if (!encode(ppm, jpg, progressive) || !measure(jpg, size, progressive ? "progressive" : "baseline", runs))
                return 1;
        }
    }
    const int limitSize = 18900;  // 18900^2 x 3 bytes: just under 1 GiB
    std::string small = folder + "/small.ppm", atLimit = folder + "/limit.jpg";
    if (!writePPM(small, photograph(16), 16) || !encode(small, atLimit, true) || !setFrameSize(atLimit, limitSize) ||
        !measure(atLimit, limitSize, "progressive*", runs < 3 ? runs : 3, true)) {
        return 1;
    }
    printf("* a frame at the size limit with data for its first blocks only\n");
    std::string command = "rm -rf '" + folder + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
    printf("%s\n", withinGoal ? "loadImage within 1.1 x djpeg" : "loadImage slower than 1.1 x djpeg");
    return withinGoal ? 0 : 1;
}
