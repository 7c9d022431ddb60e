// The binding of typed routines to guest conventions, checked against stack and register
// layouts written out by hand, as the guest's own callers would leave them.
#include "host/runtime/bind.h"

#include <bit>
#include <iterator>

#include "host/runtime/fpu.h"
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


// Routines at unlocated entries for the direct calls (entries past every subsystem's block).
constexpr uint32_t kProbeAt = dispatch::UnlocatedEntry(0x3FF00);
constexpr uint32_t kPlainAt = dispatch::UnlocatedEntry(0x3FF01);
constexpr uint32_t kXmmAt = dispatch::UnlocatedEntry(0x3FF02);
constexpr uint32_t kKeepsAt = dispatch::UnlocatedEntry(0x3FF03);
constexpr uint32_t kSpareAt = dispatch::UnlocatedEntry(0x3FF04);
constexpr uint32_t kUnboundAt = dispatch::UnlocatedEntry(0x3FF05);

// What a context routine saw on entry.
struct ProbeSeen {
  uint32_t esp, eip, returnAddress, slot1, slot2, ecx;
};
ProbeSeen g_probeSeen;

// Reads its stack from the context, scrambles registers as guest code may, and writes into its
// own argument slot, as some routines do.
uint32_t Probe(X86Context& c, uint32_t self, int16_t n, float f) {
  g_probeSeen = {c.esp, c.eip, memory::Load32(c.esp), memory::Load32(c.esp + 4), memory::Load32(c.esp + 8), c.ecx};
  c.ebx = c.esi = c.edi = c.ebp = c.edx = 0xDEAD;
  memory::Store32(c.esp + 4, 0xA5A5);
  return self + uint32_t(n) + uint32_t(f);
}
GUEST_ROUTINE(kProbeAt, Probe, guest::Thiscall);

uint64_t PlainWide(uint32_t self, uint32_t v) { return (uint64_t(v) << 32) | self; }
GUEST_ROUTINE(kPlainAt, PlainWide, guest::Thiscall);

double XmmThird(double v) { return v / 3; }
GUEST_ROUTINE(kXmmAt, XmmThird, guest::Conv<guest::kResultXmm0>);

uint32_t KeepsEax(X86Context& c, uint32_t a, uint32_t b) {
  c.eax = 0x0BAD;
  return a * b;
}
GUEST_ROUTINE(kKeepsAt, KeepsEax, guest::Conv<guest::kKeepsEax | guest::kCalleePops, Reg::Ecx>);

// A routine that only reads its context (for the x87 word).
constexpr uint32_t kReadsWordAt = dispatch::UnlocatedEntry(0x3FF06);
double ThirdAtWord(const X86Context& c, double v) { return fpu::Round(c, v / 3); }
GUEST_ROUTINE(kReadsWordAt, ThirdAtWord, guest::Cdecl);

// Routines bound as the title binds them (guest::TypedFrame): their arguments are their
// parameters. They look at their own stack only to show what a direct call leaves there.
constexpr uint32_t kTypedAt = dispatch::UnlocatedEntry(0x3FF07);
constexpr uint32_t kTypedReaderAt = dispatch::UnlocatedEntry(0x3FF08);

struct TypedSeen {
  uint32_t esp, eip, returnWord, argumentWord, ebx;
};
TypedSeen g_typedSeen;

uint32_t TypedProbe(X86Context& c, uint32_t self, uint32_t n) {
  g_typedSeen = {c.esp, c.eip, memory::Load32(c.esp), memory::Load32(c.esp + 4), c.ebx};
  c.ebx = c.esi = c.edi = c.ebp = 0xDEAD;  // as a register argument of a routine it calls may
  memory::Store32(c.esp + 4, 0x5107);      // its own argument slot: its to write
  return self + n;
}
[[maybe_unused]] const guest::Binding<&TypedProbe, guest::Thiscall, guest::TypedFrame> kTypedProbeBinding(
    kTypedAt, "TypedProbe", dispatch::Kind::Translated, __FILE__, __LINE__);

uint32_t TypedReader(const X86Context& c, uint32_t n) {
  g_typedSeen = {c.esp, c.eip, memory::Load32(c.esp), memory::Load32(c.esp + 4), c.ebx};
  return n + 1;
}
[[maybe_unused]] const guest::Binding<&TypedReader, guest::Cdecl, guest::TypedFrame> kTypedReaderBinding(
    kTypedReaderAt, "TypedReader", dispatch::Kind::Translated, __FILE__, __LINE__);

constexpr guest::Entry<kTypedAt, guest::Thiscall, uint32_t(uint32_t, uint32_t)> kTyped;
constexpr guest::Entry<kTypedReaderAt, guest::Cdecl, uint32_t(uint32_t)> kTypedReader;

