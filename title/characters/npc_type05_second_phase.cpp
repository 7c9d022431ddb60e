// NpcType05's second phase (state 9): the walk home, the shock wave, the first prop's rise with
// its rubble, the ring of six summoned objects, the repeated drain beams and the one segment
// effect.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN5PhaseScriptHome = 0x1C8ED8;
constexpr uint32_t kN5PhaseScriptBeamUp = 0x1C8EC0;
constexpr uint32_t kN5PhaseScriptBeam = 0x1C8D40;
constexpr uint32_t kN5PhaseScriptIdle = 0x1C7E50;
constexpr uint32_t kN5PhaseRiseAnimation = 0x1C8DC8;
// The three item words are addresses whose contents name the sample; they are loaded each time a
// sound is played.
constexpr uint32_t kN5PhaseRoarItemWord = 0x1E676C;
constexpr uint32_t kN5PhaseDrainItemWord = 0x1E6764;
constexpr uint32_t kN5PhaseBeamEndItemWord = 0x1E6768;
constexpr uint32_t kN5PhaseSegmentA = 0x1C8EB0, kN5PhaseSegmentB = 0x1C8EB8;
constexpr uint32_t kN5PhaseRingName = 0x1C8D1C;
constexpr uint32_t kN5PhaseRubbleSize = 568;
constexpr uint32_t kN5PhaseTargetStatusSlot = 8;

// A result of 0 means nothing was spawned, and the caller has to check for it.
inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kN5PhaseInvokeEventHook;

// Keeps the low 16 bits of the draw, giving 0 to 65535.
uint32_t N5PhaseR16(X86Context& c, uint32_t self) { return uint16_t(core::kNextRandom(c, self)); }

void N5PhaseSound(X86Context& c, uint32_t self, uint32_t word) {
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(word));
  script::kPlaySound(c, item, self, 1.0f);
}

// Fifteen pieces of rubble thrown up around the character; a piece that cannot be allocated is
// left out.
void N5PhaseRubble(X86Context& c, uint32_t self) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  for (int i = 0; i < 15; ++i) {
    uint32_t a = N5PhaseR16(c, self);
    // Folds the two highest draws back to 0 and 1, so the angle stays within 0 to 0xFFFD.
    if (a >= 0xFFFE) a -= 0xFFFE;
    const double r = N3F<0x1B83D4>();
    const double k = float(math::kCosAngle16(c, int32_t(a)));
    const double s = float(math::kSinAngle16(c, int32_t(a)));
    const float x = float(fpu::Round(c, p.x + fpu::Round(c, k * r)));
    const float y = float(fpu::Round(c, p.y + fpu::Round(c, s * r)));
    const float z = float(fpu::Round(c, p.z + N3F<0x1B3E48>()));
    uint32_t piece = core::kOperatorNew(c, kN5PhaseRubbleSize);
    // Leaving here also skips the draw for the kind, so a failed piece uses one random number
    // where a built one uses two.
    if (piece == 0) continue;
    // The low two bits plus one give a kind from 1 to 4.
    const int32_t kind = int32_t(core::kNextRandom(c, self) & 3) + 1;
    piece = components::kConstructPreset(c, piece, x, y, z, kind);
    components::kUpdateTransform(c, piece, 0x20050);
    pack_slots::kActivateWithByte(c, piece, 90);
    memory::Store8(piece + 309, memory::Load8(piece + 309) | 4);
    memory::Store8(piece + 387, 1);
  }
}

// The prop rises under the character.
void N5PhaseRaiseProp(X86Context& c, uint32_t self, uint32_t prop) {
  world::kPlayAnimation(c, prop, kN5PhaseRiseAnimation, 0x1004);
  // The prop is moved to where the character stands at this moment; it is not attached to it.
  CharSlot<void(uint32_t, uint32_t)>(c, prop, kCharSlotSetPosition, CharMember(c, self, kCharSlotPosition));
  memory::Store8(prop + 328, 1);
  memory::Store32(prop + 324, memory::Load32(0x1B3D70));
  memory::Store8(prop + 330, 0);
  CharChangeMask(c, prop, 0, 0x200, 0, 0);
}

