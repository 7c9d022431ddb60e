// BeamEmitterObject's per-frame update (the shaking sequence, mode 'D' with its held object and
// slot switching, mode 'E' with its twelve beams) and its draw.

#include "title/world/beam_emitter_object.h"

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/entries.h"
#include "title/core/link_pairs.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kBeamParticleTemplate = 0x453270, kBeamRayTemplate = 0x4532C8;
constexpr uint32_t kBeamSoundPackD = 0x1C74F4, kBeamFreeSound = 0x1C7380, kBeamEmitterSound = 0x1C73A0;
constexpr uint32_t kBeamSoundPackE = 0x1C74E8, kBeamLoopSound = 0x1C7518;
// Guest addresses of two words, one per player, each holding the address of that player's hero, or
// zero when the slot has none. The word must be loaded and tested before the hero is used.
constexpr uint32_t kBeamHeroWords[2] = {0x44A88C, 0x44A944};
constexpr uint32_t kBeamDeadBit = 0x800000;
// Beam numbers double as model node numbers: beams 0 to 11 start at nodes 0 to 11, in both the
// update and the draw. Raising this count needs a model with as many nodes.
constexpr int32_t kBeamBeams = 12;
constexpr uint32_t kBeamChargeTint = 0xFF000000;

constexpr guest::Entry<0x5EA1D, Cdecl,
                       uint32_t(uint32_t kind, uint32_t length, float width, uint32_t cc, int32_t red, int32_t green,
                                int32_t blue, int32_t alpha)>
    kBeamCreateTrail;

constexpr guest::ImageConstant<float, 0x1B3D70> kBeamOne;
constexpr guest::ImageConstant<float, 0x1B4A0C> kBeamDamageFactor;
constexpr guest::ImageConstant<float, 0x1B4DF0> kBeamShakeAmplitude;
constexpr guest::ImageConstant<float, 0x1B4794> kBeamActivationRadius;
constexpr guest::ImageConstant<float, 0x1B4A68> kBeamEmitterSpeed;
constexpr guest::ImageConstant<float, 0x1C70E4> kBeamColumnHeight;
constexpr guest::ImageConstant<float, 0x1B7B4C> kBeamTurnFactor;
constexpr guest::ImageConstant<float, 0x1B479C> kBeamRiseRate;
constexpr guest::ImageConstant<float, 0x1BE2E0> kBeamSweepRate;
// Used twice in the held-object beam: as the height added to the beam's far end and as the width
// given to a new trail. Changing it alters both.
constexpr guest::ImageConstant<float, 0x1B49C0> kBeamEndLift;
constexpr guest::ImageConstant<float, 0x1B58B0> kBeamSweepWidth;
constexpr guest::ImageConstant<float, 0x1B4A24> kBeamTrailWidth;
constexpr guest::ImageConstant<float, 0x1C62F4> kBeamLength;
constexpr guest::ImageConstant<float, 0x1B4FE8> kBeamDamage;

BeamEmitterObject& BeamAt(uint32_t self) { return memory::Ref<BeamEmitterObject>(self); }
// Gives the guest address of a handle embedded in the object, which is the form the handle
// routines take, rather than the object the handle refers to.
uint32_t BeamHandle(uint32_t self, size_t offset) { return self + uint32_t(offset); }
// A nonzero first word counts as a filled handle. Callers test this before fetching the object,
// since the fetched address is then used without a further null check.
bool BeamHeld(uint32_t self, size_t offset) { return memory::Load32(self + uint32_t(offset)) != 0; }

// Vector arithmetic done in double, with each intermediate passed through fpu::Round under the
// current context before being narrowed to float. Merging steps or dropping a rounding can change
// the last bits of a result.
struct BeamMath {
  const X86Context& c;
  double R(double v) const { return fpu::Round(c, v); }
  math::Vec3f Add(const math::Vec3f& a, const math::Vec3f& b) const {
    return {float(R(double(a.x) + b.x)), float(R(double(a.y) + b.y)), float(R(double(a.z) + b.z))};
  }
  math::Vec3f Scale(const math::Vec3f& a, double k) const {
    return {float(R(a.x * k)), float(R(a.y * k)), float(R(a.z * k))};
  }
};

