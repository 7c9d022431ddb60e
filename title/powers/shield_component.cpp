#include "title/powers/shield_component.h"

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "title/powers/power_components.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// Words and floats go through the same stack slots; the owner and the zero words are passed as
// the float whose bits they are.
constexpr guest::Entry<0x402CD, guest::Thiscall,
                       uint32_t(uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3,
                                float a4, float a5, float a6, float a7, float a8, float a9, float a10, float a11,
                                float a12, float a13)>
    kShieldSpawnEffectAt;
constexpr guest::Entry<kShieldDrawAt, guest::Thiscall, void(uint32_t self, uint32_t centre)> kShieldDraw;

constexpr guest::ImageConstant<float, 0x1B3D70> kShieldOne;
constexpr guest::ImageConstant<float, 0x1B479C> kShieldSecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4948> kShieldStepsPerSecond;
constexpr guest::ImageConstant<float, 0x1B4990> kShieldCentreHeight;
constexpr guest::ImageConstant<float, 0x1B5920> kShieldRingValue;
constexpr guest::ImageConstant<float, 0x1B3D48> kShieldFlashFloor;
constexpr guest::ImageConstant<float, 0x1B49F4> kShieldMarkSpread;
constexpr guest::ImageConstant<float, 0x1B4B34> kShieldFlareSize;
constexpr guest::ImageConstant<float, 0x1B4FF4> kShieldMarkSize;
constexpr uint32_t kShieldZeroVector = 0x2AFA3C;
constexpr uint32_t kShieldFloorSlot = 15;
constexpr int32_t kShieldSphereParticles = 200, kShieldFlashParticles = 300, kShieldGlowParticles = 150,
                  kShieldMarkParticles = 20, kShieldRingStep = 2000, kShieldRingEnd = 65534;

// The three templates' start and end colours and sizes. Only their first colours and their
// sizes are known from the title; the rest are our choice: the start colour held to the end
// with the alpha falling to 0, no gravity, the shortest lifetime class, plain quads of the
// sphere's texture and no expiry.
struct ShieldTemplateRecipe {
  uint32_t at;
  uint8_t bit;
  int32_t colours[8];
  bool markSize;
};
constexpr ShieldTemplateRecipe kShieldRecipes[] = {
    {kShieldFlareTemplate, 1, {47, 183, 25, 189, 67, 126, 25, 0}, false},
    {kShieldMarkTemplate, 2, {47, 183, 128, 255, 47, 183, 128, 0}, true},
    {kShieldRingTemplate, 4, {255, 255, 255, 255, 255, 255, 255, 0}, false},
};
constexpr int32_t kShieldTemplateLifetime = 1, kShieldTemplateKind = 1, kShieldTemplateTexture = 6;
constexpr uint32_t kShieldStartSoundName = 0x1E399C, kShieldEndSoundName = 0x1E39A0;  // image words
constexpr uint32_t kShieldStateGone = 0x800000;
constexpr uint32_t kShieldObjectSize = 128, kShieldEffectSize = 200;
constexpr uint32_t kShieldPositionSlot = 1, kShieldHeadingSlot = 3, kShieldHeightSlot = 7, kShieldModelPartSlot = 35,
                   kShieldRenderPartSlot = 38, kShieldValuesSlot = 40, kShieldModelSlot = 1, kShieldPoseOwnerSlot = 7,
                   kShieldPoseSlot = 10, kShieldFollowSlot = 0, kShieldValueGetSlot = 8, kShieldValueSetSlot = 10;
constexpr uint32_t kShieldHeroPackRecord = 608;

ShieldComponent& Shield(uint32_t self) { return memory::Ref<ShieldComponent>(self); }
uint32_t ShieldSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
uint32_t ShieldOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(ShieldComponent, owner)));
}
// The owner's position with z raised to its centre.
Vec3f ShieldCentre(X86Context& c, uint32_t owner) {
  Vec3f p = memory::Ref<Vec3f>(ShieldSlot(c, owner, kShieldPositionSlot));
  const double h = guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(owner, kShieldHeightSlot), owner);
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, h * kShieldCentreHeight())));
  return p;
}
uint32_t ShieldOwnerPack(uint32_t owner) { return memory::Load32(memory::Load32(owner + kShieldHeroPackRecord)); }
void ShieldPlay(X86Context& c, uint32_t owner, uint32_t nameWord, bool hold, uint32_t self) {
  const uint32_t item = core::FindExpectedSample(c, "powers", ShieldOwnerPack(owner), memory::Load32(nameWord));
  const int32_t sound = script::kPlaySound(c, item, owner, 1.0f);
  if (hold) {
    Shield(self).sound = sound;
    script::kHoldSound(c, sound);
  }
}
int32_t ShieldSteps(X86Context& c, float seconds) {
  return int32_t(fpu::Round(c, double(seconds) * kShieldStepsPerSecond()));
}

}  // namespace