// beamFrames has two uses: with beamOn clear it counts a pause down, with beamOn set it counts the
// beam up. The beam starts when the pause passes below zero, so a pause of 67 takes 68 near
// frames.
void N5PhaseBeamCycle(X86Context& c, uint32_t self) {
  const double d = DistanceToPlayerHero(c, self, 3);
  // The pause runs only while the hero is within range; otherwise the count is left as it is.
  if (d < N3F<0x1B478C>() && N5(self).beamOn == 0) {
    N5(self).beamFrames -= 1;
    if (N5(self).beamFrames < 0) {
      // Back from -1 to 0, so that the increment below makes this same frame number 1 of the
      // wind-up. A start on frame 76 therefore first drains on frame 112.
      N5(self).beamFrames = 0;
      CharacterStartNamedScript(c, self, kN5PhaseScriptBeamUp);
      N5(self).beamOn = 1;
    }
  }
  if (N5(self).beamOn == 0) return;
  N5(self).beamFrames += 1;
  // The wind-up returns before the distance test, so a hero walking away cannot cut it short.
  if (N5(self).beamFrames <= 36) return;
  if (N5(self).beamFrames == 37) {
    CharacterStartNamedScript(c, self, kN5PhaseScriptBeam);
    if (N5(self).drainSound == -1) {
      const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5PhaseDrainItemWord));
      N5(self).drainSound = script::kPlaySound(c, item, self, 1.0f);
      script::kHoldSound(c, N5(self).drainSound);
    }
  }
  // Draining before the end test means that count 181 still drains: counts 37 to 181 make 145 beam
  // frames.
  kDrainBeam(c, self);
  if (N5(self).beamFrames > 180 || d > N3F<0x1B49E8>()) {
    CharacterStartNamedScript(c, self, kN5PhaseScriptIdle);
    N5(self).beamOn = 0;
    // The next pause is 60 to 119 frames; a draw of 7 gives 67.
    N5(self).beamFrames = int32_t(N5PhaseR16(c, self) % 60) + 60;
    if (N5(self).drainSound != -1) script::kStopSound(c, N5(self).drainSound);
    N5PhaseSound(c, self, kN5PhaseBeamEndItemWord);
  }
}

}  // namespace

