// The link hub: its model points, the start sounds, the inward particles, the spirals to the
// activated link targets and its glow; the link targets' registration, activation and the
// save and load of their flags; and the active group object.

#include "title/world/link_hub_object.h"

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B5918> kHubInwardSpread;
constexpr guest::ImageConstant<float, 0x1B83D0> kHubInwardBase;
constexpr guest::ImageConstant<float, 0x1B4A68> kHubInwardSpeed;  // also the glow's depth
constexpr guest::ImageConstant<float, 0x1B4990> kHubHalf;
constexpr guest::ImageConstant<float, 0x1BA3A8> kHubTwist;
constexpr guest::ImageConstant<float, 0x1B4FE0> kHubSpiralRadius;
constexpr guest::ImageConstant<float, 0x1B4DF0> kHubSpiralSpeed;
constexpr guest::ImageConstant<float, 0x1B7F10> kHubGlowBase;
// Replaces the base size when flag 0 is active; it is not added to it.
constexpr guest::ImageConstant<float, 0x1C4F5C> kHubGlowOne;
// Added whenever flag 1 is active, with or without flag 0, so one activated target gives a
// different glow size depending on which one it is.
constexpr guest::ImageConstant<float, 0x1B5908> kHubGlowBoth;
constexpr guest::ImageConstant<float, 0x1B49F4> kHubGlowLift;
constexpr guest::ImageConstant<float, 0x1B478C> kHubTargetSplitX;

constexpr guest::EntryAddress<0x9376B, guest::Thiscall, uint32_t(uint32_t self)> kHubPointConstructor;
constexpr uint32_t kHubSoundPack = 0x1C606C, kHubStartSound = 0x1C6078, kHubActivateSound = 0x1C608C;
constexpr uint32_t kHubInwardTemplate = 0x452AD8, kHubSpiralTemplateA = 0x452B30, kHubSpiralTemplateB = 0x452B88;
constexpr uint32_t kHubSpriteWord = 0x2C2FD8;
// Angle units added per game tick, so tick 10 puts the spirals at 6000 before their twist.
constexpr int32_t kHubSpiralTurn = 600;

// A view straight onto guest memory, not a copy: writes through it change the object itself.
LinkHubObject& Hub(uint32_t self) { return memory::Ref<LinkHubObject>(self); }
uint32_t HubHandle(int32_t n) { return LinkTargetHandles + 4 * uint32_t(n); }
// The position of link target n (the null game object's when its handle is empty).
math::Vec3f HubTargetPosition(X86Context& c, int32_t n) { return WorldPosition(c, core::kObjectHandleGet(c, HubHandle(n))); }

// Arithmetic in the streams passes through this after each single operation. Merging or reordering
// steps changes where the rounding happens and can change the resulting floats.
double HubR(const X86Context& c, double v) { return fpu::Round(c, v); }

// The four inward streams: four particles from each model point towards the centre.
void HubInward(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // The emitter takes guest addresses, so the start position and velocity live in guest stack
  // slots that are rewritten for each particle.
  auto s = frame.New<math::Vec3f>();
  auto v = frame.New<math::Vec3f>();
  for (uint32_t k = 0; k < 4; ++k) {
    for (int i = 0; i < 4; ++i) {
      const math::Vec3f point = Hub(self).points[k];
      const math::Vec3f m = WorldPosition(c, self);
      const math::Vec3f d = {float(HubR(c, double(point.x) - m.x)), float(HubR(c, double(point.y) - m.y)),
                             float(HubR(c, double(point.z) - m.z))};
      // One draw per particle sets how far along the line from centre to point it starts: 0 would
      // be the centre, 1 the model point itself, and anything above 1 lies beyond the point.
      const float e = float(HubR(c, HubR(c, double(camera::kRandomFloat(c)) * kHubInwardSpread()) + kHubInwardBase()));
      const math::Vec3f m2 = WorldPosition(c, self);
      math::Vec3f& sv = memory::Ref<math::Vec3f>(s.address);
      sv = {float(HubR(c, HubR(c, double(d.x) * e) + m2.x)), float(HubR(c, HubR(c, double(d.y) * e) + m2.y)),
            float(HubR(c, HubR(c, double(d.z) * e) + m2.z))};
      // The direction runs from the model point to the start position, which is d x (e - 1). A
      // factor below 1 therefore sends the particle towards the centre, and one above 1 sends it
      // on outwards.
      memory::Ref<math::Vec3f>(v.address) = {float(HubR(c, double(sv.x) - point.x)),
                                             float(HubR(c, double(sv.y) - point.y)),
                                             float(HubR(c, double(sv.z) - point.z))};
      math::kVec3fNormalize(c, v.address, v.address);
      math::Vec3f& vv = memory::Ref<math::Vec3f>(v.address);
      // Scaling after the normalisation gives the particles one common speed, however far from the
      // point they start.
      const double speed = kHubInwardSpeed();
      vv = {float(HubR(c, vv.x * speed)), float(HubR(c, vv.y * speed)), float(HubR(c, vv.z * speed))};
      script::kEmit(c, kHubInwardTemplate, s.address, v.address, 0.0f);
    }
  }
}

