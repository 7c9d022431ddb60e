// The trigger record, the pulsing colour cue, the hero's own cue with its sprite, and the
// choice of a hero's cue by its index.

#include "title/powers/power_cues.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/runtime/trap.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"

namespace powers {

using math::Vec3f;

namespace {

// Zero lets PowerCue::Update move the level; any other value holds it.
constexpr guest::Entry<0x4617F, guest::Cdecl, uint32_t()> kCueGetOverlayState;

constexpr guest::ImageConstant<float, 0x1B47B0> kHeroCueRate;
constexpr guest::ImageConstant<float, 0x1B58F4> kHeroCueSpriteSize;
constexpr guest::ImageConstant<float, 0x1B4788> kHeroCueSpinScale;
constexpr uint32_t kHeroCueSpriteWordAt = 0x2C2FBC;
// The top byte, 8, equals kHeroCueLow, so a cue built with this colour starts at the bottom of its
// pulse.
constexpr uint32_t kHeroCueColour = 0x0832FA32;
constexpr int32_t kHeroCueLow = 8, kHeroCueHigh = 32;

// The jump table of CreateHeroCue: one case address per hero index 0..14.
GUEST_IMAGE_DATA(kHeroCueCaseTable, 0x9C8B6, 15 * 4);
constexpr uint32_t kHeroCueLastIndex = 14;
// The one case that builds the larger HeroPowerCue; the addresses in kHeroCueCases build a plain
// PowerCue.
constexpr uint32_t kHeroCueHeroCase = 0x9C7F4;
struct HeroCueCase {
  uint32_t at;
  uint32_t colour;
};
constexpr HeroCueCase kHeroCueCases[] = {{0x9C79C, 0x083232FF}, {0x9C7C8, 0x08FF4628}, {0x9C810, 0x0828C8FF},
                                         {0x9C839, 0x089632C8}, {0x9C85E, 0x0832FA32}, {0x9C883, 0x0827BCED}};

// Object slots the cue calls.
constexpr uint32_t kCueRenderPartSlot = 38, kCueTintSlot = 12, kCuePositionSlot = 1, kCueHeadingSlot = 3,
                   kCueBehaviourSlot = 35, kCueModelSlot = 1, kCueBehaviourAnimSlot = 7, kCueAnimPlayerSlot = 10;

// Only for slots that take nothing but the object. The result is a raw 32-bit word that the caller
// reads as an address or, for the heading, as a signed number.
uint32_t CueCallSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}

}  // namespace

// PowerTrigger

uint32_t PowerTrigger::Construct(uint32_t self) {
  // The field a is not written here, so it means something only once Set has replaced the code
  // 127.
  PowerTrigger& t = memory::Ref<PowerTrigger>(self);
  t.vtable = kPowerTriggerVtable;
  t.code = kPowerTriggerNone;
  t.createdTick = uint32_t(state::GameTick);
  t.setTick = 0;
  t.b = 0;
  return self;
}
GUEST_ROUTINE(0x9B882, PowerTrigger::Construct, guest::Thiscall);

void PowerTrigger::Destroy(uint32_t self) { memory::Ref<PowerTrigger>(self).vtable = kPowerTriggerVtable; }
GUEST_ROUTINE(0x9B8A0, PowerTrigger::Destroy, guest::Thiscall);

uint32_t PowerTrigger::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(self);
  // Bit 0 separates destroying in place from destroying and freeing. When it is set, the returned
  // self is a dead address.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x9C529, PowerTrigger::DeletingDestructor, guest::Thiscall);

bool PowerTrigger::Set(uint32_t self, uint8_t code, uint32_t a, uint32_t b) {
  // 127 is reserved for the empty state. Refusing it before touching the record keeps the last
  // event and its tick intact.
  if (code == kPowerTriggerNone) return false;
  PowerTrigger& t = memory::Ref<PowerTrigger>(self);
  t.code = code;
  t.b = b;
  t.a = a;
  t.setTick = uint32_t(state::GameTick);
  return true;
}
GUEST_ROUTINE(0x9B8A7, PowerTrigger::Set, guest::Thiscall);

// PowerCue

