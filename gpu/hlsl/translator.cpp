// SPIR-V of one stage to a ShaderCode.
//
// Sections:
//   semantics        splitting names, interpolator locations by semantic
//   registers        Direct3D's register numbers of the resources used
//   sizes            Direct3D's packed sizes of constant-buffer members
//   reflection       constant buffers, bound resources
//   interfaces       stage inputs and outputs: signatures and locations
//   GLSL             binding layout, combined samplers, the text
//
// The front end (gpu/hlsl/front_end.cpp) keeps register() numbers as SPIR-V
// bindings, lists the declarations in source order, and puts the HLSL
// semantic of every stage input and output in its HlslSemanticGOOGLE
// decoration.

#include "gpu/hlsl/translator.h"

#include "gpu/shader_reflection.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <exception>

using spirv_cross::CompilerGLSL;
using spirv_cross::Resource;
using spirv_cross::SPIRType;

// ---- semantics --------------------------------------------------------------

void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index) {
    // After the loop, digits is the position of the first trailing digit: "TEXCOORD12" gives 8,
    // leaving the name in front and 12 behind. The casts to unsigned char matter because isdigit
    // and toupper are undefined for negative char values.
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit((unsigned char)semantic[digits - 1])) digits--;
    name.clear();
    for (size_t i = 0; i < digits; i++) name += char(std::toupper((unsigned char)semantic[i]));
    index = 0;
    // More than 9 digits cannot be a real semantic index; keep them in the name.
    if (semantic.size() - digits > 9) {
        for (size_t i = digits; i < semantic.size(); i++) name += semantic[i];
        return;
    }
    // At most nine digits reach this loop, so the largest result, 999999999, fits in 32 bits
    // without overflow.
    for (size_t i = digits; i < semantic.size(); i++) index = index * 10 + uint32_t(semantic[i] - '0');
}

namespace {

// Interpolator locations. The common semantics have fixed places so that any
// two stages agree on them without seeing each other; other names are hashed
// into the last few places. A stage that needs one place twice is refused at
// compile time (see assignInterpolators), never mismatched silently.
struct SemanticRange {
    // Compared exactly, so it must be in upper case, the form splitSemantic produces.
    const char* name;
    int first;
    // Indices from 0 to count - 1 have a fixed place; a higher index of the same name falls
    // through to the hash.
    int count;
};
// clang-format off
const SemanticRange SEMANTIC_RANGES[] = {
    {"TEXCOORD", 0, 16}, {"COLOR", 16, 4},    {"NORMAL", 20, 2},
    {"TANGENT", 22, 1},  {"BINORMAL", 23, 1}, {"POSITION", 24, 1},
};
// clang-format on
const int HASHED_FIRST = 25;
// Also the size of the owner table in assignLocations, so each result of semanticLocation must
// stay below it. The hash has the seven places 25 to 31.
const int INTERPOLATOR_COUNT = 32;

}  // namespace

// The table is tried first: COLOR with index 1 gives 16 + 1 = 17, while COLOR4 is past its range
// of four and is hashed. Because the result depends on nothing but name and index, a vertex output
// and a pixel input of the same semantic meet without being compiled together.
int semanticLocation(const std::string& upperName, uint32_t index) {
    for (const SemanticRange& r : SEMANTIC_RANGES)
        if (upperName == r.name && index < uint32_t(r.count)) return r.first + int(index);
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : upperName) hash = (hash ^ (unsigned char)c) * 16777619u;
    // The index is added after hashing the name, so neighbouring indices usually get neighbouring
    // places, as a matrix or array needs. The modulo wraps from 31 back to 25; assignLocations
    // refuses a variable whose last place breaks the run.
    return HASHED_FIRST + int((hash + index) % uint32_t(INTERPOLATOR_COUNT - HASHED_FIRST));
}

