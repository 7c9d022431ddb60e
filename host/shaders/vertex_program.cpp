/*
 * Translates a vertex program of four-word instructions into the text of an HLSL vertex shader.
 * GenerateVertexProgramHlsl joins the shared declarations, the helper functions, the inputs with
 * the opening of main, the register locals, one block per instruction and the epilogue that closes
 * main; the order matters because later pieces use names declared by earlier ones. An instruction
 * may run a MAC and an ILU operation together, and their results wait in mr and ir until both are
 * computed.
 */
#include "host/shaders/vertex_program.h"

#include "host/shaders/declarations.h"

namespace gpu {
namespace {

// mac_mul gives 0 in each component where either factor is 0, so 0 times infinity is 0 and not
// NaN. mac_arl adds 1e-3 before the floor, so an index that rounding left at 2.9999 still selects
// 3. fogfactor reads fogp, which is not declared here, so its declaration must come earlier in the
// shader.
constexpr const char kPrelude[] =
    "\n"
    "float4 mac_mul(float4 a, float4 b) { return (a == 0 || b == 0) ? (float4)0 : a * b; }\n"
    "int mac_arl(float v) { return (int)floor(v + 1e-3); }\n"
    "// magnitude clamped between 1 / 2^64 and 2^64, sign kept\n"
    "float magclamp(float v) { float m = clamp(abs(v), 5.42101e-20, 1.84467e+19); return v < 0 ? -m : m; }\n"
    "float4 ilu_rcp(float v) { return (1.0 / v).xxxx; }\n"
    "float4 ilu_rcc(float v) { return magclamp(1.0 / v).xxxx; }\n"
    "float4 ilu_rsq(float v) { return v == 0 ? (1.#INF).xxxx : (rsqrt(abs(v))).xxxx; }\n"
    "// 2^floor(v), fraction, 2^v\n"
    "float4 ilu_exp(float v) {\n"
    "    float whole = floor(v);\n"
    "    return float4(exp2(whole), v - whole, exp2(v), 1);\n"
    "}\n"
    "// exponent, mantissa, log2 of |v|; zero logs to negative infinity\n"
    "float4 ilu_log(float v) {\n"
    "    float mag = abs(v), l2 = log2(mag), ex = floor(l2);\n"
    "    return mag == 0 ? float4(-1.#INF, 1, -1.#INF, 1) : float4(ex, mag / exp2(ex), l2, 1);\n"
    "}\n"
    "// power clamped to 128 less 1/256\n"
    "float4 ilu_lit(float4 s) {\n"
    "    const float cap = 127.99609375;\n"
    "    float diffuse = max(s.x, 0);\n"
    "    float spec = exp2(clamp(s.w, -cap, cap) * log2(max(s.y, 0)));\n"
    "    return float4(1, diffuse, diffuse > 0 ? spec : 0, 1);\n"
    "}\n"
    "float fogfactor(float d) {\n"
    "    if (fogp.w == 3) return (fogp.y - d) / (fogp.y - fogp.x);\n"
    "    if (fogp.w == 1) return exp(-d * fogp.z);\n"
    "    if (fogp.w == 2) return exp(-(d * fogp.z) * (d * fogp.z));\n"
    "    return 1;\n"
    "}\n";

// Each register starts with a value because a program may read a temporary before writing it or
// leave an output unwritten. An untouched oD0 is opaque black, for example, and an untouched oT0
// has w equal to 1.
constexpr const char kRegisterDeclarations[] =
    "\n"
    "    int a0 = 0;\n"
    "    // precise: EQUAL depth passes need bit exact positions\n"
    "    precise float4 R0 = 0, R1 = 0, R2 = 0, R3 = 0, R4 = 0, R5 = 0, R6 = 0, R7 = 0, R8 = 0, "
    "R9 = 0, R10 = 0, R11 = 0;\n"
    "    precise float4 oPos = 0;\n"
    "    float4 oD0 = float4(0, 0, 0, 1), oD1 = 0, oB0 = float4(0, 0, 0, 1), oB1 = 0, oFog = 0, "
    "oPts = 1;\n"
    "    float4 oT0 = float4(0, 0, 0, 1), oT1 = float4(0, 0, 0, 1), oT2 = float4(0, 0, 0, 1), "
    "oT3 = float4(0, 0, 0, 1);\n";

constexpr const char kPositionEpilogue[] =
    "\n"
    "    VOut o;\n"
    "    precise float4 p = oPos;\n"
    "    p.w = magclamp(p.w);\n"
    "    precise float4 q;\n"
    "    // full screen passes drawn half a pixel up-left for the console's integer pixel centers "
    "stop half a pixel short\n"
    "    // of the far edges on D3D12's, which upscaled leaves the last host columns and rows "
    "undrawn\n"
    "    // surf.w set: a point, which stays put since pulled out it would leave the target\n"
    "    if (surf.w == 0 && abs(p.x - (surf.x - 0.5)) < 1e-3) p.x = surf.x;\n"
    "    if (surf.w == 0 && abs(p.y - (surf.y - 0.5)) < 1e-3) p.y = surf.y;\n"
    "    q.x = p.x * 2 / surf.x - 1;\n"
    "    q.y = 1 - p.y * 2 / surf.y;\n"
    "    q.z = p.z * surf.z;\n"
    "    q.xyz *= p.w;\n"
    "    q.w = p.w;\n"
    "    o.pos = q;\n"
    "    o.d0 = saturate(oD0);\n"
    "    o.d1 = saturate(oD1);\n"
    "    o.b0 = saturate(oB0);\n"
    "    o.b1 = saturate(oB1);\n"
    "    o.tc0 = oT0;\n"
    "    o.tc1 = oT1;\n"
    "    o.tc2 = oT2;\n"
    "    o.tc3 = oT3;\n"
    "    o.fogamt = fogfactor(oFog.x);\n"
    "    o.point_size = oPts.x;\n"
    "    return o;\n"
    "}\n";

constexpr char kComponent[4] = {'x', 'y', 'z', 'w'};

// Fields of one instruction (w0 is not used).
struct Instruction {
  uint32_t w1, w2, w3;

