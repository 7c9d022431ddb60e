// ListedWorldObject: the two constructions, teardown, its companion, and the per-frame update
// that starts its sounds, runs the companion and pushes overlapping objects out.

#include "title/world/listed_world_object.h"

#include <algorithm>
#include <string>

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/core/object_queries.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kListedHeightKey = 0x1C7884, kListedFirstKey = 0x1C787C, kListedSecondKey = 0x1C7874;
constexpr uint32_t kListedCompanionKey = 0x1C73DC;
constexpr uint32_t kListedSoundPackKey = 0x1B47B4, kListedSoundPackSuffix = 0x1C1B7C;
constexpr uint32_t kListedLoopItem = 0x1C6178, kListedModeItem = 0x1C6164;
constexpr uint32_t kListedTrailCompanionSize = 208, kListedSpriteCompanionSize = 56;
// The most objects one push-out query handles. The result buffer has one more entry than this.
constexpr int32_t kListedQueryCapacity = 32;
constexpr uint32_t kListedCompanionDelete = 0, kListedCompanionUpdate = 1, kListedCompanionRun = 2;
constexpr uint32_t kListedTouchSlot = 25;

constexpr guest::Entry<0xFF300, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kListedTrailCompanionConstruct;
constexpr guest::Entry<0xF9D01, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kListedSpriteCompanionConstruct;
constexpr guest::Entry<0x59A95, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kListedBoundsOverlap;
constexpr guest::Entry<0x5C291, Cdecl,
                       uint8_t(uint32_t a, uint32_t b, uint32_t push, uint32_t out, uint32_t flags)>
    kListedResolveContact;

constexpr guest::ImageConstant<float, 0x1BA970> kListedReachMargin;

ListedWorldObject& Listed(uint32_t self) { return memory::Ref<ListedWorldObject>(self); }

// The part shared by both constructors. It leaves the object without a companion or sounds, so
// CreateCompanion can return without storing anything and Destroy still finds a valid field.
void ListedBase(X86Context& c, uint32_t self, uint32_t properties, uint32_t position, int32_t heading,
                uint32_t sounds) {
  const math::Vec3f p = LevelVec(position);
  core::kGameObjectConstruct(c, self, kListedWorldObjectName, p.x, p.y, p.z, properties);
  memory::Store32(self, kListedWorldObjectVtable);
  ListedWorldObject& o = Listed(self);
  o.loopHandle = -1;
  o.companion = 0;
  // Marks the sound start as still to do. Update clears it once no modal screen is pending.
  o.firstUpdate = 1;
  o.soundsEnabled = uint8_t(sounds);
  o.loopItem = o.modeItem = 0;
  o.mode = 0;
  core::kSetIndexedShort4(c, self, uint32_t(heading));
}

void ListedSizes(uint32_t self, float height, float first, float second) {
  core::GameObject& g = memory::Ref<core::GameObject>(self);
  g.objectHeight = height;
  g.rectHalfSize[0] = first;
  g.rectHalfSize[1] = second;
  // The height is cut to a whole number and one is added, so 2.5 gives 3 and 2.0 also gives 3. The
  // result is stored in a byte, so it must stay below 256.
  g.drawHeight = uint8_t(LevelTruncate(height) + 1);
  const float wider = std::max(first, second);
  // The radius gets no extra one: 3.7 becomes 3. The uncut value is kept in the float field below.
  g.drawRadius = uint8_t(LevelTruncate(wider));
  g.word8 = wider;
}

// Adds its bits to the mask already there instead of replacing it. The low bit 0x2000 set here is
// the one ListedPushOut reads to choose its overlap test.
void ListedFinish(X86Context& c, uint32_t self) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x3000, uint32_t(mask >> 32) | 0x200);
  core::kEnterListState10(c, self);
}

