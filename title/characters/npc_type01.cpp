// NpcType01's construction, destruction, its parts object, the marker component it attaches
// and the random direction that lies with the class.

#include "title/characters/npc_type01.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN1LifeStartScript = 0x1C815C;
constexpr uint32_t kN1DecorationPack = 0x1B8D20;
constexpr uint32_t kN1DecorationModel = 0x1C8208;
constexpr uint32_t kN1DecorationSecond = 0x1C8214;
constexpr uint32_t kN1DecorationAnimation = 0x1C8220;
// The view object's byte that is 1 while one of these exists.
constexpr uint32_t kN1ViewPresence = 243;
// Destroy deletes the parts object through this slot of its own table.
constexpr uint32_t kN1PartsDeleteSlot = 13;

}  // namespace

// The position given here reaches only the base constructor; further down the object is moved to
// its home point. Returns self, as a constructor called from guest code does.
uint32_t NpcType01::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, word5, properties);
  NpcType01& n = N1(self);
  // Set after the base constructor, so that virtual calls from here on use this class's table.
  n.base.base.vtable = kNpcType01Vtable;
  n.home = {};
  n.heroStart = {};
  n.destination = {};
  n.state = n.subState = n.stateFrames = n.subStateFrames = n.word1200 = 0;
  n.innerTrail = n.outerTrail = 0;
  n.ringAngle = 0;
  n.listCursor = 0;
  // Copied as a raw word, so the float's bits arrive unchanged.
  memory::Store32(N1Field(self, &n.ringHeight), memory::Load32(0x1BD138));
  // Pairs with the loop in Destroy that releases the same six handles.
  for (uint32_t i = 0; i < 6; ++i) math::kObjectHandleInit(c, N1Field(self, &n.linkHandles[i]));
  for (math::Vec3f& p : n.points) p = {};
  n.viewWord = 0;
  n.word1460 = 0;
  n.heroesPlaced = n.heroesHeld = n.heroNear = n.engaged = n.returning = 0;
  n.firstCounter = 180;
  n.secondCounter = 240;
  n.pairA[0] = n.pairA[1] = n.pairB[0] = n.pairB[1] = {};
  n.decoration = 0;
  n.lastDecision = 0;
  // Zero counts as a held sound in Destroy, so "none" has to be negative.
  n.heldSound = -1;
  n.modalRequested = n.lowering = 0;

  // If the allocation fails, parts stays 0 and GetParts hands out 0.
  uint32_t parts = core::kAllocWithTagA(c, kNpcType01PartsSize);
  if (parts != 0) parts = members::kTypedCharacterPartsConstruct(c, parts, self);
  N1(self).parts = parts;

  // Home replaces the zero vector stored above and must be filled in before its address is passed
  // on as the new position.
  N1(self).home = {0.0f, N1F<0x1C8234>(), 0.0f};
  core::kSetPosition(c, self, N1Field(self, &n.home));
  for (uint8_t& done : N1(self).phaseDone) done = 0;
  N1(self).pending = 0;
  CharacterStartNamedScript(c, self, kN1LifeStartScript);
  const float radius = memory::Ref<core::GameObject>(self).word8;
  kN1SetIndexedWord8(c, self, float(fpu::Round(double(radius) * N1F<0x1B4944>())));
  CharChangeMask(c, self, 0x800, 0, 0x80, 0);

  uint32_t decoration = core::kOperatorNew(c, 336);
  if (decoration != 0) {
    decoration = world::kAnimatedObjectConstruct(c, decoration, kN1DecorationPack, kN1DecorationModel, kN1DecorationSecond,
                                            kN1DecorationAnimation, N1F<0x1BDC44>(), N1F<0x1C8230>(), N1F<0x1C822C>());
  }
  N1(self).decoration = decoration;
  // Without the decoration its setup is left out.
  if (decoration != 0) {
    memory::Store8(decoration + 328, 0);
    CharChangeMask(c, decoration, 0x1200, 0, 0, 0);
    components::kAttachSlotTableComponent(c, decoration);
  }
  kN1AttachTypedComponentJ(c, self, 1, 1, 1);
  components::kAttachMarkerComponent(c, self);

  uint32_t barrier = core::kOperatorNew(c, 112);
  if (barrier != 0) {
    // The callee takes the vector by guest address, so it is built on the guest stack and is valid
    // only until this block ends.
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    *at = {0.0f, N1F<0x1C8200>(), 0.0f};
    // One value serves as all three sizes and again as the argument of the slot 4 call below.
    const float s = N1F<0x1C8204>();
    barrier = world::kListedWorldObjectConstruct(c, barrier, 0, at.address, 0, s, s, s, -1, 1);
  }
  N1(self).barrier = barrier;
  // Without the barrier its setup is left out.
  if (barrier != 0) {
    CharChangeMask(c, barrier, 0, 0x2000, 0, 0);
    CharChangeMask(c, barrier, 0, 0, 0x10, 0);
    CharSlot<void(uint32_t, float)>(c, barrier, 4, N1F<0x1C8204>());
  }
  AttachTypedMarkerComponent(c, self);
  // A plain flag and not a count: Destroy writes 0 to the same byte.
  memory::Store8(memory::Load32(kNpcViewObjectWord) + kN1ViewPresence, 1);
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x10CC26, NpcType01::Construct, guest::Thiscall);