// Until atHome is set only the walk runs. After that stateFrames acts as a timeline: damage at 45,
// prop and rubble at 60, ring at 75, beams from 76, sound at 90.
void NpcType05::RunState9(X86Context& c, uint32_t self) {
  if (N5(self).atHome == 0) {
    const double d = CharacterDistanceToTarget(c, self);
    const uint32_t channel = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsTarget);
    const uint16_t s = CharSlot<uint16_t(uint32_t)>(c, channel, kN5PhaseTargetStatusSlot);
    // The walk ends on either sign: the channel's 0x100 status bit or a distance under the
    // threshold. Otherwise the move is requested again on each update.
    if ((s & 0x100) == 0 && !(d < N3F<0x1B3E48>())) {
      CharacterGoToPoint(c, self, N5Field(self, N5(self).home), N3F<0x1B58D8>());
      return;
    }
    CharacterSetTargetPlayer(c, self, 3);
    // Walking frames are discarded, so the timeline starts at 1 in this same update, before the
    // count is copied below.
    N5(self).stateFrames = 1;
    N5(self).atHome = 1;
  }
  const int32_t frames = N5(self).stateFrames;
  if (frames == 1) CharacterSetAIFlag400000(c, self);
  if (frames == 2) CharacterStartNamedScript(c, self, kN5PhaseScriptHome);
  if (frames == 45 && N5(self).firstProp != 0) {
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero == 0) continue;
      if (!(DistanceToPlayerHero(c, self, int32_t(i)) < N3F<0x1B5928>())) continue;
      // Heroes with this state bit are left out of the wave, as are empty hero slots and heroes
      // out of range.
      if ((uint32_t(core::kGetStateMask(c, hero)) & 0x800000) != 0) continue;
      mainloop::kApplyDamage(c, hero, self, N3F<0x1B49F4>(), N3F<0x1B49F4>(), 0x40000020, 0, 0, 0, 0);
    }
  }
  if (frames == 60) {
    if (N5(self).firstProp != 0) N5PhaseRaiseProp(c, self, N5(self).firstProp);
    N5PhaseRubble(c, self);
  }
  if (frames == 90) N5PhaseSound(c, self, kN5PhaseRoarItemWord);
  if (frames == 75 && N5(self).timerPhaseStart == 0) SpawnRingObjects(c, self);
  if (frames > 75) N5PhaseBeamCycle(c, self);
  // A lower bound and not an exact frame, so the effect can wait for a sweep to finish; the done
  // flag then keeps it from repeating.
  if (N5(self).stateFrames > 600 && N5(self).segmentEffectDone == 0 && N5(self).sweepActive == 0) {
    N5(self).segmentEffectDone = 1;
    components::kAddSecondary(c, components::kGetSegmentEffectManager(c), 0, kN5PhaseSegmentA, kN5PhaseSegmentB, 4, ~0u);
  }
}
GUEST_ROUTINE(0x11EE0F, NpcType05::RunState9, guest::Thiscall);

// Places six objects around home, not around the character's current position. Each ring point is
// first passed through a free-spot query, and the object is spawned at the point that query
// leaves.
void NpcType05::SpawnRingObjects(X86Context& c, uint32_t self) {
  for (int32_t k = 0; k < 6; ++k) {
    // Steps of 10922 give angles from 0 to 54610, about a sixth of the 16-bit range apart.
    const int32_t a = 10922 * k;
    const math::Vec3f h = N5(self).home;
    const double r = N3F<0x1B4F3C>();
    const float x = float(fpu::Round(c, h.x + fpu::Round(c, r * float(math::kCosAngle16(c, a)))));
    const float y = float(fpu::Round(c, h.y + fpu::Round(c, r * float(math::kSinAngle16(c, a)))));
    math::Vec3f q{};
    {
      // The result starts at the ring point, so that a query that hits nothing leaves it there.
      guest::StackFrame frame(c);
      const uint32_t result = frame.Alloc(12);
      const uint32_t hit = frame.Alloc(4);
      memory::Ref<math::Vec3f>(result) = {x, y, h.z};
      core::kFindFreeSpotNear(c, result, x, y, h.z, 24, 24, hit, 0);
      q = memory::Ref<math::Vec3f>(result);
    }
    const uint32_t seed = core::kNextRandom(c, self);
    const uint32_t j = kN5PhaseInvokeEventHook(c, kN5PhaseRingName, q.x, q.y, q.z, int32_t(seed), 0);
    // One failed spawn skips only its own setup; the remaining ring points are still tried.
    if (j == 0) continue;
    CharChangeMask(c, j, 0, 0, 0x800, 0);
    CharSlot<void(uint32_t, float)>(c, j, 14, 0.0f);
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, j, kCharSlotRender), 10, 0x80C0C0C0u);
    components::kAttachTypedComponentC(c, j, 0, 1.0f, 15, 0);
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, CharMember(c, j, kCharSlotParts), kPartsGoal), 6, 0xFFFE);
    // Keeps the low two bits of the byte, clears the others and sets 0x40.
    memory::Store8(j + 70, uint8_t((memory::Load8(j + 70) & 3) | 0x40));
  }
}
GUEST_ROUTINE(0x11BCD3, NpcType05::SpawnRingObjects, guest::Thiscall);

}  // namespace characters
