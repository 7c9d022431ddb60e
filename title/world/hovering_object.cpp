// NpcType12 and the hovering object: construction on the floor, the fall, the bob and turn,
// the nearest hero, the draw colours, the spawn above a source and the pick-up.

#include "title/world/hovering_object.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hud/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x3A7DC, Cdecl,
                void(uint32_t out, uint32_t format, float value, uint32_t a, uint32_t b, uint32_t cc, uint32_t d,
                     uint32_t e, uint32_t f, uint32_t g)>
    kHoverFormatWideText;

// The numbers worked through in the comments below use the values the tests plant or expect: first
// speed 3, gravity 0.5, rest offset 1.5, raised offset 7, snap limit 5.
constexpr guest::ImageConstant<float, 0x1B589C> kHoverFirstFallSpeed;
constexpr guest::ImageConstant<float, 0x1B49E0> kHoverFloorRadius;
constexpr guest::ImageConstant<float, 0x1B3E48> kHoverRaisedOffset;
constexpr guest::ImageConstant<float, 0x1B7EFC> kHoverSnapLimit;
constexpr guest::ImageConstant<float, 0x1B7F50> kHoverRestOffset;
constexpr guest::ImageConstant<float, 0x1B479C> kHoverFallStep;
constexpr guest::ImageConstant<float, 0x1C3F18> kHoverGravity;
constexpr guest::ImageConstant<float, 0x1B4FD4> kHoverBobHeight;
constexpr guest::ImageConstant<float, 0x1B5210> kHoverFarAway;
constexpr guest::ImageConstant<float, 0x1B4994> kHoverReach;
constexpr guest::ImageConstant<float, 0x1B58B0> kHoverSpawnLift;

constexpr uint32_t kHoverLevelWord = 0x2AFD54;
// Bit 0x04 of this byte makes Construct ignore the floor and rest the object at its start height
// plus kHoverRaisedOffset.
constexpr uint32_t kHoverPlacementFlags = 0x2AFCDD;
constexpr uint32_t kHoverName = 0x1B4C88;  // at most 15 characters and the terminator
// Fifteen characters and the terminator; PickUp copies exactly this many bytes, whatever the
// length of the name.
constexpr uint32_t kHoverNameBlock = 16;
constexpr uint32_t kHoverSoundPack = 0x1B47DC, kHoverDropSound = 0x1C1A30, kHoverPickUpSound = 0x1C71D0;
constexpr uint32_t kHoverCountFormat = 0x1B4820;
constexpr uint32_t kHoverFirstKey = 0x1C71C8, kHoverLaterKey = 0x1C71C0, kHoverMessageParam = 0x1C71B0;
constexpr uint32_t kHoverDrawColourA = 0x0064ACC8, kHoverDrawColourB = 0x201E4878;
// At 65536 units to a turn, 1500 a tick gives one bob in about 44 ticks, and 500 an update gives a
// full turn in about 131 updates.
constexpr int32_t kHoverBobRate = 1500, kHoverTurnStep = 500;
constexpr int32_t kHoverVoiceListFull = 12, kHoverEffectKind = 5, kHoverFadeFrames = 30;
constexpr uint32_t kHoverSlotTake = 25, kHoverKeyedSetText = 5, kHoverHudSetParam = 18;
constexpr uint32_t kHoverHeroPlayerIndex = 872;
constexpr uint32_t kHoverHeroWord = 0x6C;
// Entries are four bytes, a 16-bit key and then a 16-bit count, so the buffer in PickUp takes 128
// bytes.
constexpr int32_t kHoverEntryCapacity = 32;
constexpr uint32_t kHoverWideChars = 32;
constexpr uint32_t kHoverCarriesPickUp = 0x100000;

// Views the object in place in guest memory, so an assignment through the reference changes the
// guest's own copy.
HoveringObject& Hover(uint32_t self) { return memory::Ref<HoveringObject>(self); }

