// NpcType05's expanding wave (state 6): a spinning ring that grows from the character, glows at
// its hands while small, fades as it widens, and throws back and hurts each hero it reaches once.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN5WaveEmitGuard = 0x1DEFF8;
constexpr uint32_t kN5WaveGlowTemplate = 0x4547B8, kN5WaveRingTemplate = 0x454868;
constexpr uint32_t kN5WaveStill = 0x2AFA3C;
constexpr uint32_t kN5WaveHeightSlot = 7, kN5WaveScaleSlot = 15, kN5WavePoseSlot = 10;
// Added to the angle on each run, which goes back to 0 past 0xFFFE: the 43rd step reaches 64500
// and the 44th starts the turn again.
constexpr int32_t kN5WaveSpin = 1500;

GUEST_GLOBAL(uint8_t, NpcType05WaveHitA, 0x4547A0);
GUEST_GLOBAL(uint8_t, NpcType05WaveHitB, 0x4547A1);

using N5WaveVec = math::Vec3f;

N5WaveVec& N5WaveAt(uint32_t at) { return memory::Ref<N5WaveVec>(at); }
N5WaveVec N5WavePosition(X86Context& c, uint32_t object) { return N5WaveAt(CharMember(c, object, kCharSlotPosition)); }
// Index 0 is NpcType05WaveHitA and 1 is NpcType05WaveHitB, the flags of the two player heroes;
// RunState6 clears them when the wave ends.
uint8_t& N5WaveHit(uint32_t i) { return memory::Ref<uint8_t>(0x4547A0 + i); }

// The world point of a node of the character's model, placed at its position.
N5WaveVec N5WaveNodePoint(X86Context& c, uint32_t self, int32_t node) {
  guest::StackFrame frame(c);
  auto out = frame.New<N5WaveVec>();
  const uint32_t skeleton = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  const float scale = float(CharSlot<double(uint32_t)>(c, self, kN5WaveScaleSlot));
  const uint32_t pose = CharMember(c, skeleton, kN5WavePoseSlot);
  const int32_t heading = CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading);
  const uint32_t model = CharMember(c, render, 1);
  const N5WaveVec p = N5WavePosition(c, self);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, pose, node, out.address, 0, scale);
  // Returned by value, because the stack slot is released with the frame.
  return *out;
}

// The template's alpha falls as the ring widens past the fade radius.
int32_t N5WaveFadedAlpha(X86Context& c, double r) {
  const double full = N3F<0x1B4A6C>();
  const double over = fpu::Round(c, fpu::Round(c, fpu::Round(c, r - N3F<0x1B4FF8>()) * N3F<0x1B58B4>()) * full);
  const double m = fpu::Round(c, full - over);
  // Results below 1 or too large for an int32_t give 0; the negated comparison sends NaN there
  // too.
  if (!(m >= 1.0) || m >= 2147483648.0) return 0;
  return fpu::Truncate(m);
}

// Each hero the ring reaches is thrown back once, and hurt or knocked down when near its edge.
void N5WaveHitHeroes(X86Context& c, uint32_t self, double r) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0) continue;
    // No hero is hit in the first ten frames of the wave.
    if (N5(self).stateFrames <= 10) continue;
    const double q = fpu::Round(c, r + N3F<0x1B4948>());
    const double d = DistanceToPlayerHero(c, self, int32_t(i));
    if (!(d < q) || N5WaveHit(i) != 0) continue;
    // Marked before the checks below, so one wave tests a hero once: a held hero is passed over
    // for the rest of the wave, and one pushed outside the damage range is not hurt later.
    N5WaveHit(i) = 1;
    if (hero == N5(self).heldHero) continue;
    guest::StackFrame frame(c);
    const uint32_t v = frame.Alloc(12), push = frame.Alloc(12);
    const N5WaveVec h = N5WavePosition(c, hero), p = N5WavePosition(c, self);
    N5WaveAt(v) = {float(fpu::Round(c, h.x - p.x)), float(fpu::Round(c, h.y - p.y)), float(fpu::Round(c, h.z - p.z))};
    math::kVec3fNormalize(c, v, push);
    const double k = N3F<0x1B4948>();
    const N5WaveVec n = N5WaveAt(push);
    N5WaveAt(push) = {float(fpu::Round(c, n.x * k)), float(fpu::Round(c, n.y * k)), float(fpu::Round(c, n.z * k))};
    components::kAttachTypedComponentD(c, hero, 30, push, 0, 0, 1);
    if (!(d < fpu::Round(c, q * N3F<0x1B4A38>()))) continue;
    if (kCharPercentChance(c, 65) != 0) {
      mainloop::kApplyDamage(c, hero, self, N3F<0x1B4A58>(), N3F<0x1B4A58>(), 0x10000000, 0, 0, 0, 0);
    } else {
      components::kRequestState(c, hero, 2);
      mainloop::kApplyDamage(c, hero, self, N3F<0x1B4A68>(), N3F<0x1B4A68>(), 0, 0, 0, 0, 0);
    }
  }
}

