/*
 * Runs a timed effect that sits as a component in its target's owned list. AttachPetrifyEffect
 * creates it and hands it to the list; Construct turns the duration into an end tick, against
 * which Update and ApplyTint both measure state::GameTick. Before that tick Update emits particles
 * at the owner's nodes; from then on it bursts, retires the owner and deletes the effect. The
 * fields live in guest memory, and the owner is reached through a handle.
 */
#include "title/powers/petrify_effect.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::ImageConstant<float, 0x1B4948> kPetrifyStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4A24> kPetrifyGrowA;
constexpr guest::ImageConstant<float, 0x1B49C0> kPetrifyGrowB;
constexpr guest::ImageConstant<float, 0x1B7B18> kPetrifyRise;
constexpr guest::ImageConstant<float, 0x1B49E0> kPetrifyNodeSpread;
constexpr guest::ImageConstant<float, 0x1B4990> kPetrifyCentreHeight;
constexpr guest::ImageConstant<float, 0x1BDA60> kPetrifyBurstSpeed;
constexpr uint32_t kPetrifyGrey = 0xC84B4B4B, kPetrifyStateGone = 0x800000;
constexpr uint32_t kPetrifyDust = 0x44C128, kPetrifyChip = 0x44C078, kPetrifyShard = 0x44C020,
                   kPetrifyFlash = 0x44C0D0;
constexpr uint32_t kPetrifySoundName = 0x1E39C0;  // an image word holding the name
constexpr int32_t kPetrifySoundHero = 6, kPetrifyNodes = 10, kPetrifyBurst = 1000, kPetrifyLastTicks = 10;
// Indexes into virtual tables: the tint slot belongs to the render part that slot 38 returns, the
// others to the owner.
constexpr uint32_t kPetrifyPositionSlot = 1, kPetrifyHeightSlot = 7, kPetrifySetValueSlot = 14,
                   kPetrifyRenderPartSlot = 38, kPetrifyTintSlot = 10;

PetrifyEffect& Petrify(uint32_t self) { return memory::Ref<PetrifyEffect>(self); }
uint32_t PetrifyOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(PetrifyEffect, owner)));
}
uint32_t PetrifySlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
// Each component is summed in double and goes through fpu::Round before it narrows to float; plain
// float arithmetic could differ in the last bits.
Vec3f PetrifyAdd(X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}
Vec3f PetrifyScale(X86Context& c, const Vec3f& a, double k) {
  return {float(fpu::Round(c, a.x * k)), float(fpu::Round(c, a.y * k)), float(fpu::Round(c, a.z * k))};
}

void PetrifyBurst(X86Context& c, uint32_t self) {
  const uint32_t owner = PetrifyOwner(c, self);
  // A copy, so raising z below moves the burst's centre and not the owner.
  Vec3f centre = memory::Ref<Vec3f>(PetrifySlot(c, owner, kPetrifyPositionSlot));
  const double h = guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(owner, kPetrifyHeightSlot), owner);
  centre.z = float(fpu::Round(c, centre.z + fpu::Round(c, h * kPetrifyCentreHeight())));
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  auto at = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  for (int32_t i = 0; i < kPetrifyBurst; ++i) {
    // The scaled direction serves twice, as velocity and as offset from the centre, so particles
    // start away from the centre and fly outwards.
    kGlobalRandomDirection(c, d.address);
    *velocity = PetrifyScale(c, *d, kPetrifyBurstSpeed());
    *at = PetrifyAdd(c, centre, *velocity);
    // Each hundred particles hold one flash (r = 0), 69 shards (1 to 69) and 30 chips (70 to 99),
    // so 1000 give 10, 690 and 300.
    const int32_t r = i % 100;
    const uint32_t def = r == 0 ? kPetrifyFlash : r <= 69 ? kPetrifyShard : kPetrifyChip;
    script::kEmit(c, def, at.address, velocity.address, 0.0f);
  }
  // The mask has 64 bits but is stored as two words: the flag goes into the low one, and the high
  // one must be passed back unchanged.
  const uint64_t mask = core::kGetStateMask(c, owner);
  core::kSetStateMask(c, owner, uint32_t(mask) | kPetrifyStateGone, uint32_t(mask >> 32));
  core::kGameObjectRetire(c, owner);
  const uint32_t item =
      core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, kPetrifySoundHero), memory::Load32(kPetrifySoundName));
  script::kPlaySound(c, item, owner, 1.0f);
}

}  // namespace

