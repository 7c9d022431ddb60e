// World-object hits, damage stages and breaking.

#include "title/world/world_object_damage.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/math/handles_and_floats.h"
#include "title/world/object_definitions.h"
#include "title/world/world_calls.h"
#include "title/world/world_object_pieces.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0xD9E41, Cdecl, uint32_t(uint32_t object, uint32_t handle)> kDamageHandleIsFreeOrTargets;
constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float strength, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kDamageSpawnEffectBurst;

constexpr uint32_t kBreakSoundFormat = 0x1C32F8;
constexpr uint32_t kBreakSoundCapacity = 128;
constexpr uint32_t kOwnedHitSlot = 8;
constexpr uint32_t kMotionStrikeSlot = 3;
constexpr int32_t kMostLastStagePieces = 6;

// The push on last-stage pieces is the amount times the first value plus the second, capped at the
// third. The ring radius is the object's radius times the fourth, held between the two after it.
constexpr guest::ImageConstant<float, 0x1B4788> kPushPerPoint;
constexpr guest::ImageConstant<float, 0x1C3308> kPushBase;
constexpr guest::ImageConstant<float, 0x1B4794> kPushLimit;
constexpr guest::ImageConstant<float, 0x1B49FC> kRingPerRadius;
constexpr guest::ImageConstant<float, 0x1B3E48> kRingSmallest;
constexpr guest::ImageConstant<float, 0x1B49C8> kRingLargest;
constexpr guest::ImageConstant<float, 0x1B4FB4> kDamageDetailLimit;

uint32_t LowState(X86Context& c, uint32_t self) { return uint32_t(core::kGetStateMask(c, self)); }
void OrLowState(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32));
}
bool AttachmentSays(X86Context& c, uint32_t self, uint32_t slot) {
  return WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, self, kSlotAttachment), slot) != 0;
}
bool IsHeroPowerObject(X86Context& c, uint32_t object) {
  return crt::kDynamicCast(c, object, 0, kGameObjectTypeRecord, kHeroPowerObjectTypeRecord, 0) != 0;
}

// A hit of `amount` on the object itself, through slot 29, with a hit record of its own.
void SelfHit(X86Context& c, uint32_t self, float amount) {
  // The handler still scales this amount by its stat factor, so it equals the damage taken only
  // while that factor is 1.
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(sizeof(math::HitRecord));
  math::kHitRecordConstruct(c, record, self);
  memory::StoreF32(record + offsetof(math::HitRecord, strength), amount);
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, record);
  math::kHitRecordDestroy(c, record);
}

// The last stage's pieces, one per part of the current group (six at most when the detail
// setting is low), pushed away from the hit.
void LastStagePieces(X86Context& c, uint32_t self, const PieceOptions& options) {
  const uint64_t parts = WorldSlot<uint64_t(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartSelectedMask);
  const bool thin = components::kGetByteSettingFraction(c) > kDamageDetailLimit();
  int32_t made = 0;
  for (int32_t i = 0; i < 64; ++i) {
    if (!(parts >> i & 1)) continue;
    // Counts pieces made, not bits scanned: a mask with parts 1, 3, 5, 7, 9, 11 and 13 gives
    // pieces for 1 to 11 and drops 13.
    if (thin && made == kMostLastStagePieces) break;
    const Vec3f p = WorldPosition(c, self);
    MakePiece(c, self, i, p.x, p.y, p.z, options);
    ++made;
  }
}

}  // namespace

