// The weakening effect. One per object: attaching again refreshes its end and strength but not
// its age, so its sprites do not restart small. Drawing picks its model sections from a fixed
// seed so the same sections glow every frame, and leaves the title's generator as it was.

#include "title/powers/weaken_effect.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_base.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B58D4> kWeakenRefreshRate;
constexpr guest::ImageConstant<float, 0x1B4948> kWeakenStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B3D70> kWeakenOne;
constexpr guest::ImageConstant<float, 0x1B4A24> kWeakenGrowth;
constexpr guest::ImageConstant<float, 0x1B4A58> kWeakenAlpha;
constexpr guest::ImageConstant<float, 0x1B4798> kWeakenWobbleA;
constexpr guest::ImageConstant<float, 0x1B80A4> kWeakenWobbleB;
constexpr guest::ImageConstant<float, 0x1B589C> kWeakenWobbleC;
constexpr guest::ImageConstant<float, 0x1B9C6C> kWeakenWobbleD;
constexpr guest::ImageConstant<float, 0x1BD5EC> kWeakenSpriteDepth;
constexpr uint32_t kWeakenSprite = 0x2C2FD8;
constexpr uint32_t kWeakenPlainPlayer = 0x2ADB2C;  // the record of an owner without its own animation
constexpr uint32_t kWeakenListSlot = 41, kWeakenAddSlot = 1, kWeakenFindSlot = 2;
constexpr uint32_t kWeakenDeleteSlot = 20;
constexpr uint32_t kWeakenPlayerBit = 0x100000;
constexpr uint32_t kWeakenGoneBit = 0x800000;
constexpr int32_t kWeakenMostSprites = 50;
constexpr int32_t kWeakenMissLimit = 5;
constexpr int32_t kWeakenFadeTicks = 10;
constexpr uint32_t kWeakenSeed = 0x00FF00FF;

WeakenEffect& Weaken(uint32_t self) { return memory::Ref<WeakenEffect>(self); }

// The argument 1 makes the destructor free the memory as well, so self is dead after this call.
void WeakenDelete(X86Context& c, uint32_t self) {
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(self, kWeakenDeleteSlot), self, 1);
}

// Cuts towards zero, 2.9 to 2 and -2.9 to -2. A value outside the int32 range, or a NaN, which
// fails both comparisons, gives INT32_MIN where a bare cast would be undefined.
int32_t WeakenTrunc(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? int32_t(v) : INT32_MIN; }

}  // namespace

// Returns 1 only when a new effect joins the target's list. A 0 covers a target without the player
// bit, a failed allocation, a refused add and also a successful refresh, so it does not tell the
// caller that the target is without the effect.
uint8_t AttachTimedEffect(X86Context& c, uint32_t target, float seconds, float strength) {
  if ((uint32_t(core::kGetStateMask(c, target)) & kWeakenPlayerBit) == 0) return 0;
  const uint32_t list = PowerCallSlot(c, target, kWeakenListSlot);
  const uint32_t present = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, PowerVirtual(list, kWeakenFindSlot), list, kWeakenEffectType);
  if (present != 0) {
    // The refresh keeps the age (+24); its end is measured as the image gives it.
    const int32_t span = WeakenTrunc(fpu::Round(c, double(kWeakenRefreshRate()) * seconds));
    // Subtracted as unsigned numbers, so an extreme span such as INT32_MIN wraps instead of
    // overflowing.
    Weaken(present).endTick = int32_t(uint32_t(int32_t(state::GameTick)) - uint32_t(span));
    Weaken(present).strength = strength;
    return 0;
  }
  const uint32_t at = core::kOperatorNew(c, sizeof(WeakenEffect));
  if (at == 0) return 0;
  const uint32_t effect = WeakenEffect::Construct(c, at, target, seconds, strength);
  const uint32_t again = PowerCallSlot(c, target, kWeakenListSlot);
  const uint8_t added = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, PowerVirtual(again, kWeakenAddSlot),
                                                                            again, effect);
  if (added != 0) return 1;
  // The list did not take the effect, so nothing else would free it.
  WeakenDelete(c, effect);
  return 0;
}
GUEST_ROUTINE(kAttachTimedEffectAt, AttachTimedEffect, guest::Cdecl);