// The two spiral streams between the hub and link target n.
void HubSpiral(X86Context& c, uint32_t self, int32_t n) {
  const double h = kHubHalf();
  math::Vec3f m = WorldPosition(c, self), t = HubTargetPosition(c, n);
  // Half the way from hub to target when h is 0.5; b below is the same way reversed. For a hub at
  // (1, 2, 3) and a target at (60, 0, 0), a is (29.5, -1, -1.5), so the two streams start at
  // opposite ends and reach to the middle.
  const math::Vec3f a = {float(HubR(c, HubR(c, double(t.x) - m.x) * h)), float(HubR(c, HubR(c, double(t.y) - m.y) * h)),
                         float(HubR(c, HubR(c, double(t.z) - m.z) * h))};
  m = WorldPosition(c, self);
  t = HubTargetPosition(c, n);
  const math::Vec3f b = {float(HubR(c, HubR(c, double(m.x) - t.x) * h)), float(HubR(c, HubR(c, double(m.y) - t.y) * h)),
                         float(HubR(c, HubR(c, double(m.z) - t.z) * h))};
  guest::StackFrame frame(c);
  auto q1 = frame.New<math::Vec3f>();
  auto q2 = frame.New<math::Vec3f>();
  auto o1 = frame.New<math::Vec3f>();
  auto o2 = frame.New<math::Vec3f>();
  for (int i = 0; i < 20; ++i) {
    // A single draw drives the whole step: the distance along both halves, the twist and the
    // radius. Particles further from their own end therefore also sit further off the line.
    const double r = core::kNextRandomFloat(c, self);
    const math::Vec3f p1 = {float(HubR(c, a.x * r)), float(HubR(c, a.y * r)), float(HubR(c, a.z * r))};
    const math::Vec3f p2 = {float(HubR(c, b.x * r)), float(HubR(c, b.y * r)), float(HubR(c, b.z * r))};
    const double f = HubR(c, r * kHubTwist());
    // The product is formed unsigned so that a large tick wraps around instead of overflowing a
    // signed integer; the wrapped value is then read back as signed.
    const double turn = double(int32_t(uint32_t(int32_t(state::GameTick)) * uint32_t(kHubSpiralTurn)));
    const int32_t a1 = WorldTruncate32(HubR(c, turn + f));
    // The twist enters with the opposite sign here, so along their halves the two streams wind in
    // opposite senses while both turn with the tick.
    const int32_t a2 = WorldTruncate32(HubR(c, turn + HubR(c, 1.0 - f)));
    const double g = HubR(c, r * kHubSpiralRadius());
    const double c1 = math::kCosAngle16(c, a1), s1 = math::kSinAngle16(c, a1);
    const double c2 = math::kCosAngle16(c, a2), s2 = math::kSinAngle16(c, a2);
    math::Vec3f& w1 = memory::Ref<math::Vec3f>(o1.address);
    math::Vec3f& w2 = memory::Ref<math::Vec3f>(o2.address);
    // The offset from the line; y and z share the sine term. These slots hold the offset first and
    // are reused for the velocity further down.
    w1 = {float(HubR(c, g * c1)), float(HubR(c, g * s1)), float(HubR(c, g * s1))};
    w2 = {float(HubR(c, g * c2)), float(HubR(c, g * s2)), float(HubR(c, g * s2))};
    const math::Vec3f here = WorldPosition(c, self);
    // The positions must be built before w1 and w2 are scaled, because the scaling overwrites the
    // offsets they are made from.
    memory::Ref<math::Vec3f>(q1.address) = {float(HubR(c, HubR(c, double(p1.x) + w1.x) + here.x)),
                                            float(HubR(c, HubR(c, double(p1.y) + w1.y) + here.y)),
                                            float(HubR(c, HubR(c, double(p1.z) + w1.z) + here.z))};
    const math::Vec3f there = HubTargetPosition(c, n);
    memory::Ref<math::Vec3f>(q2.address) = {float(HubR(c, HubR(c, double(p2.x) + w2.x) + there.x)),
                                            float(HubR(c, HubR(c, double(p2.y) + w2.y) + there.y)),
                                            float(HubR(c, HubR(c, double(p2.z) + w2.z) + there.z))};
    const double k = kHubSpiralSpeed();
    // The offset becomes the velocity, so particles drift away from the line, faster the wider
    // their radius. An offset of (1.5, 0, 0) at speed 0.25 gives (0.375, 0, 0).
    w1 = {float(HubR(c, w1.x * k)), float(HubR(c, w1.y * k)), float(HubR(c, w1.z * k))};
    w2 = {float(HubR(c, w2.x * k)), float(HubR(c, w2.y * k)), float(HubR(c, w2.z * k))};
    // Both templates are emitted at the same two positions with the same velocities, which makes
    // four particles per step and 80 per activated target in one update.
    script::kEmit(c, kHubSpiralTemplateA, q1.address, o1.address, 0.0f);
    script::kEmit(c, kHubSpiralTemplateA, q2.address, o2.address, 0.0f);
    script::kEmit(c, kHubSpiralTemplateB, q1.address, o1.address, 0.0f);
    script::kEmit(c, kHubSpiralTemplateB, q2.address, o2.address, 0.0f);
  }
}

}  // namespace

