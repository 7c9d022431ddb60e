/*
 * Compares generated HLSL with expected text, character by character, and compiles no shader, so a
 * changed space or line break in the generator counts as a failure. Most program tests build
 * instructions as VpInstruction values, encode them to words, run the whole generator and cut out
 * the part between the register declarations and the epilogue. Operand, expression and
 * input-declaration tests call the formatting functions directly. The tests share no state, but
 * inside a test one instruction is often changed step by step, so a check depends on the
 * assignments above it.
 */
#include "host/shaders/vertex_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/shaders/declarations.h"
#include "host/shaders/test_encoding.h"

namespace gpu {
namespace {

using testing::kConstant;
using testing::kInput;
using testing::kTemporary;
using testing::Program;
using testing::VpInstruction;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text between the register declarations and the epilogue: the instruction blocks.
std::string Blocks(const std::string& text) {
  // The declarations are searched from the front and the epilogue from the back, and the slice
  // between them is returned. A program that yields no instruction text gives an empty string,
  // which the final-bit test relies on.
  size_t begin = text.find(VertexRegisterDeclarationsHlsl());
  size_t end = text.rfind(PositionEpilogueHlsl());
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  begin += std::string(VertexRegisterDeclarationsHlsl()).size();
  return text.substr(begin, end - begin);
}

// The default mask feeds attribute 0 alone, and the zero layout word gives it conversion code 0,
// so no conversion text is involved.
std::string ProgramBlocks(std::initializer_list<VpInstruction> program, uint16_t mask = 0x1) {
  return Blocks(GenerateVertexProgramHlsl(Program(program), mask, 0));
}

// MAC operation 1 is a plain copy of operand A, here R2. In write masks bit 8 is x and bit 1 is w,
// so 15 writes xyzw and 3 writes zw.
VpInstruction Move(uint32_t temporary, uint32_t mask = 15) {
  VpInstruction in;
  in.mac = 1;
  in.a = {kTemporary, 2};
  in.temporary = temporary;
  in.mac_mask = mask;
  return in;
}

TEST(VertexProgram, EmptyProgramIsTheFrameOnly) {
  std::string text = GenerateVertexProgramHlsl({}, 0, 0);
  // Pins the order of the frame: the register declarations come after the opening of main, and the
  // epilogue closes it.
  EXPECT_EQ(text, SharedDeclarationsHlsl() + VertexPreludeHlsl() + VertexInputsHlsl(0, 0) +
                      VertexRegisterDeclarationsHlsl() + PositionEpilogueHlsl());
  EXPECT_TRUE(Has(text, "    precise float4 oPos = 0;\n"));
}

TEST(VertexProgram, FixedPiecesAreExact) {
  std::string prelude = VertexPreludeHlsl();
  // Searching backwards from position 0 can match at index 0 alone, so this is a starts-with test.
  // The helper makes a zero factor win: 0 times infinity gives 0, where a plain product would give
  // NaN.
  EXPECT_EQ(prelude.rfind("\nfloat4 mac_mul(float4 a, float4 b) { return (a == 0 || b == 0) ? (float4)0 : a * b; }\n", 0), 0u);
  EXPECT_TRUE(Has(prelude, "float4 ilu_rsq(float v) { return v == 0 ? (1.#INF).xxxx : (rsqrt(abs(v))).xxxx; }\n"));
  EXPECT_TRUE(Has(prelude, "    if (fogp.w == 2) return exp(-(d * fogp.z) * (d * fogp.z));\n    return 1;\n}\n"));
  EXPECT_EQ(std::string(VertexRegisterDeclarationsHlsl()).rfind("\n    int a0 = 0;\n", 0), 0u);
  std::string epilogue = PositionEpilogueHlsl();
  // With surf.w at 0 and surf.x at 640, a position of 639.5 is moved to 640, while 639.4 lies
  // outside the 1e-3 tolerance and stays.
  EXPECT_TRUE(Has(epilogue, "    if (surf.w == 0 && abs(p.x - (surf.x - 0.5)) < 1e-3) p.x = surf.x;\n"
                            "    if (surf.w == 0 && abs(p.y - (surf.y - 0.5)) < 1e-3) p.y = surf.y;\n"));
  EXPECT_TRUE(Has(epilogue, "    o.fogamt = fogfactor(oFog.x);\n    o.point_size = oPts.x;\n    return o;\n}\n"));
  // Lines in the prelude and the epilogue (first one empty in both).
  auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  // The substring checks above would still pass if a line were added elsewhere in a piece; the
  // exact line counts catch that.
  EXPECT_EQ(lines(prelude), 31);
  EXPECT_EQ(lines(epilogue), 28);
  EXPECT_EQ(lines(VertexRegisterDeclarationsHlsl()), 7);
}

TEST(VertexProgram, FinalBitAndPartialInstructions) {
  VpInstruction nothing;
  nothing.final = true;
  // An instruction with neither a MAC nor an ILU operation writes no block, yet its final bit
  // still ends the program, so Move(3) is not translated.
  EXPECT_EQ(ProgramBlocks({nothing, Move(3)}), "");

  VpInstruction last = Move(4);
  // The final instruction is itself translated; the one after it is not.
  last.final = true;
  EXPECT_EQ(ProgramBlocks({Move(3), last, Move(5)}),
            "    {\n        precise float4 mr = ((R2).xyzw);\n        R3.xyzw = mr.xyzw;\n    }\n"
            "    {\n        precise float4 mr = ((R2).xyzw);\n        R4.xyzw = mr.xyzw;\n    }\n");

  // 4n + 2 words: the first n instructions.
  std::vector<uint32_t> words = Program({Move(3), Move(4)});
  // Ten words hold two whole instructions and half of a third. The trailing pair must be ignored
  // rather than read as the start of an instruction.
  words.push_back(0xFFFFFFFF);
  words.push_back(0xFFFFFFFF);
  EXPECT_EQ(Blocks(GenerateVertexProgramHlsl(words, 1, 0)),
            "    {\n        precise float4 mr = ((R2).xyzw);\n        R3.xyzw = mr.xyzw;\n    }\n"
            "    {\n        precise float4 mr = ((R2).xyzw);\n        R4.xyzw = mr.xyzw;\n    }\n");
}

TEST(VertexProgram, PairedInstructionsGiveR1ToTheIlu) {
  VpInstruction in;
  in.mac = 2;
  in.ilu = 1;
  in.a = {kTemporary, 2};
  in.b = {kTemporary, 3};
  in.c = {kTemporary, 4};
  in.mac_mask = 15;
  in.ilu_mask = 8;
  // With both units active the ILU writes R1 whatever the temporary field says. Here the MAC names
  // R1 too, and the expected text keeps the ILU's write and drops the MAC's.
  in.temporary = 1;
  EXPECT_EQ(ProgramBlocks({in}),
            "    {\n        precise float4 mr = mac_mul(((R2).xyzw), ((R3).xyzw));\n"
            "        precise float4 ir = ((R4).xyzw);\n        R1.x = ir.x;\n    }\n");
  in.temporary = 5;
  // Both results are computed before either register is written, so an ILU operand naming the
  // MAC's destination reads its old value.
  EXPECT_EQ(ProgramBlocks({in}),
            "    {\n        precise float4 mr = mac_mul(((R2).xyzw), ((R3).xyzw));\n"
            "        precise float4 ir = ((R4).xyzw);\n        R5.xyzw = mr.xyzw;\n        R1.x = ir.x;\n    }\n");
  // The ILU alone writes temporary T.
  in.mac = 0;
  in.temporary = 7;
  // Mask 5 is 4 + 1, the y and w components.
  in.ilu_mask = 5;
  EXPECT_EQ(ProgramBlocks({in}), "    {\n        precise float4 ir = ((R4).xyzw);\n        R7.yw = ir.yw;\n    }\n");
}

TEST(VertexProgram, TemporaryTwelveIsThePositionAndThirteenUpAreDropped) {
  EXPECT_EQ(ProgramBlocks({Move(12, 3)}), "    {\n        precise float4 mr = ((R2).xyzw);\n        oPos.zw = mr.zw;\n    }\n");
  // The value is still computed into mr, but no assignment follows.
  EXPECT_EQ(ProgramBlocks({Move(13)}), "    {\n        precise float4 mr = ((R2).xyzw);\n    }\n");
  VpInstruction read = Move(0);
  read.a = {kTemporary, 12};
  EXPECT_TRUE(Has(ProgramBlocks({read}), "mr = ((oPos).xyzw);"));
  // 13..15 have no register: a read sees the zero they were never changed from.
  read.a = {kTemporary, 14, true};
  EXPECT_TRUE(Has(ProgramBlocks({read}), "mr = (-(float4(0,0,0,0)).xyzw);"));
}

TEST(VertexProgram, OutputWrites) {
  // The empty temporary mask suppresses the write to R3, so an assignment from mr found below can
  // come from the output write alone.
  VpInstruction in = Move(3, 0);
  in.output_mask = 15;
  in.output_register = true;
  // Indexed by output address; a null entry marks an address whose write must leave no text.
  const char* names[16] = {"oPos", nullptr, nullptr, "oD0", "oD1", "oFog", "oPts", "oB0",
                           "oB1",  "oT0",   "oT1",   "oT2", "oT3", nullptr, nullptr, nullptr};
  for (uint32_t address = 0; address < 16; ++address) {
    in.output_address = address;
    std::string blocks = ProgramBlocks({in});
    if (names[address])
      EXPECT_TRUE(Has(blocks, std::string("        ") + names[address] + ".xyzw = mr.xyzw;\n")) << address;
    else
      EXPECT_FALSE(Has(blocks, " = mr.")) << address;
  }
  // A constant-register write is not translated.
  in.output_register = false;
  in.output_address = 3;
  EXPECT_FALSE(Has(ProgramBlocks({in}), "oD0"));

  // Fog lands in x whatever the mask.
  in.output_register = true;
  in.output_address = 5;
  // The number of bits in the mask decides how many components are written, counted from x: mask 1
  // (w) gives x, and mask 9 (x and w) gives xy. The source takes the same leading components.
  const char* fog[16] = {"", "x", "x", "xy", "x", "xy", "xy", "xyz", "x", "xy", "xy", "xyz", "xy", "xyz", "xyz", "xyzw"};
  for (uint32_t mask = 1; mask < 16; ++mask) {
    in.output_mask = mask;
    EXPECT_TRUE(Has(ProgramBlocks({in}), FormatText("        oFog.%s = mr.%s;\n", fog[mask], fog[mask]))) << mask;
  }

  // From the ILU only when there is one; from the MAC not after an address load.
  in.output_address = 9;
  in.output_mask = 6;
  // ILU operation 0 declares no ir, so an output write that asks for it is left out instead of
  // naming an undeclared variable.
  in.output_from_ilu = true;
  EXPECT_FALSE(Has(ProgramBlocks({in}), "oT0"));
  in.ilu = 7;
  EXPECT_TRUE(Has(ProgramBlocks({in}), "        oT0.yz = ir.yz;\n"));
  in.ilu = 0;
  in.output_from_ilu = false;
  // Operation 13 loads the address register from mr.x; the output write requested with mask 6 then
  // yields no text.
  in.mac = 13;
  std::string blocks = ProgramBlocks({in});
  EXPECT_TRUE(Has(blocks, "        a0 = mac_arl(mr.x);\n"));
  EXPECT_FALSE(Has(blocks, "oT0"));
  EXPECT_FALSE(Has(blocks, "R3"));
}

TEST(VertexProgram, Operands) {
  VpInstruction in;
  in.a = {kTemporary, 3, true, {0, 1, 2, 3}};
  auto words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kA, 0), "(-(R3).xyzw)");