uint32_t WeakenEffect::Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, float strength) {
  components::kRegisteredObjectConstruct(c, self, owner);
  WeakenEffect& w = Weaken(self);
  // Set after the base constructor has run, so that virtual calls from here on reach this type.
  w.vtable = kWeakenEffectVtable;
  w.word16 = -1;
  w.updates = 0;
  // The tick passes through float, which holds whole numbers exactly only up to 16777216; beyond
  // that the end can shift by the rounding. With a rate of 60, 3 seconds from tick 1000 end at
  // 1180.
  const double end = fpu::Round(c, double(float(int32_t(state::GameTick))) +
                                       fpu::Round(c, double(seconds) * double(kWeakenStepsPerSecond())));
  w.endTick = WeakenTrunc(end);
  w.strength = strength;
  return self;
}
GUEST_ROUTINE(kWeakenEffectConstructAt, WeakenEffect::Construct, guest::Thiscall);

// Returns 1 while the effect lives and 0 once it has deleted itself, after which self must not be
// used. The age counts calls, not ticks.
uint8_t WeakenEffect::Update(X86Context& c, uint32_t self, uint32_t) {
  Weaken(self).updates += 1;
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(WeakenEffect, owner));
  // The end tick itself is already too late: an effect ending at 1180 last survives an update at
  // 1179.
  if (int32_t(state::GameTick) < Weaken(self).endTick &&
      (uint32_t(core::kGetStateMask(c, owner)) & kWeakenGoneBit) == 0)
    return 1;
  WeakenDelete(c, self);
  return 0;
}
GUEST_ROUTINE(kWeakenEffectUpdateAt, WeakenEffect::Update, guest::Thiscall);

// Scales the float at record +8 in place by one minus the strength and hands the same record back.
// With one at 1, a strength of 0.25 turns 40 into 30 and a strength of 1 gives 0. The strength is
// not clamped, so above 1 the sign would flip.
uint32_t WeakenEffect::AdjustValue(X86Context& c, uint32_t self, uint32_t record) {
  const double keep = fpu::Round(c, double(kWeakenOne()) - double(Weaken(self).strength));
  memory::StoreF32(record + 8, float(fpu::Round(c, keep * double(memory::LoadF32(record + 8)))));
  return record;
}
GUEST_ROUTINE(kWeakenEffectAdjustValueAt, WeakenEffect::AdjustValue, guest::Thiscall);

