// One-shot burst components and their factories.

#include "title/components/burst_effect_components.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/slot_calls.h"
#include "title/components/value_records.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

// The section-debris routines of the effects code, one per rigid-body class.
using OneShotDebrisSig = void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                            uint32_t unused, int32_t count, float scale, float pushOut);
constexpr Entry<0x3FA8E, Cdecl, OneShotDebrisSig> kOneShotSectionDebris;
constexpr Entry<0x3FBAD, Cdecl, OneShotDebrisSig> kOneShotSectionDebrisB;

// Tested against the low 32 bits of the owner's state mask: set, effects scatter over the
// collision rectangle; clear, over a square sized by the radius.
constexpr uint32_t kOneShotFootprintBit = 0x2000;
// Handed to the spawner on each pass, so with 15 to 24 passes the first class asks for 150 to 240
// in all and the second, at 2 a pass, for 30 to 48.
constexpr int32_t kOneShotCompositeCount = 10;
constexpr int32_t kOneShotCompositeCountB = 2;

uint32_t OneShotSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}
double OneShotSlotFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<double(uint32_t)>(c, object, slot);
}
// A 16-bit draw as a fraction 0..1.
double OneShotFraction(X86Context& c) {
  // The mask keeps the low 16 bits, so the largest draw is 65535; at a scale of 1/65536, 0x8000
  // gives 0.5 and 1.0 is never reached.
  return fpu::Round(c, double(math::kRandomNext(c) & 0xFFFF) * kBurstRandomScale());
}

// A random offset on the owner's collision rectangle, turned by its heading: a point inside
// it, or, one time in four, on the rim across its second axis.
void OneShotFootprintOffset(X86Context& c, uint32_t owner, Vec3f& p) {
  // The rectangle constructor takes guest addresses, so its output and inputs live in a guest
  // stack frame and the result is copied out afterwards.
  guest::StackFrame frame(c);
  const uint32_t rect = frame.Alloc(sizeof(OrientedRect));
  const uint32_t centre = frame.Alloc(8);
  const uint32_t angle = uint16_t(OneShotSlot(c, owner, core::kSlotHeading));
  core::kOrientedRectConstruct(c, rect, centre, 0.0f, owner + offsetof(core::GameObject, rectHalfSize), angle);
  const OrientedRect r = memory::Ref<OrientedRect>(rect);
  // The draws are taken in a fixed order: u, v, then the rim test. Reordering them would give
  // different points from the same random sequence.
  const double u = OneShotFraction(c);
  const double v = OneShotFraction(c);
  // Strictly greater, so 49153 to 65535 pass: 16383 values of 65536, just under a quarter.
  const bool rim = (math::kRandomNext(c) & 0xFFFF) > 0xC000;
  // Maps 0..1 onto -1..1: a fraction of 0.75 becomes 0.5.
  const double ta = fpu::Round(c, fpu::Round(c, u + u) - 1.0);
  double tb = fpu::Round(c, fpu::Round(c, v + v) - 1.0);
  // Only the second coordinate snaps to an edge, so the point still slides freely along the first.
  // Zero counts as positive: -0.3 becomes -1.0, 0.0 becomes 1.0.
  if (rim) tb = tb < 0.0 ? -1.0 : 1.0;
  float half[2];
  memory::CopyFromGuest(half, rect + offsetof(OrientedRect, halfExtents), sizeof(half));
  // The first half extent belongs to axisB and the second to axisA. With halves 4 and 2, ta 0.5
  // and tb -1.0 give 2 along and -2 across.
  const double along = fpu::Round(c, ta * half[0]);
  const double across = fpu::Round(c, tb * half[1]);
  p.x = float(fpu::Round(c, p.x + fpu::Round(c, fpu::Round(c, r.axisB[0] * along) + fpu::Round(c, r.axisA[0] * across))));
  p.y = float(fpu::Round(c, p.y + fpu::Round(c, fpu::Round(c, r.axisB[1] * along) + fpu::Round(c, r.axisA[1] * across))));
}