  // The four numbers pick source components, 0 for x up to 3 for w, so 3, 3, 0, 1 reads as wwxy.
  // The attribute number belongs to the instruction, not to the operand.
  in.b = {kInput, 0, false, {3, 3, 0, 1}};
  in.input = 3;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kB, 0x8), "((i.v3).wwxy)");
  // Bit 3 of the mask feeds attribute 3. When it is clear the operand becomes a constant instead
  // of naming an undeclared input: ones for attribute 3, and 0, 0, 0, 1 for attribute 5.
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kB, 0x0), "((float4(1,1,1,1)).wwxy)");
  in.input = 5;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kB, 0x8), "((float4(0,0,0,1)).wwxy)");

  in.c = {kConstant, 9, false, {2, 1, 0, 3}};  // select 0 and 3 are constants
  in.constant = 10;
  // A relative index is known only when the shader runs, so the clamp to 0..191 is part of the
  // text; a fixed index is limited during translation.
  in.relative = true;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kC, 0), "((c[clamp(a0 + 10, 0, 191)]).zyxw)");
  in.c.select = 3;
  in.relative = false;
  in.constant = 191;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kC, 0), "((c[191]).zyxw)");
  // Only 192 constants exist: an index past them reads the last, as a relative read does.
  in.constant = 200;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kC, 0), "((c[191]).zyxw)");

  // C of a scalar ILU operation reads one component; move and lighting keep the swizzle.
  in.constant = 4;
  // Operations 2 to 6 repeat the first swizzle component: 2, 1, 0, 3 starts with z, hence zzzz.
  for (uint32_t ilu = 0; ilu < 8; ++ilu) {
    in.ilu = ilu;
    words = in.Encode();
    EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kC, 0),
              ilu >= 2 && ilu <= 6 ? "((c[4]).zzzz)" : "((c[4]).zyxw)")
        << ilu;
  }
  // C's temporary index is split across two words.
  in.c = {kTemporary, 11, false, {0, 1, 2, 3}};
  in.ilu = 0;
  words = in.Encode();
  EXPECT_EQ(FormatVertexOperand(words, VertexOperand::kC, 0), "((R11).xyzw)");
}

