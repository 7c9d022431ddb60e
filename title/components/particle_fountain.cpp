// The particle fountain component: construction, destruction, factory and per-frame operation.

#include "title/components/particle_fountain.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

constexpr Entry<0x3C4EE, Cdecl,
                void(float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b, uint32_t cc)>
    kFountainPointOnCircle;

constexpr int kFountainStreamCount = 60;
// Caps the marks dropped along the way at 10; the closing mark made when the lifetime runs out is
// not counted.
constexpr int32_t kFountainMaxMarks = 10;

ParticleFountainComponent& FountainAt(uint32_t self) { return memory::Ref<ParticleFountainComponent>(self); }

// Resolves the owner anew on each call. The result refers to guest memory, so a caller that needs
// the value to hold across further guest calls copies it.
const Vec3f& FountainOwnerPosition(X86Context& c, uint32_t self) {
  const uint32_t owner = core::kObjectHandleGet(c, self + uint32_t(offsetof(RegisteredObject, owner)));
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(owner, core::kSlotPosition), owner));
}

// A raw draw, as the x87 loads it.
double FountainDraw(X86Context& c) { return double(int32_t(math::kRandomNext(c))); }
// u: a draw mapped into the unit range.
double FountainUnit(X86Context& c) { return fpu::Round(c, FountainDraw(c) * kFountainRandomUnit()); }

void FountainMark(X86Context& c, const Vec3f& at, double size, uint32_t angle) {
  kFountainPointOnCircle(c, at.x, at.y, at.z, angle, float(size), 1u, 0u, 0u);
}

// One stream of 60 particles; the first has its own vertical speed and draws seven numbers a
// particle, the second none and five.
void FountainStream(X86Context& c, const Vec3f& centre, double s, double v, bool first) {
  // The callees take guest addresses, so both vectors live on the guest stack and are reused for
  // each particle.
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>();
  const uint32_t velocity = frame.New<Vec3f>();
  const double fadeIn = kFountainFadeIn();
  for (int i = 0; i < kFountainStreamCount; ++i) {
    kRandomPointInUnitSphere(c, p);
    Vec3f& pos = memory::Ref<Vec3f>(p);
    pos = {float(fpu::Round(c, double(centre.x) + pos.x)), float(fpu::Round(c, double(centre.y) + pos.y)),
           float(fpu::Round(c, double(centre.z) + pos.z))};
    // Each draw advances a shared random sequence, so the order of the draws in this loop is part
    // of the result.
    const double u1 = FountainUnit(c);
    const double u2 = FountainUnit(c);
    const double sum = fpu::Round(c, u1 + u2);
    // Sums of 1 or more all get the full v: draws of 0.25 and 0.5 lift by 0.75 v, draws of 0.7 and
    // 0.6 by v.
    const double lift = fpu::Round(c, (sum < 1.0 ? sum : 1.0) * v);
    // Points below the centre are first raised to its height: with centre.z at 10, a z of 9.4
    // counts as 10.
    pos.z = float(fpu::Round(c, (pos.z > centre.z ? double(pos.z) : double(centre.z)) + lift));
    const double hx = fpu::Round(c, FountainUnit(c) - fadeIn);
    const double hy = fpu::Round(c, FountainUnit(c) - fadeIn);
    double vz = 0.0;
    if (first) {
      const double u5 = FountainUnit(c);
      const double u6 = FountainUnit(c);
      vz = fpu::Round(c, fpu::Round(c, u6 - fadeIn) + fpu::Round(c, u5 * kFountainRise()));
    }
    const double len = std::sqrt(fpu::Round(c, fpu::Round(c, hx * hx) + fpu::Round(c, hy * hy)));
    const double spread = first ? kStreamSpreadA() : kStreamSpreadB();
    const double speed = first ? kStreamSpeedA() : kStreamSpeedB();
    const double uk = FountainUnit(c);
    // Once multiplied by hx and hy, speed / len gives the same horizontal speed whatever the
    // length of the drawn direction; the spread term adds a random part that does grow with that
    // length.
    const double factor = fpu::Round(c, fpu::Round(c, fpu::Round(c, uk - fadeIn) * spread) + fpu::Round(c, speed / len));
    // For a non-zero v, lift / v is the capped sum again, so particles with more lift also move
    // sideways faster.
    const double k = fpu::Round(c, fpu::Round(c, fpu::Round(c, lift / v) * factor) * s);
    memory::Ref<Vec3f>(velocity) = {float(fpu::Round(c, hx * k)), float(fpu::Round(c, hy * k)), float(vz)};
    script::kEmit(c, first ? kFountainStreamA : kFountainStreamB, p, velocity, 0.0f);
  }
}

