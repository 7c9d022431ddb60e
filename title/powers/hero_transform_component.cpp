#include "title/powers/hero_transform_component.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"

namespace powers {

namespace {

constexpr guest::ImageConstant<float, 0x1B3D70> kTransformOne;
constexpr guest::ImageConstant<float, 0x1B58D8> kTransformWeakFactor;
constexpr guest::ImageConstant<float, 0x1B4790> kTransformFactorWeight;
constexpr uint32_t kTransformValueAt = 8;  // the value record's running amount

HeroTransformComponent& Transform(uint32_t self) { return memory::Ref<HeroTransformComponent>(self); }

}  // namespace

// A factor below one is weakened further; one or more is kept as given.
void HeroTransformComponent::SetFactor(X86Context& c, uint32_t self, float f) {
  Transform(self).factor = f < kTransformOne() ? float(fpu::Round(c, double(f) * kTransformWeakFactor())) : f;
}
GUEST_ROUTINE(0x95636, HeroTransformComponent::SetFactor, guest::Thiscall);

uint32_t HeroTransformComponent::AddToValue(X86Context& c, uint32_t self, uint32_t record) {
  const double v = memory::LoadF32(record + kTransformValueAt);
  memory::StoreF32(record + kTransformValueAt, float(fpu::Round(c, v + Transform(self).addValue)));
  return record;
}
GUEST_ROUTINE(0x9565C, HeroTransformComponent::AddToValue, guest::Thiscall);

uint32_t HeroTransformComponent::ScaleValue(X86Context& c, uint32_t self, uint32_t record) {
  const double scale = fpu::Round(
      c, fpu::Round(c, double(Transform(self).factor) * kTransformFactorWeight()) + kTransformOne());
  const double v = memory::LoadF32(record + kTransformValueAt);
  memory::StoreF32(record + kTransformValueAt, float(fpu::Round(c, v * scale)));
  return record;
}
GUEST_ROUTINE(0x987EE, HeroTransformComponent::ScaleValue, guest::Thiscall);

}  // namespace powers
