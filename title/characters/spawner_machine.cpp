// SpawnerMachine: construction and teardown, the per-frame update with its four states, and its
// effects: sparkles, the three node sparks, the jet, the nozzles and the drawing with its lights.

#include "title/characters/spawner_machine.h"

#include <cmath>
#include <utility>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type01.h"
#include "title/core/link_pairs.h"
#include "title/world/object_frame.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Takes the guest address of a type name, a position and a heading, and gives back the new
// character's address. Spawn treats zero as "nothing was spawned".
constexpr Entry<0x59653, Cdecl,
                uint32_t(uint32_t type, float x, float y, float z, int32_t heading, uint32_t extra)>
    kSpawnInvokeEventHook;
constexpr guest::ImageConstant<float, 0x1B3D70> kSpawnUnit;

// Tested both on the machine's own state mask, which moves it to state 3, and on each child's,
// which frees that child's place.
constexpr uint32_t kSpawnDefeated = 0x800000;
constexpr uint32_t kSpawnChildHigh = 0x810, kSpawnChildPending = 0x200000;
constexpr uint8_t kSpawnChildFlag = 0x40;
// Counted in stateFrames from the moment Spawn starts the opening: the animation begins at 50 and
// the machine counts as open at 120.
constexpr int32_t kSpawnOpeningAnimFrame = 50, kSpawnOpenedFrame = 120;
// Counted from the spawn, where stateFrames goes back to zero: the closing animation begins at 180
// and the cycle ends at 250.
constexpr int32_t kSpawnClosingAnimFrame = 180, kSpawnClosedFrame = 250;
// 16383, just under a quarter of the 16-bit heading range. The sum in Spawn is an int32_t and is
// not wrapped, so a heading of 0xFFFF is passed on as 0x13FFE.
constexpr int32_t kSpawnHeadingTurn = 0x3FFF;
// Percentages for SpawnerChance, rolled on each update that has the effects on.
constexpr uint32_t kSpawnJetChance = 50, kSpawnNozzleChance = 60;
// The model's nodes are shared out by index: 0 to 23 are the three spark paths of eight nodes
// each, 24 to 27 the lights, 30 and 31 the nozzles.
constexpr int32_t kSpawnLightNode = 24, kSpawnNozzleNodes[2] = {30, 31};
// The render part's model, second item and part mask.
constexpr uint32_t kSpawnRenderModel = 1, kSpawnRenderSecond = 3, kSpawnRenderMask = 5;

SpawnerMachine& Spawner(uint32_t self) { return memory::Ref<SpawnerMachine>(self); }
// Gives the guest address of a field, for routines that take addresses instead of host references.
uint32_t SpawnerField(uint32_t self, size_t offset) { return self + uint32_t(offset); }
uint32_t SpawnerPlayer(X86Context& c, uint32_t self) {
  return members::kGetAnimatedPart(c, SpawnerField(self, offsetof(SpawnerMachine, model))) + members::kAnimatedPartPlayer;
}
// Item names lie in fixed 32-byte cells, so item 3, the closing, is read at kSpawnerItems + 96. A
// new item must keep its place in step with the index constants.
void SpawnerPlay(X86Context& c, uint32_t self, uint32_t item, float blend, uint32_t flags) {
  animation::kAnimationPlayerPushBlended(c, SpawnerPlayer(c, self), core::FindExpectedAnimation(c, "characters", kSpawnerPack, kSpawnerItems + 32 * item), blend,
                    flags);
}
// The remainder lies in 0 to 99, so a percent of 50 passes for 0 to 49 and fails for 50 to 99.
// Each call uses up one random number.
bool SpawnerChance(X86Context& c, uint32_t percent) { return math::kRandomNext(c) % 100 < percent; }
// The node routine writes through a guest address, so the result gets a slot on the guest stack
// and is copied out before the frame ends.
math::Vec3f SpawnerNode(X86Context& c, uint32_t self, int32_t node) {
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  components::kGetNodeWorldPosition(c, self, node, p.address);
  return *p;
}
// step = (target - position) x (1 / frames)
void SpawnerAimSpark(X86Context& c, SparkMover& s, float frames) {
  const double inv = fpu::Round(c, 1.0 / frames);
  s.step = {float(fpu::Round(c, fpu::Round(c, double(s.target.x) - s.position.x) * inv)),
            float(fpu::Round(c, fpu::Round(c, double(s.target.y) - s.position.y) * inv)),
            float(fpu::Round(c, fpu::Round(c, double(s.target.z) - s.position.z) * inv))};
}
// Releases the nodes of the children that have been defeated.
void SpawnerTidyChildren(X86Context& c, uint32_t self) {
  uint32_t n = Spawner(self).children;
  // The guard ends the walk after kLinkNodeCount nodes, so even a list that loops back on itself
  // cannot hang the frame.
  for (uint32_t guard = 0; n != 0 && guard < core::kLinkNodeCount; ++guard) {
    // The next node is read first, because releasing the pair below gives up the node that holds
    // it.
    const uint32_t next = memory::Load32(n);
    const uint32_t child = memory::Load32(n + 12);
    if (child != 0 && (uint32_t(core::kGetStateMask(c, child)) & kSpawnDefeated) != 0) {
      core::kReleaseLinkPair(c, n);
      components::kAttachStateBitComponentB(c, child, 0);
      Spawner(self).alive -= 1;
    }
    n = next;
  }
}