// Two guest texts compared byte by byte up to their terminators (a bound keeps a text without
// one from running on).
bool HoverSameText(uint32_t a, uint32_t b) {
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const uint8_t x = memory::Load8(a + i), y = memory::Load8(b + i);
    // Testing for a difference before the terminator makes a prefix unequal: "or" and "orb" part
    // at index 2, where 0 meets 'b'.
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

// Expects 136 bytes at self. The base constructor runs first because it may write a table of its
// own; this type's table follows, so the render part and the definition are set up with it in
// place.
uint32_t NpcType12::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                              uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kNpcType12Vtable);
  mainloop::kMemberAConstruct(c, self + offsetof(NpcType12, render));
  mainloop::kApplyDefinition(c, self);
  return self;
}
// Binds the method to its guest address, through which the tests call it; Thiscall passes self as
// the object.
GUEST_ROUTINE(0xF78CE, NpcType12::Construct, Thiscall);

// Undoes Construct in reverse: render part first, then base. Storing the table again makes slot
// calls during teardown resolve to this type, even when a derived object is being destroyed.
void NpcType12::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kNpcType12Vtable);
  mainloop::kMemberADestroy(c, self + offsetof(NpcType12, render));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xF7909, NpcType12::Destroy, Thiscall);

uint32_t NpcType12::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 asks for the memory to be freed. After that the returned self is just an address and
  // must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFE6D2, NpcType12::DeletingDestructor, Thiscall);

// Expects 160 bytes at self. NpcType12::Construct applies the definition while its own table is
// still in place; the table of this type is stored only afterwards. The object starts falling, and
// the floor decides where it will come to rest, not where it starts.
uint32_t HoveringObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                   uint32_t properties) {
  NpcType12::Construct(c, self, name, x, y, z, properties);
  HoveringObject& h = Hover(self);
  h.restX = x;
  h.restY = y;
  h.restHeight = z;
  memory::Store32(self, kHoveringObjectVtable);
  h.fallSpeed = kHoverFirstFallSpeed();
  h.falling = 1;
  h.taken = 0;
  core::kEnterListState10(c, self);
  const uint32_t part = self + offsetof(NpcType12, render);
  // The flags are read first so that setting bit 0 keeps the others.
  const uint8_t shadow = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, uint32_t(shadow | 1));
  // The mask is 64 bits wide but is passed back as two words. Bit 0x20 is added to the high one,
  // so a high word of 2 becomes 0x22, and the low word goes back as it was.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x20);
  const double floor = core::kFloorHeightAt(c, memory::Load32(kHoverLevelWord), x, y, z, kHoverFloorRadius());
  // Three cases in order. With z 30, the placement bit gives 37 whatever the floor is. Without it,
  // a floor at 25 is exactly 5 away and still snaps, giving 26.5; a floor at 24 is too far, so the
  // start height counts and gives 31.5. The distance is absolute, so a floor far above is rejected
  // too.
  if (memory::Load8(kHoverPlacementFlags) & 0x04) {
    Hover(self).restHeight = float(fpu::Round(c, double(z) + kHoverRaisedOffset()));
  } else if (std::fabs(fpu::Round(c, floor - z)) > kHoverSnapLimit()) {
    Hover(self).restHeight = float(fpu::Round(c, double(z) + kHoverRestOffset()));
  } else {
    Hover(self).restHeight = float(fpu::Round(c, floor + kHoverRestOffset()));
  }
  return self;
}
GUEST_ROUTINE(0xF82F1, HoveringObject::Construct, Thiscall);

