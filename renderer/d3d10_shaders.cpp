// Shader compilation and reflection: addShader, removeShader and the shader
// record.
//
// Each stage's source is, in order: the extra text, the header, a "#line"
// directive giving the stage text's own line in its file, the stage text.
// So the compiler numbers the stage's lines as the file does, and the
// header's lines from 1 after the extra text's.
//
// Reflection of the stages fills one table of constants, one of textures and
// one of samplers. A name declared by several stages has one entry with the
// fields of each stage that has it; a later stage merges only into entries
// made by the earlier stages. The tables end sorted by name (strcmp), for
// findSlot.

#include "renderer/shader_stages.h"

#include "gpu/shader_compiler.h"
#include "gpu/shader_reflection.h"
#include "host/app_services.h"
#include "math/string.h"
#include "renderer/shader_includes.h"

#include <cstdlib>
#include <cstring>

namespace shader_stages {

ID3D10Buffer** ShaderRecord::*const constantBuffers[STAGE_COUNT] = {
    &ShaderRecord::vsConstantBuffers, &ShaderRecord::gsConstantBuffers, &ShaderRecord::psConstantBuffers};
unsigned ShaderRecord::*const constantBufferCount[STAGE_COUNT] = {
    &ShaderRecord::nVSConstantBuffers, &ShaderRecord::nGSConstantBuffers, &ShaderRecord::nPSConstantBuffers};
unsigned char** ShaderRecord::*const constantMem[STAGE_COUNT] = {
    &ShaderRecord::vsConstantMem, &ShaderRecord::gsConstantMem, &ShaderRecord::psConstantMem};
bool* ShaderRecord::*const dirty[STAGE_COUNT] = {&ShaderRecord::vsDirty, &ShaderRecord::gsDirty,
                                                 &ShaderRecord::psDirty};
unsigned char* ConstantRecord::*const constantData[STAGE_COUNT] = {&ConstantRecord::vsData, &ConstantRecord::gsData,
                                                                   &ConstantRecord::psData};
int ConstantRecord::*const buffer[STAGE_COUNT] = {&ConstantRecord::vsBuffer, &ConstantRecord::gsBuffer,
                                                  &ConstantRecord::psBuffer};
int SlotBinding::*const slot[STAGE_COUNT] = {&SlotBinding::vsSlot, &SlotBinding::gsSlot, &SlotBinding::psSlot};

}  // namespace shader_stages

using namespace shader_stages;

namespace {

const char* const profiles[STAGE_COUNT] = {"vs_4_1", "gs_4_1", "ps_4_1"};

constexpr UINT COMPILE_FLAGS = D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR;

char* copyName(const char* name) {
    size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) std::abort();
    std::memcpy(copy, name, size);
    return copy;
}

void* allocate(size_t size) {
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block == nullptr) std::abort();
    return block;
}

template <class Entry>
int compareNames(const void* a, const void* b) {
    return std::strcmp(static_cast<const Entry*>(a)->name, static_cast<const Entry*>(b)->name);
}

// The entry of that name among the first `count`, or null.
template <class Entry>
Entry* findEarlier(Entry* entries, unsigned count, const char* name) {
    for (unsigned i = 0; i < count; i++) {
        if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
    }
    return nullptr;
}

// Copies the collected entries into a block of exactly their number, sorted
// by name; null for none.
template <class Entry>
Entry* sortedCopy(const Entry* entries, unsigned count) {
    if (count == 0) return nullptr;
    Entry* table = static_cast<Entry*>(allocate(sizeof(Entry) * count));
    std::memcpy(static_cast<void*>(table), entries, sizeof(Entry) * count);
    std::qsort(table, count, sizeof(Entry), compareNames<Entry>);
    return table;
}

void releaseStageObjects(ShaderRecord& shader) {
    if (shader.vertexShader) shader.vertexShader->Release();
    if (shader.geometryShader) shader.geometryShader->Release();
    if (shader.pixelShader) shader.pixelShader->Release();
    if (shader.inputSignature) shader.inputSignature->Release();
    shader.vertexShader = nullptr;
    shader.geometryShader = nullptr;
    shader.pixelShader = nullptr;
    shader.inputSignature = nullptr;
}

