// Byte layout of code blobs and input signature blobs.
//
// Every value is little-endian. A blob starts with a four-byte tag and a
// format version; then come the fields of ShaderCode in declaration order.
// Strings and tables are a 32-bit count followed by their items; nothing is
// padded. The reader checks every count against the bytes that remain before
// it allocates, so a corrupt count fails instead of asking for gigabytes.

#include "gpu/hlsl/shader_code.h"

#include "gpu/hlsl/little_endian.h"

#include <cstring>

namespace {

// The two tags differ in their last two bytes, which is how parseInputSignature tells the kinds of
// blob apart.
const char CODE_TAG[4] = {'V', 'S', 'H', 'C'};
const char SIGNATURE_TAG[4] = {'V', 'S', 'I', 'G'};
// Shared by both kinds of blob. Readers demand an exact match, so a change to either layout needs
// a new number, or old blobs would be read with the wrong fields.
const uint32_t FORMAT_VERSION = 1;

// Appends to a vector owned by the caller, which must outlive the Writer.
class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : bytes(out) {}

    // Byte by byte: GCC 12 at -O3 takes the range insert for an overflow.
    void tag(const char (&t)[4]) {
        for (char c : t) bytes.push_back((unsigned char)c);
    }
    void u32(uint32_t v) { appendLittleEndian32(bytes, v); }
    // The length goes first and no terminator follows, so embedded zero bytes survive the round
    // trip.
    void str(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }

private:
    std::vector<unsigned char>& bytes;
};

// A cursor over borrowed bytes. Each read checks left before touching memory, then moves at and
// left together, so at + left stays the end of the blob. After a failed read the cursor may stand
// between fields, so callers give up at the first failure.
class Reader {
public:
    // Null data counts as empty whatever the size says, so the first read fails and nothing is
    // dereferenced.
    Reader(const void* data, size_t size) : at(static_cast<const unsigned char*>(data)), left(data ? size : 0) {}

    bool tag(const char (&t)[4]) {
        if (left < 4 || std::memcmp(at, t, 4) != 0) return false;
        at += 4;
        left -= 4;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left < 4) return false;
        v = loadLittleEndian32(at);
        at += 4;
        left -= 4;
        return true;
    }
    // Copies the bits, so a sampler slot of -1, written as 0xFFFFFFFF, comes back as -1.
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool str(std::string& s) {
        uint32_t n;
        // left no longer includes the four length bytes here, so n is compared with the bytes that
        // can really hold the text.
        if (!u32(n) || n > left) return false;
        s.assign(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return true;
    }
    // A table count, refused when even the smallest items could not fit.
    bool count(uint32_t& n, size_t minItemBytes) { return u32(n) && size_t(n) <= left / minItemBytes; }
    bool atEnd() const { return left == 0; }

private:
    const unsigned char* at;
    size_t left;
};

// The field order must match readSignature, which both kinds of blob use.
void writeSignature(Writer& w, const std::vector<ShaderSignatureElement>& elements) {
    w.u32(uint32_t(elements.size()));
    for (const ShaderSignatureElement& e : elements) {
        w.str(e.semanticName);
        w.u32(e.semanticIndex);
        w.u32(e.systemValue);
        w.u32(e.componentType);
        w.u32(e.componentCount);
        w.u32(e.location);
    }
}

bool readSignature(Reader& r, std::vector<ShaderSignatureElement>& elements) {
    uint32_t n;
    // 24 bytes is the smallest element: an empty name's length plus five 32-bit fields. With 100
    // bytes left, 100 / 24 allows 4 elements and a count of 5 is refused before anything is
    // allocated.
    if (!r.count(n, 24)) return false;
    elements.assign(n, ShaderSignatureElement{});
    for (ShaderSignatureElement& e : elements) {
        if (!r.str(e.semanticName) || !r.u32(e.semanticIndex) || !r.u32(e.systemValue) || !r.u32(e.componentType) ||
            !r.u32(e.componentCount) || !r.u32(e.location))
            return false;
        // Reflection shifts by this count to build component masks, so a value outside 1 to 4 is
        // rejected here.
        if (e.componentCount < 1 || e.componentCount > 4) return false;
    }
    return true;
}

