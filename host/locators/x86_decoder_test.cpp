#include "host/locators/x86_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/testing/guest_test.h"

namespace x86_decoder_test {

using x86::Flow;
using x86::Instruction;

struct Encoding {
  const char* what;
  std::vector<uint8_t> bytes;
  uint8_t length;
  uint16_t opcode;
  uint32_t immediate;  // or the displacement when the instruction has no immediate
  bool absolute;       // its memory operand is [abs32]
  Flow flow;
};

// Lengths and fields worked out from the instruction set's encoding rules.
const Encoding kEncodings[] = {
    {"push imm32", {0x68, 0x78, 0x56, 0x34, 0x12}, 5, 0x68, 0x12345678, false, Flow::kNext},
    {"push imm8, sign-extended", {0x6A, 0xFE}, 2, 0x6A, 0xFFFFFFFE, false, Flow::kNext},
    {"push [abs32]", {0xFF, 0x35, 0x44, 0x33, 0x22, 0x11}, 6, 0xFF, 0x11223344, true, Flow::kNext},
    {"mov ecx, imm32", {0xB9, 0x78, 0x56, 0x34, 0x12}, 5, 0xB9, 0x12345678, false, Flow::kNext},
    {"mov ax, imm16", {0x66, 0xB8, 0x34, 0x12}, 4, 0xB8, 0x1234, false, Flow::kNext},
    {"mov eax, moffs32", {0xA1, 0x44, 0x33, 0x22, 0x11}, 5, 0xA1, 0x11223344, true, Flow::kNext},
    {"mov ecx, [abs32]", {0x8B, 0x0D, 0x44, 0x33, 0x22, 0x11}, 6, 0x8B, 0x11223344, true, Flow::kNext},
    {"mov eax, [abs32] through a SIB byte", {0x8B, 0x04, 0x25, 0x44, 0x33, 0x22, 0x11}, 7, 0x8B, 0x11223344, true,
     Flow::kNext},
    {"mov eax, [ebp+8]", {0x8B, 0x45, 0x08}, 3, 0x8B, 8, false, Flow::kNext},
    {"mov eax, [ebp+256]", {0x8B, 0x85, 0x00, 0x01, 0x00, 0x00}, 6, 0x8B, 256, false, Flow::kNext},
    {"mov [esp+8], imm32", {0xC7, 0x44, 0x24, 0x08, 0x78, 0x56, 0x34, 0x12}, 8, 0xC7, 0x12345678, false, Flow::kNext},
    {"mov [abs32], imm32", {0xC7, 0x05, 0x44, 0x33, 0x22, 0x11, 0x78, 0x56, 0x34, 0x12}, 10, 0xC7, 0x12345678, true,
     Flow::kNext},
    {"mov word [abs32], imm16", {0x66, 0xC7, 0x05, 0x44, 0x33, 0x22, 0x11, 0x34, 0x12}, 9, 0xC7, 0x1234, true,
     Flow::kNext},
    {"lea ecx, [esp+16]", {0x8D, 0x4C, 0x24, 0x10}, 4, 0x8D, 16, false, Flow::kNext},
    {"sub esp, imm32", {0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 6, 0x81, 256, false, Flow::kNext},
    {"sub esp, imm8", {0x83, 0xEC, 0x10}, 3, 0x83, 16, false, Flow::kNext},
    {"test cl, imm8", {0xF6, 0xC1, 0x01}, 3, 0xF6, 1, false, Flow::kNext},
    {"test ecx, imm32", {0xF7, 0xC1, 0x78, 0x56, 0x34, 0x12}, 6, 0xF7, 0x12345678, false, Flow::kNext},
    {"neg eax (no immediate)", {0xF7, 0xD8}, 2, 0xF7, 0, false, Flow::kNext},
    {"enter 16, 1", {0xC8, 0x10, 0x00, 0x01}, 4, 0xC8, 16, false, Flow::kNext},
    {"fld dword [abs32]", {0xD9, 0x05, 0x44, 0x33, 0x22, 0x11}, 6, 0xD9, 0x11223344, true, Flow::kNext},
    {"fmul dword [abs32]", {0xD8, 0x0D, 0x44, 0x33, 0x22, 0x11}, 6, 0xD8, 0x11223344, true, Flow::kNext},
    {"fld qword [abs32]", {0xDD, 0x05, 0x44, 0x33, 0x22, 0x11}, 6, 0xDD, 0x11223344, true, Flow::kNext},
    {"fstp dword [esp+4]", {0xD9, 0x5C, 0x24, 0x04}, 4, 0xD9, 4, false, Flow::kNext},
    {"fld1", {0xD9, 0xE8}, 2, 0xD9, 0, false, Flow::kNext},
    {"movss xmm0, [abs32]", {0xF3, 0x0F, 0x10, 0x05, 0x44, 0x33, 0x22, 0x11}, 8, 0x0F10, 0x11223344, true,
     Flow::kNext},
    {"movzx eax, byte [esp+4]", {0x0F, 0xB6, 0x44, 0x24, 0x04}, 5, 0x0FB6, 4, false, Flow::kNext},
    {"shld eax, ecx, 4", {0x0F, 0xA4, 0xC8, 0x04}, 4, 0x0FA4, 4, false, Flow::kNext},
    {"call [abs32]", {0xFF, 0x15, 0x44, 0x33, 0x22, 0x11}, 6, 0xFF, 0x11223344, true, Flow::kCall},
    {"jmp [table + eax * 4]", {0xFF, 0x24, 0x85, 0x00, 0x10, 0x20, 0x00}, 7, 0xFF, 0x201000, false,
     Flow::kIndirectJump},
    {"ret", {0xC3}, 1, 0xC3, 0, false, Flow::kReturn},
    {"ret 8", {0xC2, 0x08, 0x00}, 3, 0xC2, 8, false, Flow::kReturn},
    {"int3", {0xCC}, 1, 0xCC, 0, false, Flow::kStop},
    {"ud2", {0x0F, 0x0B}, 2, 0x0F0B, 0, false, Flow::kStop},
};

TEST(X86Decoder, DecodesTheLengthAndFieldsOfEachForm) {
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.what);
    Instruction in;
    ASSERT_TRUE(x86::Decode(e.bytes.data(), e.bytes.size(), 0x20000, &in));
    EXPECT_EQ(in.length, e.length);
    EXPECT_EQ(in.opcode, e.opcode);
    EXPECT_EQ(in.immediateSize ? in.immediate : uint32_t(in.displacement), e.immediate);
    EXPECT_EQ(in.HasAbsoluteOperand(), e.absolute);
    EXPECT_EQ(in.flow, e.flow);
    // One byte fewer is never decoded as something shorter.
    EXPECT_FALSE(x86::Decode(e.bytes.data(), e.bytes.size() - 1, 0x20000, &in));
  }
}