uint32_t PowerCue::Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t colour, int32_t low, int32_t high,
                             float rate, uint8_t bounceAtLow, uint8_t stopEnd) {
  memory::Ref<PowerCue>(self).vtable = kPowerCueVtable;
  // The target is a linked handle, not a bare address. Destroy undoes this with kReleaseLinks, so
  // each constructed cue needs one Destroy.
  math::kInitFrom(c, self + uint32_t(offsetof(PowerCue, target)), target);
  PowerCue& q = memory::Ref<PowerCue>(self);
  q.colour = colour;
  q.low = low;
  q.high = high;
  q.rate = rate < 0.0f ? 0.0f : rate;
  q.bounceAtLow = bounceAtLow;
  q.stopEnd = stopEnd;
  q.mode = 0;
  // The alpha byte is the starting level: 0x0832FA32 gives 8.0. It is not held to low and high
  // here; the first Update that moves the level does that.
  q.level = float(colour >> 24);
  // A cue that is to stop at the low level starts by rising and one that is to stop at the high
  // level starts by falling, so either makes a swing before it reaches its stop.
  q.rising = stopEnd;
  q.word40 = 0;
  q.ended = 0;
  return self;
}
GUEST_ROUTINE(kPowerCueConstructAt, PowerCue::Construct, guest::Thiscall);

void PowerCue::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<PowerCue>(self).vtable = kPowerCueVtable;
  math::kReleaseLinks(c, self + uint32_t(offsetof(PowerCue, target)));
}
GUEST_ROUTINE(kPowerCueDestroyAt, PowerCue::Destroy, guest::Thiscall);

uint32_t PowerCue::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x9CEDC, PowerCue::DeletingDestructor, guest::Thiscall);

uint32_t PowerCue::Assign(X86Context& c, uint32_t self, uint32_t other) {
  // The handle goes through its own assignment so its links stay right; copying the word with the
  // other fields would bypass them. The table address is not copied, so self keeps its class.
  core::kObjectHandleAssignFrom(c, self + uint32_t(offsetof(PowerCue, target)), other + uint32_t(offsetof(PowerCue, target)));
  const PowerCue from = memory::Ref<PowerCue>(other);
  PowerCue& to = memory::Ref<PowerCue>(self);
  to.colour = from.colour;
  to.low = from.low;
  to.high = from.high;
  to.rate = from.rate;
  to.bounceAtLow = from.bounceAtLow;
  to.stopEnd = from.stopEnd;
  to.mode = from.mode;
  to.level = from.level;
  to.rising = from.rising;
  to.word40 = from.word40;
  to.ended = from.ended;
  return self;
}
GUEST_ROUTINE(0x9B8D1, PowerCue::Assign, guest::Thiscall);

void PowerCue::SetLevels(uint32_t self, int32_t low, int32_t high) {
  PowerCue& q = memory::Ref<PowerCue>(self);
  // Low is bounded only from below and high only from above: -5 and 300 become 0 and 255. Callers
  // must keep low at or under high. The current level is left alone until the next moving Update.
  q.low = low < 0 ? 0 : low;
  q.high = high >= 256 ? 255 : high;
}
GUEST_ROUTINE(0x9B92E, PowerCue::SetLevels, guest::Thiscall);

bool PowerCue::SetRate(uint32_t self, float rate) {
  memory::Ref<PowerCue>(self).rate = rate < 0.0f ? 0.0f : rate;
  return true;
}
GUEST_ROUTINE(0x9B95B, PowerCue::SetRate, guest::Thiscall);

bool PowerCue::SetColour(uint32_t self, uint32_t colour) {
  PowerCue& q = memory::Ref<PowerCue>(self);
  q.colour = colour;
  // Setting a colour also restarts the level at its alpha byte, so 0x40FF0000 jumps to 64. The
  // direction of the pulse does not change.
  q.level = float(colour >> 24);
  return true;
}
GUEST_ROUTINE(kPowerCueSetColourAt, PowerCue::SetColour, guest::Thiscall);

// Does not touch rising, and Update looks at stopEnd only in stop mode.
void PowerCue::SetStopEnd(uint32_t self, uint8_t end) { memory::Ref<PowerCue>(self).stopEnd = end; }
GUEST_ROUTINE(0x9B99C, PowerCue::SetStopEnd, guest::Thiscall);

