// BeamEmitterObject: construction with its part objects, teardown, its spawn-target methods, the
// held object's release and the damage entry.

#include "title/world/beam_emitter_object.h"

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/core/link_pairs.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kBeamSourceType = 0x1C7408, kBeamSpinnerType = 0x1C73F4;
constexpr uint32_t kBeamAlwaysActiveKey = 0x1C73E8, kBeamTargetNameKey = 0x1C6DB4;
constexpr uint32_t kBeamBurstTemplate = 0x4531C0;

constexpr guest::ImageConstant<float, 0x1B4994> kBeamTopMargin;
// Compared with current over maximum, so this is a fraction and not a number of points.
constexpr guest::ImageConstant<float, 0x1B4A24> kBeamShakeBelow;
constexpr guest::ImageConstant<float, 0x1B49E0> kBeamBurstSize;
constexpr guest::ImageConstant<float, 0x1B4FD4> kBeamBurstLift;
constexpr guest::ImageConstant<float, 0x1B4FB4> kBeamPairHeight;
constexpr guest::ImageConstant<float, 0x1B58B0> kBeamPairSize;

// Refers straight into guest memory, so a write through it changes the object itself.
BeamEmitterObject& Beam(uint32_t self) { return memory::Ref<BeamEmitterObject>(self); }
uint32_t BeamField(uint32_t self, uint32_t offset) { return self + offset; }

// Reads the 64-bit state mask, adds bits to its low word and writes the high word back as it was.
void BeamAddLowBits(X86Context& c, uint32_t object, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(mask) | bits, uint32_t(mask >> 32));
}

}  // namespace

// Builds the base first, then sets the fields both modes share, then what the mode letter asks
// for. A letter other than 'D' or 'E' gets the shared part alone.
uint32_t BeamEmitterObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                      uint32_t properties, int32_t letter) {
  kWorldObjectConstruct(c, self, name, x, y, z, properties);
  BeamEmitterObject& b = Beam(self);
  b.linked = 0;
  b.secondList = 0;
  b.slot = -1;
  b.targetByte = 0;
  b.targetVtable = kBeamEmitterTargetVtable;
  memory::Store32(self, kBeamEmitterObjectVtable);
  b.basePoint = b.topPoint = {0.0f, 0.0f, 0.0f};
  b.word292 = 0;
  // Only the low byte counts: 0x1244 gives 0x44, which is 'D'.
  b.mode = uint8_t(letter);
  b.targetName = 0;
  math::kInitFrom(c, BeamField(self, offsetof(BeamEmitterObject, source)), 0);
  math::kInitFrom(c, BeamField(self, offsetof(BeamEmitterObject, spinner)), 0);
  math::kObjectHandleInit(c, BeamField(self, offsetof(BeamEmitterObject, held)));
  b.loopHandle = -1;
  b.trail = 0;
  b.loopItem = 0;
  const core::GameObject& g = b.base.base;
  b.basePoint = g.position;
  // The height less the margin, added to the base height: z 3, height 6 and margin 2 give 3 + 4 =
  // 7. Each step is rounded on its own, so regrouping the sum could change the last bits.
  b.topPoint = {g.position.x, g.position.y,
                float(fpu::Round(c, g.position.z + fpu::Round(c, double(g.objectHeight) - kBeamTopMargin())))};
  b.alwaysActive = 0;
  BeamAddLowBits(c, self, 0x1000);
  b.shakeFrames = 0;
  b.shaking = 0;
  // Each mode sets only its own fields: 'E' leaves the four counters unwritten and 'D' leaves the
  // latches unwritten, so neither set may be read in the other mode.
  if (b.mode == 'E') {
    b.latch[0] = b.latch[1] = 0;
    const uint64_t mask = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x10);
    memory::Ref<core::GameObject>(self).drawRadius = 255;
  } else if (b.mode == 'D') {
    const uint64_t mask = core::kGetStateMask(c, self);
    core::kSetStateMask(c, self, uint32_t(mask), uint32_t(mask >> 32) | 0x10);
    const int32_t heading = int32_t(memory::Ref<core::GameObject>(self).rectAngle);
    const math::Vec3f p = Beam(self).basePoint;
    // Both parts start at the base point with this object's heading and properties. Each result
    // goes into its handle at once, because the flags below are set through the handles.
    const uint32_t first = kWorldInvokeEventHook(c, kBeamSourceType, p.x, p.y, p.z, heading, properties);
    math::kObjectHandleSet(c, BeamField(self, offsetof(BeamEmitterObject, source)), first);
    const uint32_t second = kWorldInvokeEventHook(c, kBeamSpinnerType, p.x, p.y, p.z, heading, properties);
    math::kObjectHandleSet(c, BeamField(self, offsetof(BeamEmitterObject, spinner)), second);
    BeamAddLowBits(c, core::kObjectHandleGet(c, BeamField(self, offsetof(BeamEmitterObject, source))), 0x4000000);
    BeamAddLowBits(c, core::kObjectHandleGet(c, BeamField(self, offsetof(BeamEmitterObject, spinner))), 0x4000000);
    BeamEmitterObject& d = Beam(self);
    d.beamFrames = d.rise = d.sweep = d.charge = 0;
    // Only the value 1 switches this on. A missing key reads as 0, and mode 'E' does not look at
    // the key at all.
    if (core::kFindPropertyIntIn(c, properties, kBeamAlwaysActiveKey, 0) == 1) d.alwaysActive = 1;
  }
  // Keeps the address the lookup returns, or 0 without the property; the text is not copied here.
  Beam(self).targetName = core::kFindPropertyIn(c, properties, kBeamTargetNameKey, 0);
  core::kEnterListState10(c, self);
  components::kAttachMarkerComponent(c, self);
  return self;
}
GUEST_ROUTINE(0xFF92E, BeamEmitterObject::Construct, Thiscall);

