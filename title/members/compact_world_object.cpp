// CompactWorldObject's routines: construction and teardown, the draw, the group test, the
// per-frame step and breaking apart into static pieces.

#include "title/members/compact_world_object.h"

#include "host/runtime/globals.h"
#include "title/math/matrix.h"
#include "title/members/member_calls.h"
#include "title/world/object_frame.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4A58> kCompactStartValue;
constexpr guest::ImageConstant<float, 0x1B4E0C> kCompactRadius;
constexpr guest::ImageConstant<float, 0x1B3D70> kCompactOne;

constexpr guest::Entry<0x5A217, Thiscall, void(uint32_t self, uint32_t value)> kCompactSetIndexedShort68;
constexpr guest::Entry<0x3596E, Cdecl, bool(uint32_t owner, uint8_t f1, uint8_t f2, uint8_t f3)>
    kCompactAttachTypedComponentJ;
constexpr guest::Entry<0xD04C8, Cdecl, void(uint32_t object, uint32_t matrix, uint32_t a, uint32_t b)>
    kCompactUpdateRenderPart;
constexpr guest::Entry<0x375C3, Cdecl, uint32_t(uint32_t out, float x, float y, float z, int32_t angle)>
    kCompactSetRotationZ;
constexpr guest::Entry<0xF4965, Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, uint32_t model, uint32_t value,
                                uint32_t maskLow, uint32_t maskHigh, uint32_t flags, uint32_t matrix)>
    kCompactPackModelConstruct;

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

uint32_t CompactMember(uint32_t self, size_t offset) { return self + uint32_t(offset); }

void CompactSetVariant(X86Context& c, uint32_t self, uint32_t bits) {
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjMemberA), kCompactPartSetVariant, bits);
}

}  // namespace

void CompactWorldObjectStaticPieces(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto matrix = frame.New<math::Matrix43>();
  const math::Vec3f p = memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
  const int16_t heading = int16_t(MemberSlot<uint32_t(uint32_t)>(c, self, kObjHeading));
  kCompactSetRotationZ(c, matrix.address, p.x, p.y, p.z, heading);
  const uint64_t mask = MemberSlot<uint64_t(uint32_t)>(c, MemberOf(c, self, kObjMemberA), kCompactPartMask);
  for (uint32_t i = 0; i < 64 && (mask >> i) != 0; ++i) {
    if (!((mask >> i) & 1)) continue;
    const uint32_t piece = world::kWorldOperatorNew(c, kCompactPieceSize);
    if (piece == 0) continue;
    const uint32_t part = MemberOf(c, self, kObjMemberA);
    const math::Vec3f at = memory::Ref<math::Vec3f>(MemberOf(c, self, kObjPosition));
    const uint32_t value = MemberOf(c, part, kCompactPartValue);
    const uint32_t model = MemberOf(c, part, kCompactPartModel);
    const uint64_t bit = uint64_t(1) << i;
    kCompactPackModelConstruct(c, piece, at.x, at.y, at.z, model, value, uint32_t(bit), uint32_t(bit >> 32), 0,
                               matrix.address);
    memory::StoreF32(piece + 8, float(MemberSlot<double(uint32_t)>(c, self, kObjSize)));
  }
}

