// The null game object's construction and destruction, the null-member accessors, the
// default operations and the deleting destructors of the member classes that hold nothing
// but their table word.

#include "title/world/null_game_object.h"

#include "host/runtime/fpu.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Thiscall;

// NullDefaultFloat takes the address of such a constant as its template argument and reads the
// float at each call, so a value planted there later is what the routine answers.
constexpr guest::ImageConstant<float, 0x1B4944> kNullDefaultTwo;
// A Global where its neighbours are image constants: the gravity default is computed from whatever
// this holds at the time of the call.
constexpr guest::Global<float, 0x1DE2A4> kNullDefaultGravity;
constexpr guest::ImageConstant<float, 0x1BD248> kNullDefaultGravityScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kNullDefaultOne;
constexpr guest::ImageConstant<float, 0x1B7AD0> kNullDefaultHeight;
constexpr guest::ImageConstant<float, 0x1B7F00> kNullDefaultFloatA;
constexpr guest::ImageConstant<float, 0x1B49E0> kNullDefaultFloatB;
constexpr guest::ImageConstant<float, 0x1B7EFC> kNullDefaultFloatC;
constexpr guest::ImageConstant<float, 0x1B3D48> kNullDefaultFloatD;

// Answers the member's address itself and loads nothing. The unnamed parameter is the object
// asked, which is never read, so even a zero self gets the same answer.
template <uint32_t Member>
uint32_t NullMember(uint32_t) {
  return Member;
}
template <uint32_t Address>
double NullDefaultFloat(uint32_t) {
  return memory::LoadF32(Address);
}
// Value is either a plain number, such as 100, or the address of a static default object; both are
// returned untouched.
template <uint32_t Value>
uint32_t NullDefaultWord(uint32_t) {
  return Value;
}

// Needs the context because fpu::Round works through it. With a gravity of -2.0 and a scale of
// 0.75 the answer is -1.5.
double NullDefaultGravity(X86Context& c, uint32_t) {
  return fpu::Round(c, double(kNullDefaultGravity) * kNullDefaultGravityScale());
}
// The second parameter is unused but must stay: under Thiscall the callee removes the stack
// arguments, so leaving it out would return with esp four bytes short.
double NullDefaultOneIgnoring(uint32_t, uint32_t) { return kNullDefaultOne(); }
// Clears exactly the 12 bytes at out and hands the same address back as the result. A fourth word
// behind the vector keeps its value.
uint32_t NullZeroVector(uint32_t, uint32_t out) {
  memory::FillGuest(out, 0, 12);
  return out;
}
// Takes one stack word more than NullZeroVector, so the two cannot share a binding. The self
// passed on is 0 because it is not read.
uint32_t NullZeroVectorIgnoring(uint32_t, uint32_t out, uint32_t) { return NullZeroVector(0, out); }
// Only ax changes: the routine loads a 16-bit zero and leaves the other registers.
uint16_t NullDefaultShortZero(uint32_t) { return 0; }
using NullShortZeroConvention = guest::Conv<guest::kCalleePops | guest::kKeepsEcx | guest::kKeepsEdx, guest::Reg::Ecx>;

// A member class that holds only its table word: restore the word, free when asked.
template <uint32_t Vtable>
uint32_t StatelessDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // The word is stored before the free, while the memory still belongs to the object. Flags of 2
  // only restore it; 1 or 3 also free the object, and the returned address is then no longer
  // usable.
  memory::Store32(self, Vtable);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}

}  // namespace

uint32_t NullGameObject::Construct(X86Context& c, uint32_t self) {
  // The base constructor has to run first, since it may write its own table word, which the next
  // store replaces.
  core::kConstructDefault(c, self, 0);
  memory::Store32(self, kNullGameObjectVtable);
  return self;
}
GUEST_ROUTINE(0xE1B43, NullGameObject::Construct, Thiscall);

void NullGameObject::Destroy(X86Context& c, uint32_t self) {
  // Put back before the base teardown, so that a virtual call made at its start finds this class's
  // table and not that of a derived one.
  memory::Store32(self, kNullGameObjectVtable);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xE1B57, NullGameObject::Destroy, Thiscall);

uint32_t NullGameObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kNullGameObjectVtable);
  core::kGameObjectDestroy(c, self);
  // Bit 0 alone decides the free: flags of 3 delete the memory, flags of 0 or 2 leave it to the
  // owner.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xE1D40, NullGameObject::DeletingDestructor, Thiscall);

uint32_t GetGlobalService(uint32_t self) { return NullMember<kNullMemberService>(self); }
GUEST_ROUTINE(0xE1B62, GetGlobalService, Thiscall);
uint32_t GetGlobalRecord(uint32_t self) { return NullMember<kNullMemberRecord>(self); }
GUEST_ROUTINE(0xE1B86, GetGlobalRecord, Thiscall);
// A class without the service member asks the null object for it.
uint32_t ServiceOfNullObject(X86Context& c, uint32_t) {
  // Sets ecx as a call on the null object would have it. The result does not depend on it, because
  // GetGlobalService ignores its argument.
  c.ecx = kNullGameObjectStorage;
  return GetGlobalService(kNullGameObjectStorage);
}
GUEST_ROUTINE(0xE5B2F, ServiceOfNullObject, Thiscall);