constexpr guest::Entry<kProbeAt, guest::Thiscall, uint32_t(uint32_t, int16_t, float)> kProbe;
constexpr guest::Entry<kPlainAt, guest::Thiscall, uint64_t(uint32_t, uint32_t)> kPlainWide;
constexpr guest::Entry<kXmmAt, guest::Conv<guest::kResultXmm0>, double(double)> kXmmThird;
constexpr guest::Entry<kKeepsAt, guest::Conv<guest::kKeepsEax | guest::kCalleePops, Reg::Ecx>,
                       uint32_t(uint32_t, uint32_t)>
    kKeeps;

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

// The space is cleared whatever the stack held there; space that reaches into page 0 is a store
// there, which traps.
TEST_F(BindTest, StackFrameClearsItsSpaceAndTrapsInPageZero) {
  memory::FillGuest(kStackTop - 64, 0xAB, 64);
  {
    guest::StackFrame frame(c);
    const uint32_t a = frame.Alloc(8), b = frame.Alloc(20, 16);
    EXPECT_EQ(b % 16, 0u);
    for (uint32_t at = a; at != a + 8; ++at) EXPECT_EQ(memory::Load8(at), 0u) << at;
    for (uint32_t at = b; at != b + 20; ++at) EXPECT_EQ(memory::Load8(at), 0u) << at;
    EXPECT_EQ(memory::Load8(b - 1), 0xABu);
  }
  c.esp = memory::kPageSize + 8;
  guest::StackFrame frame(c);
  EXPECT_GUEST_TRAP(frame.Alloc(16), "store to guest address 00000FF8");
}

TEST_F(BindTest, SignedArgumentsAreSignExtendedOnTheStack) {
  Fake<guest::Cdecl, uint32_t(X86Context&, uint32_t)>(0x110B0, [](X86Context& c, uint32_t) {
    return memory::Load32(c.esp + 4);
  });
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int16_t)>(0x110B0, int16_t(-2))), 0xFFFFFFFEu);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint8_t)>(0x110B0, uint8_t(0xFE))), 0xFEu);
}

// The guest-visible state a call leaves: every register, the stack pointer, eip, XMM0 and the
// words around the stack pointer.
struct CallState {
  uint32_t regs[8], eip, xmm0;
  uint32_t stack[16];
  bool operator==(const CallState&) const = default;
};
CallState StateOf(const X86Context& c) {
  CallState s{{c.eax, c.ecx, c.edx, c.ebx, c.esp, c.ebp, c.esi, c.edi}, c.eip, c.xmm0.u[0], {}};
  for (uint32_t i = 0; i < 16; ++i) s.stack[i] = memory::Load32(c.esp - 48 + 4 * i);
  return s;
}
void Scramble(X86Context& c) {
  c.eax = 0xA1, c.ecx = 0xC1, c.edx = 0xD1, c.ebx = 0xB1, c.ebp = 0xB2, c.esi = 0x51, c.edi = 0xD2;
  c.eip = 0x4444;
  c.xmm0.u[0] = 0x77;
  for (uint32_t i = 0; i < 16; ++i) memory::Store32(c.esp - 48 + 4 * i, 0xEE00 + i);
}

// A call through an Entry whose view is the binding's runs the routine directly, and leaves
// what the call through the table leaves.
TEST_F(BindTest, DirectCallsLeaveWhatTheTableCallLeaves) {
  using ProbeCaller = guest::Caller<guest::Thiscall, uint32_t(uint32_t, int16_t, float)>;
  ASSERT_NE(dispatch::detail::DirectAt(kProbeAt, &ProbeCaller::View::kId), nullptr);
  Scramble(c);
  const uint32_t viaTable = ProbeCaller::CallThroughTable(c, kProbeAt, 0x1000u, int16_t(-2), 7.5f);
  const ProbeSeen seenViaTable = g_probeSeen;
  const CallState afterTable = StateOf(c);
  Scramble(c);
  const uint32_t direct = kProbe(c, 0x1000u, int16_t(-2), 7.5f);
  EXPECT_EQ(viaTable, 0x1005u);
  EXPECT_EQ(direct, 0x1005u);
  EXPECT_TRUE(StateOf(c) == afterTable);
  // What the routine saw: its return address at esp, its stack argument above, this in ecx.
  for (const ProbeSeen& seen : {seenViaTable, g_probeSeen}) {
    EXPECT_EQ(seen.esp, kStackTop - 12);
    EXPECT_EQ(seen.eip, kProbeAt);
    EXPECT_EQ(seen.returnAddress, dispatch::kReturnAddress);
    EXPECT_EQ(seen.slot1, 0xFFFFFFFEu);  // the int16_t, sign-extended
    EXPECT_EQ(seen.slot2, std::bit_cast<uint32_t>(7.5f));
    EXPECT_EQ(seen.ecx, 0x1000u);
  }
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.eip, 0x4444u);
  EXPECT_EQ(c.ebx, 0xB1u);  // callee-saved registers kept
  EXPECT_EQ(c.esi, 0x51u);
  EXPECT_EQ(memory::Load32(kStackTop - 8), 0xA5A5u);  // the routine's write into its slot
}

