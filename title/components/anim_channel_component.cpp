/*
 * Implements a component that lives in guest memory and drives one animation channel of its owner
 * while the stick turns the hero. Attaching constructs it with the running bit set and marks the
 * hero as steered. While that bit is set, Update reads the pad, adjusts the channel record and the
 * heading, then runs the animation. Reset silences the channel, gives the hero back and clears the
 * bit, but leaves the component attached; the next Update then deletes it. The deleting destructor
 * goes through Reset too, so a direct delete also releases the hero.
 */
#include "title/components/anim_channel_component.h"

#include <cmath>
#include <cstdlib>

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x57F76, Cdecl, uint16_t(int32_t player)> kChannelViewHeading;
constexpr Entry<0x38BDE, Cdecl, int32_t(float first, float second)> kChannelAtan2Angle16;

constexpr uint32_t kChannelHeroPlayerIndex = 872;
constexpr uint32_t kChannelHeroHeading = 4;
constexpr uint32_t kChannelPadStickX = 24;
constexpr uint32_t kChannelPadStickY = 28;
// Set while a channel component steers the hero.
constexpr uint32_t kChannelHeroSteered = 981;
constexpr uint32_t kChannelTurnRateSlot = 13;  // of the owner's component list: a float
// The stick's angle is taken relative to the view's heading, turned by this much.
constexpr uint32_t kChannelViewOffset = 0xBE3E;
// The values are read from the image at these addresses. kChannelMove serves as threshold twice in
// Update: for the stick's speed and for the turn still to do.
constexpr guest::ImageConstant<float, 0x1B4790> kChannelMove;
constexpr guest::ImageConstant<float, 0x1B59B4> kChannelTurnRate;
constexpr guest::ImageConstant<float, 0x1B3D70> kChannelOne;
constexpr guest::ImageConstant<float, 0x1B59B0> kChannelFadeIn;
constexpr guest::ImageConstant<float, 0x1B59AC> kChannelFadeOut;
constexpr guest::ImageConstant<float, 0x1B47FC> kChannelTurnLimit;

AnimChannelComponent& AnimChannelOf(uint32_t self) { return memory::Ref<AnimChannelComponent>(self); }

// Only computes an address and checks no range: channel 2 gives owner + 0xAC + 64. Update compares
// the channel with the owner's count before it uses the result.
uint32_t ChannelRecordAt(uint32_t owner, int32_t channel) {
  return owner + kHeroChannelRecords + uint32_t(channel) * sizeof(AnimChannelRecord);
}

// The weight held at no more than 1.0 and the channel fading out.
void HoldChannelWeight(uint32_t record) {
  AnimChannelRecord& r = memory::Ref<AnimChannelRecord>(record);
  // Written as a negated comparison so that a NaN weight ends at 1.0 as well.
  if (!(r.weight < kChannelOne())) r.weight = kChannelOne();
  r.rate = kChannelFadeOut();
}

}  // namespace

uint32_t AnimChannelComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t channel,
                                         float turnFactor, uint8_t turnAlways) {
  kRegisteredObjectConstruct(c, self, owner);
  AnimChannelComponent& k = AnimChannelOf(self);
  // Stored after the base constructor has run, so that this class's table is the one that stays.
  k.base.vtable = kAnimChannelComponentVtable;
  k.channel = channel;
  k.turnFactor = turnFactor;
  // The upper flag bits stay as the storage had them.
  k.flags = uint8_t((k.flags & ~(kAnimChannelRunning | kAnimChannelResetDone | kAnimChannelTurnAlways)) |
                    kAnimChannelRunning | (turnAlways ? kAnimChannelTurnAlways : 0));
  // The same byte as kHeroSteeringByte (981 is 0x3D5), which Reset clears; the two constants must
  // change together.
  memory::Store8(owner + kChannelHeroSteered, 1);
  return self;
}
GUEST_ROUTINE(0x31A5C, AnimChannelComponent::Construct, Thiscall);

// The channel is stopped before the component leaves its owner.
uint32_t AnimChannelComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  AnimChannelOf(self).base.vtable = kAnimChannelComponentVtable;
  // Reset finds the hero through the owner handle inside the component, so it has to run before
  // the base part is destroyed. After an earlier Reset this only clears the running bit.
  Reset(c, self);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_VIRTUAL(kAnimChannelComponentVtable, kDeletingDestructorSlot, AnimChannelComponent::DeletingDestructor, Thiscall);

// An owner that already has a component of this type keeps it unchanged: the new channel and
// factor are dropped and the result is false.
bool AttachAnimChannelComponent(X86Context& c, uint32_t owner, int32_t channel, float turnFactor, uint8_t turnAlways) {
  return AttachGetOrAdd(c, owner, kAnimChannelComponentType, sizeof(AnimChannelComponent), [&](uint32_t at) {
    return AnimChannelComponent::Construct(c, at, owner, channel, turnFactor, turnAlways);
  });
}
GUEST_ROUTINE(0x34FE3, AttachAnimChannelComponent, Cdecl);

