// Effect object steering and model sections.

#include "title/world/effect_object_steering.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/core/object_queries.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4990> kSteerAimHeight;
constexpr guest::ImageConstant<float, 0x1B4A54> kSteerSearchReach;
constexpr guest::ImageConstant<float, 0x1B5210> kSteerSearchBest;
constexpr guest::ImageConstant<float, 0x1B4FB4> kSteerConeCosine;
constexpr guest::ImageConstant<float, 0x1B7B58> kSectionBest;
// Low and high halves of one 64-bit mask, stored as two words while the search query runs.
constexpr uint32_t kSteerExcludeLow = 0x4200;
constexpr uint32_t kSteerExcludeHigh = 0x20;
constexpr uint32_t kSteerMotionSetVelocity = 4;
constexpr uint32_t kSteerMotionVelocity = 5;
constexpr uint32_t kSlotFilter = 42;
constexpr uint32_t kSlotContactNotice = 25;
constexpr uint32_t kOwnedListForward = 8;
constexpr uint32_t kMemberEPose = 7;
constexpr uint32_t kPoseAnimation = 10;

// The record is reached through the object's kind, not stored in the object, so objects with the
// same kind pointer share it and a write through this reference is seen by all of them.
EffectBehaviourRecord& SteerRecord(uint32_t self) {
  return memory::Ref<EffectBehaviourRecord>(memory::Load32(memory::Ref<EffectObject>(self).kind + 8));
}

// The target's position raised by half its height (the aim point).
math::Vec3f SteerAim(X86Context& c, uint32_t target) {
  math::Vec3f aim = WorldPosition(c, target);
  const double height = WorldSlot<double(uint32_t)>(c, target, kSlotHeight);
  // The raised height is rounded once as a product and again as a sum before it is narrowed to
  // float; x and y stay as they are.
  aim.z = float(fpu::Round(c, fpu::Round(c, height * kSteerAimHeight()) + aim.z));
  return aim;
}

// normalise(to - from), in place in `v`.
void SteerDirection(X86Context& c, uint32_t v, const math::Vec3f& to, const math::Vec3f& from) {
  // The difference is written to guest memory first because the normalise routine works on
  // addresses, here with the same one as input and output.
  memory::Ref<math::Vec3f>(v) = {float(fpu::Round(c, double(to.x) - from.x)), float(fpu::Round(c, double(to.y) - from.y)),
                                 float(fpu::Round(c, double(to.z) - from.z))};
  math::kVec3fNormalize(c, v, v);
}

void SteerScale(X86Context& c, uint32_t v, float s) {
  math::Vec3f& a = memory::Ref<math::Vec3f>(v);
  a = {float(fpu::Round(c, double(a.x) * s)), float(fpu::Round(c, double(a.y) * s)), float(fpu::Round(c, double(a.z) * s))};
}

