// SummonCircle's object: construction and teardown, the per-frame update shared by every
// mode (activation, mode step with its loop sound, glow), the draw override, hits and the
// state record.

#include "title/characters/summon_circle.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/characters/character_calls.h"
#include "title/components/object_vtable.h"
#include "title/libs/entries.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// The mode steps and effects reached through their entries.
constexpr Entry<kSummonCircleEmitModelSparklesAt, Thiscall, void(uint32_t self)> kSummonEmitModelSparkles;
constexpr Entry<kSummonCircleUpdateGatherAt, Thiscall, void(uint32_t self)> kSummonUpdateGather;
constexpr Entry<kSummonCircleUpdateMinionWaveAt, Thiscall, void(uint32_t self)> kSummonUpdateMinionWave;
constexpr Entry<kSummonCircleUpdateTwinBeamsAt, Thiscall, void(uint32_t self)> kSummonUpdateTwinBeams;
constexpr Entry<kSummonCircleUpdateVortexAt, Thiscall, void(uint32_t self)> kSummonUpdateVortex;
constexpr Entry<kSummonCircleUpdateSpawnerAt, Thiscall, void(uint32_t self)> kSummonUpdateSpawner;

constexpr uint32_t kSummonEmptyName = 0x1BA3D0;
constexpr int32_t kSummonActivationRadius = 600;
// 0x3200 contains the 0x200 of kSummonOutOfIndex, the bit LoadState passes in the opposite mask
// position for a spawner.
constexpr uint32_t kSummonStateLow = 0x3200, kSummonStateHigh = 0x10;
constexpr uint32_t kSummonOutOfIndex = 0x200;
constexpr uint32_t kSummonDrawColour = 0x64C84646;
// Slots of the vital statistics (MemberG) the class calls.
constexpr uint32_t kSummonVitalsCurrent = 9;
constexpr uint32_t kSummonVitalsSetCurrent = 10;

SummonCircle& Circle(uint32_t self) { return memory::Ref<SummonCircle>(self); }

// The object serves twice, to find the slot and as the call's first argument, so Sig must list
// self first although callers leave it out of args.
template <class Sig, class... A>
auto SummonSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}
uint32_t SummonMember(X86Context& c, uint32_t object, uint32_t slot) {
  return SummonSlot<uint32_t(uint32_t)>(c, object, slot);
}
// Returns the sound's handle. The appear and vanish sounds drop it, while RunMode keeps it so that
// Destroy can stop the loop.
int32_t PlayCircleSound(X86Context& c, uint32_t name, uint32_t emitter) {
  return script::kPlaySound(c, core::FindExpectedSample(c, "characters", kSummonCircleSoundPack, name), emitter, 1.0f);
}

// This and the vitals getter answer with the address of a member embedded in the circle (+120 and
// +88), so the result is valid only as long as the circle is.
uint32_t SummonCircleRenderPart(uint32_t self) { return self + offsetof(SummonCircle, renderPart); }
uint32_t SummonCircleVitals(uint32_t self) { return self + offsetof(SummonCircle, vitals); }

const dispatch::OwnedVtable kSummonCircleTable = components::GameObjectTable(
    "SummonCircle",
    {{core::kSlotDelete, &guest::Thunk<&SummonCircle::DeletingDestructor, Thiscall>},
     {core::kSlotUpdate, &guest::Thunk<&SummonCircle::UpdateFrame, Thiscall>},
     {core::kSlotDraw, &guest::Thunk<&SummonCircle::Draw, Thiscall>},
     {core::kSlotLoadExtra, &guest::Thunk<&SummonCircle::LoadState, Thiscall>},
     {core::kSlotWriteState, &guest::Thunk<&SummonCircle::SaveState, Thiscall>},
     {kCharSlotHit, &guest::Thunk<&SummonCircle::OnHit, Thiscall>},
     {world::kSlotRenderPart, &guest::Thunk<&SummonCircleRenderPart, Thiscall>},
     {world::kSlotHitPoints, &guest::Thunk<&SummonCircleVitals, Thiscall>}});

}  // namespace