// Runs one step: either the fall, or the bob, the turn and the search for a hero. While falling
// the object neither turns nor looks for a taker.
void HoveringObject::Update(X86Context& c, uint32_t self) {
  // When this says no, nothing below runs, so height and fall speed stay frozen until the object
  // is active again.
  if (!core::kUpdateActivationByDistance(c, self, 600)) return;
  if (Hover(self).falling) {
    math::Vec3f p = WorldPosition(c, self);
    // The step uses the speed from before gravity is taken off: from z 30 at speed 3 the object
    // goes to 33, and the speed becomes 2.5. A positive speed therefore makes it rise first.
    const float v = Hover(self).fallSpeed;
    const double next = fpu::Round(c, fpu::Round(c, double(v) * kHoverFallStep()) + p.z);
    Hover(self).fallSpeed = float(fpu::Round(c, double(v) - kHoverGravity()));
    // The comparison is strict, so reaching the rest height exactly counts as still falling. The
    // speed has already been lowered by then, and the next update puts the object at its bobbing
    // height.
    if (Hover(self).restHeight > next) {
      Hover(self).falling = 0;  // the landing frame keeps the last position
      return;
    }
    p.z = float(next);
    // The position slot takes an address, so the vector has to lie in guest memory for the length
    // of the call.
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    memory::Ref<math::Vec3f>(at.address) = p;
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, at.address);
    return;
  }
  // Multiplying as unsigned lets a large tick wrap without signed overflow. The phase comes from
  // the global tick alone, so hovering objects bob in step with each other.
  const double s = math::kSinAngle16(c, int32_t(uint32_t(int32_t(state::GameTick)) * uint32_t(kHoverBobRate)));
  {
    guest::StackFrame frame(c);
    auto at = frame.New<math::Vec3f>();
    const HoveringObject& h = Hover(self);
    // Computed from the rest position each time, not from the current one, so bobbing cannot
    // accumulate drift.
    memory::Ref<math::Vec3f>(at.address) = {
        h.restX, h.restY, float(fpu::Round(c, fpu::Round(c, s * kHoverBobHeight()) + h.restHeight))};
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, at.address);
  }
  // The 16-bit heading is sign-extended before the step is added, and the sum is passed on as 32
  // bits: 32767 becomes 33267, not a negative value.
  const int16_t heading = int16_t(WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading));
  WorldSlot<void(uint32_t, int32_t)>(c, self, kSlotSetHeading, int32_t(heading) + kHoverTurnStep);
  double best = kHoverFarAway();
  uint32_t chosen = 0;
  for (uint32_t slot = 0; slot < 2; ++slot) {
    // Player slots are 184 bytes apart, and a zero hero word marks one without a hero.
    const uint32_t hero = memory::Load32(state::kPlayerSlots + kHoverHeroWord + 184 * slot);
    if (hero == 0) continue;
    const double d = core::kDistance2D(c, WorldMember(c, self, kSlotPosition), WorldMember(c, hero, kSlotPosition));
    if (d < best) {  // a tie keeps the earlier slot
      best = d;
      chosen = hero;
    }
  }
  // Strictly less than the reach, so a hero at exactly that distance takes nothing. The call goes
  // through the table, and it comes last because PickUp may retire the object.
  if (chosen != 0 && best < kHoverReach())
    WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kHoverSlotTake, 0u, chosen);
}
GUEST_ROUTINE(0xF83EF, HoveringObject::Update, Thiscall);

void HoveringObject::Draw(X86Context& c, uint32_t self) {
  // Preparation runs before both colours are set, an order the draw test checks.
  kWorldPrepareObjectRender(c, self, 1, 1);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartSetColourA, kHoverDrawColourA);
  WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartSetColourB, kHoverDrawColourB);
}
GUEST_ROUTINE(0xF854A, HoveringObject::Draw, Thiscall);

uint32_t HoveringObject::TestStateBit20(X86Context& c, uint32_t, uint32_t object) {
  const uint32_t bit = uint32_t(core::kGetStateMask(c, object)) & kHoverCarriesPickUp;
  // 0x100000 has a zero low byte, so a caller reading al sees 1 when the bit is missing and 0 when
  // it is set, the reverse of what the full word suggests.
  return bit == 0 ? 1u : bit;
}
GUEST_ROUTINE(0xF8588, HoveringObject::TestStateBit20, Thiscall);

uint32_t HoveringObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  // NpcType12::Destroy replaces this table with its own, so an object destroyed without being
  // freed ends up with the NpcType12 table. The fields added here are plain numbers and need no
  // teardown.
  memory::Store32(self, kHoveringObjectVtable);
  NpcType12::Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFE8D5, HoveringObject::DeletingDestructor, Thiscall);