// The base constructor runs first because the steps after it read the position, angle, scale,
// render part and state mask. The hub's own table is stored after it, so that table is the one
// that remains.
uint32_t LinkHubObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                  uint32_t properties) {
  kGroupObjectConstruct(c, self, name, x, y, z, properties);
  crt::kVectorConstructorIterator(c, self + offsetof(LinkHubObject, points), 12, 4, kHubPointConstructor);
  memory::Store32(self, kLinkHubVtable);
  Hub(self).startSoundsPending = 1;
  guest::StackFrame frame(c);
  const uint32_t scratch = frame.Alloc(4);
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t model = WorldMember(c, self + 88, kPartModel);
    const core::GameObject& g = memory::Ref<core::GameObject>(self);
    // Asks for section point k of the render part's model, placed with the object's position,
    // angle and scale. The results are stored once here, so the points do not follow a hub that is
    // moved later.
    core::kModelSectionPointPlaced(c, model, 0, g.position.x, g.position.y, g.position.z, int32_t(g.rectAngle),
                                    int32_t(k), self + offsetof(LinkHubObject, points) + 12 * k, scratch, 0,
                                    g.scaleDefault);
  }
  // Clears both flags in one write. Flags restored with LoadLinkFlags before a hub is constructed
  // are therefore lost; load them afterwards.
  memory::Store16(LinkTargetFlags, 0);
  // The state mask has 64 bits: bit 0x200 is added to the low half, and the high half is written
  // back unchanged.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32));
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xF9238, LinkHubObject::Construct, Thiscall);

// The component list is embedded in the group part, so this returns its address inside the object,
// not a pointer loaded from it.
uint32_t LinkHubObject::GetOwnedObjects(uint32_t self) { return self + 136; }
GUEST_ROUTINE(0xF92F5, LinkHubObject::GetOwnedObjects, Thiscall);

// Start sounds are tried until they succeed, then the inward particles are emitted on every
// update, and spirals are added for the targets whose flag is positive.
void LinkHubObject::Update(X86Context& c, uint32_t self) {
  if (Hub(self).startSoundsPending && mainloop::kIsModalScreenPending(c) == 0) {
    // A missing sample leaves startSoundsPending set, so the search is repeated on the next
    // update. The flag is cleared only after all three sounds have been started and held.
    const uint32_t item = core::FindExpectedSample(c, "objects", kHubSoundPack, kHubStartSound);
    if (item != 0) {
      const math::Vec3f p = WorldPosition(c, self);
      const int32_t h0 = audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
      const math::Vec3f t0 = HubTargetPosition(c, 0);
      const int32_t h1 = audio::kPlaySoundAtAt6C759(c, item, t0.x, t0.y, t0.z, 1.0f);
      const math::Vec3f t1 = HubTargetPosition(c, 1);
      const int32_t h2 = audio::kPlaySoundAtAt6C759(c, item, t1.x, t1.y, t1.z, 1.0f);
      script::kHoldSound(c, h0);
      script::kHoldSound(c, h1);
      script::kHoldSound(c, h2);
      Hub(self).startSoundsPending = 0;
    }
  }
  HubInward(c, self);
  for (int32_t n = 0; n < 2; ++n)
    if (int8_t(memory::Load8(LinkTargetFlags + uint32_t(n))) > 0) HubSpiral(c, self, n);
}
GUEST_ROUTINE(0xF92FC, LinkHubObject::Update, Thiscall);

