// The front end: glslang parses the HLSL and makes SPIR-V, its
// float-to-integer conversions are made to saturate, and the translator
// (translator.*) makes GLSL and the stage's interface from it.

#include "gpu/hlsl/front_end.h"

#include "gpu/hlsl/includes.h"
#include "gpu/hlsl/messages.h"
#include "gpu/hlsl/saturating_conversions.h"
#include "gpu/hlsl/translator.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <exception>
#include <mutex>
#include <new>

namespace hlsl {

namespace {

// The linker objects of the syntax tree are the global declarations in source
// order; the global variables' block comes last. Registers are assigned from
// this list (gpu/hlsl/translator.h), because SPIR-V keeps no declaration
// order and the front end's own assignment shares one number space between
// textures, samplers and constant buffers.
std::vector<DeclaredResource> declaredResources(const glslang::TIntermediate& intermediate) {
    std::vector<DeclaredResource> declared;
    glslang::TIntermAggregate* root =
        intermediate.getTreeRoot() ? intermediate.getTreeRoot()->getAsAggregate() : nullptr;
    // Without a tree the list is empty, which is no error here.
    if (!root) return declared;
    for (TIntermNode* node : root->getSequence()) {
        glslang::TIntermAggregate* objects = node ? node->getAsAggregate() : nullptr;
        if (!objects || objects->getOp() != glslang::EOpLinkerObjects) continue;
        for (TIntermNode* object : objects->getSequence()) {
            glslang::TIntermSymbol* symbol = object ? object->getAsSymbolNode() : nullptr;
            if (!symbol) continue;
            const glslang::TType& type = symbol->getType();
            const glslang::TQualifier& qualifier = type.getQualifier();
            DeclaredResource d;
            // Blocks are listed under their type's name, textures and samplers under the
            // variable's. A block's storage tells a constant buffer from a tbuffer.
            if (type.getBasicType() == glslang::EbtBlock && qualifier.storage == glslang::EvqUniform) {
                d.registerClass = REGISTER_CLASS_CONSTANT_BUFFER;
                d.name = type.getTypeName().c_str();
            } else if (type.getBasicType() == glslang::EbtBlock && qualifier.storage == glslang::EvqBuffer) {
                d.registerClass = REGISTER_CLASS_TEXTURE;  // tbuffer: a t register
                d.name = type.getTypeName().c_str();
            } else if (type.getBasicType() == glslang::EbtSampler && !type.getSampler().isImage()) {
                // A pure sampler is sampler state without a texture, so it takes a sampler
                // register; the other sampler types that get here are textures.
                d.registerClass = type.getSampler().isPureSampler() ? REGISTER_CLASS_SAMPLER : REGISTER_CLASS_TEXTURE;
                d.name = symbol->getName().c_str();
            } else {
                // Linker objects that take none of these registers, such as stage inputs and
                // outputs, are left out.
                continue;
            }
            // register(t3) gives 3; -1 marks a resource whose slot is still to be assigned.
            d.explicitSlot = qualifier.hasBinding() ? int32_t(qualifier.layoutBinding) : -1;
            declared.push_back(d);
        }
    }
    return declared;
}

// glslang's process-wide tables must exist before the first TShader is used; call_once makes
// repeated calls harmless.
void initializeFrontEnd() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Parsing and linking use the same set. EShMsgReadHlsl selects the HLSL parser, and
// EShMsgHlslOffsets lays out block members by HLSL's packing rules.
const EShMessages FRONT_END_MESSAGES =
    EShMessages(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslOffsets | EShMsgEnhanced);

// Goes from parse through link and SPIR-V to the serialized code, and returns at the first stage
// that fails with that stage's message in result.
void compileWithFrontEnd(const CompileRequest& request, CompileResult& result) {
    // Failure is assumed until the last line, so an early return needs to set nothing but its
    // message.
    result.hr = E_FAIL;
    initializeFrontEnd();
    // glslang keeps these pointers, and the preamble's, without copying the text, so request and
    // these locals must outlive the parse.
    const char* text = request.source.c_str();
    int length = int(request.source.size());
    const char* name = request.fileName.c_str();

    glslang::TShader shader(request.language);
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setPreamble(request.preamble.c_str());
    shader.setEntryPoint(request.entryPoint.c_str());
    // The name in the source and the name given to the SPIR-V entry point are kept the same.
    shader.setSourceEntryPoint(request.entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, request.language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    // Lets mapIO give locations to stage inputs and outputs that have none.
    shader.setAutoMapLocations(true);

    // Has to outlive the parse: it serves the #include lines during it and holds the reason for a
    // refusal afterwards.
    IncludeBridge includer(request.includeSocket, request.fileName);
    if (!shader.parse(GetDefaultResources(), 100, false, FRONT_END_MESSAGES, includer)) {
        result.messages = formatLog(shader.getInfoLog(), request.fileName);
        // glslang's log says only that the include failed; the bridge knows whether a cycle or the
        // depth was the cause.
        if (!includer.refusal().empty())
            result.messages =
                explainRefusedInclude(result.messages, request.fileName, includer.refusedName(), includer.refusal());
        if (result.messages.empty()) result.messages = errorLine(request.fileName, 0, "the source does not compile");
        return;
    }
    // Kept aside, and handed out only if the later stages succeed as well.
    std::string warnings = formatLog(shader.getInfoLog(), request.fileName);

    // Declared after shader and so destroyed before it, as glslang requires of a program and its
    // shaders.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO works on the linked stage, so it is skipped when linking fails.
    bool linked = program.link(FRONT_END_MESSAGES) && program.mapIO();
    const glslang::TIntermediate* intermediate = program.getIntermediate(request.language);
    // A link without errors does not prove that the entry point was found, hence the count. The
    // linker's own report of a missing entry point is turned into the same message below.
    if (linked && (!intermediate || intermediate->getNumEntryPoints() == 0)) {
        result.messages = errorLine(request.fileName, 0, "entry point '" + request.entryPoint + "' not found");
        return;
    }
    if (!linked) {
        std::string log = formatLog(program.getInfoLog(), request.fileName);
        if (log.find("Entry point not found") != std::string::npos)
            log = errorLine(request.fileName, 0, "entry point '" + request.entryPoint + "' not found");
        result.messages = log.empty() ? errorLine(request.fileName, 0, "the stage does not link") : log;
        return;
    }
    warnings += formatLog(program.getInfoLog(), request.fileName);

    std::vector<uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*intermediate, spirv, &logger, &options);
    if (spirv.empty()) {
        result.messages = errorLine(request.fileName, 0, "no code generated: " + logger.getAllMessages());
        return;
    }
    // Works on the SPIR-V in place and must come before the translation, which takes its GLSL from
    // these words.
    if (!saturateFloatToIntConversions(spirv)) {
        result.messages = errorLine(request.fileName, 0, "internal compiler error: unreadable SPIR-V");
        return;
    }

    ShaderCode code;
    std::string error;
    // The resource list is read from the syntax tree, which belongs to program, so program must
    // still be alive here.
    if (!translateShader(request.stage, spirv, declaredResources(*intermediate), code, error)) {
        result.messages = errorLine(request.fileName, 0, error);
        return;
    }
    result.code = serializeShaderCode(code);
    result.messages = warnings;
    result.hr = S_OK;
}

}  // namespace

// The handler for bad_alloc comes first because that type derives from std::exception, whose
// handler would otherwise take it and report E_FAIL.
void compileCatching(const CompileRequest& request, CompileResult& result) {
    try {
        compileWithFrontEnd(request, result);
        return;
    } catch (const std::bad_alloc&) {
        result.hr = E_OUTOFMEMORY;
        result.messages = errorLine(request.fileName, 0, "out of memory");
    } catch (const std::exception& e) {
        result.hr = E_FAIL;
        result.messages = errorLine(request.fileName, 0, std::string("internal compiler error: ") + e.what());
    } catch (...) {
        result.hr = E_FAIL;
        result.messages = errorLine(request.fileName, 0, "internal compiler error");
    }
    // Reached only after an exception; the normal path has returned. Whatever code was stored
    // before the throw is dropped, so an error result carries none.
    result.code.clear();
}

}  // namespace hlsl