uint32_t SummonCircleVtable() { return kSummonCircleTable.address(); }

uint32_t SummonCircle::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                 int32_t /*heading: the creator turns the circle afterwards*/, uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  // Set after the base constructor and before the first slot call, so that the render part lookup
  // further down reaches this class's own getter.
  Circle(self).base.vtable = SummonCircleVtable();
  world::kMemberGConstruct(c, self + offsetof(SummonCircle, vitals));
  mainloop::kMemberAConstruct(c, self + offsetof(SummonCircle, renderPart));
  SummonCircle& s = Circle(self);
  s.glow.next = 0;
  s.glow.prev = 0;
  s.glowFade = 0.0f;
  s.mode = kSummonGather;
  s.countdown = -1;
  // Not 0, because in gather mode a spawnCount of 0 marks a timed run.
  s.spawnCount = -1;
  s.waitFrames = 0;
  math::kObjectHandleInit(c, self + offsetof(SummonCircle, linkedObject));
  Circle(self).sparklesOff = 0;
  Circle(self).phaseSummon = 0;
  Circle(self).loopSoundPending = 1;
  Circle(self).loopSound = -1;
  Circle(self).children = 0;
  core::kEnterListState10(c, self);
  const uint32_t defName = Circle(self).base.name;
  // The comparison ignores case. A circle whose name equals kSummonEmptyName skips all three
  // definition reads and keeps what the constructors gave it.
  if (crt::kStricmp(c, defName, kSummonEmptyName) != 0) {
    components::kReadDefinitionProperties(c, self, defName);
    world::kReadDefinitionBehaviour(c, self, defName);
    world::kReadDefinitionValuePair(c, self, defName);
  }
  CharChangeMask(c, self, kSummonStateLow, 0, kSummonStateHigh, 0);
  const uint32_t part = SummonMember(c, self, world::kSlotRenderPart);
  const uint32_t flags = SummonSlot<uint32_t(uint32_t)>(c, part, world::kPartShadowFlags);
  // The flags are read first and written back with bit 0 added, so the part's other flags survive:
  // 6 becomes 7.
  SummonSlot<void(uint32_t, uint32_t)>(c, part, world::kPartSetShadowFlags, flags | 1u);
  PlayCircleSound(c, kSummonCircleAppearSound, self);
  return self;
}
GUEST_ROUTINE(kSummonCircleConstructAt, SummonCircle::Construct, Thiscall);

