// The reach marker of heroes 5, 7 and 8. The countdown starts at the animation's length in
// frames; a missing animation (-1) lets the power end on the update that fires it.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power29.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kAttachPower29ComponentAt, Cdecl, uint8_t(uint32_t hero, int32_t level, uint32_t stats, float reach)>
    kP29AttachComponent;

// The addresses on these three lines are handed on as they are, as the guest addresses of the
// names themselves.
constexpr uint32_t kP29KeyName = 0x1BB448, kP29NameB = 0x1BF01C, kP29NameC = 0x1BF030;
constexpr uint32_t kP29AnimationAlt = 0x1BEFC4, kP29Animation = 0x1BEFB4;
constexpr uint32_t kP29ModelName = 0x1BDD18, kP29ModelSecondName = 0x1BDD0C;
// This address holds a pointer to the sample's name, not the name itself, so the constructor loads
// the word before it looks the sample up.
constexpr uint32_t kP29StartSound = 0x1E41D0;
constexpr uint32_t kP29FloorList = 0x2AFD54;
constexpr guest::ImageConstant<float, 0x1B4948> kP29InitialReach;
constexpr guest::ImageConstant<float, 0x1B4788> kP29ReachStep;
constexpr guest::ImageConstant<float, 0x1B478C> kP29SweepRadius;
constexpr guest::ImageConstant<float, 0x1B3E48> kP29SweepFifth;
constexpr guest::ImageConstant<float, 0x1B9568> kP29MaximumReach;
constexpr guest::ImageConstant<float, 0x1B4A24> kP29Blend;
constexpr guest::ImageConstant<float, 0x1B49E0> kP29MarkerScale;
constexpr guest::ImageConstant<float, 0x1B5218> kP29MarkerLift;
constexpr guest::ImageConstant<float, 0x1B3D70> kP29One;
// The same image word under the roles the marker gives it.
constexpr guest::ImageConstant<float, 0x1B4A24> kP29Growth;
// Reads the same word as kP29InitialReach, so the two cannot be changed apart: with 20 there, the
// marker starts 20 out and the floor query also gets 20.
constexpr guest::ImageConstant<float, 0x1B4948> kP29FloorRadius;
// This and the next value are byte offsets into the hero; kP29HeldButton is a bit mask for the pad
// word at +12.
constexpr uint32_t kP29Companion = 2044;
constexpr uint32_t kP29PlayerIndex = 872;
constexpr uint32_t kP29HeldButton = 0x02;
// The countdown value at which the marker reaches full scale; from there down Draw clamps the
// scale.
constexpr int32_t kP29CountdownOffset = 17;
constexpr int32_t kP29SpinPerTick = 250;

Power29Instance& P29(uint32_t self) { return memory::Ref<Power29Instance>(self); }
// The marker's point: the hero's position plus its facing times the reach.
Vec3f P29MarkerPoint(X86Context& c, uint32_t self, Vec3f& facing) {
  // Worked out afresh from the hero on each call, so the marker follows a hero that moves or
  // turns. A hero at (100, 200, 7) facing (0, 1, 0) with reach 20 gives (100, 220, 7). The facing
  // is copied out because Update needs it again for the sweep.
  const uint32_t hero = P29(self).base.owner;
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  camera::kDirectionFromAngle16(c, hero, d);
  facing = memory::Ref<Vec3f>(d);
  const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, hero, 1));
  return PowerAddScaled(c, at, facing, double(P29(self).reach));
}
// Update calls this on release or past the maximum, and only while fired is 0, so an instance
// attaches one component at most. The attach routine's result is not looked at: fired is set
// either way, which stops the button test, the growth and the drawing.
void P29Fire(X86Context& c, uint32_t self) {
  kP29AttachComponent(c, P29(self).base.owner, mainloop::kEffectivePowerLevel(c, P29(self).base.level),
                      P29(self).base.descriptor + offsetof(PowerDescriptor, stats), P29(self).reach);
  P29(self).fired = 1;
}

}  // namespace