// Routines that do not take the context: the result registers and the register arguments are
// as the table call leaves them; XMM0 results and kept registers too.
TEST_F(BindTest, DirectCallsSetResultRegistersAsTheTableCallDoes) {
  c.edx = 0xD1;
  EXPECT_EQ(kPlainWide(c, 0x11u, 0x22u), 0x0000002200000011u);
  EXPECT_EQ(c.eax, 0x11u);
  EXPECT_EQ(c.edx, 0x22u);
  EXPECT_EQ(c.ecx, 0x11u);
  EXPECT_EQ(kXmmThird(c, 1.5), 0.5);
  EXPECT_EQ(c.xmm0.f[0], 0.5f);
  EXPECT_EQ(kXmmThird(c, 1.0), double(float(1.0 / 3)));  // XMM0 carries a float
  c.eax = 0xEA;
  EXPECT_EQ(kKeeps(c, 6u, 7u), 0xEAu);  // eax kept: the caller reads what the routine kept
  EXPECT_EQ(c.eax, 0xEAu);
  EXPECT_EQ(c.ecx, 6u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.fpuTop, 0u);
}

// The binding passes the context to a routine that takes it as a const reference, through the
// table and directly; the argument stays a guest argument.
TEST_F(BindTest, ARoutineMayTakeItsContextAsAConstReference) {
  constexpr guest::Entry<kReadsWordAt, guest::Cdecl, double(double)> kThird;
  c.fpuControl = 0x07F;
  EXPECT_EQ(kThird(c, 1.0), double(1.0f / 3));
  EXPECT_EQ((guest::Caller<guest::Cdecl, double(double)>::CallThroughTable(c, kReadsWordAt, 1.0)), double(1.0f / 3));
  c.fpuControl = 0x27F;
  EXPECT_EQ(kThird(c, 1.0), 1.0 / 3);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ((guest::Binding<&ThirdAtWord, guest::Cdecl>::kContract.stackBytes), 8u);
}

// A direct call into a typed routine of the title writes nothing on the guest stack: the words
// where the guest's call puts the return address and the arguments are not them (a build with
// checks marks them), so a routine that reads its arguments from the stack shows in its tests.
// The stack pointer is lowered past those words, eip names the routine and the callee-saved
// registers are kept; a word the routine stores into its own slot lands where the guest's would.
TEST_F(BindTest, ATypedRoutineTakesItsArgumentsAsParametersOnly) {
  // What the scrambled words below the stack pointer hold, or the mark.
  const auto unwritten = [](uint32_t pattern) {
    return guest::kMarkUnwrittenArguments ? guest::kUnwrittenArgument : pattern;
  };
  Scramble(c);
  EXPECT_EQ(kTyped(c, 0x1000u, 7u), 0x1007u);
  EXPECT_EQ(g_typedSeen.esp, kStackTop - 8);
  EXPECT_EQ(g_typedSeen.eip, kTypedAt);
  EXPECT_EQ(g_typedSeen.returnWord, unwritten(0xEE0A));
  EXPECT_EQ(g_typedSeen.argumentWord, unwritten(0xEE0B));
  EXPECT_EQ(g_typedSeen.ebx, 0xB1u);
  EXPECT_EQ(c.ecx, 0x1000u);  // the register argument, as the table call leaves it
  EXPECT_EQ(c.eax, 0x1007u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.eip, 0x4444u);
  EXPECT_EQ(c.ebx, 0xB1u);
  EXPECT_EQ(c.esi, 0x51u);
  EXPECT_EQ(c.edi, 0xD2u);
  EXPECT_EQ(c.ebp, 0xB2u);
  EXPECT_EQ(memory::Load32(kStackTop - 4), 0x5107u);
  EXPECT_EQ(memory::Load32(kStackTop - 8), unwritten(0xEE0A));
  // Through the table, as guest code calls it, the words are the call's.
  Scramble(c);
  using TypedCaller = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>;
  EXPECT_EQ(TypedCaller::CallThroughTable(c, kTypedAt, 0x2000u, 9u), 0x2009u);
  EXPECT_EQ(g_typedSeen.returnWord, dispatch::kReturnAddress);
  EXPECT_EQ(g_typedSeen.argumentWord, 9u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.ebx, 0xB1u);
}

// A typed routine that only reads its context is a plain C++ call: eip and the registers stay
// the caller's, and nothing is written for it on the guest stack.
TEST_F(BindTest, ATypedRoutineThatOnlyReadsItsContextIsAPlainCall) {
  Scramble(c);
  EXPECT_EQ(kTypedReader(c, 41u), 42u);
  EXPECT_EQ(g_typedSeen.eip, 0x4444u);
  EXPECT_EQ(g_typedSeen.ebx, 0xB1u);
  EXPECT_NE(g_typedSeen.argumentWord, 41u);
  EXPECT_NE(g_typedSeen.returnWord, dispatch::kReturnAddress);
  EXPECT_EQ(c.eax, 42u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(c.eip, 0x4444u);
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t word = memory::Load32(kStackTop - 48 + 4 * i);
    EXPECT_TRUE(word == 0xEE00u + i || word == guest::kUnwrittenArgument) << i;
  }
}

