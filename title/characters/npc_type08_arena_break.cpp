// The arena's break sequence, run by its drawing while the trap has sprung: after a pause a ring
// of particles around the centre, widening from the break sound on, then the wall comes down and
// the machine's sparks start.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace characters {

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kArenaBreakChord = 1560;
constexpr int32_t kArenaBreakParticles = 10;
constexpr int32_t kArenaBreakCountdown = 480;

NpcType08Arena& BreakArena(uint32_t self) { return memory::Ref<NpcType08Arena>(self); }

// The machine's partner's flags all go up and the machine's sparks start again, every emitter
// at its own chance.
void BreakRestartMachine(X86Context& c, uint32_t self) {
  // A handle without a target resolves to the null game object, not to zero, so that is the value
  // to test for.
  const uint32_t machine = core::kObjectHandleGet(c, self + uint32_t(offsetof(NpcType08Arena, machine)));
  if (machine == core::kNullGameObject) return;
  ArenaMachineSetPartnerFlags(c, machine, 1, 1, 1);
  memory::Store8(machine + kNpc08MachineEmitting, 1);
  memory::Store8(machine + kNpc08MachineEmitAlways, 0);
}

// The points are measured from the origin, where the constructor puts the centre. The radius is
// read after the caller has updated it, so a widened ring shows in the same frame.
void BreakRing(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  const double radius = BreakArena(self).confineRadius;
  // 43 chords: the last starts at 65520 and closes the circle.
  for (int32_t a = 0; a <= 0xFFFD; a += kArenaBreakChord) {
    const float px = float(fpu::Round(c, radius * math::kCosAngle16(c, a)));
    const float py = float(fpu::Round(c, radius * math::kSinAngle16(c, a)));
    // For the last chord this end lies at 67080, which is 1544 past the full turn, so it overlaps
    // the first chord.
    const float qx = float(fpu::Round(c, radius * math::kCosAngle16(c, a + kArenaBreakChord)));
    const float qy = float(fpu::Round(c, radius * math::kSinAngle16(c, a + kArenaBreakChord)));
    for (int32_t k = 0; k < kArenaBreakParticles; ++k) {
      const double r = camera::kRandomFloat(c);
      // Interpolating between the ends keeps the particle on the straight chord, slightly inside
      // the circle. The draw for the place comes before the draw for the height; swapping them
      // would change which random value each gets.
      const float x = float(fpu::Round(c, double(px) + fpu::Round(c, fpu::Round(c, double(qx) - px) * r)));
      const float y = float(fpu::Round(c, double(py) + fpu::Round(c, fpu::Round(c, double(qy) - py) * r)));
      const double h = camera::kRandomFloat(c);
      *point = {x, y, float(fpu::Round(c, h * kNpc08RingParticleHeight()))};
      script::kEmit(c, kNpc08BreakRingDef, point.address, kNpcZeroVector, 0.0f);
    }
  }
}

}  // namespace

// Each call is one step on a global counter. While the arena is active, calls 1 to 60 do nothing,
// 61 to 180 draw the ring at the radius it has, 181 to 360 widen it, and 361 draws it a last time
// and finishes.
void NpcType08ArenaPlayBreakSequence(X86Context& c, uint32_t self) {
  const int32_t f = Npc08BreakSequenceFrames.Get() + 1;
  Npc08BreakSequenceFrames = f;
  if (f <= 60) return;
  if (f == 180) {
    const uint32_t item = core::FindExpectedSample(c, "characters", kNpc08EffectSoundBank, kNpc08BreakSoundName);
    const math::Vec3f zero = memory::Ref<math::Vec3f>(kNpcZeroVector);
    audio::kPlaySoundAtAt6C759(c, item, zero.x, zero.y, zero.z, 1.0f);
  }
  if (f > 180) {
    // With active already clear, this exit resets the same state but does not lower the wall,
    // switch a level object or start the countdown.
    if (!BreakArena(self).active) {
      BreakArena(self).modeValue = 0.0f;
      Npc08BreakSequenceFrames = 0;
      BreakArena(self).confineRadius = kNpc08RingRestRadius();
      BreakArena(self).mode = 1;
      BreakArena(self).drawPending = 0;
      BreakRestartMachine(c, self);
      return;
    }
    // The radius is worked out afresh from the frame count, not added up: frame 181 gives one
    // growth rate, frame 190 ten, until the clamp holds it.
    const double grown = fpu::Round(c, double(f - 180) * kNpc08RingGrowRate());
    const double clamped = grown < kNpc08RingGrowClamp() ? grown : double(kNpc08RingGrowClamp());
    BreakArena(self).confineRadius =
        float(fpu::Round(c, fpu::Round(c, clamped * kNpc08RingSpread()) + kNpc08RingRestRadius()));
  }
  BreakRing(c, self);
  if (f >= 361) {
    BreakArena(self).confineRadius = kNpc08RingRestRadius();
    // The counter must go back to zero, or the next sequence would skip its pause.
    Npc08BreakSequenceFrames = 0;
    BreakArena(self).modeValue = 0.0f;
    BreakArena(self).mode = 1;
    BreakArena(self).drawPending = 0;
    kNpcType08ArenaLowerWall(c, self);
    BreakRestartMachine(c, self);
    const uint32_t objects = self + uint32_t(offsetof(NpcType08Arena, levelObjects));
    // Handles take four bytes each, so offset 8 is the third level object, used when trapped;
    // otherwise the first is switched.
    const uint32_t target = core::kObjectHandleGet(c, objects + (BreakArena(self).trapped ? 8 : 0));
    CharSlot<void(uint32_t, int32_t)>(c, target, kNpc08SlotSetMode, 1);
    if (BreakArena(self).trapped) BreakArena(self).countdown = kArenaBreakCountdown;
  }
}
GUEST_ROUTINE(kNpc08ArenaPlayBreakSequenceAt, NpcType08ArenaPlayBreakSequence, guest::Thiscall);

}  // namespace characters
