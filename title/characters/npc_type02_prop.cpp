// The NpcType02 prop: its mode, its display object, and its hit handler, whose collapse advances
// the encounter one phase and removes the prop.

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using core::kOperatorDelete;

inline constexpr guest::Entry<0x40A70, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc,
                                   float value)>
    kN2PropSpawnEffectBurst;
inline constexpr guest::Entry<0x3C4EE, guest::Cdecl,
                              void(float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b,
                                   uint32_t cc)>
    kN2PropPointOnCircle;

constexpr uint32_t kN2PropPack = 0x1C8480;
constexpr uint32_t kN2DisplayModel = 0x1C8560;
constexpr uint32_t kN2DisplaySecond = 0x1C8570;
constexpr uint32_t kN2DisplayAnimation = 0x1C8580;
// Only the address is needed: it is passed to kAddSlotEntry as an argument and is not called from
// here.
constexpr guest::EntryAddress<0xEEF9D, guest::Cdecl, void(uint32_t position, float param)> kN2ConeRoutine;
constexpr uint32_t kN2PropertyKey = 0x1BA3C0;
constexpr uint32_t kN2TwoPointValue = 0x1C849C;
// Ordered x, y, z to match the point array in Construct, although the addresses fall. Sorting them
// would swap x and z.
constexpr uint32_t kN2PointKeys[3] = {0x1C8498, 0x1C8494, 0x1C8490};
constexpr uint32_t kN2PropCompanionName = 0x1C846C;
constexpr uint32_t kN2PropAnimationPack = 0x1C845C;
constexpr uint32_t kN2PropAnimationItem = 0x1C4770;
// Queued 8 apart, the entries get delays from 0 to 34 x 8 = 272.
constexpr int32_t kN2ConeEntries = 35;

NpcType02Prop& N2Prop(uint32_t self) { return memory::Ref<NpcType02Prop>(self); }

// Reads the position and plays the sound before retiring, since both need the object still in
// place. Callers return straight afterwards and do not touch the prop again.
void N2RemoveProp(X86Context& c, uint32_t self) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "characters", 0x1B47DC, 0x1B8084), p.x, p.y, p.z, 1.0f);
  core::kGameObjectRetire(c, self);
}

}  // namespace

// Runs the base constructor first, then installs this class's vtable over the first word and fills
// its own fields. The order below matters: the animation player is set up before its track is
// written, the matrix is computed before the section point, and the prop enters its list last,
// when it is complete.
uint32_t NpcType02Prop::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                  uint32_t properties) {
  world::kWorldObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kNpcType02PropVtable);
  math::kClearBlock48(c, self + offsetof(NpcType02Prop, worldMatrix));
  N2Prop(self).sectionPoint = {0.0f, 0.0f, 0.0f};
  N2Prop(self).propertyValues = {0.0f, 0.0f, 0.0f};
  const uint32_t animation = self + offsetof(NpcType02Prop, animation);
  animation::kAnimationPlayerConstruct(c, animation);
  N2Prop(self).unit = N1F<0x1B3D70>();
  N2Prop(self).mode = 0;
  N2Prop(self).usesDisplayObject = 1;
  N2Prop(self).displayObject = 0;
  // A missing property yields 0 and must not reach the comparison; such a prop keeps
  // usesDisplayObject at 1 and its three values at zero.
  const uint32_t value = core::kFindPropertyIn(c, properties, kN2PropertyKey, 0);
  if (value != 0 && crt::kStricmp(c, value, kN2TwoPointValue) == 0) {
    N2Prop(self).usesDisplayObject = 0;
    float* point[3] = {&N2Prop(self).propertyValues.x, &N2Prop(self).propertyValues.y, &N2Prop(self).propertyValues.z};
    for (int i = 0; i < 3; ++i) *point[i] = float(core::kFindPropertyFloatIn(c, properties, kN2PointKeys[i], 0));
  }
  core::kLoadPackByName(c, kN2PropPack);
  const uint32_t companion = kN2InvokeEventHook(c, kN2PropCompanionName, x, y, z, 0, 0.0f);
  N2Prop(self).companionObject = companion;
  // Without an event hook nothing is created and there is nothing to mark.
  if (companion != 0) CharChangeMask(c, companion, 0x4001200, 0, 0, 0);
  animation::kAnimationPlayerClear(c, animation);
  // Raw offsets into the animation player, which starts at 320. They are written after
  // kAnimationPlayerClear so that the clear cannot undo them, and Draw later passes this player
  // on.
  memory::Store8(self + 324, 1);
  memory::Store32(self + 328, core::FindExpectedAnimation(c, "characters", kN2PropAnimationPack, kN2PropAnimationItem));
  memory::StoreF32(self + 336, N1F<0x1B3D70>());
  memory::StoreF32(self + 344, N1F<0x1B3D70>());
  memory::StoreF32(self + 352, 0.0f);
  memory::Store16(self + 356, 0x1205);
  // The arguments are low bits to set, low bits to clear, high bits to set, high bits to clear. A
  // low word of 0x10 becomes 0x1010 here.
  CharChangeMask(c, self, 0x1000, 0, 0x90, 0);
  const uint32_t matrix = self + offsetof(NpcType02Prop, worldMatrix);
  // Must come before kModelSectionPoint, which takes this matrix as input.
  components::kGetAttachedWorldMatrix(c, self, matrix);
  {
    guest::StackFrame frame(c);
    // The callee is given an address for one more word; nothing here reads it back.
    const uint32_t scratch = frame.Alloc(4);
    const uint32_t model = CharMember(c, self + 96, 1);  // the render part's model
    core::kModelSectionPoint(c, model, self + offsetof(NpcType02Prop, sectionPoint), 0, matrix, scratch, 1.0f);
  }
  const float radius = memory::Ref<core::GameObject>(self).word8;
  // The product is formed in double and rounded once before it is narrowed to float. With 4.0 in
  // word8 and a factor of 2.0 the prop gets 8.0.
  kN1SetIndexedWord8(c, self, float(fpu::Round(c, double(radius) * N1F<0x1B4944>())));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0x110FAF, NpcType02Prop::Construct, guest::Thiscall);