constexpr guest::EntryAddress<0xDBD5E, guest::Raw, void(X86Context& c)> kSpawnerLivingObjectStep;
// Jumps on with the context untouched, so the target finds the arguments just as the caller left
// them.
void SpawnerForwardToLivingObjectStep(X86Context& c) { dispatch::JumpIndirect(c, kSpawnerLivingObjectStep); }
template <uint32_t Slot>
void SpawnerForwardToWorldObject(X86Context& c) {
  // The target is read from the base class's table at the time of the call; a slot takes 4 bytes,
  // so slot 5 is read at +20.
  dispatch::JumpIndirect(c, memory::Load32(world::kWorldObjectVtable + 4 * Slot));
}
template <uint32_t Slot>
HostFunction SpawnerSlot() {
  if constexpr (Slot == core::kSlotDelete) return &guest::Thunk<&SpawnerMachine::DeletingDestructor, Thiscall>;
  if constexpr (Slot == core::kSlotUpdate) return &guest::Thunk<&SpawnerMachine::UpdateFrame, Thiscall>;
  if constexpr (Slot == core::kSlotDraw) return &guest::Thunk<&SpawnerMachine::Draw, Thiscall>;
  if constexpr (Slot == kCharSlotHit) return &SpawnerForwardToLivingObjectStep;
  return &SpawnerForwardToWorldObject<Slot>;
}
template <uint32_t... Slots>
dispatch::OwnedVtable SpawnerTable(std::integer_sequence<uint32_t, Slots...>) {
  return dispatch::OwnedVtable("SpawnerMachine", {SpawnerSlot<Slots>()...});
}
const dispatch::OwnedVtable kSpawnerMachineTable = SpawnerTable(std::make_integer_sequence<uint32_t, 48>());

}  // namespace

uint32_t SpawnerMachineVtable() { return kSpawnerMachineTable.address(); }

