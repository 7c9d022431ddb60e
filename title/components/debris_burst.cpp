// The debris burst component.

#include "title/components/debris_burst.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/pack_model.h"
#include "title/components/pack_model_services.h"
#include "title/components/slot_calls.h"
#include "title/core/object_system.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr Entry<kDebrisBurstDamageAreaAt, Thiscall,
                void(uint32_t self, float radius, float minimum, float maximum, uint32_t kind)>
    kDebrisDamageArea;

// framesRun is 1 on the first active update, so damage covers frames 1 to 293, the fade covers 294
// onwards, and the component deletes itself on frame 301. The first two limits must stay adjacent,
// or a frame would get neither step or both.
constexpr int32_t kBurstDamageFrames = 293;
constexpr int32_t kBurstFadeStart = 294;
constexpr int32_t kBurstLastFrame = 300;

DebrisBurstComponent& Debris(uint32_t self) { return memory::Ref<DebrisBurstComponent>(self); }
uint32_t DebrisModel(uint32_t self) { return self + offsetof(DebrisBurstComponent, model); }

// Both lookups use the same pack; the model goes to slot 2 of the embedded model object and then
// the picture to slot 4.
void SetDebrisModel(X86Context& c, uint32_t self, uint32_t pack, uint32_t a, uint32_t b) {
  CallObjectSlot<void(uint32_t, uint32_t)>(c, DebrisModel(self), 2, core::FindExpectedModel(c, "components", pack, a));
  CallObjectSlot<void(uint32_t, uint32_t)>(c, DebrisModel(self), 4, core::FindExpectedPicture(c, "components", pack, b));
}

// Plays at the stored position as it is at the time of the call, so moving the component before or
// after this call changes where the sound is heard.
void PlayDebrisSound(X86Context& c, uint32_t self, uint32_t pack, uint32_t name) {
  const Vec3f& p = Debris(self).position;
  audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "components", pack, name), p.x, p.y, p.z, 1.0f);
}

// Rigid-body pieces around the position, unless the detail setting is high enough to skip
// them; a piece whose storage runs out is left out.
void SpawnDebrisPieces(X86Context& c, uint32_t self, int count, float spread, bool falling) {
  // Returning here also skips the random draws below, so the detail setting affects how far the
  // random sequence advances.
  if (!(kDebrisDetailLimit() > kGetByteSettingFraction(c))) return;
  guest::StackFrame frame(c);
  const uint32_t dir = frame.Alloc(sizeof(Vec3f));
  for (int i = 0; i < count; ++i) {
    kRandomUnitVector(c, dir);
    const Vec3f d = memory::Ref<Vec3f>(dir);
    const Vec3f& p = Debris(self).position;
    // Product and sum are rounded separately; merging them into one expression could change the
    // last bits of the result.
    const Vec3f at = {float(fpu::Round(c, p.x + fpu::Round(c, double(d.x) * spread))),
                      float(fpu::Round(c, p.y + fpu::Round(c, double(d.y) * spread))),
                      float(fpu::Round(c, p.z + fpu::Round(c, double(d.z) * spread)))};
    const uint32_t r = math::kRandomNext(c);
    // Falling debris picks pieces 5 to 14, the burst picks 1 or 2. A draw of 1234 gives 4 + 5 = 9
    // when falling and 0 + 1 = 1 otherwise. The draw comes before the allocation, so a failed
    // allocation still uses up one number.
    const int32_t piece = falling ? int32_t(r % 10) + 5 : int32_t(r & 1) + 1;
    const uint32_t body = core::kOperatorNew(c, sizeof(RigidBodyObject));
    if (!body) continue;
    kConstructPreset(c, body, at.x, at.y, at.z, piece);
    kUpdateTransform(c, body, falling ? 0x28050 : 0x28048);
    pack_slots::kPackModelObjectActivate(c, body, 0);
    pack_slots::kActivateWithByte(c, body, 60);
    // The flag is added with OR, which keeps the bits already set. The component stores no pointer
    // to the piece, and its own Destroy does not touch it.
    memory::Ref<PackModelObject>(body).modelFlags |= kPackCopyRuns;
    memory::Ref<PackModelObject>(body).timerRunning = 1;
  }
}

