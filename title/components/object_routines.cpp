// The shared object routines: handles, vectors, random draws, particle-group records, the
// type-code test, the byte setting, the orphan component and the two derived script references.

#include "title/components/object_routines.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/registered_object.h"
#include "title/components/value_records.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// S stretches a 16-bit draw over 0..2, K scales a draw to 0..1, and the unit constant.
constexpr guest::ImageConstant<float, 0x1B5894> kSharedDrawScale;
constexpr guest::ImageConstant<float, 0x1B4954> kSharedDrawUnit;
// Shared by unrelated routines: the shift of the cube coordinates, the sphere's limit, the default
// scale, the last argument of the direction transform and the byte fraction's divisor.
constexpr guest::ImageConstant<float, 0x1B3D70> kSharedOne;

// One draw of the title's generator, as the 16-bit value the routines use.
uint32_t SharedDraw(X86Context& c) { return math::kRandomNext(c) & 0xFFFF; }

// One coordinate of the cube -1..1 from one draw: r * S - 1.0.
float SharedCubeCoordinate(X86Context& c) {
  // A draw of 0 gives exactly -1. Product and difference are rounded one after the other.
  const double r = double(SharedDraw(c));
  return float(fpu::Round(c, fpu::Round(c, r * kSharedDrawScale()) - kSharedOne()));
}

// Uses exactly three draws. Separate statements keep them in the order x, y, z, so one generator
// state leads to one point.
math::Vec3f SharedCubePoint(X86Context& c) {
  math::Vec3f v;
  v.x = SharedCubeCoordinate(c);
  v.y = SharedCubeCoordinate(c);
  v.z = SharedCubeCoordinate(c);
  return v;
}

}  // namespace

// Goes through the object: the source is resolved first, then self is set to the result, and the
// source's link word is not copied directly.
uint32_t ObjectHandleAssignFrom(X86Context& c, uint32_t self, uint32_t source) {
  math::kObjectHandleSet(c, self, core::kObjectHandleGet(c, source));
  return self;
}
GUEST_ROUTINE(kObjectHandleAssignFromAt, ObjectHandleAssignFrom, Thiscall);

// The target read straight from the link word: 0 for an empty handle, so an empty handle
// differs from the null game object but not from 0.
uint32_t ObjectHandleDiffers(uint32_t handle, uint32_t object) {
  const uint32_t node = memory::Load32(handle);
  // A link node whose target word is 0 gives the same answer as an empty handle.
  const uint32_t target = node ? memory::Load32(node + 12) : 0;
  return object != target ? 1 : 0;
}
GUEST_ROUTINE(kObjectHandleDiffersAt, ObjectHandleDiffers, Cdecl);

// An exact comparison without tolerance. 0.0 and -0.0 count as equal, and a vector holding a NaN
// differs even from itself.
uint32_t Vec3fDiffers(uint32_t self, uint32_t other) {
  const math::Vec3f& a = memory::Ref<math::Vec3f>(self);
  const math::Vec3f& b = memory::Ref<math::Vec3f>(other);
  return (a.x == b.x && a.y == b.y && a.z == b.z) ? 0 : 1;  // a NaN compares unequal
}
GUEST_ROUTINE(kVec3fDiffersAt, Vec3fDiffers, Thiscall);

// Each square and each sum is rounded in turn, x and y before z; the root is returned as it is.
// (3, 4, 12) gives 9 + 16 = 25, then 169, then 13.
double Vec3fLength(X86Context& c, uint32_t self) {
  const math::Vec3f& v = memory::Ref<math::Vec3f>(self);
  double s = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
  s = fpu::Round(c, s + fpu::Round(c, double(v.z) * v.z));
  return std::sqrt(s);
}
GUEST_ROUTINE(kVec3fLengthAt, Vec3fLength, Vec3fLengthConv);

