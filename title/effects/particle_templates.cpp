// Particle emitter templates: building a template's start values and per-tick rates from its
// birth and death values, re-initialising one at run time, and handing out parameter slots.

#include "title/effects/particle_templates.h"

#include <algorithm>

#include "title/libs/entries.h"
#include "title/math/constants.h"

namespace effects {
namespace {

// Factors of the title's data. Everything here is single precision: the templates are built
// by static initialisation, before any thread lowers its x87 precision.
constexpr guest::ImageConstant<float, 0x1B496C> kTemplateColourFactor;
constexpr guest::ImageConstant<float, 0x1B4964> kTemplateRateFactor;
constexpr guest::ImageConstant<float, 0x1BA41C> kTemplateQuadRateFactor;
constexpr guest::ImageConstant<float, 0x1B5904> kTemplateSizeFactor;
constexpr guest::ImageConstant<float, 0x1B5924> kTemplateQuadSizeFactor;
constexpr guest::ImageConstant<float, 0x1B47A4> kTemplateGravityFactor;
constexpr guest::ImageConstant<float, 0x1B49FC> kTemplateStreakAlphaFactor;

// Kind 2 has its alphas converted and its size rate left alone; kind 3 takes its own size and rate
// factors. The other two kinds share the plain path.
constexpr int32_t kTemplateStreakKind = 2;
constexpr int32_t kTemplateQuadKind = 3;

// A streak's alpha: scaled, truncated, limited to 0..255; a value the conversion cannot
// represent comes out negative and so becomes 0.
int32_t StreakAlpha(int32_t alpha) {
  const int32_t v = math::TruncateSingle(float(alpha) * kTemplateStreakAlphaFactor());
  return std::clamp(v, 0, 255);
}

}  // namespace

// Leaves slot, liveCount and parameter words 0, 1, 4 and 5 as they were, which lets Reinit run it
// on a template whose particles are alive. Note the argument order: the end alpha comes right
// after self, ahead of the start colour.
uint32_t DrawableDef::Init(uint32_t self, int32_t a1, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                           int32_t g1, int32_t b1, float size0, float size1, float gravity, int32_t lifetimeClass,
                           int32_t kind, int32_t texture, uint32_t expiry) {
  DrawableDef& d = memory::Ref<DrawableDef>(self);
  // The limits must come before the lifetime lookup and the bin index, since the table has only
  // four entries. Kind 7, class 5 and texture 16 become 3, 3 and 9, which gives bin 9 * 16 + 3 * 4
  // + 3 = 159.
  kind = std::clamp(kind, 0, kParticleKindCount - 1);
  lifetimeClass = std::clamp(lifetimeClass, 0, kLifetimeClassCount - 1);
  texture = std::clamp(texture, 0, kParticleTextureCount - 1);
  float s0, s1, rate;
  if (kind == kTemplateQuadKind) {
    s0 = size0 * kTemplateQuadSizeFactor();
    s1 = size1 * kTemplateQuadSizeFactor();
    rate = kTemplateQuadRateFactor();
  } else {
    s0 = size0 * kTemplateSizeFactor();
    s1 = size1 * kTemplateSizeFactor();
    rate = kTemplateRateFactor();
  }
  const float inverseLifetime = math::kOne() / float(Lifetime(lifetimeClass));
  d.binIndex = uint32_t(texture * 16 + kind * 4 + lifetimeClass);
  d.kind = kind;
  d.lifetimeClass = lifetimeClass;
  d.expiry = expiry;
  d.gravity = gravity * kTemplateGravityFactor();
  if (kind == kTemplateStreakKind) {
    // Converted before the arrays below are filled, so the start value and the rate both work from
    // the limited alphas. With no else part for this kind, sizeRate keeps whatever the memory
    // held.
    a0 = StreakAlpha(a0);
    a1 = StreakAlpha(a1);
  } else {
    d.sizeRate = (s1 - s0) * inverseLifetime * rate;
  }
  d.startSize = s0;
  const float colour = kTemplateColourFactor();
  const int32_t start[4] = {r0, g0, b0, a0};
  const int32_t end[4] = {r1, g1, b1, a1};
  for (int i = 0; i < 4; ++i) {
    d.startColour[i] = float(start[i]) * colour;
    // Subtracting as unsigned wraps where a signed difference could overflow; the cast back
    // restores the sign, so 10 to 4 gives -6.
    const int32_t difference = int32_t(uint32_t(end[i]) - uint32_t(start[i]));
    d.colourRate[i] = float(difference) * inverseLifetime * rate * colour;
  }
  // Part of the parameter block, so a copied slot carries it along and SlotOwner can read it
  // there.
  d.owner = self;
  return self;
}
GUEST_ROUTINE(0x5FF4E, DrawableDef::Init, guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>);

uint32_t DrawableDef::Construct(uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                                int32_t g1, int32_t b1, int32_t a1, float size0, float size1, float gravity,
                                int32_t lifetimeClass, int32_t kind, int32_t texture, uint32_t expiry) {
  DrawableDef& d = memory::Ref<DrawableDef>(self);
  // Set here because Init touches neither field.
  d.slot = kSlotFree;
  d.liveCount = 0;
  return Init(self, a1, r0, g0, b0, a0, r1, g1, b1, size0, size1, gravity, lifetimeClass, kind, texture, expiry);
}
GUEST_ROUTINE(0x601E9, DrawableDef::Construct, guest::Thiscall);

void DrawableDef::InitDefault(uint32_t self) {
  DrawableDef& d = memory::Ref<DrawableDef>(self);
  d.slot = kSlotFree;
  d.liveCount = 0;
  // Equal sizes and equal colours make every rate zero; the bin is 1 * 16 + 1 * 4 + 3 = 23.
  Init(self, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 3, 1, 1, 0);
}
GUEST_ROUTINE(0x601B3, DrawableDef::InitDefault, guest::Thiscall);

// Particles already alive keep their slot, so a changed block reaches them at once.
void DrawableDef::Reinit(X86Context& c, uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1,
                         int32_t g1, int32_t b1, int32_t a1, float size0, float size1, float gravity,
                         int32_t lifetimeClass, int32_t kind, int32_t texture, uint32_t expiry) {
  guest::StackFrame frame(c);
  // The old contents go on the guest stack because the comparison below takes guest addresses.
  const uint32_t before = frame.Alloc(sizeof(DrawableDef));
  memory::MoveInGuest(before, self, sizeof(DrawableDef));
  Init(self, a1, r0, g0, b0, a0, r1, g1, b1, size0, size1, gravity, lifetimeClass, kind, texture, expiry);
  const int32_t slot = memory::Ref<DrawableDef>(self).slot;
  // Without a slot there is nothing to refresh; AcquireParameterSlot copies the current block when
  // one is taken.
  if (slot == kSlotFree) return;
  // Compares all 88 bytes, so a change outside the block, such as a new expiry routine, also
  // causes the copy.
  if (libs::kMemcmp(c, self, before, sizeof(DrawableDef)) == 0) return;
  memory::MoveInGuest(ParameterSlotAt(slot), self + kParameterBlockOffset, kParameterBlockSize);
}
GUEST_ROUTINE(0x60126, DrawableDef::Reinit, guest::Cdecl);

// Takes the lowest free slot and returns 1, or returns 0 with nothing written when all sixteen are
// held.
uint32_t DrawableDef::AcquireParameterSlot(uint32_t self) {
  for (int32_t slot = 0; slot < kParameterSlotCount; ++slot) {
    if (SlotInUse(slot) != kSlotFree) continue;
    // The table stores 1 for a held slot while the template stores the slot's index; in both, -1
    // means free.
    memory::Store32(SlotInUseAt(slot), uint32_t(kSlotHeld));
    memory::Ref<DrawableDef>(self).slot = slot;
    memory::MoveInGuest(ParameterSlotAt(slot), self + kParameterBlockOffset, kParameterBlockSize);
    return 1;
  }
  return 0;
}
GUEST_ROUTINE(0x5FE62, DrawableDef::AcquireParameterSlot, guest::Thiscall);

}  // namespace effects
