// NpcType02's ring waves: after a start delay up to seven rings of particles grow one after
// another from a hand, warning each player as a ring comes near and hurting the hero once as it
// sweeps past, unless the hero stands high enough above the character.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN2ScriptRings = 0x1C86AC;
constexpr uint32_t kN2RingPackWord = 0x1E6678;
constexpr uint32_t kN2RingSoundWord = 0x1E6674;
constexpr uint32_t kN2RingParticles = 0x453E40;
// The two flag tables hold two bytes per ring, so the 14 cleared at the start of the state is tied
// to this count.
constexpr int32_t kN2Rings = 7;
constexpr int32_t kN2RingSoundClock = 15;
constexpr int32_t kN2RingLaunchClock = 40;
constexpr int32_t kN2RingParticlesPerFrame = 100;

float& N2WaveRadius(int32_t i) { return memory::Ref<float>(NpcType02WaveRadius + 4 * uint32_t(i)); }
// Ring 3 and player 1 give byte 7 of the table.
uint32_t N2WaveFlag(uint32_t table, int32_t ring, int32_t player) { return table + 2 * uint32_t(ring) + uint32_t(player); }

void N2RingSweep(X86Context& c, uint32_t self, uint32_t hero) {
  const math::Vec3f own = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
  const math::Vec3f h = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition));
  // A hero at or above the character's height plus the margin is missed by the ring.
  if (!(fpu::Round(c, double(own.z) + N1F<0x1B49F4>()) > h.z)) return;
  if ((uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0) return;
  components::kRequestState(c, hero, 2);
  mainloop::kApplyDamage(c, hero, self, N1F<0x1C83CC>(), N1F<0x1C83C4>(), 0, 0, 0, 0, 0);
  guest::StackFrame frame(c);
  // The z part is zero, so the push stays level however the two heights differ.
  auto k = frame.New<math::Vec3f>();
  *k = {float(fpu::Round(c, double(h.x) - own.x)), float(fpu::Round(c, double(h.y) - own.y)), 0.0f};
  math::kVec3fNormalize(c, k.address, k.address);
  // The same value is also an argument of kApplyDamage above, so changing it alters both the
  // damage call and the length of the push.
  const double push = N1F<0x1C83C4>();
  *k = {float(fpu::Round(c, k->x * push)), float(fpu::Round(c, k->y * push)), float(fpu::Round(c, k->z * push))};
  components::kAttachTypedComponentD(c, hero, 30, k.address, 0, 0, 1);
  kN1AttachSegmentDamage(c, hero, 0.0f, 60, 0.0f, 255, 100, 120);
}

}  // namespace