// The pack that holds the object's sounds: the property's value with the suffix appended
// unless it holds it already. A name that would not fit the buffer names no pack: the object
// stays silent, and the refusal is reported once.
bool ListedSoundPack(uint32_t value, uint32_t buffer) {
  const std::string text = memory::ReadGuestCString(value, 4096);
  const std::string suffix = memory::ReadGuestCString(kListedSoundPackSuffix, 256);
  std::string name = text;
  // The suffix counts as present wherever it occurs in the name, not just at the end. A name that
  // is already too long gets no suffix and goes straight to the refusal below.
  if (name.size() < kListedSoundPackBuffer && name.find(suffix) == std::string::npos) name += suffix;
  // A length equal to the buffer size is refused too, since the terminating zero needs a byte. The
  // longest name accepted is one character shorter than the buffer.
  if (name.size() >= kListedSoundPackBuffer) {
    // Shared by all objects, so after the first refusal later ones are silent, even for a
    // different name.
    static bool reported = false;
    if (!reported) {
      reported = true;
      log::Print(log::kError, "listed world object: sound pack \"%.64s\" does not fit %u characters; no sounds",
                 text.c_str(), kListedSoundPackBuffer - 1);
    }
    return false;
  }
  memory::WriteGuestCString(buffer, name, kListedSoundPackBuffer);
  return true;
}

// Called by Update at most once per object. Without the property, or with a name that does not
// fit, both items stay 0 and the loop handle stays -1.
void ListedStartSounds(X86Context& c, uint32_t self) {
  ListedWorldObject& o = Listed(self);
  const uint32_t value = core::kFindPropertyIn(c, o.base.properties, kListedSoundPackKey, 0);
  if (value == 0) return;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kListedSoundPackBuffer);
  if (!ListedSoundPack(value, buffer)) return;
  o.loopItem = core::FindExpectedSample(c, "objects", buffer, kListedLoopItem);
  // The second item is only looked up and stored here; just the first one is started.
  o.modeItem = core::FindExpectedSample(c, "objects", buffer, kListedModeItem);
  if (o.loopItem != 0) {
    // The loop starts at the place the object has on its first update, which may differ from where
    // it was constructed.
    const math::Vec3f p = WorldPosition(c, self);
    o.loopHandle = audio::kPlaySoundAtAt6C759(c, o.loopItem, p.x, p.y, p.z, 1.0f);
    script::kHoldSound(c, o.loopHandle);
  }
}