TEST(VertexProgram, MacAndIluExpressions) {
  // Indexed by operation number, with letters in place of operand texts. The sum takes A and C,
  // not B. Operations 2 and 4 multiply through mac_mul, while the dot products and operation 8 use
  // plain HLSL arithmetic.
  const char* mac[16] = {"",
                         "A",
                         "mac_mul(A, B)",
                         "(A + C)",
                         "(mac_mul(A, B) + C)",
                         "dot(A.xyz, B.xyz).xxxx",
                         "dot(float4(A.xyz, 1), B).xxxx",
                         "dot(A, B).xxxx",
                         "float4(1, A.y * B.y, A.z, B.w)",
                         "min(A, B)",
                         "max(A, B)",
                         "(float4)(A < B)",
                         "(float4)(A >= B)",
                         "A",
                         "(float4)0",
                         "(float4)0"};
  for (uint32_t m = 0; m < 16; ++m) EXPECT_EQ(FormatMacExpression(m, "A", "B", "C"), mac[m]) << m;
  // Operations 2 to 6 pass C.x to a helper; the move and the lighting operation take the whole
  // vector.
  const char* ilu[8] = {"", "C", "ilu_rcp(C.x)", "ilu_rcc(C.x)", "ilu_rsq(C.x)", "ilu_exp(C.x)", "ilu_log(C.x)", "ilu_lit(C)"};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(FormatIluExpression(i, "C"), ilu[i]) << i;
}