// Draws until the point lies in the unit sphere: the number of rounds is the generator's.
uint32_t RandomPointInUnitSphere(X86Context& c, uint32_t out) {
  for (;;) {
    const math::Vec3f v = SharedCubePoint(c);
    double s = fpu::Round(c, fpu::Round(c, double(v.x) * v.x) + fpu::Round(c, double(v.y) * v.y));
    s = fpu::Round(c, s + fpu::Round(c, double(v.z) * v.z));
    // A point on the surface counts as inside, and out is written only here. A rejected point such
    // as (1, 1, 0), with sum 2, costs three further draws. The sphere fills about 52 percent of
    // the cube, so two rounds are typical.
    if (s <= kSharedOne()) {
      memory::Ref<math::Vec3f>(out) = v;
      return out;
    }
  }
}
GUEST_ROUTINE(kRandomPointInUnitSphereAt, RandomPointInUnitSphere, Cdecl);

// Takes one cube point whatever its length, so it uses exactly three draws, unlike the sphere
// routine. Directions towards the cube's corners therefore come up more often than those along its
// axes.
uint32_t RandomUnitVector(X86Context& c, uint32_t out) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  *v = SharedCubePoint(c);
  math::kVec3fNormalize(c, v.address, out);
  return out;
}
GUEST_ROUTINE(kRandomUnitVectorAt, RandomUnitVector, Cdecl);

uint32_t RandomPercentChance(X86Context& c, int32_t percent) {
  // The remainder is 0 to 99, so a percent of 0 or less never succeeds and 100 or more always
  // does. A draw of 12345 leaves 45, which fails at 45 and succeeds at 46. One draw is used up in
  // either case.
  return int32_t(SharedDraw(c) % 100) < percent ? 1 : 0;
}
GUEST_ROUTINE(kRandomPercentChanceAt, RandomPercentChance, Cdecl);

// Makes a new group only if the stored handle is no longer valid. The created mark is set along
// with a new handle and is left alone when the old one is still good.
void ParticleGroupRef::Begin(X86Context& c, uint32_t self) {
  if (!kIsParticleGroupValid(c, memory::Ref<ParticleGroupRef>(self).group)) {
    const uint32_t handle = kCreateParticleGroup(c);
    ParticleGroupRef& g = memory::Ref<ParticleGroupRef>(self);
    g.group = handle;
    g.created = 1;
  }
  // Read again from the record, so a kept group and a new one continue the same way.
  const uint32_t handle = memory::Ref<ParticleGroupRef>(self).group;
  kBeginParticleGroup(c, handle);
  // The two transform setters only write into the record; this call passes that transform on to
  // the group.
  kSetParticleGroupTransform(c, handle, self + offsetof(ParticleGroupRef, transform));
}
GUEST_ROUTINE(kParticleGroupBeginAt, ParticleGroupRef::Begin, Thiscall);

void ParticleGroupRef::SetTransformFromDirection(X86Context& c, uint32_t self, uint32_t position,
                                                 uint32_t direction) {
  // Both vectors are copied before the transform is written, so they may lie inside the record
  // itself.
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  const math::Vec3f d = memory::Ref<math::Vec3f>(direction);
  math::kSetFromDirection(c, self + offsetof(ParticleGroupRef, transform), p.x, p.y, p.z, d.x, d.y, d.z,
                          kSharedOne());
}
GUEST_ROUTINE(kParticleGroupSetTransformAt, ParticleGroupRef::SetTransformFromDirection, Thiscall);

void ParticleGroupRef::SetTransformRotationZ(X86Context& c, uint32_t self, uint32_t position, int32_t angle) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  math::kMatrix43SetRotationZ(c, self + offsetof(ParticleGroupRef, transform), p.x, p.y, p.z, angle);
}
GUEST_ROUTINE(kParticleGroupSetTransformRotationZAt, ParticleGroupRef::SetTransformRotationZ, Thiscall);

// A table of 1, 0, 1, 1 for the codes 5 to 8.
uint32_t IsTypeCodeFiveSevenOrEight(int32_t code) {
  static constexpr uint32_t kAnswers[4] = {1, 0, 1, 1};
  // The unsigned subtraction lets one comparison cover both ends: code 4 wraps to 0xFFFFFFFF and
  // fails, code 6 gives index 1 and answer 0, code 8 gives index 3 and answer 1.
  const uint32_t index = uint32_t(code) - 5;
  return index < 4 ? kAnswers[index] : 0;
}
GUEST_ROUTINE(kIsTypeCodeFiveSevenOrEightAt, IsTypeCodeFiveSevenOrEight, Cdecl);