uint32_t CompactWorldObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties) {
  world::kWorldGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kCompactWorldObjectVtable);
  MemberA::Construct(CompactMember(self, offsetof(CompactWorldObject, render)));
  MemberD::Construct(c, CompactMember(self, offsetof(CompactWorldObject, heldBy)));
  MemberB::Construct(c, CompactMember(self, offsetof(CompactWorldObject, motion)));
  world::ValuePair& v = memory::Ref<CompactWorldObject>(self).value;
  v.vtable = world::kValuePairVtable;
  v.first = 0.0f;
  v.second = 0.0f;
  OwnedObjectList::Construct(CompactMember(self, offsetof(CompactWorldObject, components)));
  world::kWorldEnterListState80(c, self);
  const uint32_t value = CompactMember(self, offsetof(CompactWorldObject, value));
  MemberSlot<void(uint32_t, float)>(c, value, kCompactValueSetFirst, kCompactStartValue());
  MemberSlot<void(uint32_t, float)>(c, value, kCompactValueSetSecond, kCompactStartValue());
  world::kWorldApplyDefinition(c, self);
  MemberSlot<void(uint32_t, float)>(c, self, kCompactSetRadius, kCompactRadius());
  const uint64_t m = kWorldGetStateMask(c, self);
  kWorldSetStateMask(c, self, uint32_t(m) | 0x80001000u, uint32_t(m >> 32) | 1u);
  kCompactSetIndexedShort68(c, self, 0x10);
  const uint32_t d = CompactMember(self, offsetof(CompactWorldObject, heldBy));
  MemberSlot<void(uint32_t, uint32_t)>(c, d, kMemberDSlotSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotGetFlags) | 2u));
  MemberSlot<void(uint32_t, uint32_t)>(c, CompactMember(self, offsetof(CompactWorldObject, render)),
                                       kCompactPartSetVariant, 0u);
  memory::Ref<CompactWorldObject>(self).breakable = 1;
  memory::Ref<CompactWorldObject>(self).byte197 = 0;
  const uint32_t b = CompactMember(self, offsetof(CompactWorldObject, motion));
  MemberSlot<void(uint32_t, uint32_t)>(c, b, kCompactMotionSetFlags,
                                       uint32_t(MemberSlot<uint8_t(uint32_t)>(c, b, kCompactMotionGetFlags) | 2u));
  kCompactAttachTypedComponentJ(c, self, 1, 1, 1);
  return self;
}
GUEST_ROUTINE(0x1096E3, CompactWorldObject::Construct, Thiscall);

void CompactWorldObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kCompactWorldObjectVtable);
  OwnedObjectList::Destroy(c, CompactMember(self, offsetof(CompactWorldObject, components)));
  MemberB::Destroy(CompactMember(self, offsetof(CompactWorldObject, motion)));
  MemberD::Destroy(c, CompactMember(self, offsetof(CompactWorldObject, heldBy)));
  MemberA::Destroy(CompactMember(self, offsetof(CompactWorldObject, render)));
  world::kWorldGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1095F9, CompactWorldObject::Destroy, Thiscall);

uint32_t CompactWorldObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) kWorldOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x109802, CompactWorldObject::DeletingDestructor, Thiscall);

void CompactWorldObject::Draw(X86Context& c, uint32_t self) {
  MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kObjHooks), 3, self);
  MemberSlot<void(uint32_t)>(c, MemberOf(c, self, kObjComponents), 6);
  guest::StackFrame frame(c);
  auto matrix = frame.New<math::Matrix43>();
  world::kWorldGetAttachedWorldMatrix(c, self, matrix.address);
  kCompactUpdateRenderPart(c, self, matrix.address, 1, 1);
}
GUEST_ROUTINE(0x109633, CompactWorldObject::Draw, Thiscall);

uint8_t CompactWorldObject::SharesGroupWith(X86Context& c, uint32_t self, uint32_t object) {
  const uint32_t d = CompactMember(self, offsetof(CompactWorldObject, heldBy));
  if (MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotIsHeld) == 0 &&
      MemberSlot<uint8_t(uint32_t)>(c, d, kMemberDSlotReleasePending) == 0)
    return 0;
  const uint32_t t = kWorldHandleGet(c, MemberOf(c, d, kMemberDSlotHolderHandle));
  const uint32_t ht = uint32_t(kWorldGetStateMask(c, t) >> 32);
  const uint32_t ho = uint32_t(kWorldGetStateMask(c, object) >> 32);
  return (ht & ho & 0x1E) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0x109688, CompactWorldObject::SharesGroupWith, Thiscall);

void CompactWorldObject::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<world::MotionStep>();
  record->object = self;
  record->scale = kCompactOne();
  world::kWorldUpdateActivationByDistance(c, self, 600);
  if (world::kWorldUpdateObjectFrame(c, self, record.address) == 0) world::kWorldEnterListState80(c, self);
}
GUEST_ROUTINE(0x10981E, CompactWorldObject::Update, Thiscall);

void CompactWorldObject::BreakApart(X86Context& c, uint32_t self) {
  if (memory::Ref<CompactWorldObject>(self).breakable == 0) return;
  CompactSetVariant(c, self, 4);
  CompactWorldObjectStaticPieces(c, self);
  CompactSetVariant(c, self, 2);
}
GUEST_ROUTINE(0x109878, CompactWorldObject::BreakApart, Thiscall);

void IgnoreTwoArguments(uint32_t, uint32_t, uint32_t) {}
GUEST_ROUTINE(0x1096E0, IgnoreTwoArguments, Thiscall);

}  // namespace members