// A fake or a virtual installed at an entry after its first call takes effect at once, and the
// routine comes back when it is removed.
TEST_F(BindTest, DirectCallsFollowTheTable) {
  EXPECT_EQ(kPlainWide(c, 1u, 2u), 0x0000000200000001u);
  Fake<guest::Thiscall, uint64_t(uint32_t, uint32_t)>(kPlainAt, [](uint32_t self, uint32_t v) {
    return uint64_t(self + v);
  });
  EXPECT_EQ(kPlainWide(c, 1u, 2u), 3u);
  // Another binding's routine put at an entry is called directly there.
  const HostFunction old = dispatch::Replace(kSpareAt, &guest::Thunk<&PlainWide, guest::Thiscall>);
  constexpr guest::Entry<kSpareAt, guest::Thiscall, uint64_t(uint32_t, uint32_t)> kSpare;
  using View = guest::Caller<guest::Thiscall, uint64_t(uint32_t, uint32_t)>::View;
  EXPECT_NE(dispatch::detail::DirectAt(kSpareAt, &View::kId), nullptr);
  EXPECT_EQ(dispatch::detail::DirectAt(kPlainAt, &View::kId), nullptr);  // the fake has none
  EXPECT_EQ(kSpare(c, 3u, 4u), 0x0000000400000003u);
  // Halfway through a change (the function written, its direct form not yet), a caller takes
  // the table's function.
  dispatch::detail::callbackTable[(kSpareAt - dispatch::kHostCallbackBase) / 4] = [](X86Context& c) {
    c.eax = 77;
    c.edx = 0;
    c.esp += 8;
  };
  EXPECT_EQ(kSpare(c, 3u, 4u), 77u);
  dispatch::Replace(kSpareAt, old);
  EXPECT_EQ(dispatch::detail::DirectAt(kSpareAt, &View::kId), nullptr);
  EXPECT_GUEST_TRAP(kSpare(c, 3u, 4u), "no translated function for indirect-call target FD1FFC10");
}

// A view other than the binding's (a narrower result here) goes through the table, and an
// entry with nothing bound still traps.
TEST_F(BindTest, OtherViewsAndUnboundEntriesGoThroughTheTable) {
  constexpr guest::Entry<kPlainAt, guest::Thiscall, uint8_t(uint32_t, uint32_t)> kLowByte;
  using View = guest::Caller<guest::Thiscall, uint8_t(uint32_t, uint32_t)>::View;
  EXPECT_EQ(dispatch::detail::DirectAt(kPlainAt, &View::kId), nullptr);
  EXPECT_EQ(kLowByte(c, 0x1234u, 9u), 0x34u);
  EXPECT_EQ(c.edx, 9u);
  constexpr guest::Entry<kUnboundAt, guest::Cdecl, void()> kNothing;
  EXPECT_GUEST_TRAP(kNothing(c), "no translated function for indirect-call target FD1FFC14");
}

// Inline entries: the routine's own binding runs in line in the caller; anything else put at
// the entry is called as through an Entry.
constexpr uint32_t kInlineSecondAt = dispatch::UnlocatedEntry(0x3FF09);
[[maybe_unused]] const guest::Binding<&TypedProbe, guest::Thiscall, guest::TypedFrame> kTypedProbeSecondBinding(
    kInlineSecondAt, "TypedProbe", dispatch::Kind::Translated, __FILE__, __LINE__);

// The words of PlainWide the other way round; bound nowhere.
uint64_t SwappedWide(uint32_t self, uint32_t v) { return (uint64_t(self) << 32) | v; }

using TypedProbeView = uint32_t(uint32_t, uint32_t);
constexpr guest::InlineEntry<kTypedAt, guest::Thiscall, TypedProbeView, &TypedProbe, guest::TypedFrame> kTypedInLine;

// What a fake at a TypedProbe entry was given.
struct InlineFakeSeen {
  int calls = 0;
  uint32_t self = 0, n = 0;
};