// Computes (maximum - minimum) * draw * unit + minimum, rounded after each step, so regrouping the
// factors could change the result. A maximum below the minimum gives a negative width and the
// result runs downwards from minimum. Equal finite bounds return that value but still use up a
// draw.
double RandomFloatInRange(X86Context& c, float minimum, float maximum) {
  const double r = double(SharedDraw(c));
  double t = fpu::Round(c, double(maximum) - minimum);
  t = fpu::Round(c, t * r);
  t = fpu::Round(c, t * kSharedDrawUnit());
  return fpu::Round(c, t + minimum);
}
GUEST_ROUTINE(kRandomFloatInRangeAt, RandomFloatInRange, Cdecl);

// hi equal to lo divides by zero, as the guest does.
int32_t RandomIntInRange(X86Context& c, int32_t lo, int32_t hi) {
  // The draw is 0 to 65535 and hi itself is left out: lo 10, hi 15 and a draw of 23 give 10 + 23 %
  // 5 = 13. Offsets above 65535 can't occur, however wide the range. The unsigned arithmetic
  // around it wraps instead of overflowing.
  const int32_t r = int32_t(SharedDraw(c));
  return int32_t(uint32_t(lo) + uint32_t(runtime::RemainderSigned(c, r, int32_t(uint32_t(hi) - uint32_t(lo)))));
}
GUEST_ROUTINE(kRandomIntInRangeAt, RandomIntInRange, Cdecl);

// Sets all three fields without reading them first, so self may be raw memory.
uint32_t ScaleRecord::Construct(uint32_t self) {
  ScaleRecord& r = memory::Ref<ScaleRecord>(self);
  r.scale = kSharedOne();
  r.word = 0;
  r.half = 0;
  return self;
}
GUEST_ROUTINE(kScaleRecordConstructAt, ScaleRecord::Construct, Thiscall);

// b / (m - 1.0): the byte over the largest value it can take less one.
double GetByteSettingFraction(X86Context& c) {
  // With a maximum of 256 the byte 255 gives 255 / 255 = 1.0 and 51 gives 0.2. The maximum must
  // not be 1, which would make the divisor zero.
  const double b = double(core::kGetByteSetting(c));
  const double m = double(int32_t(core::kGetByteSettingMax(c)));
  return fpu::Round(c, b / fpu::Round(c, m - kSharedOne()));
}
GUEST_ROUTINE(kGetByteSettingFractionAt, GetByteSettingFraction, Cdecl);

// Returns (sin, -cos, 0), a level direction at right angles to (cos, sin, 0). Angle 0 gives (0,
// -1, 0) and a quarter turn gives (1, 0, 0).
uint32_t SideDirectionFromAngle16(X86Context& c, uint32_t object, uint32_t out) {
  // Only the low 16 bits count, taken as signed: 0xC000 becomes -0x4000.
  const int32_t h = int16_t(memory::Ref<core::GameObject>(object).rectAngle);
  const double s = math::kSinAngle16(c, h);
  const double k = math::kCosAngle16(c, h);
  math::Vec3f& v = memory::Ref<math::Vec3f>(out);
  v.x = float(s);
  v.y = float(-k);
  v.z = 0.0f;
  return out;
}
GUEST_ROUTINE(kSideDirectionFromAngle16At, SideDirectionFromAngle16, Thiscall);

// The newest component still unattached is deleted when the next one is built.
void DeleteOrphanRegisteredObject(X86Context& c) {
  // An empty list and a head without a linked object both end the routine with nothing deleted.
  const uint32_t head = RegistryList;
  if (head == 0) return;
  const uint32_t orphan = memory::Load32(head + 12);
  if (orphan == 0) return;
  // Called through the object's own table, so the destructor of its actual type runs. The flag 1
  // is the bit that the deleting destructors below test before freeing the memory.
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(orphan, kDeletingDestructorSlot), orphan,
                                                        1u);
}
GUEST_ROUTINE(kDeleteOrphanRegisteredObjectAt, DeleteOrphanRegisteredObject, Cdecl);

