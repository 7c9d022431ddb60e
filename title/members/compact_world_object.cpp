// CompactWorldObject's routines: construction and teardown, the draw, the group test, the
// per-frame step and breaking apart into static pieces.

#include "title/members/compact_world_object.h"

#include "host/runtime/globals.h"
#include "title/math/matrix.h"
#include "title/members/member_calls.h"
#include "title/world/object_frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Builds, draws, steps, breaks and tears down an object that lives in guest memory and is
// addressed by a 32-bit self. Work on the embedded members goes through their vtable slots, so
// Construct must fill in the vtables before it calls those slots. The render part's variant is
// shared state: a caller selects a variant, and CompactWorldObjectStaticPieces then reads the part
// mask and spawns one piece per set bit. Construct enters list state 80, and Update enters it
// again when the frame step returns 0.
constexpr guest::ImageConstant<float, 0x1B4A58> kCompactStartValue;
constexpr guest::ImageConstant<float, 0x1B4E0C> kCompactRadius;
constexpr guest::ImageConstant<float, 0x1B3D70> kCompactOne;

// The value pair's slots that store one float each, and the render part's.
constexpr uint32_t kCompactValueSetFirst = 10;
constexpr uint32_t kCompactValueSetSecond = 8;
constexpr uint32_t kCompactSetRadius = 4;
constexpr uint32_t kCompactPartModel = 1;
constexpr uint32_t kCompactPartValue = 3;
constexpr uint32_t kCompactPartMask = 5;
constexpr uint32_t kCompactPartSetVariant = 8;
constexpr uint32_t kCompactMotionGetFlags = 11;
constexpr uint32_t kCompactMotionSetFlags = 10;
constexpr uint32_t kCompactPieceSize = 392;

// Pure address arithmetic with no guest memory read, so Construct can use it on members that are
// still uninitialised.
uint32_t CompactMember(uint32_t self, size_t offset) { return self + uint32_t(offset); }

void CompactSetVariant(X86Context& c, uint32_t self, uint32_t bits) {
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjMemberA), kCompactPartSetVariant, bits);
}

}  // namespace

// Reads the mask of whichever variant is current, so the caller has to select the variant first.
// One rotation matrix, built from the object's position and heading, serves all the pieces.
void CompactWorldObjectStaticPieces(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto matrix = frame.New<math::Matrix43>();
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
  // Only the low 16 bits of the slot's result count, and they are signed: 0xC000 becomes -16384.
  const int16_t heading = int16_t(MemberSlot<uint32_t(uint32_t)>(c, self, kObjHeading));
  math::kMatrix43SetRotationZ(c, matrix.address, p.x, p.y, p.z, heading);
  const uint64_t mask = MemberSlot<uint64_t(uint32_t)>(c, MemberOf(c, self, kObjMemberA), kCompactPartMask);
  // Stops once no set bit is left at or above i. Mask 0b101 makes pieces for 0 and 2 and ends at
  // 3. Testing i < 64 first keeps the shift within the 64-bit width.
  for (uint32_t i = 0; i < 64 && (mask >> i) != 0; ++i) {
    if (!((mask >> i) & 1)) continue;
    const uint32_t piece = core::kOperatorNew(c, kCompactPieceSize);
    // A failed allocation drops this piece only; the loop goes on to the next bit.
    if (piece == 0) continue;
    const uint32_t part = MemberOf(c, self, kObjMemberA);
    const math::Vec3f at = memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
    const uint32_t value = MemberOf(c, part, kCompactPartValue);
    const uint32_t model = MemberOf(c, part, kCompactPartModel);
    // The one is widened before shifting because the bit is passed as two halves: i = 33 gives low
    // 0 and high 2.
    const uint64_t bit = uint64_t(1) << i;
    pack_slots::kConstructFixed(c, piece, at.x, at.y, at.z, model, value, uint32_t(bit), uint32_t(bit >> 32), 0,
                               matrix.address);
    // Written after the piece's constructor, so the object's own size is what remains at +8.
    memory::StoreF32(piece + 8, float(MemberSlot<double(uint32_t)>(c, self, kObjSize)));
  }
}