// Lets go of everything the object holds before the handles, the target part and the base are
// taken down in that order.
void BeamEmitterObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kBeamEmitterObjectVtable);
  Beam(self).targetVtable = kBeamEmitterTargetVtable;
  components::kReleaseTrail(c, Beam(self).trail);
  // Nodes without an object are passed over. The next link is read after the retire call, so the
  // node has to outlive it.
  for (uint32_t node = Beam(self).linked; node != 0; node = memory::Load32(node))
    if (const uint32_t o = LevelLinkedObject(node)) core::kGameObjectRetire(c, o);
  if (components::kObjectSlotIsOccupied(c, Beam(self).slot) == 1) components::kObjectSlotClearActive(c, Beam(self).slot, 0);
  const uint32_t held = BeamField(self, offsetof(BeamEmitterObject, held));
  if (memory::Load32(held) != 0) {
    const uint32_t target = core::kObjectHandleGet(c, held);
    const uint64_t mask = core::kGetStateMask(c, target);
    // Clears 0x200200, the two bits FreezeLinkedObject sets, so the held object does not stay
    // frozen once its holder is gone.
    core::kSetStateMask(c, target, uint32_t(mask) & 0xFFDFFDFF, uint32_t(mask >> 32));
    kCharacterEngagePlayer(c, target, 3, 0);
    math::kObjectHandleSet(c, held, 0);
  }
  // A nonzero loopItem marks a sound in use; loopHandle cannot serve as the test, since it starts
  // at -1.
  if (Beam(self).loopItem != 0) {
    script::kStopSound(c, Beam(self).loopHandle);
    Beam(self).loopHandle = 0;
  }
  math::kReleaseLinks(c, held);
  math::kReleaseLinks(c, BeamField(self, offsetof(BeamEmitterObject, spinner)));
  math::kReleaseLinks(c, BeamField(self, offsetof(BeamEmitterObject, source)));
  kSlotSpawnTargetDestroy(c, self + kBeamEmitterTargetOffset);
  kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFFBEF, BeamEmitterObject::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The address is returned either way
// and must not be used after a free.
uint32_t BeamEmitterObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if ((flags & 1) != 0) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10338E, BeamEmitterObject::DeletingDestructor, Thiscall);

// Entered with the address of the target part, so it steps back 248 bytes to the whole object, and
// that address is what it returns.
uint32_t BeamEmitterObject::DeletingDestructorFromTarget(X86Context& c, uint32_t part, uint32_t flags) {
  return DeletingDestructor(c, part - kBeamEmitterTargetOffset, flags);
}
GUEST_ROUTINE(0xFFBE4, BeamEmitterObject::DeletingDestructorFromTarget, Thiscall);

// Null has to stay null; adding the offset to it would give 248, which looks like an object.
uint32_t BeamEmitterObject::GetSpawnTarget(uint32_t self) { return self != 0 ? self + kBeamEmitterTargetOffset : 0; }
GUEST_ROUTINE(0xFFBD5, BeamEmitterObject::GetSpawnTarget, Thiscall);

