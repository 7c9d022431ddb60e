// The binding of typed routines to guest conventions, checked against stack and register
// layouts written out by hand, as the guest's own callers would leave them.
#include "host/runtime/bind.h"

#include <bit>
#include <iterator>

#include "host/testing/guest_test.h"

namespace {

using guest::Reg;
using testing_guest::GuestTest;

struct Vec3 {
  float x, y, z;
};

int32_t Subtract(int32_t a, int32_t b) { return a - b; }
GUEST_ROUTINE(0x11000, Subtract, guest::Cdecl);

uint32_t StdSum3(uint32_t a, uint32_t b, uint32_t c) { return a + 2 * b + 3 * c; }
GUEST_ROUTINE(0x11010, StdSum3, guest::Stdcall);

uint32_t MethodAdd(uint32_t self, uint32_t n) { return memory::Load32(self) + n; }
GUEST_ROUTINE(0x11020, MethodAdd, guest::Thiscall);

// A register routine: head address in eax, node in ecx; eax keeps the head.
void LinkRegisters(uint32_t head, uint32_t node) { memory::Store32(head, node); }
GUEST_ROUTINE(0x11030, LinkRegisters, guest::Conv<guest::kKeepsEax, Reg::Eax, Reg::Ecx>);

uint8_t ByteFromBl(uint8_t v) { return uint8_t(v + 1); }
GUEST_ROUTINE(0x11040, ByteFromBl, guest::Regs<Reg::Bl>);

uint16_t Halfword() { return 0xBEEF; }
GUEST_ROUTINE(0x11050, Halfword, guest::Cdecl);

uint64_t Wide(uint32_t lo, uint32_t hi) { return (uint64_t(hi) << 32) | lo; }
GUEST_ROUTINE(0x11060, Wide, guest::Cdecl);

float Half(float v) { return v / 2; }
GUEST_ROUTINE(0x11070, Half, guest::Cdecl);
GUEST_ROUTINE(0x11071, Half, guest::Conv<guest::kResultXmm0>);  // a second entry, other result

float LengthSquared(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
GUEST_ROUTINE(0x11080, LengthSquared, guest::Stdcall);

// Hidden result pointer: written through and returned in eax.
uint32_t MakeVec(uint32_t out, float s) {
  memory::Ref<Vec3>(out) = {s, 2 * s, 3 * s};
  return out;
}
GUEST_ROUTINE(0x11090, MakeVec, guest::Cdecl);

// Calls another family's routine through its guest entry and clobbers callee-saved
// registers on the way (by calling a register routine that takes esi).
constexpr guest::Entry<0x110B0, guest::Cdecl, uint32_t(uint32_t)> kTwice;
constexpr guest::Entry<0x110C0, guest::Regs<Reg::Esi>, void(uint32_t)> kTakesEsi;
uint32_t Outer(X86Context& c, uint32_t v) {
  kTakesEsi(c, 0x5151);
  return kTwice(c, v) + 1;
}
GUEST_ROUTINE(0x110A0, Outer, guest::Cdecl);

void RawPopsTwo(X86Context& c) {
  c.eax = memory::Load32(c.esp + 4) ^ memory::Load32(c.esp + 8);
  c.esp += 12;
}
GUEST_ROUTINE(0x110D0, RawPopsTwo, guest::Raw);

bool IsOdd(uint32_t v) { return v & 1; }
GUEST_ROUTINE(0x110E0, IsOdd, guest::Cdecl);

using BindTest = GuestTest;

// Pushes words right to left and the return address, as a guest call instruction would.
void PushCall(X86Context& c, std::initializer_list<uint32_t> args) {
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
    c.esp -= 4;
    memory::Store32(c.esp, *it);
  }
  c.esp -= 4;
  memory::Store32(c.esp, 0x12345678);
}

void RunAt(X86Context& c, uint32_t address) {
  c.eip = address;
  dispatch::FindFunction(address)(c);
}

TEST_F(BindTest, CdeclLeavesArgumentsForTheCaller) {
  const uint32_t esp = c.esp;
  PushCall(c, {10, 3});
  RunAt(c, 0x11000);
  EXPECT_EQ(c.eax, 7u);
  EXPECT_EQ(c.esp, esp - 8);  // only the return address is gone
}

TEST_F(BindTest, StdcallPopsItsArguments) {
  const uint32_t esp = c.esp;
  PushCall(c, {1, 10, 100});
  RunAt(c, 0x11010);
  EXPECT_EQ(c.eax, 321u);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(BindTest, ThiscallTakesTheObjectInEcx) {
  uint32_t object = Alloc(4);
  memory::Store32(object, 40);
  const uint32_t esp = c.esp;
  c.ecx = object;
  PushCall(c, {2});
  RunAt(c, 0x11020);
  EXPECT_EQ(c.eax, 42u);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(BindTest, RegisterArgumentsAndKeptEax) {
  uint32_t head = Alloc(4);
  const uint32_t esp = c.esp;
  c.eax = head;
  c.ecx = 0xABCD0;
  PushCall(c, {});
  RunAt(c, 0x11030);
  EXPECT_EQ(memory::Load32(head), 0xABCD0u);
  EXPECT_EQ(c.eax, head);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(BindTest, ByteAndHalfwordResultsKeepTheRestOfEax) {
  c.ebx = 0x777777FE;
  c.eax = 0xAABBCCDD;
  PushCall(c, {});
  RunAt(c, 0x11040);
  EXPECT_EQ(c.eax, 0xAABBCCFFu);
  EXPECT_EQ(c.ebx, 0x777777FEu);
  c.eax = 0x11112222;
  PushCall(c, {});
  RunAt(c, 0x11050);
  EXPECT_EQ(c.eax, 0x1111BEEFu);
  c.eax = 0xFFFFFF00;
  PushCall(c, {3});
  RunAt(c, 0x110E0);
  EXPECT_EQ(c.eax, 0xFFFFFF01u);
}

TEST_F(BindTest, SixtyFourBitResultInEdxEax) {
  PushCall(c, {0x89ABCDEF, 0x01234567});
  RunAt(c, 0x11060);
  EXPECT_EQ(c.eax, 0x89ABCDEFu);
  EXPECT_EQ(c.edx, 0x01234567u);
}

TEST_F(BindTest, FloatResultOnTheX87StackOrInXmm0) {
  const uint32_t top = c.fpuTop;
  PushCall(c, {std::bit_cast<uint32_t>(5.0f)});
  RunAt(c, 0x11070);
  EXPECT_EQ(c.fpuTop, (top - 1) & 7);
  EXPECT_EQ(c.St(0), 2.5);
  EXPECT_EQ(c.FpuPop(), 2.5);
  PushCall(c, {std::bit_cast<uint32_t>(5.0f)});
  RunAt(c, 0x11071);
  EXPECT_EQ(c.xmm0.f[0], 2.5f);
  EXPECT_EQ(c.fpuTop, top);
}

TEST_F(BindTest, VectorByValueTakesThreeStackWords) {
  const uint32_t esp = c.esp;
  PushCall(c, {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f),
               std::bit_cast<uint32_t>(3.0f)});
  RunAt(c, 0x11080);
  EXPECT_EQ(c.FpuPop(), 14.0);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(BindTest, HiddenResultPointer) {
  uint32_t out = Alloc(12);
  PushCall(c, {out, std::bit_cast<uint32_t>(2.0f)});
  RunAt(c, 0x11090);
  EXPECT_EQ(c.eax, out);
  EXPECT_EQ(memory::LoadF32(out + 8), 6.0f);
}

TEST_F(BindTest, CallsThroughAnotherFamilysEntryReachTheFakeAndKeepCalleeSavedRegisters) {
  Fake<guest::Cdecl, uint32_t(uint32_t)>(0x110B0, [](uint32_t v) { return 2 * v; });
  uint32_t seenEsi = 0;
  Fake<guest::Regs<Reg::Esi>, void(uint32_t)>(0x110C0, [&](uint32_t esi) { seenEsi = esi; });
  c.esi = 0xE51E51;
  c.ebx = 0xB0B;
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t)>(0x110A0, 20u)), 41u);
  EXPECT_EQ(seenEsi, 0x5151u);
  EXPECT_EQ(c.esi, 0xE51E51u);
  EXPECT_EQ(c.ebx, 0xB0Bu);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(BindTest, ConventionMismatchIsCaughtAsAStackImbalance) {
  // The fake pops its argument although its callers think they pop it.
  Fake<guest::Stdcall, uint32_t(uint32_t)>(0x110B0, [](uint32_t v) { return v; });
  Fake<guest::Regs<Reg::Esi>, void(uint32_t)>(0x110C0, [](uint32_t) {});
  EXPECT_GUEST_TRAP((Call<guest::Cdecl, uint32_t(uint32_t)>(0x110A0, 1u)), "convention mismatch");
}

TEST_F(BindTest, RawRoutinesManageTheStackThemselves) {
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x110D0, 0xF0u, 0x0Fu)), 0xFFu);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(BindTest, StackFrameGivesZeroedGuestLocalsAndRestoresEsp) {
  {
    guest::StackFrame frame(c);
    uint32_t a = frame.Alloc(24);
    EXPECT_LE(a + 24, kStackTop);
    EXPECT_EQ(a % 4, 0u);
    EXPECT_EQ(memory::Load32(a), 0u);
    auto v = frame.New<Vec3>();
    EXPECT_LT(v.address, a);
    // A call made now pushes below the locals.
    EXPECT_EQ((Call<guest::Cdecl, int32_t(int32_t, int32_t)>(0x11000, 5, 7)), -2);
    EXPECT_EQ(c.esp, v.address);
  }
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(BindTest, SignedArgumentsAreSignExtendedOnTheStack) {
  Fake<guest::Cdecl, uint32_t(X86Context&, uint32_t)>(0x110B0, [](X86Context& c, uint32_t) {
    return memory::Load32(c.esp + 4);
  });
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int16_t)>(0x110B0, int16_t(-2))), 0xFFFFFFFEu);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint8_t)>(0x110B0, uint8_t(0xFE))), 0xFEu);
}

}  // namespace