// The clock, ring count, radii, flags and centre live at fixed guest addresses and not in the
// object, so they last from call to call and have to be reset at the start of each run of the
// state.
void NpcType02::StateRingWaves(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  // The delay is chosen on the first call alone and read on all later ones: 5 after state 1,
  // otherwise 120.
  if (t == 1) N2(self).state4Delay = N2(self).previousState == 1 ? 5 : 120;
  if (t < N2(self).state4Delay) return;
  if ((NpcType02WaveCentreGuard.Get() & 1) == 0) {
    NpcType02WaveCentreGuard = uint8_t(NpcType02WaveCentreGuard.Get() | 1);
    memory::Ref<math::Vec3f>(NpcType02WaveCentre) = {0.0f, 0.0f, 0.0f};
  }
  NpcType02WaveClock = NpcType02WaveClock.Get() + 1;
  // The clock is raised before this reset, so it reads 1 on the next call. With a delay of 5 the
  // sound comes at timer 20 and the first ring at timer 45.
  if (t == N2(self).state4Delay) {
    kCharacterStartNamedScript(c, self, kN2ScriptRings);
    // The count is really the index of the newest ring: -1 means none, and the first launch makes
    // it 0.
    NpcType02WaveRingCount = -1;
    NpcType02WaveClock = 0;
    for (int32_t i = 0; i < kN2Rings; ++i) N2WaveRadius(i) = 0.0f;
    memory::FillGuest(NpcType02WaveWarned, 0, 14);
    memory::FillGuest(NpcType02WaveSwept, 0, 14);
    return;
  }
  if (NpcType02WaveClock.Get() == kN2RingSoundClock) {
    const uint32_t sound = core::FindExpectedSample(c, "characters", memory::Load32(kN2RingPackWord), memory::Load32(kN2RingSoundWord));
    script::kPlaySound(c, sound, self, 1.0f);
  }
  if (NpcType02WaveClock.Get() == kN2RingLaunchClock) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    // One centre is enough for all rings, because a new launch waits until the newest ring has
    // stopped growing and no longer emits particles.
    memory::Ref<math::Vec3f>(NpcType02WaveCentre) = NpcType02NodePoint(c, self, 0, p);
    NpcType02WaveRingCount = NpcType02WaveRingCount.Get() + 1;
  }
  const float full = N1F<0x1B4A54>();
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  for (int32_t i = 0; i <= NpcType02WaveRingCount.Get() && i < kN2Rings; ++i) {
    // A ring at full size keeps its radius and emits nothing more, but the player checks below
    // still run for it.
    if (N2WaveRadius(i) < full) {
      N2WaveRadius(i) = float(fpu::Round(c, double(N2WaveRadius(i)) + N1F<0x1B4FD4>()));
      const double r = N2WaveRadius(i);
      const math::Vec3f centre = memory::Ref<math::Vec3f>(NpcType02WaveCentre);
      for (int32_t k = 0; k < kN2RingParticlesPerFrame; ++k) {
        // The remainder keeps the 16-bit angle within 0 to 65533.
        const int32_t a = int32_t(uint32_t(uint16_t(core::kNextRandom(c, self))) % 0xFFFE);
        const double cs = math::kCosAngle16(c, a);
        const double sn = math::kSinAngle16(c, a);
        *point = {float(fpu::Round(c, fpu::Round(c, cs * r) + centre.x)),
                  float(fpu::Round(c, fpu::Round(c, sn * r) + centre.y)),
                  float(fpu::Round(c, fpu::Round(c, fpu::Round(c, r * N1F<0x1B3D48>()) + centre.z) + N1F<0x1B4FE8>()))};
        script::kEmit(c, kN2RingParticles, point.address, kNpcZeroVector, 0.0f);
      }
    }
    for (int32_t p = 0; p < 2; ++p) {
      // Measured from the character's present place, while the particles are drawn around the
      // centre stored at launch.
      const double d = world::kDistanceToPlayerHero(c, self, p);
      const double r = N2WaveRadius(i);
      const uint32_t warned = N2WaveFlag(NpcType02WaveWarned, i, p);
      if (d < fpu::Round(c, r + N1F<0x1B4948>()) && memory::Load8(warned) == 0 && platform::kIsPlayerSlotAiDriven(c, p) != 0) {
        const uint32_t session = PlayerSession(uint32_t(p));
        if (CharSlot<uint32_t(uint32_t)>(c, session, 14) != 0) {
          // Marked only when the session's slot 14 answers non-zero; otherwise the warning is
          // tried again on the next call.
          memory::Store8(warned, 1);
          CharSlot<void(uint32_t, uint32_t)>(c, session, 8, 0u);
        }
      }
      const uint32_t swept = N2WaveFlag(NpcType02WaveSwept, i, p);
      const uint32_t hero = PlayerHero(uint32_t(p));
      // A player without a hero is never swept.
      if (r > d && memory::Load8(swept) == 0 && hero != 0) {
        // Marked before the height and state tests in N2RingSweep, so a hero who escapes a ring by
        // standing high is not hit by that ring later.
        memory::Store8(swept, 1);
        N2RingSweep(c, self, hero);
      }
    }
  }
  // Without this exit the restart at the end would be repeated on each call while the newest ring
  // is full, holding the clock at zero so that no further ring is launched.
  if (NpcType02WaveClock.Get() <= kN2RingLaunchClock) return;
  // Fewer than one ring is taken as one.
  const int32_t last = N2(self).state4Param < 1 ? 0 : N2(self).state4Param - 1;
  // A state4Param of 3 makes this index 2, so the state ends when the third ring is full. A ring
  // not yet launched has radius 0 and cannot end it.
  if (N2WaveRadius(last) >= full) {
    if (N2(self).previousState == 1) {
      EnterState1(self, 0);
    } else {
      EnterState7(self, 1);
    }
  } else if (NpcType02WaveRingCount.Get() >= 0 && N2WaveRadius(NpcType02WaveRingCount.Get()) >= full) {
    kCharacterStartNamedScript(c, self, kN2ScriptRings);
    // Starts the count to the next launch again, so the sound plays at 15 and the next ring
    // appears at 40.
    NpcType02WaveClock = 0;
  }
}

}  // namespace characters
