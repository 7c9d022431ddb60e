// The slot spawner's per-frame step (top up to the maximum, one object per interval, waves,
// the total limit), the spawn target's destructors, the random direction and the second
// generator, and the shared address accessors.

#include "title/world/slot_spawning.h"

#include "title/math/vector.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Scale and offset map a draw in 0..1 to -1..1: 0.75 * 2 - 1 = 0.5.
constexpr guest::ImageConstant<float, 0x1B4944> kSpawningDirectionScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kSpawningOne;

constexpr uint32_t kSpawnerActive = 0x1;
constexpr uint32_t kSpawnerWaves = 0x2;
constexpr uint32_t kSpawnerSpawning = 0x4;
constexpr uint32_t kSpawnerAliveMask = 0x7;
constexpr uint32_t kSpawnerTimerShift = 3;
constexpr uint32_t kSpawnerTimerMask = 0xFFF;

SlotSpawnerFields& Spawner(uint32_t self) { return memory::Ref<SlotSpawnerFields>(self + kSlotSpawnerFieldsOffset); }
// The maximum is three bits wide like the alive count, so the same mask serves both and the range
// is 0..7.
uint32_t SpawnerMaximum(uint32_t flags) { return (flags >> 3) & kSpawnerAliveMask; }
uint32_t SpawnerTimer(uint32_t counters) { return (counters >> kSpawnerTimerShift) & kSpawnerTimerMask; }
// Replaces only bits 3..14 and cuts t to 12 bits; the alive count and bits 15..31 stay as they
// were.
void SpawnerSetTimer(uint32_t self, uint32_t t) {
  SlotSpawnerFields& s = Spawner(self);
  s.counters = (s.counters & ~(kSpawnerTimerMask << kSpawnerTimerShift)) | ((t & kSpawnerTimerMask) << kSpawnerTimerShift);
}

}  // namespace

// Runs once per frame. Spawning, once begun, goes on until the maximum is alive; after that wave
// mode waits for all of them to go, while the normal mode refills as soon as one is missing.
void SlotSpawner::Step(X86Context& c, uint32_t self) {
  if ((Spawner(self).flags & kSpawnerActive) == 0) return;
  // Only the active bit is cleared, so the spawning bit and the list state stay as they were.
  if (Spawner(self).limit != 0 && Spawner(self).spawned >= Spawner(self).limit) {
    Spawner(self).flags &= ~kSpawnerActive;
    return;
  }
  // The count is cut to three bits before use, so 8 alive reads as 0 and would end a wave.
  const uint32_t n = components::kPruneSpawned(c, self) & kSpawnerAliveMask;
  Spawner(self).counters = (Spawner(self).counters & ~kSpawnerAliveMask) | n;
  const uint32_t f = Spawner(self).flags;
  if (f & kSpawnerSpawning) {
    const uint32_t timer = SpawnerTimer(Spawner(self).counters);
    // Nothing is spawned on a frame that counts down, even the one that reaches 0. An interval of
    // 5 therefore puts spawns 6 steps apart, and 0 allows one every step.
    if (timer != 0) {
      SpawnerSetTimer(self, timer - 1);
      return;
    }
    // On failure the timer is still 0, so the next step tries again at once.
    if (components::kSpawnPointObjectSpawn(c, self) == 0) return;
    // The alive count now includes the object made this frame.
    if (SpawnerMaximum(Spawner(self).flags) == (Spawner(self).counters & kSpawnerAliveMask)) {
      Spawner(self).flags &= ~kSpawnerSpawning;
      core::kEnterListState20(c, self);
    }
    // Reloaded even when the maximum was just reached, so in normal mode a later refill waits out
    // this interval first. Flag bits above the interval are dropped by the setter's mask.
    SpawnerSetTimer(self, Spawner(self).flags >> 6);
  } else if (f & kSpawnerWaves) {
    if (n == 0) {
      // Clears the timer along with the alive count, so a new wave's first object is tried on the
      // very next step.
      Spawner(self).counters &= ~0x7FFFu;
      Spawner(self).flags |= kSpawnerSpawning;
      core::kEnterListState10(c, self);
    }
  } else if (n < SpawnerMaximum(f)) {
    // A maximum of 0 never gets here, since no count is below it. The timer is kept, unlike at the
    // start of a wave.
    Spawner(self).flags |= kSpawnerSpawning;
    core::kEnterListState10(c, self);
  }
}
GUEST_ROUTINE(0xF77EF, SlotSpawner::Step, Thiscall);

// Puts this class's table back before the lists are released, then releases them in reverse order
// of declaration. The object's memory is not freed here.
void SlotSpawnTarget::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kSlotSpawnTargetVtable);
  math::kReleaseLinks(c, self + offsetof(SlotSpawnTarget, second));
  math::kReleaseLinks(c, self + offsetof(SlotSpawnTarget, spawned));
}
GUEST_ROUTINE(0xF799A, SlotSpawnTarget::Destroy, Thiscall);

uint32_t SlotSpawnTarget::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for the memory to be freed; the returned address is then no longer usable as
  // an object.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xF79B9, SlotSpawnTarget::DeletingDestructor, Thiscall);

uint32_t RandomDirection(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  // Drawn x, y, z in that order and taken as drawn: no rejection of the cube's corners.
  auto draw = [&]() { return camera::kRandomFloat(c) * kSpawningDirectionScale() - kSpawningOne(); };
  // The order of the draws matters, because each one advances the generator.
  const float x = draw();
  const float y = draw();
  const float z = draw();
  *v = {x, y, z};
  math::kVec3fNormalize(c, v.address, out);
  return out;
}
GUEST_ROUTINE(0xF7922, RandomDirection, Cdecl);

uint32_t RandomNextB() {
  const uint32_t s = AuxRandomState * 1664525u + 1013904223u;
  AuxRandomState = s;
  // The high half fills both halves of the result, since the low bits of such a generator repeat
  // with short periods. State 0 steps to 0x3C6EF35F and returns 0x3C6E3C6E.
  return (s & 0xFFFF0000u) | (s >> 16);
}
GUEST_ROUTINE(0xF797E, RandomNextB, Cdecl);

uint32_t GetAddressPlus252(uint32_t self) { return self + 252; }
GUEST_ROUTINE(0xF79D5, GetAddressPlus252, Thiscall);
uint32_t GetAddressPlus152(uint32_t self) { return self + 152; }
GUEST_ROUTINE(0xF79DC, GetAddressPlus152, Thiscall);

}  // namespace world