void SummonCircle::Destroy(X86Context& c, uint32_t self) {
  // Puts the class's own table back, so a slot call made during teardown resolves to
  // SummonCircle's routines.
  Circle(self).base.vtable = SummonCircleVtable();
  core::kUnlinkListNode(c, self + offsetof(SummonCircle, glow));
  // loopSound is still -1 here if no loop was ever started.
  script::kStopSound(c, Circle(self).loopSound);
  PlayCircleSound(c, kSummonCircleVanishSound, 0);
  // Members go in the reverse of their layout: children at +260, linkedObject at +248, glow at
  // +168, renderPart at +120, and the base object last.
  math::kReleaseLinks(c, self + offsetof(SummonCircle, children));
  math::kReleaseLinks(c, self + offsetof(SummonCircle, linkedObject));
  core::kListNodeUnlink(c, self + offsetof(SummonCircle, glow));
  mainloop::kMemberADestroy(c, self + offsetof(SummonCircle, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kSummonCircleDestroyAt, SummonCircle::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed as well; without it the circle is destroyed in
// place. The returned address is only a value once the memory has been freed.
uint32_t SummonCircle::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kSummonCircleDeletingDestructorAt, SummonCircle::DeletingDestructor, Thiscall);

void SummonCircle::UpdateFrame(X86Context& c, uint32_t self) {
  // Only a spawner depends on the distance check; the other modes run wherever the circle is. When
  // the check fails, the whole frame is skipped: sparkles, mode step, loop sound and glow.
  if (Circle(self).mode == kSummonSpawner &&
      !core::kUpdateActivationByDistance(c, self, kSummonActivationRadius))
    return;
  if (Circle(self).sparklesOff == 0) kSummonEmitModelSparkles(c, self);
  RunMode(c, self);
  DrawGlow(c, self);
}
GUEST_ROUTINE(kSummonCircleUpdateFrameAt, SummonCircle::UpdateFrame, Thiscall);

void SummonCircle::RunMode(X86Context& c, uint32_t self) {
  // The sound goes with the mode the step starts in; a mode change inside the step keeps it.
  uint32_t sound = 0;
  switch (Circle(self).mode) {
    case kSummonGather:
      kSummonUpdateGather(c, self);
      sound = kSummonCircleLoopSound;
      break;
    case kSummonMinionWave:
      kSummonUpdateMinionWave(c, self);
      sound = kSummonCircleLoopSound;
      break;
    case kSummonTwinBeams:
      kSummonUpdateTwinBeams(c, self);
      sound = kSummonCircleBeamLoopSound;
      break;
    case kSummonVortex:
      kSummonUpdateVortex(c, self);
      sound = kSummonCircleVortexLoopSound;
      break;
    case kSummonSpawner:
      kSummonUpdateSpawner(c, self);
      sound = kSummonCircleLoopSound;
      break;
    // A mode outside 0 to 4 runs no step and leaves sound at 0, so the pending loop sound is not
    // used up.
    default:
      break;
  }
  // The loop starts once, on the first step that has a sound. Clearing the flag keeps later frames
  // from stacking more loops, and a circle that goes from twin beams to a minion wave keeps the
  // beam loop unless the flag is set again.
  if (Circle(self).loopSoundPending != 0 && sound != 0) {
    const int32_t handle = PlayCircleSound(c, sound, self);
    Circle(self).loopSound = handle;
    script::kHoldSound(c, handle);
    Circle(self).loopSoundPending = 0;
  }
}
GUEST_ROUTINE(kSummonCircleRunModeAt, SummonCircle::RunMode, Thiscall);

void SummonCircle::DrawGlow(X86Context& c, uint32_t self) {
  // The fade grows before it is used, so the first frame already shows 0.03 of the glow. After 33
  // frames it is near 0.99, and the 34th would give 1.02 and is clamped to 1.0.
  if (Circle(self).glowFade < 1.0f) {
    const double sum = fpu::Round(c, double(Circle(self).glowFade) + double(kSummonCircleFadeStep()));
    Circle(self).glowFade = sum > 1.0 ? 1.0f : float(sum);
  }
  math::Vec3f centre = world::WorldPosition(c, self);
  const double height = SummonSlot<double(uint32_t)>(c, self, core::kSlotHeight);
  // Lifts the centre by half the height: z 10 with height 4 gives 12. Each intermediate result is
  // rounded on its own, here and below, so merging the steps could change the last bits.
  centre.z = float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(kRoundingHalf()) * height)));
  const double radius = SummonSlot<double(uint32_t)>(c, self, core::kSlotRadius);
  const float size = float(fpu::Round(c, double(kSummonCircleGlowSize()) * radius));
  const double fade = Circle(self).glowFade;
  // The factors are scaled by the fade and then truncated: at 0.03, 255, 160 and 96 give 7, 4 and
  // 2. The first result fills two of the arguments below.
  const int32_t c1 = fpu::Truncate(fpu::Round(c, double(kSummonCircleGlowColour1()) * fade));
  const int32_t c2 = fpu::Truncate(fpu::Round(c, double(kSummonCircleGlowColour2()) * fade));
  const int32_t c3 = fpu::Truncate(fpu::Round(c, double(kSummonCircleGlowColour3()) * fade));
  scene::kGridNodeRefresh(c, self + offsetof(SummonCircle, glow), centre.x, centre.y, centre.z, size, 0.0f, int16_t(c1),
                        int16_t(c1), int16_t(c2), uint32_t(c3), uint8_t(0));
}
GUEST_ROUTINE(kSummonCircleDrawGlowAt, SummonCircle::DrawGlow, Thiscall);

