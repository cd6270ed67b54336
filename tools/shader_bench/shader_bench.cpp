// Measures how long the program's start-up shader compiles take: the demo's
// "compress.shd" twice (plain and with "#define USE_LEAST_SQUARES\n"),
// "viewTex.shd", and the renderer's two built-in 2D shaders, every stage
// through D3DX10CompileFromMemory with the renderer's flags.
//
//   shader_bench [compress.shd viewTex.shd] [--runs N]
//
// Prints the time of each shader and of the whole set: the first run (cold:
// the compiler builds its tables of built-ins) and the median of N more.

#include "gpu/shader_compiler.h"
#include "renderer/builtin_2d_shaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Stage {
    std::string source;
    const char* profile;
};

struct Shader {
    std::string name;
    std::vector<Stage> stages;
};

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Splits a shader file into its sections as the renderer does: each marker's
// first occurrence starts a section that runs to the next marker; a section
// starts after its marker and the CR/LF run after it; the header is what
// precedes the first marker unless the file starts with '['.
Shader fromFile(const std::string& name, const std::string& text, const char* extra) {
    static const struct {
        const char* marker;
        const char* profile;
    } markers[] = {{"[Vertex shader]", "vs_4_1"}, {"[Geometry shader]", "gs_4_1"}, {"[Fragment shader]", "ps_4_1"}};
    std::vector<size_t> starts;
    for (const auto& m : markers) starts.push_back(text.find(m.marker));
    size_t first = *std::min_element(starts.begin(), starts.end());
    std::string header = !text.empty() && text[0] != '[' ? text.substr(0, first) : "";
    Shader shader{name, {}};
    for (size_t i = 0; i < 3; i++) {
        if (starts[i] == std::string::npos) continue;
        size_t begin = starts[i] + std::strlen(markers[i].marker);
        while (begin < text.size() && (text[begin] == '\r' || text[begin] == '\n')) begin++;
        size_t end = text.size();
        for (size_t s : starts)
            if (s != std::string::npos && s > starts[i]) end = std::min(end, s);
        int line = int(std::count(text.begin(), text.begin() + long(begin), '\n'));
        shader.stages.push_back({builtin2d::assemble(extra, header.empty() ? nullptr : header.c_str(), line,
                                                     text.substr(begin, end - begin).c_str()),
                                 markers[i].profile});
    }
    return shader;
}

// Compiles every stage; returns seconds, or a negative value on failure.
double compile(const Shader& shader, const char* fileName) {
    auto start = std::chrono::steady_clock::now();
    for (const Stage& stage : shader.stages) {
        ID3D10Blob* code = nullptr;
        ID3D10Blob* errors = nullptr;
        HRESULT hr = D3DX10CompileFromMemory(
            stage.source.data(), stage.source.size(), fileName, nullptr, nullptr, "main", stage.profile,
            D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR, 0, nullptr, &code, &errors, nullptr);
        if (FAILED(hr)) {
            std::fprintf(stderr, "%s (%s) does not compile:\n%s\n", shader.name.c_str(), stage.profile,
                         errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
            if (errors) errors->Release();
            return -1;
        }
        code->Release();
        if (errors) errors->Release();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string compressPath = std::string(VARENNA_SOURCE_DIR) + "/demo/compress.shd";
    std::string viewPath = std::string(VARENNA_SOURCE_DIR) + "/demo/viewTex.shd";
    int runs = 20;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(argv[i]);
    }
    if (files.size() == 2) {
        compressPath = files[0];
        viewPath = files[1];
    } else if (!files.empty()) {
        std::fprintf(stderr, "usage: shader_bench [compress.shd viewTex.shd] [--runs N]\n");
        return 2;
    }
    std::string compress, view;
    if (!readFile(compressPath, compress) || !readFile(viewPath, view)) {
        std::fprintf(stderr, "cannot read %s or %s\n", compressPath.c_str(), viewPath.c_str());
        return 1;
    }

    std::vector<Shader> shaders = {
        fromFile("compress.shd", compress, nullptr),
        fromFile("compress.shd + USE_LEAST_SQUARES", compress, "#define USE_LEAST_SQUARES\n"),
        fromFile("viewTex.shd", view, nullptr),
        {"plain 2D",
         {{builtin2d::assemble(nullptr, nullptr, 0, builtin2d::PLAIN_VERTEX), "vs_4_1"},
          {builtin2d::assemble(nullptr, nullptr, 0, builtin2d::PLAIN_PIXEL), "ps_4_1"}}},
        {"textured 2D",
         {{builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_VERTEX), "vs_4_1"},
          {builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_PIXEL), "ps_4_1"}}},
    };

    std::vector<std::vector<double>> times(shaders.size());
    std::vector<double> totals, firsts;
    for (int run = 0; run <= runs; run++) {
        double total = 0;
        for (size_t i = 0; i < shaders.size(); i++) {
            double t = compile(shaders[i], shaders[i].name.c_str());
            if (t < 0) return 1;
            total += t;
            if (run == 0)
                firsts.push_back(t);
            else
                times[i].push_back(t);
        }
        if (run > 0) totals.push_back(total);
    }
    std::printf("%-36s %10s %12s\n", "shader", "first ms", "median ms");
    double firstTotal = 0;
    for (size_t i = 0; i < shaders.size(); i++) {
        std::printf("%-36s %10.2f %12.2f\n", shaders[i].name.c_str(), firsts[i] * 1e3, median(times[i]) * 1e3);
        firstTotal += firsts[i];
    }
    std::printf("%-36s %10.2f %12.2f   (%d runs)\n", "all five", firstTotal * 1e3, median(totals) * 1e3, runs);
    return 0;
}