TEST(X86Decoder, BranchesNameTheirTargets) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Flow flow;
    uint32_t target;
  };
  const Case cases[] = {
      {"call rel32", {0xE8, 0x10, 0x00, 0x00, 0x00}, Flow::kCall, 0x20000 + 5 + 0x10},
      {"jmp rel32 backwards", {0xE9, 0xF0, 0xFF, 0xFF, 0xFF}, Flow::kJump, 0x20000 + 5 - 0x10},
      {"jmp rel8 to itself", {0xEB, 0xFE}, Flow::kJump, 0x20000},
      {"je rel8", {0x74, 0x05}, Flow::kConditional, 0x20000 + 2 + 5},
      {"je rel32", {0x0F, 0x84, 0x00, 0x01, 0x00, 0x00}, Flow::kConditional, 0x20000 + 6 + 0x100},
      {"loop rel8", {0xE2, 0xFC}, Flow::kConditional, 0x20000 + 2 - 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Instruction in;
    ASSERT_TRUE(x86::Decode(k.bytes.data(), k.bytes.size(), 0x20000, &in));
    EXPECT_EQ(in.flow, k.flow);
    EXPECT_EQ(in.target, k.target);
  }
}

TEST(X86Decoder, TablesAtFixedAddressesAreToldFromOtherOperands) {
  Instruction in;
  const uint8_t table[] = {0x8B, 0x04, 0x85, 0x00, 0x10, 0x20, 0x00};  // mov eax, [0x201000 + eax * 4]
  ASSERT_TRUE(x86::Decode(table, sizeof table, 0x20000, &in));
  EXPECT_TRUE(in.HasTableOperand());
  EXPECT_FALSE(in.HasAbsoluteOperand());
  EXPECT_EQ(in.OperandAddress(), 0x201000u);
  const uint8_t based[] = {0x8B, 0x44, 0x85, 0x10};  // mov eax, [ebp + eax * 4 + 16]
  ASSERT_TRUE(x86::Decode(based, sizeof based, 0x20000, &in));
  EXPECT_FALSE(in.HasTableOperand());
}