// Scales the hit, offers it to the owned objects, then takes it from two separate counts: the
// exact hit points and the whole-number points of the current stage. The stage count alone decides
// breaking; the hit points are lowered but not tested here.
void WorldObject::LivingObjectStep(X86Context& c, uint32_t self, uint32_t record) {
  if (LowState(c, self) & kStateIgnoresHits) return;
  if (AttachmentSays(c, self, kAttachmentAttached)) return;
  // Runs before the parent test below, so a hit that a hanging object refuses still emits
  // particles.
  kWorldObjectEmitBreakParticles(c, self);
  const uint32_t hitter = core::kObjectHandleGet(c, record + offsetof(math::HitRecord, source));
  const uint32_t amountAt = record + offsetof(math::HitRecord, strength);
  // The scaled amount goes back into the record because the owned objects receive that record. The
  // local copy is taken before they do, so a later change to the record does not alter the damage.
  memory::StoreF32(amountAt, float(fpu::Round(c, memory::LoadF32(amountAt) * session::kGetCharacterStatByFixedKeys(c, hitter))));
  const float amount = memory::LoadF32(amountAt);
  // A hanging object refuses hits from its parent, and from any other object while its parent
  // handle is empty. A hit whose source is the object itself skips the test.
  if ((AttachmentSays(c, self, kAttachmentAttached) || AttachmentSays(c, self, kAttachmentHangs)) && hitter != self) {
    const uint32_t handle = WorldMember(c, WorldMember(c, self, kSlotAttachment), kAttachmentParentHandle);
    if (kDamageHandleIsFreeOrTargets(c, hitter, handle)) return;
  }
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WorldObject, ownedObjects), kOwnedHitSlot, record);
  const uint32_t points = WorldMember(c, self, kSlotHitPoints);
  const double current = WorldSlot<double(uint32_t)>(c, points, kValueCurrent);
  WorldSlot<void(uint32_t, float)>(c, points, kValueSetCurrent, float(fpu::Round(c, current - amount)));
  // The fraction is dropped here but not in the hit points: 3.9 takes 3 from the stage, and a hit
  // below 1 takes nothing from it.
  WorldObjectAt(self).stagePointsLeft = int16_t(WorldObjectAt(self).stagePointsLeft - WorldTruncate32(amount));
  // Zero counts as used up. With 10 left, 10 per stage and two stages, a hit of 35 leaves -25;
  // stage 1 adds 10 to make -15, and stage 2 ends the loop with -15 still stored. Adding the stage
  // points, not assigning them, carries the excess over.
  while (WorldObjectAt(self).stagePointsLeft <= 0) {
    AdvanceDamageStage(c, self, amount, hitter);
    if (WorldObjectAt(self).stage == WorldObjectAt(self).stageCount) {
      kSpawnDestructionDrop(c, self);
      // This value contains the kStateIgnoresHits bit, so while it stays set later hits return at
      // the top and bring no second drop.
      OrLowState(c, self, kStateDestroyed);
      WorldObjectAt(self).destroyed = 1;
      OrLowState(c, self, 0x10);
      break;
    }
    // A stage beyond the count (from a saved record) can never reach it: no stage is left
    // to take the points, so the loop ends here instead of running for ever.
    if (WorldObjectAt(self).stage > WorldObjectAt(self).stageCount) break;
    WorldObjectAt(self).stagePointsLeft = int16_t(WorldObjectAt(self).stagePointsLeft + WorldObjectAt(self).stagePoints);
  }
  kWorldObjectSprayPieces(c, self, amount, hitter);
  kWorldObjectScatterPieces(c, self, amount, hitter);
}
GUEST_ROUTINE(0xDBD5E, WorldObject::LivingObjectStep, Thiscall);

