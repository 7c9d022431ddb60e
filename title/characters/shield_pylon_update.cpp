// ShieldPylon's frame: its object step and model, then, while NpcType07's shield is up, the
// wake on the first such frame and now and then an effect thrown from the pylon to NpcType07.

#include "title/characters/shield_pylon.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type07.h"
#include "title/effects/effect_objects.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kPylonUpdModelSlot = 35;
constexpr uint32_t kPylonUpdWakeFlags = 2, kPylonUpdActiveFlags = 6;
constexpr uint32_t kPylonUpdDormantHigh = 0x80;
// The test is "greater than", so remainders 0, 1 and 2 pass: three frames in a hundred, not two.
constexpr uint32_t kPylonUpdEffectPercent = 2;
constexpr uint32_t kPylonUpdSegmentLife = 10, kPylonUpdSegmentWidth = 600, kPylonUpdSegmentBlue = 350;

ShieldPylon& PylonUpd(uint32_t self) { return memory::Ref<ShieldPylon>(self); }

// Works on a copy, so the object's own position stays put. The sum is made in double and rounded
// to float: a z of 30 with a height of 3 gives 33.
Vec3f PylonUpdRaised(X86Context& c, uint32_t object) {
  Vec3f p = memory::Ref<Vec3f>(CharMember(c, object, kCharSlotPosition));
  p.z = float(fpu::Round(c, double(p.z) + kShieldPylonEffectHeight()));
  return p;
}

}  // namespace

// The object and model are updated before the shield is looked at, so a pylon keeps moving and
// animating with no NpcType07 or with its shield down.
void ShieldPylon::UpdateFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // Lives in the guest stack frame because the callees take its guest address. The model gets the
  // same step after the object's update, and so sees what that update wrote into it.
  auto step = frame.New<world::MotionStep>();
  step->object = self;
  step->scale = 1.0f;
  step->displacement = {0.0f, 0.0f, 0.0f};
  step->turn = 0;
  step->pad22 = 0;
  step->flags = 0;
  mainloop::kUpdateObjectFrame(c, self, step.address);
  const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, self, kPylonUpdModelSlot));
  members::kAnimatedPartUpdate(c, part, step.address, 1.0f);
  const uint32_t boss = CurrentNpcType07;
  if (boss == 0 || !memory::Ref<NpcType07>(boss).shieldUp) return;
  // Has to run before dormant is cleared below, since that flag is what limits the two wake clips
  // to the first frame with the shield up.
  if (PylonUpd(self).dormant) {
    const uint32_t wake = core::FindExpectedAnimation(c, "characters", kShieldPylonPack, kShieldPylonWake);
    const uint32_t active = core::FindExpectedAnimation(c, "characters", kShieldPylonPack, kShieldPylonActive);
    const uint32_t player = part + offsetof(members::AnimatedPart, playerOwner);
    animation::kAnimationPlayerPushBlended(c, player, wake, kShieldPylonWakeBlend(), kPylonUpdWakeFlags);
    animation::kAnimationPlayerPlayFromCurrent(c, player, active, kPylonUpdActiveFlags);
  }
  // Repeated on later frames with the shield up, where it changes nothing further. From here on
  // OnHit lets hits through.
  PylonUpd(self).dormant = 0;
  CharChangeMask(c, self, 0, 0, 0, kPylonUpdDormantHigh);
  // Drawn on the waking frame too, so the first effect can come at once. A draw of 102 leaves 2
  // and passes; 3 returns.
  if (math::kRandomNext(c) % 100 > kPylonUpdEffectPercent) return;
  auto p1 = frame.New<Vec3f>();
  auto p2 = frame.New<Vec3f>();
  *p1 = PylonUpdRaised(c, self);
  *p2 = PylonUpdRaised(c, boss);
  // If the allocation gives 0, just the effect object is left out; the pair and the segment below
  // are still made.
  if (const uint32_t effect = core::kOperatorNew(c, uint32_t(sizeof(effects::EffectObject))))
    components::kEffectObjectConstructAt(c, effect, self, p1->x, p1->y, p1->z, 0.0f, 0.0f, 1.0f, kShieldPylonEffectKind(),
                            kShieldPylonEffectName);
  components::kEmitRandomEffectPair(c, p1.address, kShieldPylonPairSize());
  components::kAddSegment(c, components::kGetSegmentEffectManager(c), p1.address, p2.address, kPylonUpdSegmentLife,
                      kPylonUpdSegmentWidth, kShieldPylonSegmentA(), kShieldPylonSegmentB(), kPylonUpdSegmentBlue, 0,
                      0, 0);
}
GUEST_ROUTINE(kShieldPylonUpdateFrameAt, ShieldPylon::UpdateFrame, Thiscall);

}  // namespace characters