void AnimChannelComponent::Reset(X86Context& c, uint32_t self) {
  // Without an owner there is no record to reach. Reset done is not set in that case, so flags
  // 0xF1 become 0xF0, against 0xF2 after a full reset.
  if ((AnimChannelOf(self).flags & kAnimChannelResetDone) || memory::Load32(self + offsetof(RegisteredObject, owner)) == 0) {
    AnimChannelOf(self).flags &= uint8_t(~kAnimChannelRunning);
    return;
  }
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  AnimChannelRecord& r = memory::Ref<AnimChannelRecord>(ChannelRecordAt(owner, AnimChannelOf(self).channel));
  if (r.clip != 0) {
    r.weight = 0.0f;
    r.float20 = 0.0f;
    r.rate = 0.0f;
    r.word28 = 0;
    // The playhead is left at the clip's frame count, which Update wraps to 0 before it advances.
    r.playhead = float(int32_t(memory::Load32(r.clip + 4)));
  }
  memory::Store8(owner + kHeroSteeringByte, 0);
  AnimChannelOf(self).flags = uint8_t((AnimChannelOf(self).flags | kAnimChannelResetDone) & ~kAnimChannelRunning);
}
GUEST_ROUTINE(0x29B22, AnimChannelComponent::Reset, Thiscall);

// False means the component has deleted itself, so the caller must not use self afterwards.
bool AnimChannelComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  if (!(AnimChannelOf(self).flags & kAnimChannelRunning)) {
    DeleteComponent(c, self);
    return false;
  }
  const int32_t player = int32_t(memory::Load32(owner + kChannelHeroPlayerIndex));
  const uint32_t pad = kGetPlayerPad(c, player);
  const double speed = kGetPlayerSpeedScale(c, player);
  const float x = memory::LoadF32(pad + kChannelPadStickX), y = memory::LoadF32(pad + kChannelPadStickY);
  const double m = std::sqrt(fpu::Round(c, fpu::Round(c, double(x) * x) + fpu::Round(c, double(y) * y)));
  double s = fpu::Round(c, m * speed);
  if (s > speed) s = speed;
  const int32_t i = AnimChannelOf(self).channel;
  const int32_t n = memory::Load8(owner + kHeroChannelCount);
  // Widened to 64 bits so that adding 1 to the largest channel number cannot overflow. With a
  // count of 3, channel 2 exists and channel 5 does not.
  const bool exists = int64_t(i) + 1 <= n;
  const uint32_t record = ChannelRecordAt(owner, i);
  if (s > kChannelMove()) {
    const uint32_t view = kChannelViewHeading(c, player);
    // The unsigned arithmetic may wrap below zero; the mask brings it back to a 16-bit angle.
    // 0x4000 + 0xBE3E - 0x1000 gives 0xEE3E.
    const uint32_t target =
        (uint32_t(kChannelAtan2Angle16(c, x, y)) + (kChannelViewOffset - view)) & 0xFFFF;
    const int32_t heading = int16_t(memory::Load16(owner + kChannelHeroHeading));
    const int32_t apart = std::abs(int32_t(int16_t(target)) - heading);
    // r is both the measure of the turn left and the playhead's step in frames, so the cap limits
    // the channel to kChannelOne per update.
    double r = fpu::Round(c, double(apart) * kChannelTurnRate());
    if (r > kChannelOne()) r = kChannelOne();
    if (exists) {
      AnimChannelRecord& rec = memory::Ref<AnimChannelRecord>(record);
      if (r > kChannelMove()) {
        const int32_t frames = int32_t(memory::Load32(rec.clip + 4));
        // A clip without frames is never wrapped, and a playhead too large to lose a clip's
        // length stays where it is: either would keep the wrap from ending.
        if (frames > 0) {
          while (rec.playhead >= float(frames)) {
            const float wrapped = float(fpu::Round(c, double(rec.playhead) - frames));
            if (wrapped == rec.playhead) break;
            rec.playhead = wrapped;
          }
        }
        // Advancing comes after the wrap, so the playhead may stay past the end until the next
        // update: 9.5 of 10 frames becomes 10.5.
        rec.playhead = float(fpu::Round(c, double(rec.playhead) + r));
        // Only the rate is chosen here. A weight that is zero, negative or NaN starts again from
        // 0, a falling one is turned round, and one already rising keeps its rate.
        if (!(rec.weight > 0.0f)) {
          rec.weight = 0.0f;
          rec.rate = kChannelFadeIn();
        } else if (rec.rate < 0.0f) {
          rec.rate = kChannelFadeIn();
        }
      } else {
        HoldChannelWeight(record);
      }
    }
    // Channels before the last leave the heading alone unless the flag is set. The last channel
    // turns the hero, and so does one past the count, which has no record to advance.
    if (int64_t(i) + 1 >= n || (AnimChannelOf(self).flags & kAnimChannelTurnAlways)) {
      const uint32_t list = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kGetComponentListSlot);
      const double scale = CallObjectSlot<double(uint32_t)>(c, list, kChannelTurnRateSlot);
      const float rate = float(fpu::Round(c, double(AnimChannelOf(self).turnFactor) * scale));
      const int32_t turned = math::kTurnTowardsAngle16(c, heading, int32_t(target), rate, kChannelTurnLimit(),
                                                 kChannelTurnLimit());
      memory::Store16(owner + kChannelHeroHeading, uint16_t(turned));
    }
  } else if (exists) {
    HoldChannelWeight(record);
  }
  // Runs with the stick at rest too, and after the record and heading have been written.
  kUpdateAnimation(c, owner, kChannelOne());
  return true;
}
GUEST_ROUTINE(0x29BC5, AnimChannelComponent::Update, Thiscall);

}  // namespace components