double DebrisFloor(X86Context& c, uint32_t self) {
  const Vec3f& p = Debris(self).position;
  return core::kFloorHeightAt(c, memory::Load32(core::kCurrentLevel), p.x, p.y, p.z, kProbeRadius());
}

// The names lie 32 bytes apart and one of three is chosen: a draw of 1234 leaves remainder 1 and
// so selects the second.
uint32_t DebrisSound(X86Context& c) { return kDebrisSounds + 32 * (math::kRandomNext(c) % 3); }

}  // namespace

// Burst mode stays at the given point and starts at effect level 0, which Update then raises. The
// other mode moves the component up above the view and lets Update bring it down. The point is
// copied before either branch, since pieces, sound and floor probe read the stored position.
uint32_t DebrisBurstComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t delay, uint32_t point,
                                         float fallStep, uint8_t burstMode) {
  kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, kDebrisBurstComponentVtable);
  mainloop::kMemberAConstruct(c, DebrisModel(self));
  DebrisBurstComponent& d = Debris(self);
  d.position = memory::Ref<Vec3f>(point);
  d.framesRun = 0;
  d.delay = delay;
  d.fallStep = fallStep;
  d.burstMode = burstMode;
  if (burstMode) {
    SetDebrisModel(c, self, kBurstModelPack, kBurstModelA, kBurstModelB);
    const uint32_t r = math::kRandomNext(c);
    // Passes a single bit, 1, 2 or 4, according to the remainder of the draw by 3.
    CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, DebrisModel(self), 6, 1u << (r % 3), 0u);
    d.effectLevel = 0.0f;
    SpawnDebrisPieces(c, self, 4, kBurstPieceSpread(), false);
    PlayDebrisSound(c, self, kBurstModelPack, kBurstSound);
    return self;
  }
  SetDebrisModel(c, self, kDebrisModelPack, kDebrisModelA, kDebrisModelB);
  // effectLevel gets its value only below: the model is handed 0.0 here.
  CallObjectSlot<void(uint32_t, float)>(c, DebrisModel(self), 18, 0.0f);
  // Reads the current flags and writes them back with bit 2 added, so the others are kept.
  const uint32_t flags = CallObjectSlot<uint32_t(uint32_t)>(c, DebrisModel(self), 14);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, DebrisModel(self), 13, flags | 2);
  // The floor is probed from the caller's height, before z is replaced below. Swapping the two
  // steps would probe from the raised position instead.
  const double h = DebrisFloor(c, self);
  CallObjectSlot<void(uint32_t, float)>(c, DebrisModel(self), 16, float(fpu::Round(c, h + kShadowLift())));
  d.position.z = float(fpu::Round(c, double(core::ViewHeight) + kDebrisSpan()));
  d.effectLevel = float(kRandomFloatInRange(c, kDebrisLevelMin(), kDebrisLevelMax()));
  PlayDebrisSound(c, self, kDebrisModelPack, DebrisSound(c));
  return self;
}
GUEST_ROUTINE(0x2E9C8, DebrisBurstComponent::Construct, Thiscall);

// Puts this class's table back first, so virtual calls made during teardown find this class's
// methods, then destroys the embedded model.
void DebrisBurstComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kDebrisBurstComponentVtable);
  mainloop::kMemberADestroy(c, DebrisModel(self));
}
GUEST_ROUTINE(kDebrisBurstDestroyAt, DebrisBurstComponent::Destroy, Thiscall);

uint32_t DebrisBurstComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kDebrisBurstComponentVtable, &DebrisBurstComponent::Destroy);
}
GUEST_VIRTUAL(kDebrisBurstComponentVtable, kDeletingDestructorSlot, DebrisBurstComponent::DeletingDestructor,
              Thiscall);