// Jitters the emitter around a remembered origin and hits it at intervals. The first call records
// origin and damage; the fifteenth call, when the counter reaches 15, delivers a hit.
void BeamShake(X86Context& c, uint32_t self) {
  const BeamMath m{c};
  // Bit 0 marks the shared origin as initialised, so it is zeroed only once, however many emitters
  // come through here.
  if ((BeamShakeGuard.Get() & 1) == 0) {
    LevelStoreVec(kBeamShakeOrigin, {0.0f, 0.0f, 0.0f});
    BeamShakeGuard = BeamShakeGuard.Get() | 1;
  }
  BeamEmitterObject& b = BeamAt(self);
  const int32_t n = b.shakeFrames;
  b.shakeFrames = n + 1;
  // Captured only when the counter starts from zero. The damage is a share of the hit points at
  // that moment, so later hits repeat the same amount whatever the health has become.
  if (n == 0) {
    LevelStoreVec(kBeamShakeOrigin, WorldPosition(c, self));
    const double health = WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueCurrent);
    BeamShakeDamage = float(m.R(health * kBeamDamageFactor()));
  }
  guest::StackFrame frame(c);
  const uint32_t u = frame.Alloc(12), p = frame.Alloc(12);
  core::kRandomPointInUnitSphere(c, self, u);
  const math::Vec3f uv = LevelVec(u), origin = LevelVec(kBeamShakeOrigin);
  const double f = kBeamShakeAmplitude();
  // Offsets are added to the stored origin and not to the current position, so the jitter can't
  // drift. Only x and y shake; z stays at the origin's height.
  LevelStoreVec(p, {float(m.R(origin.x + m.R(uv.x * f))), float(m.R(origin.y + m.R(uv.y * f))), origin.z});
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, p);
  // Source and spinner, where present, receive the same point as the emitter, so the parts shake
  // as one.
  for (const size_t offset : {offsetof(BeamEmitterObject, source), offsetof(BeamEmitterObject, spinner)})
    if (BeamHeld(self, offset))
      WorldSlot<void(uint32_t, uint32_t)>(c, core::kObjectHandleGet(c, BeamHandle(self, offset)), kSlotSetPosition, p);
  if (BeamAt(self).shakeFrames > 14) {
    const uint32_t record = frame.Alloc(36);
    math::kHitRecordConstruct(c, record, self);
    memory::StoreF32(record + 8, BeamShakeDamage.Get());
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotHit, record);
    // Restarting at 1 instead of 0 skips the capture step, keeping the first origin and damage.
    // The next hit then comes after 14 more calls, as the counter climbs from 1 to 15.
    BeamAt(self).shakeFrames = 1;
    math::kHitRecordDestroy(c, record);
  }
}

// Emits one particle from each of the spinner's nodes 0 to 3, moving horizontally away from the
// emitter's centre, then five motionless ones at random heights above the emitter's position.
void BeamEmitterParticles(X86Context& c, uint32_t self, uint32_t spinner) {
  const BeamMath m{c};
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), d = frame.Alloc(12);
  for (int32_t k = 0; k < 4; ++k) {
    core::kGetNodePoint(c, p, spinner, k);
    const math::Vec3f pv = LevelVec(p), here = WorldPosition(c, self);
    LevelStoreVec(d, {float(m.R(double(pv.x) - here.x)), float(m.R(double(pv.y) - here.y)), 0.0f});
    math::kVec3fNormalize(c, d, d);
    LevelStoreVec(d, m.Scale(LevelVec(d), kBeamEmitterSpeed()));
    script::kEmit(c, kBeamParticleTemplate, p, d, 0.0f);
  }
  for (int i = 0; i < 5; ++i) {
    const double t = core::kNextRandomFloat(c, self);
    math::Vec3f q = WorldPosition(c, self);
    q.z = float(m.R(q.z + m.R(t * kBeamColumnHeight())));
    LevelStoreVec(p, q);
    script::kEmit(c, kBeamParticleTemplate, p, kLevelNoVelocity, 0.0f);
  }
}