void NpcType02Prop::Destroy(X86Context& c, uint32_t self) {
  // Puts this class's vtable back first, so virtual calls made during the teardown still land
  // here, and leaves the base part for last.
  memory::Store32(self, kNpcType02PropVtable);
  animation::kAnimationPlayerReset(c, self + offsetof(NpcType02Prop, animation));
  world::kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0x1111B6, NpcType02Prop::Destroy, guest::Thiscall);

// Stores whatever mode it is given; mode 2 alone also touches the display object, and only if the
// prop uses one and it exists. Without the zero test the writes would go to guest addresses 330
// and 324.
void NpcType02Prop::SetMode(uint32_t self, int32_t mode) {
  NpcType02Prop& p = N2Prop(self);
  p.mode = mode;
  if (mode == 2 && p.usesDisplayObject != 0 && p.displayObject != 0) {
    memory::Store8(p.displayObject + 330, 0);
    memory::StoreF32(p.displayObject + 324, N1F<0x1B3D70>());
  }
}
GUEST_ROUTINE(0x1112AD, NpcType02Prop::SetMode, guest::Thiscall);

void NpcType02Prop::CreateDisplayObject(X86Context& c, uint32_t self) {
  // A failed allocation leaves displayObject at 0, which SetMode and ReceiveDamage both test
  // before they use it.
  uint32_t object = core::kOperatorNew(c, 336);
  if (object == 0) {
    N2Prop(self).displayObject = 0;
    return;
  }
  const math::Vec3f p = memory::Ref<core::GameObject>(self).position;
  object = world::kAnimatedObjectConstruct(c, object, kN2PropPack, kN2DisplayModel, kN2DisplaySecond, kN2DisplayAnimation,
                                      p.x, p.y, p.z);
  N2Prop(self).displayObject = object;
  memory::Store8(object + 328, 1);
  memory::Store8(object + 331, 0);
  memory::Store8(object + 330, 1);
  memory::StoreF32(object + 324, N1F<0x1B3D70>());
  world::kPlayAnimation(c, object, kN2DisplayAnimation, 0x1004);
  // Clears 0x400, then sets 0x4001000: a low word of 0x600 ends as 0x4001200.
  CharChangeMask(c, object, 0, 0x400, 0, 0);
  CharChangeMask(c, object, 0x4001000, 0, 0, 0);
}
GUEST_ROUTINE(0x1111D2, NpcType02Prop::CreateDisplayObject, guest::Thiscall);