// Compiles one stage and creates its object; the reflection of the code on
// success (null if the code cannot be reflected). False when the stage does
// not compile (the compiler's text is shown) or cannot be created.
bool compileStage(ID3D10Device1* device, int stage, const char* text, int line, const char* header, const char* extra,
                  const char* fileName, ShaderRecord& shader, ID3D10ShaderReflection** reflection) {
    String source;
    if (extra != nullptr) source.append(extra);
    if (header != nullptr) source.append(header);
    source.appendFormat("#line %d\n", line + 1);
    source.append(text);

    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    ShaderFileIncludes includes;
    HRESULT hr = D3DX10CompileFromMemory(source.str(), source.getLength(), fileName, nullptr, &includes, "main",
                                         profiles[stage], COMPILE_FLAGS, 0, nullptr, &code, &errors, nullptr);
    bool created = false;
    if (SUCCEEDED(hr) && code != nullptr) {
        const void* bytes = code->GetBufferPointer();
        SIZE_T size = code->GetBufferSize();
        // A stage counts as made only with its object: a record without any
        // is an emptied row (isRemovedShader).
        switch (stage) {
        case STAGE_VERTEX:
            created = SUCCEEDED(device->CreateVertexShader(bytes, size, &shader.vertexShader)) && shader.vertexShader;
            break;
        case STAGE_GEOMETRY:
            created =
                SUCCEEDED(device->CreateGeometryShader(bytes, size, &shader.geometryShader)) && shader.geometryShader;
            break;
        default:
            created = SUCCEEDED(device->CreatePixelShader(bytes, size, &shader.pixelShader)) && shader.pixelShader;
            break;
        }
        if (created) {
            if (stage == STAGE_VERTEX && FAILED(D3D10GetInputSignatureBlob(bytes, size, &shader.inputSignature)))
                shader.inputSignature = nullptr;
            if (FAILED(D3D10ReflectShader(bytes, size, reflection))) *reflection = nullptr;
        }
    } else if (errors != nullptr) {
        errorMessage(static_cast<const char*>(errors->GetBufferPointer()));
    }
    if (code != nullptr) code->Release();
    if (errors != nullptr) errors->Release();
    return created;
}

// Makes the stage's constant buffers and their copies and adds its variables
// to `constants`. False when a device buffer cannot be made.
bool reflectConstants(ID3D10Device1* device, int stage, ID3D10ShaderReflection* reflection, ShaderRecord& shader,
                      Array<ConstantRecord>& constants) {
    D3D10_SHADER_DESC desc = {};
    if (FAILED(reflection->GetDesc(&desc)) || desc.ConstantBuffers == 0) return true;
    const unsigned n = desc.ConstantBuffers;
    ID3D10Buffer** buffers = static_cast<ID3D10Buffer**>(allocate(sizeof(ID3D10Buffer*) * n));
    unsigned char** copies = static_cast<unsigned char**>(allocate(sizeof(unsigned char*) * n));
    bool* flags = static_cast<bool*>(allocate(sizeof(bool) * n));
    shader.*constantBuffers[stage] = buffers;
    shader.*constantMem[stage] = copies;
    shader.*dirty[stage] = flags;
    shader.*constantBufferCount[stage] = n;

    const unsigned earlier = constants.count;  // the entries of the earlier stages
    for (unsigned i = 0; i < n; i++) {
        ID3D10ShaderReflectionConstantBuffer* reflected = reflection->GetConstantBufferByIndex(i);
        D3D10_SHADER_BUFFER_DESC bufferDesc = {};
        if (FAILED(reflected->GetDesc(&bufferDesc))) bufferDesc = D3D10_SHADER_BUFFER_DESC{};

        D3D10_BUFFER_DESC deviceDesc = {bufferDesc.Size, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        if (FAILED(device->CreateBuffer(&deviceDesc, nullptr, &buffers[i]))) {
            buffers[i] = nullptr;
            return false;
        }
        // Zeroed, so that the first upload (the whole copy) sends no stray bytes
        // for the variables nobody set yet.
        copies[i] = static_cast<unsigned char*>(allocate(bufferDesc.Size));
        flags[i] = false;

        for (unsigned v = 0; v < bufferDesc.Variables; v++) {
            D3D10_SHADER_VARIABLE_DESC variable = {};
            if (FAILED(reflected->GetVariableByIndex(v)->GetDesc(&variable))) continue;
            ConstantRecord* entry =
                stage == STAGE_VERTEX ? nullptr : findEarlier(constants.data, earlier, variable.Name);
            if (entry == nullptr) {
                ConstantRecord fresh = {copyName(variable.Name), nullptr, nullptr, nullptr, -1, -1, -1};
                entry = &constants[constants.add(fresh)];
            }
            entry->*constantData[stage] = copies[i] + variable.StartOffset;
            entry->*buffer[stage] = int(i);
        }
    }
    return true;
}

// Adds the stage's textures and samplers to the two tables (first bind point
// of each; constant and texture buffers are not bound by name).
void reflectResources(int stage, ID3D10ShaderReflection* reflection, Array<SlotBinding>& textures,
                      Array<SlotBinding>& samplers) {
    D3D10_SHADER_DESC desc = {};
    if (FAILED(reflection->GetDesc(&desc))) return;
    const unsigned earlierTextures = textures.count;
    const unsigned earlierSamplers = samplers.count;
    for (unsigned r = 0; r < desc.BoundResources; r++) {
        D3D10_SHADER_INPUT_BIND_DESC bind = {};
        if (FAILED(reflection->GetResourceBindingDesc(r, &bind))) continue;
        Array<SlotBinding>* table;
        unsigned earlier;
        if (bind.Type == D3D10_SIT_TEXTURE) {
            table = &textures;
            earlier = earlierTextures;
        } else if (bind.Type == D3D10_SIT_SAMPLER) {
            table = &samplers;
            earlier = earlierSamplers;
        } else {
            continue;
        }
        SlotBinding* entry = stage == STAGE_VERTEX ? nullptr : findEarlier(table->data, earlier, bind.Name);
        if (entry == nullptr) {
            SlotBinding fresh = {copyName(bind.Name), -1, -1, -1};
            entry = &(*table)[table->add(fresh)];
        }
        entry->*slot[stage] = int(bind.BindPoint);
    }
}

void freeNames(ConstantRecord* entries, unsigned count) {
    for (unsigned i = 0; i < count; i++) std::free(entries[i].name);
}

void freeNames(SlotBinding* entries, unsigned count) {
    for (unsigned i = 0; i < count; i++) std::free(entries[i].name);
}

}  // namespace