TEST(X86Decoder, RefusesBytesThatAreNoInstruction) {
  const std::vector<std::vector<uint8_t>> refused = {
      {0xFE, 0xF8},              // inc/dec group: no /7
      {0xFF, 0xFF},              // no /7 either
      {0xF0},                    // a prefix with nothing after it
      {0xF0, 0x90},              // lock on an instruction that takes none
      {0x0F, 0x04},              // a hole of the two-byte map
      std::vector<uint8_t>(15, 0x66),  // prefixes only
      {0x66, 0xE8, 0x00, 0x00},  // a 16-bit relative call
      {0x66, 0xEB, 0x00},        // and jump
  };
  for (const auto& bytes : refused) {
    Instruction in;
    EXPECT_FALSE(x86::Decode(bytes.data(), bytes.size(), 0x20000, &in)) << int(bytes[0]);
  }
}

// What each instruction reads and writes, as the decoder's operands give it: registers it names,
// those it implies (a division's eax and edx, a string move's counters) and those of its memory
// operand's address; a part of a register is the register.
TEST(X86Decoder, WhatAnInstructionReadsAndWritesComesFromAllItsOperands) {
  constexpr uint8_t eax = 1, ecx = 2, edx = 4, ebx = 8, esp = 16, esi = 64, edi = 128;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t read, written;
    bool writesMemory, conditionalMove;
  };
  const Case cases[] = {
      {"push eax", {0x50}, eax | esp, esp, true, false},
      {"mov [ebx+8], ecx", {0x89, 0x4B, 0x08}, ebx | ecx, 0, true, false},
      {"mov ah, [abs32]", {0x8A, 0x25, 0x44, 0x33, 0x22, 0x11}, 0, eax, false, false},
      {"div ecx", {0xF7, 0xF1}, eax | ecx | edx, eax | edx, false, false},
      {"rep movsd", {0xF3, 0xA5}, ecx | esi | edi, ecx | esi | edi, true, false},
      {"cmovz eax, ecx", {0x0F, 0x44, 0xC1}, ecx, eax, false, true},
      {"lea ecx, [esp+eax*2+16]", {0x8D, 0x4C, 0x44, 0x10}, esp | eax, ecx, false, false},
      {"cdq", {0x99}, eax, edx, false, false},
      {"call [ebx+4]", {0xFF, 0x53, 0x04}, ebx | esp, esp, true, false},
      {"fnstsw ax", {0xDF, 0xE0}, 0, eax, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Instruction in;
    ASSERT_TRUE(x86::Decode(k.bytes.data(), k.bytes.size(), 0x20000, &in));
    EXPECT_EQ(in.length, k.bytes.size());
    EXPECT_EQ(in.generalRead, k.read);
    EXPECT_EQ(in.generalWritten, k.written);
    EXPECT_EQ(in.WritesMemory(), k.writesMemory);
    EXPECT_EQ(in.conditionalMove, k.conditionalMove);
  }
}

// The x87 registers each step reads and writes, numbered as before it (as after it for what a
// load pushes), and how far the stack's top moves, which the decoder does not say by itself.
TEST(X86Decoder, TheX87StacksRegistersAndMovesAreToldForEachStep) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t read, written, pushes, pops;
    bool conditionalMove;
  };
  const Case cases[] = {
      {"fld dword [abs32]", {0xD9, 0x05, 0x44, 0x33, 0x22, 0x11}, 0, 1, 1, 0, false},
      {"fld st(2)", {0xD9, 0xC2}, 4, 1, 1, 0, false},
      {"fstp dword [esp+4]", {0xD9, 0x5C, 0x24, 0x04}, 1, 0, 0, 1, false},
      {"fmulp st(1), st", {0xDE, 0xC9}, 3, 2, 0, 1, false},
      {"fcompp", {0xDE, 0xD9}, 3, 0, 0, 2, false},
      {"fucomip st, st(2)", {0xDF, 0xEA}, 5, 0, 0, 1, false},
      {"fxch st(3)", {0xD9, 0xCB}, 9, 9, 0, 0, false},
      {"fcmovu st, st(2)", {0xDA, 0xDA}, 4, 1, 0, 0, true},
      {"fild dword [esp+16]", {0xDB, 0x44, 0x24, 0x10}, 0, 1, 1, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Instruction in;
    ASSERT_TRUE(x86::Decode(k.bytes.data(), k.bytes.size(), 0x20000, &in));
    EXPECT_TRUE(in.x87);
    EXPECT_EQ(in.x87Read, k.read);
    EXPECT_EQ(in.x87Written, k.written);
    EXPECT_EQ(in.x87Pushes, k.pushes);
    EXPECT_EQ(in.x87Pops, k.pops);
    EXPECT_EQ(in.conditionalMove, k.conditionalMove);
  }
}

