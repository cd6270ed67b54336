// Each conversion `r = ConvertFToS x` (or FToU) becomes
//
//   below = x < low          above = x >= limit        nan = isnan(x)
//   y = nan ? 0.0 : above ? highest : below ? low : x
//   c = ConvertFToS y        r = nan ? 0 : above ? MAX : c
//
// where low is the smallest value of the integer type (-2^31, or 0), limit
// the first float past its range (2^31, or 2^32) and highest the largest
// float below limit. y is always in range, so the conversion itself is
// defined; only `limit` and above need the integer's own MAX, because
// highest converts to less than it. The result keeps the conversion's id,
// so nothing that uses it changes. New types and constants go at the end of
// the global declarations, before the first function.

#include "gpu/hlsl/saturating_conversions.h"

// HasResultAndType, to know each instruction's result type.
#define SPV_ENABLE_UTILITY_CODE 1
#include <glslang/SPIRV/spirv.hpp>

#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>

namespace {

const size_t HEADER_WORDS = 5;
const size_t BOUND_WORD = 3;

struct TypeInfo {
    uint32_t op = 0;
    uint32_t width = 0;      // int and float
    uint32_t component = 0;  // vector: its component type
    uint32_t count = 1;      // vector: its component count
};

uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class ConversionRewriter {
public:
    explicit ConversionRewriter(std::vector<uint32_t>& module) : spirv(module), nextId(module[BOUND_WORD]) {}

    bool run() {
        if (!scan()) return false;
        if (conversions.empty()) return true;
        std::vector<uint32_t> body;
        size_t copied = functionsAt;
        for (size_t at : conversions) {
            body.insert(body.end(), spirv.begin() + long(copied), spirv.begin() + long(at));
            if (!rewrite(at, body)) body.insert(body.end(), spirv.begin() + long(at), spirv.begin() + long(at + 4));
            copied = at + 4;
        }
        body.insert(body.end(), spirv.begin() + long(copied), spirv.end());
        std::vector<uint32_t> out(spirv.begin(), spirv.begin() + long(functionsAt));
        out.insert(out.end(), globals.begin(), globals.end());
        out.insert(out.end(), body.begin(), body.end());
        out[BOUND_WORD] = nextId;
        spirv.swap(out);
        return true;
    }

private:
    // Indexes types, result types, the conversions and where functions start.
    bool scan() {
        for (size_t at = HEADER_WORDS; at < spirv.size();) {
            const uint32_t words = spirv[at] >> 16, op = spirv[at] & 0xffff;
            if (words == 0 || at + words > spirv.size()) return false;
            switch (op) {
            case spv::OpTypeBool:
                if (words >= 2) types[spirv[at + 1]] = {op};
                break;
            case spv::OpTypeInt:
            case spv::OpTypeFloat:
                if (words >= 3) types[spirv[at + 1]] = {op, spirv[at + 2]};
                break;
            case spv::OpTypeVector:
                if (words >= 4) types[spirv[at + 1]] = {op, 0, spirv[at + 2], spirv[at + 3]};
                break;
            case spv::OpFunction:
                if (functionsAt == 0) functionsAt = at;
                break;
            case spv::OpConvertFToS:
            case spv::OpConvertFToU:
                if (words == 4 && functionsAt) conversions.push_back(at);
                break;
            default: break;
            }
            bool hasResult = false, hasResultType = false;
            spv::HasResultAndType(spv::Op(op), &hasResult, &hasResultType);
            if (hasResult && hasResultType && words >= 3) typeOf[spirv[at + 2]] = spirv[at + 1];
            at += words;
        }
        return functionsAt != 0 || conversions.empty();
    }

    // The scalar type and component count of a 32-bit scalar or vector of
    // the given kind; false for anything else.
    bool shape(uint32_t type, uint32_t kind, uint32_t& scalar, uint32_t& count) const {
        auto found = types.find(type);
        if (found == types.end()) return false;
        scalar = type, count = 1;
        if (found->second.op == spv::OpTypeVector) {
            scalar = found->second.component, count = found->second.count;
            found = types.find(scalar);
            if (found == types.end()) return false;
        }
        return found->second.op == kind && found->second.width == 32;
    }

    void emitGlobal(std::initializer_list<uint32_t> operands, uint32_t op) { emit(globals, op, operands); }

    uint32_t scalarBool() {
        for (const auto& t : types)
            if (t.second.op == spv::OpTypeBool) return t.first;
        const uint32_t id = nextId++;
        emitGlobal({id}, spv::OpTypeBool);
        types[id] = {spv::OpTypeBool};
        return id;
    }

    uint32_t vectorOf(uint32_t component, uint32_t count) {
        if (count == 1) return component;
        for (const auto& t : types)
            if (t.second.op == spv::OpTypeVector && t.second.component == component && t.second.count == count)
                return t.first;
        const uint32_t id = nextId++;
        emitGlobal({id, component, count}, spv::OpTypeVector);
        types[id] = {spv::OpTypeVector, 0, component, count};
        return id;
    }

    // A constant of `bits` in every component of a scalar or vector type.
    uint32_t constant(uint32_t scalarType, uint32_t count, uint32_t bits) {
        auto key = std::make_pair(scalarType, bits);
        auto found = scalars.find(key);
        uint32_t scalar;
        if (found != scalars.end()) {
            scalar = found->second;
        } else {
            scalar = nextId++;
            emitGlobal({scalarType, scalar, bits}, spv::OpConstant);
            scalars[key] = scalar;
        }
        if (count == 1) return scalar;
        auto composite = composites.find(std::make_pair(scalar, count));
        if (composite != composites.end()) return composite->second;
        const uint32_t type = vectorOf(scalarType, count), id = nextId++;
        globals.push_back(uint32_t(3 + count) << 16 | spv::OpConstantComposite);
        globals.push_back(type);
        globals.push_back(id);
        for (uint32_t i = 0; i < count; ++i) globals.push_back(scalar);
        composites[std::make_pair(scalar, count)] = id;
        return id;
    }

    static void emit(std::vector<uint32_t>& body, uint32_t op, std::initializer_list<uint32_t> operands) {
        body.push_back(uint32_t(operands.size() + 1) << 16 | op);
        body.insert(body.end(), operands.begin(), operands.end());
    }

    bool rewrite(size_t at, std::vector<uint32_t>& body) {
        const uint32_t op = spirv[at] & 0xffff, resultType = spirv[at + 1], result = spirv[at + 2],
                       value = spirv[at + 3];
        auto operandType = typeOf.find(value);
        uint32_t intScalar, intCount, floatScalar, floatCount;
        if (operandType == typeOf.end() || !shape(resultType, spv::OpTypeInt, intScalar, intCount) ||
            !shape(operandType->second, spv::OpTypeFloat, floatScalar, floatCount) || intCount != floatCount)
            return false;
        const uint32_t floatType = operandType->second, n = intCount;
        const bool toSigned = op == spv::OpConvertFToS;
        const uint32_t boolType = vectorOf(scalarBool(), n);
        const uint32_t low = constant(floatScalar, n, floatBits(toSigned ? -2147483648.0f : 0.0f));
        const uint32_t limit = constant(floatScalar, n, floatBits(toSigned ? 2147483648.0f : 4294967296.0f));
        // The largest floats below 2^31 and 2^32.
        const uint32_t highest = constant(floatScalar, n, toSigned ? 0x4effffffu : 0x4f7fffffu);
        const uint32_t floatZero = constant(floatScalar, n, 0);
        const uint32_t intMax = constant(intScalar, n, toSigned ? 0x7fffffffu : 0xffffffffu);
        const uint32_t intZero = constant(intScalar, n, 0);

        const uint32_t below = nextId++, above = nextId++, nan = nextId++, lowered = nextId++, capped = nextId++,
                       inRange = nextId++, converted = nextId++, saturated = nextId++;
        emit(body, spv::OpFOrdLessThan, {boolType, below, value, low});
        emit(body, spv::OpFOrdGreaterThanEqual, {boolType, above, value, limit});
        emit(body, spv::OpIsNan, {boolType, nan, value});
        emit(body, spv::OpSelect, {floatType, lowered, below, low, value});
        emit(body, spv::OpSelect, {floatType, capped, above, highest, lowered});
        emit(body, spv::OpSelect, {floatType, inRange, nan, floatZero, capped});
        emit(body, op, {resultType, converted, inRange});
        emit(body, spv::OpSelect, {resultType, saturated, above, intMax, converted});
        emit(body, spv::OpSelect, {resultType, result, nan, intZero, saturated});
        return true;
    }

    std::vector<uint32_t>& spirv;
    uint32_t nextId;
    size_t functionsAt = 0;
    std::vector<size_t> conversions;
    std::map<uint32_t, TypeInfo> types;
    std::map<uint32_t, uint32_t> typeOf;                           // result id -> its type
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> scalars;     // (type, bits) -> constant
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> composites;  // (scalar constant, count) -> constant
    std::vector<uint32_t> globals;                                 // new types and constants
};

}  // namespace

bool saturateFloatToIntConversions(std::vector<uint32_t>& spirv) {
    if (spirv.size() < HEADER_WORDS || spirv[0] != spv::MagicNumber) return false;
    return ConversionRewriter(spirv).run();  // replaces the module only when it has read all of it
}
