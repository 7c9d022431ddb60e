// NpcType03's construction and destruction, its looping sounds, its hit and message handlers
// and the render preparation that queues its glows and bolt lines.

#include "title/characters/npc_type03.h"

#include "host/runtime/fpu.h"
#include "title/characters/npc_type03_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kN3SpriteTextureWord = 0x2AFAC8;
constexpr uint32_t kN3BoltAlpha = 40;
// The hit kinds that count as a hit on the character, and the ones it ignores.
constexpr uint8_t kN3HitKinds = 0x70;
// Bits removed from a hit record before it is passed on.
constexpr uint8_t kN3IgnoredKinds = 0x04 | 0x08;

// Starts a loop when it is not playing, after stopping the other two.
void N3PlayLoop(X86Context& c, uint32_t self, int32_t NpcType03::*loop, uint32_t item) {
  NpcType03& n = N3(self);
  for (int32_t NpcType03::*other : {&NpcType03::loopSoundA, &NpcType03::loopSoundB, &NpcType03::loopSoundC}) {
    // Skips the requested loop and those that are already silent, so at most one loop handle is
    // left after this pass.
    if (other == loop || N3(self).*other == -1) continue;
    script::kStopSound(c, N3(self).*other);
    N3(self).*other = -1;
  }
  // Tested after the others are stopped, so asking for the same loop every frame neither restarts
  // it nor starts a second copy.
  if (n.*loop != -1) return;
  const math::Vec3f p = N3Position(c, self);
  const uint32_t sound = core::FindExpectedSample(c, "characters", kN3SoundPack, item);
  // The position is taken once, at the start of the loop; the handle is stored first and then held
  // through the field.
  N3(self).*loop = audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
  script::kHoldSound(c, N3(self).*loop);
}

void N3NodePosition(X86Context& c, uint32_t self, int32_t node, uint32_t out) {
  // Cleared first, so the output reads as zero wherever the node lookup leaves it unwritten.
  N3Vec(out) = {};
  components::kGetNodeWorldPosition(c, self, node, out);
}

}  // namespace

// Runs the base constructor first, then installs this class's table and resets the fields added
// here. Returns self.
uint32_t NpcType03::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, heading, properties);
  NpcType03& n = N3(self);
  n.base.base.vtable = kNpcType03Vtable;
  n.state = n.gestureKind = n.stateFrames = 0;
  n.pendingMarked = n.gestureVariant = n.zoneAlert = n.hitFlag = 0;
  n.boltTarget = 0;
  n.lungeVelocity = n.strikeFrom = n.strikeTo = {};
  n.boltLength0 = n.boltLength1 = N3F<0x1B3D70>();
  // The glow values and bolt colours get no value here. The flags being off keeps Render from
  // reading them, so a state has to fill them before it raises its flag.
  n.glow23On = n.glow13On = n.boltLinesOn = 0;
  for (math::Vec3f& p : n.boltStart) p = {};
  for (math::Vec3f& p : n.boltEnd) p = {};
  // -1 means no sound. Zero would pass for a live handle, and the stop routines would then stop
  // sound 0.
  n.boltSound = n.loopSoundA = n.loopSoundB = n.loopSoundC = -1;
  kN1AttachTypedComponentJ(c, self, 1, 1, 1);
  return self;
}
GUEST_ROUTINE(0x11696E, NpcType03::Construct, guest::Thiscall);

void NpcType03::Destroy(X86Context& c, uint32_t self) {
  // Put back so that virtual calls made during the teardown resolve to this class. The sounds are
  // stopped before the base destructor because their handles live in the object.
  N3(self).base.base.vtable = kNpcType03Vtable;
  StopLoops(c, self);
  if (N3(self).boltSound != -1) N3StopBoltSound(c, self);
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x11739D, NpcType03::Destroy, guest::Thiscall);

uint32_t NpcType03::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  // Only bit 0 asks for the memory to be freed. After that the returned address is just a value
  // and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x117DFE, NpcType03::DeletingDestructor, guest::Thiscall);

void NpcType03::PlayLoopA(X86Context& c, uint32_t self) { N3PlayLoop(c, self, &NpcType03::loopSoundA, kN3LoopItemA); }
GUEST_ROUTINE(0x116A8A, NpcType03::PlayLoopA, guest::Thiscall);

void NpcType03::PlayLoopB(X86Context& c, uint32_t self) { N3PlayLoop(c, self, &NpcType03::loopSoundB, kN3LoopItemB); }
GUEST_ROUTINE(0x116B08, NpcType03::PlayLoopB, guest::Thiscall);

void NpcType03::PlayLoopC(X86Context& c, uint32_t self) { N3PlayLoop(c, self, &NpcType03::loopSoundC, kN3LoopItemC); }
GUEST_ROUTINE(0x116B86, NpcType03::PlayLoopC, guest::Thiscall);

