// NpcType02's ground wave (a ring growing around it that hurts and pushes each hero once, with
// sparks hanging from its hands) and its beam states: two bars along its heading, repeated for
// the run count, and a fan of four turning walls while minions are thrown.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

inline constexpr guest::Entry<0x10FC22, guest::Thiscall, void(uint32_t beam)> kN2BeamUpdateBar;
inline constexpr guest::Entry<0x10FFFE, guest::Thiscall, void(uint32_t beam)> kN2BeamUpdateWall;

constexpr uint32_t kN2ScriptGroundWave = 0x1C8780;
constexpr uint32_t kN2ScriptBeams = 0x1C86C0;
constexpr uint32_t kN2BeamPackWord = 0x1E6678;
constexpr uint32_t kN2GroundWaveSoundWord = 0x1E6674;
constexpr uint32_t kN2TwinBeamSoundWord = 0x1E6668;
constexpr uint32_t kN2BeamFanSoundWord = 0x1E6670;
constexpr uint32_t kN2GroundWaveParticles = 0x453EF0;

// A null handle means the caller does not need to stop the sound later. StateBeamFan passes a
// field because it holds and stops its sound itself.
void N2PlayNamed(X86Context& c, uint32_t self, uint32_t soundWord, int32_t* handle) {
  const uint32_t sound = core::FindExpectedSample(c, "characters", memory::Load32(kN2BeamPackWord), memory::Load32(soundWord));
  const int32_t h = script::kPlaySound(c, sound, self, 1.0f);
  if (handle != nullptr) *handle = h;
}

// The end of a beam state once its last beam is done and the AI lets it go.
void N2EndBeams(uint32_t self) {
  // Either branch leaves the beam state, so the callers use it only as their last step.
  if (N2(self).previousState == 1) {
    NpcType02::EnterState1(self, 0);
  } else {
    NpcType02::EnterState7(self, 1);
  }
}

}  // namespace