// In line, the routine does to the context and the guest stack what the direct call through an
// Entry does; a fake put in afterwards takes the calls until it is taken out again.
TEST_F(BindTest, AnInlineEntryRunsItsRoutineUntilSomethingElseIsBoundThere) {
  Scramble(c);
  EXPECT_EQ(kTyped(c, 0x1000u, 7u), 0x1007u);
  const TypedSeen seenDirect = g_typedSeen;
  const CallState afterDirect = StateOf(c);
  Scramble(c);
  g_typedSeen = {};
  EXPECT_EQ(kTypedInLine(c, 0x1000u, 7u), 0x1007u);
  EXPECT_TRUE(decltype(kTypedInLine)::InLine());
  EXPECT_EQ(g_typedSeen.esp, seenDirect.esp);
  EXPECT_EQ(g_typedSeen.eip, kTypedAt);
  EXPECT_EQ(g_typedSeen.returnWord, seenDirect.returnWord);
  EXPECT_EQ(g_typedSeen.ebx, 0xB1u);
  EXPECT_TRUE(StateOf(c) == afterDirect);
  EXPECT_EQ(memory::Load32(kStackTop - 4), 0x5107u);  // the routine's write into its slot

  InlineFakeSeen seen;
  const HostFunction routine = dispatch::FindFunction(kTypedAt);
  Fake<guest::Thiscall, TypedProbeView>(kTypedAt, [&seen](uint32_t self, uint32_t n) {
    seen = {seen.calls + 1, self, n};
    return 0xFA4Eu;
  });
  EXPECT_EQ(kTypedInLine(c, 0x2000u, 9u), 0xFA4Eu);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.self, 0x2000u);
  EXPECT_EQ(seen.n, 9u);
  EXPECT_FALSE(decltype(kTypedInLine)::InLine());
  EXPECT_EQ(c.esp, kStackTop);
  dispatch::Replace(kTypedAt, routine);
  EXPECT_EQ(kTypedInLine(c, 0x3000u, 5u), 0x3005u);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(decltype(kTypedInLine)::InLine());
}

// The other order: a fake already there at the entry's first call; the routine's binding back
// after it.
TEST_F(BindTest, AnInlineEntryFirstCalledWhileFakedReachesTheFake) {
  constexpr guest::InlineEntry<kInlineSecondAt, guest::Thiscall, TypedProbeView, &TypedProbe, guest::TypedFrame>
      kSecond;
  InlineFakeSeen seen;
  const HostFunction routine = dispatch::FindFunction(kInlineSecondAt);
  Fake<guest::Thiscall, TypedProbeView>(kInlineSecondAt, [&seen](uint32_t self, uint32_t n) {
    seen = {seen.calls + 1, self, n};
    return 0xFA4Eu;
  });
  EXPECT_EQ(kSecond(c, 0x2000u, 9u), 0xFA4Eu);
  EXPECT_EQ(kSecond(c, 0x2100u, 3u), 0xFA4Eu);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.self, 0x2100u);
  EXPECT_EQ(seen.n, 3u);
  dispatch::Replace(kInlineSecondAt, routine);
  EXPECT_EQ(kSecond(c, 0x3000u, 5u), 0x3005u);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_TRUE(decltype(kSecond)::InLine());
}

// Another routine's binding at the entry, the same routine bound in another frame, and an entry
// with nothing bound: each is reached as through an Entry, the last with the same trap.
TEST_F(BindTest, AnInlineEntryCallsWhateverElseIsBoundAsAnEntryDoes) {
  const HostFunction old = dispatch::Replace(kSpareAt, &guest::Thunk<&PlainWide, guest::Thiscall>);
  constexpr guest::InlineEntry<kSpareAt, guest::Thiscall, uint64_t(uint32_t, uint32_t), &SwappedWide> kSpareInLine;
  EXPECT_EQ(kSpareInLine(c, 3u, 4u), 0x0000000400000003u);  // PlainWide's result
  EXPECT_FALSE(decltype(kSpareInLine)::InLine());
  EXPECT_EQ(c.esp, kStackTop);

  constexpr guest::InlineEntry<kTypedAt, guest::Thiscall, TypedProbeView, &TypedProbe, guest::GuestFrame> kOtherFrame;
  Scramble(c);
  EXPECT_EQ(kOtherFrame(c, 0x1000u, 7u), 0x1007u);
  EXPECT_FALSE(decltype(kOtherFrame)::InLine());
  EXPECT_EQ(g_typedSeen.esp, kStackTop - 8);
  EXPECT_EQ(c.esp, kStackTop);

  dispatch::Replace(kSpareAt, old);
  EXPECT_GUEST_TRAP(kSpareInLine(c, 3u, 4u), "no translated function for indirect-call target FD1FFC10");
  constexpr guest::InlineEntry<kUnboundAt, guest::Thiscall, uint64_t(uint32_t, uint32_t), &PlainWide> kUnbound;
  EXPECT_GUEST_TRAP(kUnbound(c, 1u, 2u), "no translated function for indirect-call target FD1FFC14");
}

// TypedProbe's value alone, without its store into its argument slot: what an inline entry may
// run in its place.
int g_typedValueCalls = 0;
uint32_t TypedProbeValue(const X86Context&, uint32_t self, uint32_t n) {
  ++g_typedValueCalls;
  return self + n;
}