// While an overlay holds the game the level stands still, but the tint is still driven.
bool PowerCue::Update(X86Context& c, uint32_t self) {
  // Update returns false when the cue is finished. On those paths the tint is not sent again, so
  // the target keeps the one from the update before.
  constexpr int32_t kStopMode = 2;
  if (memory::Ref<PowerCue>(self).ended) return false;
  if (kCueGetOverlayState(c) == 0) {
    PowerCue& q = memory::Ref<PowerCue>(self);
    q.level = q.rising ? q.level + q.rate : q.level - q.rate;
    // The test is strict, so a level exactly on the bound goes one more step. Falling from 8 at
    // rate 0.5 with low 8 gives 7.5, which is put back to 8 and turned to rising.
    if (q.level < float(q.low)) {
      q.level = float(q.low);
      q.rising = 1;
      // Without bounceAtLow the cue ends here in any mode. With it, the cue ends here only in stop
      // mode with stopEnd 1.
      if (!q.bounceAtLow || (q.mode == kStopMode && q.stopEnd == 1)) return false;
    }
    if (q.level > float(q.high)) {
      q.level = float(q.high);
      q.rising = 0;
      if (q.mode == kStopMode && q.stopEnd == 0) return false;
    }
  }
  // The target is looked up anew each time because it may be gone. The cue then still returns
  // true, so a missing target alone does not end it.
  if (const uint32_t target = TargetOrNull(c, self)) {
    const PowerCue& q = memory::Ref<PowerCue>(self);
    // The level replaces the colour's own alpha. Level 20.7 truncates to 20, or 0x14, so
    // 0x0832FA32 is sent as 0x1432FA32. A level above 255 would lose its upper bits in the shift.
    const uint32_t tint = (uint32_t(fpu::Truncate(q.level)) << 24) | (q.colour & 0xFFFFFF);
    const uint32_t part = CueCallSlot(c, target, kCueRenderPartSlot);
    guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(part, kCueTintSlot), part, tint);
  }
  return true;
}
GUEST_ROUTINE(0x9B9A6, PowerCue::Update, guest::Thiscall);

// HeroPowerCue

uint32_t HeroPowerCue::Construct(X86Context& c, uint32_t self, uint32_t hero) {
  // The base constructor stores its own table address, so the derived one must be written after
  // it. With bounceAtLow 1 and mode 0 the pulse turns at both ends and does not stop by itself.
  PowerCue::Construct(c, self, hero, kHeroCueColour, kHeroCueLow, kHeroCueHigh, kHeroCueRate(), 1, 1);
  HeroPowerCue& h = memory::Ref<HeroPowerCue>(self);
  h.cue.vtable = kHeroPowerCueVtable;
  h.draw = 1;
  h.keptActive = 1;
  h.fade = 1;
  const uint32_t group = self + uint32_t(offsetof(HeroPowerCue, group));
  // The reference is constructed before the new group's handle is stored in it, so the handle and
  // the created mark are written over an initialized record.
  components::kParticleGroupRefConstruct(c, group);
  const uint32_t handle = components::kCreateParticleGroup(c);
  memory::Ref<ParticleGroupRef>(group).group = handle;
  memory::Ref<ParticleGroupRef>(group).created = 1;
  return self;
}
GUEST_ROUTINE(0x9C5D0, HeroPowerCue::Construct, guest::Thiscall);

void HeroPowerCue::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<HeroPowerCue>(self).cue.vtable = kHeroPowerCueVtable;
  // The group is released while the record is still a HeroPowerCue. The base Destroy then puts the
  // plain cue's table back and drops the target.
  ParticleGroupRef::Release(c, self + uint32_t(offsetof(HeroPowerCue, group)));
  PowerCue::Destroy(c, self);
}
GUEST_ROUTINE(0x9C622, HeroPowerCue::Destroy, guest::Thiscall);

uint32_t HeroPowerCue::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x9CEF8, HeroPowerCue::DeletingDestructor, guest::Thiscall);

uint8_t HeroPowerCue::Update(X86Context& c, uint32_t self) {
  if (memory::Ref<HeroPowerCue>(self).draw) Draw(c, self);
  uint8_t result = 0;
  if (memory::Ref<HeroPowerCue>(self).fade) result = PowerCue::Update(c, self) ? 1 : 0;
  const HeroPowerCue& h = memory::Ref<HeroPowerCue>(self);
  // Drawing and pulsing are switched separately, and either draw or keptActive keeps the result
  // nonzero. After construction both are 1, so a finished pulse does not end this cue until both
  // are cleared.
  return result | h.keptActive | h.draw;
}
GUEST_ROUTINE(0x9CF14, HeroPowerCue::Update, guest::Thiscall);