// Returns 0 both for a missing source and for a failed allocation. A source at height 3 with a
// lift of 4 starts the object at 7.
uint32_t SpawnHoveringObject(X86Context& c, uint32_t source) {
  if (source == 0) return 0;
  math::Vec3f p = WorldPosition(c, source);
  p.z = float(fpu::Round(c, double(p.z) + kHoverSpawnLift()));
  const uint32_t object = core::kOperatorNew(c, kHoveringObjectSize);
  if (object == 0) return 0;
  HoveringObject::Construct(c, object, kHoverName, p.x, p.y, p.z, 0);
  // At tick 0 the object is still created, but without its drop sound.
  if (state::GameTick != 0) {
    const uint32_t item = core::FindExpectedSample(c, "objects", kHoverSoundPack, kHoverDropSound);
    script::kPlaySound(c, item, object, 1.0f);
  }
  return object;
}
GUEST_ROUTINE(0xF85A5, SpawnHoveringObject, Cdecl);

// Checks the taker, shows an effect, adds the name to the text entry list, reports the resulting
// count on the HUD and retires the object. The checks come before any side effect, so a refused
// call changes nothing.
void HoveringObject::PickUp(X86Context& c, uint32_t self, uint32_t, uint32_t hero) {
  if (Hover(self).taken != 0 || Hover(self).falling != 0 || hero == 0) return;
  if ((uint32_t(core::kGetStateMask(c, hero)) & kHoverCarriesPickUp) == 0) return;
  const uint32_t position = WorldMember(c, self, kSlotPosition);
  // The result is not used; the call is made before the effect is allocated, and the tests expect
  // it there.
  components::kGetSegmentEffectManager(c);
  const uint32_t effect = core::kOperatorNew(c, 104);
  // If the allocation fails only the effect is lost; the pick-up itself goes on.
  if (effect != 0) components::kPositionedObjectConstruct(c, effect, position, kHoverEffectKind);

  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kHoverNameBlock);
  memory::MoveInGuest(name, kHoverName, kHoverNameBlock);
  // A result of 0 means the name was not added. That only swaps the sound for a voice line: the
  // count is still shown and the object is still retired.
  const uint8_t counted = mainloop::kTextEntryListAdd(c, name);
  if (counted != 0) {
    const uint32_t item = core::FindExpectedSample(c, "objects", kHoverSoundPack, kHoverPickUpSound);
    const math::Vec3f p = WorldPosition(c, self);
    audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
  } else {
    script::kPlayHeroVoiceLine(c, int32_t(memory::Load32(hero + kHoverHeroPlayerIndex)), kHoverVoiceListFull);
  }

  const uint32_t entries = frame.Alloc(4 * kHoverEntryCapacity);
  const int32_t n = hud::kTextEntryListSave(c, entries);
  uint32_t count = 0;
  for (int32_t i = 0; i < n && i < kHoverEntryCapacity; ++i) {
    const uint32_t entry = entries + 4 * uint32_t(i);
    // The entry is found by its text, not by its key, and the first match ends the search. Without
    // a match count stays 0.
    if (HoverSameText(mainloop::kTextEntryListDescribe(c, memory::Load16(entry)), kHoverName)) {
      count = memory::Load16(entry + 2);
      break;
    }
  }
  const uint32_t wide = frame.Alloc(2 * kHoverWideChars);
  kHoverFormatWideText(c, wide, kHoverCountFormat, float(int32_t(count)), 0, 0, 0, 0, 0, 0, 0);
  const uint32_t keyed = script::kKeyedLookupSingletonInstance(c);
  // The text lies in this call's frame, so the frame must still be open here.
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, keyed, kHoverKeyedSetText, 0u, wide);
  // Only a count of exactly 1 picks the first key; 0, when no entry was found, picks the later
  // one. Player index 1 passes 2, any other index 1.
  const uint32_t element = script::kCreateHudElementB(c, count == 1 ? kHoverFirstKey : kHoverLaterKey,
                                                   memory::Load32(hero + kHoverHeroPlayerIndex) == 1 ? 2 : 1);
  if (element != 0) {
    components::kSetFadeFrames(c, element, kHoverFadeFrames);
    WorldSlot<void(uint32_t, uint32_t)>(c, element, kHoverHudSetParam, kHoverMessageParam);
  }
  // Set before retiring, so that a further call on the same object stops at the first check.
  Hover(self).taken = 1;
  core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xFE8F7, HoveringObject::PickUp, Thiscall);

}  // namespace world