// Queues up to 50 sprites on sections of the owner's model. Within one call they share size and
// alpha, which depend on the tick, the age and the end; only their points differ.
void WeakenEffect::Draw(X86Context& c, uint32_t self) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(WeakenEffect, owner));
  if (owner == 0) return;
  guest::StackFrame frame(c);
  // The routines below take guest addresses, so the matrix and points live in a guest stack frame
  // and not in C++ locals.
  const uint32_t world = frame.Alloc(48), point = frame.Alloc(12), work = frame.Alloc(12);
  memory::FillGuest(world, 0, 48);
  components::kGetAttachedWorldMatrix(c, owner, world);
  const uint32_t part = PowerCallSlot(c, owner, 38);
  const uint32_t model = PowerCallSlot(c, part, 1);
  const int32_t n = core::kModelSectionEnd(c, model);
  // The bits must be built before the loop, which tests them to decide whether a drawn section may
  // be used.
  core::kBuildModelSectionBits(c, model, PowerCallSlot(c, part, 5), 0);
  const int32_t count = std::min(n, kWeakenMostSprites);
  // From here on each way out has to put this back, or the title's own random sequence would
  // restart from the fixed seed after a draw.
  const uint32_t saved = PowerRandomState;
  PowerRandomState = kWeakenSeed;
  // Leaving here also protects the remainder by n below from a division by zero.
  if (n <= 0) {
    PowerRandomState = saved;
    return;
  }
  const int32_t tick = state::GameTick;
  const int32_t end = Weaken(self).endTick;
  // Misses carry over from one sprite to the next and are cleared only by the fifth. Three on the
  // first sprite and two on the second skip the second. This also bounds the search: with no
  // section bit set, 50 sprites cost 250 draws and none is queued.
  int32_t misses = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t s;
    bool skip = false;
    for (;;) {
      // Only the low 16 bits count: 0x12345 becomes 9029, and with 20 sections that picks 9. A
      // section can be picked more than once.
      s = int32_t((math::kRandomNext(c) & 0xFFFF) % uint32_t(n));
      if (core::kTestModelSectionBit(c, model, uint32_t(s)) != 0) break;
      if (++misses == kWeakenMissLimit) {
        misses = 0;
        skip = true;
        break;
      }
    }
    if (skip) continue;
    memory::Ref<Vec3f>(point) = {};
    const uint32_t holder = PowerCallSlot(c, PowerCallSlot(c, owner, 35), 7);
    const uint32_t pose = PowerCallSlot(c, holder, 10);
    // An owner on the plain record gets its point from the world matrix; the other branch builds
    // it from the pose with the owner's position, heading and scale.
    if (pose == kWeakenPlainPlayer) {
      core::kModelSectionPoint(c, model, point, s, world, work, 1.0f);
    } else {
      const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1));
      const float scale = float(PowerCallSlotFloat(c, owner, 15));
      // The slot's answer is cut to 16 bits and sign-extended, so 0xC000 is passed on as -16384.
      const int32_t heading = int16_t(PowerCallSlot(c, owner, 3));
      core::kModelSectionPointPlaced(c, model, pose, at.x, at.y, at.z, heading, s, point, work, 0, scale);
    }
    const double one = kWeakenOne();
    // The age drives the alpha, not the size. With a growth of 0.125 and a full alpha of 64, the
    // fourth update gives 32 and the eighth the full 64.
    const double f = std::min(R(double(Weaken(self).updates) * double(kWeakenGrowth())), one);
    int32_t alpha = WeakenTrunc(R(f * double(kWeakenAlpha())));
    // In the last ten ticks this replaces the fade-in value instead of scaling it. The factor's
    // tick count is 0 at end - 10 and 10 at the end; with the same numbers, six ticks before the
    // end gives 64 - 32 = 32.
    if (tick >= end - kWeakenFadeTicks) {
      const double g = std::min(R(double(tick - end + kWeakenFadeTicks) * double(kWeakenGrowth())), one);
      alpha = WeakenTrunc(R(double(kWeakenAlpha()) - R(g * double(kWeakenAlpha()))));
    }
    const double wobble = R(R(math::kCosAngle16(c, tick * 1000) * double(kWeakenWobbleA())) +
                            double(kWeakenWobbleB()));
    // Shifted as unsigned so that a large tick wraps. The low 16 bits of the result repeat every
    // 64 ticks.
    const double size = R(R(math::kSinAngle16(c, int32_t(uint32_t(tick) << 10)) * double(kWeakenWobbleC())) +
                          R(double(kWeakenWobbleD()) + wobble));
    const Vec3f p = memory::Ref<Vec3f>(point);
    audio::kQueueSprite(c, p.x, p.y, p.z, kWeakenSpriteDepth(), float(size), 200, 70, 70, alpha,
                       memory::Load32(kWeakenSprite), 0, 6);
  }
  // Skipped sprites only continue the loop, so they reach this restore too.
  PowerRandomState = saved;
}
GUEST_ROUTINE(kWeakenEffectDrawAt, WeakenEffect::Draw, guest::Thiscall);

// Destroys the effect and frees it only if bit 0 of flags is set. The returned address is then
// just a number, no longer a live effect.
uint32_t WeakenEffect::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Weaken(self).vtable = kWeakenEffectVtable;
  components::kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kWeakenEffectDeletingDestructorAt, WeakenEffect::DeletingDestructor, guest::Thiscall);

}  // namespace powers