// One sprite at node 1 of the target's model, always at alpha 64: the level only tints.
void HeroPowerCue::Draw(X86Context& c, uint32_t self) {
  const uint32_t target = PowerCue::TargetOrNull(c, self);
  if (!target) return;
  guest::StackFrame frame(c);
  // The point needs a guest address because the model routine writes its result there. It is
  // copied out below before use.
  auto p = frame.New<Vec3f>();
  const uint32_t part = CueCallSlot(c, target, kCueRenderPartSlot);
  const uint32_t model = CueCallSlot(c, part, kCueModelSlot);
  // The slot returns an address, so the position is copied at once and does not depend on what the
  // later calls do to that memory.
  const Vec3f at = memory::Ref<Vec3f>(CueCallSlot(c, target, kCuePositionSlot));
  const int32_t heading = int32_t(CueCallSlot(c, target, kCueHeadingSlot));
  const uint32_t behaviour = CueCallSlot(c, target, kCueBehaviourSlot);
  const uint32_t anim = CueCallSlot(c, behaviour, kCueBehaviourAnimSlot);
  const uint32_t player = CueCallSlot(c, anim, kCueAnimPlayerSlot);
  core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, player, 1, p.address, 0, 1.0f);
  const Vec3f point = *p;
  const uint32_t colour = memory::Ref<PowerCue>(self).colour;
  // Multiplying as unsigned makes overflow wrap instead of being undefined. Tick 4194304 times 512
  // is 0x80000000, which becomes a negative spin; the mask in the sprite call brings the scaled
  // angle back to 16 bits.
  const int32_t spin = int32_t(uint32_t(state::GameTick) * 512u);
  const int32_t w = fpu::Truncate(fpu::Round(c, double(spin) * kHeroCueSpinScale()));
  // The colour bytes go in from the lowest up: blue, green, red. 0x0832FA32 is passed as 0x32,
  // 0xFA, 0x32 and its top byte is dropped.
  audio::kQueueSprite(c, point.x, point.y, point.z, 0.0f, kHeroCueSpriteSize(), colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF, 64, memory::Load32(kHeroCueSpriteWordAt), uint32_t(w) & 0xFFFF, 7);
}
GUEST_ROUTINE(0x9C63B, HeroPowerCue::Draw, guest::Thiscall);

// The case comes from the image's jump table; a case address we do not know is a trap.
uint32_t CreateHeroCue(X86Context& c, uint32_t hero, int32_t heroIndex) {
  // The unsigned comparison covers both ends: -1 becomes 0xFFFFFFFF and is refused like 15.
  // Callers get 0 both for this and for a failed allocation.
  if (uint32_t(heroIndex) > kHeroCueLastIndex) return 0;
  const uint32_t at = memory::Load32(kHeroCueCaseTable + 4 * uint32_t(heroIndex));
  if (at == kHeroCueHeroCase) {
    const uint32_t cue = core::kAllocWithTagA(c, uint32_t(sizeof(HeroPowerCue)));
    return cue ? HeroPowerCue::Construct(c, cue, hero) : 0;
  }
  // Fifteen indices lead to at most seven known addresses, so several heroes share a cue. An
  // allocation failure returns 0 from inside the loop and does not reach the trap.
  for (const HeroCueCase& k : kHeroCueCases) {
    if (k.at != at) continue;
    const uint32_t cue = core::kAllocWithTagA(c, uint32_t(sizeof(PowerCue)));
    return cue ? PowerCue::Construct(c, cue, hero, k.colour, kHeroCueLow, kHeroCueHigh, kHeroCueRate(), 1, 1) : 0;
  }
  // No return follows, so this function relies on Trap not coming back.
  runtime::Trap(&c, at, "hero cue case %08X of hero index %d is not a known case", at, heroIndex);
}
GUEST_ROUTINE(0x9C784, CreateHeroCue, guest::Cdecl);

}  // namespace powers
