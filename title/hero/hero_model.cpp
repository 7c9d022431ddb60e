// The model instance that draws a hero: its two items from the hero's pack, frame count and
// frame rate by hero.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_model.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x1F081, Thiscall,
                uint32_t(uint32_t self, uint32_t first, uint32_t second, uint32_t matrix, uint32_t a, uint32_t b,
                         uint32_t c, uint32_t d, int32_t firstFrames, int32_t secondFrames, float rate, float f,
                         uint32_t w, float k, uint32_t zero)>
    kModelInstanceCreate;

constexpr uint32_t kModelFirstItemFormat = 0x1BCF1C;
constexpr uint32_t kModelSecondItemFormat = 0x1BCF10;
constexpr uint32_t kModelSharedAssetName = 0x1BCF04;
constexpr uint32_t kModelLastConstant = 0x1BCEDC;
constexpr uint32_t kModelInstanceBytes = 1008;
constexpr int32_t kModelFrames = 16;
constexpr int32_t kModelFewFrames = 8;

float ModelK(uint32_t at) { return memory::LoadF32(at); }

// Frame-rate numerator, F and W of each hero, by the image's constants' addresses.
struct ModelTiming {
  // These are addresses, not values. The numerator and f are later loaded as floats, but w is
  // loaded as a raw 32-bit word and passed on unconverted.
  uint32_t numerator, f, w;
};

// The hero number decides first, and the asset's name is compared only for heroes without a case
// of their own. Hero 3 gets the shared timing if its asset carries the shared name, compared
// without regard to case, and the last set otherwise.
ModelTiming TimingOf(X86Context& c, int32_t hero, uint32_t asset) {
  switch (hero) {
    case 0: return {0x1BCEE0, 0x1BCEE4, 0x1B4A60};
    case 1:
    case 2: return {0x1BCEE0, 0x1B857C, 0x1B4A60};
    case 6: return {0x1B8254, 0x1B857C, 0x1B4A60};
    case 12: return {0x1BCEEC, 0x1BCEE8, 0x1B4A60};
    case 13: return {0x1BCEF4, 0x1BCEF0, 0x1B4A60};
    default: break;
  }
  if (crt::kStricmp(c, asset, kModelSharedAssetName) == 0) return {0x1B4A68, 0x1B49FC, 0x1B4A60};
  return {0x1BCEFC, 0x1BCF00, 0x1BCEF8};
}

}  // namespace

uint32_t CreateHeroModelInstance(X86Context& c, uint32_t asset, int32_t hero, uint32_t position, int32_t heading) {
  guest::StackFrame frame(c);
  const uint32_t matrix = frame.Alloc(48);
  const Vec3f at = memory::Ref<Vec3f>(position);
  // The heading is cut to its low 16 bits and sign-extended: 0x1234 passes unchanged, while
  // 0x18000 becomes -32768.
  math::kMatrix43SetRotationZ(c, matrix, at.x, at.y, at.z, int32_t(int16_t(heading)));
  const uint32_t a = frame.New<Vec3f>().address;
  const uint32_t b = frame.New<Vec3f>().address;
  const uint32_t cv = frame.New<Vec3f>().address;
  const uint32_t d = frame.New<Vec3f>().address;
  const uint32_t zero = frame.New<Vec3f>().address;
  memory::Ref<Vec3f>(a) = {ModelK(0x1B49E0), ModelK(0x1B4B2C), ModelK(0x1B4960)};
  memory::Ref<Vec3f>(b) = {ModelK(0x1B7B0C), ModelK(0x1B4DF0), ModelK(0x1BCF38)};
  // A copy at its own address, so the create call receives two separate vectors with equal
  // contents.
  memory::Ref<Vec3f>(cv) = memory::Ref<Vec3f>(b);
  memory::Ref<Vec3f>(d) = {0.0f, ModelK(0x1BCF34), ModelK(0x1B4F3C)};
  memory::Ref<Vec3f>(zero) = {0.0f, 0.0f, 0.0f};

  int32_t frames = kModelFrames;
  // The variant is asked for only when the hero is 6; its variants 0 and 1 get 8 frames, the
  // others 16. This has to be settled before the item names are formatted, since both take the
  // frame count.
  if (hero == 13 || (hero == 6 && kGetHeroVariant(c, 6) < 2)) frames = kModelFewFrames;

  const uint32_t firstName = frame.Alloc(32);
  const uint32_t secondName = frame.Alloc(32);
  crt::kSprintf(c, firstName, kModelFirstItemFormat, frames);
  crt::kSprintf(c, secondName, kModelSecondItemFormat, frames);
  // Both lookups run before either result is tested, so one call can report two missing items.
  const uint32_t first = core::FindExpectedPackItem(c, "hero", "cloth model", asset, firstName);
  const uint32_t second = core::FindExpectedPackItem(c, "hero", "cloth model", asset, secondName);
  if (first == 0 || second == 0) return 0;

  const ModelTiming t = TimingOf(c, hero, asset);
  // N frames have N - 1 intervals between them, so the divisor is 15 for 16 frames and 7 for 8. It
  // cannot be 0, as frames is one of those two.
  const float rate = float(fpu::Round(c, double(ModelK(t.numerator)) / double(uint32_t(frames - 1))));
  // Allocated only after both items are found, so a failed lookup returns without a block to give
  // back.
  const uint32_t block = core::kAllocWithTagA(c, kModelInstanceBytes);
  if (block == 0) return 0;
  // The matrix and the vectors are passed by address and lie in this routine's stack frame, so
  // those addresses hold only until it returns.
  return kModelInstanceCreate(c, block, first, second, matrix, a, b, cv, d, frames, frames, rate, ModelK(t.f),
                              memory::Load32(t.w), ModelK(kModelLastConstant), zero);
}
GUEST_ROUTINE(kCreateHeroModelInstanceAt, CreateHeroModelInstance, guest::Cdecl);

}  // namespace hero