// What each step of the SSE units does with its registers' low floats, and the registers it names:
// a conversion from a whole number replaces the low float its destination held (the decoder's own
// operand says it reads it), as a root of its source does, a compare writes no register, an exclusive
// or of a register with itself clears it, a step of the x87 unit or of the general registers is none
// of theirs.
TEST(X86Decoder, TheSseStepsAndTheirRegistersAreToldForEachStep) {
  using x86::SseStep;
  constexpr uint8_t x0 = 1, x1 = 2, x2 = 4, x3 = 8, x5 = 32, x7 = 128;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SseStep step;
    uint8_t read, written;
    bool takesDestination;
  };
  const Case cases[] = {
      {"movss xmm1, [abs32]", {0xF3, 0x0F, 0x10, 0x0D, 0x44, 0x33, 0x22, 0x11}, SseStep::kMove, 0, x1, false},
      {"movss xmm7, xmm2", {0xF3, 0x0F, 0x10, 0xFA}, SseStep::kMove, x2, x7, false},
      {"movss [esp+4], xmm5", {0xF3, 0x0F, 0x11, 0x6C, 0x24, 0x04}, SseStep::kMove, x5, 0, false},
      {"movaps xmm3, xmm0", {0x0F, 0x28, 0xD8}, SseStep::kMove, x0, x3, false},
      {"mulss xmm0, xmm3", {0xF3, 0x0F, 0x59, 0xC3}, SseStep::kArithmetic, x0 | x3, x0, true},
      {"subss xmm2, [abs32]", {0xF3, 0x0F, 0x5C, 0x15, 0x44, 0x33, 0x22, 0x11}, SseStep::kArithmetic, x2, x2, true},
      {"maxss xmm1, xmm0", {0xF3, 0x0F, 0x5F, 0xC8}, SseStep::kArithmetic, x0 | x1, x1, true},
      {"comiss xmm0, [abs32]", {0x0F, 0x2F, 0x05, 0x44, 0x33, 0x22, 0x11}, SseStep::kCompare, x0, 0, true},
      {"ucomiss xmm1, xmm2", {0x0F, 0x2E, 0xCA}, SseStep::kCompare, x1 | x2, 0, true},
      {"cmpnless xmm1, xmm0", {0xF3, 0x0F, 0xC2, 0xC8, 0x06}, SseStep::kMask, x0 | x1, x1, true},
      {"cvtss2sd xmm2, [abs32]", {0xF3, 0x0F, 0x5A, 0x15, 0x44, 0x33, 0x22, 0x11}, SseStep::kConversion, 0, x2, false},
      {"cvtsd2ss xmm0, xmm1", {0xF2, 0x0F, 0x5A, 0xC1}, SseStep::kConversion, x1, x0, false},
      {"cvtsi2ss xmm0, eax", {0xF3, 0x0F, 0x2A, 0xC0}, SseStep::kFromWhole, x0, x0, false},
      {"cvttss2si eax, xmm1", {0xF3, 0x0F, 0x2C, 0xC1}, SseStep::kToWhole, x1, 0, false},
      {"xorps xmm3, xmm2", {0x0F, 0x57, 0xDA}, SseStep::kBitwise, x2 | x3, x3, true},
      {"xorps xmm5, xmm5", {0x0F, 0x57, 0xED}, SseStep::kBitwise, x5, x5, false},
      {"andps xmm0, [abs32]", {0x0F, 0x54, 0x05, 0x44, 0x33, 0x22, 0x11}, SseStep::kBitwise, x0, x0, true},
      {"unpcklps xmm0, xmm1", {0x0F, 0x14, 0xC1}, SseStep::kOther, x0 | x1, x0, true},
      {"ldmxcsr [esp]", {0x0F, 0xAE, 0x14, 0x24}, SseStep::kNone, 0, 0, false},
      {"fld dword [abs32]", {0xD9, 0x05, 0x44, 0x33, 0x22, 0x11}, SseStep::kNone, 0, 0, false},
      {"movsd (the string move)", {0xA5}, SseStep::kNone, 0, 0, false},
      // A wider register of the vector units: the SSE register in its low bytes is read and written.
      {"vxorps ymm1, ymm2, ymm3", {0xC5, 0xEC, 0x57, 0xCB}, SseStep::kNone, x2 | x3, x1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Instruction in;
    ASSERT_TRUE(x86::Decode(k.bytes.data(), k.bytes.size(), 0x20000, &in));
    EXPECT_EQ(in.length, k.bytes.size());
    EXPECT_EQ(in.sse, k.step);
    EXPECT_EQ(in.xmmRead, k.read);
    EXPECT_EQ(in.xmmWritten, k.written);
    EXPECT_EQ(in.TakesDestination(), k.takesDestination);
    EXPECT_EQ(in.ClearsItself(), (k.bytes == std::vector<uint8_t>{0x0F, 0x57, 0xED}));
  }
  // A root of its source only writes its destination, whether or not the decoder says it reads the
  // upper floats it keeps.
  Instruction root;
  const uint8_t sqrt[] = {0xF3, 0x0F, 0x51, 0xC1};  // sqrtss xmm0, xmm1
  ASSERT_TRUE(x86::Decode(sqrt, sizeof sqrt, 0x20000, &root));
  EXPECT_EQ(root.sse, SseStep::kOther);
  EXPECT_EQ(root.xmmWritten, x0);
  EXPECT_TRUE(root.xmmRead & x1);
  EXPECT_FALSE(root.TakesDestination());
  // The registers are operands of their own, numbered; a memory operand's float is its 32 bits.
  Instruction in;
  const uint8_t store[] = {0xF3, 0x0F, 0x11, 0x6C, 0x24, 0x04};  // movss [esp+4], xmm5
  ASSERT_TRUE(x86::Decode(store, sizeof store, 0x20000, &in));
  ASSERT_NE(in.Shown(1), nullptr);
  EXPECT_EQ(in.Shown(1)->kind, x86::Operand::Kind::kXmm);
  EXPECT_EQ(in.Shown(1)->reg, 5);
  ASSERT_NE(in.Memory(), nullptr);
  EXPECT_TRUE(in.Memory()->Writes());
  EXPECT_TRUE(in.Memory()->floating);
  EXPECT_EQ(in.Memory()->bits, 32);
}