// Takes one of two paths. A prop without a display object applies the hit and is removed once its
// health is at or below zero or its out bit is set. The other kind follows the render part's
// value: 1 changes unit, 2 collapses the prop, and anything else does nothing.
void NpcType02Prop::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  if (N2Prop(self).usesDisplayObject == 0) {
    world::kLivingObjectStep(c, self, record);
    const double health = CharSlot<double(uint32_t)>(c, CharMember(c, self, kCharSlotHealth), 9);
    if (health <= 0.0 || (uint32_t(core::kGetStateMask(c, self)) & kStateOut) != 0) N2RemoveProp(c, self);
    return;
  }
  // Mode decides only whether the hit is applied. The render value is checked in every mode, so a
  // prop in mode 0 can still collapse.
  if (N2Prop(self).mode == 1) world::kLivingObjectStep(c, self, record);
  const uint32_t s = CharSlot<uint32_t(uint32_t)>(c, CharMember(c, self, kCharSlotRender), 7);
  if (s == 1) {
    N2Prop(self).unit = N1F<0x1B49FC>();
    return;
  }
  if (s != 2) return;
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  *v = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  // v is raised in two steps and keeps the sum. At z 3 with a constant of 10 the cones sit at 13;
  // a height of 20 times 0.5 then puts the puff and the burst at 23.
  v->z = float(fpu::Round(c, double(v->z) + N1F<0x1B4FD4>()));
  for (int32_t i = 0; i < kN2ConeEntries; ++i) {
    components::kAddSlotEntry(c, components::kGetSegmentEffectManager(c), kN2ConeRoutine, 8 * i, N1F<0x1B4A38>(), v->x, v->y, v->z, 0);
  }
  // Read afresh because v has already been raised; the circle is centred on the prop itself.
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  const uint32_t angle = uint32_t(core::kNextRandom(c, self));
  kN2PropPointOnCircle(c, p.x, p.y, p.z, angle, N1F<0x1B80A8>(), 0, 0, 0);
  const double height = CharSlot<double(uint32_t)>(c, self, 7);
  v->z = float(fpu::Round(c, double(v->z) + fpu::Round(c, height * N1F<0x1B4990>())));
  components::kSpawnPuffEffect(c, v.address, N1F<0x1B4DF0>());
  kN2PropSpawnEffectBurst(c, v->x, v->y, v->z, N1F<0x1B5910>(), 0, 0, 0, 0.0f);
  // Without an encounter the effects have played, but the prop stays: no out bit, no phase change
  // and no removal.
  const uint32_t boss = N2Instance();
  if (boss == 0) return;
  // The routine that sets the modes of the remembered props skips an entry with this bit, so the
  // prop gets no further mode changes.
  CharChangeMask(c, self, kStateOut, 0, 0, 0);
  // Advanced before EndPhase, so the ending already sees the new number, for example 2 after a
  // collapse in phase 1.
  N2(boss).phase += 1;
  NpcType02::EndPhase(c, boss);
  const uint32_t display = N2Prop(self).displayObject;
  if (display != 0) {
    // These offsets follow the same layout as the prop's own track, 36 bytes lower: 316 here is
    // the time that the prop keeps at 352. It starts at the integer found 4 bytes into the item,
    // so 48 becomes 48.0.
    memory::StoreF32(display + 300, N1F<0x1B3D70>());
    memory::StoreF32(display + 308, N1F<0x1B3D70>());
    memory::Store16(display + 320, 0x3000);
    memory::StoreF32(display + 316, float(int32_t(memory::Load32(memory::Load32(display + 292) + 4))));
    memory::Store8(display + 288, 1);
    // Read as unsigned 16 bits, so a heading of 0x8000 or more stays positive when it is widened.
    const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
    CharSlot<void(uint32_t, int32_t)>(c, display, kCharSlotSetHeading, heading);
    core::kSetStateMask(c, display, 0x8200, 2);
    memory::Store8(display + 330, 1);
  }
  N2RemoveProp(c, self);
}
GUEST_ROUTINE(0x11514B, NpcType02Prop::ReceiveDamage, guest::Thiscall);

// Recomputes the matrix on each call, so the model is drawn where the prop is now. The 64-bit mask
// goes out as two words, low first: 0x1122334455667788 is passed as 0x55667788 and 0x11223344.
void NpcType02Prop::Draw(X86Context& c, uint32_t self) {
  const uint32_t matrix = self + offsetof(NpcType02Prop, worldMatrix);
  components::kGetAttachedWorldMatrix(c, self, matrix);
  const uint64_t mask = CharSlot<uint64_t(uint32_t)>(c, CharMember(c, self, kCharSlotRender), 5);
  const uint32_t second = CharMember(c, CharMember(c, self, kCharSlotRender), 3);
  const uint32_t model = CharMember(c, CharMember(c, self, kCharSlotRender), 1);
  const math::Vec3f p = memory::Ref<core::GameObject>(self).position;
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, matrix, self + offsetof(NpcType02Prop, animation),
                   uint32_t(mask), uint32_t(mask >> 32));
}
GUEST_ROUTINE(0x1112ED, NpcType02Prop::Draw, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed; 2 destroys without freeing. The address is
// returned in both cases and is no longer usable after a delete.
uint32_t NpcType02Prop::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x114808, NpcType02Prop::DeletingDestructor, guest::Thiscall);

}  // namespace characters
