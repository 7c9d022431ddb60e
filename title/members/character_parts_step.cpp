// The per-step frame methods of the character parts: the member steps in their fixed order,
// the chase decision with the leash around the origin, the aim point and the turn towards
// it, root motion, the locomotion requests, carrying, the floor and the game-wide command
// flag; and the typed variant that one character class runs instead.

#include <cstddef>
#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/members/action_controller.h"
#include "title/members/character_parts.h"
#include "title/members/entries.h"
#include "title/members/member_calls.h"
#include "title/state/frame.h"
#include "title/world/object_frame.h"
#include "title/world/start_point_marker.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Advances a character by one step, adding turn and displacement to the caller's MotionStep record
// instead of moving the object itself. Step runs the members first, settles which target slot is
// active, and derives from it a chase decision that then steers the route, the aim, the root
// motion and the action requests. The order matters, since later stages read what earlier ones
// have just updated. The selector is shared with the accessors and changes while Step runs.
// FrameStep covers the member steps, aim and root motion for the typed parts, taking its route
// decision from the owner's mode.
constexpr guest::Entry<0x38BDE, Cdecl, int32_t(float a, float b)> kPartsStepAtan2Angle16;
// CanReachBody (character, body): the target member answers as the body.
// The reach test of a character and a body (BodyOverlapTest): the target member answers as the
// body, with its target as the body's owner.

constexpr guest::ImageConstant<float, 0x1B3D70> kPartsStepOne;
// Turns above this, in 16-bit angle units, stop root motion altogether.
constexpr guest::ImageConstant<float, 0x1C2D00> kPartsStepTurnStop;
constexpr guest::ImageConstant<float, 0x1BDD54> kPartsStepTurnFull;
// Fraction of the motion lost per angle unit once a turn exceeds kPartsStepTurnFull.
constexpr guest::ImageConstant<float, 0x1B99C0> kPartsStepTurnReduce;
// Height added to the aim point per unit of lead time.
constexpr guest::ImageConstant<float, 0x1B3D48> kPartsStepLeadHeight;
// Lower bound of the vertical correction when above the floor; it is compared as a signed step, so
// downward means negative.
constexpr guest::ImageConstant<float, 0x1C7B48> kPartsStepFallLimit;
constexpr guest::ImageConstant<float, 0x1B4A74> kPartsStepRiseLimit;
constexpr guest::ImageConstant<float, 0x1B7F34> kPartsStepHoverOffset;
// The command word whose bit 0x400 (bit 2 of its second byte) holds every character to the
// floor of the level's start and, where it is set, sends them to action 7.
using core::NavOptions;
using core::LevelSpotFlags;
using core::LevelSpotLift;  // the floor offset of characters that do not hover

// How long after a hit the leash stays suspended.
constexpr uint32_t kPartsStepLeashTicks = 300;

