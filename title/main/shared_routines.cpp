/*
 * Works on guest addresses and packed values handed in by the title: planar distances, a
 * direction's side vector, colour scaling, a text lookup by three keys and the swap-player byte.
 * Routines that call back into guest code take the context and keep temporaries in a guest stack
 * frame, because the callee needs guest addresses for them.
 */
#include "title/main/shared_routines.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace mainloop {
namespace {

constexpr guest::Entry<0xE1B16, guest::Cdecl, void(uint32_t)> kSharedDoNothing;

// Overlays the first two floats at a guest address, so a three-float vector can be passed and its
// z is ignored.
struct PlanarPoint {
  float x, y;
};

uint32_t ScaledColourByte(uint32_t byte, float f) {
  const int32_t v = [&] {
    const float p = float(byte) * f;
    // A product outside the int32 range, or NaN, becomes INT32_MIN and so ends as 0, not 255: 255
    // * 1e10 gives 0, while 255 * 2 = 510 gives 255. The lower bound is the next float below
    // -2^31, so -2^31 itself still converts.
    if (!(p > -2147483904.0f && p < 2147483648.0f)) return INT32_MIN;
    return int32_t(p);
  }();
  return v < 0 ? 0u : (v > 255 ? 255u : uint32_t(v));
}

}  // namespace

double Distance2D(uint32_t a, uint32_t b) {
  const PlanarPoint& p = memory::Ref<PlanarPoint>(a);
  const PlanarPoint& q = memory::Ref<PlanarPoint>(b);
  const float dx = p.x - q.x, dy = p.y - q.y;
  return std::sqrt(double(dx * dx + dy * dy));
}
GUEST_ROUTINE(0x3A554, Distance2D, guest::Cdecl);

double Distance2DSquared(X86Context& c, uint32_t a, uint32_t b) {
  const PlanarPoint& p = memory::Ref<PlanarPoint>(a);
  const PlanarPoint& q = memory::Ref<PlanarPoint>(b);
  // Each intermediate goes through fpu::Round with the context, unlike Distance2D, which works in
  // float up to the root.
  const double dx = fpu::Round(c, double(p.x) - q.x), dy = fpu::Round(c, double(p.y) - q.y);
  return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
}
GUEST_ROUTINE(0x3A597, Distance2DSquared, guest::Cdecl);

// (v.y, -v.x, 0), normalised (approximately) unless it is nearly zero.
uint32_t SideVector(X86Context& c, uint32_t result, uint32_t v) {
  guest::StackFrame frame(c);
  auto up = frame.New<math::Vec3f>();
  auto r = frame.New<math::Vec3f>();
  auto normalised = frame.New<math::Vec3f>();
  *up = {0.0f, 0.0f, math::kOne()};
  math::kVec3fCross(c, r.address, v, up.address);
  const math::Vec3f s = *r;
  // The threshold is compared with the squared length. The result is read from r afterwards, so
  // the normaliser has to update r in place.
  if (s.x * s.x + s.y * s.y + s.z * s.z > math::kSmallThreshold()) math::kVec3fNormalize(c, r.address, normalised.address);
  memory::Ref<math::Vec3f>(result) = *r;
  return result;
}
GUEST_ROUTINE(0x3A5B8, SideVector, guest::Cdecl);

// Each colour byte scaled and limited to 0..255; alpha kept.
uint32_t ScaleColourRGB(uint32_t colour, float f) {
  const uint32_t b = ScaledColourByte(colour & 0xFF, f);
  const uint32_t g = ScaledColourByte((colour >> 8) & 0xFF, f);
  const uint32_t r = ScaledColourByte((colour >> 16) & 0xFF, f);
  return (colour & 0xFF000000u) | (r << 16) | (g << 8) | b;
}
GUEST_ROUTINE(0x3A851, ScaleColourRGB, guest::Cdecl);

uint32_t TextDatabase::HasEntryByKeys(X86Context& c, uint32_t key1, uint32_t key2, uint32_t key3) {
  guest::StackFrame frame(c);
  auto r1 = frame.New<TextLookupRecord>(), r2 = frame.New<TextLookupRecord>(), r3 = frame.New<TextLookupRecord>();
  // The keys are looked up from last to first, but the records are passed in the order 1, 2, 3.
  // The records live in this frame and are valid only until the routine returns.
  script::kKeyedLookupSingletonLookup(c, r3.address, key3);
  script::kKeyedLookupSingletonLookup(c, r2.address, key2);
  script::kKeyedLookupSingletonLookup(c, r1.address, key1);
  const uint32_t db = core::kTextDatabaseInstance(c);
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      c, memory::Load32(memory::Load32(db) + 4 * kHasEntrySlot), db, r1.address, r2.address, r3.address);
}
GUEST_ROUTINE(0x1F040, TextDatabase::HasEntryByKeys, guest::Cdecl);

void SetSwapPlayer(int8_t player) { SwapPlayer = player; }
GUEST_ROUTINE(0x3A9F5, SetSwapPlayer, guest::Cdecl);

// Hands whether the byte is 1 to a routine that does nothing with it.
void NoteSwapPlayer(X86Context& c) { kSharedDoNothing(c, SwapPlayer == 1 ? 1u : 0u); }
GUEST_ROUTINE(0x3A9FF, NoteSwapPlayer, guest::Cdecl);

}  // namespace mainloop