// The nearest candidate in the search box that accepts this object, or 0.
uint32_t SteerSearch(X86Context& c, uint32_t self) {
  // Queries a box of half-width r around the object, then walks the results and keeps the closest
  // one that accepts it.
  const math::Vec3f p = WorldPosition(c, self);
  const float r = kSteerSearchReach();
  guest::StackFrame frame(c);
  const uint32_t found = frame.Alloc(4 * kSteerQueryWords);
  const uint32_t diff = frame.Alloc(12);
  // The exclude mask is global to object queries, so it is saved here and put back straight after
  // the query, before the candidates' own code is called.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  memory::Store32(core::kQueryExcludeMask, kSteerExcludeLow);
  memory::Store32(core::kQueryExcludeMask + 4, kSteerExcludeHigh);
  core::kQueryObjectsInBox(c, float(fpu::Round(c, double(p.x) - r)), float(fpu::Round(c, double(p.y) - r)),
                          float(fpu::Round(c, double(p.z) - r)), float(fpu::Round(c, double(p.x) + r)),
                          float(fpu::Round(c, double(p.y) + r)), float(fpu::Round(c, double(p.z) + r)), found,
                          kSteerQueryWords);
  memory::Store64(core::kQueryExcludeMask, saved);
  float best = kSteerSearchBest();
  uint32_t target = 0;
  for (int32_t i = 0; i < kSteerQueryWords; ++i) {
    const uint32_t candidate = memory::Load32(found + 4 * uint32_t(i));
    // A zero word ends the list early; a full buffer ends with the loop's limit.
    if (candidate == 0) break;
    // The candidate is asked about this object, not the other way round, and a zero answer skips
    // it.
    if (WorldSlot<uint32_t(uint32_t, uint32_t)>(c, candidate, kSlotFilter, self) == 0) continue;
    const math::Vec3f q = WorldPosition(c, candidate);
    memory::Ref<math::Vec3f>(diff) = {float(fpu::Round(c, double(q.x) - p.x)), float(fpu::Round(c, double(q.y) - p.y)),
                                      float(fpu::Round(c, double(q.z) - p.z))};
    const double d = mainloop::kVec2fNorm(c, diff);
    // The starting value of best is also a limit: a candidate at that distance or farther is never
    // chosen. On equal distances the earlier one stays.
    if (d < best) {
      best = float(d);
      target = candidate;
    }
  }
  return target;
}

}  // namespace

// Only the direction changes: the new velocity has the kind's launch speed.
void EffectSteerTowards(X86Context& c, uint32_t self, uint32_t target) {
  // The motion part is embedded in the object, so this is an address inside it, and it is what the
  // velocity slots are called on.
  const uint32_t motion = self + offsetof(EffectObject, motion);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  const uint32_t u = frame.Alloc(12);
  const uint32_t n = frame.Alloc(12);
  // A given target is followed without the angle test; only a target found by the search has to
  // pass it.
  if (target != 0) {
    SteerDirection(c, d, SteerAim(c, target), WorldPosition(c, self));
    SteerScale(c, d, SteerRecord(self).steering);
  } else {
    target = SteerSearch(c, self);
    if (target == 0) return;
    SteerDirection(c, d, SteerAim(c, target), WorldPosition(c, self));
    WorldSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kSteerMotionVelocity, u);
    math::kVec3fNormalize(c, u, u);
    const math::Vec3f a = memory::Ref<math::Vec3f>(u), b = memory::Ref<math::Vec3f>(d);
    // Both vectors have unit length by now, so this is the cosine of the angle between the flight
    // and the target.
    const double dot = fpu::Round(c, fpu::Round(c, fpu::Round(c, double(a.x) * b.x) + fpu::Round(c, double(a.y) * b.y)) +
                                         fpu::Round(c, double(a.z) * b.z));
    // Compares the size of the cosine. Below the limit the function returns before any velocity is
    // written, and the object flies on as it was.
    if (std::fabs(dot) < kSteerConeCosine()) return;
    SteerScale(c, d, SteerRecord(self).steering);
  }
  // The current velocity is read at full length, so the steering weight counts relative to the
  // speed. At speed 10 along x, a push of 1 along y gives (10, 1, 0), a turn of about 6 degrees.
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kSteerMotionVelocity, n);
  math::Vec3f& v = memory::Ref<math::Vec3f>(n);
  const math::Vec3f add = memory::Ref<math::Vec3f>(d);
  v = {float(fpu::Round(c, double(v.x) + add.x)), float(fpu::Round(c, double(v.y) + add.y)),
       float(fpu::Round(c, double(v.z) + add.z))};
  math::kVec3fNormalize(c, n, n);
  // Normalising removed the length of the sum, so this sets the speed to exactly what the kind
  // prescribes.
  SteerScale(c, n, SteerRecord(self).launchSpeed);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, motion, kSteerMotionSetVelocity, self, n);
}
GUEST_ROUTINE(0xE6563, EffectSteerTowards, Thiscall);