// Can be called at any time and repeatedly: silent loops are skipped and each stopped one is set
// to -1.
void NpcType03::StopLoops(X86Context& c, uint32_t self) {
  for (int32_t NpcType03::*loop : {&NpcType03::loopSoundA, &NpcType03::loopSoundB, &NpcType03::loopSoundC}) {
    if (N3(self).*loop == -1) continue;
    script::kStopSound(c, N3(self).*loop);
    N3(self).*loop = -1;
  }
}
GUEST_ROUTINE(0x116C04, NpcType03::StopLoops, guest::Thiscall);

void NpcType03::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  const uint8_t kinds = memory::Load8(record + 19);
  // The ignored bits are cleared in the caller's record, while the test below uses the byte as it
  // arrived. For example 0x14 is stored as 0x10 and sets hitFlag; 0x08 is stored as 0, leaves
  // hitFlag alone and still goes to the base handler.
  memory::Store8(record + 19, uint8_t(kinds & ~kN3IgnoredKinds));
  if (kinds & kN3HitKinds) N3(self).hitFlag = 1;
  members::kTakeHit(c, self, record);
}
GUEST_ROUTINE(0x1166F5, NpcType03::ReceiveDamage, guest::Thiscall);

void NpcType03::HandleMessage(X86Context& c, uint32_t self, uint32_t code, uint32_t object) {
  // The object is tested for null before its slot 19 is called, so the order of the conditions
  // matters.
  if ((code & 0x2) != 0 && object != 0 && (CharMember(c, object, 19) & 0x8) != 0) {
    const float range = float(fpu::Round(double(N3F<0x1E66F8>()) * N3F<0x1B4990>()));
    if (kN3QueryNearbyObjects(c, self, range, N3F<0x1B9568>(), N3F<0x1C87AC>(), N3F<0x1C87B0>())) {
      // Only ever raised here; a failed query does not clear it.
      N3(self).zoneAlert = 1;
    }
  }
  // Forwarded in every case, whether or not the alert was raised.
  members::kPostEvent(c, self, code, object);
}
GUEST_ROUTINE(0x116713, NpcType03::HandleMessage, guest::Thiscall);

void NpcType03::Render(X86Context& c, uint32_t self) {
  // Done once per instance, on its first render; the constructor clears the flag.
  if (N3(self).pendingMarked == 0) {
    core::kMarkUnculled(c, self);
    N3(self).pendingMarked = 1;
  }
  // The node lookup writes to a guest address, so its outputs need guest stack space and not host
  // locals.
  guest::StackFrame frame(c);
  if (N3(self).glow13On) {
    auto p = frame.New<math::Vec3f>();
    N3NodePosition(c, self, 13, p.address);
    const math::Vec3f v = *p;
    audio::kQueueSprite(c, v.x, v.y, v.z, N3F<0x1B49F4>(), N3F<0x1B5898>(), 30, 30, 255, uint32_t(N3(self).glow13Value),
                   memory::Load32(kN3SpriteTextureWord), 0, 2);
  }
  if (N3(self).glow23On) {
    auto p3 = frame.New<math::Vec3f>();
    auto p2 = frame.New<math::Vec3f>();
    N3NodePosition(c, self, 3, p3.address);
    N3NodePosition(c, self, 2, p2.address);
    // Both positions are fetched and copied before the first sprite is queued.
    for (const math::Vec3f v : {*p3, *p2}) {
      audio::kQueueSprite(c, v.x, v.y, v.z, N3F<0x1B49F4>(), N3F<0x1B8164>(), 30, 30, 255, uint32_t(N3(self).glow23Value),
                     memory::Load32(kN3SpriteTextureWord), 0, 2);
    }
  }
  if (N3(self).boltLinesOn) {
    // Draws all 100 segments whenever the flag is on, so every start, end and colour entry must be
    // valid by then. Both ends of a line share one colour.
    for (uint32_t i = 0; i < kNpcType03BoltSegments; ++i) {
      const NpcType03& n = N3(self);
      const math::Vec3f a = n.boltStart[i], b = n.boltEnd[i];
      const uint32_t r = uint32_t(n.boltRed[i]), g = uint32_t(n.boltGreen[i]), bl = uint32_t(n.boltBlue[i]);
      kN3QueueLine(c, a.x, a.y, a.z, b.x, b.y, b.z, r, g, bl, kN3BoltAlpha, r, g, bl, kN3BoltAlpha, 1.0f);
    }
  }
  // Comes last and does not depend on the effect flags.
  world::kPrepareObjectRenderNow(c, self);
}
GUEST_ROUTINE(0x11678C, NpcType03::Render, guest::Thiscall);

// The same code as the shared random unit vector, at an address of its own.
uint32_t NpcType03::RandomUnitVector(X86Context& c, uint32_t out) { return kRandomFloatUnitVector(c, out); }
// Bound as Cdecl because it takes only an output address and no object.
GUEST_ROUTINE(0x116564, NpcType03::RandomUnitVector, guest::Cdecl);

}  // namespace characters