// Slots of the members as the step calls them.
constexpr uint32_t kPartsStepStepSlot = 1;            // every member's per-step update
constexpr uint32_t kPartsStepPartTurn = 8;            // AnimatedPart: 16-bit turn of the step
constexpr uint32_t kPartsStepPartMotion = 7;          // AnimatedPart: (out, heading) root motion
constexpr uint32_t kPartsStepCtlRequestSlot = 5;
constexpr uint32_t kPartsStepCtlSetFlags = 6;
constexpr uint32_t kPartsStepCtlClearFlags = 7;
// Step tests three bits of this answer: 0x2 for keeping to the floor, 0x100 for carrying and 0x400
// for hovering.
constexpr uint32_t kPartsStepCtlFlags = 8;
constexpr uint32_t kPartsStepCtlActive = 9;
constexpr uint32_t kPartsStepCtlFree = 10;            // free to move on its own
constexpr uint32_t kPartsStepCtlAims = 11;            // aims at its target
constexpr uint32_t kPartsStepSlotMember = 5;          // a target slot's MemberF
constexpr uint32_t kPartsStepSlotFlags = 6;           // a target slot's flags
constexpr uint32_t kPartsStepTargetHas = 3;           // MemberF: has a target
constexpr uint32_t kPartsStepTargetHandle = 5;        // MemberF: pointer to its handle
constexpr uint32_t kPartsStepTargetGoal = 7;          // MemberF: its goal point
constexpr uint32_t kPartsStepTargetPoint = 8;         // MemberF: its target point
constexpr uint32_t kPartsStepTargetArrived = 11;
constexpr uint32_t kPartsStepTargetCarry = 13;
constexpr uint32_t kPartsStepTargetRule = 15;
constexpr uint32_t kPartsStepRouteHasPoint = 2;
constexpr uint32_t kPartsStepRouteUpdate = 3;
constexpr uint32_t kPartsStepRoutePoint = 4;
constexpr uint32_t kPartsStepOriginSetValue = 2;
constexpr uint32_t kPartsStepOriginValue = 5;
constexpr uint32_t kPartsStepOriginLeash = 9;
constexpr uint32_t kPartsStepOriginSetPoint = 10;
constexpr uint32_t kPartsStepOriginPoint = 11;
constexpr uint32_t kPartsStepOriginLeadSpeed = 17;
constexpr uint32_t kPartsStepHeldBy = 9;              // MemberD: held by someone
constexpr uint32_t kPartsStepHeldBy2 = 8;
constexpr uint32_t kPartsStepHoldSet = 1;             // MemberE: take hold of (owner, object)
constexpr uint32_t kPartsStepHoldHandle = 2;
constexpr uint32_t kPartsStepHoldCarrying = 6;
constexpr uint32_t kPartsStepComponentsTimeScale = 13;
constexpr uint32_t kPartsStepHealthCurrent = 9;
constexpr uint32_t kPartsStepMotionVelocity = 13;     // slot-40 member: (out) velocity
constexpr uint32_t kPartsStepCarryFlag = 0x100;
// Words of the one class whose typed parts run their own step.
constexpr uint32_t kPartsStepTypedOwnerMode = 1184;
// In mode 8 the route is updated only while this word, read as signed, is above 1.
constexpr uint32_t kPartsStepTypedOwnerRouteWord = 1220;

bool PartsStepDefeated(X86Context& c, uint32_t object) {
  return (uint32_t(core::kGetStateMask(c, object)) & 0x800000) != 0;
}
bool PartsStepYes(X86Context& c, uint32_t object, uint32_t slot) { return MemberSlot<uint8_t(uint32_t)>(c, object, slot) != 0; }
double PartsStepFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return MemberSlot<double(uint32_t)>(c, object, slot);
}
math::Vec3f PartsStepPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(MemberOf(c, object, kObjPosition));
}
// Keeps the low 16 bits of the answer as a signed angle, so differences between headings wrap
// correctly.
int16_t PartsStepHeading(X86Context& c, uint32_t object) { return int16_t(MemberOf(c, object, kObjHeading)); }

// The 64-bit truncation of the compiler's conversion, low word.
int32_t PartsStepTruncate(X86Context& c, double v) {
  // The conversion routine takes its argument from the FPU stack, so the push must come before the
  // call; the low word comes back in eax.
  c.FpuPush(v);
  dispatch::CallIndirect(c, libs::kFloatToInt64Address);
  return int32_t(c.eax);
}

// The heading towards `d` from the object's position.
int32_t PartsStepAngleTo(X86Context& c, uint32_t owner, const math::Vec3f& d) {
  const math::Vec3f p = PartsStepPosition(c, owner);
  return kPartsStepAtan2Angle16(c, float(fpu::Round(c, double(d.y) - p.y)), float(fpu::Round(c, double(d.x) - p.x)));
}

// A turn step towards `d` scaled by the owner's time scale, or the whole remaining turn.
int16_t PartsStepScaledTurn(X86Context& c, uint32_t owner, uint32_t d) {
  // The product is cut towards zero: a turn of -333 at scale 0.5 is -166.5 and gives -166.
  const int16_t t = int16_t(world::kObjectTurnTowards(c, owner, d));
  const double scale = PartsStepFloat(c, MemberOf(c, owner, kObjComponents), kPartsStepComponentsTimeScale);
  return int16_t(PartsStepTruncate(c, fpu::Round(c, double(t) * scale)));
}

// The animation's root motion for the owner's heading, added to the step scaled by f (with
// f = 1 unscaled).
void PartsStepAddMotion(X86Context& c, uint32_t part, uint32_t owner, world::MotionStep& r, const double* f) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  // The cast through uint16_t stops sign extension, so a heading of -1 is passed as 0xFFFF.
  MemberSlot<uint32_t(uint32_t, uint32_t, uint32_t)>(c, part, kPartsStepPartMotion, v.address, uint32_t(uint16_t(PartsStepHeading(c, owner))));
  const math::Vec3f m = *v;
  auto add = [&](float& to, float by) {
    // The product and the sum are rounded separately; a null f skips the product.
    to = float(f ? fpu::Round(c, double(to) + fpu::Round(c, *f * by)) : fpu::Round(c, double(to) + by));
  };
  add(r.displacement.x, m.x);
  add(r.displacement.y, m.y);
  add(r.displacement.z, m.z);
}

