/*
 * Builds three components that act on their owner and the functions that attach them. The point
 * sample waits on its owner until a hit arrives, rewrites that hit's amount, plays a sound,
 * attaches a burst and deletes itself. The piece scatter does its work while it is constructed,
 * throwing six bodies from below the owner's position. The script start stores a tick count, marks
 * the owner's state and hands a script reference to the owner's animation side, also during
 * construction.
 */
#include "title/components/model_sample_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/pack_model.h"
#include "title/components/particle_fountain.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/script/entries.h"
#include "title/script/script_manager.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B4948> kStartTicksPerSecond;

constexpr uint32_t kSampleModelSlot = 1;       // the render part's model
constexpr uint32_t kSampleValueObjectSlot = 40;
constexpr uint32_t kSampleValueSlot = 7;
constexpr uint32_t kSampleListRateSlot = 12;
// The mask is tested on the upper 32 bits, so bit 35 becomes bit 3 (0x08) and bit 38 becomes bit 6
// (0x40).
constexpr uint32_t kSampleFlaggedHigh = 0x48;  // state bits 35 and 38
constexpr int32_t kSampleHitBurst = 30;
constexpr uint32_t kPieceScatterCount = 6;
constexpr uint32_t kPieceScatterSpawnFlags = 0x8506;
constexpr uint32_t kPieceScatterTransformFlags = 0x600;
constexpr uint32_t kStartPendingBit = 0x200000;
constexpr uint32_t kStartScriptSourceSlot = 39;
constexpr uint32_t kStartScriptNameSlot = 5;
constexpr uint32_t kStartAiHolderSlot = 6;
constexpr uint32_t kStartAiRaiseSlot = 4;
constexpr uint32_t kStartScriptMode = 19;
constexpr uint32_t kStartScriptRefWithByteSize = 20;

// Fits slots that take just the object and return a word; slots that return a double or take
// arguments are called directly with their own signature.
uint32_t SampleSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}

// The model of an object's render part (0 when it has none).
uint32_t SampleModelOf(X86Context& c, uint32_t object) {
  return SampleSlot(c, SampleSlot(c, object, core::kSlotRender), kSampleModelSlot);
}

uint32_t SampleOwnerOf(X86Context& c, uint32_t component) {
  return core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
}

// Bit 0 of flags decides whether the memory is freed after the destructor. The address is returned
// in both cases and must not be used once freed.
uint32_t PointSampleDelete(X86Context& c, uint32_t self, uint32_t flags) {
  ModelPointSampleComponent::Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// Declared ahead because the two need each other: the class's table holds a delete function that
// must know the address of that same table.
uint32_t PieceScatterVtableOf();
const ComponentClass kPieceScatterClass(
    "PieceScatterComponent", kPieceScatterTypeOffset,
    {{kDeletingDestructorSlot, &guest::Thunk<&PlainComponentDeleteOf<&PieceScatterVtableOf>, Thiscall>}});
uint32_t PieceScatterVtableOf() { return kPieceScatterClass.vtable(); }

uint32_t ScriptStartDelete(X86Context& c, uint32_t self, uint32_t flags) {
  return PlainComponentDelete(c, self, flags, kScriptStartVtable);
}

}  // namespace

GUEST_VIRTUAL(kModelPointSampleVtable, kDeletingDestructorSlot, PointSampleDelete, Thiscall);
GUEST_VIRTUAL(kScriptStartVtable, kDeletingDestructorSlot, ScriptStartDelete, Thiscall);

// Stores the three sample words and picks kModelSampleCount random section indices of the owner's
// model, each from 0 to n - 1.
uint32_t ModelPointSampleComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t a, uint32_t b,
                                              uint32_t cc) {
  ConstructComponentBase(c, self, owner, kModelPointSampleVtable);
  ModelPointSampleComponent& s = memory::Ref<ModelPointSampleComponent>(self);
  s.sampleA = a;
  s.sampleB = b;
  s.sampleC = cc;
  // Without a current section no index is drawn; the entries stay 0 rather than stale.
  for (int32_t& i : s.pointIndex) i = 0;
  const int32_t n = core::kModelSectionEnd(c, SampleModelOf(c, owner));
  for (uint32_t k = 0; k < kModelSampleCount; ++k) {
    // Guards the remainder below: n = 0 would divide by zero, and a negative n would turn into a
    // huge unsigned divisor. No random number is consumed in that case.
    if (n <= 0) continue;
    // Only the low 16 bits count: a draw of 0x1234 (4660) with n = 12 gives index 4.
    const uint32_t r = math::kRandomNext(c) & 0xFFFF;
    memory::Ref<ModelPointSampleComponent>(self).pointIndex[k] = int32_t(r % uint32_t(n));
  }
  return self;
}
GUEST_ROUTINE(kModelPointSampleConstructAt, ModelPointSampleComponent::Construct, Thiscall);

