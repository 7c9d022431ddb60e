#include "host/locators/register_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/testing/guest_test.h"

namespace register_flow_test {

using x86::Instruction;
using x86::Machine;
using x86::Word;

constexpr uint32_t kAt = 0x04000000;

// The instructions of a straight piece of code at kAt.
std::vector<Instruction> Decoded(const std::vector<uint8_t>& bytes) {
  std::vector<Instruction> out;
  for (size_t at = 0; at < bytes.size();) {
    Instruction in;
    EXPECT_TRUE(x86::Decode(bytes.data() + at, bytes.size() - at, kAt + uint32_t(at), &in)) << at;
    if (!in.length) break;
    out.push_back(in);
    at += in.length;
  }
  return out;
}

Machine Stepped(const std::vector<uint8_t>& bytes, const x86::CalleeOf& callee = nullptr) {
  Machine m;
  const std::vector<Instruction> code = Decoded(bytes);
  for (size_t i = 0; i < code.size(); ++i) m.Step(code, i, callee);
  return m;
}

Word Value(uint32_t v) { return Word{v, std::nullopt, std::nullopt}; }
Word From(uint32_t a) { return Word{std::nullopt, a, std::nullopt}; }

std::vector<Word> Words(const Machine& m) {
  std::vector<Word> out;
  for (const x86::StackWord* w : m.Arguments(true)) out.push_back(w->word);
  return out;
}

// A register keeps its word until an instruction writes it: a store, a compare, a push and a call
// (of the registers a callee keeps) leave it; a call (of eax, ecx and edx), a write of a part of
// it and an instruction that writes it without naming it do not.
TEST(RegisterFlow, AWordStaysInItsRegisterUntilSomethingWritesIt) {
  Machine m = Stepped({
      0xB8, 0x11, 0x11, 0x10, 0x04,        // mov eax, 0x04101111
      0xB9, 0x66, 0x66, 0x10, 0x04,        // mov ecx, 0x04106666
      0xBA, 0x88, 0x88, 0x10, 0x04,        // mov edx, 0x04108888
      0xBB, 0x22, 0x22, 0x10, 0x04,        // mov ebx, 0x04102222
      0xBE, 0x33, 0x33, 0x10, 0x04,        // mov esi, 0x04103333
      0xBF, 0x44, 0x44, 0x10, 0x04,        // mov edi, 0x04104444
      0x8B, 0x2D, 0x55, 0x55, 0x10, 0x04,  // mov ebp, [0x04105555]
      0xA3, 0x00, 0x00, 0x20, 0x04,        // mov [0x04200000], eax
      0x39, 0xF3,                          // cmp ebx, esi
      0x56,                                // push esi
      0xE8, 0x00, 0x00, 0x00, 0x00,        // call
  });
  EXPECT_EQ(m.registers[x86::kEax], Word{});
  EXPECT_EQ(m.registers[x86::kEcx], Word{});
  EXPECT_EQ(m.registers[x86::kEdx], Word{});
  EXPECT_EQ(m.registers[x86::kEbx], Value(0x04102222));
  EXPECT_EQ(m.registers[x86::kEsi], Value(0x04103333));
  EXPECT_EQ(m.registers[x86::kEdi], Value(0x04104444));
  EXPECT_EQ(m.registers[x86::kEbp], From(0x04105555));
  // The pushed word is the call's argument no more, but still on the stack where it was pushed.
  EXPECT_TRUE(m.Arguments(true).empty());
  ASSERT_EQ(m.Arguments(false).size(), 1u);
  EXPECT_EQ(m.Arguments(false)[0]->word, Value(0x04103333));

  m = Stepped({
      0xBF, 0x44, 0x44, 0x10, 0x04,        // mov edi, 0x04104444
      0xBB, 0x22, 0x22, 0x10, 0x04,        // mov ebx, 0x04102222
      0x8B, 0xCF,                          // mov ecx, edi
      0x8A, 0x1D, 0x77, 0x77, 0x10, 0x04,  // mov bl, [0x04107777]
      0xB8, 0x11, 0x11, 0x10, 0x04,        // mov eax, 0x04101111
      0xBA, 0x88, 0x88, 0x10, 0x04,        // mov edx, 0x04108888
      0x99,                                // cdq
      0x31, 0xF6,                          // xor esi, esi
  });
  EXPECT_EQ(m.registers[x86::kEcx], Value(0x04104444));
  EXPECT_EQ(m.registers[x86::kEbx], Word{});
  EXPECT_EQ(m.registers[x86::kEax], Value(0x04101111));
  EXPECT_EQ(m.registers[x86::kEdx], Word{});
  EXPECT_EQ(m.registers[x86::kEsi], Value(0));

  // A register saved on the stack and written over has its word back from the pop.
  m = Stepped({0xBB, 0x22, 0x22, 0x10, 0x04, 0x53, 0x31, 0xDB, 0x5B});  // mov ebx, imm; push ebx; xor ebx, ebx; pop ebx
  EXPECT_EQ(m.registers[x86::kEbx], Value(0x04102222));
  EXPECT_EQ(m.esp, 0);
}

// A call's arguments are the words written since the last call from the stack pointer up,
// pushed or stored into words reserved before (from the stack pointer or a frame pointer); a
// callee that removes its own takes them off the stack, as many as it takes.
TEST(RegisterFlow, ACallsArgumentsAreTheWordsWrittenForItPushedOrStored) {
  const Machine stored = Stepped({
      0x55,                                            // push ebp
      0x89, 0xE5,                                      // mov ebp, esp
      0x83, 0xEC, 0x18,                                // sub esp, 0x18
      0xC7, 0x44, 0x24, 0x08, 0x01, 0x00, 0x00, 0x00,  // mov [esp+8], 1
      0xB8, 0x10, 0x0E, 0x10, 0x04,                    // mov eax, 0x04100E10
      0x89, 0x44, 0x24, 0x04,                          // mov [esp+4], eax
      0xD9, 0x05, 0x00, 0x0F, 0x10, 0x04,              // fld dword [0x04100F00]
      0xD9, 0x5D, 0xF4,                                // fstp dword [ebp-0xC]: the word at esp+0xC
      0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10, 0x04,        // mov [esp], 0x04100E00
  });
  EXPECT_EQ(stored.esp, -0x1C);
  EXPECT_THAT(Words(stored), ::testing::ElementsAre(Value(0x04100E00), Value(0x04100E10), Value(1),
                                                    From(0x04100F00)));

  // push 3; push 2; push 1; call: the callee removes 8 bytes of two words it takes.
  const std::vector<uint8_t> pushed = {0x6A, 0x03, 0x6A, 0x02, 0x6A, 0x01, 0xE8, 0x00, 0x00, 0x00, 0x00};
  const Machine popped = Stepped(pushed, [](const Instruction&) { return x86::Callee{true, 8, 2}; });
  EXPECT_EQ(popped.esp, -4);
  ASSERT_EQ(popped.Arguments(false).size(), 1u);
  EXPECT_EQ(popped.Arguments(false)[0]->word, Value(3));
  Machine before = Stepped({0x6A, 0x03, 0x6A, 0x02, 0x6A, 0x01});
  EXPECT_EQ(before.Arguments(true, 2).size(), 2u);
  EXPECT_EQ(before.Arguments(true).size(), 3u);
}

// The low float of an SSE register is the word it was loaded from (a float of the image, a stack word
// the x87 unit stored), through copies into other registers and stores into stack words and back; a
// step that works it out anew, or a conversion of a whole number, writes over it (and says so), a
// float of the routine's own arguments says that, and a call keeps only the SSE registers its callee
// keeps (none, unless the callee is known to). Stored into the words a call takes, it is the call's
// argument.
TEST(RegisterFlow, AFloatInAnSseRegisterIsFollowedThroughCopiesAndStackWords) {
  using F = x86::SseFloat;
  const std::vector<uint8_t> code = {
      0x83, 0xEC, 0x10,                                // sub esp, 0x10
      0xF3, 0x0F, 0x10, 0x0D, 0x10, 0x0F, 0x10, 0x04,  // movss xmm1, [0x04100F10]
      0x0F, 0x28, 0xD1,                                // movaps xmm2, xmm1
      0xF3, 0x0F, 0x11, 0x54, 0x24, 0x08,              // movss [esp+8], xmm2
      0xD9, 0x05, 0x20, 0x0F, 0x10, 0x04,              // fld dword [0x04100F20]
      0xD9, 0x5C, 0x24, 0x0C,                          // fstp dword [esp+0xC]
      0xF3, 0x0F, 0x10, 0x5C, 0x24, 0x0C,              // movss xmm3, [esp+0xC]
      0xF3, 0x0F, 0x11, 0x5C, 0x24, 0x04,              // movss [esp+4], xmm3
      0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10, 0x04,        // mov dword [esp], 0x04100E00
      0xF3, 0x0F, 0x59, 0x15, 0x30, 0x0F, 0x10, 0x04,  // mulss xmm2, [0x04100F30]
      0xF3, 0x0F, 0x2A, 0xC8,                          // cvtsi2ss xmm1, eax
      0xF3, 0x0F, 0x10, 0x64, 0x24, 0x08,              // movss xmm4, [esp+8]
      0xF3, 0x0F, 0x10, 0xEC,                          // movss xmm5, xmm4
      0xF3, 0x0F, 0x10, 0x74, 0x24, 0x18,              // movss xmm6, [esp+0x18]: the routine's second argument
      0x0F, 0x57, 0xFF,                                // xorps xmm7, xmm7
      0xF3, 0x0F, 0x5A, 0xC4,                          // cvtss2sd xmm0, xmm4: the same float, as a double
  };
  Machine m = Stepped(code);
  EXPECT_EQ(m.esp, -0x10);
  EXPECT_THAT(Words(m), ::testing::ElementsAre(Value(0x04100E00), From(0x04100F20), From(0x04100F10),
                                               From(0x04100F20)));
  EXPECT_EQ(m.xmm[1], (x86::SseFloat{Word{}, F::kWhole}));
  EXPECT_EQ(m.xmm[2], (x86::SseFloat{Word{}, F::kResult}));
  EXPECT_EQ(m.xmm[3], x86::SseFloat{From(0x04100F20)});
  EXPECT_EQ(m.xmm[4], x86::SseFloat{From(0x04100F10)});
  EXPECT_EQ(m.xmm[5], x86::SseFloat{From(0x04100F10)});
  EXPECT_EQ(m.xmm[6], (x86::SseFloat{Word{}, F::kArgument}));
  EXPECT_EQ(m.xmm[7], x86::SseFloat{Value(0)});
  EXPECT_EQ(m.xmm[0], x86::SseFloat{From(0x04100F10)});
  // Loaded from the image's fixed address itself, and copied.
  m = Stepped(std::vector<uint8_t>(code.begin(), code.begin() + 14));
  EXPECT_EQ(m.xmm[2], (x86::SseFloat{From(0x04100F10), F::kFixed}));

  std::vector<uint8_t> called = code;
  called.insert(called.end(), {0xE8, 0x00, 0x00, 0x00, 0x00});  // call
  m = Stepped(called);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(m.xmm[k], x86::SseFloat{}) << k;
  ASSERT_EQ(m.Arguments(false).size(), 4u);
  EXPECT_EQ(m.Arguments(false)[2]->word, From(0x04100F10));
  // A callee that keeps XMM2, XMM4 and XMM6: those keep what they held, the others are the callee's.
  x86::Callee keeping;
  keeping.xmmKept = 0x54;
  m = Stepped(called, [&](const Instruction&) { return keeping; });
  EXPECT_EQ(m.xmm[2], (x86::SseFloat{Word{}, F::kResult}));
  EXPECT_EQ(m.xmm[4], x86::SseFloat{From(0x04100F10)});
  EXPECT_EQ(m.xmm[6], (x86::SseFloat{Word{}, F::kArgument}));
  for (int k : {0, 1, 3, 5, 7}) EXPECT_EQ(m.xmm[k], x86::SseFloat{}) << k;

  // Where paths meet, the registers they agree on keep their floats, and what each came about as on
  // either path is gathered.
  Machine a, b;
  a.xmm[3] = b.xmm[3] = x86::SseFloat{From(0x04100F20)};
  a.xmm[4] = x86::SseFloat{From(0x04100F10)};
  b.xmm[4] = x86::SseFloat{From(0x04100F30)};
  a.xmm[5] = b.xmm[5] = x86::SseFloat{Word{}, F::kResult};
  a.xmm[6] = x86::SseFloat{Word{}, F::kResult};
  b.xmm[6] = x86::SseFloat{Word{}, F::kWhole};
  const Machine met = Machine::Meet(a, b);
  EXPECT_EQ(met.xmm[3], x86::SseFloat{From(0x04100F20)});
  EXPECT_EQ(met.xmm[4], x86::SseFloat{});
  EXPECT_EQ(met.xmm[5], (x86::SseFloat{Word{}, F::kResult}));
  EXPECT_EQ(met.xmm[6], (x86::SseFloat{Word{}, F::kResult | F::kWhole}));
}

// The stack's words above one whose address the code hands on may be written by whoever gets it:
// a call, or a store through a pointer, forgets them; those below stay.
TEST(RegisterFlow, StackWordsWhoseAddressTheCodeTakesAreForgottenByACall) {
  const Machine m = Stepped({
      0x83, 0xEC, 0x10,                                // sub esp, 0x10
      0xC7, 0x44, 0x24, 0x0C, 0x0C, 0x00, 0x00, 0x00,  // mov [esp+0xC], 12
      0xC7, 0x44, 0x24, 0x04, 0x04, 0x00, 0x00, 0x00,  // mov [esp+4], 4
      0x8D, 0x44, 0x24, 0x08,                          // lea eax, [esp+8]
      0x89, 0x04, 0x24,                                // mov [esp], eax
      0xE8, 0x00, 0x00, 0x00, 0x00,                    // call
  });
  EXPECT_EQ(m.addressTaken, -8);
  std::vector<int32_t> kept;
  for (const auto& [at, word] : m.stack) kept.push_back(at);
  EXPECT_THAT(kept, ::testing::ElementsAre(-16, -12));
  EXPECT_EQ(m.stack.at(-12).word, Value(4));
}

// A frame pointer's frame: a float of the image the code keeps in a word of its frame (stored from the
// x87 stack as it loaded it) above a record whose address it hands to a call stays known across the
// call, through ebp as through esp, and is loaded back as that float; a word it wrote there otherwise
// (a number, a float it worked out) does not.
TEST(RegisterFlow, AFloatOfTheImageKeptInTheFrameOutlivesACallHandedARecordBelowIt) {
  const Machine m = Stepped({
      0x55,                                      // push ebp
      0x89, 0xE5,                                // mov ebp, esp
      0x83, 0xEC, 0x20,                          // sub esp, 0x20
      0xD9, 0x05, 0x40, 0x12, 0x10, 0x04,        // fld dword [0x04101240]
      0xD9, 0x5D, 0xE4,                          // fstp dword [ebp - 0x1C]
      0xD9, 0x05, 0x44, 0x12, 0x10, 0x04,        // fld dword [0x04101244]
      0xD8, 0xC0,                                // fadd st(0), st(0)
      0xD9, 0x5D, 0xE8,                          // fstp dword [ebp - 0x18]
      0xC7, 0x45, 0xEC, 0x77, 0x00, 0x00, 0x00,  // mov dword [ebp - 0x14], 0x77
      0x8D, 0x45, 0xDC,                          // lea eax, [ebp - 0x24]
      0x50,                                      // push eax
      0xE8, 0x00, 0x00, 0x00, 0x00,              // call
      0xD9, 0x45, 0xE4,                          // fld dword [ebp - 0x1C]
  });
  EXPECT_EQ(m.frame, -4);
  EXPECT_EQ(m.addressTaken, -0x28);
  ASSERT_TRUE(m.stack.count(-0x20));
  EXPECT_EQ(m.stack.at(-0x20).word, From(0x04101240));
  EXPECT_TRUE(m.stack.at(-0x20).keptFloat);
  EXPECT_FALSE(m.stack.count(-0x1C)) << "a float worked out";
  EXPECT_FALSE(m.stack.count(-0x18)) << "a number";
  EXPECT_EQ(m.st[0], 0x04101240u);
  // The same word written through a pointer after it is gone like any other.
  const Machine stored = Stepped({
      0x55, 0x89, 0xE5, 0x83, 0xEC, 0x20,        // push ebp; mov ebp, esp; sub esp, 0x20
      0xD9, 0x05, 0x40, 0x12, 0x10, 0x04,        // fld dword [0x04101240]
      0xD9, 0x5D, 0xE4,                          // fstp dword [ebp - 0x1C]
      0x8D, 0x45, 0xDC,                          // lea eax, [ebp - 0x24]
      0xC7, 0x45, 0xE4, 0x33, 0x00, 0x00, 0x00,  // mov dword [ebp - 0x1C], 0x33
      0x50, 0xE8, 0x00, 0x00, 0x00, 0x00,        // push eax; call
  });
  EXPECT_FALSE(stored.stack.count(-0x20));
}

// Where paths meet, what they agree on stays; a stack pointer lower on one path (a callee there
// removed arguments the machine left) is the other's, with the arguments each wrote since its
// last call.
TEST(RegisterFlow, PathsThatMeetKeepWhatTheyAgreeOn) {
  Machine a, b;
  a.registers[x86::kEsi] = Value(0x04100E00);
  b.registers[x86::kEsi] = Value(0x04100E00);
  a.registers[x86::kEdi] = Value(0x04100E10);
  b.registers[x86::kEdi] = Value(0x04100E20);
  a.st[1] = 0x04100F00;
  b.st[1] = 0x04100F00;
  a.esp = b.esp = -8;
  a.stack[-8] = {Value(5), true, {kAt + 1}};
  b.stack[-8] = {Value(6), true, {kAt + 2}};
  a.stack[-4] = {Value(7), true, {kAt + 3}};
  Machine m = Machine::Meet(a, b);
  EXPECT_TRUE(m.followed);
  EXPECT_EQ(m.registers[x86::kEsi], Value(0x04100E00));
  EXPECT_EQ(m.registers[x86::kEdi], Word{});
  EXPECT_EQ(m.st[1], 0x04100F00u);
  ASSERT_EQ(m.stack.size(), 1u);
  EXPECT_EQ(m.stack.at(-8).word, Word{});  // written on both, with words of their own
  EXPECT_THAT(m.stack.at(-8).writers, ::testing::ElementsAre(kAt + 1, kAt + 2));

  Machine low = b;
  low.esp = -12;
  low.stack.clear();
  low.stack[-12] = {Value(5), true, {kAt + 4}};
  low.stack[-8] = {Value(9), false, {kAt + 5}};
  m = Machine::Meet(a, low);
  EXPECT_TRUE(m.followed);
  EXPECT_EQ(m.esp, -8);
  ASSERT_EQ(m.stack.size(), 1u);
  EXPECT_EQ(m.stack.at(-8).word, Value(5));
  low.esp = -10;
  EXPECT_FALSE(Machine::Meet(a, low).followed);
}

class RoutineFlowTest : public testing_guest::GuestTest {
 protected:
  // The walk of a routine whose code is planted at kAt.
  x86::Walk Walked(const std::vector<uint8_t>& bytes) {
    PlantBytes(kAt, bytes);
    x86::WalkLimits limits;
    limits.codeBegin = kAt;
    limits.codeEnd = kAt + 0x1000;
    limits.read = memory::CopyFromGuest;
    return x86::WalkRoutine(kAt, limits);
  }
  // The stores of a flow marked as a call's arguments, by their offset from kAt.
  static std::vector<uint32_t> ArgumentStores(const x86::Walk& walk, const x86::RoutineFlow& f) {
    std::vector<uint32_t> marked;
    for (size_t i = 0; i < walk.instructions.size(); ++i)
      if (f.argumentStore[i]) marked.push_back(walk.instructions[i].address - kAt);
    return marked;
  }
};

// Along a routine's paths: a loop's words meet its first round's, and the stores a call takes as
// its arguments are marked as such, not those of words no call takes.
TEST_F(RoutineFlowTest, ARoutinesFlowMeetsItsLoopsAndMarksTheStoresItsCallsTake) {
  const std::vector<uint8_t> bytes = {
      0x83, 0xEC, 0x10,                                // +0  sub esp, 0x10
      0xBE, 0x00, 0x0E, 0x10, 0x04,                    // +3  mov esi, 0x04100E00
      0xBB, 0x03, 0x00, 0x00, 0x00,                    // +8  mov ebx, 3
      0xC7, 0x44, 0x24, 0x0C, 0x10, 0x0E, 0x10, 0x04,  // +D  mov [esp+0xC], 0x04100E10 (a local)
      0xC7, 0x44, 0x24, 0x04, 0x20, 0x0E, 0x10, 0x04,  // +15 mov [esp+4], 0x04100E20
      0x89, 0x34, 0x24,                                // +1D mov [esp], esi
      0xE8, 0x00, 0x00, 0x00, 0x00,                    // +20 call
      0x4B,                                            // +25 dec ebx
      0x75, 0xED,                                      // +26 jne +15
      0x83, 0xC4, 0x10,                                // +28 add esp, 0x10
      0xC3,                                            // +2B ret
  };
  const x86::Walk walk = Walked(bytes);
  ASSERT_TRUE(walk.complete);
  const x86::RoutineFlow f = x86::FollowRoutine(walk, nullptr);
  EXPECT_TRUE(f.settled);
  const size_t call = 6;
  ASSERT_EQ(walk.instructions[call].address, kAt + 0x20);
  const Machine m = f.Before(walk, call, nullptr);
  EXPECT_EQ(m.registers[x86::kEsi], Value(0x04100E00));
  EXPECT_EQ(m.registers[x86::kEbx], Word{});  // 3 in the first round, changed in the others
  EXPECT_THAT(Words(m), ::testing::ElementsAre(Value(0x04100E00), Value(0x04100E20)));
  EXPECT_THAT(ArgumentStores(walk, f), ::testing::ElementsAre(0x15u, 0x1Du));
}

// A store of an SSE register's float into the words a call takes is one of its arguments.
TEST_F(RoutineFlowTest, AStoreOfAnSseRegisterIntoTheArgumentWordsIsAnArgumentStore) {
  const std::vector<uint8_t> bytes = {
      0x83, 0xEC, 0x08,                                // +0  sub esp, 8
      0xF3, 0x0F, 0x10, 0x05, 0x10, 0x0F, 0x10, 0x04,  // +3  movss xmm0, [0x04100F10]
      0xF3, 0x0F, 0x11, 0x44, 0x24, 0x04,              // +B  movss [esp+4], xmm0
      0xC7, 0x04, 0x24, 0x00, 0x0E, 0x10, 0x04,        // +11 mov dword [esp], 0x04100E00
      0xE8, 0x00, 0x00, 0x00, 0x00,                    // +18 call
      0x83, 0xC4, 0x08,                                // +1D add esp, 8
      0xC3,                                            // +20 ret
  };
  const x86::Walk walk = Walked(bytes);
  ASSERT_TRUE(walk.complete);
  const x86::RoutineFlow f = x86::FollowRoutine(walk, nullptr);
  ASSERT_EQ(walk.instructions[4].address, kAt + 0x18);
  EXPECT_THAT(Words(f.Before(walk, 4, nullptr)), ::testing::ElementsAre(Value(0x04100E00), From(0x04100F10)));
  EXPECT_THAT(ArgumentStores(walk, f), ::testing::ElementsAre(0xBu, 0x11u));
}

// A routine that ends in a call of one that does not return, the next routine right behind it, its
// blocks laid out apart (so its walk is read out of address order): the flow follows the code the
// walk read and nothing past its last instruction, and the call's argument is the word pushed for it.
TEST_F(RoutineFlowTest, ARoutinesFlowEndsWithTheLastInstructionItsWalkRead) {
  const std::vector<uint8_t> bytes = {
      0xEB, 0x07,                    // +0  jmp +9
      0x68, 0x30, 0x0E, 0x10, 0x04,  // +2  push 0x04100E30
      0xEB, 0x07,                    // +7  jmp +10
      0xBB, 0x01, 0x00, 0x00, 0x00,  // +9  mov ebx, 1
      0xEB, 0xF2,                    // +E  jmp +2
      0xE8, 0x00, 0x01, 0x00, 0x00,  // +10 call, which does not return
      0xC3,                          // +15 the next routine
  };
  PlantBytes(kAt, bytes);
  x86::WalkLimits limits;
  limits.codeBegin = kAt;
  limits.codeEnd = kAt + 0x1000;
  limits.read = memory::CopyFromGuest;
  limits.otherRoutineAt = [](uint32_t a) { return a == kAt + 0x15; };
  const x86::Walk walk = x86::WalkRoutine(kAt, limits);
  ASSERT_TRUE(walk.complete);
  ASSERT_EQ(walk.instructions.size(), 6u);
  ASSERT_EQ(walk.instructions.back().address, kAt + 0x10);
  const x86::RoutineFlow f = x86::FollowRoutine(walk, nullptr);
  EXPECT_TRUE(f.settled);
  const Machine m = f.Before(walk, 5, nullptr);
  EXPECT_EQ(m.registers[x86::kEbx], Value(1));
  EXPECT_THAT(Words(m), ::testing::ElementsAre(Value(0x04100E30)));
  EXPECT_THAT(f.argumentStore, ::testing::ElementsAre(false, true, false, false, false, false));
}

// The machines along a run for several ways into it are, at every instruction, what each way's own
// machine stepped through the run holds: the words it carries in its registers, stack words and x87
// registers moved, copied, loaded, stored and pushed as the run does, its stack words' calls and
// writers kept, and those the run writes over gone. A way with another stack pointer, and the ways
// through a run that holds a number one probe uses as a stand-in, are followed on their own and come
// out the same.
TEST(RunForWays, EachWaysMachineIsItsOwnSteppedThroughTheRun) {
  const std::vector<uint8_t> run = {
      0x56,                          // push esi
      0x8B, 0x44, 0x24, 0x04,        // mov eax, [esp + 4]: the way's lower stack word
      0x50,                          // push eax
      0xD9, 0x44, 0x24, 0x0C,        // fld dword [esp + 12]: a float from the way's upper stack word
      0xD9, 0x1C, 0x24,              // fstp dword [esp]
      0x89, 0xDF,                    // mov edi, ebx
      0xE8, 0x00, 0x01, 0x00, 0x00,  // call: eax, ecx, edx and the x87 registers gone
      0x57,                          // push edi
      0xFF, 0x74, 0x24, 0x10,        // push dword [esp + 16]: the way's upper stack word again
      0x5A,                          // pop edx
      0xD9, 0xC1,                    // fld st(1)
      0x83, 0xC4, 0x0C,              // add esp, 12: the words pushed gone
      0xC3,                          // ret
  };
  // Each way: its registers, its two stack words (with their writers) and its x87 registers.
  auto way = [](uint32_t n, int32_t esp) {
    Machine m;
    m.esp = esp;
    m.registers[x86::kEsi] = Value(0x04101000 + n);
    m.registers[x86::kEbx] = From(0x04102000 + n);
    m.registers[x86::kEcx] = Word{std::nullopt, std::nullopt, 0x04103000 + n};
    m.stack[esp] = x86::StackWord{Value(0x04104000 + n), true, {0x04000100 + n}};
    m.stack[esp + 4] = x86::StackWord{From(0x04105000 + n), n % 2 == 0, {0x04000200 + n, 0x04000300}};
    m.st[0] = 0x04106000 + n;
    m.st[1] = 0x04107000 + n;
    return m;
  };
  Machine unknown = way(3, -8);
  unknown.registers[x86::kEbx] = Word{};
  unknown.stack[-8].word = Word{};
  unknown.st[1].reset();
  const std::vector<Machine> entries = {way(0, -8), way(1, -8), way(2, -12), unknown};
  const x86::CalleeOf none;
  // The run as it is, and after a push of a number the first probe's stand-ins use (push 0xFF000001).
  const std::vector<uint8_t> numbered = [&] {
    std::vector<uint8_t> b = {0x68, 0x01, 0x00, 0x00, 0xFF};
    b.insert(b.end(), run.begin(), run.end());
    return b;
  }();
  for (const std::vector<uint8_t>* bytes : {&run, &numbered}) {
    x86::Walk walk;
    walk.instructions = Decoded(*bytes);
    ASSERT_EQ(walk.instructions.size(), bytes == &run ? 13u : 14u);
    x86::RunForWays along(walk, 0, entries, none);
    // Before each instruction, asked from the run's end back to its start, then forth again.
    std::vector<size_t> asked;
    for (size_t i = walk.instructions.size(); i-- > 0;) asked.push_back(i);
    for (size_t i = 0; i < walk.instructions.size(); ++i) asked.push_back(i);
    for (size_t i : asked)
      for (size_t w = 0; w < entries.size(); ++w) {
        Machine stepped = entries[w];
        for (size_t k = 0; k < i; ++k) stepped.Step(walk.instructions, k, none);
        ASSERT_EQ(along.Before(w, i), stepped) << "way " << w << " before instruction " << i;
      }
    // Only the way with another stack pointer went on its own through the run as it is; through the
    // numbered run, every way after the number's push (and that way before it).
    EXPECT_EQ(along.FollowedApart(), bytes == &run ? asked.size() : asked.size() * 4 - 3 * 2);
  }
  // What the ways carried is there to be read: at the call, the second way's float from its upper
  // stack word stored, its lower stack word and esi pushed, and the lower word itself (its upper word
  // was not written since a call); after the call, its ebx copied into edi and pushed.
  x86::Walk walk;
  walk.instructions = Decoded(run);
  x86::RunForWays along(walk, 0, entries, none);
  EXPECT_THAT(Words(along.Before(1, 6)),
              ::testing::ElementsAre(From(0x04105001), Value(0x04101001), Value(0x04104001)));
  EXPECT_THAT(Words(along.Before(1, 9)), ::testing::ElementsAre(From(0x04105001), From(0x04102001)));
}

// Ways into a run that differ in the floats their SSE registers hold are followed together too: each
// way's float moved, stored into a stack word and copied into a register is its own, a product of two
// is no word, and a register the run leaves is the way's.
TEST(RunForWays, WaysWhoseSseRegistersHoldFloatsOfTheirOwnAreFollowedTogether) {
  const std::vector<uint8_t> run = {
      0xF3, 0x0F, 0x10, 0x44, 0x24, 0x04,  // movss xmm0, [esp + 4]: the way's upper stack word
      0xF3, 0x0F, 0x11, 0x0C, 0x24,        // movss [esp], xmm1: the way's float into its lower stack word
      0x66, 0x0F, 0x7E, 0xC8,              // movd eax, xmm1
      0x0F, 0x28, 0xD0,                    // movaps xmm2, xmm0
      0xF3, 0x0F, 0x59, 0xD1,              // mulss xmm2, xmm1
      0x66, 0x0F, 0x7E, 0xD2,              // movd edx, xmm2
      0xC3,                                // ret
  };
  auto way = [](uint32_t n) {
    Machine m;
    m.esp = -8;
    m.stack[-8] = x86::StackWord{Value(0x04104000 + n), true, {0x04000100 + n}};
    m.stack[-4] = x86::StackWord{From(0x04105000 + n), true, {0x04000200 + n}};
    m.xmm[1] = x86::SseFloat{From(0x04108000 + n), x86::SseFloat::kFixed};
    m.xmm[3] = x86::SseFloat{Value(0x04109000 + n), x86::SseFloat::kFixed};
    return m;
  };
  Machine unknown = way(3);
  unknown.xmm[1].word = Word{};
  const std::vector<Machine> entries = {way(0), way(1), way(2), unknown};
  const x86::CalleeOf none;
  x86::Walk walk;
  walk.instructions = Decoded(run);
  ASSERT_EQ(walk.instructions.size(), 7u);
  x86::RunForWays along(walk, 0, entries, none);
  for (size_t i = 0; i < walk.instructions.size(); ++i)
    for (size_t w = 0; w < entries.size(); ++w) {
      Machine stepped = entries[w];
      for (size_t k = 0; k < i; ++k) stepped.Step(walk.instructions, k, none);
      ASSERT_EQ(along.Before(w, i), stepped) << "way " << w << " before instruction " << i;
    }
  EXPECT_EQ(along.FollowedApart(), 0u);
  // The second way's floats where the run put them.
  const Machine last = along.Before(1, 6);
  EXPECT_EQ(last.xmm[0].word, From(0x04105001));
  EXPECT_EQ(last.stack.at(-8).word, From(0x04108001));
  EXPECT_EQ(last.registers[x86::kEax], From(0x04108001));
  EXPECT_EQ(last.registers[x86::kEdx], Word{});
  EXPECT_EQ(last.xmm[3].word, Value(0x04109001));
}

}  // namespace register_flow_test