uint8_t AttachShield(X86Context& c, uint32_t target, float size, float hitPoints, float seconds) {
  if (const uint32_t old = FindPowerComponent(c, target, kShieldTypeId)) {
    const uint32_t handle = old + uint32_t(offsetof(ShieldComponent, shieldObject));
    if (!core::kObjectHandleIs(c, handle, 0)) {
      Shield(old).flash = kShieldOne();
      Shield(old).duration += int32_t(fpu::Round(c, double(kShieldStepsPerSecond()) * seconds));
      Shield(old).size = size;
      Shield(old).hitPoints = hitPoints;
      const uint32_t object = core::kObjectHandleGet(c, handle);
      const uint32_t values = ShieldSlot(c, object, kShieldValuesSlot);
      guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(values, kShieldValueGetSlot), values,
                                                            hitPoints);
      guest::CallAt<guest::Thiscall, void(uint32_t, float)>(c, PowerObjectSlot(values, kShieldValueSetSlot), values,
                                                            hitPoints);
      return 0;
    }
    DeletePowerComponent(c, old);
  }
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(ShieldComponent)));
  if (!at) return 0;
  ShieldComponent::Construct(c, at, target, size, hitPoints, seconds);
  return AddPowerComponentOrDelete(c, target, at) ? 1 : 0;
}
GUEST_ROUTINE(0x9A6AA, AttachShield, guest::Cdecl);

uint32_t ShieldComponent::Construct(X86Context& c, uint32_t self, uint32_t target, float size, float hitPoints,
                                    float seconds) {
  components::kRegisteredObjectConstruct(c, self, target);
  Shield(self).vtable = kShieldVtable;
  components::kParticleGroupRefConstruct(c, self + uint32_t(offsetof(ShieldComponent, group)));
  {
    ShieldComponent& s = Shield(self);
    s.nextMark = 0;
    for (ShieldHitMark& m : s.marks) m = {-1, {0.0f, 0.0f, 0.0f}};
    s.updates = 0;
    s.sound = -1;
    s.size = size;
    s.hitPoints = hitPoints;
  }
  Shield(self).duration = ShieldSteps(c, seconds);
  math::kObjectHandleInit(c, self + uint32_t(offsetof(ShieldComponent, shieldObject)));
  Shield(self).flash = kShieldOne();
  const uint32_t owner = ShieldOwner(c, self);
  ShieldPlay(c, owner, kShieldStartSoundName, true, self);
  const uint32_t block = core::kOperatorNew(c, kShieldObjectSize);
  uint32_t object = 0;
  if (block) {
    const Vec3f p = memory::Ref<Vec3f>(ShieldSlot(c, owner, kShieldPositionSlot));
    object = world::kHandleValueObjectConstruct(c, block, p.x, p.y, p.z, Shield(self).size, hitPoints, 0, 0);
  }
  math::kObjectHandleSet(c, self + uint32_t(offsetof(ShieldComponent, shieldObject)), object);
  return self;
}
GUEST_ROUTINE(0x982FD, ShieldComponent::Construct, guest::Thiscall);

void ShieldComponent::Destroy(X86Context& c, uint32_t self) {
  Shield(self).vtable = kShieldVtable;
  script::kStopSound(c, Shield(self).sound);
  ShieldPlay(c, ShieldOwner(c, self), kShieldEndSoundName, false, self);
  const uint32_t handle = self + uint32_t(offsetof(ShieldComponent, shieldObject));
  if (!core::kObjectHandleIs(c, handle, 0)) core::kGameObjectRetire(c, core::kObjectHandleGet(c, handle));
  math::kReleaseLinks(c, handle);
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x9842E, ShieldComponent::Destroy, guest::Thiscall);