// The motion scale for a turn still to make towards `d`: full up to one angle, reduced
// linearly above it, nothing beyond a second.
double PartsStepTurnFactor(X86Context& c, uint32_t owner, const math::Vec3f& d) {
  // Wrapped to 16 bits, so the turn measured is the shorter way round.
  const int16_t turn = int16_t(PartsStepAngleTo(c, owner, d) - PartsStepHeading(c, owner));
  const double q = double(libs::kAbs(c, turn));
  // The comparisons are strict: a turn exactly at kPartsStepTurnFull still gets the full motion.
  if (q > kPartsStepTurnStop()) return 0.0;
  if (q > kPartsStepTurnFull()) return fpu::Round(c, kPartsStepOne() - fpu::Round(c, q * kPartsStepTurnReduce()));
  return kPartsStepOne();
}

// The controller's slot 9 must answer a real record, because its mode is read without a null test.
uint8_t PartsStepActiveCode(X86Context& c, uint32_t controller) {
  return memory::Ref<ActionRecord>(MemberOf(c, controller, kPartsStepCtlActive)).mode;
}

// Requests go the long way round, through the owner's parts and their controller.
void PartsStepRequest(X86Context& c, uint32_t owner, uint32_t code) {
  const uint32_t controller = MemberOf(c, MemberOf(c, owner, kObjParts), kPartsSlotController);
  MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, controller, kPartsStepCtlRequestSlot, owner, code);
}

}  // namespace