// Leaves the machine in state 0 with the waiting flag set, so the first cycle begins with a full
// countdown. The model holder has to be built before the idle animation is pushed, since
// SpawnerPlay reaches the player through it.
uint32_t SpawnerMachine::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                   uint32_t properties) {
  world::kWorldObjectConstruct(c, self, name, x, y, z, properties);
  Spawner(self).countdownSeconds = kSpawnerCountdownLength();
  // Set after the base constructor has run, so that the machine's own table is the one that stays.
  Spawner(self).base.base.vtable = SpawnerMachineVtable();
  SpawnerMachine& m = Spawner(self);
  m.waiting = 1;
  m.opening = 0;
  m.spawning = 0;
  m.effectsOn = 1;
  m.nozzlesOn = 0;
  m.stateFrames = 0;
  m.state = 0;
  m.maxAlive = 2;
  m.alive = 0;
  m.spawned = 0;
  m.sparkSegmentFrames = kSpawnerIdleSparkTime();
  m.children = 0;
  for (SparkMover& s : m.sparks) s.target = s.position = s.step = {0.0f, 0.0f, 0.0f};
  math::kClearBlock48(c, SpawnerField(self, offsetof(SpawnerMachine, worldMatrix)));
  world::kAnimatedPartHolderConstruct(c, SpawnerField(self, offsetof(SpawnerMachine, model)), self);
  const double pulse = kSpawnerLightMax();
  const double r0 = core::kNextRandomFloat(c, self);
  // Light 0 starts at (1 + r) x the maximum, the others at their own start value plus r x the
  // maximum. With a maximum of 40, starts of 10, 20 and 30 and every r at 0.5, the lights begin at
  // 60, 30, 40 and 50 and so pulse out of step.
  Spawner(self).lightPulse[0] = float(fpu::Round(c, fpu::Round(c, 1.0 + r0) * pulse));
  const float starts[3] = {kSpawnerLightStart1(), kSpawnerLightStart2(), kSpawnerLightStart3()};
  for (uint32_t k = 1; k < 4; ++k) {
    const double r = core::kNextRandomFloat(c, self);
    Spawner(self).lightPulse[k] = float(fpu::Round(c, double(starts[k - 1]) + fpu::Round(c, r * pulse)));
  }
  Spawner(self).jetLength = 0;
  core::kEnterListState10(c, self);
  SpawnerPlay(c, self, kSpawnerIdle, kSpawnerBlend(), 1);
  // Puts spark k on node 8k and aims it at 8k + 1, so the three start at nodes 0, 8 and 16.
  // MoveSparks relies on position, target, targetNode and step agreeing from the first update on.
  for (int32_t k = 0; k < 3; ++k) {
    const math::Vec3f first = SpawnerNode(c, self, 8 * k);
    const math::Vec3f next = SpawnerNode(c, self, 8 * k + 1);
    SparkMover& s = Spawner(self).sparks[k];
    s.firstNode = 8 * k;
    s.position = first;
    s.target = next;
    s.targetNode = 8 * k + 1;
    SpawnerAimSpark(c, s, Spawner(self).sparkSegmentFrames);
  }
  return self;
}
GUEST_ROUTINE(kSpawnerConstructAt, SpawnerMachine::Construct, Thiscall);

// Puts the machine's own table back, then takes things down in reverse order of their place in the
// object: model holder, child links, base. The base goes last because the other two live inside
// the object.
void SpawnerMachine::Destroy(X86Context& c, uint32_t self) {
  Spawner(self).base.base.vtable = SpawnerMachineVtable();
  world::kAnimatedPartHolderDestroy(c, SpawnerField(self, offsetof(SpawnerMachine, model)));
  math::kReleaseLinks(c, SpawnerField(self, offsetof(SpawnerMachine, children)));
  world::kWorldObjectDestroy(c, self);
}
GUEST_ROUTINE(kSpawnerDestroyAt, SpawnerMachine::Destroy, Thiscall);

// Bit 0 of flags asks for the memory to be freed as well. The returned address is then only a
// value and must not be read through.
uint32_t SpawnerMachine::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kSpawnerDeletingDestructorAt, SpawnerMachine::DeletingDestructor, Thiscall);