class X86WalkTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t kCode = 0x04000000, kConstants = 0x04100000;
  x86::WalkLimits Limits() {
    x86::WalkLimits l;
    l.codeBegin = kCode;
    l.codeEnd = kCode + 0x10000;
    l.otherRoutineAt = [this](uint32_t a) { return a == other; };
    l.constantAt = [](uint32_t a) { return (a >= kCode && a < kCode + 0x10000) || (a >= kConstants && a < kConstants + 0x10000); };
    l.read = memory::CopyFromGuest;
    return l;
  }
  std::vector<uint32_t> Addresses(const x86::Walk& w) {
    std::vector<uint32_t> out;
    for (const Instruction& in : w.instructions) out.push_back(in.address - kCode);
    return out;
  }
  uint32_t other = 0;
};

TEST_F(X86WalkTest, FollowsTheRoutinesPathsAndNothingElse) {
  // +0  je +8 (to +10)      +2  push imm32      +7  jmp +0x0D (to +22)
  // +9  a byte of data (never reached)
  // +10 mov ecx, imm32      +15 jmp [table + eax * 4]
  // +22 ret                 +23 bytes after the return (never reached)
  PlantBytes(kCode, {0x74, 0x08, 0x68, 1, 2, 3, 4, 0xEB, 0x0D, 0xFE, 0xB9, 5, 6, 7, 8, 0xFF, 0x24, 0x85, 0, 0,
                     0, 5, 0xC3, 0xFE, 0xFE, 0xFE});
  const x86::Walk w = x86::WalkRoutine(kCode, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0u, 2u, 7u, 10u, 15u, 22u));
}

TEST_F(X86WalkTest, StopsAtTheNextRoutineAndDoesNotFollowATailJump) {
  // +0 push 1; +2 call +0 (returns here); +7 jmp to the other routine at +0x20; the other
  // routine's own code is not walked, nor is a fall into it.
  other = kCode + 0x20;
  PlantBytes(kCode, {0x6A, 1, 0xE8, 0, 0, 0, 0, 0xE9, 0x14, 0, 0, 0});
  PlantBytes(kCode + 0x18, {0x74, 0x00, 0x6A, 2, 0x6A, 4, 0x6A, 5});  // a routine that runs into +0x20
  PlantBytes(kCode + 0x20, {0x6A, 3, 0xC3});
  x86::Walk w = x86::WalkRoutine(kCode, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0u, 2u, 7u));
  w = x86::WalkRoutine(kCode + 0x18, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x18u, 0x1Au, 0x1Cu, 0x1Eu));
}