uint32_t FountainDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return ParticleFountainComponent::DeletingDestructor(c, self, flags);
}

}  // namespace

// The component list runs slot 1 each step.
GUEST_VIRTUAL(kParticleFountainComponentVtable, kComponentStepSlot, ParticleFountainComponent::Update, Thiscall);
GUEST_VIRTUAL(kParticleFountainComponentVtable, kDeletingDestructorSlot, FountainDeleting, Thiscall);

uint32_t ParticleFountainComponentVtable() { return kParticleFountainComponentVtable; }

uint32_t ParticleFountainComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t extraA,
                                              uint32_t extraB, uint32_t extraC, float x, float y, float z) {
  kRegisteredObjectConstruct(c, self, owner);
  ParticleFountainComponent& f = FountainAt(self);
  f.base.vtable = ParticleFountainComponentVtable();
  f.lifetime = kFountainLifetime();
  // Starting from the current tick makes the first update count time from construction and not
  // from tick 0.
  f.lastTick = state::GameTick;
  f.elapsed = 0.0f;
  f.extraA = extraA;
  f.extraB = extraB;
  f.extraC = extraC;
  f.offset[0] = x;
  f.offset[1] = y;
  f.offset[2] = z;
  f.marksDropped = 0;
  // -1 marks a sound not started yet; Update tests for it.
  f.sound = -1;
  return self;
}
GUEST_ROUTINE(kParticleFountainConstructAt, ParticleFountainComponent::Construct, Thiscall);

void ParticleFountainComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, ParticleFountainComponentVtable());
  // Runs before the base is destroyed, while the field can still be read. It is still -1 if no
  // update has run.
  script::kStopSound(c, FountainAt(self).sound);
  kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(kParticleFountainDestroyAt, ParticleFountainComponent::Destroy, Thiscall);

uint32_t ParticleFountainComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Bit 0 of flags asks for the storage to be freed; the returned self is then only an address.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kParticleFountainDeletingDestructorAt, ParticleFountainComponent::DeletingDestructor, Thiscall);