// The slot is switched on while a living hero is within the radius and off once both are
// beyond it. A player slot without a hero is passed over.
void BeamSwitchSlot(X86Context& c, uint32_t self) {
  const int32_t slot = BeamAt(self).slot;
  // Both comparisons with the radius are strict, so a distance exactly equal to it changes
  // nothing. A dead hero inside the radius can't switch the slot on, yet still keeps it from being
  // switched off, because switching off needs both distances beyond the radius.
  const double d0 = kDistanceToPlayerHero(c, self, 0), d1 = kDistanceToPlayerHero(c, self, 1);
  const double r = kBeamActivationRadius();
  const auto alive = [](uint32_t word) {
    const uint32_t hero = memory::Load32(word);
    return hero != 0 && (memory::Ref<core::GameObject>(hero).stateMaskLow & kBeamDeadBit) == 0;
  };
  if (r > d0 && alive(kBeamHeroWords[0]) && components::kObjectSlotIsActive(c, slot) == 0) {
    components::kObjectSlotSetActive(c, slot, 0);
  } else if (r > d1 && alive(kBeamHeroWords[1]) && components::kObjectSlotIsActive(c, slot) == 0) {
    components::kObjectSlotSetActive(c, slot, 0);
  } else if (d0 > r && d1 > r && components::kObjectSlotIsActive(c, slot) != 0) {
    components::kObjectSlotClearActive(c, slot, 0);
  }
}