TEST_F(X86WalkTest, BytesThatAreNoInstructionOnAPathLeaveTheWalkIncomplete) {
  PlantBytes(kCode, {0x75, 0x01, 0xC3, 0xFF, 0xFF});
  const x86::Walk w = x86::WalkRoutine(kCode, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_EQ(w.failedAt, kCode + 3);
  // Nothing outside the title's code is read.
  EXPECT_TRUE(x86::WalkRoutine(kCode - 1, Limits()).instructions.empty());
}


// A path that runs on past the span the walk reads is cut there, and the walk is incomplete (the
// routine goes on where the walk does not look), as is one that runs off the end of the title's
// code; a path that returns at the span's last byte is whole.
TEST_F(X86WalkTest, APathRunningPastTheSpanIsCutAndTheWalkIncomplete) {
  constexpr uint32_t kSpan = 0x40;
  x86::WalkLimits limits = Limits();
  limits.span = kSpan;
  // +0 fld [a]; +6 jmp +0x38; +38 fld [b]; +3E nop; +3F nop; +40 fld [c]; +46 ret
  const uint32_t entry = kCode + 0x800;
  PlantBytes(entry, {0xD9, 0x05, 0x10, 0x00, 0x10, 0x04, 0xEB, 0x30});
  PlantBytes(entry + 0x38, {0xD9, 0x05, 0x14, 0x00, 0x10, 0x04, 0x90, 0x90, 0xD9, 0x05, 0x18, 0x00, 0x10, 0x04, 0xC3});
  x86::Walk w = x86::WalkRoutine(entry, limits);
  EXPECT_FALSE(w.complete);
  EXPECT_TRUE(w.cut);
  EXPECT_FALSE(w.zeroFilled);
  EXPECT_FALSE(w.tooLong);
  EXPECT_EQ(w.failedAt, entry + kSpan);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x800u, 0x806u, 0x838u, 0x83Eu, 0x83Fu));
  // Its return at the span's last byte: whole.
  PlantBytes(entry + 0x3F, {0xC3});
  w = x86::WalkRoutine(entry, limits);
  EXPECT_TRUE(w.complete);
  EXPECT_FALSE(w.cut);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x800u, 0x806u, 0x838u, 0x83Eu, 0x83Fu));
  // A path off the end of the title's code: incomplete where the code ends, not cut.
  const uint32_t last = kCode + 0x10000 - 4;
  PlantBytes(last, {0x90, 0x90, 0x90, 0x90});
  w = x86::WalkRoutine(last, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_FALSE(w.cut);
  EXPECT_EQ(w.failedAt, kCode + 0x10000);
}