// One timer drives everything: setup at 1, sound at 25, sparks from 36 to 109, ring growth from
// 60, and the hand-over to StartPhase after 110.
void NpcType02::StateGroundWave(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  if (t == 1) {
    kCharacterSetAIFlag400000(c, self);
    kCharacterStartNamedScript(c, self, kN2ScriptGroundWave);
    // The radius and the two hit bytes live in globals, not in the character, so each wave must
    // clear them or it would start at the old size and spare heroes hit last time.
    NpcType02GroundWaveRadius = 0.0f;
    memory::Store8(NpcType02GroundWaveHit, 0);
    memory::Store8(NpcType02GroundWaveHit + 1, 0);
  }
  if (t == 25) N2PlayNamed(c, self, kN2GroundWaveSoundWord, nullptr);
  const float full = N1F<0x1B5904>();
  guest::StackFrame frame(c);
  // Grows by a fixed step per frame while below the full radius. The test comes before the
  // addition, so the last step can end slightly past full.
  if (t > 59 && NpcType02GroundWaveRadius.Get() < full) {
    const float r = float(fpu::Round(c, double(NpcType02GroundWaveRadius.Get()) + N1F<0x1B4B14>()));
    NpcType02GroundWaveRadius = r;
    // A local copy raised by a constant. Both the particles and the push direction below use this
    // raised centre, not the character's own position.
    math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    p.z = float(fpu::Round(c, double(p.z) + N1F<0x1B49F4>()));
    auto point = frame.New<math::Vec3f>();
    for (int32_t k = 0; k < 100; ++k) {
      // The remainder keeps the angle between 0 and 65533. A hundred such points are scattered on
      // the ring each growing frame.
      const int32_t a = int32_t(uint32_t(uint16_t(core::kNextRandom(c, self))) % 0xFFFE);
      const double cs = math::kCosAngle16(c, a);
      const double sn = math::kSinAngle16(c, a);
      *point = {float(fpu::Round(c, fpu::Round(c, cs * r) + p.x)), float(fpu::Round(c, fpu::Round(c, sn * r) + p.y)),
                float(fpu::Round(c, fpu::Round(c, double(r) * N1F<0x1B3D48>()) + p.z))};
      script::kEmit(c, kN2GroundWaveParticles, point.address, kNpcZeroVector, 0.0f);
    }
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      // A player without a hero is never hit.
      if (hero == 0) continue;
      // A hero is hit on the first growing frame whose ring reaches it. The byte set below then
      // exempts that hero for the rest of this wave, though the ring still covers it.
      if (!(r >= world::kDistanceToPlayerHero(c, self, int32_t(i))) || memory::Load8(NpcType02GroundWaveHit + i) != 0) continue;
      const math::Vec3f h = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition));
      auto k = frame.New<math::Vec3f>();
      *k = {float(fpu::Round(c, double(h.x) - p.x)), float(fpu::Round(c, double(h.y) - p.y)),
            float(fpu::Round(c, double(h.z) - p.z))};
      // Normalised in place and then scaled by full, so the push has the same strength at any
      // distance; only its direction depends on where the hero stands.
      math::kVec3fNormalize(c, k.address, k.address);
      *k = {float(fpu::Round(c, double(k->x) * full)), float(fpu::Round(c, double(k->y) * full)),
            float(fpu::Round(c, double(k->z) * full))};
      const float amount = N1F<0x1B58B0>();
      mainloop::kApplyDamage(c, hero, self, amount, amount, 0x10000000, 0, 0, 0, k.address);
      memory::Store8(NpcType02GroundWaveHit + i, 1);
    }
  }
  if (t >= 36 && t <= 109) {
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    auto v1 = frame.New<math::Vec3f>();
    auto v0 = frame.New<math::Vec3f>();
    auto a1 = frame.New<math::Vec3f>();
    auto a0 = frame.New<math::Vec3f>();
    *v1 = NpcType02NodePoint(c, self, 1, p);
    *v0 = NpcType02NodePoint(c, self, 0, p);
    const double drop = N1F<0x1B4A58>();
    *a0 = {v0->x, v0->y, float(fpu::Round(c, v0->z - drop))};
    *a1 = {v1->x, v1->y, float(fpu::Round(c, v1->z - drop))};
    // One draw decides for both hands, so the two segments appear together, in about half of the
    // frames.
    if (int32_t(uint16_t(core::kNextRandom(c, self))) % 100 <= 49) {
      const uint32_t manager = components::kGetSegmentEffectManager(c);
      components::kAddSegment(c, manager, v0.address, a0.address, 1, 200, N1F<0x1B4FF8>(), N1F<0x1B4990>(), 255, 100, 120, 0);
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), v1.address, a1.address, 1, 200, N1F<0x1B4FF8>(),
                    N1F<0x1B4990>(), 255, 100, 120, 0);
    }
    if (t == 80 && N2(self).companion != 0) world::kSetMode(c, N2(self).companion, 0);
    // During these frames the exit test below is never reached.
    return;
  }
  // If the AI mode is still too high, the state stays and tests again next frame.
  if (t > 110 && kCharacterAIModeBelow2(c, self) && N2(self).phase <= 3) StartPhase(c, self);
}