// One horizontal offset: a fraction centred on 0, times the owner's radius and the spread.
double OneShotRadialOffset(X86Context& c, uint32_t owner) {
  // A fraction of 0.25 becomes -0.5, which with radius 3 and spread 1 is an offset of -1.5. The
  // caller asks for x and y separately, so points fill a square, not a disc.
  const double t = fpu::Round(c, fpu::Round(c, OneShotFraction(c) * 2.0) - 1.0);
  const double radius = OneShotSlotFloat(c, owner, core::kSlotRadius);
  return fpu::Round(c, fpu::Round(c, t * radius) * kBurstSpreadScale());
}

// The whole life of either class; `b` selects the second one's smaller effect, its debris
// routine and no sound.
void RunOneShot(X86Context& c, uint32_t self, int32_t limit, bool b) {
  const uint32_t first = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  const uint32_t model = OneShotSlot(c, OneShotSlot(c, first, core::kSlotRender), 1);
  // Fixed before any effect is spawned. 40 sections with a limit of 30 give 30, 7 give 7; a count
  // of 0 still reaches the debris routine.
  const int32_t debrisCount = std::min(core::kModelSectionEnd(c, model), limit);

  guest::StackFrame frame(c);
  const uint32_t handle = frame.Alloc(4);
  // The run keeps its own copy of the owner handle, because the component holding the original is
  // deleted before the run ends.
  core::kCopyObjectHandle(c, handle, self + offsetof(RegisteredObject, owner));
  auto ownerNow = [&] { return core::kObjectHandleGet(c, handle); };

  // A single draw sets the pass count, 15 to 24: a draw of 9 gives 24, and 0xFFFF gives 20, as
  // 65535 % 10 is 5.
  const int32_t passes = 15 + int32_t((math::kRandomNext(c) & 0xFFFF) % 10);
  for (int32_t i = 0; i < passes; ++i) {
    uint32_t owner = ownerNow();
    // A copy taken anew on each pass, so offsets neither pile up nor move the owner.
    Vec3f p = memory::Ref<Vec3f>(OneShotSlot(c, owner, core::kSlotPosition));
    const double size = memory::Ref<core::GameObject>(owner).drawHeight;
    // Never negative, so effects start at the owner's z or above. Size 73, fraction 0.5 and scale
    // 0.1 lift by 3.65.
    const double lift = fpu::Round(c, fpu::Round(c, size * OneShotFraction(c)) * kBurstHeightScale());
    p.z = float(fpu::Round(c, p.z + lift));
    owner = ownerNow();
    if (uint32_t(core::kGetStateMask(c, owner)) & kOneShotFootprintBit) {
      OneShotFootprintOffset(c, owner, p);
    } else {
      // Separate statements keep the x draw ahead of the y draw.
      const double dx = OneShotRadialOffset(c, owner);
      const double dy = OneShotRadialOffset(c, ownerNow());
      p.x = float(fpu::Round(c, p.x + dx));
      p.y = float(fpu::Round(c, p.y + dy));
    }
    kSpawnCompositeEffect(c, b ? kOneShotCompositeCountB : kOneShotCompositeCount, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f);
  }

  // The debris: sections of the owner's model as it stands, at scale 1.0.
  uint32_t owner = ownerNow();
  const uint32_t pose = OneShotSlot(c, owner, core::kSlotAnimation);
  const uint32_t pieces = OneShotSlot(c, OneShotSlot(c, owner, core::kSlotRender), 1);
  const Vec3f at = memory::Ref<Vec3f>(OneShotSlot(c, owner, core::kSlotPosition));
  // Signed here, so 0xC000 is passed as -16384, while the rectangle code takes the same slot as
  // unsigned.
  const int32_t heading = int16_t(OneShotSlot(c, owner, core::kSlotHeading));
  if (b)
    kOneShotSectionDebrisB(c, pieces, pose, at.x, at.y, at.z, heading, 0u, debrisCount, 1.0f, 0.0f);
  else
    kOneShotSectionDebris(c, pieces, pose, at.x, at.y, at.z, heading, 0u, debrisCount, 1.0f, 0.0f);

  if (!b) {
    const uint32_t item = core::FindExpectedSample(c, "components", kBurstSoundPack, kBurstSoundItem);
    const Vec3f s = memory::Ref<Vec3f>(OneShotSlot(c, ownerNow(), core::kSlotPosition));
    audio::kPlaySoundAtAt6C759(c, item, s.x, s.y, s.z, 1.0f);
  }
  // self must not be used past this point. The copied handle is released last, while the frame
  // holding it still exists.
  DeleteComponent(c, self);
  math::kReleaseLinks(c, handle);
}