// A run of zero bytes where a path goes on is no code: a routine the image does not hold fails at its
// entry, and one whose path runs into such a run fails there, at once and not at maxInstructions.
// Fewer zero bytes than the run are read as the instructions they are.
TEST_F(X86WalkTest, ARunOfZeroBytesIsNoCodeAndEndsTheWalkAtOnce) {
  const std::vector<uint8_t> zeros(x86::kZeroRun + 8, 0);
  PlantBytes(kCode + 0x700, zeros);
  x86::Walk w = x86::WalkRoutine(kCode + 0x700, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_TRUE(w.zeroFilled);
  EXPECT_FALSE(w.tooLong);
  EXPECT_EQ(w.failedAt, kCode + 0x700);
  EXPECT_TRUE(w.instructions.empty());

  // push 1; call +0; then the zero bytes
  std::vector<uint8_t> after = {0x6A, 0x01, 0xE8, 0x00, 0x00, 0x00, 0x00};
  after.insert(after.end(), zeros.begin(), zeros.end());
  PlantBytes(kCode + 0x800, after);
  w = x86::WalkRoutine(kCode + 0x800, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_TRUE(w.zeroFilled);
  EXPECT_EQ(w.failedAt, kCode + 0x807);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x800u, 0x802u));

  // add [eax], al, as many as fit two bytes short of the run, then ret
  std::vector<uint8_t> shorter(x86::kZeroRun - 2, 0);
  shorter.push_back(0xC3);
  PlantBytes(kCode + 0x900, shorter);
  w = x86::WalkRoutine(kCode + 0x900, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_FALSE(w.zeroFilled);
  ASSERT_EQ(w.instructions.size(), x86::kZeroRun / 2);
  EXPECT_EQ(w.instructions.back().address, kCode + 0x900 + x86::kZeroRun - 2);
  EXPECT_EQ(w.instructions.back().flow, x86::Flow::kReturn);
}

// A switch's jump table: its cases are walked, each once, as many as the bound the code puts on
// the index before the jump (cmp index, n with ja; and index, mask), whatever order the table
// holds them in; an entry past the bound is not a case.
TEST_F(X86WalkTest, AJumpTablesCasesAreWalkedUpToTheBoundBeforeTheJump) {
  // +0 cmp eax, 3   +3 ja +0x15   +5 jmp [table + eax * 4]
  // +C push 1; ret   +F push 2; ret   +12 push 3; ret   +15 ret (the default)   +16 push 4; ret
  // The table's fourth entry is its first again; a fifth, past the bound, would be +16.
  const uint32_t entry = kCode + 0x100, table = kConstants;
  PlantBytes(entry, {0x83, 0xF8, 0x03, 0x77, 0x10, 0xFF, 0x24, 0x85, 0x00, 0x00, 0x10, 0x04, 0x6A, 0x01, 0xC3,
                     0x6A, 0x02, 0xC3, 0x6A, 0x03, 0xC3, 0xC3, 0x6A, 0x04, 0xC3});
  const uint32_t entries[] = {0xC, 0x12, 0xF, 0xC, 0x16};
  for (uint32_t k = 0; k < 5; ++k) PlantU32(table + 4 * k, entry + entries[k]);
  x86::Walk w = x86::WalkRoutine(entry, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x100u, 0x103u, 0x105u, 0x10Cu, 0x10Eu, 0x10Fu, 0x111u, 0x112u,
                                                   0x114u, 0x115u));
  EXPECT_THAT(w.cases, ::testing::ElementsAre(::testing::Pair(
                           entry + 5, ::testing::ElementsAre(entry + 0xC, entry + 0x12, entry + 0xF))));

  // +0 and eax, 1   +3 mov edx, [table + eax * 4]   +A jmp edx   +C push 5; ret   +F push 6; ret
  // +12 push 7; ret (a third entry, past the mask's two)
  const uint32_t masked = kCode + 0x200, maskedTable = kConstants + 0x40;
  PlantBytes(masked, {0x83, 0xE0, 0x01, 0x8B, 0x14, 0x85, 0x40, 0x00, 0x10, 0x04, 0xFF, 0xE2, 0x6A, 0x05, 0xC3,
                      0x6A, 0x06, 0xC3, 0x6A, 0x07, 0xC3});
  const uint32_t maskedEntries[] = {0xF, 0xC, 0x12};
  for (uint32_t k = 0; k < 3; ++k) PlantU32(maskedTable + 4 * k, masked + maskedEntries[k]);
  w = x86::WalkRoutine(masked, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x200u, 0x203u, 0x20Au, 0x20Cu, 0x20Eu, 0x20Fu, 0x211u));
  EXPECT_THAT(w.cases, ::testing::ElementsAre(::testing::Pair(masked + 0xA, ::testing::ElementsAre(masked + 0xF,
                                                                                                 masked + 0xC))));
}

// With no bound before the jump, the table ends at its first entry outside the routine; a table
// outside the image's constants is not read.
TEST_F(X86WalkTest, AnUnboundedTableEndsAtItsFirstEntryOutsideTheRoutine) {
  // +0 jmp [table + eax * 4]   +7 push 8; ret   +A push 9; ret
  const uint32_t entry = kCode + 0x300, table = kConstants + 0x80;
  PlantBytes(entry, {0xFF, 0x24, 0x85, 0x80, 0x00, 0x10, 0x04, 0x6A, 0x08, 0xC3, 0x6A, 0x09, 0xC3});
  PlantU32(table, entry + 7);
  PlantU32(table + 4, entry + 0xA);
  PlantU32(table + 8, 0x05000000);
  PlantU32(table + 12, entry + 0xA);
  x86::Walk w = x86::WalkRoutine(entry, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x300u, 0x307u, 0x309u, 0x30Au, 0x30Cu));
  EXPECT_THAT(w.cases, ::testing::ElementsAre(::testing::Pair(entry, ::testing::ElementsAre(entry + 7, entry + 0xA))));
  // The same jump through a table in the writable data.
  const uint32_t variable = kCode + 0x380;
  PlantBytes(variable, {0xFF, 0x24, 0x85, 0x00, 0x00, 0x20, 0x04, 0x6A, 0x08, 0xC3});
  PlantU32(0x04200000, variable + 7);
  w = x86::WalkRoutine(variable, Limits());
  EXPECT_TRUE(w.complete);
  EXPECT_THAT(Addresses(w), ::testing::ElementsAre(0x380u));
  EXPECT_TRUE(w.cases.empty());
}