uint8_t ShieldComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = ShieldOwner(c, self);
  guest::StackFrame frame(c);
  auto n = frame.New<Vec3f>();
  *n = ShieldCentre(c, owner);
  {
    const uint32_t part = ShieldSlot(c, owner, kShieldRenderPartSlot);
    const uint32_t model = ShieldSlot(c, part, kShieldModelSlot);
    const Vec3f p = memory::Ref<Vec3f>(ShieldSlot(c, owner, kShieldPositionSlot));
    const int32_t heading = int32_t(ShieldSlot(c, owner, kShieldHeadingSlot));
    const uint32_t posed = ShieldSlot(c, ShieldSlot(c, owner, kShieldModelPartSlot), kShieldPoseOwnerSlot);
    const uint32_t pose = ShieldSlot(c, posed, kShieldPoseSlot);
    core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, pose, 1, n.address, 0, 1.0f);
  }
  auto centre = frame.New<Vec3f>();
  *centre = ShieldCentre(c, owner);
  const uint32_t handle = self + uint32_t(offsetof(ShieldComponent, shieldObject));
  if (core::kObjectHandleIs(c, handle, 0)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  const uint32_t object = core::kObjectHandleGet(c, handle);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(object, kShieldFollowSlot), object,
                                                           centre.address);
  if (!Shield(self).group.created) {
    const uint32_t block = core::kOperatorNew(c, kShieldEffectSize);
    if (block) {
      const Vec3f at = *n;
      const float z = float(fpu::Round(c, double(at.z) + kShieldStepsPerSecond()));
      const float life = float(fpu::Round(c, double(Shield(self).duration) * kShieldSecondsPerStep()));
      kShieldSpawnEffectAt(c, block, at.x, at.y, z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, kShieldRingValue(),
                           Shield(self).size, 0.0f, 1.0f, life, std::bit_cast<float>(owner), 0.0f);
    }
    Shield(self).group.group = components::kCreateParticleGroup(c);
    Shield(self).group.created = 1;
  }
  auto up = frame.New<Vec3f>();
  *up = {0.0f, kShieldOne(), 0.0f};
  const uint32_t group = self + uint32_t(offsetof(ShieldComponent, group));
  components::kSetTransformFromDirection(c, group, centre.address, up.address);
  components::kParticleGroupRefBegin(c, group);
  kShieldDraw(c, self, centre.address);
  components::kEndParticleGroup(c, Shield(self).group.group);
  Shield(self).updates += 1;
  if (Shield(self).updates > Shield(self).duration || Shield(self).hitPoints <= 0.0f ||
      (uint32_t(core::kGetStateMask(c, owner)) & kShieldStateGone)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  return 1;
}
GUEST_ROUTINE(0x984A8, ShieldComponent::Update, guest::Thiscall);

float ShieldComponent::FadeIn(X86Context& c, uint32_t self) {
  const double t = fpu::Round(c, double(Shield(self).updates) * kShieldSecondsPerStep());
  return float(t < double(kShieldOne()) ? t : double(kShieldOne()));
}
GUEST_ROUTINE(0x94154, ShieldComponent::FadeIn, guest::Thiscall);

void ShieldComponent::AddHitMark(X86Context& c, uint32_t self, float x, float y, float z, int32_t draws) {
  const Vec3f centre = ShieldCentre(c, ShieldOwner(c, self));
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  auto result = frame.New<Vec3f>();
  *d = {float(fpu::Round(c, double(x) - centre.x)), float(fpu::Round(c, double(y) - centre.y)),
        float(fpu::Round(c, double(z) - centre.z))};
  math::kVec3fNormalize(c, d.address, result.address);
  const int32_t slot = Shield(self).nextMark;
  Shield(self).marks[slot] = {draws, *result};
  Shield(self).nextMark = slot >= kShieldHitMarks - 1 ? 0 : slot + 1;
}
GUEST_ROUTINE(0x94184, ShieldComponent::AddHitMark, guest::Thiscall);

uint32_t ShieldComponent::AbsorbValue(X86Context& c, uint32_t self, uint32_t record) {
  Shield(self).hitPoints = float(fpu::Round(c, double(Shield(self).hitPoints) - memory::LoadF32(record + 8)));
  return self + uint32_t(offsetof(ShieldComponent, hitPoints));
}
GUEST_ROUTINE(0x946BC, ShieldComponent::AbsorbValue, guest::Thiscall);

