#pragma once
// The per-stage fields of a shader record, addressed by stage (vertex,
// geometry, pixel: the order of the PipelineStage values), so that code
// working on all three stages is written once.

#include "renderer/direct3d10_renderer.h"

namespace shader_stages {

extern ID3D10Buffer** ShaderRecord::*const constantBuffers[STAGE_COUNT];
extern unsigned ShaderRecord::*const constantBufferCount[STAGE_COUNT];
extern unsigned char** ShaderRecord::*const constantMem[STAGE_COUNT];
extern bool* ShaderRecord::*const dirty[STAGE_COUNT];
extern unsigned char* ConstantRecord::*const constantData[STAGE_COUNT];
extern int ConstantRecord::*const buffer[STAGE_COUNT];
extern int SlotBinding::*const slot[STAGE_COUNT];

}  // namespace shader_stages

// Releases and frees everything a shader record owns (stage objects,
// signature, constant buffers and their copies, the three tables and their
// names) and leaves the record zeroed.
void releaseShaderRecord(ShaderRecord& shader);

// A row emptied by removeShader. Every shader addShader makes has at least one
// stage object, so a row without any is free.
inline bool isRemovedShader(const ShaderRecord& shader) {
    return shader.vertexShader == nullptr && shader.geometryShader == nullptr && shader.pixelShader == nullptr;
}