// Finds the objects in a box around this one, then tests each for real overlap and moves those
// that the contact routine says need it. This object itself does not move.
void ListedPushOut(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // Room for 32 results and one more word. A zero entry marks the end of a shorter list.
  const uint32_t list = frame.Alloc(4 * (kListedQueryCapacity + 1)), v = frame.Alloc(8), f = frame.Alloc(4),
                 move = frame.Alloc(12);
  const math::Vec3f p = WorldPosition(c, self);
  const double r1 = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
  const float minX = float(fpu::Round(c, p.x - r1)), minY = float(fpu::Round(c, p.y - r1)),
              minZ = float(fpu::Round(c, p.z - r1));
  // The radius is asked for a second time for the upper corner, so the virtual call happens twice
  // per update.
  const double r2 = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
  const float maxX = float(fpu::Round(c, p.x + r2)), maxY = float(fpu::Round(c, p.y + r2)),
              maxZ = float(fpu::Round(c, p.z + r2));
  // The exclude mask is global to the queries. It is saved here and restored straight after the
  // single query, so the calls in the loop below run with the caller's mask.
  const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask), savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
  memory::Store32(core::kQueryExcludeMask, 0x100);
  // The high half combines this object's own bits within 0x1E with the fixed 0x220. An own high
  // half of 0x206 contributes 0x06, which gives 0x226.
  memory::Store32(core::kQueryExcludeMask + 4, (memory::Ref<core::GameObject>(self).stateMaskHigh & 0x1E) | 0x220);
  core::kQueryObjectsInBox(c, minX, minY, minZ, maxX, maxY, maxZ, list, kListedQueryCapacity);
  memory::Store32(core::kQueryExcludeMask, savedLow);
  memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  for (int32_t i = 0; i < kListedQueryCapacity; ++i) {
    const uint32_t e = memory::Load32(list + 4 * uint32_t(i));
    if (e == 0) break;
    // The box is centred on this object, so the query can return it as well.
    if (e == self) continue;
    // The push vector is cleared for each object, so nothing is carried over from the previous
    // one.
    memory::Store32(v, 0);
    memory::Store32(v + 4, 0);
    const uint32_t low = memory::Ref<core::GameObject>(e).stateMaskLow;
    // Objects with the low bit 0x200 are skipped unless they also have 0x40000000. Those with both
    // get a touch call when the shapes overlap, and then go on to the ordinary push test below.
    if ((low & 0x200) != 0) {
      if ((low & 0x40000000) == 0) continue;
      if (core::kObjectShapesOverlap(c, e, self, v) != 0) WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, e, kListedTouchSlot, 1, self);
    }
    // With the bit that ListedFinish sets, the exact shapes are compared; if it has been cleared
    // since, the bounds are compared instead. Either test may fill in the push vector.
    const bool overlap = (memory::Ref<core::GameObject>(self).stateMaskLow & 0x2000) != 0
                             ? core::kObjectShapesOverlap(c, e, self, v) != 0
                             : kListedBoundsOverlap(c, e, self, v) != 0;
    if (!overlap) continue;
    memory::Store32(f, 0);
    // Only a result with bit 2 set leads to a move. Other contacts are left alone.
    if ((kListedResolveContact(c, e, self, v, f, 0) & 2) == 0) continue;
    // The two horizontal parts are copied as raw words and the third is set to zero, so the push
    // never changes the height.
    memory::Store32(move, memory::Load32(v));
    memory::Store32(move + 4, memory::Load32(v + 4));
    memory::StoreF32(move + 8, 0.0f);
    core::kMoveWithCollision(c, e, move, 0, 0, 0, 0);
  }
}

}  // namespace

// The sizes are set before the companion is made, because the companion's constructor receives
// this object as its owner and may read them. The state bits and the listing come last, when the
// object is complete.
uint32_t ListedWorldObject::Construct(X86Context& c, uint32_t self, uint32_t properties, uint32_t position,
                                      int32_t heading, float height, float first, float second, int32_t companionMode,
                                      uint32_t sounds) {
  ListedBase(c, self, properties, position, heading, sounds);
  ListedSizes(self, height, first, second);
  CreateCompanion(c, self, companionMode);
  ListedFinish(c, self);
  return self;
}
GUEST_ROUTINE(0x1031A8, ListedWorldObject::Construct, Thiscall);

// Differs from Construct in taking the three sizes from the property text, with 0 passed as the
// last argument of each lookup.
uint32_t ListedWorldObject::ConstructFromProperties(X86Context& c, uint32_t self, uint32_t properties,
                                                    uint32_t position, int32_t heading, uint32_t sounds) {
  ListedBase(c, self, properties, position, heading, sounds);
  const float height = float(core::kFindPropertyFloatIn(c, properties, kListedHeightKey, 0));
  const float first = float(core::kFindPropertyFloatIn(c, properties, kListedFirstKey, 0));
  const float second = float(core::kFindPropertyFloatIn(c, properties, kListedSecondKey, 0));
  ListedSizes(self, height, first, second);
  // The mode -1 matches neither kind, so here a companion is made only if the companion property
  // is non-zero.
  CreateCompanion(c, self, -1);
  ListedFinish(c, self);
  return self;
}
GUEST_ROUTINE(0x10328D, ListedWorldObject::ConstructFromProperties, Thiscall);

void ListedWorldObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kListedWorldObjectVtable);
  ListedWorldObject& o = Listed(self);
  // The object owns its companion. Slot 0 with flag 1 both destroys it and frees its memory, the
  // same convention that DeletingDestructor follows.
  if (o.companion != 0) WorldSlot<uint32_t(uint32_t, uint32_t)>(c, o.companion, kListedCompanionDelete, 1);
  // Cleared before the base teardown, so nothing called from there can reach the deleted companion
  // through this field.
  o.companion = 0;
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xF9FCA, ListedWorldObject::Destroy, Thiscall);

// Bit 0 of the flags decides whether the memory is freed as well. The returned address is then
// only a value and must not be read through.
uint32_t ListedWorldObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFF65F, ListedWorldObject::DeletingDestructor, Thiscall);

// The property outranks the mode: a non-zero value gives the trail companion even when the mode is
// 1. With the property at 0, mode 0 gives the trail companion, mode 1 the sprite companion, and
// other modes leave the field unchanged.
void ListedWorldObject::CreateCompanion(X86Context& c, uint32_t self, int32_t companionMode) {
  const int32_t v = core::kGetPropertyInt(c, self, kListedCompanionKey, 0);
  uint32_t companion = 0;
  if (v != 0 || companionMode == 0) {
    // If the allocation fails the constructor is skipped and 0 is stored, which the rest of the
    // class treats as having no companion.
    if (const uint32_t block = core::kAllocWithTagA(c, kListedTrailCompanionSize))
      companion = kListedTrailCompanionConstruct(c, block, self);
  } else if (companionMode == 1) {
    if (const uint32_t block = core::kAllocWithTagA(c, kListedSpriteCompanionSize))
      companion = kListedSpriteCompanionConstruct(c, block, self);
  } else {
    return;
  }
  Listed(self).companion = companion;
}
GUEST_ROUTINE(0xFF67B, ListedWorldObject::CreateCompanion, Thiscall);

void ListedWorldObject::Update(X86Context& c, uint32_t self) {
  ListedWorldObject& o = Listed(self);
  // While a modal screen is pending the flag stays set, so the sound start is put off to a later
  // update and not lost.
  if (o.firstUpdate != 0 && mainloop::kIsModalScreenPending(c) == 0) {
    if (o.soundsEnabled != 0) ListedStartSounds(c, self);
    // Cleared even when sounds are disabled or could not be started, so there is no second
    // attempt.
    o.firstUpdate = 0;
  }
  const double reach = WorldSlot<double(uint32_t)>(c, self, kSlotRadius);
  // The activation distance grows with the object's radius plus a fixed margin, cut to a whole
  // number. When the answer is no, neither the companion nor the push-out runs in this update.
  if (!core::kUpdateActivationByDistance(c, self, LevelTruncate(fpu::Round(c, reach + kListedReachMargin()))))
    return;
  if (o.companion != 0) WorldSlot<void(uint32_t)>(c, o.companion, kListedCompanionUpdate);
  // With this bit set the companion has still been updated, but other objects are no longer pushed
  // away.
  if ((o.base.stateMaskLow & 0x200) != 0) return;
  ListedPushOut(c, self);
}
GUEST_ROUTINE(0xFA00A, ListedWorldObject::Update, Thiscall);

// Continues in the companion's slot 2 with this = the companion; without one it returns.
void ListedWorldObject::RunCompanion(X86Context& c) {
  // A raw routine, so it works on the registers directly: the object arrives in ecx.
  const uint32_t companion = Listed(c.ecx).companion;
  if (companion == 0) {
    // Returning by hand means removing the four-byte return address from the guest stack.
    c.esp += 4;
    return;
  }
  // The stack is left as it is, return address included, so the companion's routine returns
  // directly to this routine's caller.
  c.ecx = companion;
  dispatch::JumpIndirect(c, core::VirtualSlot(companion, kListedCompanionRun));
}
GUEST_ROUTINE(0xF9FFB, ListedWorldObject::RunCompanion, guest::Raw);

}  // namespace world
