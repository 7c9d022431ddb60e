#include "title/components/dissolve_fade_lifetime.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/owner_model_point.h"
#include "title/components/slot_calls.h"
#include "title/components/state_bit_components.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22C1B, Thiscall, bool(uint32_t self, uint32_t other)> kIdleWatchVec3fDiffers;

constexpr uint32_t kDissolveRenderColourSlot = 10;
constexpr uint32_t kDissolveRenderModelSlot = 1;
constexpr uint32_t kDissolveFirstDef = 0x2AF408;
constexpr uint32_t kDissolveSecondDef = 0x2AF460;
constexpr guest::ImageConstant<float, 0x1B49F4> kDissolveSparkSpeed;
constexpr int32_t kDissolveUpdates = 128;
constexpr int32_t kDissolveSparkUpdates = 99;
constexpr int32_t kDissolveSparksPerUpdate = 15;
constexpr int32_t kFadeOutUpdates = 64;
constexpr uint32_t kFadeOutGrey = 0xC8C8C8;
// The owner's state bits: in the updated list, in the retire list, faded out.
constexpr uint32_t kEndUpdated = 0x10;
constexpr uint32_t kEndListed80 = 0x80;
constexpr uint32_t kEndFaded = 0x200000;
constexpr uint8_t kEndRetireBelow = 252;  // an owner's byte +70 below this is retired

constexpr uint32_t kOptionTextA = 0x2C44D9;
constexpr uint32_t kOptionTextB = 0x2C44D0;
constexpr uint32_t kOptionTextMatch = 0x1B53C0;

constexpr uint32_t kIdleWatchMode = 1872;
constexpr uint32_t kIdleWatchPlayerIndex = 872;
constexpr uint32_t kIdleWatchPadStickX = 24;
constexpr uint32_t kIdleWatchPadStickY = 28;
constexpr uint32_t kIdleWatchPadButtons = 16;
constexpr guest::ImageConstant<float, 0x1B4A18> kIdleWatchDeadZone;

uint32_t DissolveOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

void DissolveSetRenderColour(X86Context& c, uint32_t owner, uint32_t colour) {
  const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, render, kDissolveRenderColourSlot, colour);
}

// The owner disabled and out of play: retired, or moved to list state 0x80 when its byte +70
// says it may not be retired; then the component deletes itself.
void DissolveEndOwnerPlay(X86Context& c, uint32_t self, uint32_t owner) {
  core::kSetObjectDisabled(c, owner);
  if (memory::Ref<core::GameObject>(owner).flags70 < kEndRetireBelow) core::kGameObjectRetire(c, owner);
  else if (!(uint32_t(core::kGetStateMask(c, owner)) & kEndListed80)) core::kEnterListState80(c, owner);
  DeleteComponent(c, self);
}

int32_t DissolveSectionDraw(X86Context& c, int32_t n) {
  return runtime::RemainderSigned(c, int32_t(math::kRandomNext(c) & 0xFFFF), n);
}

}  // namespace

// Fades the owner out over 127 updates with sparks between random model sections for the first
// 99; the 128th update only ends. Ending returns 1 like living does.
bool DissolveComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = DissolveOwner(c, self);
  const int32_t count = int32_t(++memory::Ref<StateBitComponent>(self).value);
  if (count >= kDissolveUpdates) {
    DissolveEndOwnerPlay(c, self, owner);
    return true;
  }
  DissolveSetRenderColour(c, owner, uint32_t(count) << 25);
  if (count <= kDissolveSparkUpdates) {
    const uint32_t render = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
    const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, render, kDissolveRenderModelSlot);
    const int32_t n = core::kModelSectionEnd(c, model);
    if (n > 0) {
      guest::StackFrame frame(c);
      auto pi = frame.New<Vec3f>();
      auto d = frame.New<Vec3f>();
      auto unit = frame.New<Vec3f>();
      for (int32_t k = 0; k < kDissolveSparksPerUpdate; ++k) {
        const int32_t i = DissolveSectionDraw(c, n);
        const int32_t j = DissolveSectionDraw(c, n);
        *pi = OwnerModelPoint(c, owner, model, i, 0);
        const Vec3f pj = OwnerModelPoint(c, owner, model, j, 0);
        *d = {float(fpu::Round(c, double(pj.x) - pi->x)), float(fpu::Round(c, double(pj.y) - pi->y)),
              float(fpu::Round(c, double(pj.z) - pi->z))};
        math::kVec3fNormalize(c, d.address, unit.address);
        const double speed = kDissolveSparkSpeed();
        *d = {float(fpu::Round(c, double(unit->x) * speed)), float(fpu::Round(c, double(unit->y) * speed)),
              float(fpu::Round(c, double(unit->z) * speed))};
        script::kEmit(c, kDissolveFirstDef, pi.address, d.address, 0.0f);
        script::kEmit(c, kDissolveSecondDef, pi.address, d.address, 0.0f);
      }
    }
  }
  const uint32_t mask = uint32_t(core::kGetStateMask(c, owner));
  if ((mask & kEndUpdated) && !(mask & kEndFaded)) return true;
  DissolveEndOwnerPlay(c, self, owner);
  return true;
}
GUEST_ROUTINE(0x295FC, DissolveComponentUpdate, Thiscall);

