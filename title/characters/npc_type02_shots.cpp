// NpcType02's charged shots: a flash and a sound, particles gathering at a hand for 80 frames
// (83 in the second form), one projectile at the target, and at frame 110 the next shot of the
// volley or its end.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN2ScriptShot = 0x1C8694;
constexpr uint32_t kN2ProjectileName = 0x1C8674;
constexpr uint32_t kN2ShotSoundWord = 0x1E666C;
constexpr uint32_t kN2ShotPackWord = 0x1E6678;
constexpr uint32_t kN2GatherParticles = 0x453A78;
constexpr int32_t kN2ShotKind = 14;
// Must stay above both shot frames, 80 and 83, because the frame branches are tested in order and
// the end branch comes last.
constexpr int32_t kN2ShotEnd = 110;

}  // namespace

// Expects one call per frame with stateTimer going up by one. Frame 1, the shot frame and frame
// 110 are matched by equality, so a skipped value loses that step, and past 110 no branch runs and
// the state would not leave by itself.
void NpcType02::StateChargedShots(X86Context& c, uint32_t self) {
  const int32_t t = N2(self).stateTimer;
  const bool secondForm = N2(self).secondForm != 0;
  const int32_t shotFrame = secondForm ? 83 : 80;
  // Selects the hand that gathers and fires: 0 in the second form, 1 otherwise.
  const int32_t sel = secondForm ? 0 : 1;
  // v and s live in the guest stack frame because the routines called below take them by guest
  // address.
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  auto s = frame.New<math::Vec3f>();
  if (t == 1) {
    kCharacterSetAIFlag400000(c, self);
    kN2EngagePlayerDirect(c, self, 3);
    kCharacterStartNamedScript(c, self, kN2ScriptShot);
    kCharacterAIAddFlag10(c, self);
    // Counted at the start of a shot, so at frame 110 the count already includes the shot just
    // fired.
    N2(self).state3Count += 1;
    // A copy, so raising z for the flash does not move the character.
    math::Vec3f f = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    f.z = float(fpu::Round(c, double(f.z) + N1F<0x1B49F4>()));
    const uint32_t flash = core::kOperatorNew(c, 200);
    // With no memory for the flash, just the effect is skipped; the sound and the shot still
    // follow.
    if (flash != 0) {
      const float a = N1F<0x1B80A8>(), b = N1F<0x1B5904>();
      kN1SpawnEffectAt(c, flash, f.x, f.y, f.z, a, a, b, 0.0f, a, a, b, 0.0f, N1F<0x1B7AD0>(), N1F<0x1B4994>(), 1.0f,
                       N1F<0x1C8690>(), 0.0f, 0.0f);
    }
    const uint32_t sound =
        core::FindExpectedSample(c, "characters", memory::Load32(kN2ShotPackWord), memory::Load32(kN2ShotSoundWord));
    script::kPlaySound(c, sound, self, 1.0f);
  }
  if (t < shotFrame) {
    *v = NpcType02NodePoint(c, self, sel, memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition)));
    const double k = N1F<0x1B49F4>();
    for (int i = 0; i < 5; ++i) {
      // The sample is scaled by k and added to the hand point. With k 4, sample (1, 0, 0) and hand
      // (20, 20, 130) the particle starts at (24, 20, 130).
      core::kRandomPointInUnitSphere(c, self, s.address);
      *s = {float(fpu::Round(c, v->x + fpu::Round(c, s->x * k))), float(fpu::Round(c, v->y + fpu::Round(c, s->y * k))),
            float(fpu::Round(c, v->z + fpu::Round(c, s->z * k)))};
      script::kEmit(c, kN2GatherParticles, s.address, kNpcZeroVector, 0.0f);
    }
    // Uses the game tick, not the state timer, so which frames add a segment depends on the tick
    // at which the state began.
    if (state::GameTick.Get() % 2 == 0) {
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), v.address, v.address, 7, 100, N1F<0x1B4A68>(), N1F<0x1B4990>(),
                    255, 100, 120, 0);
    }
  } else if (t == shotFrame) {
    const math::Vec3f offset = NpcType02NodePoint(c, self, sel, memory::Ref<math::Vec3f>(kNpcZeroVector));
    const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    *v = {float(fpu::Round(c, double(p.x) + offset.x)), float(fpu::Round(c, double(p.y) + offset.y)),
          float(fpu::Round(c, double(p.z) + offset.z))};
    // The heading is the fallback direction. It stays in s when there is no target and is
    // overwritten by the normalize call when there is one.
    camera::kDirectionFromAngle16(c, self, s.address);
    const uint32_t target = kCharacterGetTarget(c, self);
    if (target != 0) {
      const math::Vec3f tp = memory::Ref<math::Vec3f>(CharMember(c, target, kCharSlotPosition));
      const double h = CharSlot<double(uint32_t)>(c, target, 7);
      // Aims at the target's position raised by a fraction of its height. With target z 0, height
      // 40, factor 0.5 and hand z 130 the difference is 20 - 130 = -110.
      auto d = frame.New<math::Vec3f>();
      *d = {float(fpu::Round(c, double(tp.x) - v->x)), float(fpu::Round(c, double(tp.y) - v->y)),
            float(fpu::Round(c, fpu::Round(c, tp.z + fpu::Round(c, h * N1F<0x1B4990>())) - v->z))};
      math::kVec3fNormalize(c, d.address, s.address);
    }
    components::kSpawnEffectObjects(c, components::kGetKindRegistry(c), self, v.address, s.address, kN2ShotKind, kN2ProjectileName);
  } else if (t <= kN2ShotEnd - 1) {
    // After the shot a segment comes on every fifth tick.
    if (state::GameTick.Get() % 5 == 0) {
      *v = NpcType02NodePoint(c, self, sel, memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition)));
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), v.address, v.address, 7, 100, N1F<0x1B4FE8>(), N1F<0x1B4990>(),
                    255, 100, 120, 0);
    }
  } else if (t == kN2ShotEnd) {
    if (N2(self).state3Count == N2(self).state3Param) {
      if (secondForm) {
        // The second form writes the fields itself instead of calling EnterState1, which leaves
        // behaviourSet as it was. previousState has to be saved before state is overwritten.
        NpcType02& n = N2(self);
        n.previousState = n.state;
        n.state = 1;
        n.stateTimer = 0;
      } else if (N2(self).previousState == 1) {
        EnterState1(self, 0);
      } else {
        EnterState7(self, 1);
      }
      // Frame 1 just adds to the count, so it must be back at 0 before the next volley.
      N2(self).state3Count = 0;
    } else {
      // Re-enters state 3 for another shot with 4 as the parameter. A volley entered with 2
      // therefore goes on after its first shot and ends at four.
      EnterState3(self, 4);
    }
  }
}

}  // namespace characters