// Runs once per frame while an object is held. The first 59 calls only tint it; call 60 changes
// its state and plays two sounds, and from then on the beam is aimed, swept and drawn. Both held
// and source must be filled, as neither is checked here.
void BeamHeldObject(X86Context& c, uint32_t self) {
  const BeamMath m{c};
  const uint32_t heldHandle = BeamHandle(self, offsetof(BeamEmitterObject, held));
  uint32_t held = core::kObjectHandleGet(c, heldHandle);
  const uint32_t source = core::kObjectHandleGet(c, BeamHandle(self, offsetof(BeamEmitterObject, source)));
  const uint32_t shown = WorldMember(c, WorldMember(c, held, kSlotMemberE), 6);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, shown, 5, held, 1);
  BeamEmitterObject& b = BeamAt(self);
  const uint16_t charge = ++b.charge;
  if (charge <= 59) {
    WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, held, kSlotRenderPart), kPartSetColourA, kBeamChargeTint);
    return;
  }
  if (charge == 60) {
    // Clears two bits in the low half of the state mask and passes the high half back unchanged.
    // The equality test makes this a single step at the end of charging, not a per-frame one.
    const uint64_t mask = core::kGetStateMask(c, held);
    core::kSetStateMask(c, held, uint32_t(mask) & ~0x200200u, uint32_t(mask >> 32));
    const math::Vec3f hp = WorldPosition(c, held);
    audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kBeamSoundPackD, kBeamFreeSound), hp.x, hp.y, hp.z, 1.0f);
    const math::Vec3f p = WorldPosition(c, self);
    audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "objects", kBeamSoundPackD, kBeamEmitterSound), p.x, p.y, p.z, 1.0f);
  }
  {
    const math::Vec3f hp = WorldPosition(c, held), p = WorldPosition(c, self);
    const int64_t a = math::kAtan2Angle16(c, float(m.R(double(hp.y) - p.y)), float(m.R(double(hp.x) - p.x)));
    const uint16_t h = WorldSlot<uint16_t(uint32_t)>(c, source, kSlotHeading);
    // Wrapping to signed 16 bits picks the shorter way round. With a = 0x0100 and h = 0xFF00 the
    // plain difference is -65024, but the result is 512.
    const int16_t delta = int16_t(uint16_t(uint32_t(a) - h));
    const int32_t turn = WorldTruncate32(double(float(delta) * kBeamTurnFactor()));
    WorldSlot<void(uint32_t, uint32_t)>(c, source, kSlotSetHeading, uint32_t(int32_t(h) - turn));
  }
  ++b.beamFrames;
  ++b.rise;
  ++b.sweep;
  // The fraction is computed before the counter is reset, so the frame that passes 1 still uses
  // the larger value and the next starts over. With a rate of 0.25, say, the fractions run 0.25,
  // 0.5, 0.75, 1.0, 1.25, then 0.25 again. The sweep below works alike.
  const double rise = m.R(double(b.rise) * kBeamRiseRate());
  if (1.0 < rise) b.rise = 0;
  const double sweep = m.R(double(b.sweep) * kBeamSweepRate());
  if (1.0 < sweep) b.sweep = 0;
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(12), w = frame.Alloc(12), out = frame.Alloc(12), scratch = frame.Alloc(64),
                 point = frame.Alloc(12);
  core::kGetNodePoint(c, q, source, 0);
  const math::Vec3f qv = LevelVec(q);
  const math::Vec3f hp = WorldPosition(c, held);
  const double s = WorldSlot<double(uint32_t)>(c, held, kSlotScale);
  const double ht = WorldSlot<double(uint32_t)>(c, held, kSlotHeight);
  // The target point climbs the held object: its base height, plus the scaled height times the
  // rise fraction, plus a fixed lift.
  const math::Vec3f e{hp.x, hp.y, float(m.R(m.R(m.R(m.R(ht * s) * rise) + hp.z) + kBeamEndLift()))};
  math::Vec3f v{float(m.R(double(e.x) - qv.x)), float(m.R(double(e.y) - qv.y)), float(m.R(double(e.z) - qv.z))};
  // Swapping x and y and negating one gives a horizontal vector at right angles to the beam, the
  // direction in which it is swept.
  LevelStoreVec(w, {v.y, -v.x, 0.0f});
  math::kVec3fNormalize(c, w, w);
  const math::Vec3f wv = m.Scale(LevelVec(w), kBeamSweepWidth());
  const double twice = m.R(2.0 * sweep);
  // Works out as v + w × (1 - 2 × sweep), with w the sideways vector. A sweep of 0.25 shifts the
  // end by half of w, 0.5 leaves it centred, and 1 shifts it by a full w to the other side.
  v = {float(m.R(m.R(double(v.x) + wv.x) - m.R(twice * wv.x))), float(m.R(m.R(double(v.y) + wv.y) - m.R(twice * wv.y))),
       float(m.R(m.R(double(v.z) + wv.z) - m.R(twice * wv.z)))};
  const int32_t sections =
      core::kModelSectionEnd(c, WorldMember(c, WorldMember(c, held, kSlotRenderPart), kPartModel));
  // Guards the remainder below against division by zero when the model has no sections.
  if (sections > 0) {
    for (int i = 0; i < 20; ++i) {
      // Cutting the random number to 16 bits keeps it non-negative, so the remainder is a valid
      // index from 0 to sections - 1. For example, 65535 with 7 sections gives 1.
      const int32_t k = runtime::RemainderSigned(c, int32_t(uint16_t(core::kNextRandom(c, self))), sections);
      LevelStoreVec(out, {0.0f, 0.0f, 0.0f});
      held = core::kObjectHandleGet(c, heldHandle);
      const uint32_t model = WorldMember(c, WorldMember(c, held, kSlotRenderPart), kPartModel);
      const uint32_t pose = WorldMember(c, WorldMember(c, WorldMember(c, held, kSlotMemberE), 7), 10);
      const math::Vec3f at = WorldPosition(c, held);
      const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, held, kSlotHeading);
      const float scale = float(WorldSlot<double(uint32_t)>(c, held, kSlotScale));
      core::kModelSectionPointPlaced(c, model, pose, at.x, at.y, at.z, heading, k, out, scratch, 0, scale);
      script::kEmit(c, kBeamParticleTemplate, out, kLevelNoVelocity, 0.0f);
    }
  }
  const math::Vec3f end = m.Add(qv, v);
  // Scatters particles along the beam by scaling its full vector with a random factor and adding
  // it to the source node.
  for (int i = 0; i < 10; ++i) {
    const double t = core::kNextRandomFloat(c, self);
    LevelStoreVec(point, m.Add(qv, m.Scale(v, t)));
    script::kEmit(c, kBeamParticleTemplate, point, kLevelNoVelocity, 0.0f);
  }
  BeamEmitterObject& bb = BeamAt(self);
  // A new trail replaces the stored one only when that one reports no room; otherwise this frame's
  // pair of beam ends is appended to the existing trail.
  if (components::kTrailHasRoom(c, bb.trail) == 0)
    bb.trail = kBeamCreateTrail(c, 3, 1000, kBeamEndLift(), 2, 150, 50, 200, 8);
  components::kAddTrailPoint(c, BeamAt(self).trail, qv.x, qv.y, qv.z, end.x, end.y, end.z, kBeamTrailWidth());
}