uint32_t Power29::Construct(X86Context& c, uint32_t self, uint32_t id, int32_t heroIndex) {
  kPowerDescriptorConstruct(c, self, id, heroIndex, kP29KeyName, kP29NameB, kP29NameC);
  PowerDescriptor& d = Descriptor(self);
  // Set after the base constructor has run, so that this class's table is the one left in place.
  d.vtable = kPower29Vtable;
  const uint8_t flags[6] = {0, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) d.flags[i] = flags[i];
  return self;
}
GUEST_ROUTINE(kPower29ConstructAt, Power29::Construct, guest::Thiscall);

// Asks the hero's component list for the component that P29Fire attaches and refuses if one is
// found, so the power cannot start again while the hero carries it. The base check runs only when
// there is none.
uint8_t Power29::CanActivate(X86Context& c, uint32_t self, uint32_t hero, int32_t level) {
  const uint32_t list = PowerCallSlot(c, hero, 41);
  const uint32_t present = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(list, 2), list,
                                                                                 kPower29ComponentType);
  if (present != 0) return 0;
  return kCanActivate(c, self, hero, level);
}
GUEST_ROUTINE(kPower29CanActivateAt, Power29::CanActivate, guest::Thiscall);

uint32_t Power29::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 int32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power29Instance));
  // A failed allocation returns 0 before any field is written.
  if (at == 0) return 0;
  return Power29Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower29CreateInstanceAt, Power29::CreateInstance, guest::Thiscall);

// Heading and position are accepted but unused, because the marker's point comes from the hero
// each time. The base constructor goes first, since the owner and descriptor that later routines
// read belong to the base part.
uint32_t Power29Instance::Construct(X86Context& c, uint32_t self, int32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  P29(self).base.vtable = kPower29InstanceVtable;
  P29(self).reach = kP29InitialReach();
  P29(self).fired = 0;
  P29(self).model = PowerPackItem(c, hero, kP29ModelName);
  P29(self).modelSecond = PowerPackPicture(c, hero, kP29ModelSecondName);
  // The returned length becomes the number of updates the instance must last: it can end only once
  // the count is below zero, so 30 needs 31 updates and -1 is already below zero.
  P29(self).countdown = kPlayOwnerAnimationByName(c, hero, kP29AnimationAlt, kP29Animation, 0, kP29Blend(), 0x802, 0);
  script::kPlaySound(c, PowerPackSample(c, hero, memory::Load32(kP29StartSound)), hero, 1.0f);
  P29(self).base.kind = 7;
  // The mask is 64 bits wide but is set as two halves, so it is read first and the upper half
  // passed back unchanged; only bit 29 is added.
  const uint64_t mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) | 0x20000000, uint32_t(mask >> 32));
  return self;
}
GUEST_ROUTINE(kPower29InstanceConstructAt, Power29Instance::Construct, guest::Thiscall);

uint32_t Power29Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P29(self).base.vtable = kPower29InstanceVtable;
  kPowerInstanceDestruct(c, self);
  // Bit 0 of flags decides whether the block is freed as well as destroyed. The address returned
  // afterwards is only a value and must not be read through.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower29InstanceDeletingDestructorAt, Power29Instance::DeletingDestructor, guest::Thiscall);

