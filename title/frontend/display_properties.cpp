/*
 * Holds each display property as a guest pointer to its own four-byte float, where zero means the
 * property is not set. Copy gives a second record its own floats, and Free hands each one that is
 * set back to the allocator. SwfBuildPropertiesMatrix and ApplyAlpha write the set properties over
 * a matrix or colour transform the caller has already filled, so unset ones let the caller's
 * values through.
 */
#include "title/frontend/display_properties.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"

namespace frontend {
namespace {

SwfDisplayProperties& Props(uint32_t self) { return memory::Ref<SwfDisplayProperties>(self); }

// Copy and Free both walk this table, so a float property left out of it would be neither cloned
// nor released. The name is text and is handled apart.
constexpr size_t kSwfPropertyFloats[] = {
    offsetof(SwfDisplayProperties, x),     offsetof(SwfDisplayProperties, y),
    offsetof(SwfDisplayProperties, xScale), offsetof(SwfDisplayProperties, yScale),
    offsetof(SwfDisplayProperties, alpha), offsetof(SwfDisplayProperties, rotation)};

}  // namespace

uint32_t SwfDisplayPropertiesOps::Construct(uint32_t self) {
  Props(self) = {};
  return self;
}
GUEST_ROUTINE(kSwfPropertiesConstructAt, SwfDisplayPropertiesOps::Construct, guest::Thiscall);

// Overwrites the pointers in self without freeing them, so self must own nothing beforehand. A
// float whose allocation fails ends up as not set.
void SwfDisplayPropertiesOps::Copy(X86Context& c, uint32_t self, uint32_t source) {
  for (size_t offset : kSwfPropertyFloats) {
    const uint32_t from = memory::Load32(source + uint32_t(offset));
    uint32_t value = 0;
    if (from != 0) {
      value = core::kAllocWithTagA(c, 4);
      if (value != 0) memory::StoreF32(value, memory::LoadF32(from));
    }
    memory::Store32(self + uint32_t(offset), value);
  }
  Props(self).name = SwfCopyText(c, Props(source).name);
}
GUEST_ROUTINE(kSwfPropertiesCopyAt, SwfDisplayPropertiesOps::Copy, guest::Thiscall);

void SwfDisplayPropertiesOps::Free(X86Context& c, uint32_t self) {
  for (size_t offset : kSwfPropertyFloats) {
    // The call takes the address of the pointer field, not the float's own address.
    if (memory::Load32(self + uint32_t(offset)) != 0) SwfFreeText(c, self + uint32_t(offset));
  }
  if (Props(self).name != 0) SwfFreeText(c, self + offsetof(SwfDisplayProperties, name));
}
GUEST_ROUTINE(kSwfPropertiesFreeAt, SwfDisplayPropertiesOps::Free, guest::Thiscall);

void SwfDisplayPropertiesOps::ApplyAlpha(uint32_t self, uint32_t transform) {
  if (self == 0 || Props(self).alpha == 0) return;
  SwfColorTransform& t = memory::Ref<SwfColorTransform>(transform);
  // Alpha replaces the multiplier rather than scaling it; the colour terms stay as they were.
  t.mulAlpha = memory::LoadF32(Props(self).alpha);
  t.addAlpha = 0.0f;
}
GUEST_ROUTINE(kSwfPropertiesApplyAlphaAt, SwfDisplayPropertiesOps::ApplyAlpha, guest::Thiscall);

uint32_t SwfBuildPropertiesMatrix(X86Context& c, uint32_t properties, uint32_t matrix) {
  if (properties == 0) return matrix;
  const SwfDisplayProperties p = Props(properties);
  SwfMatrix& m = memory::Ref<SwfMatrix>(matrix);
  // Rotation must come before scale because it overwrites a to d, which the scales then multiply.
  // The angle is first wrapped into [0, turn) and stored back through the property's pointer: with
  // a turn of 360, -90 becomes 270 and 360 becomes 0.
  if (p.rotation != 0) {
    double r = memory::LoadF32(p.rotation);
    const double turn = kSwfFullTurn();
    while (r < 0.0) r = fpu::Round(c, r + turn);
    while (r >= turn) r = fpu::Round(c, r - turn);
    memory::StoreF32(p.rotation, float(r));
    const double angle = fpu::Round(c, r * kSwfAngleToRadians());
    const double s = std::sin(angle);
    const double co = std::cos(angle);
    m.a = float(co);
    m.b = float(s);
    m.c = float(-s);
    m.d = float(co);
  }
  if (p.xScale != 0) {
    const double k = memory::LoadF32(p.xScale);
    m.a = float(fpu::Round(c, m.a * k));
    m.b = float(fpu::Round(c, m.b * k));
  }
  if (p.yScale != 0) {
    const double k = memory::LoadF32(p.yScale);
    m.c = float(fpu::Round(c, m.c * k));
    m.d = float(fpu::Round(c, m.d * k));
  }
  // Position replaces the translation outright and is not scaled or rotated.
  if (p.x != 0) m.tx = memory::LoadF32(p.x);
  if (p.y != 0) m.ty = memory::LoadF32(p.y);
  return matrix;
}
GUEST_ROUTINE(kSwfPropertiesBuildMatrixAt, SwfBuildPropertiesMatrix, guest::Cdecl);

}  // namespace frontend