// The base copy runs first and the table is written last, so the object ends up with this type's
// table whatever the base copy stored. Both words start at 0 and aren't taken from the source.
uint32_t ScriptRefWithByte::CopyConstruct(X86Context& c, uint32_t self, uint32_t source, uint32_t mode) {
  script::kScriptRefCopy(c, self, source);
  ScriptRefWithByte& r = memory::Ref<ScriptRefWithByte>(self);
  r.wordA = 0;
  r.wordB = 0;
  // Only the low byte is kept: 0x1FF is stored as 0xFF.
  r.mode = uint8_t(mode);
  r.ref.vtable = kScriptRefWithByteVtable;
  return self;
}
GUEST_ROUTINE(0x22AF6, ScriptRefWithByte::CopyConstruct, Thiscall);

// The table is set back to this type's before the base destructor runs. Memory is freed only if
// bit 0 of flags is set; after that the returned self is just an address.
uint32_t ScriptRefWithByte::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Ref<ScriptRefWithByte>(self).ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x22B1F, ScriptRefWithByte::DeletingDestructor, Thiscall);

// The base constructor must come first, since this type's table replaces whatever it stored in
// that field.
uint32_t ScriptRefWithWord::Construct(X86Context& c, uint32_t self) {
  script::kScriptRefCtor(c, self);
  ScriptRefWithWord& r = memory::Ref<ScriptRefWithWord>(self);
  r.word = 0;
  r.cleared = 0;
  r.ref.vtable = kScriptRefWithWordVtable;
  return self;
}
GUEST_ROUTINE(0x22B41, ScriptRefWithWord::Construct, Thiscall);

// The source is a plain reference: its word, if it has one, is not copied.
uint32_t ScriptRefWithWord::CopyConstruct(X86Context& c, uint32_t self, uint32_t source) {
  script::kScriptRefCopy(c, self, source);
  ScriptRefWithWord& r = memory::Ref<ScriptRefWithWord>(self);
  r.word = 0;
  r.cleared = 0;
  r.ref.vtable = kScriptRefWithWordVtable;
  return self;
}
GUEST_ROUTINE(0x22B5C, ScriptRefWithWord::CopyConstruct, Thiscall);

// Same steps as the plain constructor, but the word starts with the caller's value, stored
// unchanged.
uint32_t ScriptRefWithWord::ConstructWithWord(X86Context& c, uint32_t self, uint32_t word) {
  script::kScriptRefCtor(c, self);
  ScriptRefWithWord& r = memory::Ref<ScriptRefWithWord>(self);
  r.word = word;
  r.cleared = 0;
  r.ref.vtable = kScriptRefWithWordVtable;
  return self;
}
GUEST_ROUTINE(0x22B7D, ScriptRefWithWord::ConstructWithWord, Thiscall);

// Unlike the copy constructor, this reads the source's word, so the source must be a
// ScriptRefWithWord too. The table isn't written, so self must already be constructed. Assigning
// an object to itself keeps its word but still sets cleared to 0.
uint32_t ScriptRefWithWord::Assign(X86Context& c, uint32_t self, uint32_t source) {
  script::kScriptRefAssign(c, self, source);
  ScriptRefWithWord& r = memory::Ref<ScriptRefWithWord>(self);
  r.word = memory::Ref<ScriptRefWithWord>(source).word;
  r.cleared = 0;
  return self;
}
GUEST_ROUTINE(0x22B9D, ScriptRefWithWord::Assign, Thiscall);

// Follows the same order as the byte variant's: own table, base destructor, then the optional
// free, which must come last because the destructor still works on self.
uint32_t ScriptRefWithWord::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Ref<ScriptRefWithWord>(self).ref.vtable = kScriptRefWithWordVtable;
  script::kScriptRefDtor(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x22BBD, ScriptRefWithWord::DeletingDestructor, Thiscall);

}  // namespace components