void NpcType02::StateTwinBeams(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  const float unit = N1F<0x1B3D70>();
  if (t == 1) {
    kCharacterStartNamedScript(c, self, kN2ScriptBeams);
    N2(self).state5Count += 1;
    // Clearing progress on the first frame matters for the exit below, which would otherwise take
    // a finished value from the previous run as this run's end.
    for (NpcType02Beam& b : N2(self).beamsA) {
      b.progress = 0.0f;
      b.width = 0.0f;
      b.count = 0;
      b.total = 90;
      b.countdown = 30;
      b.damaged[0] = b.damaged[1] = 0;
      b.crossed[0] = b.crossed[1] = 0;
      b.trails[0] = 0;
    }
  }
  // Both beams are run until the second one reports full progress.
  if (t > 54 && N2(self).beamsA[1].progress < unit) {
    // Origin and directions are set once here, after the wind-up, and not refreshed by this
    // function on later frames.
    if (t == 55) {
      math::Vec3f q = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
      q.z = float(fpu::Round(c, double(q.z) + N1F<0x1B4A68>()));
      const uint32_t b0 = N2Field(self, &N2(self).beamsA[0]);
      N2(self).beamsA[0].origin = q;
      // Offsets 12 and 24 are the beam's direction and side, following the 12-byte origin. Both
      // must be filled before the second beam is derived, since it is their exact negation.
      camera::kDirectionFromAngle16(c, self, b0 + 12);
      components::kSideDirectionFromAngle16(c, self, b0 + 24);
      NpcType02Beam& b1 = N2(self).beamsA[1];
      const NpcType02Beam& a = N2(self).beamsA[0];
      b1.origin = q;
      b1.direction = {-a.direction.x, -a.direction.y, -a.direction.z};
      b1.side = {-a.side.x, -a.side.y, -a.side.z};
      N2PlayNamed(c, self, kN2TwinBeamSoundWord, nullptr);
    }
    kN2BeamUpdateBar(c, N2Field(self, &N2(self).beamsA[0]));
    kN2BeamUpdateBar(c, N2Field(self, &N2(self).beamsA[1]));
  }
  // A fresh test, not an else, so the update that completes the beam also ends the run in the same
  // frame.
  if (!(N2(self).beamsA[1].progress < unit)) {
    // The count was raised at frame 1, so with a state5Param of 3 the first two runs repeat and
    // the third goes on to the exit.
    if (N2(self).state5Count < N2(self).state5Param) {
      EnterState5(c, self, 5);
    } else if (kCharacterAIModeBelow2(c, self)) {
      N2EndBeams(self);
      // Cleared only on leaving, so the next use of the state counts its runs from 1 again.
      N2(self).state5Count = 0;
    }
  }
}

void NpcType02::StateBeamFan(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  const float unit = N1F<0x1B3D70>();
  if (t == 1) {
    kCharacterStartNamedScript(c, self, kN2ScriptBeams);
    int32_t a = 0;
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    for (NpcType02Beam& b : N2(self).beamsB) {
      b.progress = 0.0f;
      b.width = 0.0f;
      b.count = 0;
      b.total = 600;
      b.origin = p;
      // The four beams start with 0, 16383, 32766 and 49149, steps of just under a quarter of
      // 65536.
      b.countdown = a;
      b.intensity = 0;
      b.damaged[0] = b.damaged[1] = 0;
      for (uint32_t& id : b.trails) id = 0;
      a += 0x3FFF;
    }
  }
  // The handle is kept because the sound is held and has to be stopped when the last beam is done.
  if (t == 100) {
    N2PlayNamed(c, self, kN2BeamFanSoundWord, &N2(self).soundHandleA);
    script::kHoldSound(c, N2(self).soundHandleA);
  }
  if (t > 100 && N2(self).beamsB[3].progress < unit) {
    for (uint32_t i = 0; i < 4; ++i) kN2BeamUpdateWall(c, N2Field(self, &N2(self).beamsB[i]));
    // From frame 201 decisionTimer acts as the throw's frame number. Starting from 0 it reaches
    // 250 at frame 450 and is cleared there, so frame 451 passes 1 and the throw sequence begins
    // again.
    if (t > 200) {
      N2(self).decisionTimer += 1;
      OnThrowFrame(c, self, N2(self).decisionTimer, 0);
      if (t == 450) N2(self).decisionTimer = 0;
    }
  }
  if (!(N2(self).beamsB[3].progress < unit)) {
    // The state can wait here for several frames until the AI mode allows the exit; setting the
    // handle to -1 makes sure the sound is stopped once.
    if (N2(self).soundHandleA >= 0) {
      script::kStopSound(c, N2(self).soundHandleA);
      N2(self).soundHandleA = -1;
    }
    if (kCharacterAIModeBelow2(c, self)) N2EndBeams(self);
  }
}

}  // namespace characters