void LinkHubObject::Draw(X86Context& c, uint32_t self) {
  // Both flags are read as one signed word. The test against 256 is true exactly when the high
  // byte, flag 1, is positive as a signed byte: 0x0100 passes, while 0x00FF and 0xFF00 do not.
  const uint16_t w = memory::Load16(LinkTargetFlags);
  double size = kHubGlowBase();
  if (int8_t(w & 0xFF) > 0) size = kHubGlowOne();
  if (int16_t(w) >= 256) size = fpu::Round(c, size + kHubGlowBoth());
  const math::Vec3f p = WorldPosition(c, self);
  audio::kQueueSprite(c, p.x, p.y, float(fpu::Round(c, double(p.z) + kHubGlowLift())), kHubInwardSpeed(), float(size),
                  255, 160, 110, 250, memory::Load32(kHubSpriteWord), 0, 0);
}
GUEST_ROUTINE(0xF9890, LinkHubObject::Draw, Thiscall);

uint32_t LinkHubObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kLinkHubVtable);
  kGroupObjectDestroy(c, self);
  // Bit 0 of the flags asks for the memory to be freed as well; without it the object is destroyed
  // in place and its storage stays with the caller.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFF2DE, LinkHubObject::DeletingDestructor, Thiscall);

// The slot follows from the object's x alone, so the two targets must stand on different sides of
// the split; a second one on the same side goes into the same slot. An x equal to the split
// selects target 1.
void RegisterLinkTarget(X86Context& c, uint32_t object) {
  const float x = WorldPosition(c, object).x;
  // An unordered compare (NaN) also goes to target 1.
  math::kObjectHandleSet(c, HubHandle(x > kHubTargetSplitX() ? 0 : 1), object);
}
GUEST_ROUTINE(0xF992F, RegisterLinkTarget, Cdecl);

void ActivateLinkTarget(X86Context& c, int32_t index) {
  // Only the two targets exist: any other index would read past their handles and set a
  // byte beyond their flags, so it is refused before anything is read.
  if (index < 0 || index > 1) {
    // Shared by all refused calls, so only the first bad index in the process is logged.
    static bool logged = false;
    if (!logged) {
      logged = true;
      log::Print(log::kError, "objects: link target %d does not exist; the activation is ignored", index);
    }
    return;
  }
  const math::Vec3f t = HubTargetPosition(c, index);
  const uint32_t item = core::FindExpectedSample(c, "objects", kHubSoundPack, kHubActivateSound);
  audio::kPlaySoundAtAt6C759(c, item, t.x, t.y, t.z, 1.0f);
  // Activating a target whose flag is already 1 sets both flags: with 0x0100, a second call for
  // index 1 gives 0x0101. Any other flag value is replaced by 1 and the other target is left
  // alone.
  if (memory::Load8(LinkTargetFlags + uint32_t(index)) == 1)
    memory::Store16(LinkTargetFlags, 0x0101);
  else
    memory::Store8(LinkTargetFlags + uint32_t(index), 1);
}
GUEST_ROUTINE(0xF995E, ActivateLinkTarget, Cdecl);

// Writes flag 0 and then flag 1, and returns the two bytes used. LoadLinkFlags reads the same
// order and returns the same count, so the two must change together.
uint32_t SaveLinkFlags(uint32_t destination) {
  memory::Store8(destination, memory::Load8(LinkTargetFlags));
  memory::Store8(destination + 1, memory::Load8(LinkTargetFlags + 1));
  return 2;
}
GUEST_ROUTINE(0xF99D2, SaveLinkFlags, Stdcall);

uint32_t LoadLinkFlags(uint32_t source) {
  // The bytes are stored as they come. Update and Draw compare them as signed values, so a loaded
  // 0x80 to 0xFF counts as not activated.
  memory::Store8(LinkTargetFlags, memory::Load8(source));
  memory::Store8(LinkTargetFlags + 1, memory::Load8(source + 1));
  return 2;
}
GUEST_ROUTINE(0xF99EF, LoadLinkFlags, Stdcall);

// Unlike the hub, this adds nothing to the state mask; it only replaces the table after the base
// constructor and enters the list.
uint32_t ActiveGroupObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                      uint32_t properties) {
  kGroupObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kActiveGroupObjectVtable);
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xFAB8A, ActiveGroupObject::Construct, Thiscall);

uint32_t ActiveGroupObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kActiveGroupObjectVtable);
  kGroupObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xFF720, ActiveGroupObject::DeletingDestructor, Thiscall);

}  // namespace world