// Runs in a fixed order: animation, defeat check, one state step, effects. The normal cycle is
// state 0, 2, 1 and back to 0. With an 8 second countdown at 60 frames per second and room for a
// child it takes 480 + 1 + 120 + 1 + 250 = 852 updates.
void SpawnerMachine::UpdateFrame(X86Context& c, uint32_t self) {
  {
    guest::StackFrame frame(c);
    auto step = frame.New<world::MotionStep>();
    step->object = self;
    step->scale = kSpawnUnit();
    members::kAnimatedPartUpdate(c, members::kGetAnimatedPart(c, SpawnerField(self, offsetof(SpawnerMachine, model))), step.address, 1.0f);
  }
  // Checked ahead of the switch on every update, so defeat overrides whatever state the machine
  // was in. While the bit stays set, stateFrames is held at 1 and the effects stay off.
  if ((uint32_t(core::kGetStateMask(c, self)) & kSpawnDefeated) != 0) {
    Spawner(self).state = 3;
    Spawner(self).stateFrames = 0;
    Spawner(self).effectsOn = 0;
  }
  // Counts before the state runs, so a state that was entered with zero sees 1 on its first
  // update. The exact frame tests in Spawn and CoolDown depend on this single step per update.
  Spawner(self).stateFrames += 1;
  switch (Spawner(self).state) {
    case 0: Countdown(c, self); break;
    case 1: CoolDown(c, self); break;
    case 2: Spawn(c, self); break;
    case 3: ReleaseDefeated(c, self); break;
    default: break;
  }
  // A defeated machine stops here: no sparkles, sparks, jet or nozzles. Draw does not look at this
  // flag, so its lights keep pulsing.
  if (!Spawner(self).effectsOn) return;
  {
    guest::StackFrame frame(c);
    auto dir = frame.New<math::Vec3f>();
    auto unit = frame.New<math::Vec3f>();
    auto point = frame.New<math::Vec3f>();
    auto velocity = frame.New<math::Vec3f>();
    const int32_t count = kSpawnerSparkleCount();
    for (int32_t i = 0; i < count; ++i) {
      // One random speed per sparkle, used below only to set how far from the machine it appears,
      // not how fast it moves.
      const float speed = float(fpu::Round(c, core::kNextRandomFloat(c, self) * kSpawnerSparkleSpeed()));
      // Scaling and then taking 1 away centres the draw on zero: with a scale of 2, a draw of 0.25
      // becomes -0.5 and one of 0.75 becomes 0.5.
      const double scale = kSpawnerRandomScale();
      const double rx = camera::kRandomFloat(c);
      const double ry = camera::kRandomFloat(c);
      const double rz = camera::kRandomFloat(c);
      *dir = {float(fpu::Round(c, fpu::Round(c, rx * scale) - 1.0)), float(fpu::Round(c, fpu::Round(c, ry * scale) - 1.0)),
              float(fpu::Round(c, fpu::Round(c, rz * scale) - 1.0))};
      math::kVec3fNormalize(c, dir.address, unit.address);
      const math::Vec3f p = Spawner(self).base.base.position;
      const math::Vec3f d = *unit;
      // The start point is position + direction x speed x spread. With direction (1, 0, 0), speed
      // 2 and spread 10, the sparkle appears 20 units along x.
      const double spread = kSpawnerSparkleSpread();
      *point = {float(fpu::Round(c, double(p.x) + fpu::Round(c, fpu::Round(c, double(d.x) * speed) * spread))),
                float(fpu::Round(c, double(p.y) + fpu::Round(c, fpu::Round(c, double(d.y) * speed) * spread))),
                float(fpu::Round(c, double(p.z) + fpu::Round(c, fpu::Round(c, double(d.z) * speed) * spread)))};
      const double lift = core::kNextRandomFloat(c, self);
      core::kRandomPointInUnitSphere(c, self, velocity.address);
      // The random velocity gets an extra random amount on z only, after the sphere routine has
      // filled in all three parts.
      velocity->z = float(fpu::Round(c, double(velocity->z) + lift));
      script::kEmit(c, kSpawnerSparkleDef, point.address, velocity.address, 0.0f);
    }
  }
  MoveSparks(c, self);
  if (SpawnerChance(c, kSpawnJetChance)) EmitJet(c, self);
  // nozzlesOn is tested first, so no random number is drawn for the nozzles while they are off.
  // The jet's roll above is made even when jetLength is zero.
  if (Spawner(self).nozzlesOn && SpawnerChance(c, kSpawnNozzleChance)) EmitNozzles(c, self);
}
GUEST_ROUTINE(kSpawnerUpdateFrameAt, SpawnerMachine::UpdateFrame, Thiscall);

