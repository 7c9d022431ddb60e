// ShieldPylon's frame: its object step and model, then, while NpcType07's shield is up, the
// wake on the first such frame and now and then an effect thrown from the pylon to NpcType07.

#include "title/characters/shield_pylon.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07.h"
#include "title/effects/effect_objects.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0xD0B52, Cdecl, uint8_t(uint32_t object, uint32_t step)> kPylonUpdUpdateObjectFrame;
constexpr Entry<0x1050BD, Thiscall, uint32_t(uint32_t self)> kPylonUpdHolderPart;
constexpr Entry<0x1040F4, Thiscall, void(uint32_t self, uint32_t record, float rate)> kPylonUpdPartAdvance;
constexpr Entry<0x1455F, Cdecl, uint32_t(uint32_t player, uint32_t clip, float blend, uint32_t flags)>
    kPylonUpdPushBlended;
constexpr Entry<0x14EDD, Cdecl, uint32_t(uint32_t player, uint32_t clip, uint32_t flags)> kPylonUpdPlayFromCurrent;
constexpr Entry<0xE7AED, Cdecl, uint32_t()> kPylonUpdRandomNext;
constexpr Entry<0xE6E4B, Thiscall,
                uint32_t(uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                         int32_t kind, uint32_t name)>
    kPylonUpdEffectObjectAt;
constexpr Entry<0xEF83F, Cdecl, void(uint32_t point, float size)> kPylonUpdEmitRandomEffectPair;
constexpr Entry<0xEED94, Cdecl, uint32_t()> kPylonUpdGetSegmentEffectManager;
constexpr Entry<0x2C04D, Thiscall,
                void(uint32_t manager, uint32_t a, uint32_t b, uint32_t lifetime, uint32_t width, float paramA,
                     float paramB, uint32_t blue, uint32_t green, uint32_t red, uint32_t target)>
    kPylonUpdAddSegment;

constexpr uint32_t kPylonUpdModelSlot = 35;
constexpr uint32_t kPylonUpdWakeFlags = 2, kPylonUpdActiveFlags = 6;
constexpr uint32_t kPylonUpdDormantHigh = 0x80;
constexpr uint32_t kPylonUpdEffectPercent = 2;
constexpr uint32_t kPylonUpdSegmentLife = 10, kPylonUpdSegmentWidth = 600, kPylonUpdSegmentBlue = 350;

ShieldPylon& PylonUpd(uint32_t self) { return memory::Ref<ShieldPylon>(self); }

Vec3f PylonUpdRaised(X86Context& c, uint32_t object) {
  Vec3f p = memory::Ref<Vec3f>(CharMember(c, object, kCharSlotPosition));
  p.z = float(fpu::Round(c, double(p.z) + kShieldPylonEffectHeight()));
  return p;
}

}  // namespace

void ShieldPylon::UpdateFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto step = frame.New<world::MotionStep>();
  step->object = self;
  step->scale = 1.0f;
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->pad22 = 0;
  step->flags = 0;
  kPylonUpdUpdateObjectFrame(c, self, step.address);
  const uint32_t part = kPylonUpdHolderPart(c, CharMember(c, self, kPylonUpdModelSlot));
  kPylonUpdPartAdvance(c, part, step.address, 1.0f);
  const uint32_t boss = CurrentNpcType07;
  if (boss == 0 || !memory::Ref<NpcType07>(boss).shieldUp) return;
  if (PylonUpd(self).dormant) {
    const uint32_t wake = world::kWorldFindPackItem(c, kShieldPylonPack, kShieldPylonWake, 1);
    const uint32_t active = world::kWorldFindPackItem(c, kShieldPylonPack, kShieldPylonActive, 1);
    const uint32_t player = part + offsetof(members::AnimatedPart, playerOwner);
    kPylonUpdPushBlended(c, player, wake, kShieldPylonWakeBlend(), kPylonUpdWakeFlags);
    kPylonUpdPlayFromCurrent(c, player, active, kPylonUpdActiveFlags);
  }
  PylonUpd(self).dormant = 0;
  CharChangeMask(c, self, 0, 0, 0, kPylonUpdDormantHigh);
  if (kPylonUpdRandomNext(c) % 100 > kPylonUpdEffectPercent) return;
  auto p1 = frame.New<Vec3f>();
  auto p2 = frame.New<Vec3f>();
  *p1 = PylonUpdRaised(c, self);
  *p2 = PylonUpdRaised(c, boss);
  if (const uint32_t effect = world::kWorldOperatorNew(c, uint32_t(sizeof(effects::EffectObject))))
    kPylonUpdEffectObjectAt(c, effect, self, p1->x, p1->y, p1->z, 0.0f, 0.0f, 1.0f, kShieldPylonEffectKind(),
                            kShieldPylonEffectName);
  kPylonUpdEmitRandomEffectPair(c, p1.address, kShieldPylonPairSize());
  kPylonUpdAddSegment(c, kPylonUpdGetSegmentEffectManager(c), p1.address, p2.address, kPylonUpdSegmentLife,
                      kPylonUpdSegmentWidth, kShieldPylonSegmentA(), kShieldPylonSegmentB(), kPylonUpdSegmentBlue, 0,
                      0, 0);
}
GUEST_ROUTINE(kShieldPylonUpdateFrameAt, ShieldPylon::UpdateFrame, Thiscall);

}  // namespace characters