// Returns false while waiting and after deleting the component, and true while the burst runs or
// the debris falls. Once DeleteComponent has been called, the code returns without touching the
// fields again.
bool DebrisBurstComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  DebrisBurstComponent& d = Debris(self);
  const int32_t waited = d.delay;
  d.delay = waited - 1;
  // Tests the delay as it was before the decrement. A delay of 3 skips two updates and starts on
  // the third; a delay of 1 or less starts on the first.
  if (waited >= 2) return false;
  const int32_t m = ++d.framesRun;
  if (d.burstMode) {
    const double rate = kBurstRampRate(), full = kBurstLevel();
    if (m <= kBurstDamageFrames) {
      const double level = fpu::Round(c, m * rate);
      // The stronger call needs a level strictly above 1. With a rate of 0.25, for example, frame
      // 4 gives exactly 1.0 and still uses the ramp-up values, and frame 5 switches. The effect
      // level is capped at full either way.
      if (level > 1.0)
        kDebrisDamageArea(c, self, kProbeRadius(), 0.0f, 0.0f, 0xFFFFFFFFu);
      else
        kDebrisDamageArea(c, self, kBurstDamageRadius(), kBurstDamageMin(), kBurstDamageMax(), 0x40000020);
      d.effectLevel = float(fpu::Round(c, (level < 1.0 ? level : 1.0) * full));
    }
    if (m >= kBurstFadeStart) {
      // The ramp restarts from zero at frame 294. With an example rate of 0.25, frame 294 is still
      // at full level, 296 is at half and 298 reaches zero.
      const double ramp = fpu::Round(c, (m - kBurstFadeStart) * rate);
      d.effectLevel = float(fpu::Round(c, full - fpu::Round(c, (ramp < 1.0 ? ramp : 1.0) * full)));
    }
    if (m > kBurstLastFrame) {
      DeleteComponent(c, self);
      return false;
    }
    return true;
  }
  d.position.z = float(fpu::Round(c, double(d.position.z) - d.fallStep));
  // Only a floor strictly below z keeps the debris falling; touching the floor or having dropped
  // past it in this step counts as the impact.
  if (DebrisFloor(c, self) < d.position.z) return true;
  SpawnDebrisPieces(c, self, 5, kDebrisSpan(), true);
  {
    guest::StackFrame frame(c);
    const uint32_t at = frame.Alloc(sizeof(Vec3f)), velocity = frame.Alloc(sizeof(Vec3f));
    memory::Ref<Vec3f>(at) = {d.position.x, d.position.y, float(fpu::Round(c, double(d.position.z) + kProbeRadius()))};
    const double speed = kRingSpeed();
    for (int i = 0; i < 50; ++i) {
      int32_t a = int32_t(math::kRandomNext(c) & 0xFFFF);
      // Folds the top two values back to 0 and 1, so the angle stays within 0 to 0xFFFD. Cosine
      // and sine times the same speed, with z at 0, spread the 50 emissions as a flat ring.
      if (a >= 0xFFFE) a -= 0xFFFE;
      memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, math::kCosAngle16(c, a) * speed)),
                                      float(fpu::Round(c, math::kSinAngle16(c, a) * speed)), 0.0f};
      script::kEmit(c, kDebrisRingTemplate, at, velocity, 0.0f);
    }
  }
  // Minimum and maximum are the same value here. Damage and sound both read the component, so they
  // have to come before it is deleted.
  kDebrisDamageArea(c, self, kImpactRadius(), kImpactDamage(), kImpactDamage(), 0x08000020);
  PlayDebrisSound(c, self, kDebrisModelPack, DebrisSound(c));
  DeleteComponent(c, self);
  return false;
}
GUEST_ROUTINE(0x2ECAF, DebrisBurstComponent::Update, Thiscall);

bool AttachDebrisBurstComponent(X86Context& c, uint32_t owner, int32_t delay, uint32_t point, float fallStep,
                                uint8_t burstMode) {
  // The callback constructs in the storage it is handed, so the size passed must cover the whole
  // class. The point only has to stay valid during this call, because Construct copies it.
  return AttachAlwaysAdds(c, owner, sizeof(DebrisBurstComponent), [&](uint32_t at) {
    return DebrisBurstComponent::Construct(c, at, owner, delay, point, fallStep, burstMode);
  });
}
GUEST_ROUTINE(0x33C25, AttachDebrisBurstComponent, Cdecl);

}  // namespace components