// Turns the seconds into whole frames, cutting off any fraction: 8 x 60 gives 480. A product below
// 2 ends the countdown on the first update, because stateFrames is already 1 by then.
void SpawnerMachine::Countdown(X86Context& c, uint32_t self) {
  const double frames = fpu::Round(c, double(Spawner(self).countdownSeconds) * kSpawnerCountdownRate());
  if (Spawner(self).stateFrames >= fpu::Truncate(frames)) {
    Spawner(self).stateFrames = 0;
    Spawner(self).state = 2;
  }
}
GUEST_ROUTINE(kSpawnerCountdownAt, SpawnerMachine::Countdown, Thiscall);

// Waits out the first part of the closing, plays the closing animation from frame 180 and returns
// to the countdown at 250. Both tests are for equality and stateFrames grows by one per update, so
// each step runs once per closing.
void SpawnerMachine::CoolDown(X86Context& c, uint32_t self) {
  if (Spawner(self).stateFrames == kSpawnClosingAnimFrame) {
    SpawnerPlay(c, self, kSpawnerClosing, kSpawnerBlend(), 4);
    SpawnerJetFade = 1;
    // The jet already loses a segment on the frame that sets the flag, and the branch below takes
    // one on each later frame. Frames 180 to 250 make 71 steps for a machine closing alone.
    Spawner(self).jetLength -= 1;
  } else if (SpawnerJetFade.Get() != 0) {
    Spawner(self).jetLength -= 1;
  }
  if (Spawner(self).stateFrames == kSpawnClosedFrame) {
    SpawnerPlay(c, self, kSpawnerIdle, 0.0f, 3);
    Spawner(self).state = 0;
    Spawner(self).stateFrames = 0;
    SpawnerJetFade = 0;
    // Set to zero outright, since the steps can carry the length past it: 70 segments grown less
    // 71 gives -1. EmitJet's loop draws nothing for a negative length.
    Spawner(self).jetLength = 0;
  }
}
GUEST_ROUTINE(kSpawnerCoolDownAt, SpawnerMachine::CoolDown, Thiscall);

// Moves through waiting, opening and spawning, with one of the three flags set at a time. The
// branches exclude each other, so every change of flag takes effect on the next update.
void SpawnerMachine::Spawn(X86Context& c, uint32_t self) {
  if (Spawner(self).waiting) {
    // Tidied before the comparison so that children defeated since the last look free their places
    // at once. A full machine repeats this on each update for as long as it waits.
    SpawnerTidyChildren(c, self);
    if (Spawner(self).alive < Spawner(self).maxAlive) {
      Spawner(self).waiting = 0;
      Spawner(self).opening = 1;
      // The time spent waiting has been counted too, so the opening's frame numbers need a fresh
      // start here.
      Spawner(self).stateFrames = 0;
      // Reaches a spark only when it next aims at a node; until then it keeps the step it has. At
      // 6 frames per segment in place of 20, the sparks run over three times as fast.
      Spawner(self).sparkSegmentFrames = kSpawnerOpeningSparkTime();
    }
  } else if (Spawner(self).opening) {
    // Stands before the frame 50 test, so the frame that sets the flag adds nothing. A machine
    // opening alone grows from frame 51 to 120, which makes 70 segments.
    if (SpawnerJetGrow.Get() != 0) Spawner(self).jetLength += 1;
    if (Spawner(self).stateFrames == kSpawnOpeningAnimFrame) {
      SpawnerPlay(c, self, kSpawnerOpening, kSpawnerBlend(), 4);
      SpawnerJetGrow = 1;
      Spawner(self).nozzlesOn = 1;
    }
    if (Spawner(self).stateFrames == kSpawnOpenedFrame) {
      SpawnerPlay(c, self, kSpawnerOpened, 0.0f, 3);
      Spawner(self).opening = 0;
      Spawner(self).spawning = 1;
      Spawner(self).nozzlesOn = 0;
      SpawnerJetGrow = 0;
    }
  } else if (Spawner(self).spawning) {
    const math::Vec3f p = Spawner(self).base.base.position;
    const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading)) + kSpawnHeadingTurn;
    const uint32_t child = kSpawnInvokeEventHook(c, kSpawnerChildType, p.x, p.y, p.z, heading, 0);
    // A failed spawn skips only the child's setup. The machine still closes and counts down again,
    // with alive and spawned unchanged, and tries once more in the next cycle.
    if (child != 0) {
      CharChangeMask(c, child, 0, 0, kSpawnChildHigh, 0);
      const math::Vec3f q = Spawner(self).base.base.position;
      audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "characters", kSpawnerPack, kSpawnerItems + 32 * kSpawnerSpawnSound),
                                 q.x, q.y, q.z, 1.0f);
      components::kAttachTypedComponentI(c, child, kSpawnerChildComponentValue());
      // Puts the child on the children list, which is where SpawnerTidyChildren later finds it.
      // Without this link its defeat would never lower alive, and the machine would run out of
      // room.
      core::kLinkPair(c, SpawnerField(self, offsetof(SpawnerMachine, children)),
                     self + uint32_t(offsetof(core::GameObject, referrers)), child);
      kCharacterStartNamedScript(c, child, kSpawnerChildScript);
      CharChangeMask(c, child, kSpawnChildPending, 0, 0, 0);
      // The child's AI setting is left out: where the spawned class keeps it is not known.
      core::GameObject& g = memory::Ref<core::GameObject>(child);
      // Keeps the two lowest bits, sets 0x40 and clears all the others: 0xFF becomes 0x43.
      g.flags70 = uint8_t((g.flags70 & 3) | kSpawnChildFlag);
      Spawner(self).alive += 1;
      Spawner(self).spawned += 1;
    }
    Spawner(self).spawning = 0;
    Spawner(self).waiting = 1;
    Spawner(self).state = 1;
    Spawner(self).stateFrames = 0;
    Spawner(self).sparkSegmentFrames = kSpawnerIdleSparkTime();
  }
}
GUEST_ROUTINE(kSpawnerSpawnAt, SpawnerMachine::Spawn, Thiscall);