// An entry that names the routine's value runs the value in line while the routine's own
// binding is there (nothing written in the slot the guest's call would use), reaches a fake in
// its place, and runs the value again once the fake is gone. A call through the table still
// runs the routine, store and all.
TEST_F(BindTest, AnInlineEntryMayRunTheRoutinesValueInItsPlace) {
  constexpr guest::InlineEntry<kTypedAt, guest::Thiscall, TypedProbeView, &TypedProbe, guest::TypedFrame,
                               &TypedProbeValue>
      kValue;
  g_typedValueCalls = 0;
  g_typedSeen = {};
  memory::Store32(kStackTop - 4, 0x0BAD);
  EXPECT_EQ(kValue(c, 0x1000u, 7u), 0x1007u);
  EXPECT_EQ(g_typedValueCalls, 1);
  EXPECT_EQ(g_typedSeen.eip, 0u);  // TypedProbe did not run
  EXPECT_TRUE(decltype(kValue)::InLine());
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_NE(memory::Load32(kStackTop - 4), 0x5107u);

  InlineFakeSeen seen;
  const HostFunction routine = dispatch::FindFunction(kTypedAt);
  Fake<guest::Thiscall, TypedProbeView>(kTypedAt, [&seen](uint32_t self, uint32_t n) {
    seen = {seen.calls + 1, self, n};
    return 0xFA4Eu;
  });
  EXPECT_EQ(kValue(c, 0x2000u, 9u), 0xFA4Eu);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.self, 0x2000u);
  EXPECT_EQ(seen.n, 9u);
  EXPECT_EQ(g_typedValueCalls, 1);
  EXPECT_FALSE(decltype(kValue)::InLine());
  dispatch::Replace(kTypedAt, routine);
  EXPECT_EQ(kValue(c, 0x3000u, 5u), 0x3005u);
  EXPECT_EQ(g_typedValueCalls, 2);
  EXPECT_EQ(seen.calls, 1);

  c.ecx = 0x4000u;
  memory::Store32(kStackTop - 4, 6u);
  c.esp = kStackTop - 4;
  dispatch::CallIndirect(c, kTypedAt);
  EXPECT_EQ(c.eax, 0x4006u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(kStackTop - 4), 0x5107u);  // the routine's own store into the slot the caller pushed
  EXPECT_EQ(g_typedValueCalls, 2);
}

// A caller's view through an inline entry is recorded for the program's contract check.
TEST_F(BindTest, AnInlineEntryRecordsItsCallersView) {
  const contracts::Contract own = guest::Binding<&TypedProbe, guest::Thiscall>::kContract;
  bool found = false;
  for (const contracts::CallerView& view : contracts::CallerViews())
    if (view.address == kInlineSecondAt) found = found || contracts::Mismatch(view.contract, own).empty();
  EXPECT_TRUE(found);
}

// Two routines that run TypedReader in line and then call out `calls` times (the register
// routine taking esi, then another family's routine): one takes the context and has its frame
// built as it is entered, the other takes a LazyFrame.
constexpr uint32_t kEagerCallerAt = dispatch::UnlocatedEntry(0x3FF0A);
constexpr uint32_t kLazyCallerAt = dispatch::UnlocatedEntry(0x3FF0B);
constexpr guest::InlineEntry<kTypedReaderAt, guest::Cdecl, uint32_t(uint32_t), &TypedReader, guest::TypedFrame>
    kReaderInLine;

uint32_t EagerCaller(X86Context& c, uint32_t self, uint32_t calls) {
  uint32_t sum = kReaderInLine(c, self);
  if (calls > 0) kTakesEsi(c, self);
  if (calls > 1) sum += kTwice(c, self);
  return sum;
}
[[maybe_unused]] const guest::Binding<&EagerCaller, guest::Thiscall, guest::TypedFrame> kEagerCallerBinding(
    kEagerCallerAt, "EagerCaller", dispatch::Kind::Translated, __FILE__, __LINE__);

uint32_t LazyCaller(guest::LazyFrame c, uint32_t self, uint32_t calls) {
  uint32_t sum = kReaderInLine(c, self);
  if (calls > 0) c.CallOut([&](X86Context& c) { kTakesEsi(c, self); });
  if (calls > 1) sum += c.CallOut([&](X86Context& c) { return kTwice(c, self); });
  return sum;
}
[[maybe_unused]] const guest::Binding<&LazyCaller, guest::Thiscall, guest::TypedFrame> kLazyCallerBinding(
    kLazyCallerAt, "LazyCaller", dispatch::Kind::Translated, __FILE__, __LINE__);

// The same again, taking a LeafFrame: when it calls nothing out and the reader runs in line, it
// runs the reader itself with no frame; otherwise it hands everything to LazyCaller.
constexpr uint32_t kLeafCallerAt = dispatch::UnlocatedEntry(0x3FF0C);
uint32_t LeafCaller(guest::LeafFrame c, uint32_t self, uint32_t calls) {
  using Reader = decltype(kReaderInLine);
  if (calls == 0 && Reader::InLine()) return Reader::InLineCall(c, self);
  return c.Then<&LazyCaller>(self, calls);
}
[[maybe_unused]] const guest::Binding<&LeafCaller, guest::Thiscall, guest::TypedFrame> kLeafCallerBinding(
    kLeafCallerAt, "LeafCaller", dispatch::Kind::Translated, __FILE__, __LINE__);