uint32_t CompactWorldObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Stored after the base constructor and before the virtual calls on self below, which dispatch
  // through this table.
  memory::Store32(self, kCompactWorldObjectVtable);
  MemberA::Construct(CompactMember(self, offsetof(CompactWorldObject, render)));
  MemberD::Construct(c, CompactMember(self, offsetof(CompactWorldObject, heldBy)));
  MemberB::Construct(c, CompactMember(self, offsetof(CompactWorldObject, motion)));
  world::ValuePair& v = memory::Ref<CompactWorldObject>(self).value;
  // The value pair is set up in place, and its vtable must be there before the two setter slots
  // are called on it.
  v.vtable = world::kValuePairVtable;
  v.first = 0.0f;
  v.second = 0.0f;
  OwnedObjectList::Construct(CompactMember(self, offsetof(CompactWorldObject, components)));
  core::kEnterListState80(c, self);
  const uint32_t value = CompactMember(self, offsetof(CompactWorldObject, value));
  MemberSlot<void(uint32_t, float)>(c, value, kCompactValueSetFirst, kCompactStartValue());
  MemberSlot<void(uint32_t, float)>(c, value, kCompactValueSetSecond, kCompactStartValue());
  mainloop::kApplyDefinition(c, self);
  // Follows the definition, so this radius is the one set last.
  MemberSlot<void(uint32_t, float)>(c, self, kCompactSetRadius, kCompactRadius());
  const uint64_t m = core::kGetStateMask(c, self);
  // Adds bits 12, 31 and 32 of the 64-bit mask and keeps the rest. Bit 32 lies outside the 0x1E
  // group bits that SharesGroupWith compares in the high half.
  core::kSetStateMask(c, self, uint32_t(m) | 0x80001000u, uint32_t(m >> 32) | 1u);
  core::kSetIndexedShort68(c, self, 0x10);
  const uint32_t d = CompactMember(self, offsetof(CompactWorldObject, heldBy));
  // Reads, ors and writes back, so flags already set survive: 1 becomes 3.
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kMemberDSlotSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotGetFlags) | 2u));
  MemberSlot<void(uint32_t, uint32_t)>(c, CompactMember(self, offsetof(CompactWorldObject, render)),
                                       kCompactPartSetVariant, 0u);
  memory::Ref<CompactWorldObject>(self).breakable = 1;
  memory::Ref<CompactWorldObject>(self).byte197 = 0;
  const uint32_t b = CompactMember(self, offsetof(CompactWorldObject, motion));
  MemberSlot<void(uint32_t, uint32_t)>(c, b, kCompactMotionSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, b, kCompactMotionGetFlags) | 2u));
  components::kAttachTypedComponentJ(c, self, 1, 1, 1);
  return self;
}
GUEST_ROUTINE(0x1096E3, CompactWorldObject::Construct, Thiscall);

// Undoes Construct in reverse member order, with the base last. The vtable is put back first so
// virtual calls during teardown reach this class. The storage itself is not freed here.
void CompactWorldObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCompactWorldObjectVtable);
  OwnedObjectList::Destroy(c, CompactMember(self, offsetof(CompactWorldObject, components)));
  MemberB::Destroy(CompactMember(self, offsetof(CompactWorldObject, motion)));
  MemberD::Destroy(c, CompactMember(self, offsetof(CompactWorldObject, heldBy)));
  MemberA::Destroy(CompactMember(self, offsetof(CompactWorldObject, render)));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1095F9, CompactWorldObject::Destroy, Thiscall);

// Bit 0 of flags decides whether the storage is freed too. Self is returned either way, so after a
// freeing call it is only an address and must not be dereferenced.
uint32_t CompactWorldObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x109802, CompactWorldObject::DeletingDestructor, Thiscall);

void CompactWorldObject::Draw(X86Context& c, uint32_t self) {
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjHooks), 3, self);
  MemberSlot<void(uint32_t)>(c, MemberOf(c, self, kObjComponents), 6);
  guest::StackFrame frame(c);
  auto matrix = frame.New<math::Matrix43>();
  components::kGetAttachedWorldMatrix(c, self, matrix.address);
  effects::kUpdateRenderPart(c, self, matrix.address, 1, 1);
}
GUEST_ROUTINE(0x109633, CompactWorldObject::Draw, Thiscall);

uint8_t CompactWorldObject::SharesGroupWith(X86Context& c, uint32_t self, uint32_t object) {
  const uint32_t d = CompactMember(self, offsetof(CompactWorldObject, heldBy));
  // A pending release still counts as held; with neither condition true there is no holder to
  // compare.
  if (MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotIsHeld) == 0 &&
      MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotReleasePending) == 0)
    return 0;
  const uint32_t t = core::kObjectHandleGet(c, MemberOf(c, d, kMemberDSlotHolderHandle));
  const uint32_t ht = uint32_t(core::kGetStateMask(c, t) >> 32);
  const uint32_t ho = uint32_t(core::kGetStateMask(c, object) >> 32);
  // Compares the holder's groups, not this object's own. High halves 6 and 4 share bit 2 and give
  // 1; 1 and 1 give 0, because 0x1E leaves bit 0 out.
  return (ht & ho & 0x1E) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x109688, CompactWorldObject::SharesGroupWith, Thiscall);

void CompactWorldObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::MotionStep>();
  record->object = self;
  record->scale = kCompactOne();
  core::kUpdateActivationByDistance(c, self, 600);
  if (mainloop::kUpdateObjectFrame(c, self, record.address) == 0) core::kEnterListState80(c, self);
}
GUEST_ROUTINE(0x10981E, CompactWorldObject::Update, Thiscall);

// Variant 4 supplies the mask for the static pieces, and variant 2 is what the object keeps
// afterwards. The object is not retired here.
void CompactWorldObject::BreakApart(X86Context& c, uint32_t self) {
  if (memory::Ref<CompactWorldObject>(self).breakable == 0) return;
  CompactSetVariant(c, self, 4);
  CompactWorldObjectStaticPieces(c, self);
  CompactSetVariant(c, self, 2);
}
GUEST_ROUTINE(0x109878, CompactWorldObject::BreakApart, Thiscall);

// The unused parameters matter: under Thiscall the callee removes a and b from the stack, so the
// count must match what callers push.
void IgnoreTwoArguments(uint32_t, uint32_t, uint32_t) {}
GUEST_ROUTINE(0x1096E0, IgnoreTwoArguments, Thiscall);

}  // namespace members