// Counted from the part: 248 + 56 = 304, the targetName field.
uint32_t BeamEmitterObject::GetTargetName(uint32_t part) { return memory::Load32(part + 56); }
GUEST_ROUTINE(0xFADD5, BeamEmitterObject::GetTargetName, Thiscall);

// Looks at the head of the linked list alone (248 + 4 = 252). If the head has no object nothing
// happens, even if later nodes have one.
void BeamEmitterObject::FreezeLinkedObject(X86Context& c, uint32_t part) {
  const uint32_t head = memory::Load32(part + 4);
  const uint32_t o = head != 0 ? LevelLinkedObject(head) : 0;
  if (o == 0) return;
  const uint32_t shown = WorldMember(c, WorldMember(c, o, kSlotMemberE), 6);
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, shown, 5, o, 1);
  const uint32_t posed = WorldMember(c, WorldMember(c, o, kSlotMemberE), 12);
  WorldSlot<void(uint32_t, uint32_t)>(c, posed, 6, 0xFFFE);
  BeamAddLowBits(c, o, 0x200200);
}
GUEST_ROUTINE(0xFAD7B, BeamEmitterObject::FreezeLinkedObject, Thiscall);

// Compares what the handles resolve to, so while a handle is empty the shared null object counts
// as an own part.
uint8_t BeamEmitterObject::IsOwnPart(X86Context& c, uint32_t self, uint32_t object) {
  if (core::kObjectHandleGet(c, BeamField(self, offsetof(BeamEmitterObject, source))) == object) return 1;
  return core::kObjectHandleGet(c, BeamField(self, offsetof(BeamEmitterObject, spinner))) == object ? 1 : 0;
}
GUEST_ROUTINE(0xFAF06, BeamEmitterObject::IsOwnPart, Thiscall);

// Does nothing until beamFrames is above 60: at 60 the object is kept, at 61 it is let go. The
// counter itself is left alone.
void BeamEmitterObject::ReleaseHeldObject(X86Context& c, uint32_t self) {
  const uint32_t held = BeamField(self, offsetof(BeamEmitterObject, held));
  if (memory::Load32(held) == 0 || Beam(self).beamFrames <= 60) return;
  kCharacterEngagePlayer(c, core::kObjectHandleGet(c, held), 3, 0);
  math::kObjectHandleSet(c, held, 0);
}
GUEST_ROUTINE(0xFAD47, BeamEmitterObject::ReleaseHeldObject, Thiscall);

// A maximum of 0 gives an infinite or undefined fraction; the comparisons follow float rules.
void BeamEmitterObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  // Has to come before the reads below, so that they see the values after this record was handled.
  kLivingObjectStep(c, self, record);
  const float health = float(WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueCurrent));
  const float maximum = float(WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueMaximum));
  const float fraction = health / maximum;
  if (kBeamShakeBelow() > fraction) Beam(self).shaking = 1;
  // The negated comparison makes an undefined fraction (0 / 0) return here; testing fraction > 0
  // instead would let it burst. State bit 0x800000 bursts at any fraction.
  if ((memory::Ref<core::GameObject>(self).stateMaskLow & 0x800000) == 0 && !(0.0f >= fraction)) return;
  math::Vec3f p = WorldPosition(c, self);
  effects::kSpawnScaledEffect(c, p.x, p.y, p.z, kBeamBurstSize(), kBeamBurstTemplate, 0.0f, 0.0f, kBeamBurstLift());
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  // Raised only after the burst was placed, so the pair appears higher up: 0.75 of a height of 2
  // adds 1.5.
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, double(kBeamPairHeight()) * WorldSlot<double(uint32_t)>(c, self, kSlotHeight))));
  LevelStoreVec(at, p);
  components::kEmitRandomEffectPair(c, at, kBeamPairSize());
  // Empty handles are skipped, since they would resolve to the null object and retire that. In
  // mode 'E' both are empty and only the object itself goes.
  for (const uint32_t offset : {offsetof(BeamEmitterObject, source), offsetof(BeamEmitterObject, spinner)})
    if (memory::Load32(self + uint32_t(offset)) != 0) core::kGameObjectRetire(c, core::kObjectHandleGet(c, self + uint32_t(offset)));
  core::kGameObjectRetire(c, self);
}
GUEST_ROUTINE(0xFADD9, BeamEmitterObject::ReceiveDamage, Thiscall);

}  // namespace world