// Keeps freeing the nodes of defeated children after the machine's own defeat, but only when the
// clock reaches its interval, not on each update. It never changes the state.
void SpawnerMachine::ReleaseDefeated(X86Context& c, uint32_t self) {
  if (kIsClockOnInterval(c, 1.0f)) SpawnerTidyChildren(c, self);
}
GUEST_ROUTINE(kSpawnerReleaseDefeatedAt, SpawnerMachine::ReleaseDefeated, Thiscall);

// Moves each spark by its fixed step and aims it afresh once it is within the tolerance on all
// three axes. The target is the node's position at the time of aiming and is not followed in
// between.
void SpawnerMachine::MoveSparks(X86Context& c, uint32_t self) {
  for (uint32_t k = 0; k < 3; ++k) {
    {
      SparkMover& s = Spawner(self).sparks[k];
      s.position = {float(fpu::Round(c, double(s.position.x) + s.step.x)),
                    float(fpu::Round(c, double(s.position.y) + s.step.y)),
                    float(fpu::Round(c, double(s.position.z) + s.step.z))};
    }
    // A copy taken after the move, so the arrival test and the choice of node work on one set of
    // values while the fields are rewritten.
    const SparkMover now = Spawner(self).sparks[k];
    const double tol = kSpawnerSparkTolerance();
    if (std::fabs(fpu::Round(c, double(now.target.x) - now.position.x)) < tol &&
        std::fabs(fpu::Round(c, double(now.target.y) - now.position.y)) < tol &&
        std::fabs(fpu::Round(c, double(now.target.z) - now.position.z)) < tol) {
      // At the last of its eight nodes a spark jumps back to the first instead of travelling
      // there. The spark starting at node 8 runs to 15, is put back on 8 and aims at 9.
      if (now.targetNode == now.firstNode + 7) {
        const math::Vec3f first = SpawnerNode(c, self, now.firstNode);
        Spawner(self).sparks[k].position = first;
        Spawner(self).sparks[k].targetNode = now.firstNode + 1;
      } else {
        // The position is not snapped to the node. The new step is worked out from where the spark
        // really is, so the small arrival error does not build up.
        Spawner(self).sparks[k].targetNode = now.targetNode + 1;
      }
      // Must follow the change of targetNode, and the step must follow the new target, since each
      // is worked out from the one before.
      const math::Vec3f target = SpawnerNode(c, self, Spawner(self).sparks[k].targetNode);
      Spawner(self).sparks[k].target = target;
      SpawnerAimSpark(c, Spawner(self).sparks[k], Spawner(self).sparkSegmentFrames);
    }
    const math::Vec3f p = Spawner(self).sparks[k].position;
    audio::kQueueSprite(c, p.x, p.y, p.z, kSpawnerSparkSpriteA(), kSpawnerSparkSpriteSize(), 255, 255, 255, 200,
                      SpawnerSparkSprite.Get(), 0, 2);
    script::kEmit(c, kSpawnerSparkDef,
               SpawnerField(self, offsetof(SpawnerMachine, sparks) + k * sizeof(SparkMover) + offsetof(SparkMover, position)),
               kNpcZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kSpawnerMoveSparksAt, SpawnerMachine::MoveSparks, Thiscall);

// Lays a row of jetLength emission points beside the machine. The directions to nodes 0 and 8,
// flattened to x and y, give the axes: away points opposite node 0, along points towards node 8.
void SpawnerMachine::EmitJet(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto flat = frame.New<math::Vec3f>();
  auto away = frame.New<math::Vec3f>();
  auto along = frame.New<math::Vec3f>();
  auto start = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  const math::Vec3f a = SpawnerNode(c, self, 0);
  const math::Vec3f b = SpawnerNode(c, self, 8);
  const math::Vec3f p = Spawner(self).base.base.position;
  *flat = {float(fpu::Round(c, double(a.x) - p.x)), float(fpu::Round(c, double(a.y) - p.y)), 0.0f};
  math::kVec3fNormalize(c, flat.address, away.address);
  *away = {-away->x, -away->y, -away->z};
  *flat = {float(fpu::Round(c, double(b.x) - p.x)), float(fpu::Round(c, double(b.y) - p.y)), 0.0f};
  math::kVec3fNormalize(c, flat.address, along.address);
  // With the machine at the origin, along (1, 0, 0), away (0, 1, 0), offset 20 and height 15, the
  // row starts at (20, 20, 15). A spacing of 5 puts the next point at (15, 20, 15).
  const double off = kSpawnerJetOffset(), height = kSpawnerJetHeight();
  *start = {float(fpu::Round(c, fpu::Round(c, double(p.x) + fpu::Round(c, along->x * off)) + fpu::Round(c, away->x * off))),
            float(fpu::Round(c, fpu::Round(c, double(p.y) + fpu::Round(c, along->y * off)) + fpu::Round(c, away->y * off))),
            float(fpu::Round(c, fpu::Round(c, fpu::Round(c, double(p.z) + fpu::Round(c, along->z * off)) +
                                                  fpu::Round(c, away->z * off)) +
                                    height))};
  const double spacing = kSpawnerJetSpacing();
  // Each segment emits both templates from the same point with the same random speed, so 70
  // segments make 140 emissions in one call.
  for (int32_t i = 0; i < Spawner(self).jetLength; ++i) {
    const double r = fpu::Round(c, core::kNextRandomFloat(c, self) * kSpawnerJetSpeed());
    *velocity = {float(fpu::Round(c, away->x * r)), float(fpu::Round(c, away->y * r)), 0.0f};
    script::kEmit(c, kSpawnerJetDefs[0], start.address, velocity.address, 0.0f);
    // Changed between the two emissions: the first template leaves level, the second also rises,
    // with the jet's height reused as its upward speed.
    velocity->z = float(height);
    script::kEmit(c, kSpawnerJetDefs[1], start.address, velocity.address, 0.0f);
    *start = {float(fpu::Round(c, double(start->x) - fpu::Round(c, along->x * spacing))),
              float(fpu::Round(c, double(start->y) - fpu::Round(c, along->y * spacing))),
              float(fpu::Round(c, double(start->z) - fpu::Round(c, along->z * spacing)))};
  }
}
GUEST_ROUTINE(kSpawnerEmitJetAt, SpawnerMachine::EmitJet, Thiscall);

void SpawnerMachine::EmitNozzles(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto a30 = frame.New<math::Vec3f>();
  auto b30 = frame.New<math::Vec3f>();
  auto a31 = frame.New<math::Vec3f>();
  auto b31 = frame.New<math::Vec3f>();
  // Gives two vectors per node. The first is used as the point of emission, the second, once
  // scaled, as the velocity.
  components::kGetNodeWorldPoints(c, self, kSpawnNozzleNodes[0], a30.address, b30.address);
  components::kGetNodeWorldPoints(c, self, kSpawnNozzleNodes[1], a31.address, b31.address);
  const double k = kSpawnerNozzleSpeed();
  // The loop variable is a copy of the handle, not of the vector, so the scaling lands in the
  // guest memory that the emissions below read.
  for (auto b : {b30, b31}) *b = {float(fpu::Round(c, b->x * k)), float(fpu::Round(c, b->y * k)), float(fpu::Round(c, b->z * k))};
  script::kEmit(c, kSpawnerNozzleDef, a30.address, b30.address, 0.0f);
  script::kEmit(c, kSpawnerNozzleDef, a31.address, b31.address, 0.0f);
}
GUEST_ROUTINE(kSpawnerEmitNozzlesAt, SpawnerMachine::EmitNozzles, Thiscall);

void SpawnerMachine::Draw(X86Context& c, uint32_t self) {
  const uint32_t matrix = SpawnerField(self, offsetof(SpawnerMachine, worldMatrix));
  // Refreshes the matrix kept in the object, whose address then goes to the draw call below.
  components::kGetAttachedWorldMatrix(c, self, matrix);
  const uint32_t render = CharMember(c, self, kCharSlotRender);
  const uint64_t mask = CharSlot<uint64_t(uint32_t)>(c, render, kSpawnRenderMask);
  const uint32_t second = CharMember(c, render, kSpawnRenderSecond);
  const uint32_t model = CharMember(c, render, kSpawnRenderModel);
  const math::Vec3f p = Spawner(self).base.base.position;
  // The 64-bit part mask is handed over as two words, the low one first.
  core::kDrawModel(c, model, second, p.x, p.y, p.z, 0, matrix, SpawnerPlayer(c, self), uint32_t(mask),
                  uint32_t(mask >> 32));
  guest::StackFrame frame(c);
  auto a = frame.New<math::Vec3f>();
  auto b = frame.New<math::Vec3f>();
  for (int32_t k = 0; k < 4; ++k) {
    components::kGetNodeWorldPoints(c, self, kSpawnLightNode + k, a.address, b.address);
    // The light sits at the sum of the node's two vectors, so the second one is an offset from the
    // first.
    const float x = float(fpu::Round(c, double(a->x) + b->x));
    const float y = float(fpu::Round(c, double(a->y) + b->y));
    const float z = float(fpu::Round(c, double(a->z) + b->z));
    float v = Spawner(self).lightPulse[k];
    // Lowers the pulse by one step per draw and jumps back to the maximum once it is at or below
    // the floor. With 40, 8 and 2 it runs 40, 38 and so on to 8, then 40 again: 17 draws. The pace
    // therefore follows the number of draws, not of updates.
    v = kSpawnerLightFloor() >= v ? kSpawnerLightMax() : float(fpu::Round(c, double(v) - kSpawnerLightStep()));
    Spawner(self).lightPulse[k] = v;
    // The pulsing value goes where MoveSparks passes its sprite size, so the red sprite shrinks
    // and jumps back, while the second sprite stays at the maximum.
    audio::kQueueSprite(c, x, y, z, kSpawnerLightSize(), v, 255, 0, 0, 146, SpawnerGlowSprite.Get(), 0, 2);
    audio::kQueueSprite(c, x, y, z, kSpawnerLightSize(), kSpawnerLightMax(), 239, 250, 81, 146, SpawnerSparkSprite.Get(),
                      0, 2);
  }
}
GUEST_ROUTINE(kSpawnerDrawAt, SpawnerMachine::Draw, Thiscall);

}  // namespace characters