  uint32_t Ilu() const { return (w1 >> 25) & 7; }
  uint32_t Mac() const { return (w1 >> 21) & 15; }
  uint32_t ConstantIndex() const { return (w1 >> 13) & 255; }
  uint32_t InputIndex() const { return (w1 >> 9) & 15; }
  bool Relative() const { return (w3 >> 1) & 1; }
  uint32_t MacMask() const { return (w3 >> 24) & 15; }
  uint32_t Temporary() const { return (w3 >> 20) & 15; }
  uint32_t IluMask() const { return (w3 >> 16) & 15; }
  uint32_t OutputMask() const { return (w3 >> 12) & 15; }
  // When this bit is clear the generator emits no output write, whatever the output mask says.
  bool OutputToRegister() const { return (w3 >> 11) & 1; }
  uint32_t OutputAddress() const { return (w3 >> 3) & 15; }
  bool OutputFromIlu() const { return (w3 >> 2) & 1; }
  bool Final() const { return w3 & 1; }
};

struct OperandFields {
  bool negate;
  uint32_t swizzle[4];
  uint32_t temporary;
  // 1 picks the temporary, 2 the input attribute, and other values the constant.
  uint32_t select;
};

// The three operands share one input index and one constant index, held in the instruction and not
// here. Each swizzle is stored with its x selector in the highest bits.
OperandFields DecodeOperand(const Instruction& in, VertexOperand operand) {
  switch (operand) {
    case VertexOperand::kA:
      return {((in.w1 >> 8) & 1) != 0,
              {(in.w1 >> 6) & 3, (in.w1 >> 4) & 3, (in.w1 >> 2) & 3, in.w1 & 3},
              (in.w2 >> 28) & 15,
              (in.w2 >> 26) & 3};
    case VertexOperand::kB:
      return {((in.w2 >> 25) & 1) != 0,
              {(in.w2 >> 23) & 3, (in.w2 >> 21) & 3, (in.w2 >> 19) & 3, (in.w2 >> 17) & 3},
              (in.w2 >> 13) & 15,
              (in.w2 >> 11) & 3};
    case VertexOperand::kC:
    default:
      // The temporary number of C straddles two words: the low two bits of w2 are its upper half
      // and the top two bits of w3 its lower half. With 2 in the first and 1 in the second, the
      // register is 9.
      return {((in.w2 >> 10) & 1) != 0,
              {(in.w2 >> 8) & 3, (in.w2 >> 6) & 3, (in.w2 >> 4) & 3, (in.w2 >> 2) & 3},
              ((in.w2 & 3) << 2) | (in.w3 >> 30),
              (in.w3 >> 28) & 3};
  }
}

// Bit 3 stands for x and bit 0 for w, the reverse of the swizzle numbering, so mask 10 gives "xz".
std::string MaskText(uint32_t mask) {
  std::string text;
  for (int c = 0; c < 4; ++c)
    if (mask & (8u >> c)) text += kComponent[c];
  return text;
}

// Temporary 12 is the position; 13..15 have no register, so their writes are dropped
// and a read sees the zero they started with.
std::string TemporaryName(uint32_t t) {
  if (t == 12) return "oPos";
  // This literal can be read but not assigned, so code that emits a write must check for t <= 12
  // first.
  if (t > 12) return "float4(0,0,0,0)";
  return FormatText("R%u", t);
}

// Null marks an address without an output register; the caller then drops the write.
const char* OutputName(uint32_t address) {
  switch (address) {
    case 0: return "oPos";
    case 3: return "oD0";
    case 4: return "oD1";
    case 5: return "oFog";
    case 6: return "oPts";
    case 7: return "oB0";
    case 8: return "oB1";
    case 9: return "oT0";
    case 10: return "oT1";
    case 11: return "oT2";
    case 12: return "oT3";
    default: return nullptr;
  }
}

int BitCount(uint32_t v) { return __builtin_popcount(v); }

// Indexed by the four-bit layout code. It must agree with the conversions in VertexInputsHlsl:
// codes 2 and 3 expect an integer vector there and code 4 a single packed word.
const char* kRawType[16] = {"float4", "float4", "int4",   "int4",   "uint",   "float4",
                            "float4", "float4", "float4", "float4", "float4", "float4",
                            "float4", "float4", "float4", "float4"};

}  // namespace

const char* VertexPreludeHlsl() { return kPrelude; }
const char* VertexRegisterDeclarationsHlsl() { return kRegisterDeclarations; }
const char* PositionEpilogueHlsl() { return kPositionEpilogue; }

// Both forms end inside main with a VIn named i, so instruction text can use i.v0 and the like
// without knowing the layout. A zero layout word takes the attributes as float4 directly;
// otherwise they arrive in VRaw and are converted first.
std::string VertexInputsHlsl(uint16_t input_mask, uint64_t layout_word) {
  std::string text;
  auto present = [&](int i) { return ((input_mask >> i) & 1) != 0; };
  if (layout_word == 0) {
    text += "struct VIn {\n";
    for (int i = 0; i < 16; ++i)
      if (present(i)) text += FormatText("    float4 v%d : ATTR%d;\n", i, i);
    // With no attributes the vertex id keeps the struct from being empty.
    if (input_mask == 0) text += "    uint id : SV_VertexID;\n";
    text += "};\n";
    text += "VOut main(VIn i) {\n";
    return text;
  }

  // Attribute i owns bits 4i to 4i+3: in layout word 0x400, attribute 2 has code 4 and the others
  // code 0, which passes through unchanged.
  auto code = [&](int i) { return int((layout_word >> (4 * i)) & 15); };
  bool packedNormal = false;
  text += "struct VRaw {\n";
  for (int i = 0; i < 16; ++i) {
    if (!present(i)) continue;
    text += FormatText("    %s v%d : ATTR%d;\n", kRawType[code(i)], i, i);
    if (code(i) == 4) packedNormal = true;
  }
  text += "};\n";
  text += "struct VIn {\n";
  for (int i = 0; i < 16; ++i)
    if (present(i)) text += FormatText("    float4 v%d;\n", i);
  text += "};\n";
  if (packedNormal) {
    // The fields are 11, 11 and 10 bits wide from the low end. Shifting each to the top as a
    // signed int and back down extends its sign. The lowest value, -1024, would divide to just
    // below -1, hence the max.
    text += "float4 UnpackNp3(uint u) {\n";
    text += "    int3 v = int3(int(u << 21) >> 21, int(u << 10) >> 21, int(u) >> 22);\n";
    text += "    return float4(max(float3(v) / float3(1023, 1023, 511), -1), 1);\n";
    text += "}\n";
  }
  text += "VOut main(VRaw ri) {\n    VIn i;\n";
  for (int i = 0; i < 16; ++i) {
    if (!present(i)) continue;
    switch (code(i)) {
      case 1: text += FormatText("    i.v%d = float4(ri.v%d.xyz, 1);\n", i, i); break;
      case 2: text += FormatText("    i.v%d = float4(ri.v%d);\n", i, i); break;
      case 3: text += FormatText("    i.v%d = float4(float3(ri.v%d.xyz), 1);\n", i, i); break;
      case 4: text += FormatText("    i.v%d = UnpackNp3(ri.v%d);\n", i, i); break;
      // The third component moves to w and z becomes 0: (3, 4, 5) turns into (3, 4, 0, 5).
      case 5: text += FormatText("    i.v%d = float4(ri.v%d.xy, 0, ri.v%d.z);\n", i, i, i); break;
      default: text += FormatText("    i.v%d = ri.v%d;\n", i, i); break;
    }
  }
  return text;
}

std::string FormatVertexOperand(std::span<const uint32_t, 4> words, VertexOperand operand,
                                uint16_t input_mask) {
  Instruction in{words[1], words[2], words[3]};
  OperandFields f = DecodeOperand(in, operand);

  std::string reg;
  if (f.select == 1) {
    reg = TemporaryName(f.temporary);
  } else if (f.select == 2) {
    uint32_t v = in.InputIndex();
    // An attribute outside the mask has no member in VIn, so naming it would not compile; a
    // constant takes its place, all ones for attribute 3.
    if ((input_mask >> v) & 1)
      reg = FormatText("i.v%u", v);
    else
      reg = v == 3 ? "float4(1,1,1,1)" : "float4(0,0,0,1)";
  } else {
    uint32_t k = in.ConstantIndex();
    // a0 is known only when the shader runs, so the clamp goes into the text: index 100 with a0 at
    // 100 reads c[191].
    if (in.Relative())
      reg = FormatText("c[clamp(a0 + %u, 0, 191)]", k);
    else
      // Only 192 constants exist; past the end reads the last one, as a relative read does.
      reg = FormatText("c[%u]", k < 192 ? k : 191u);
  }

  uint32_t swizzle[4] = {f.swizzle[0], f.swizzle[1], f.swizzle[2], f.swizzle[3]};
  uint32_t ilu = in.Ilu();
  // ILU operations 2 to 6 take a single value, the first selected component, so a C swizzle of
  // wzyx becomes wwww. The generator formats C once per instruction, so a paired MAC operation
  // sees the same replicated operand.
  if (operand == VertexOperand::kC && ilu >= 2 && ilu <= 6)
    swizzle[1] = swizzle[2] = swizzle[3] = swizzle[0];

  // The outer parentheses let callers append .x or .xyz directly. A negated R3 with w selected
  // throughout reads (-(R3).wwww).
  return FormatText("(%s(%s).%c%c%c%c)", f.negate ? "-" : "", reg.c_str(), kComponent[swizzle[0]],
                    kComponent[swizzle[1]], kComponent[swizzle[2]], kComponent[swizzle[3]]);
}

// Results have four components, with dot products replicated, so that any write mask can be
// applied to mr. Only operations 2 and 4 use the zero rule of mac_mul. Operation 0 gives an empty
// string, which the generator must not place in an assignment.
std::string FormatMacExpression(uint32_t operation, const std::string& a, const std::string& b,
                                const std::string& c) {
  switch (operation) {
    case 0: return std::string();
    case 1: return a;
    case 2: return "mac_mul(" + a + ", " + b + ")";
    case 3: return "(" + a + " + " + c + ")";
    case 4: return "(mac_mul(" + a + ", " + b + ") + " + c + ")";
    case 5: return "dot(" + a + ".xyz, " + b + ".xyz).xxxx";
    // The w of A is replaced by 1, so the w of B is added whole: (1, 2, 3) with B = (1, 1, 1, 5)
    // gives 11.
    case 6: return "dot(float4(" + a + ".xyz, 1), " + b + ").xxxx";
    case 7: return "dot(" + a + ", " + b + ").xxxx";
    case 8: return "float4(1, " + a + ".y * " + b + ".y, " + a + ".z, " + b + ".w)";
    case 9: return "min(" + a + ", " + b + ")";
    case 10: return "max(" + a + ", " + b + ")";
    // The comparison works per component, and the cast turns true into 1 and false into 0.
    case 11: return "(float4)(" + a + " < " + b + ")";
    case 12: return "(float4)(" + a + " >= " + b + ")";
    case 13: return a;
    default: return "(float4)0";
  }
}

// Operations 2 to 6 read only .x of C, while 7 needs the whole vector. Operation 0 yields an empty
// string, so callers test for it first.
std::string FormatIluExpression(uint32_t operation, const std::string& c) {
  switch (operation) {
    case 1: return c;
    case 2: return "ilu_rcp(" + c + ".x)";
    case 3: return "ilu_rcc(" + c + ".x)";
    case 4: return "ilu_rsq(" + c + ".x)";
    case 5: return "ilu_exp(" + c + ".x)";
    case 6: return "ilu_log(" + c + ".x)";
    case 7: return "ilu_lit(" + c + ")";
    default: return std::string();
  }
}

std::string GenerateVertexProgramHlsl(std::span<const uint32_t> program, uint16_t input_mask,
                                      uint64_t layout_word) {
  std::string text = SharedDeclarationsHlsl();
  // Only a size estimate to save reallocations; longer text still grows as needed.
  text.reserve(8192 + 64 * program.size());
  text += kPrelude;
  text += VertexInputsHlsl(input_mask, layout_word);
  text += kRegisterDeclarations;

  // A partial instruction at the end is ignored.
  for (size_t at = 0; at + 4 <= program.size(); at += 4) {
    std::span<const uint32_t, 4> words = program.subspan(at).first<4>();
    Instruction in{words[1], words[2], words[3]};
    uint32_t mac = in.Mac();
    uint32_t ilu = in.Ilu();
    // An instruction with neither operation emits nothing, but its final flag is still honoured
    // below.
    if (mac != 0 || ilu != 0) {
      std::string a = FormatVertexOperand(words, VertexOperand::kA, input_mask);
      std::string b = FormatVertexOperand(words, VertexOperand::kB, input_mask);
      std::string c = FormatVertexOperand(words, VertexOperand::kC, input_mask);
      uint32_t t = in.Temporary();

      // The braces give each instruction its own scope, so mr and ir can be declared again in the
      // next one.
      text += "    {\n";
      // Both results are computed before any register is written. If the MAC half writes R2 and
      // the ILU half reads R2, the ILU half must see the old value.
      if (mac != 0) text += "        precise float4 mr = " + FormatMacExpression(mac, a, b, c) + ";\n";
      if (ilu != 0) text += "        precise float4 ir = " + FormatIluExpression(ilu, c) + ";\n";

      // Operation 13 writes only the address register: its temporary mask is ignored, and mr is
      // not offered as an output source below.
      if (mac == 13) {
        text += "        a0 = mac_arl(mr.x);\n";
      } else if (mac != 0) {
        // In a paired instruction the ILU result owns R1.
        uint32_t mask = (ilu != 0 && t == 1) ? 0 : in.MacMask();
        if (mask != 0 && t <= 12) {
          std::string m = MaskText(mask);
          text += FormatText("        %s.%s = mr.%s;\n", TemporaryName(t).c_str(), m.c_str(), m.c_str());
        }
      }
      if (ilu != 0) {
        // Alone, the ILU operation writes the encoded temporary; paired, it goes to R1 and the
        // encoded one belongs to the MAC result.
        uint32_t target = mac != 0 ? 1 : t;
        uint32_t mask = in.IluMask();
        if (mask != 0 && target <= 12) {
          std::string m = MaskText(mask);
          text += FormatText("        %s.%s = ir.%s;\n", TemporaryName(target).c_str(), m.c_str(),
                             m.c_str());
        }
      }

      uint32_t outMask = in.OutputMask();
      if (outMask != 0 && in.OutputToRegister()) {
        const char* source = nullptr;
        // If the selected unit did not run, its local was never declared, so source stays null and
        // the write is left out.
        if (in.OutputFromIlu())
          source = ilu != 0 ? "ir" : nullptr;
        else
          source = (mac != 0 && mac != 13) ? "mr" : nullptr;
        uint32_t address = in.OutputAddress();
        const char* name = OutputName(address);
        if (source && name) {
          std::string m = MaskText(outMask);
          if (address == 5) {
            // The fog value always lands in x.
            static const char* kFogMask[5] = {"", "x", "xy", "xyz", "xyzw"};
            // Only the number of mask bits counts: a mask of w alone has one bit and gives oFog.x
            // = mr.x.
            m = kFogMask[BitCount(outMask)];
          }
          text += FormatText("        %s.%s = %s.%s;\n", name, m.c_str(), source, m.c_str());
        }
      }
      text += "    }\n";
    }
    // Checked after the block is emitted, so the flagged instruction is itself part of the shader.
    // Without a flag, the loop ends with the words.
    if (in.Final()) break;
  }

  text += kPositionEpilogue;
  return text;
}

}  // namespace gpu