void ShieldComponent::Draw(X86Context& c, uint32_t self, uint32_t centre) {
  for (const ShieldTemplateRecipe& t : kShieldRecipes) {
    const uint8_t built = memory::Load8(kShieldTemplatesBuilt);
    if (built & t.bit) continue;
    memory::Store8(kShieldTemplatesBuilt, uint8_t(built | t.bit));
    const float size = t.markSize ? kShieldMarkSize() : kShieldFlareSize();
    effects::kDrawableDefConstruct(c, t.at, t.colours[0], t.colours[1], t.colours[2], t.colours[3], t.colours[4], t.colours[5],
                       t.colours[6], t.colours[7], size, size, 0.0f, kShieldTemplateLifetime, kShieldTemplateKind,
                       kShieldTemplateTexture, 0);
  }
  const double r = fpu::Round(c, double(FadeIn(c, self)) * Shield(self).size);
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  auto unit = frame.New<Vec3f>();
  auto at = frame.New<Vec3f>();
  const auto scaled = [&](const Vec3f& d) {
    *at = {float(fpu::Round(c, r * d.x)), float(fpu::Round(c, r * d.y)), float(fpu::Round(c, r * d.z))};
    return at.address;
  };
  const auto sphere = [&](uint32_t def, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      kGlobalRandomInUnitSphere(c, point.address);
      math::kVec3fNormalize(c, point.address, unit.address);
      script::kEmit(c, def, scaled(*unit), kShieldZeroVector, 0.0f);
    }
  };
  sphere(kShieldSphereTemplate, kShieldSphereParticles);
  if (Shield(self).flash > kShieldFlashFloor()) {
    sphere(kShieldFlareTemplate, kShieldFlashParticles);
    Shield(self).flash = float(fpu::Round(c, double(Shield(self).flash) - kShieldSecondsPerStep()));
  }
  sphere(kShieldFlareTemplate, kShieldGlowParticles);
  for (int32_t k = 0; k < kShieldHitMarks; ++k) {
    if (Shield(self).marks[k].draws < 0) continue;
    const Vec3f d = Shield(self).marks[k].direction;
    const Vec3f m{float(fpu::Round(c, r * d.x)), float(fpu::Round(c, r * d.y)), float(fpu::Round(c, r * d.z))};
    Shield(self).marks[k].draws -= 1;
    for (int32_t i = 0; i < kShieldMarkParticles; ++i) {
      kGlobalRandomInUnitSphere(c, point.address);
      const Vec3f u = *point;
      const double spread = kShieldMarkSpread();
      *point = {float(fpu::Round(c, fpu::Round(c, u.x * spread) + m.x)),
                float(fpu::Round(c, fpu::Round(c, u.y * spread) + m.y)),
                float(fpu::Round(c, fpu::Round(c, u.z * spread) + m.z))};
      math::kVec3fNormalize(c, point.address, unit.address);
      script::kEmit(c, kShieldMarkTemplate, scaled(*unit), kShieldZeroVector, 0.0f);
    }
  }
  // Where the sphere meets the floor below the owner, a ring at random angles 2000 apart.
  const uint32_t owner = ShieldOwner(c, self);
  const uint32_t part = ShieldSlot(c, owner, kShieldRenderPartSlot);
  const double floor = guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(part, kShieldFloorSlot), part);
  const double dz = fpu::Round(c, double(memory::Ref<Vec3f>(centre).z) - floor);
  if (!(r > std::fabs(dz))) return;
  const double q = std::sqrt(fpu::Round(c, fpu::Round(c, r * r) - fpu::Round(c, dz * dz)));
  for (int32_t a = int32_t((math::kRandomNext(c) & 0xFFFF) % kShieldRingStep); a < kShieldRingEnd;
       a += kShieldRingStep) {
    *at = {float(fpu::Round(c, q * math::kCosAngle16(c, a))), float(fpu::Round(c, q * math::kSinAngle16(c, a))),
           float(-dz)};
    script::kEmit(c, kShieldRingTemplate, at.address, kShieldZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kShieldDrawAt, ShieldComponent::Draw, guest::Thiscall);

uint32_t ShieldComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x9A7D3, ShieldComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