// Writes to the kind's record, so the word changes for every object that uses the same record.
void EffectSetLinkedWord(uint32_t self, uint32_t word) { SteerRecord(self).linked = word; }
GUEST_ROUTINE(0xE654F, EffectSetLinkedWord, Thiscall);

void EffectForwardToOwned(X86Context& c, uint32_t self, uint32_t word) {
  // The owned list gets the word first; afterwards the object's own contact slot is called with
  // the fixed values 1 and 0.
  WorldSlot<void(uint32_t, uint32_t)>(c, self + offsetof(EffectObject, owned), kOwnedListForward, word);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kSlotContactNotice, 1u, 0u);
}
GUEST_ROUTINE(0xE652E, EffectForwardToOwned, Thiscall);

uint32_t EffectRenderPart(uint32_t self) { return self + offsetof(EffectObject, render); }
GUEST_ROUTINE(0xE63C4, EffectRenderPart, Thiscall);

// Answers the index of the selected section closest to the given point. It gives 0 for a zero
// object, no model or no sections, and also when no section is near enough, so 0 does not always
// mean that section 0 was found.
int32_t NearestModelSection(X86Context& c, uint32_t object, float x, float y, float z) {
  if (object == 0) return 0;
  const uint32_t part = WorldMember(c, object, kSlotRenderPart);
  const uint32_t model = WorldMember(c, part, kPartModel);
  if (model == 0) return 0;
  const int32_t limit = core::kModelSectionEnd(c, model);
  if (limit == 0) return 0;
  const uint64_t mask = WorldSlot<uint64_t(uint32_t)>(c, part, kPartSelectedMask);
  // Must run before the loop, which tests the bits that are built here from the part's mask.
  core::kBuildModelSectionBits(c, model, uint32_t(mask), uint32_t(mask >> 32));
  float best = kSectionBest();
  int32_t index = 0;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  const uint32_t second = frame.Alloc(12);
  const uint32_t from = frame.Alloc(12);
  for (int32_t i = 0; i < limit; ++i) {
    // Sections outside the mask are skipped but keep their number, so the result is an index into
    // the model and not a count of selected sections.
    if (!core::kTestModelSectionBit(c, model, uint32_t(i))) continue;
    const uint32_t pose = WorldMember(c, WorldMember(c, object, kSlotMemberE), kMemberEPose);
    const uint32_t animation = WorldMember(c, pose, kPoseAnimation);
    const math::Vec3f p = WorldPosition(c, object);
    const int32_t heading = int32_t(WorldSlot<uint16_t(uint32_t)>(c, object, kSlotHeading));
    const float scale = float(WorldSlot<double(uint32_t)>(c, object, kSlotScale));
    core::kModelSectionPointPlaced(c, model, animation, p.x, p.y, p.z, heading, i, point, second, 0, scale);
    // Puts the query point into guest memory, since the distance routine takes addresses.
    memory::Ref<math::Vec3f>(from) = {x, y, z};
    const double d = math::kVec3Distance(c, from, point);
    // A strict comparison: of two sections at the same distance, the lower index wins.
    if (d < best) {
      best = float(d);
      index = i;
    }
  }
  return index;
}
GUEST_ROUTINE(0xE63F5, NearestModelSection, Cdecl);

uint32_t SectionAttachment::Construct(X86Context& c, uint32_t self) {
  SectionAttachment& s = memory::Ref<SectionAttachment>(self);
  s.model = 0;
  s.word4 = 0;
  // 36 bytes are the nine floats of the 3x3 matrix, cleared before the identity is written over
  // them.
  memory::FillGuest(self + offsetof(SectionAttachment, orientation), 0, 36);
  math::kMatrix33SetIdentity(c, self + offsetof(SectionAttachment, orientation));
  SectionAttachment& t = memory::Ref<SectionAttachment>(self);
  // Starts at -1 because 0 is a valid section index.
  t.section = -1;
  t.extent = 0.0f;
  return self;
}
GUEST_ROUTINE(0xE63C8, SectionAttachment::Construct, Thiscall);

}  // namespace world