// Reads the fields in exactly the order serializeShaderCode writes them; a field added to one must
// be added at the same place in the other. On failure code is left partly filled, so the caller
// passes a temporary.
bool readBody(Reader& r, ShaderCode& code) {
    uint32_t stage, n;
    // The range is checked before the cast, so code.stage always holds one of the three
    // enumerators.
    if (!r.u32(stage) || stage > SHADER_STAGE_PIXEL) return false;
    code.stage = ShaderStage(stage);

    if (!r.count(n, 4)) return false;
    code.spirv.resize(n);
    for (uint32_t& word : code.spirv)
        if (!r.u32(word)) return false;
    if (!r.str(code.glsl)) return false;

    // The minimum is three 32-bit fields, as for the combined samplers below.
    if (!r.count(n, 12)) return false;
    code.constantBufferBindings.resize(n);
    for (ShaderConstantBufferBinding& b : code.constantBufferBindings)
        if (!r.u32(b.slot) || !r.u32(b.glBinding) || !r.u32(b.size)) return false;

    if (!r.count(n, 12)) return false;
    code.combinedSamplers.resize(n);
    for (ShaderCombinedSampler& s : code.combinedSamplers)
        if (!r.u32(s.glUnit) || !r.u32(s.textureSlot) || !r.i32(s.samplerSlot)) return false;

    if (!readSignature(r, code.inputs) || !readSignature(r, code.outputs)) return false;

    // The smallest constant buffer is 16 bytes: name length, size, slot and variable count. Each
    // variable takes at least 12: name length, offset and size.
    if (!r.count(n, 16)) return false;
    code.constantBuffers.resize(n);
    for (ShaderConstantBufferInfo& cb : code.constantBuffers) {
        uint32_t vars;
        if (!r.str(cb.name) || !r.u32(cb.size) || !r.u32(cb.slot) || !r.count(vars, 12)) return false;
        cb.variables.resize(vars);
        for (ShaderVariableInfo& v : cb.variables)
            if (!r.str(v.name) || !r.u32(v.startOffset) || !r.u32(v.size)) return false;
    }

    // Again 16 bytes at least: the name length and three 32-bit fields.
    if (!r.count(n, 16)) return false;
    code.resources.resize(n);
    for (ShaderResourceInfo& res : code.resources)
        if (!r.str(res.name) || !r.u32(res.type) || !r.u32(res.bindPoint) || !r.u32(res.bindCount)) return false;
    return true;
}

}  // namespace

std::vector<unsigned char> serializeShaderCode(const ShaderCode& code) {
    std::vector<unsigned char> bytes;
    Writer w(bytes);
    w.tag(CODE_TAG);
    w.u32(FORMAT_VERSION);
    w.u32(code.stage);
    w.u32(uint32_t(code.spirv.size()));
    for (uint32_t word : code.spirv) w.u32(word);
    w.str(code.glsl);
    w.u32(uint32_t(code.constantBufferBindings.size()));
    for (const ShaderConstantBufferBinding& b : code.constantBufferBindings) {
        w.u32(b.slot);
        w.u32(b.glBinding);
        w.u32(b.size);
    }
    w.u32(uint32_t(code.combinedSamplers.size()));
    for (const ShaderCombinedSampler& s : code.combinedSamplers) {
        w.u32(s.glUnit);
        w.u32(s.textureSlot);
        // The cast wraps -1 to 0xFFFFFFFF, which Reader::i32 undoes.
        w.u32(uint32_t(s.samplerSlot));
    }
    writeSignature(w, code.inputs);
    writeSignature(w, code.outputs);
    w.u32(uint32_t(code.constantBuffers.size()));
    for (const ShaderConstantBufferInfo& cb : code.constantBuffers) {
        w.str(cb.name);
        w.u32(cb.size);
        w.u32(cb.slot);
        w.u32(uint32_t(cb.variables.size()));
        for (const ShaderVariableInfo& v : cb.variables) {
            w.str(v.name);
            w.u32(v.startOffset);
            w.u32(v.size);
        }
    }
    w.u32(uint32_t(code.resources.size()));
    for (const ShaderResourceInfo& res : code.resources) {
        w.str(res.name);
        w.u32(res.type);
        w.u32(res.bindPoint);
        w.u32(res.bindCount);
    }
    return bytes;
}

bool parseShaderCode(const void* data, size_t size, ShaderCode& code) {
    Reader r(data, size);
    uint32_t version;
    ShaderCode parsed;
    if (!r.tag(CODE_TAG) || !r.u32(version) || version != FORMAT_VERSION) return false;
    // Bytes left over after the last table also make the blob malformed.
    if (!readBody(r, parsed) || !r.atEnd()) return false;
    // The caller's object is replaced only here, so every failure leaves it as it was.
    code = std::move(parsed);
    return true;
}

std::vector<unsigned char> serializeInputSignature(const std::vector<ShaderSignatureElement>& inputs) {
    std::vector<unsigned char> bytes;
    Writer w(bytes);
    w.tag(SIGNATURE_TAG);
    w.u32(FORMAT_VERSION);
    writeSignature(w, inputs);
    return bytes;
}

bool parseInputSignature(const void* data, size_t size, std::vector<ShaderSignatureElement>& inputs) {
    Reader r(data, size);
    uint32_t version;
    std::vector<ShaderSignatureElement> parsed;
    // A matching tag settles the kind: a damaged signature blob fails at once and is not tried as
    // a code blob. Otherwise parseShaderCode starts again from data with its own Reader.
    if (r.tag(SIGNATURE_TAG)) {
        if (!r.u32(version) || version != FORMAT_VERSION || !readSignature(r, parsed) || !r.atEnd()) return false;
        inputs = std::move(parsed);
        return true;
    }
    ShaderCode code;
    // Only vertex inputs are fed by an input layout, so code blobs of the other stages are refused
    // even when well formed.
    if (!parseShaderCode(data, size, code) || code.stage != SHADER_STAGE_VERTEX) return false;
    inputs = std::move(code.inputs);
    return true;
}