// The ring's two opposite points, each sending its particles outwards.
void N5WaveRing(X86Context& c, uint32_t self, double r) {
  const int32_t a = N5(self).waveAngle;
  const double co = float(math::kCosAngle16(c, a));
  const double s = float(math::kSinAngle16(c, a));
  // The vector from the centre to one ring point. Its height part changes sign with the rest, so
  // p1 and p2 lie on opposite sides of the character, at differing heights before the common lift.
  const N5WaveVec v = {float(fpu::Round(c, r * co)), float(fpu::Round(c, r * s)),
                       float(fpu::Round(c, r * N3F<0x1B3D48>()))};
  const N5WaveVec p = N5WavePosition(c, self);
  const double lift = fpu::Round(c, N3F<0x1B4990>() * CharSlot<double(uint32_t)>(c, self, kN5WaveHeightSlot));
  guest::StackFrame frame(c);
  const uint32_t p1 = frame.Alloc(12), p2 = frame.Alloc(12), flat = frame.Alloc(12), unit = frame.Alloc(12);
  const uint32_t out = frame.Alloc(12), back = frame.Alloc(12);
  N5WaveAt(p1) = {float(fpu::Round(c, p.x + v.x)), float(fpu::Round(c, p.y + v.y)),
                  float(fpu::Round(c, fpu::Round(c, p.z + v.z) + lift))};
  N5WaveAt(p2) = {float(fpu::Round(c, p.x - v.x)), float(fpu::Round(c, p.y - v.y)),
                  float(fpu::Round(c, fpu::Round(c, p.z - v.z) + lift))};
  // Height is dropped before normalising, so the particles are sent out level.
  N5WaveAt(flat) = {v.x, v.y, 0.0f};
  math::kVec3fNormalize(c, flat, unit);
  const double reach = N3F<0x1B58D8>();
  N5WaveVec u = N5WaveAt(unit);
  u = {float(fpu::Round(c, u.x * reach)), float(fpu::Round(c, u.y * reach)), float(fpu::Round(c, u.z * reach))};
  for (int i = 0; i < 6; ++i) {
    const double g = N3F<0x1B5918>();
    // Scaled before each emission and carried on to the next, so the six pairs get lengths in a
    // geometric series: reach times g, then g squared, up to g to the sixth.
    u = {float(fpu::Round(c, u.x * g)), float(fpu::Round(c, u.y * g)), float(fpu::Round(c, u.z * g))};
    N5WaveAt(out) = u;
    N5WaveAt(back) = {-u.x, -u.y, -u.z};
    script::kEmit(c, kN5WaveRingTemplate, p1, out, 0.0f);
    script::kEmit(c, kN5WaveRingTemplate, p2, back, 0.0f);
  }
  // Sole call of the hit test, so heroes are reached only while RunState6 still draws the ring.
  N5WaveHitHeroes(c, self, r);
}

}  // namespace

// Grows the radius by a fixed step per run and lets it decide the phase: hand glow below one
// limit, fading above another, the end past the last. EnterState6 must have zeroed angle and
// radius.
void NpcType05::RunState6(X86Context& c, uint32_t self) {
  // Cleared while this wave emits; both ways out have to set it to 1 again.
  memory::Store8(kN5WaveEmitGuard, 0);
  int32_t angle = N5(self).waveAngle + kN5WaveSpin;
  if (angle > 0xFFFE) angle = 0;
  N5(self).waveAngle = angle;
  N5(self).waveRadius = float(fpu::Round(c, double(N5(self).waveRadius) + N3F<0x1B4990>()));
  const double r = N5(self).waveRadius;
  if (r > N3F<0x1B4A58>()) {
    // The flags have to be cleared here, since EnterState6 leaves them alone; a hero hit by this
    // wave would be passed over by the next.
    NpcType05WaveHitA = 0;
    NpcType05WaveHitB = 0;
    if (kCharPercentChance(c, 66) != 0) {
      EnterState4(c, self);
    } else {
      // Flag 0 starts state 2 past its waiting time, so an attack follows on its next run, unless
      // the second phase turns the request into state 9.
      EnterState2(c, self, 0);
    }
    // Emissions elsewhere are culled again once the wave is over.
    memory::Store8(kN5WaveEmitGuard, 1);
    return;
  }
  if (r > N3F<0x1B4FF8>()) {
    // Same setup as in EnterState6 except for the alpha, which is worked out afresh from the
    // radius on each run.
    kN5DrawableReinit(c, kN5WaveRingTemplate, 65, 65, 255, 40, uint32_t(N5WaveFadedAlpha(c, r)), 200, 200, 0.0f,
                      N3F<0x1B4A6C>(), N3F<0x1B4A70>(), 0.0f, 1, 1, 6, 0.0f);
  }
  if (r < N3F<0x1B6168>()) {
    guest::StackFrame frame(c);
    const uint32_t hand1 = frame.Alloc(12), hand0 = frame.Alloc(12);
    // The node points are worked out once and used for all ten emissions.
    N5WaveAt(hand1) = N5WaveNodePoint(c, self, 1);
    N5WaveAt(hand0) = N5WaveNodePoint(c, self, 0);
    for (int i = 0; i < 10; ++i) {
      script::kEmit(c, kN5WaveGlowTemplate, hand1, kN5WaveStill, 0.0f);
      script::kEmit(c, kN5WaveGlowTemplate, hand0, kN5WaveStill, 0.0f);
    }
  }
  if (r < N3F<0x1B58B0>()) N5WaveRing(c, self, r);
  memory::Store8(kN5WaveEmitGuard, 1);
}
GUEST_ROUTINE(0x11E869, NpcType05::RunState6, guest::Thiscall);

}  // namespace characters