namespace {

// ---- registers ----------------------------------------------------------------

struct UsedResource {
    uint32_t id;
    // One of the REGISTER_CLASS values; numbers are handed out separately in each class.
    uint32_t registerClass;
    // The key that joins the resource to its DeclaredResource, so it must be spelled as the front
    // end lists it.
    std::string name;
    uint32_t count;  // registers it takes: the array size, 1 for a single object
};

uint32_t arrayElementCount(const SPIRType& type);

// Flattens the library's separate lists into one. A block is named by its type and other resources
// by their variable, since these are the names assignRegisters looks up in the declarations.
std::vector<UsedResource> usedResources(const CompilerGLSL& compiler, const spirv_cross::ShaderResources& used) {
    std::vector<UsedResource> list;
    auto add = [&](const spirv_cross::SmallVector<Resource>& resources, uint32_t cls, bool block) {
        for (const Resource& r : resources)
            list.push_back({r.id, cls, compiler.get_name(block ? uint32_t(r.base_type_id) : uint32_t(r.id)),
                            arrayElementCount(compiler.get_type(r.type_id))});
    };
    add(used.uniform_buffers, REGISTER_CLASS_CONSTANT_BUFFER, true);
    // Storage buffers share the t registers with textures, so both kinds must be numbered
    // together; reflectResources later reports them as tbuffers.
    add(used.storage_buffers, REGISTER_CLASS_TEXTURE, true);
    add(used.separate_images, REGISTER_CLASS_TEXTURE, false);
    add(used.sampled_images, REGISTER_CLASS_TEXTURE, false);
    add(used.separate_samplers, REGISTER_CLASS_SAMPLER, false);
    return list;
}

// Writes each used resource's register number as its SPIR-V binding.
void assignRegisters(CompilerGLSL& compiler, const spirv_cross::ShaderResources& used,
                     const std::vector<DeclaredResource>& declarations) {
    // The automatic list below keeps pointers into this vector, so it must not grow or be
    // reordered until the numbering is done.
    std::vector<UsedResource> resources = usedResources(compiler, used);
    // Each class starts with an empty table, so b0, t0 and s0 can all be in use at once.
    for (uint32_t cls : {REGISTER_CLASS_CONSTANT_BUFFER, REGISTER_CLASS_TEXTURE, REGISTER_CLASS_SAMPLER}) {
        std::vector<bool> taken;
        auto take = [&](uint32_t slot, uint32_t count) {
            if (slot + count > taken.size()) taken.resize(slot + count, false);
            for (uint32_t i = 0; i < count; i++) taken[slot + i] = true;
        };
        // Slots beyond the end of the table count as free, which guarantees that the search for a
        // free run ends.
        auto isFree = [&](uint32_t slot, uint32_t count) {
            for (uint32_t i = slot; i < slot + count && i < taken.size(); i++)
                if (taken[i]) return false;
            return true;
        };
        // (declaration rank, resource): the globals' buffer ranks first.
        std::vector<std::pair<size_t, const UsedResource*>> automatic;
        // This pass reserves the explicit numbers and merely collects the rest. Numbering both in
        // one pass could give t0 to an automatic texture before a later one claims it with
        // register(t0); this way the automatic one gets t1.
        for (const UsedResource& r : resources) {
            if (r.registerClass != cls) continue;
            // Ranks: 0 for the globals' buffer, i + 1 for declaration i, and this value for a
            // resource that matches no declaration, which therefore comes last.
            size_t rank = declarations.size() + 1;
            int32_t explicitSlot = -1;
            for (size_t i = 0; i < declarations.size(); i++)
                if (declarations[i].registerClass == cls && declarations[i].name == r.name) {
                    rank = i + 1;
                    explicitSlot = declarations[i].explicitSlot;
                    break;
                }
            if (r.name == "$Global") rank = 0;
            if (explicitSlot >= 0) {
                take(uint32_t(explicitSlot), r.count);
                compiler.set_decoration(r.id, spv::DecorationBinding, uint32_t(explicitSlot));
            } else {
                automatic.push_back({rank, &r});
            }
        }
        // Stable, so resources of equal rank, such as several without a declaration, keep the
        // order in which the library listed them.
        std::stable_sort(automatic.begin(), automatic.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // First fit over the whole run of registers. With slot 1 taken, an array of two fails at 0
        // and at 1 and lands on 2, while a later single resource can still fill slot 0.
        for (const auto& a : automatic) {
            uint32_t slot = 0;
            while (!isFree(slot, a.second->count)) slot++;
            take(slot, a.second->count);
            compiler.set_decoration(a.second->id, spv::DecorationBinding, slot);
        }
    }
}

// ---- sizes --------------------------------------------------------------------

uint32_t arrayElementCount(const SPIRType& type) {
    // Dimensions multiply, so [2][3] counts 6, and a type that is no array counts 1. A dimension
    // whose size is not a literal holds the id of a constant instead of a number, so it is left
    // out; a size of 0 counts as 1.
    uint32_t n = 1;
    for (size_t i = 0; i < type.array.size(); i++)
        if (type.array_size_literal[i]) n *= std::max<uint32_t>(type.array[i], 1);
    return n;
}

// Declared early because memberSize and structSize call each other to walk nested structs.
uint32_t structSize(const CompilerGLSL& compiler, const SPIRType& type);
// Adds 15 and clears the low four bits: 20 becomes 32, while 16 and 0 stay as they are.
uint32_t roundUp16(uint32_t n) { return (n + 15) & ~15u; }

// Bytes member `index` of `parent` occupies under HLSL packing: an array's
// last element and a matrix's last row or column are not padded to 16 bytes.
uint32_t memberSize(const CompilerGLSL& compiler, const SPIRType& parent, uint32_t index) {
    const SPIRType& type = compiler.get_type(parent.member_types[index]);
    uint32_t elementSize;
    // The size of one element is found first, whatever the kind of member; array dimensions are
    // applied at the end. type.self leads to the struct itself, without the member's array
    // dimensions.
    if (type.basetype == SPIRType::Struct) {
        elementSize = structSize(compiler, compiler.get_type(type.self));
    } else if (type.columns > 1) {
        // The stride is the distance between stored vectors, and the last vector adds just its own
        // bytes. Four columns of three floats with stride 16 take 3 * 16 + 12 = 60 bytes stored by
        // column, and 2 * 16 + 16 = 48 stored by row.
        uint32_t stride = compiler.type_struct_member_matrix_stride(parent, index);
        uint32_t componentBytes = type.width / 8;
        if (compiler.has_member_decoration(parent.self, index, spv::DecorationRowMajor))
            elementSize = (type.vecsize - 1) * stride + type.columns * componentBytes;
        else
            elementSize = (type.columns - 1) * stride + type.vecsize * componentBytes;
    } else {
        // Scalars have a vecsize of 1, so a float takes 4 bytes and a vector of three floats 12.
        elementSize = type.vecsize * (type.width / 8);
    }
    if (type.array.empty()) return elementSize;
    // Every array element but the last starts a new 16-byte register; the
    // decorated stride covers the outermost dimension only.
    uint32_t count = arrayElementCount(type);
    // A float[3] with stride 16 takes 2 * 16 + 4 = 36 bytes. For float[2][3] the decorated stride
    // would span a whole inner array, so the element is rounded up instead: 5 * 16 + 4 = 84.
    uint32_t stride =
        type.array.size() == 1 ? compiler.type_struct_member_array_stride(parent, index) : roundUp16(elementSize);
    return (count - 1) * stride + elementSize;
}

// Takes the furthest end of the members rather than the end of the last one, so it does not depend
// on their offsets rising. The result is not padded: a vector of three floats at 0 and a float at
// 16 give 20. Buffer sizes need roundUp16 on top; an empty struct gives 0.
uint32_t structSize(const CompilerGLSL& compiler, const SPIRType& type) {
    uint32_t end = 0;
    for (uint32_t i = 0; i < type.member_types.size(); i++)
        end = std::max(end, compiler.type_struct_member_offset(type, i) + memberSize(compiler, type, i));
    return end;
}

// ---- reflection ------------------------------------------------------------

std::string blockName(const CompilerGLSL& compiler, const Resource& r) {
    // The type's name is preferred because it carries the block's name; the resource's own name is
    // the fallback. The globals' block is renamed here for reflection, whereas assignRegisters
    // still compares with "$Global".
    std::string name = compiler.get_name(r.base_type_id);
    if (name.empty()) name = r.name;
    if (name == "$Global") name = "$Globals";
    return name;
}

// The meaning of this decoration changes during translation: after assignRegisters it is the
// Direct3D register, and bindForGlsl then replaces it with the OpenGL binding on uniform blocks
// and sampled images. Code that wants registers must read it in between.
uint32_t binding(const CompilerGLSL& compiler, uint32_t id) {
    return compiler.get_decoration(id, spv::DecorationBinding);
}

// Needs the registers from assignRegisters and must run before bindForGlsl overwrites them.
void reflectConstantBuffers(const CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources,
                            ShaderCode& code) {
    for (const Resource& r : resources.uniform_buffers) {
        // Member names, offsets and strides are decorations of the block's struct, hence the base
        // type and not the variable's own type.
        const SPIRType& type = compiler.get_type(r.base_type_id);
        ShaderConstantBufferInfo cb;
        cb.name = blockName(compiler, r);
        cb.slot = binding(compiler, r.id);
        for (uint32_t i = 0; i < type.member_types.size(); i++) {
            ShaderVariableInfo v;
            v.name = compiler.get_member_name(r.base_type_id, i);
            v.startOffset = compiler.type_struct_member_offset(type, i);
            v.size = memberSize(compiler, type, i);
            cb.variables.push_back(v);
        }
        // Variables report their unpadded sizes, but the buffer as a whole is made of 16-byte
        // registers: members ending at byte 20 give a buffer of 32.
        cb.size = roundUp16(structSize(compiler, type));
        code.constantBuffers.push_back(cb);
    }
    std::stable_sort(
        code.constantBuffers.begin(), code.constantBuffers.end(),
        [](const ShaderConstantBufferInfo& a, const ShaderConstantBufferInfo& b) { return a.slot < b.slot; });
}

// Samplers, then textures, then constant buffers, each by bind point.
void reflectResources(const CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources, ShaderCode& code) {
    auto add = [&](const spirv_cross::SmallVector<Resource>& list, uint32_t type) {
        // Marks where this call's entries begin, so the sort below orders one group and leaves the
        // earlier ones in place. Kept as an index because push_back may invalidate iterators.
        size_t first = code.resources.size();
        for (const Resource& r : list) {
            std::string name =
                type == SHADER_INPUT_CBUFFER || type == SHADER_INPUT_TBUFFER ? blockName(compiler, r) : r.name;
            code.resources.push_back(
                {name, type, binding(compiler, r.id), arrayElementCount(compiler.get_type(r.type_id))});
        }
        std::stable_sort(
            code.resources.begin() + first, code.resources.end(),
            [](const ShaderResourceInfo& a, const ShaderResourceInfo& b) { return a.bindPoint < b.bindPoint; });
    };
    add(resources.separate_samplers, SHADER_INPUT_SAMPLER);
    add(resources.separate_images, SHADER_INPUT_TEXTURE);
    add(resources.sampled_images, SHADER_INPUT_TEXTURE);
    add(resources.uniform_buffers, SHADER_INPUT_CBUFFER);
    add(resources.storage_buffers, SHADER_INPUT_TBUFFER);
}

// ---- interfaces -------------------------------------------------------------

uint32_t componentType(const SPIRType& type) {
    switch (type.basetype) {
    case SPIRType::UInt:
    // Booleans share the unsigned code, as the signature's component types here have none of their
    // own.
    case SPIRType::Boolean: return SHADER_COMPONENT_UINT32;
    case SPIRType::Int: return SHADER_COMPONENT_SINT32;
    case SPIRType::Float: return SHADER_COMPONENT_FLOAT32;
    default: return SHADER_COMPONENT_UNKNOWN;
    }
}

uint32_t systemValueOf(spv::BuiltIn builtIn, bool pixelOutput) {
    switch (builtIn) {
    case spv::BuiltInPosition:
    // Vertex output position and pixel input position are different built-ins in SPIR-V but one
    // system value in Direct3D.
    case spv::BuiltInFragCoord: return D3D10_NAME_POSITION;
    case spv::BuiltInClipDistance: return D3D10_NAME_CLIP_DISTANCE;
    case spv::BuiltInCullDistance: return D3D10_NAME_CULL_DISTANCE;
    case spv::BuiltInLayer: return D3D10_NAME_RENDER_TARGET_ARRAY_INDEX;
    case spv::BuiltInViewportIndex: return D3D10_NAME_VIEWPORT_ARRAY_INDEX;
    case spv::BuiltInVertexIndex:
    case spv::BuiltInVertexId: return D3D10_NAME_VERTEX_ID;
    case spv::BuiltInPrimitiveId: return D3D10_NAME_PRIMITIVE_ID;
    case spv::BuiltInInstanceIndex:
    case spv::BuiltInInstanceId: return D3D10_NAME_INSTANCE_ID;
    case spv::BuiltInFrontFacing: return D3D10_NAME_IS_FRONT_FACE;
    case spv::BuiltInSampleId: return D3D10_NAME_SAMPLE_INDEX;
    case spv::BuiltInFragDepth: return D3D10_NAME_DEPTH;
    // The sample mask is coverage just as a pixel output; read as an input it gets no system
    // value.
    case spv::BuiltInSampleMask: return pixelOutput ? D3D10_NAME_COVERAGE : D3D10_NAME_UNDEFINED;
    default: return D3D10_NAME_UNDEFINED;
    }
}

// Locations one interface variable spans: one per matrix column and array
// element; the per-vertex array of a geometry stage's inputs does not count.
uint32_t locationSpan(const SPIRType& type, bool perVertexArray) {
    // A matrix of four columns in an array of two spans 4 * 2 = 8 locations; a plain vector or
    // scalar spans 1.
    uint32_t n = type.columns > 1 ? type.columns : 1;
    for (size_t i = 0; i < type.array.size(); i++) {
        // The library stores array dimensions innermost first, so the last entry is the per-vertex
        // one. Two coordinates for each of a triangle's three vertices arrive as {2, 3} and span 2
        // locations, not 6.
        if (perVertexArray && i + 1 == type.array.size()) continue;
        if (type.array_size_literal[i]) n *= std::max<uint32_t>(type.array[i], 1);
    }
    return n;
}

struct InterfaceVariable {
    uint32_t id;
    // Consecutive locations the variable needs, and also the number of signature elements it
    // becomes.
    uint32_t span;
    // Describes the first location; build derives the others from it by adding to the semantic
    // index and the location.
    ShaderSignatureElement element;
};

// "TEXCOORD3", for messages.
std::string semanticText(const ShaderSignatureElement& e) { return e.semanticName + std::to_string(e.semanticIndex); }

// Turns one side of a stage's interface at a time into a signature: describe reads a variable,
// assignLocations places the whole set, and build writes the locations back and lists the
// elements. The compiler is held by reference and modified, so it must outlive the builder and be
// compiled afterwards.
class InterfaceBuilder {
public:
    InterfaceBuilder(CompilerGLSL& c, ShaderStage s) : compiler(c), stage(s) {}

    // Fills `signature` and decorates every user variable with its location.
    bool build(const spirv_cross::SmallVector<Resource>& user,
               const spirv_cross::SmallVector<spirv_cross::BuiltInResource>& builtIns, bool isInput,
               std::vector<ShaderSignatureElement>& signature, std::string& error) {
        std::vector<InterfaceVariable> vars;
        for (const Resource& r : user) {
            InterfaceVariable v = describe(r.id, r.type_id, isInput);
            // Stages are linked by semantic, so a user variable without one has no way to get a
            // location.
            if (v.element.semanticName.empty()) {
                error = "stage " + std::string(isInput ? "input" : "output") + " '" + r.name + "' has no semantic";
                return false;
            }
            vars.push_back(v);
        }
        // Runs over the complete set before anything is decorated, because clashes show up between
        // variables and because vertex inputs are sorted by the locations the front end left,
        // which the loop below overwrites.
        if (!assignLocations(vars, isInput, error)) return false;
        for (InterfaceVariable& v : vars) {
            compiler.set_decoration(v.id, spv::DecorationLocation, v.element.location);
            // The decoration names the first location and the rest follow it, but the signature
            // lists each one. A matrix of four columns at TEXCOORD1 yields TEXCOORD1 to TEXCOORD4
            // at locations 1 to 4.
            for (uint32_t i = 0; i < v.span; i++) {
                ShaderSignatureElement e = v.element;
                e.semanticIndex += i;
                e.location += i;
                signature.push_back(e);
            }
        }
        // Built-ins come after the user variables and are not decorated: GLSL reaches them by
        // built-in name, so their elements keep location 0.
        for (const spirv_cross::BuiltInResource& b : builtIns) {
            bool pixelOutput = stage == SHADER_STAGE_PIXEL && !isInput;
            InterfaceVariable v = describe(b.resource.id, b.resource.type_id, isInput);
            v.element.systemValue = systemValueOf(b.builtin, pixelOutput);
            if (v.element.semanticName.empty()) continue;  // a built-in the source did not name (gl_PerVertex members)
            signature.push_back(v.element);
        }
        return true;
    }

private:
    InterfaceVariable describe(uint32_t id, uint32_t typeId, bool isInput) {
        const SPIRType& type = compiler.get_type(typeId);
        InterfaceVariable v;
        v.id = id;
        // A missing decoration reads as an empty string and leaves the name empty. build treats
        // that as an error for a user variable and as a reason to skip a built-in.
        splitSemantic(compiler.get_decoration_string(id, spv::DecorationHlslSemanticGOOGLE), v.element.semanticName,
                      v.element.semanticIndex);
        v.span = locationSpan(type, isInput && stage == SHADER_STAGE_GEOMETRY);
        v.element.systemValue = 0;
        v.element.componentType = componentType(type);
        v.element.componentCount = std::min<uint32_t>(std::max<uint32_t>(type.vecsize, 1), 4);
        // A placeholder until assignLocations sets the real value.
        v.element.location = 0;
        return v;
    }

    bool assignLocations(std::vector<InterfaceVariable>& vars, bool isInput, std::string& error) {
        if (stage == SHADER_STAGE_VERTEX && isInput) {
            // The device feeds vertex inputs by the recorded location; keep the
            // front end's order (declaration order).
            std::stable_sort(vars.begin(), vars.end(), [&](const InterfaceVariable& a, const InterfaceVariable& b) {
                return compiler.get_decoration(a.id, spv::DecorationLocation) <
                       compiler.get_decoration(b.id, spv::DecorationLocation);
            });
            // Locations are packed without gaps, each variable moving the next by its span: a
            // matrix of four columns first and a vector second get 0 and 4.
            uint32_t next = 0;
            for (InterfaceVariable& v : vars) {
                v.element.location = next;
                next += v.span;
            }
            return true;
        }
        // One entry per interpolator, pointing at the variable that holds it so that a clash can
        // name both sides. The pointers stay valid because vars is not resized or sorted in this
        // branch.
        std::vector<const InterfaceVariable*> owner(INTERPOLATOR_COUNT, nullptr);
        for (InterfaceVariable& v : vars) {
            bool target = stage == SHADER_STAGE_PIXEL && !isInput;
            if (target) {
                // The name is already in upper case, so the comparison covers all spellings. The
                // sum is one past the last target: an array of two at SV_Target6 reaches 8 and
                // passes, at SV_Target7 it reaches 9 and is refused.
                if (v.element.semanticName != "SV_TARGET" || v.element.semanticIndex + v.span > 8) {
                    error = "pixel output semantic '" + semanticText(v.element) + "' is not SV_Target0 to SV_Target7";
                    return false;
                }
                v.element.systemValue = D3D10_NAME_TARGET;
                // The semantic index is the render target number, so targets bypass the
                // interpolator table.
                v.element.location = v.element.semanticIndex;
                continue;
            }
            int first = semanticLocation(v.element.semanticName, v.element.semanticIndex);
            int last = semanticLocation(v.element.semanticName, v.element.semanticIndex + v.span - 1);
            // The variable's places must form one run. TEXCOORD14 spanning four starts at 14 and
            // should end at 17, but index 17 is past the table's range and hashes to 25 or above,
            // so it is refused. A hashed name that wraps past 31 fails in the same way.
            if (first < 0 || last < 0 || last != first + int(v.span) - 1) {
                error = "semantic '" + semanticText(v.element) + "' has no interpolator";
                return false;
            }
            // Claims each place of the span, not just the first, so a matrix also clashes with a
            // vector that would land on one of its later columns.
            for (int l = first; l <= last; l++) {
                if (owner[l]) {
                    error = "semantics '" + semanticText(owner[l]->element) + "' and '" + semanticText(v.element) +
                            "' need the same interpolator; rename one";
                    return false;
                }
                owner[l] = &v;
            }
            v.element.location = uint32_t(first);
        }
        return true;
    }

    CompilerGLSL& compiler;
    ShaderStage stage;
};

// ---- GLSL -------------------------------------------------------------------

bool bindForGlsl(CompilerGLSL& compiler, const spirv_cross::ShaderResources& resources, ShaderCode& code,
                 std::string& error) {
    for (const Resource& r : resources.uniform_buffers) {
        // Read before the decoration is replaced below; from then on the Direct3D slot survives in
        // the ShaderCode alone.
        uint32_t slot = binding(compiler, r.id);
        if (slot >= SHADER_CONSTANT_BUFFER_SLOT_COUNT) {
            error = "constant buffer '" + blockName(compiler, r) + "' is bound to b" + std::to_string(slot) +
                    "; the last slot is b" + std::to_string(SHADER_CONSTANT_BUFFER_SLOT_COUNT - 1);
            return false;
        }
        uint32_t glBinding = shaderUniformBlockBinding(code.stage, slot);
        uint32_t size = roundUp16(structSize(compiler, compiler.get_type(r.base_type_id)));
        // Joins the Direct3D slot to the binding the GLSL text uses. The size is computed as in
        // reflectConstantBuffers, so the two agree.
        code.constantBufferBindings.push_back({slot, glBinding, size});
        // OpenGL's GLSL has no descriptor sets; the stage and slot are folded into the single
        // binding number instead.
        compiler.unset_decoration(r.id, spv::DecorationDescriptorSet);
        compiler.set_decoration(r.id, spv::DecorationBinding, glBinding);
    }

    // Combined samplers: Direct3D binds textures and samplers separately; GLSL
    // joins them. A texture read only with Load pairs with a dummy sampler.
    uint32_t dummy = compiler.build_dummy_sampler_for_combined_images();
    // The dummy sampler has to exist before this call, which pairs each sampled texture with the
    // samplers it is used with. A texture used with two samplers therefore gives two combined
    // variables and takes two units.
    compiler.build_combined_image_samplers();
    const auto& combined = compiler.get_combined_image_samplers();
    // An array of textures becomes an array of samplers on consecutive units,
    // element k fed from texture slot t + k (and sampler slot s + k when the
    // samplers form an array too).
    uint32_t unit = 0;
    // Checks the room for the whole array before changing anything, and advances unit by the
    // element count on success. Units are counted within the stage; shaderTextureUnit converts
    // them to the numbers written to the shader and the table.
    auto addUnits = [&](uint32_t variable, uint32_t textureSlot, int32_t samplerSlot, bool samplerArray) {
        uint32_t count = arrayElementCount(compiler.get_type_from_variable(variable));
        if (unit + count > SHADER_TEXTURE_UNITS_PER_STAGE) return false;
        compiler.unset_decoration(variable, spv::DecorationDescriptorSet);
        // Must precede the loop, which advances unit: an array is decorated with the unit of its
        // first element.
        compiler.set_decoration(variable, spv::DecorationBinding, shaderTextureUnit(code.stage, unit));
        // Three textures from t2 with the single sampler s1 give texture slots 2, 3, 4 and sampler
        // slot 1 each time; with a sampler array from s1 the sampler slots are 1, 2, 3. Without a
        // sampler the slot is -1.
        for (uint32_t k = 0; k < count; k++, unit++)
            code.combinedSamplers.push_back({shaderTextureUnit(code.stage, unit), textureSlot + k,
                                             samplerSlot < 0 ? -1 : samplerSlot + int32_t(samplerArray ? k : 0)});
        return true;
    };
    bool fits = true;
    for (const spirv_cross::CombinedImageSampler& c : combined) {
        // The dummy's id is 0 when none was needed, so that case is ruled out before comparing.
        bool noSampler = dummy != 0 && uint32_t(c.sampler_id) == dummy;
        bool samplerArray = !noSampler && !compiler.get_type_from_variable(c.sampler_id).array.empty();
        // After the first failure the short circuit stops further units from being assigned. The
        // image and sampler still carry their registers here, since addUnits decorates the
        // combined variable, which has an id of its own.
        fits = fits && addUnits(c.combined_id, binding(compiler, c.image_id),
                                noSampler ? -1 : int32_t(binding(compiler, c.sampler_id)), samplerArray);
    }
    // A texture and sampler already combined in the source: one slot pair.
    for (const Resource& r : resources.sampled_images)
        fits = fits && addUnits(r.id, binding(compiler, r.id), int32_t(binding(compiler, r.id)), true);
    if (!fits) {
        error = "the stage samples more than " + std::to_string(SHADER_TEXTURE_UNITS_PER_STAGE) +
                " textures; that is the limit";
        return false;
    }
    return true;
}

bool translate(ShaderStage stage, const std::vector<uint32_t>& spirv, const std::vector<DeclaredResource>& declarations,
               ShaderCode& code, std::string& error) {
    CompilerGLSL compiler(spirv);
    // Clears what the caller passed in. A later failure can leave code partly filled, so its
    // contents count just when the result is true.
    code = ShaderCode();
    code.stage = stage;
    code.spirv = spirv;

    // Resources the entry point uses, and every stage input and output (a
    // signature keeps inputs the code ignores).
    auto active = compiler.get_active_interface_variables();
    spirv_cross::ShaderResources all = compiler.get_shader_resources();
    // The active set leaves out interface variables the code never touches, so they are added
    // back; uniforms, textures and samplers are not, which is why unused ones get no register.
    for (const auto* list : {&all.stage_inputs, &all.stage_outputs})
        for (const Resource& r : *list) active.insert(r.id);
    for (const auto* list : {&all.builtin_inputs, &all.builtin_outputs})
        for (const spirv_cross::BuiltInResource& b : *list) active.insert(b.resource.id);
    spirv_cross::ShaderResources resources = compiler.get_shader_resources(active);
    // The set is moved from here, so it has to come after the resource query that reads it. This
    // also limits the GLSL to the same variables that are reflected.
    compiler.set_enabled_interface_variables(std::move(active));

    // Registers come first because both reflection steps read them, and bindForGlsl comes after
    // those steps because it overwrites them.
    assignRegisters(compiler, resources, declarations);
    reflectConstantBuffers(compiler, resources, code);
    reflectResources(compiler, resources, code);

    InterfaceBuilder interfaces(compiler, stage);
    // Inputs and outputs are placed independently, each with its own owner table, so an input and
    // an output may share a location.
    if (!interfaces.build(resources.stage_inputs, resources.builtin_inputs, true, code.inputs, error) ||
        !interfaces.build(resources.stage_outputs, resources.builtin_outputs, false, code.outputs, error))
        return false;
    if (!bindForGlsl(compiler, resources, code, error)) return false;

    CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    // Selects OpenGL's dialect, which has no separate texture and sampler objects and so depends
    // on the combined samplers built above.
    options.vulkan_semantics = false;
    options.separate_shader_objects = true;
    compiler.set_common_options(options);
    // Last, because the text is generated from the decorations and options set so far. The library
    // reports what it cannot express by throwing, which translateShader turns into an error.
    code.glsl = compiler.compile();
    return true;
}

}  // namespace

bool translateShader(ShaderStage stage, const std::vector<uint32_t>& spirv,
                     const std::vector<DeclaredResource>& declarations, ShaderCode& code, std::string& error) {
    try {
        // A refusal by translate returns false with its own message already in error; the handlers
        // below run just for exceptions, including those from parsing the SPIR-V.
        return translate(stage, spirv, declarations, code, error);
    } catch (const std::exception& e) {
        error = std::string("SPIR-V translation failed: ") + e.what();
    } catch (...) {
        error = "SPIR-V translation failed";
    }
    return false;
}