// Derives the strength s from the age before this step, drops a mark if one is due, emits both
// streams, and only then adds the ticks that passed. The first update therefore works with an age
// of 0.
bool ParticleFountainComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  ParticleFountainComponent& f = FountainAt(self);
  if (f.sound == -1) {
    const uint32_t item = core::FindExpectedSample(c, "components", kFountainSoundPack, kFountainSound);
    const Vec3f at = FountainOwnerPosition(c, self);
    f.sound = audio::kPlaySoundAtAt6C759(c, item, at.x, at.y, at.z, 1.0f);
    script::kHoldSound(c, f.sound);
  }
  // Read again on each update, so the fountain follows its owner; the offset is added axis by
  // axis, without rotation.
  const Vec3f& position = FountainOwnerPosition(c, self);
  const Vec3f centre = {float(fpu::Round(c, double(position.x) + f.offset[0])),
                        float(fpu::Round(c, double(position.y) + f.offset[1])),
                        float(fpu::Round(c, double(position.z) + f.offset[2]))};

  const double t = f.elapsed, life = f.lifetime;
  const double fadeIn = kFountainFadeIn(), fadeRate = kFountainFadeRate();
  double s;
  // s ramps up, wobbles around 1, then ramps down. fadeIn and fadeRate swap roles: one is the
  // length of the first ramp and the slope of the last, the other the reverse. The ramps reach 1
  // at fadeIn and 0 at life only when fadeIn x fadeRate is 1, so a change to one needs a matching
  // change to the other.
  if (t < fadeIn) {
    s = fpu::Round(c, fadeRate * t);
  } else if (t > fpu::Round(c, life - fadeRate)) {
    s = fpu::Round(c, 1.0 - fpu::Round(c, fpu::Round(c, t - fpu::Round(c, life - fadeRate)) * fadeIn));
  } else {
    // The sine starts at phase 0 when the fade-in ends, so s begins this stretch at exactly 1.
    const double w = std::sin(fpu::Round(c, double(kFountainWobbleFreq()) * fpu::Round(c, t - fadeIn)));
    s = fpu::Round(c, 1.0 + fpu::Round(c, double(kFountainWobble()) * w));
  }

  // Mark n falls due once t passes n x life x kFountainWobble, with at most one mark per update.
  // Mark 0 needs t above 0, so the first update drops none.
  if (f.marksDropped <= kFountainMaxMarks - 1 &&
      t > fpu::Round(c, fpu::Round(c, double(f.marksDropped) * life) * kFountainWobble())) {
    const double dx = fpu::Round(c, FountainUnit(c) - fadeIn);
    const double dy = fpu::Round(c, FountainUnit(c) - fadeIn);
    const double d = std::sqrt(fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)));
    const double spreadDraw = fpu::Round(c, fpu::Round(c, FountainDraw(c) * kMarkRandomScale()) + fadeRate);
    // Dividing by d puts the mark at distance spreadDraw x kStreamSpeedA x s from the centre,
    // whatever the length of the drawn direction.
    const double r = fpu::Round(c, fpu::Round(c, fpu::Round(c, spreadDraw / d) * kStreamSpeedA()) * s);
    const Vec3f mark = {float(fpu::Round(c, centre.x + fpu::Round(c, dx * r))),
                        float(fpu::Round(c, centre.y + fpu::Round(c, dy * r))), centre.z};
    const double size =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, FountainDraw(c) * kMarkSizeRandom()) + fadeIn) * kFountainRise());
    // The size is computed in its own statement so that its draw comes before the angle's; C++
    // does not fix the order of draws made inside one argument list.
    FountainMark(c, mark, size, math::kRandomNext(c));
    f.marksDropped += 1;
  }

  const double v = fpu::Round(c, s * kStreamLift());
  FountainStream(c, centre, s, v, true);
  FountainStream(c, centre, s, v, false);

  const int32_t now = state::GameTick;
  // Time comes from the tick difference, not from a count of calls: a second update in the same
  // tick adds nothing, and skipped ticks are made up by the next one.
  f.elapsed = float(fpu::Round(c, double(f.elapsed) + fpu::Round(c, double(now - f.lastTick) * kPackTickToTime())));
  f.lastTick = now;

  if (f.elapsed > f.lifetime) {
    const double size =
        fpu::Round(c, fpu::Round(c, fpu::Round(c, FountainDraw(c) * kMarkRandomScale()) + fadeRate) * kFountainRise());
    FountainMark(c, centre, size, math::kRandomNext(c));
    // Nothing touches f after this call, since the object may no longer exist.
    DeleteComponent(c, self);
  }
  return true;
}
GUEST_ROUTINE(kParticleFountainUpdateAt, ParticleFountainComponent::Update, Thiscall);

bool AttachParticleFountainComponent(X86Context& c, uint32_t owner, uint32_t extraA, uint32_t extraB, uint32_t extraC,
                                     float x, float y, float z) {
  // The lambda holds references to this function's arguments, so it must run before the call
  // returns.
  return AttachGetOrAdd(c, owner, kParticleFountainComponentType, sizeof(ParticleFountainComponent), [&](uint32_t at) {
    return ParticleFountainComponent::Construct(c, at, owner, extraA, extraB, extraC, x, y, z);
  });
}
GUEST_ROUTINE(kAttachParticleFountainComponentAt, AttachParticleFountainComponent, Cdecl);

}  // namespace components