// Entry order and member order differ (0xE1B0C answers 0x1E5740, the higher 0xE1B17 answers
// 0x1E5738), so each pair has to be checked singly and cannot be derived from its neighbours.
GUEST_ROUTINE(0xE1B68, NullMember<0x1E5714>, Thiscall);
GUEST_ROUTINE(0xE1B6E, NullMember<0x1E5718>, Thiscall);
GUEST_ROUTINE(0xE1B74, NullMember<0x1E571C>, Thiscall);
GUEST_ROUTINE(0xE1B7A, NullMember<0x1E5720>, Thiscall);
GUEST_ROUTINE(0xE1B80, NullMember<0x1E5724>, Thiscall);
GUEST_ROUTINE(0xE1B8C, NullMember<0x1E572C>, Thiscall);
GUEST_ROUTINE(0xE1B17, NullMember<0x1E5738>, Thiscall);
GUEST_ROUTINE(0xE1B1D, NullMember<0x1E573C>, Thiscall);
GUEST_ROUTINE(0xE1B0C, NullMember<0x1E5740>, Thiscall);
GUEST_ROUTINE(0xE1B23, NullMember<0x1E5744>, Thiscall);
GUEST_ROUTINE(0xE1B29, NullMember<0x1E5748>, Thiscall);

GUEST_ROUTINE(0xE1A96, NullDefaultFloat<kNullDefaultTwo.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1A9D, NullDefaultGravity, Thiscall);
GUEST_ROUTINE(0xE1AAA, NullDefaultWord<kDefaultEmptyHandle>, Thiscall);
// Answers the same constant as 0xE1B3C but removes one stack word, so the two entries are not
// interchangeable.
GUEST_ROUTINE(0xE1AB0, NullDefaultOneIgnoring, Thiscall);
GUEST_ROUTINE(0xE1AB9, NullZeroVectorIgnoring, Thiscall);
GUEST_ROUTINE(0xE1AD1, NullDefaultWord<kDefaultAnimationPlayer>, Thiscall);
GUEST_ROUTINE(0xE1AD7, NullDefaultFloat<kNullDefaultHeight.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1ADE, NullDefaultWord<0x4000>, Thiscall);
GUEST_ROUTINE(0xE1AE3, NullDefaultFloat<kNullDefaultFloatA.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1AEA, NullDefaultWord<kDefaultWordA>, Thiscall);
GUEST_ROUTINE(0xE1AF0, NullDefaultFloat<kNullDefaultFloatB.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1AF7, NullDefaultFloat<kNullDefaultFloatC.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1AFE, NullDefaultWord<100>, Thiscall);
GUEST_ROUTINE(0xE1B01, NullDefaultWord<2>, Thiscall);
GUEST_ROUTINE(0xE1B06, NullDefaultWord<kDefaultScriptReference>, Thiscall);
// Has its own convention because callers may rely on the other registers: eax of 0x12345678 comes
// back as 0x12340000, with ecx and edx kept.
GUEST_ROUTINE(0xE1B12, NullDefaultShortZero, NullShortZeroConvention);
GUEST_ROUTINE(0xE1B2F, NullDefaultWord<kDefaultWordB>, Thiscall);
GUEST_ROUTINE(0xE1B35, NullDefaultFloat<kNullDefaultFloatD.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1B3C, NullDefaultFloat<kNullDefaultOne.kAddress>, Thiscall);
GUEST_ROUTINE(0xE1B92, NullZeroVector, Thiscall);

// These bindings differ only in the table word. A wrong pairing would still free correctly but
// leave another class's table in the object.
GUEST_ROUTINE(0xE1BAA, StatelessDeletingDestructor<0x1C39F0>, Thiscall);
GUEST_ROUTINE(0xE1BC7, StatelessDeletingDestructor<0x1C3A18>, Thiscall);
GUEST_ROUTINE(0xE1BE4, StatelessDeletingDestructor<0x1C3A50>, Thiscall);
GUEST_ROUTINE(0xE1C01, StatelessDeletingDestructor<0x1C3A84>, Thiscall);
GUEST_ROUTINE(0xE1C1E, StatelessDeletingDestructor<0x1C3AC4>, Thiscall);
GUEST_ROUTINE(0xE1C3B, StatelessDeletingDestructor<0x1C3AFC>, Thiscall);
GUEST_ROUTINE(0xE1C58, StatelessDeletingDestructor<0x1C3B5C>, Thiscall);
GUEST_ROUTINE(0xE1C75, StatelessDeletingDestructor<0x1C3BAC>, Thiscall);
GUEST_ROUTINE(0xE1C92, StatelessDeletingDestructor<0x1C3BF0>, Thiscall);
GUEST_ROUTINE(0xE1CAF, StatelessDeletingDestructor<0x1C3C24>, Thiscall);
GUEST_ROUTINE(0xE1CCC, StatelessDeletingDestructor<0x1C3C60>, Thiscall);
GUEST_ROUTINE(0xE1CE9, StatelessDeletingDestructor<0x1C3C9C>, Thiscall);
GUEST_ROUTINE(0xE1D06, StatelessDeletingDestructor<0x1C3CF4>, Thiscall);
GUEST_ROUTINE(0xE1D23, StatelessDeletingDestructor<0x1C3D3C>, Thiscall);

}  // namespace world