// Takes over a linked object if none is held, turns the spinner, switches the slot, calls the
// release routine, and only then works the beam. The handles are tested again after the release
// call, so the beam step relies on their state at that point.
void BeamModeD(X86Context& c, uint32_t self) {
  BeamEmitterObject& b = BeamAt(self);
  if (const uint32_t head = b.linked) {
    const uint32_t o = LevelLinkedObject(head);
    if (!BeamHeld(self, offsetof(BeamEmitterObject, held)) && o != 0) {
      // Counters are cleared before the handle is filled, so a newly held object begins its full
      // 60-call charge and no beam phase carries over from the previous one.
      b.beamFrames = b.rise = b.sweep = b.charge = 0;
      math::kObjectHandleSet(c, BeamHandle(self, offsetof(BeamEmitterObject, held)), o);
      core::kReleaseLinkPair(c, head);
    }
  }
  // Without a slot the slot steps are skipped: they would address the word in front of the table.
  const bool hasSlot = BeamAt(self).slot != -1;
  if (BeamHeld(self, offsetof(BeamEmitterObject, spinner))) {
    const uint32_t spinner = core::kObjectHandleGet(c, BeamHandle(self, offsetof(BeamEmitterObject, spinner)));
    WorldSlot<void(uint32_t, uint32_t)>(c, spinner, kSlotSetPosition, WorldMember(c, self, kSlotPosition));
    const uint16_t h = WorldSlot<uint16_t(uint32_t)>(c, spinner, kSlotHeading);
    // Headings wrap at 65536, so 300 per frame makes a full turn in about 219 frames.
    WorldSlot<void(uint32_t, uint32_t)>(c, spinner, kSlotSetHeading, uint32_t(h) + 300);
    // The spinner's particles appear only while the slot's spawn count is below its limit. Testing
    // hasSlot first keeps -1 from reaching the slot lookups.
    if (hasSlot && uint16_t(components::kObjectSlotGetSpawnCount(c, BeamAt(self).slot)) < uint16_t(components::kObjectSlotGetSpawnLimit(c, BeamAt(self).slot)))
      BeamEmitterParticles(c, self, spinner);
  }
  if (BeamAt(self).alwaysActive == 0 && hasSlot) BeamSwitchSlot(c, self);
  kBeamReleaseHeldObject(c, self);
  if (BeamHeld(self, offsetof(BeamEmitterObject, held)) && BeamHeld(self, offsetof(BeamEmitterObject, source)))
    BeamHeldObject(c, self);
}

// Beam b's inner end p (a model node) and outer end q = p + the unit direction away from the
// object's centre x beam length.
void BeamEnds(X86Context& c, uint32_t self, int32_t beam, uint32_t p, uint32_t q) {
  const BeamMath m{c};
  components::kGetNodeWorldPosition(c, self, beam, p);
  const math::Vec3f pv = LevelVec(p), here = WorldPosition(c, self);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  // With z zeroed the beam is level, and its outer end has the height of its node. A node offset
  // by (3, 4) from the centre gives the direction (0.6, 0.8).
  LevelStoreVec(d, {float(m.R(double(pv.x) - here.x)), float(m.R(double(pv.y) - here.y)), 0.0f});
  math::kVec3fNormalize(c, d, d);
  LevelStoreVec(q, m.Add(pv, m.Scale(LevelVec(d), kBeamLength())));
}