// What a routine reached from EagerCaller or LazyCaller found.
struct CalledSeen {
  int calls = 0;
  uint32_t esp = 0, eip = 0, ebx = 0, esi = 0, argument = 0;
  bool operator==(const CalledSeen&) const = default;
};
// Everything one call of a caller left and what it reached saw.
struct CallerRun {
  uint32_t result;
  CalledSeen reader, takesEsi, twice;
  CallState after;
  bool operator==(const CallerRun&) const = default;
};

class LazyFrameTest : public GuestTest {
 protected:
  // Fakes at the routines the callers call out to, recording what they find; the reader is faked
  // too when `fakeReader` (so that the inline entry calls out).
  void FakeCallees(bool fakeReader) {
    Fake<guest::Regs<Reg::Esi>, void(X86Context&, uint32_t)>(0x110C0, [this](X86Context& c, uint32_t esi) {
      takesEsi_ = {takesEsi_.calls + 1, c.esp, c.eip, c.ebx, c.esi, esi};
    });
    Fake<guest::Cdecl, uint32_t(X86Context&, uint32_t)>(0x110B0, [this](X86Context& c, uint32_t v) {
      twice_ = {twice_.calls + 1, c.esp, c.eip, c.ebx, c.esi, memory::Load32(c.esp + 4)};
      return 2 * v;
    });
    if (fakeReader)
      Fake<guest::Cdecl, uint32_t(X86Context&, uint32_t)>(kTypedReaderAt, [this](X86Context& c, uint32_t n) {
        reader_ = {reader_.calls + 1, c.esp, c.eip, c.ebx, c.esi, memory::Load32(c.esp + 4)};
        return n + 1;
      });
  }
  // One call of the routine at `at`, directly or through the table, from a scrambled context.
  CallerRun Run(uint32_t at, bool throughTable, uint32_t self, uint32_t calls) {
    using CallerOf = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>;
    Scramble(c);
    reader_ = takesEsi_ = twice_ = {};
    g_typedSeen = {};
    const uint32_t result =
        throughTable ? CallerOf::CallThroughTable(c, at, self, calls) : CallerOf::Call(c, at, self, calls);
    if (g_typedSeen.esp != 0) reader_ = {1, g_typedSeen.esp, g_typedSeen.eip, g_typedSeen.ebx, 0, 0};
    return {result, reader_, takesEsi_, twice_, StateOf(c)};
  }

  CalledSeen reader_, takesEsi_, twice_;
};

// Whatever it calls out to, a routine taking a LazyFrame leaves the context and the guest stack
// as the same routine taking the context does, and what it reaches finds the same frame: the
// stack pointer past the routine's own call words, eip naming the routine, the caller's ebx and
// esi, and what an earlier call out left in esi (the frame stays built until the routine
// returns). Called directly and through the table alike.
TEST_F(LazyFrameTest, ALazyFrameIsTheFrameARoutineTakingTheContextGets) {
  for (const bool fakeReader : {false, true}) {
    FakeCallees(fakeReader);
    for (const bool throughTable : {false, true}) {
      for (const uint32_t calls : {0u, 1u, 2u}) {
        const CallerRun eager = Run(kEagerCallerAt, throughTable, 0x700, calls);
        const CallerRun lazy = Run(kLazyCallerAt, throughTable, 0x700, calls);
        SCOPED_TRACE(testing::Message() << "reader faked " << fakeReader << ", through the table " << throughTable
                                        << ", calls out " << calls);
        for (const CallerRun& run : {eager, lazy}) {
          EXPECT_EQ(run.result, calls > 1 ? 0x701u + 0xE00u : 0x701u);
          EXPECT_EQ(run.after.regs[1], 0x700u);  // ecx, the object
          EXPECT_EQ(run.after.regs[0], run.result);
          EXPECT_EQ(run.after.regs[3], 0xB1u);  // ebx
          EXPECT_EQ(run.after.regs[4], kStackTop);
          EXPECT_EQ(run.after.regs[6], 0x51u);  // esi
          EXPECT_EQ(run.after.eip, 0x4444u);
          EXPECT_EQ(run.takesEsi, (calls > 0 ? CalledSeen{1, kStackTop - 12, 0x110C0, 0xB1, 0x700, 0x700} : CalledSeen{}));
          EXPECT_EQ(run.twice, (calls > 1 ? CalledSeen{1, kStackTop - 16, 0x110B0, 0xB1, 0x700, 0x700} : CalledSeen{}));
          if (fakeReader) {
            EXPECT_EQ(run.reader, (CalledSeen{1, kStackTop - 16, kTypedReaderAt, 0xB1, 0x51, 0x700}));
          }
        }
        EXPECT_TRUE(lazy.after == eager.after);
        EXPECT_EQ(lazy.takesEsi, eager.takesEsi);
        EXPECT_EQ(lazy.twice, eager.twice);
        // Run in line, the reader finds eip as the frame leaves it: named for the routine taking
        // the context, still the caller's in a direct call of the lazy one, whose frame is not
        // built until it calls out.
        if (!fakeReader) {
          EXPECT_EQ(eager.reader.eip, kEagerCallerAt);
          EXPECT_EQ(lazy.reader.eip, throughTable ? kLazyCallerAt : 0x4444u);
        } else {
          EXPECT_EQ(lazy.reader, eager.reader);
        }
      }
    }
  }
}

