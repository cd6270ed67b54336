#pragma once
// The two shaders of the renderer's 2D drawing, compiled as they stand (the
// textured pair with TEXTURED_HEADER in front of each stage). Their vertex
// formats give only x and y of "Position"; the input assembler supplies
// z = 0 and w = 1. The compiler's tests and its benchmark compile the same
// text.

#include <string>

namespace builtin2d {

const char PLAIN_VERTEX[] =
    "float4 scaleBias;float4 main(float4 position: Position): SV_Position {\tposition.xy = position.xy * "
    "scaleBias.xy + scaleBias.zw;\treturn position;}";
const char PLAIN_PIXEL[] = "float4 color;float4 main() : SV_Target {\treturn color;}";
const char TEXTURED_HEADER[] =
    "struct VsIn {\tfloat4 position: Position;\tfloat2 texCoord: TexCoord;};struct PsIn {\tfloat4 position: "
    "SV_Position;\tfloat2 texCoord: TexCoord;};\n";
const char TEXTURED_VERTEX[] =
    "float4 scaleBias;PsIn main(VsIn In){\tPsIn Out;\tOut.position = In.position;\tOut.position.xy = "
    "Out.position.xy * scaleBias.xy + scaleBias.zw;\tOut.texCoord = In.texCoord;\treturn Out;}";
const char TEXTURED_PIXEL[] =
    "Texture2D Base: register(t0);SamplerState base: register(s0);float4 color;float4 main(PsIn In) : SV_Target "
    "{\treturn Base.Sample(base, In.texCoord) * color;}";

// A stage's source as addShader hands it to the compiler: extra text,
// header, then a line directive numbering the stage text from line + 1.
inline std::string assemble(const char* extra, const char* header, int line, const char* text) {
    std::string s;
    if (extra) s += extra;
    if (header) s += header;
    s += "#line " + std::to_string(line + 1) + "\n";
    s += text;
    return s;
}

}  // namespace builtin2d