void WorldObject::AdvanceDamageStage(X86Context& c, uint32_t self, float amount, uint32_t hitter) {
  if (WorldObjectAt(self).stage >= WorldObjectAt(self).stageCount) return;
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  const uint32_t group = WorldSlot<uint32_t(uint32_t)>(c, part, kPartGroupWord);
  // Each stage selects the next part group: 0 becomes 1, 1 becomes 2, 4 becomes 8. This has to
  // come before LastStagePieces, which reads the parts selected by then.
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, group ? 2 * group : 1);

  PieceOptions options;
  options.velocity = PieceOptions::Velocity::kAwayFromHit;
  options.lastStage = true;
  if (hitter != 0 && !IsHeroPowerObject(c, hitter)) {
    guest::StackFrame frame(c);
    auto p = frame.New<Vec3f>();
    kWorldObjectEdgePointToward(c, self, hitter, p.address);
    options.hitPoint = *p;
    // With 0.5 per point, a base of 2 and a limit of 10, an amount of 2 pushes with 3, and 20
    // gives 12, cut to 10.
    const double push = fpu::Round(c, fpu::Round(c, double(amount) * kPushPerPoint()) + kPushBase());
    options.push = float(std::min(push, double(kPushLimit())));
    options.pushed = true;
  }
  ++WorldObjectAt(self).stage;
  if (WorldObjectAt(self).stage != WorldObjectAt(self).stageCount) {
    // SpawnReplacement remembers that it ran, so its call at the last stage does not place a
    // second one.
    if (WorldObjectAt(self).replaceOnStage) SpawnReplacement(c, self);
    return;
  }
  if (WorldObjectAt(self).burstStrength >= 1) {
    const Vec3f p = WorldPosition(c, self);
    kDamageSpawnEffectBurst(c, p.x, p.y, p.z, float(WorldObjectAt(self).burstStrength), 0, 0, 0, 0.0f);
  }
  double radius = fpu::Round(c, double(kRingPerRadius()) * WorldSlot<double(uint32_t)>(c, self, kSlotRadius));
  if (radius < kRingSmallest()) radius = kRingSmallest();
  if (radius > kRingLargest()) radius = kRingLargest();
  const Vec3f p = WorldPosition(c, self);
  const float floor = float(WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotRenderPart), kPartFloorHeight));
  const int16_t angle = int16_t(core::kNextRandom(c, self));
  mainloop::kAddRingAtAngle(c, p.x, p.y, floor, angle, float(radius), 15, 0, 0);
  kWorldObjectBreakOffLayer(c, self, 0);
  SpawnReplacement(c, self);
  PlayBreakSound(c, self);
  LastStagePieces(c, self, options);
}
GUEST_ROUTINE(0xDB7D8, WorldObject::AdvanceDamageStage, Thiscall);

// Spends the rest of the current stage through a self hit, except on the final stage: with two
// stages, stage 0 sends the hit and stage 1 emits particles instead. The replacement comes first,
// so the stage step caused by the hit finds it already spawned.
void WorldObject::Break(X86Context& c, uint32_t self, uint8_t flag) {
  SpawnReplacement(c, self);
  if (flag) kWorldObjectBreakOffLayer(c, self, 1);
  PlayBreakSound(c, self);
  if (WorldObjectAt(self).stage < WorldObjectAt(self).stageCount - 1)
    SelfHit(c, self, float(WorldObjectAt(self).stagePointsLeft));
  else
    kWorldObjectEmitBreakParticles(c, self);
}
GUEST_ROUTINE(0xDB750, WorldObject::Break, Thiscall);

void WorldObject::Shatter(X86Context& c, uint32_t self, uint32_t word) {
  kWorldObjectBreakOffLayer(c, self, word);
  kWorldObjectEmitBreakParticles(c, self);
}
GUEST_ROUTINE(0xDB7C1, WorldObject::Shatter, Thiscall);