// A call out that traps leaves the frame as it is, built: the stack pointer past the routine's
// call words and eip naming the routine, as for the routine taking the context.
TEST_F(LazyFrameTest, ALazyFrameIsBuiltBeforeACallOutThatTraps) {
  for (const uint32_t at : {kEagerCallerAt, kLazyCallerAt}) {
    Scramble(c);
    using CallerOf = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>;
    EXPECT_GUEST_TRAP(CallerOf::Call(c, at, 0x700u, 1u), "no translated function for indirect-call target 000110C0");
    EXPECT_EQ(c.esp, kStackTop - 8) << at;
    EXPECT_EQ(c.eip, at);
    EXPECT_EQ(c.esi, 0x700u);
    c.esp = kStackTop;
  }
}

// A routine taking a LeafFrame leaves the context and the guest stack as the same routine taking
// the context does, whichever way it goes, and what it reaches finds the frame the lazy routine's
// would: none while it only runs the reader in line, and when it hands the rest on, the frame
// built at the first call out and kept until the routine returns. Its binding has the contract
// and a direct form of the routine taking the context.
TEST_F(LazyFrameTest, ALeafFrameRoutineBuildsNoFrameUntilWhatItHandsOnCallsOut) {
  for (const bool fakeReader : {false, true}) {
    FakeCallees(fakeReader);
    for (const bool throughTable : {false, true}) {
      for (const uint32_t calls : {0u, 1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "reader faked " << fakeReader << ", through the table " << throughTable
                                        << ", calls out " << calls);
        // Twice, so that the second direct call finds the reader checked in.
        Run(kLeafCallerAt, throughTable, 0x700, calls);
        const CallerRun eager = Run(kEagerCallerAt, throughTable, 0x700, calls);
        const CallerRun lazy = Run(kLazyCallerAt, throughTable, 0x700, calls);
        const CallerRun leaf = Run(kLeafCallerAt, throughTable, 0x700, calls);
        EXPECT_EQ(leaf.result, calls > 1 ? 0x701u + 0xE00u : 0x701u);
        EXPECT_TRUE(leaf.after == eager.after);
        EXPECT_EQ(leaf.after.regs[0], leaf.result);
        EXPECT_EQ(leaf.after.regs[4], kStackTop);
        EXPECT_EQ(leaf.after.eip, 0x4444u);
        EXPECT_EQ(leaf.takesEsi, eager.takesEsi);
        EXPECT_EQ(leaf.twice, eager.twice);
        // Through the table, a reader run in line finds eip naming the routine entered.
        CalledSeen expected = lazy.reader;
        if (throughTable && !fakeReader) expected.eip = kLeafCallerAt;
        EXPECT_EQ(leaf.reader, expected);
      }
    }
  }
  EXPECT_TRUE(contracts::Mismatch((guest::Binding<&LeafCaller, guest::Thiscall>::kContract),
                                  (guest::Binding<&EagerCaller, guest::Thiscall>::kContract))
                  .empty());
  using View = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>::View;
  EXPECT_NE(dispatch::detail::DirectAt(kLeafCallerAt, &View::kId), nullptr);
}

// What the leaf routine hands on builds its frame before a call out that traps, at the leaf
// routine's own entry, and leaves it built.
TEST_F(LazyFrameTest, ALeafFrameRoutineHandsOnAFrameNamingItself) {
  Scramble(c);
  using CallerOf = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>;
  EXPECT_GUEST_TRAP(CallerOf::Call(c, kLeafCallerAt, 0x700u, 1u),
                    "no translated function for indirect-call target 000110C0");
  EXPECT_EQ(c.esp, kStackTop - 8);
  EXPECT_EQ(c.eip, kLeafCallerAt);
  EXPECT_EQ(c.esi, 0x700u);
  c.esp = kStackTop;
}

// The lazy routine's binding has the contract and the direct form of the same routine taking
// the context.
TEST_F(LazyFrameTest, ALazyFrameRoutineHasTheContractOfTheSameRoutineTakingTheContext) {
  EXPECT_TRUE(contracts::Mismatch((guest::Binding<&LazyCaller, guest::Thiscall>::kContract),
                                  (guest::Binding<&EagerCaller, guest::Thiscall>::kContract))
                  .empty());
  using View = guest::Caller<guest::Thiscall, uint32_t(uint32_t, uint32_t)>::View;
  EXPECT_NE(dispatch::detail::DirectAt(kLazyCallerAt, &View::kId), nullptr);
}

}  // namespace