// Sets the owner's component list back to a rate of 1.0. This comes before the base destructor
// because it still needs the owner handle stored in the base part.
void ModelPointSampleComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kModelPointSampleVtable);
  const uint32_t list = ComponentListOf(c, SampleOwnerOf(c, self));
  CallObjectSlot<void(uint32_t, float)>(c, list, kSampleListRateSlot, 1.0f);
  RegisteredObject::Destroy(c, self);
}
GUEST_ROUTINE(kModelPointSampleDestroyAt, ModelPointSampleComponent::Destroy, Thiscall);

// Replaces the amount of a hit; the old amount is not read. With state bit 35 or 38 set, the new
// one is the owner's value times a factor, otherwise a constant plus the value divided by the
// attack scale. The component serves one hit and then deletes itself.
void ModelPointSampleComponent::AdjustHit(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t owner = SampleOwnerOf(c, self);
  const uint64_t mask = core::kGetStateMask(c, owner);
  ComponentHitRecord& r = memory::Ref<ComponentHitRecord>(record);
  const uint32_t valueObject = SampleSlot(c, owner, kSampleValueObjectSlot);
  if (uint32_t(mask >> 32) & kSampleFlaggedHigh) {
    const double v = CallObjectSlot<double(uint32_t)>(c, valueObject, kSampleValueSlot);
    // Bit 1 of flagsB chooses between the two factors.
    const double factor = (r.flagsB & 2) ? kParamW1() : kFountainWobble();
    memory::Ref<ComponentHitRecord>(record).amount = float(fpu::Round(c, v * factor));
    // Bit 0 of flagsA is set on this branch alone; the other leaves the flags as they came.
    memory::Ref<ComponentHitRecord>(record).flagsA |= 1;
  } else {
    const double v = CallObjectSlot<double(uint32_t)>(c, valueObject, kSampleValueSlot);
    const double scaled = fpu::Round(c, v / kGetAttackScale(c));
    memory::Ref<ComponentHitRecord>(record).amount = float(fpu::Round(c, double(kRingTrailParamA()) + scaled));
  }
  const uint32_t sound = core::FindExpectedSample(c, "components", kSampleHitSoundPack, kSampleHitSoundName);
  const math::Vec3f at = memory::Ref<math::Vec3f>(SampleSlot(c, owner, core::kSlotPosition));
  audio::kPlaySoundAtAt6C759(c, sound, at.x, at.y, at.z, 1.0f);
  kAttachBurstEffectComponent(c, owner, kSampleHitBurst);
  // Must stay last, since self is gone after it.
  DeleteComponent(c, self);
}
GUEST_ROUTINE(kModelPointSampleAdjustHitAt, ModelPointSampleComponent::AdjustHit, Thiscall);

// Refuses a zero first sample and an owner without a model before anything is allocated, so the
// constructor can rely on a model for its section count.
bool AttachModelPointSampleComponent(X86Context& c, uint32_t owner, uint32_t a, uint32_t b, uint32_t cc) {
  if (!a) return false;
  if (!SampleModelOf(c, owner)) return false;
  return AttachGetOrAdd(c, owner, ImageClassType(kModelPointSampleVtable), sizeof(ModelPointSampleComponent), [&](uint32_t at) {
    return ModelPointSampleComponent::Construct(c, at, owner, a, b, cc);
  });
}
GUEST_ROUTINE(kAttachModelPointSampleComponentAt, AttachModelPointSampleComponent, Cdecl);