// Ramps the owner's tint over 63 updates, then marks it faded and takes it out of play.
// Ending returns 1 like living does.
bool FadeOutComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = DissolveOwner(c, self);
  const int32_t count = int32_t(++memory::Ref<StateBitComponentB>(self).value);
  if (count < kFadeOutUpdates) DissolveSetRenderColour(c, owner, (uint32_t(count) << 26) | kFadeOutGrey);
  const uint64_t mask = core::kGetStateMask(c, owner);
  if (count < kFadeOutUpdates && (uint32_t(mask) & kEndUpdated) && !(uint32_t(mask) & kEndFaded)) return true;
  core::kSetStateMask(c, owner, uint32_t(mask) | kEndFaded, uint32_t(mask >> 32));
  if (memory::Ref<StateBitComponentB>(self).mode == 0) {
    if (!(uint32_t(core::kGetStateMask(c, owner)) & kEndListed80)) core::kEnterListState80(c, owner);
  } else {
    core::kGameObjectRetire(c, owner);
  }
  DeleteComponent(c, self);
  return true;
}
GUEST_ROUTINE(0x298D5, FadeOutComponentUpdate, Thiscall);

// Lives for `limit` updates, or for ever with a negative limit; the count only runs then.
bool LifetimeComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  LifetimeComponent& k = memory::Ref<LifetimeComponent>(self);
  if (k.flags & 1) {
    if (k.limit < 0) return true;
    k.count += 1;
    if (k.count <= k.limit) return true;
  }
  DeleteComponent(c, self);
  return false;
}
GUEST_ROUTINE(0x29988, LifetimeComponent::Update, Thiscall);

// Lives while neither level-name text names the fixed level, letter case aside.
bool OptionTextWatchComponentUpdate(X86Context& c, uint32_t self, uint32_t) {
  if (crt::kStricmp(c, kOptionTextA, kOptionTextMatch) != 0 && crt::kStricmp(c, kOptionTextB, kOptionTextMatch) != 0)
    return true;
  DeleteComponent(c, self);
  return false;
}
GUEST_ROUTINE(0x29ADF, OptionTextWatchComponentUpdate, Thiscall);

// 0 only for a standing owner in mode 0 whose player is active, with the stick within the
// dead zone and no button word.
bool IdleWatchComponentIsOwnerActive(X86Context& c, uint32_t self) {
  const uint32_t owner = DissolveOwner(c, self);
  const uint32_t position = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition);
  if (kIdleWatchVec3fDiffers(c, position, self + kIdleWatchStoredPosition)) return true;
  if (memory::Load32(owner + kIdleWatchMode) != 0) return true;
  const int32_t player = int32_t(memory::Load32(owner + kIdleWatchPlayerIndex));
  if (!platform::kIsPlayerSlotAiDriven(c, player)) return true;
  const uint32_t pad = kGetPlayerPad(c, player);
  const double x = memory::LoadF32(pad + kIdleWatchPadStickX), y = memory::LoadF32(pad + kIdleWatchPadStickY);
  if (fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y)) > kIdleWatchDeadZone()) return true;
  return memory::Load32(pad + kIdleWatchPadButtons) != 0;
}
GUEST_ROUTINE(0x28F5F, IdleWatchComponentIsOwnerActive, Thiscall);

}  // namespace components