// Each update does at most one of two things before counting down: it fires on release, or it
// tries to move the marker one step on. The four trailing arguments are unused.
void Power29Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  const uint32_t hero = P29(self).base.owner;
  // Runs on every update, also after the power has fired.
  PowerCallSlot(c, memory::Load32(hero + kP29Companion), 1);
  if (!P29(self).fired) {
    const uint32_t pad = components::kGetPlayerPad(c, int32_t(memory::Load32(hero + kP29PlayerIndex)));
    if ((memory::Load32(pad + 12) & kP29HeldButton) == 0) {
      P29Fire(c, self);
    } else {
      Vec3f d;
      const Vec3f point = P29MarkerPoint(c, self, d);
      const double f = P29(self).reach;
      guest::StackFrame frame(c);
      const uint32_t at = frame.Alloc(12), radius = frame.Alloc(4);
      memory::Ref<Vec3f>(at) = point;
      memory::StoreF32(radius, kP29SweepRadius());
      const Vec3f step = PowerScaled(c, d, double(kP29ReachStep()));
      // Sweeps from the marker's present point over just the next step, so the reach grows only
      // into space already tested. The radius goes through guest memory because the routine takes
      // its address.
      const uint32_t hit = core::kSweepTestObjects(c, at, step.x, step.y, step.z, kP29SweepFifth(), 7, 0, radius);
      // Bit 0 of the result means blocked: the reach then keeps its value and the next update
      // tries again for as long as the button is held.
      if ((hit & 1) == 0) P29(self).reach = float(fpu::Round(c, f + double(kP29ReachStep())));
      // Tested after the growth, so the reach that is fired can exceed the maximum by up to a
      // step: with step 5 and maximum 31, 30 goes on and 35 fires.
      if (double(P29(self).reach) > double(kP29MaximumReach())) P29Fire(c, self);
    }
  }
  // Counts down while the button is held too, so a long hold can use up the animation, and the
  // power then ends on the update that fires. The end call must stay last, because it can free the
  // instance.
  const int32_t left = --P29(self).countdown;
  if (left < 0 && P29(self).fired) PowerCallSlot(c, self, kInstanceEndSlot);
}
GUEST_ROUTINE(kPower29InstanceUpdateAt, Power29Instance::Update, guest::Thiscall);

void Power29Instance::Draw(X86Context& c, uint32_t self) {
  if (P29(self).fired) return;
  const double one = kP29One();
  // The marker grows as the countdown falls. With growth 0.25, a countdown of 19 gives 1 - 2 *
  // 0.25 = 0.5, 17 gives 1, and 13 gives 2, which is cut to 1 before the marker scale is applied.
  double s = fpu::Round(
      c, one - fpu::Round(c, double(P29(self).countdown - kP29CountdownOffset) * double(kP29Growth())));
  if (s > one) s = one;
  s = fpu::Round(c, s * double(kP29MarkerScale()));
  const uint32_t hero = P29(self).base.owner;
  Vec3f d;
  Vec3f point = P29MarkerPoint(c, self, d);
  // For variant 0 the marker lies on the floor under its point, raised by the lift; other variants
  // keep the height that follows from the hero's position and facing.
  if (memory::Load8(hero + kHeroVariant) == 0) {
    const double floor = core::kFloorHeightAt(c, memory::Load32(kP29FloorList), point.x, point.y, point.z,
                                           kP29FloorRadius());
    point.z = float(fpu::Round(c, floor + double(kP29MarkerLift())));
  }
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48), r = frame.Alloc(48), colours = frame.Alloc(8);
  math::kMatrix43SetIdentity(c, m);
  // The product is taken unsigned so that a large tick count wraps, which signed arithmetic would
  // not define.
  math::kSetRotationZScale(c, m, point.x, point.y, point.z, int32_t(uint32_t(state::GameTick) * kP29SpinPerTick),
                        float(s));
  math::kMatrix43SetIdentity(c, r);
  math::kRotateAboutAxis(c, r, 1, int32_t(0xFFFF8000u));
  // The fixed turn is combined into m, the matrix that the draw call receives.
  math::kMatrix43Multiply(c, m, r, m);
  memory::Store16(colours, 50);
  memory::Store16(colours + 2, 200);
  memory::Store16(colours + 4, 50);
  memory::Store16(colours + 6, 0);
  core::kSetDrawColourOffsets(c, colours);
  core::kResetDrawColourState(c);
  core::kSetModelDrawLevel(c, 0);
  core::kSetModelDrawFlag(c);
  core::kDrawModel(c, P29(self).model, P29(self).modelSecond, point.x, point.y, point.z, 1, m, 0, 0xFFFFFFFFu,
                0xFFFFFFFFu);
  core::kResetModelDrawState(c);
  core::kLoadDrawSettings(c);
}
GUEST_ROUTINE(kPower29InstanceDrawAt, Power29Instance::Draw, guest::Thiscall);
// Two guest addresses lead to the same Draw, so a change to it shows through both.
GUEST_ROUTINE(kPower29InstanceDrawSecondAt, Power29Instance::Draw, guest::Thiscall);

}  // namespace powers