// Needs a record whose object is the owner of these parts. The turn and displacement already in
// the record are added to, never replaced, so several members can contribute to one step.
void CharacterParts::Step(X86Context& c, uint32_t self, uint32_t record) {
  world::MotionStep& r = memory::Ref<world::MotionStep>(record);
  const uint32_t owner = r.object;
  const uint32_t part = self + offsetof(CharacterParts, part);
  const uint32_t controller = self + offsetof(CharacterParts, controller);
  const uint32_t route = self + offsetof(CharacterParts, route);
  const uint32_t origin = self + offsetof(CharacterParts, origin);
  const uint32_t first = self + offsetof(CharacterParts, first);
  const uint32_t second = self + offsetof(CharacterParts, second);

  const uint16_t viewMode = uint16_t(GetMember52(core::CurrentViewObject));
  // View modes 4 and 5 switch off target seeking and chasing for the step.
  const bool viewOK = viewMode != 4 && viewMode != 5;

  // The members' own steps.
  MemberSlot<void(uint32_t, uint32_t)>(c, origin, kPartsStepStepSlot, record);
  const double timeScale = PartsStepFloat(c, MemberOf(c, owner, kObjComponents), kPartsStepComponentsTimeScale);
  MemberSlot<void(uint32_t, uint32_t, float)>(c, part, kPartsStepStepSlot, record, float(timeScale));
  // Read after the part's own step, so it is the turn of the animation as just advanced.
  memory::Ref<world::MotionStep>(record).turn += int16_t(MemberOf(c, part, kPartsStepPartTurn));
  MemberSlot<void(uint32_t, uint32_t)>(c, controller, kPartsStepStepSlot, record);
  // A defeated owner skips the block below, which leaves the first slot active.
  memory::Ref<CharacterParts>(self).selector = 1;

  // The target slots: the second looks for a target only while the first has none.
  if (!PartsStepDefeated(c, owner)) {
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, first, kPartsStepStepSlot, record,
                                                    uint32_t(PartsStepYes(c, controller, kPartsStepCtlFree) && viewOK));
    // Selected before the second slot steps, so code that asks for the active slot during that
    // step gets the second.
    memory::Ref<CharacterParts>(self).selector = 2;
    // Evaluated after the first slot's step, so a target it has just found already keeps the
    // second from looking.
    const uint32_t flag = PartsStepYes(c, controller, kPartsStepCtlFree) &&
                          !PartsStepYes(c, MemberOf(c, first, kPartsStepSlotMember), kPartsStepTargetHas) && viewOK;
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, second, kPartsStepStepSlot, record, flag);
    // The first slot wins whenever it has a target. With no target in it the second stays active
    // for the rest of the step, whether or not it has one itself.
    if (PartsStepYes(c, MemberOf(c, first, kPartsStepSlotMember), kPartsStepTargetHas)) memory::Ref<CharacterParts>(self).selector = 1;
  }

  // Whether to keep chasing, with the leash around the origin.
  const uint32_t active = MemberOf(c, self, kPartsSlotActiveTarget);
  // Fetched once the selector is settled; the code below uses this one target member throughout.
  const uint32_t m = MemberOf(c, active, kPartsStepSlotMember);
  bool chase = true, inRange = false;
  if ((MemberOf(c, active, kPartsStepSlotFlags) & 0x10) != 0 || !PartsStepYes(c, controller, kPartsStepCtlFree) || !viewOK)
    chase = false;
  if (PartsStepYes(c, m, kPartsStepTargetHas)) {
    // A target within reach ends the chase, and the leash is then not looked at.
    inRange = world::kCanReachBody(c, owner, m);
    if (chase) chase = !inRange;
    if (!inRange) {
      const math::Vec3f o = memory::Ref<math::Vec3f>(MemberOf(c, origin, kPartsStepOriginPoint));
      const double leash = PartsStepFloat(c, origin, kPartsStepOriginLeash);
      const math::Vec3f p = PartsStepPosition(c, owner);
      const math::Vec3f t = memory::Ref<math::Vec3f>(MemberOf(c, m, kPartsStepTargetPoint));
      // Squared distance in x and y; height plays no part in the leash.
      auto squared = [&](const math::Vec3f& a, const math::Vec3f& b) {
        const double dx = fpu::Round(c, double(a.x) - b.x), dy = fpu::Round(c, double(a.y) - b.y);
        return fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
      };
      const double dO = squared(p, o), dT = squared(t, o);
      // With a hit at tick 1000 this is 1300, so the leash can first act at tick 1301.
      const int32_t since = int32_t(memory::Ref<CharacterParts>(self).lastHitTick + kPartsStepLeashTicks);
      // The chase is dropped only when the target is farther from the origin than the owner and
      // the owner is past the leash. With a leash of 10 and the owner 12 out, a target at 15 ends
      // it (225 > 144 > 100), while one at 8 doesn't, as following it leads back.
      if (dT > dO && dO > fpu::Round(c, leash * leash) && since < int32_t(uint32_t(state::GameTick))) chase = false;
    }
  }

  // The route member follows the target while the character chases it.
  if (!PartsStepDefeated(c, owner)) {
    const uint32_t flag = PartsStepYes(c, controller, kPartsStepCtlFree) && PartsStepYes(c, m, kPartsStepTargetHas) && chase;
    // Called even when the flag is 0, so the route member also learns that the chase is off.
    MemberSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, route, kPartsStepRouteUpdate, record, m, flag);
  } else {
    MemberSlot<void(uint32_t)>(c, route, kPartsStepStepSlot);
  }
  // Asked after the route update, so a point found in this step counts. Without one the character
  // behaves as if not chasing.
  if (chase) chase = PartsStepYes(c, route, kPartsStepRouteHasPoint);

  // Where to aim: straight ahead unless there is a target to face.
  const int16_t h = PartsStepHeading(c, owner);
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
  if (PartsStepYes(c, controller, kPartsStepCtlAims) && PartsStepYes(c, m, kPartsStepTargetHas) &&
      PartsStepFloat(c, MemberOf(c, owner, kObjMemberG), kPartsStepHealthCurrent) > 0.0) {
    // The target itself is aimed at when the slot's 0x4 flag asks for it or there is no chase;
    // otherwise the route point is.
    if ((MemberOf(c, active, kPartsStepSlotFlags) & 0x4) != 0 || !chase) {
      const uint32_t handle = MemberOf(c, m, kPartsStepTargetHandle);
      // A target may be present with an empty handle; its goal point then stands in for an
      // object's position.
      if (kMembersHandleDiffers(c, handle, 0) != 0) {
        const uint32_t target = core::kObjectHandleGet(c, handle);
        const uint32_t tp = MemberOf(c, target, kObjPosition);
        *d = memory::Ref<math::Vec3f>(tp);
        const double s = PartsStepFloat(c, origin, kPartsStepOriginLeadSpeed);
        // A lead speed of zero means no lead, and the test also keeps the division below from
        // dividing by zero.
        if (s != 0.0) {
          // Time to cover the ground distance at the lead speed. At distance 20 and speed 4, k is
          // 5, and a target moving at 2 along x is aimed at 10 units ahead.
          const double k = fpu::Round(c, core::kDistance2D(c, tp, MemberOf(c, owner, kObjPosition)) / s);
          auto velocity = [&]() {
            auto v = frame.New<math::Vec3f>();
            MemberSlot<uint32_t(uint32_t, uint32_t)>(c, MemberOf(c, target, kObjMemberG), kPartsStepMotionVelocity, v.address);
            return *v;
          };
          math::Vec3f& dv = *d;
          dv.x = float(fpu::Round(c, double(dv.x) + fpu::Round(c, k * velocity().x)));
          dv.y = float(fpu::Round(c, double(dv.y) + fpu::Round(c, k * velocity().y)));
          // The height gain depends on k alone, not on the target's vertical velocity.
          dv.z = float(fpu::Round(c, double(dv.z) + fpu::Round(c, k * kPartsStepLeadHeight())));
        }
      } else {
        *d = memory::Ref<math::Vec3f>(MemberOf(c, m, kPartsStepTargetGoal));
      }
    } else if (PartsStepYes(c, route, kPartsStepRouteHasPoint)) {
      // The route member writes straight into the aim vector through its guest address.
      MemberSlot<uint32_t(uint32_t, uint32_t)>(c, route, kPartsStepRoutePoint, d.address);
    }
    // The turn is paced by the time scale unless all four conditions for turning at once hold: bit
    // 0x1 of the parts' slot 4 is clear, the target's rule has 0x2, the target is in reach and the
    // owner's slot 9 answers at most 1.
    if ((MemberOf(c, self, 4) & 0x1) != 0 || (MemberOf(c, m, kPartsStepTargetRule) & 0x2) == 0 || !inRange ||
        int32_t(MemberOf(c, owner, kObjSlot9)) > 1) {
      const int16_t turn = PartsStepScaledTurn(c, owner, d.address);
      memory::Ref<world::MotionStep>(record).turn += turn;
    } else {
      // Closes the whole angle in one step, wrapped to the short way round.
      const int16_t turn = int16_t(PartsStepAngleTo(c, owner, *d) - PartsStepHeading(c, owner));
      memory::Ref<world::MotionStep>(record).turn += turn;
    }
  }

  // Root motion, held back while a walk has a large turn still to make.
  if (PartsStepActiveCode(c, controller) == 2) {
    // Mode 2 is scaled by the turn left towards the aim point, so motion fades as the turn grows.
    // This branch is taken before the defeated test.
    const double f = PartsStepTurnFactor(c, owner, *d);
    PartsStepAddMotion(c, part, owner, memory::Ref<world::MotionStep>(record), &f);
  } else if (!PartsStepDefeated(c, owner)) {
    // A null factor adds the motion unscaled; a defeated owner in a mode other than 2 gets none.
    PartsStepAddMotion(c, part, owner, memory::Ref<world::MotionStep>(record), nullptr);
  }

  // Locomotion by the angle to the next route point.
  if (PartsStepYes(c, controller, kPartsStepCtlFree)) {
    if (chase) {
      if ((MemberOf(c, active, kPartsStepSlotFlags) & 0x2) != 0) {
        // The slot's 0x2 flag picks request 2 whatever the angle to the route point.
        PartsStepRequest(c, owner, 2);
      } else {
        auto p = frame.New<math::Vec3f>();
        MemberSlot<uint32_t(uint32_t, uint32_t)>(c, route, kPartsStepRoutePoint, p.address);
        const int16_t turn = int16_t(PartsStepAngleTo(c, owner, *p) - h);
        // The limits are 45 and 135 degrees. A turn of 0x1000 requests 5, 0x3000 requests 3,
        // -0x3000 requests 4 and 0x7000 requests 6.
        const int32_t a = libs::kAbs(c, turn);
        if (a <= 0x1FFF)
          PartsStepRequest(c, owner, 5);
        else if (a <= 0x6000)
          PartsStepRequest(c, owner, turn > 0 ? 3 : 4);
        else
          PartsStepRequest(c, owner, 6);
      }
    } else {
      // Free but not chasing: request 1 replaces the movement requests above.
      PartsStepRequest(c, owner, 1);
    }
  } else {
    if ((MemberOf(c, active, kPartsStepSlotFlags) & 0x4) != 0 && PartsStepYes(c, m, kPartsStepTargetHas) && inRange) {
      const uint8_t code = PartsStepActiveCode(c, controller);
      // Modes 3 to 6 carry the numbers of the angle-based requests above; they are ended once a
      // target flagged 0x4 is in reach.
      if (code >= 3 && code <= 6) PartsStepRequest(c, owner, 1);
    }
    // The mode is read afresh, since the request above may have changed it.
    if (PartsStepActiveCode(c, controller) == 0) PartsStepRequest(c, owner, 1);
  }

  // The target's point and arrival feed the origin settings.
  if (PartsStepYes(c, m, kPartsStepTargetHas) && (MemberOf(c, m, kPartsStepTargetRule) & 0x8000) != 0)
    MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, self, kPartsSlotOrigin), kPartsStepOriginSetPoint,
                                         MemberOf(c, m, kPartsStepTargetPoint));
  // Arrival makes the origin member store its own slot 5 answer through slot 2.
  if (PartsStepYes(c, m, kPartsStepTargetHas) && MemberOf(c, m, kPartsStepTargetArrived) == 1)
    MemberSlot<void(uint32_t, float)>(c, origin, kPartsStepOriginSetValue, float(PartsStepFloat(c, origin, kPartsStepOriginValue)));

  // Carrying: take hold of a target that asks for it, let go of what nobody holds.
  const uint32_t hold = MemberOf(c, owner, kObjMemberE);
  // The handle comparison keeps an object already held from being taken again on each step.
  if (PartsStepYes(c, m, kPartsStepTargetHas) && (MemberOf(c, m, kPartsStepTargetCarry) & 0x4) != 0 &&
      kObjectHandleDiffersFromHandle(c, MemberOf(c, hold, kPartsStepHoldHandle), MemberOf(c, m, kPartsStepTargetHandle)) != 0) {
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, hold, kPartsStepHoldSet, owner,
                                                    core::kObjectHandleGet(c, MemberOf(c, m, kPartsStepTargetHandle)));
  } else if (kMembersHandleDiffers(c, MemberOf(c, hold, kPartsStepHoldHandle), 0) != 0) {
    // Also reached when the wanted target is the one already held. If neither of the held object's
    // two slots says it is held, the hold is set to object 0.
    const uint32_t held = MemberOf(c, core::kObjectHandleGet(c, MemberOf(c, hold, kPartsStepHoldHandle)), kObjMemberD);
    if (!PartsStepYes(c, held, kPartsStepHeldBy) && !PartsStepYes(c, held, kPartsStepHeldBy2))
      MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, hold, kPartsStepHoldSet, owner, 0u);
  }
  // Read after the hold has been changed, so the flag matches the outcome of this step.
  const bool carrying = PartsStepYes(c, hold, kPartsStepHoldCarrying);
  const bool flagged = (MemberOf(c, controller, kPartsStepCtlFlags) & kPartsStepCarryFlag) != 0;
  // The controller is called only when its flag and the hold disagree.
  if (carrying && !flagged)
    MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, controller, kPartsStepCtlSetFlags, owner, kPartsStepCarryFlag);
  else if (!carrying && flagged)
    MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, controller, kPartsStepCtlClearFlags, owner, kPartsStepCarryFlag);

  // Keep to the floor, or to a target standing above it.
  if ((MemberOf(c, controller, kPartsStepCtlFlags) & 0x2) != 0) {
    // This is the position before the record's displacement is applied, so the correction below
    // adds to the root motion.
    const math::Vec3f p = PartsStepPosition(c, owner);
    const double z0 = p.z;
    const float radius = float(PartsStepFloat(c, owner, kObjSize));
    double h2 = core::kFloorHeightAt(c, core::FloorObjectWord, p.x, p.y, p.z, radius);
    // Mode 8 uses the bare floor height, with no offset, target height or start point.
    if (PartsStepActiveCode(c, controller) != 8) {
      const bool hover = (MemberOf(c, controller, kPartsStepCtlFlags) & 0x400) != 0;
      h2 = fpu::Round(c, h2 + (hover ? kPartsStepHoverOffset() : float(LevelSpotLift)));
      const uint32_t handle = MemberOf(c, m, kPartsStepTargetHandle);
      const uint32_t target = kMembersHandleDiffers(c, handle, 0) != 0 ? core::kObjectHandleGet(c, handle) : 0;
      // Compared after the offset is added, so a target level with the plain floor doesn't raise a
      // character that has a positive offset.
      if (target != 0 && double(PartsStepPosition(c, target).z) > h2) {
        // The difference of the two slot values, never below zero. For a target at z 50, answers
        // of 12 and 10 give a height of 52, while 10 and 12 leave it at 50.
        double lift = fpu::Round(c, PartsStepFloat(c, target, kObjFloat7) - PartsStepFloat(c, owner, kObjFloat7));
        if (lift < 0.0) lift = 0.0;
        h2 = fpu::Round(c, double(PartsStepPosition(c, target).z) + lift);
      } else if ((uint32_t(NavOptions) & 0x400) != 0 && !(h2 > memory::LoadF32(world::kStartPointOne + 8))) {
        // The start point's z acts as a minimum, and applies only when no target stands above the
        // floor height.
        h2 = memory::LoadF32(world::kStartPointOne + 8);
      }
    }
    // Negative when the character is above the wanted height.
    const double delta = fpu::Round(c, h2 - z0);
    world::MotionStep& rr = memory::Ref<world::MotionStep>(record);
    // Within kPartsStepOne of the wanted height neither branch runs, which keeps small differences
    // from causing constant corrections.
    if (z0 > fpu::Round(c, h2 + kPartsStepOne())) {
      // Takes the smaller drop: with a limit of -5, a delta of -12 would give -5 and a delta of -3
      // would stay -3.
      const double step = delta > kPartsStepFallLimit() ? delta : double(kPartsStepFallLimit());
      rr.displacement.z = float(fpu::Round(c, double(rr.displacement.z) + step));
    } else if (z0 < fpu::Round(c, h2 - kPartsStepOne())) {
      // The same for rising: the smaller of the gap and the limit, so a high floor is reached over
      // several steps.
      const double step = delta < kPartsStepRiseLimit() ? delta : double(kPartsStepRiseLimit());
      rr.displacement.z = float(fpu::Round(c, double(rr.displacement.z) + step));
    }
  }

  // The game-wide command that sends every character to action 7.
  if ((uint8_t(LevelSpotFlags) & 0x4) != 0 && (MemberOf(c, controller, kPartsStepCtlFlags) & 0x2) == 0 &&
      PartsStepActiveCode(c, controller) != 19) {
    // Goes directly to this controller. Characters kept to the floor by flag 0x2 and those in mode
    // 19 are passed over.
    MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, controller, kPartsStepCtlRequestSlot, owner, 7u);
    components::kAttachBlockComponent(c, owner);
  }
  // Between steps the first slot is therefore the active one, and that is what OnHit and OnNotify
  // reach.
  memory::Ref<CharacterParts>(self).selector = 1;
}
GUEST_ROUTINE(0x1077E9, CharacterParts::Step, Thiscall);