void releaseShaderRecord(ShaderRecord& shader) {
    releaseStageObjects(shader);
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        ID3D10Buffer** buffers = shader.*constantBuffers[stage];
        unsigned char** copies = shader.*constantMem[stage];
        for (unsigned i = 0; i < shader.*constantBufferCount[stage]; i++) {
            if (buffers != nullptr && buffers[i] != nullptr) buffers[i]->Release();
            if (copies != nullptr) std::free(copies[i]);
        }
        std::free(buffers);
        std::free(copies);
        std::free(shader.*dirty[stage]);
    }
    freeNames(shader.constants, shader.nConstants);
    freeNames(shader.textures, shader.nTextures);
    freeNames(shader.samplers, shader.nSamplers);
    std::free(shader.constants);
    std::free(shader.textures);
    std::free(shader.samplers);
    shader = ShaderRecord{};
}

ShaderID Direct3D10Renderer::addShader(const char* vsText, const char* gsText, const char* fsText, int vsLine,
                                       int gsLine, int fsLine, const char* header, const char* extra,
                                       const char* fileName, int, int, int) {
    if (vsText == nullptr && gsText == nullptr && fsText == nullptr) return ID_NONE;

    const char* texts[STAGE_COUNT] = {vsText, gsText, fsText};
    const int lines[STAGE_COUNT] = {vsLine, gsLine, fsLine};
    ShaderRecord shader = {};
    ID3D10ShaderReflection* reflections[STAGE_COUNT] = {};
    auto releaseReflections = [&reflections]() {
        for (ID3D10ShaderReflection*& reflection : reflections) {
            if (reflection != nullptr) reflection->Release();
            reflection = nullptr;
        }
    };

    // A stage that fails stops everything: the stages made before it are
    // released, and nothing is added.
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        if (texts[stage] == nullptr) continue;
        if (!compileStage(device, stage, texts[stage], lines[stage], header, extra, fileName, shader,
                          &reflections[stage])) {
            releaseReflections();
            releaseShaderRecord(shader);
            return ID_NONE;
        }
    }

    Array<ConstantRecord> constants;
    Array<SlotBinding> textureSlots;
    Array<SlotBinding> samplerSlots;
    bool buffersMade = true;
    for (int stage = 0; stage < STAGE_COUNT && buffersMade; stage++) {
        if (reflections[stage] != nullptr)
            buffersMade = reflectConstants(device, stage, reflections[stage], shader, constants);
    }
    for (int stage = 0; stage < STAGE_COUNT && buffersMade; stage++) {
        if (reflections[stage] != nullptr) reflectResources(stage, reflections[stage], textureSlots, samplerSlots);
    }
    releaseReflections();

    shader.constants = sortedCopy(constants.data, constants.count);
    shader.nConstants = constants.count;
    shader.textures = sortedCopy(textureSlots.data, textureSlots.count);
    shader.nTextures = textureSlots.count;
    shader.samplers = sortedCopy(samplerSlots.data, samplerSlots.count);
    shader.nSamplers = samplerSlots.count;
    if (!buffersMade) {
        releaseShaderRecord(shader);
        return ID_NONE;
    }
    return ShaderID(shaders.add(shader));
}

void Direct3D10Renderer::removeShader(ShaderID shader) {
    if (shader < 0 || unsigned(shader) >= shaders.count || isRemovedShader(shaders[shader])) return;
    if (shader == plainShader || shader == texShader) return;
    if (shader == currentShader) bindShader(ID_NONE);
    if (shader == selectedShader) selectedShader = ID_NONE;
    releaseShaderRecord(shaders[shader]);
}