// A table whose bound the code gives but that holds an entry outside the routine, or one that
// sends the walk into the middle of an instruction, is not what it seems: the walk is incomplete.
TEST_F(X86WalkTest, ATableThatCannotBeASwitchsLeavesTheWalkIncomplete) {
  // +0 cmp eax, 1   +3 ja +0xF   +5 jmp [table + eax * 4]   +C push 1; ret   +F ret
  const uint32_t bounded = kCode + 0x400, table = kConstants + 0xC0;
  PlantBytes(bounded, {0x83, 0xF8, 0x01, 0x77, 0x0A, 0xFF, 0x24, 0x85, 0xC0, 0x00, 0x10, 0x04, 0x6A, 0x01, 0xC3,
                       0xC3});
  PlantU32(table, bounded + 0xC);
  PlantU32(table + 4, 0x05000000);
  x86::Walk w = x86::WalkRoutine(bounded, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_FALSE(w.tooLong);
  EXPECT_EQ(w.failedAt, bounded + 5);
  // +0 jmp [table + eax * 4]   +7 push imm32; ret; ret, the second entry inside the push.
  const uint32_t inside = kCode + 0x500, insideTable = kConstants + 0x100;
  PlantBytes(inside, {0xFF, 0x24, 0x85, 0x00, 0x01, 0x10, 0x04, 0x68, 0x01, 0x02, 0x03, 0x04, 0xC3, 0xC3});
  PlantU32(insideTable, inside + 7);
  PlantU32(insideTable + 4, inside + 8);
  PlantU32(insideTable + 8, 0x05000000);
  w = x86::WalkRoutine(inside, Limits());
  EXPECT_FALSE(w.complete);
  EXPECT_FALSE(w.tooLong);
  EXPECT_EQ(w.failedAt, inside + 8);
}

// The code of a routine whose entry holds a plain jump out of its span lies where the jump goes (a
// thunk, the routine placed apart); a jump inside the span is the routine's own, one to another
// routine its tail call, and one out of the code leads nowhere.
TEST_F(X86WalkTest, ARoutineWhoseEntryJumpsOutOfItsSpanIsReadWhereTheJumpGoes) {
  auto jump = [](uint32_t from, uint32_t to) {
    const uint32_t d = to - (from + 5);
    return std::vector<uint8_t>{0xE9, uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
  };
  other = kCode + 0x3000;
  struct Case {
    const char* what;
    uint32_t entry;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> code;
    uint32_t expected;
  };
  const Case cases[] = {
      {"a jump back before the entry", kCode + 0x8100, {{kCode + 0x8100, jump(kCode + 0x8100, kCode + 0x120)}},
       kCode + 0x120},
      {"a jump past the span", kCode + 0x210, {{kCode + 0x210, jump(kCode + 0x210, kCode + 0x1E210)}}, kCode + 0x1E210},
      {"a short jump inside the span", kCode + 0x300, {{kCode + 0x300, {0xEB, 0x10}}}, kCode + 0x300},
      {"a jump to another routine", kCode + 0x9400, {{kCode + 0x9400, jump(kCode + 0x9400, kCode + 0x3000)}},
       kCode + 0x9400},
      {"a jump out of the code", kCode + 0x9500, {{kCode + 0x9500, jump(kCode + 0x9500, kCode + 0x40000)}},
       kCode + 0x9500},
      {"no jump", kCode + 0x600, {{kCode + 0x600, {0x6A, 0x01, 0xC3}}}, kCode + 0x600},
      {"two thunks one after the other", kCode + 0x9700,
       {{kCode + 0x9700, jump(kCode + 0x9700, kCode + 0x1700)}, {kCode + 0x1700, jump(kCode + 0x1700, kCode + 0x1D700)}},
       kCode + 0x1D700},
      {"more thunks than are followed", kCode + 0xE800,
       {{kCode + 0xE800, jump(kCode + 0xE800, kCode + 0x800)},
        {kCode + 0x800, jump(kCode + 0x800, kCode + 0x1F000)},
        {kCode + 0x1F000, jump(kCode + 0x1F000, kCode + 0x900)},
        {kCode + 0x900, jump(kCode + 0x900, kCode + 0x1F100)},
        {kCode + 0x1F100, jump(kCode + 0x1F100, kCode + 0xA00)}},
       kCode + 0x1F100},
  };
  for (const Case& k : cases) {
    for (const auto& [at, bytes] : k.code) PlantBytes(at, bytes);
    x86::WalkLimits limits = Limits();
    limits.codeEnd = kCode + 0x20000;
    EXPECT_EQ(x86::RoutineCode(k.entry, limits), k.expected) << k.what;
  }
}

}  // namespace x86_decoder_test