// Reaches its members through table slots instead of offsets. Unlike Step it leaves the selector
// alone, makes no action requests of its own, and does no carrying or floor work.
void TypedCharacterParts::FrameStep(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t owner = memory::Ref<world::MotionStep>(record).object;
  const uint32_t origin = MemberOf(c, self, kPartsSlotOrigin);
  MemberSlot<void(uint32_t, uint32_t)>(c, origin, kPartsStepStepSlot, record);
  const uint32_t part = MemberOf(c, self, kPartsSlotAnimatedPart);
  const double timeScale = PartsStepFloat(c, MemberOf(c, owner, kObjComponents), kPartsStepComponentsTimeScale);
  MemberSlot<void(uint32_t, uint32_t, float)>(c, part, kPartsStepStepSlot, record, float(timeScale));
  memory::Ref<world::MotionStep>(record).turn += int16_t(MemberOf(c, part, kPartsStepPartTurn));
  const uint32_t controller = MemberOf(c, self, kPartsSlotController);
  MemberSlot<void(uint32_t, uint32_t)>(c, controller, kPartsStepStepSlot, record);
  // Both slots are stepped with flag 0, where Step passes 1 when the controller is free and the
  // view allows it.
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, self, kPartsSlotFirstTarget), kPartsStepStepSlot, record, 0u);
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, self, kPartsSlotSecondTarget), kPartsStepStepSlot, record, 0u);

  const uint32_t m = MemberOf(c, MemberOf(c, self, kPartsSlotFirstTarget), kPartsStepSlotMember);
  // The first slot's target member is stepped directly with flag 1, before the overlap test reads
  // it.
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, m, kPartsStepStepSlot, record, 1u);
  MemberOf(c, MemberOf(c, self, kPartsSlotActiveTarget), kPartsStepSlotFlags);
  const bool reach = world::kBodyOverlapTest(c, owner, m);

  // The owner's mode decides whether the route member follows the target.
  const uint32_t typed = memory::Ref<TypedCharacterParts>(self).typedOwner;
  // Needs a non-zero typedOwner, as the mode is read at a fixed offset from it.
  const uint32_t mode = memory::Load32(typed + kPartsStepTypedOwnerMode);
  bool flag = false;
  if (mode == 7) {
    // Mode 7 aims along the route without updating it in this step.
    flag = true;
  } else if (mode == 8) {
    flag = true;
    // Mode 8 also aims along the route, and renews it only under this condition.
    if (int32_t(memory::Load32(typed + kPartsStepTypedOwnerRouteWord)) > 1)
      MemberSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, self, kPartsSlotRoute), kPartsStepRouteUpdate,
                                                                record, m, 1u);
  } else {
    MemberSlot<void(uint32_t, uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, self, kPartsSlotRoute), kPartsStepRouteUpdate,
                                                              record, m, 0u);
  }

  const int16_t h = PartsStepHeading(c, owner);
  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f>();
  *d = {float(math::kCosAngle16(c, h)), float(math::kSinAngle16(c, h)), 0.0f};
  if (PartsStepYes(c, controller, kPartsStepCtlAims) && PartsStepYes(c, m, kPartsStepTargetHas)) {
    const uint8_t flags = uint8_t(MemberOf(c, MemberOf(c, self, kPartsSlotActiveTarget), kPartsStepSlotFlags));
    // Here flag takes the place of Step's chase decision.
    if ((flags & 0x4) != 0 || !flag) {
      const uint32_t handle = MemberOf(c, m, kPartsStepTargetHandle);
      if (kMembersHandleDiffers(c, handle, 0) != 0)
        *d = PartsStepPosition(c, core::kObjectHandleGet(c, handle));
      else
        *d = memory::Ref<math::Vec3f>(MemberOf(c, m, kPartsStepTargetGoal));
    } else {
      const uint32_t route = MemberOf(c, self, kPartsSlotRoute);
      if (PartsStepYes(c, route, kPartsStepRouteHasPoint)) {
        auto p = frame.New<math::Vec3f>();
        MemberSlot<uint32_t(uint32_t, uint32_t)>(c, route, kPartsStepRoutePoint, p.address);
        *d = *p;
      }
    }
    // Within reach, and with slot 9 below 2, the whole angle is closed at once; otherwise the turn
    // is paced by the time scale.
    if (reach && int32_t(MemberOf(c, owner, kObjSlot9)) < 2) {
      const int16_t turn = int16_t(PartsStepAngleTo(c, owner, *d) - h);
      memory::Ref<world::MotionStep>(record).turn += turn;
    } else {
      const int16_t turn = PartsStepScaledTurn(c, owner, d.address);
      memory::Ref<world::MotionStep>(record).turn += turn;
    }
  }

  if (PartsStepActiveCode(c, controller) == 2) {
    const double f = PartsStepTurnFactor(c, owner, *d);
    PartsStepAddMotion(c, part, owner, memory::Ref<world::MotionStep>(record), &f);
  } else {
    // There is no defeated test here, so modes other than 2 get the unscaled motion.
    PartsStepAddMotion(c, part, owner, memory::Ref<world::MotionStep>(record), nullptr);
  }

  if (PartsStepYes(c, m, kPartsStepTargetHas) && (uint16_t(MemberOf(c, m, kPartsStepTargetRule)) & 0x8000) != 0)
    MemberSlot<void(uint32_t, uint32_t)>(c, origin, kPartsStepOriginSetPoint, MemberOf(c, m, kPartsStepTargetGoal));
  // The same arrival rule as in Step.
  if (PartsStepYes(c, m, kPartsStepTargetHas) && MemberOf(c, m, kPartsStepTargetArrived) == 1)
    MemberSlot<void(uint32_t, float)>(c, origin, kPartsStepOriginSetValue, float(PartsStepFloat(c, origin, kPartsStepOriginValue)));
}
GUEST_ROUTINE(0x10AF54, TypedCharacterParts::FrameStep, Thiscall);

}  // namespace members