void SummonCircle::EndMode(X86Context& c, uint32_t self) {
  SummonCircle& s = Circle(self);
  // With phaseSummon set the circle lives on as a minion wave, its countdown and spawnCount back
  // at -1 so that the wave starts afresh. The flag is not cleared here, so while it stays set the
  // next EndMode starts another wave instead of retiring the circle.
  if (s.phaseSummon != 0) {
    s.countdown = -1;
    s.spawnCount = -1;
    s.mode = kSummonMinionWave;
  } else {
    core::kGameObjectRetire(c, self);
  }
}
GUEST_ROUTINE(kSummonCircleEndModeAt, SummonCircle::EndMode, Thiscall);

void SummonCircle::Draw(X86Context& c, uint32_t self) {
  const uint32_t part = SummonMember(c, self, world::kSlotRenderPart);
  // The colour is set even when sparklesOff then ends the draw, so the part has it whether or not
  // the model is shown.
  SummonSlot<void(uint32_t, uint32_t)>(c, part, world::kPartSetColourA, kSummonDrawColour);
  if (Circle(self).sparklesOff != 0) return;
  const uint32_t list = SummonMember(c, self, world::kSlotComponents);
  SummonSlot<void(uint32_t)>(c, list, 6u);  // the list's draw step
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
}
GUEST_ROUTINE(kSummonCircleDrawAt, SummonCircle::Draw, Thiscall);

void SummonCircle::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  // Only a spawner can be hurt; in the other modes a hit changes nothing.
  if (Circle(self).mode != kSummonSpawner) return;
  const uint32_t vitals = SummonMember(c, self, world::kSlotHitPoints);
  const double current = SummonSlot<double(uint32_t)>(c, vitals, kSummonVitalsCurrent);
  // The damage is the float at +8 of the hit record. Health 20 with damage 20 gives 0 and retires
  // the circle, and health 5 with damage 8 stores -3, as nothing here clamps it.
  const double health = fpu::Round(c, current - double(memory::LoadF32(hit + 8)));
  // Exactly 0 is enough to end the spawner.
  if (health <= 0.0) core::kGameObjectRetire(c, self);
  // This runs after a retirement too, so kGameObjectRetire must leave the circle's memory and
  // table usable until the hit returns.
  const uint32_t vitals2 = SummonMember(c, self, world::kSlotHitPoints);
  SummonSlot<void(uint32_t, float)>(c, vitals2, kSummonVitalsSetCurrent, float(health));
}
GUEST_ROUTINE(kSummonCircleOnHitAt, SummonCircle::OnHit, Thiscall);

uint32_t SummonCircle::SaveState(X86Context& c, uint32_t self, uint32_t record) {
  // Only mode and health are recorded. countdown, spawnCount and phaseSummon are not, so a loaded
  // circle keeps the values it already holds, which are -1, -1 and 0 straight after construction.
  memory::Ref<SummonCircleState>(record).mode = Circle(self).mode;
  const uint32_t vitals = SummonMember(c, self, world::kSlotHitPoints);
  memory::Ref<SummonCircleState>(record).health = float(SummonSlot<double(uint32_t)>(c, vitals, kSummonVitalsCurrent));
  return sizeof(SummonCircleState);
}
GUEST_ROUTINE(kSummonCircleSaveStateAt, SummonCircle::SaveState, Thiscall);

uint32_t SummonCircle::LoadState(X86Context& c, uint32_t self, uint32_t record) {
  // The record is copied whole before any call is made. The returned size has to match
  // SaveState's, 8 bytes for both.
  const SummonCircleState saved = memory::Ref<SummonCircleState>(record);
  Circle(self).mode = saved.mode;
  const uint32_t vitals = SummonMember(c, self, world::kSlotHitPoints);
  SummonSlot<void(uint32_t, float)>(c, vitals, kSummonVitalsSetCurrent, saved.health);
  // The constructor passed 0x200 for every circle; a loaded spawner passes it in the opposite mask
  // position, and circles in other modes keep their mask.
  if (saved.mode == kSummonSpawner) CharChangeMask(c, self, 0, kSummonOutOfIndex, 0, 0);
  return sizeof(SummonCircleState);
}
GUEST_ROUTINE(kSummonCircleLoadStateAt, SummonCircle::LoadState, Thiscall);

}  // namespace characters