uint32_t OneShotDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, BurstEffectComponentVtable());
}
uint32_t OneShotBDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, BurstEffectComponentBVtable());
}

const ComponentClass kBurstEffectClass("BurstEffectComponent", kBurstEffectTypeOffset,
                                       {{kDeletingDestructorSlot, &guest::Thunk<&OneShotDeleting, Thiscall>}});
const ComponentClass kBurstEffectBClass("BurstEffectComponentB", kBurstEffectBTypeOffset,
                                        {{kDeletingDestructorSlot, &guest::Thunk<&OneShotBDeleting, Thiscall>}});

}  // namespace

uint32_t BurstEffectComponentVtable() { return kBurstEffectClass.vtable(); }
uint32_t BurstEffectComponentBVtable() { return kBurstEffectBClass.vtable(); }

uint32_t BurstEffectComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t limit) {
  // The base comes first, since RunOneShot reads the owner handle from it; the class vtable
  // follows before the run, which ends by deleting the object. The returned self is only an
  // address.
  kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, BurstEffectComponentVtable());
  RunOneShot(c, self, limit, false);
  return self;
}
GUEST_ROUTINE(kBurstEffectComponentConstructAt, BurstEffectComponent::Construct, Thiscall);

uint32_t BurstEffectComponentB::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t limit) {
  kRegisteredObjectConstruct(c, self, owner);
  memory::Store32(self, BurstEffectComponentBVtable());
  RunOneShot(c, self, limit, true);
  return self;
}
GUEST_ROUTINE(kBurstEffectComponentBConstructAt, BurstEffectComponentB::Construct, Thiscall);

bool AttachBurstEffectComponent(X86Context& c, uint32_t owner, int32_t limit) {
  if (GlobalModeByte.Get() != 0) {
    guest::StackFrame frame(c);
    auto point = frame.New<Vec3f>();
    *point = memory::Ref<Vec3f>(OneShotSlot(c, owner, core::kSlotPosition));
    const double height = OneShotSlotFloat(c, owner, core::kSlotHeight);
    // The puff starts part of the way up the owner: z 30, height 8 and a lift of 0.5 give 34.
    point->z = float(fpu::Round(c, point->z + fpu::Round(c, height * kBurstPuffLift())));
    kSpawnPuffEffect(c, point.address, kBurstPuffSize());
    return false;
  }
  // True means the burst was built and has already finished; false, that storage could not be
  // allocated.
  return AttachOneShot(c, sizeof(BurstEffectComponent),
                       [&](uint32_t at) { return BurstEffectComponent::Construct(c, at, owner, limit); });
}
GUEST_ROUTINE(kAttachBurstEffectComponentAt, AttachBurstEffectComponent, Cdecl);

// Does not look at GlobalModeByte, so the full burst runs whatever its value.
bool AttachBurstEffectComponentB(X86Context& c, uint32_t owner, int32_t limit) {
  return AttachOneShot(c, sizeof(BurstEffectComponentB),
                       [&](uint32_t at) { return BurstEffectComponentB::Construct(c, at, owner, limit); });
}
GUEST_ROUTINE(kAttachBurstEffectComponentBAt, AttachBurstEffectComponentB, Cdecl);

}  // namespace components