// Keeps the looping sound going, turns the emitter, then tests each beam against both heroes. The
// heading is set before the beam ends are computed.
void BeamModeE(X86Context& c, uint32_t self) {
  const BeamMath m{c};
  BeamEmitterObject& b = BeamAt(self);
  // A zero item means the sample hasn't been found yet, so the lookup repeats on later frames.
  // Once it is found, the sound is started and held a single time.
  if (b.loopItem == 0) {
    b.loopItem = core::FindExpectedSample(c, "objects", kBeamSoundPackE, kBeamLoopSound);
    if (b.loopItem != 0) {
      const math::Vec3f p = WorldPosition(c, self);
      b.loopHandle = audio::kPlaySoundAtAt6C759(c, b.loopItem, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, b.loopHandle);
    }
  }
  const uint16_t heading = WorldSlot<uint16_t(uint32_t)>(c, self, kSlotHeading);
  WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetHeading, uint32_t(heading) + 150);
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), q = frame.Alloc(12), ray = frame.Alloc(16), circle = frame.Alloc(12),
                 t = frame.Alloc(4);
  const double length = kBeamLength();
  for (int32_t beam = 0; beam < kBeamBeams; ++beam) {
    BeamEnds(c, self, beam, p, q);
    script::kEmit(c, kBeamRayTemplate, q, kLevelNoVelocity, 0.0f);
    const math::Vec3f pv = LevelVec(p), qv = LevelVec(q);
    // The ray is an x, y origin followed by an x, y direction, so hero height plays no part in the
    // test. Normalising the direction lets the result be compared with the beam length as a
    // distance.
    memory::StoreF32(ray, pv.x);
    memory::StoreF32(ray + 4, pv.y);
    memory::StoreF32(ray + 8, float(m.R(double(qv.x) - pv.x)));
    memory::StoreF32(ray + 12, float(m.R(double(qv.y) - pv.y)));
    math::kVec2fNormalize(c, ray + 8, ray + 8);
    for (int i = 0; i < 2; ++i) {
      // A player slot without a hero is passed over.
      const uint32_t hero = memory::Load32(kBeamHeroWords[i]);
      if (hero == 0) continue;
      const math::Vec3f h = WorldPosition(c, hero);
      memory::StoreF32(circle, h.x);
      memory::StoreF32(circle + 4, h.y);
      memory::StoreF32(circle + 8, float(WorldSlot<double(uint32_t)>(c, hero, kSlotRadius)));
      // Cleared before each test so that a result left by the previous hero or beam can't be read
      // as a hit.
      memory::StoreF32(t, 0.0f);
      math::kSegmentCircleTest(c, ray, circle, t);
      const float d = memory::LoadF32(t);
      uint8_t& latch = BeamAt(self).latch[i];
      // A hit needs a distance above zero and short of the beam's length, with this hero's latch
      // clear. The latch is kept per hero, not per beam; a distance at or past the length leaves
      // it as it is.
      if (d > 0.0f && double(d) < length && latch == 0) {
        components::kRequestState(c, hero, 2);
        mainloop::kApplyDamage(c, hero, 0, kBeamDamage(), kBeamDamage(), 0, 0, 0, 0, 0);
        BeamAt(self).latch[i] = 1;
      } else if (d <= 0.0f) {
        latch = 0;
      }
    }
  }
}

}  // namespace

// Distance activation can skip the whole frame unless alwaysActive is set. Otherwise the common
// object step runs first, and shaking then takes precedence over the mode, so neither beam mode
// advances during a shake. Modes other than 'D' and 'E' get the common step alone.
void BeamEmitterObject::Update(X86Context& c, uint32_t self) {
  if (BeamAt(self).alwaysActive == 0 && !core::kUpdateActivationByDistance(c, self, 600)) return;
  {
    guest::StackFrame frame(c);
    auto step = frame.New<MotionStep>();
    step->object = self;
    step->scale = kBeamOne();
    mainloop::kUpdateObjectFrame(c, self, step.address);
  }
  if (BeamAt(self).shaking != 0) {
    BeamShake(c, self);
    return;
  }
  if (BeamAt(self).mode == 'D')
    BeamModeD(c, self);
  else if (BeamAt(self).mode == 'E')
    BeamModeE(c, self);
}
GUEST_ROUTINE(0xFFCE6, BeamEmitterObject::Update, Thiscall);

// Adds the mode 'E' beams on top of the ordinary object drawing, taking their ends from the same
// routine as the hit test so that picture and damage line up. Each call queues 12 × 15 = 180
// lines.
void BeamEmitterObject::Draw(X86Context& c, uint32_t self) {
  kWorldObjectDraw(c, self);
  if (BeamAt(self).mode != 'E') return;
  const BeamMath m{c};
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), q = frame.Alloc(12), r = frame.Alloc(12);
  for (int32_t beam = 0; beam < kBeamBeams; ++beam) {
    BeamEnds(c, self, beam, p, q);
    for (int i = 0; i < 15; ++i) {
      kRandomDirection(c, r);
      // The same random offset goes on both ends, so each line stays parallel to the beam and the
      // fifteen together give it thickness.
      const math::Vec3f a = m.Add(LevelVec(p), LevelVec(r)), b = m.Add(LevelVec(q), LevelVec(r));
      effects::kQueueLine(c, a.x, a.y, a.z, b.x, b.y, b.z, 50, 50, 12, 128, 255, 0, 0, 64, 0);
    }
  }
}
GUEST_ROUTINE(0xFABC8, BeamEmitterObject::Draw, Thiscall);

}  // namespace world