void WorldObject::StruckBy(X86Context& c, uint32_t self, uint32_t flags, uint32_t other) {
  guest::StackFrame frame(c);
  const uint32_t strike = frame.Alloc(sizeof(RefRecord));
  effects::kRefRecordConstruct(c, strike, self, flags, other);
  memory::Ref<RefRecord>(strike).byte16 = WorldObjectAt(self).strikeFlag;
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WorldObject, motion), kMotionStrikeSlot, strike);
  // The motion member answers through the record's result; a hanging object goes on even when that
  // is 0.
  const bool proceed = memory::Ref<RefRecord>(strike).result != 0 || AttachmentSays(c, self, kAttachmentHangs);
  if (proceed) {
    bool stronger = false;
    if (other != 0) {
      const int32_t diff = WorldSlot<int32_t(uint32_t)>(c, self, 9) - WorldSlot<int32_t(uint32_t)>(c, other, 9);
      const int32_t own = mainloop::kTextDatabaseGetIntByKeys(c, kObjectTable, WorldObjectAt(self).base.name, kStrikeValueColumn);
      const uint32_t otherName = memory::Ref<core::GameObject>(other).name;
      int32_t theirs = 0;
      if (WorldHasCell(c, kObjectTable, otherName, kStrikeValueColumn))
        theirs = mainloop::kTextDatabaseGetIntByKeys(c, kObjectTable, otherName, kStrikeValueColumn);
      // The other object wins with the higher slot 9 value. On a tie it wins if this object has a
      // nonzero strike value and the other's is 0 or missing: values 1 and 0 break, 1 and 4 do
      // not.
      stronger = diff < 0 || (diff == 0 && own != 0 && theirs == 0);
    }
    bool breaks = !(flags & 2);
    // With bit 1 set, the other object must exist and either have bit 0 of its high state word
    // clear or be the stronger.
    if (!breaks) breaks = (other != 0 && !(uint32_t(core::kGetStateMask(c, other) >> 32) & 1)) || stronger;
    if (breaks) {
      const uint32_t points = WorldMember(c, self, kSlotHitPoints);
      // The maximum empties both stages. At a factor of 1, 45 gives 22 points a stage: 22 - 45 =
      // -23, the first stage lifts that to -1, and the second destroys the object.
      SelfHit(c, self, float(WorldSlot<double(uint32_t)>(c, points, kValueMaximum)));
      WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(WorldObject, attachment), kAttachmentStrike, strike);
    }
  }
  // Runs whether or not the object broke: the strike record lies in this stack frame, so its link
  // to the striker must be undone before the frame goes.
  math::kReleaseLinks(c, strike + offsetof(RefRecord, striker));
}
GUEST_ROUTINE(0xDB5E5, WorldObject::StruckBy, Thiscall);

void WorldObject::SpawnReplacement(X86Context& c, uint32_t self) {
  if (WorldObjectAt(self).replacementSpawned) return;
  // Set before the lookup, so an object without a replacement is not looked up again.
  WorldObjectAt(self).replacementSpawned = 1;
  const uint32_t name = WorldObjectAt(self).base.name;
  if (!WorldHasCell(c, kWorldObjectTable, name, kReplacementColumn)) return;
  const uint32_t replacement = mainloop::kFindByKeys(c, kWorldObjectTable, name, kReplacementColumn);
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  const Vec3f at = WorldObjectAt(self).placement;
  // The heading sum is 32 bits wide and not wrapped: F000 goes out as 13000 (hex).
  kWorldInvokeEventHook(c, replacement, at.x, at.y, at.z, int32_t(heading) + 0x4000, 0);
}
GUEST_ROUTINE(0xDB3A2, WorldObject::SpawnReplacement, Thiscall);

// No sound without a base name or when the name does not fit its buffer.
void WorldObject::PlayBreakSound(X86Context& c, uint32_t self) {
  if (WorldObjectAt(self).selfHits != 0) return;
  const uint32_t base = mainloop::kFindByKeys(c, kObjectTable, WorldObjectAt(self).base.name, kBreakSoundColumn);
  if (base == 0) return;
  const int32_t surface = WorldSlot<int32_t(uint32_t)>(c, self, 13);
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kBreakSoundCapacity);
  // The capacity includes the terminator, so at most 127 characters fit; a longer name is logged
  // and dropped, not cut short.
  if (!WorldFormat(c, name, kBreakSoundCapacity, kBreakSoundFormat, base, surface)) {
    WorldLogRefusedText("break sound", base);
    return;
  }
  const uint32_t item = core::FindExpectedSample(c, "objects", kBreakSoundPack, name);
  const Vec3f p = WorldPosition(c, self);
  audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
}
GUEST_ROUTINE(0xDB443, WorldObject::PlayBreakSound, Thiscall);

}  // namespace world