// Several may stand on one target: nothing is looked up first.
uint8_t AttachPetrifyEffect(X86Context& c, uint32_t target, float seconds, float value) {
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(PetrifyEffect)));
  if (at) PetrifyEffect::Construct(c, at, target, seconds, value);
  // Once the list accepts the effect, it owns it. After a refusal the pointer is held only here,
  // so the effect is deleted and the caller gets 0.
  if (components::kOwnedObjectListAdd(c, PowerComponentListOf(c, target), at)) return 1;
  if (at) DeletePowerComponent(c, at);
  return 0;
}
GUEST_ROUTINE(0x96E27, AttachPetrifyEffect, guest::Cdecl);

uint32_t PetrifyEffect::Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, float value) {
  components::kRegisteredObjectConstruct(c, self, owner);
  Petrify(self).vtable = kPetrifyVtable;
  // At 30 steps per second, 1.5 seconds attached at tick 400 end at 400 + 45 = 445. The conversion
  // to int32_t drops a fraction, and zero seconds give the current tick.
  const double end = fpu::Round(
      c, double(float(state::GameTick)) + fpu::Round(c, double(seconds) * kPetrifyStepsPerSecond()));
  Petrify(self).endTick = int32_t(end);
  Petrify(self).value = value;
  return self;
}
GUEST_ROUTINE(0x96A66, PetrifyEffect::Construct, guest::Thiscall);

void PetrifyEffect::ApplyTint(X86Context& c, uint32_t self) {
  const uint32_t owner = PetrifyOwner(c, self);
  const uint32_t part = PetrifySlot(c, owner, kPetrifyRenderPartSlot);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(part, kPetrifyTintSlot), part,
                                                           kPetrifyGrey);
  const int32_t end = Petrify(self).endTick;
  // True from nine ticks before the end. There n runs from 1 at end - 9 to 10 at the end tick, and
  // the owner receives 1 + n x GrowA x GrowB, a climb in equal steps.
  if (end - int32_t(state::GameTick) <= kPetrifyLastTicks - 1) {
    const double n = double(int32_t(state::GameTick) - end + kPetrifyLastTicks);
    const double k = fpu::Round(c, fpu::Round(c, n * kPetrifyGrowA()) * kPetrifyGrowB());
    guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(owner, kPetrifySetValueSlot), owner,
                                                          float(fpu::Round(c, 1.0 + k)));
  }
}
GUEST_ROUTINE(0x96AAA, PetrifyEffect::ApplyTint, guest::Thiscall);

uint8_t PetrifyEffect::Update(X86Context& c, uint32_t self, uint32_t) {
  // The test is >= so that a skipped tick cannot make the effect miss its end. The burst must come
  // before the delete because it reads the owner from this record, and self must not be used
  // afterwards.
  if (int32_t(state::GameTick) >= Petrify(self).endTick) {
    PetrifyBurst(c, self);
    DeletePowerComponent(c, self);
    return 0;
  }
  const uint32_t owner = PetrifyOwner(c, self);
  guest::StackFrame frame(c);
  // The node routine gets 48 bytes to write to, of which the first three floats are taken as the
  // point.
  const uint32_t m = frame.Alloc(48);
  auto velocity = frame.New<Vec3f>();
  auto d = frame.New<Vec3f>();
  auto at = frame.New<Vec3f>();
  *velocity = {0.0f, 0.0f, kPetrifyRise()};
  for (int32_t n = 0; n < kPetrifyNodes; ++n) {
    core::kGetNodePoint(c, m, owner, n);
    const Vec3f p = memory::Ref<Vec3f>(m);
    for (int j = 0; j < 3; ++j) {
      kGlobalRandomDirection(c, d.address);
      *at = PetrifyAdd(c, p, PetrifyScale(c, *d, kPetrifyNodeSpread()));
      // Two dust particles and one chip per node, thirty a step, all with the same upward
      // velocity.
      script::kEmit(c, j < 2 ? kPetrifyDust : kPetrifyChip, at.address, velocity.address, 0.0f);
    }
  }
  return 1;
}
GUEST_ROUTINE(0x96B19, PetrifyEffect::Update, guest::Thiscall);

uint32_t PetrifyEffect::AdjustValue(uint32_t self, uint32_t record) {
  // Replaces whatever amount stood at +8. With several effects on one target, the last one called
  // decides the result.
  memory::StoreF32(record + 8, Petrify(self).value);
  return record;
}
GUEST_ROUTINE(0x96E1A, PetrifyEffect::AdjustValue, guest::Thiscall);

uint32_t PetrifyEffect::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Petrify(self).vtable = kPetrifyVtable;
  components::kRegisteredObjectDestroy(c, self);
  // Bit 0 of flags asks for the memory to be freed as well; without it only the teardown runs.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x99FCF, PetrifyEffect::DeletingDestructor, guest::Thiscall);

}  // namespace powers