TEST(VertexInputs, NativeFormats) {
  // With no attribute fed, the vertex id keeps the input struct from being empty.
  EXPECT_EQ(VertexInputsHlsl(0, 0), "struct VIn {\n    uint id : SV_VertexID;\n};\nVOut main(VIn i) {\n");
  // 0x0209 has bits 0, 3 and 9 set. With code 0 throughout, VIn is the shader input itself and no
  // raw struct is needed.
  EXPECT_EQ(VertexInputsHlsl(0x0209, 0),
            "struct VIn {\n    float4 v0 : ATTR0;\n    float4 v3 : ATTR3;\n    float4 v9 : ATTR9;\n};\n"
            "VOut main(VIn i) {\n");
}

TEST(VertexInputs, ConvertedFormats) {
  // Attributes 0..6 with codes 0..6; attribute 15 with code 15.
  uint16_t mask = 0x807F;
  // Attribute n takes hex digit n counted from the right, so the top digit F belongs to attribute
  // 15.
  uint64_t layout = 0xF000000006543210ull;
  // Converted inputs arrive in VRaw and are copied to VIn, so instruction text can read i.vN
  // either way. UnpackNp3 shifts each 11, 11 or 10-bit field to the top and back down to extend
  // its sign; a field of -1024 divided by 1023 falls just below -1, which the max corrects.
  EXPECT_EQ(VertexInputsHlsl(mask, layout),
            "struct VRaw {\n"
            "    float4 v0 : ATTR0;\n    float4 v1 : ATTR1;\n    int4 v2 : ATTR2;\n    int4 v3 : ATTR3;\n"
            "    uint v4 : ATTR4;\n    float4 v5 : ATTR5;\n    float4 v6 : ATTR6;\n    float4 v15 : ATTR15;\n"
            "};\n"
            "struct VIn {\n"
            "    float4 v0;\n    float4 v1;\n    float4 v2;\n    float4 v3;\n    float4 v4;\n    float4 v5;\n"
            "    float4 v6;\n    float4 v15;\n"
            "};\n"
            "float4 UnpackNp3(uint u) {\n"
            "    int3 v = int3(int(u << 21) >> 21, int(u << 10) >> 21, int(u) >> 22);\n"
            "    return float4(max(float3(v) / float3(1023, 1023, 511), -1), 1);\n"
            "}\n"
            "VOut main(VRaw ri) {\n    VIn i;\n"
            "    i.v0 = ri.v0;\n"
            "    i.v1 = float4(ri.v1.xyz, 1);\n"
            "    i.v2 = float4(ri.v2);\n"
            "    i.v3 = float4(float3(ri.v3.xyz), 1);\n"
            "    i.v4 = UnpackNp3(ri.v4);\n"
            "    i.v5 = float4(ri.v5.xy, 0, ri.v5.z);\n"
            "    i.v6 = ri.v6;\n"
            "    i.v15 = ri.v15;\n");
  // The unpacking helper only when a packed normal is fed.
  EXPECT_FALSE(Has(VertexInputsHlsl(0x3, 0x21), "UnpackNp3"));
}

}  // namespace
}  // namespace gpu