// Undoes the construction with the base part last, since the members released here lie in the same
// object.
void NpcType01::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's table back, so virtual calls made during the teardown resolve to it even if
  // a derived table was in place.
  N1(self).base.base.vtable = kNpcType01Vtable;
  math::kReleaseLinks(c, kNpcLinkedObjectList);
  const uint32_t parts = N1(self).parts;
  if (parts != 0) {
    // The argument 1 asks the deleting destructor to free the storage too; the field is then
    // cleared so that GetParts cannot return the freed object.
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, parts, kN1PartsDeleteSlot, 1u);
    N1(self).parts = 0;
  }
  if (N1(self).heldSound >= 0) {
    script::kStopSound(c, N1(self).heldSound);
    N1(self).heldSound = -1;
  }
  memory::Store8(memory::Load32(kNpcViewObjectWord) + kN1ViewPresence, 0);
  // Runs from the last handle to the first, the reverse of construction: offset 1268 for i = 5
  // down to 1248 for i = 0. The index is signed so that the loop can end at -1.
  for (int32_t i = 5; i >= 0; --i) math::kObjectHandleDestroy(c, self + 1248 + 4 * uint32_t(i));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x10CFB4, NpcType01::Destroy, guest::Thiscall);

// Only bit 0 of flags decides whether the storage is freed. The returned self is then just an
// address and must not be read through.
uint32_t NpcType01::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10E249, NpcType01::DeletingDestructor, guest::Thiscall);

uint32_t NpcType01::GetParts(uint32_t self) { return N1(self).parts; }
GUEST_ROUTINE(0x10CFAD, NpcType01::GetParts, guest::Thiscall);

// The storage came from kAllocWithTagA, so it goes back through kMemFreeUncounted and not through
// the kOperatorDelete used for the character itself.
uint32_t NpcType01PartsDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, members::kTypedCharacterPartsVtable);
  members::kCharacterPartsDestroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x10CC04, NpcType01PartsDeletingDestructor, guest::Thiscall);

// Attaches at most one component of this type: a nonzero answer from the list's slot 2 ends the
// call early. The result is true on every path, so it does not tell whether anything was added.
bool AttachTypedMarkerComponent(X86Context& c, uint32_t object) {
  const uint32_t list = CharMember(c, object, kCharSlotComponents);
  if (CharSlot<uint32_t(uint32_t, uint32_t)>(c, list, 2, kTypedMarkerComponentType) != 0) return true;
  uint32_t component = core::kOperatorNew(c, 12);
  if (component != 0) component = members::kPresenceComponentConstruct(c, component, object);
  const uint32_t list2 = CharMember(c, object, kCharSlotComponents);
  const uint8_t added = CharSlot<uint8_t(uint32_t, uint32_t)>(c, list2, 1, component);
  // A component the list did not accept has no other owner, so it is deleted here.
  if (added == 0 && component != 0) CharSlot<uint32_t(uint32_t, uint32_t)>(c, component, kCharSlotDelete, 1u);
  return true;
}
GUEST_ROUTINE(0x10CB9E, AttachTypedMarkerComponent, guest::Cdecl);

// Takes three draws per call, in the order x, y, z, so each call moves the random sequence on by
// three. The normalized vector is written to out, whose address is also the result.
uint32_t RandomFloatUnitVector(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  float r[3];
  for (float& k : r) {
    const float f = camera::kRandomFloat(c);
    // Product and difference are rounded separately; merging them into one expression could change
    // the last bits of the result.
    k = float(fpu::Round(fpu::Round(double(f) * N1F<0x1B4944>()) - N1F<0x1B3D70>()));
  }
  *v = {r[0], r[1], r[2]};
  math::kVec3fNormalize(c, v.address, out);
  return out;
}
GUEST_ROUTINE(0x10E396, RandomFloatUnitVector, guest::Cdecl);

}  // namespace characters