// Creates the pieces and sets them moving; the component itself keeps no reference to them.
uint32_t PieceScatterComponent::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  ConstructComponentBase(c, self, owner, kPieceScatterClass.vtable());
  // A copy, so lowering z for the pieces does not move the owner.
  math::Vec3f p = memory::Ref<math::Vec3f>(SampleSlot(c, owner, core::kSlotPosition));
  p.z = float(fpu::Round(c, double(p.z) - kPieceScatterDrop()));
  // Counting from 1 gives the part masks 2, 4, 8, 16, 32 and 64; part 0 gets no piece.
  for (uint32_t i = 1; i <= kPieceScatterCount; ++i) {
    const uint32_t piece = core::kOperatorNew(c, sizeof(RigidBodyObject));
    // A failed allocation costs this one piece, and the loop goes on with the next.
    if (!piece) continue;
    // The part mask is 64 bits wide: 1 << i lies in its low word for these six parts.
    kConstructUnposed(c, piece, p.x, p.y, p.z, kPieceScatterPack, kPieceScatterItemA, kPieceScatterItemB,
                            1u << i, 0, kPieceScatterSpawnFlags, 0, 1.0f);
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    kRandomPointInUnitSphere(c, v.address);
    const double speed = kPieceScatterSpeed();
    const math::Vec3f d = *v;
    RigidBodyObject& body = memory::Ref<RigidBodyObject>(piece);
    // Only x and y of the random point are used, so the pieces fly off at different planar speeds,
    // none above the constant. At speed 4, a point (0.5, -0.25, 0.75) gives (2, -1).
    body.pack.planarVelocity[0] = float(fpu::Round(c, double(d.x) * speed));
    body.pack.planarVelocity[1] = float(fpu::Round(c, double(d.y) * speed));
    kUpdateTransform(c, piece, kPieceScatterTransformFlags);
  }
  return self;
}
GUEST_ROUTINE(kPieceScatterConstructAt, PieceScatterComponent::Construct, Thiscall);

bool AttachPieceScatterComponent(X86Context& c, uint32_t owner) {
  return AttachGetOrAdd(c, owner, kPieceScatterClass.typeId(), sizeof(PieceScatterComponent),
                        [&](uint32_t at) { return PieceScatterComponent::Construct(c, at, owner); });
}
GUEST_ROUTINE(kAttachPieceScatterComponentAt, AttachPieceScatterComponent, Cdecl);

uint32_t ScriptStartComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float seconds, uint32_t entry) {
  ConstructComponentBase(c, self, owner, kScriptStartVtable);
  // The fraction is dropped, not rounded: a product of 29.7 is stored as 29.
  memory::Ref<ScriptStartComponent>(self).scriptTicks =
      fpu::Truncate(fpu::Round(c, double(seconds) * kStartTicksPerSecond()));
  const uint64_t mask = core::kGetStateMask(c, owner);
  // Adds bit 21 to the low word and writes the high word back as it was read, since the call sets
  // the whole mask.
  core::kSetStateMask(c, owner, uint32_t(mask) | kStartPendingBit, uint32_t(mask >> 32));
  const uint32_t source = SampleSlot(c, owner, kStartScriptSourceSlot);
  const uint32_t scriptWord = SampleSlot(c, source, 1);
  uint32_t script = memory::Load32(scriptWord);
  // An empty script stands in for a null one, so the name slot below has an object to be called
  // on.
  if (!script) script = script::kEmptyScript;
  const uint32_t name = SampleSlot(c, script, kStartScriptNameSlot);
  const uint32_t found = script::kScriptManagerFind(c, core::kScriptManagerInstance(c), name);
  guest::StackFrame frame(c);
  const uint32_t ref = frame.Alloc(sizeof(script::ScriptRef));
  const uint32_t wrapped = frame.Alloc(kStartScriptRefWithByteSize);
  // The script's slot 0 fills ref, which is copied into wrapped together with the mode. From then
  // on wrapped is the reference in use, and ref can be destroyed before the holder is called.
  CallObjectSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, found, 0, ref, entry, kStartScriptMode);
  kScriptRefWithByteCopyConstruct(c, wrapped, ref, kStartScriptMode);
  script::kScriptRefDtor(c, ref);
  const uint32_t holder = SampleSlot(c, SampleSlot(c, owner, core::kSlotAnimation), kStartAiHolderSlot);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, holder, kStartAiRaiseSlot, wrapped);
  // Flags of 0 run the destructor without freeing, because wrapped lies in the stack frame and not
  // on the heap.
  kScriptRefWithByteDeletingDestructor(c, wrapped, 0);
  return self;
}
GUEST_ROUTINE(kScriptStartConstructAt, ScriptStartComponent::Construct, Thiscall);

bool AttachScriptStartComponent(X86Context& c, uint32_t owner, float seconds, uint32_t entry) {
  // An owner that already has this component is refused before construction, so its script is not
  // raised a second time.
  if (FindComponent(c, owner, ImageClassType(kScriptStartVtable))) return false;
  const uint32_t at = core::kOperatorNew(c, sizeof(ScriptStartComponent));
  if (!at) return false;
  // Construction comes before the list is asked, so the state bit is set and the script handed
  // over whatever the list answers; the result tells only whether the list took the component.
  ScriptStartComponent::Construct(c, at, owner, seconds, entry);
  // A refused component is left for the next construction to sweep up.
  return kOwnedObjectListAdd(c, ComponentListOf(c, owner), at) != 0;
}
GUEST_ROUTINE(kAttachScriptStartComponentAt, AttachScriptStartComponent, Cdecl);

}  // namespace components
