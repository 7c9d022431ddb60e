// Power 54's swarm: a world object made at the view whose members fly as a flock to the
// impact point, follow the swarm's target and attack it for the attack time, then fly back
// towards the view. Steering is worked out anew on even ticks only: spacing and alignment
// along a short chain of nearest neighbours, cohesion towards the flock's centre and a cruise
// term; on odd ticks only the state's own terms steer.

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_cues.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

constexpr guest::Entry<0xA39D0, guest::Cdecl, uint32_t(uint32_t out)> kSwarmRandomInSphere;
constexpr guest::Entry<0xA3A56, guest::Cdecl, void(uint32_t vector, float length)> kSwarmSetVectorLength;

// Tuning values are read from the guest image each time they are used, through the call operator,
// and are not fixed as literals. The tests depend on this: they plant their own values at these
// addresses.
constexpr guest::ImageConstant<float, 0x1B3D70> kSwarmOne;
constexpr guest::ImageConstant<float, 0x1B4A70> kSwarmLead;
constexpr guest::ImageConstant<float, 0x1B4F38> kSwarmSpread;
constexpr guest::ImageConstant<float, 0x1B59A0> kSwarmBusyRate;
constexpr guest::ImageConstant<float, 0x1B479C> kSwarmSecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4990> kSwarmHalf;
constexpr guest::ImageConstant<float, 0x1B4788> kSwarmWander;
constexpr guest::ImageConstant<float, 0x1B4A54> kSwarmArrive;
constexpr guest::ImageConstant<float, 0x1B4FF8> kSwarmAttackHeight;
constexpr guest::ImageConstant<float, 0x1B589C> kSwarmLeaveWander;
constexpr guest::ImageConstant<float, 0x1B4A58> kSwarmCruiseWander;
constexpr guest::ImageConstant<float, 0x1B671C> kSwarmDrawScale;
constexpr uint32_t kSwarmTrackRates = 0x1E3EC0;  // one per track
constexpr uint32_t kSwarmName = 0x1BE69C, kSwarmVtable = 0x1BE5EC;
constexpr uint32_t kSwarmPack = 0x1B598C, kSwarmModelA = 0x1B5984, kSwarmModelB = 0x1B5998, kSwarmTrackItem = 0x1B5978;
constexpr uint32_t kSwarmSoundName = 0x1BE6A8;
constexpr uint32_t kSwarmViewAt = 0x44668C;
// Three tracks of 40 bytes lie one after another, at +168, +208 and +248. Drawing picks a track
// with a literal k % 3, so a change to the track count has to be made there too.
constexpr uint32_t kSwarmMemberA = 120, kSwarmTracks = 168, kSwarmTrackSize = 40, kSwarmTrackCount = 3;
// The busy rate needs more than 14 members, so it sets in with the fifteenth. The leave ticks are
// the starting value of a member's countdown in state 2.
constexpr int32_t kSwarmBusyCount = 14, kSwarmLeaveTicks = 60;
// Parameters +88 .. +116 from the image.
constexpr uint32_t kSwarmParameterSources[] = {0x1B8410, 0x1B5918, 0x1B4A38, 0x1BE5E4, 0x1BE5E0, 0x1B4FF8, 0x1B58D8};

// Object slots.
constexpr uint32_t kSwarmPositionSlot = 1, kSwarmHeightSlot = 7, kSwarmRenderPartSlot = 38, kSwarmModelSlot = 1,
                   kSwarmPartSecondSlot = 3, kSwarmPartSectionsSlot = 5, kSwarmFollowSlot = 0,
                   kSwarmMemberAModelSlot = 2, kSwarmMemberASecondSlot = 4;

float SwarmF(uint32_t swarm, uint32_t at) { return memory::LoadF32(swarm + at); }
int32_t SwarmCount(uint32_t swarm) { return int32_t(memory::Load32(swarm + kSwarmCount)); }
uint32_t SwarmMember(uint32_t swarm, int32_t k) { return memory::Load32(swarm + kSwarmMembers + 4 * uint32_t(k)); }
// The reference points straight into guest memory, so what one member's step writes is already
// visible to the members stepped after it in the same update.
Power54SwarmMember& Member(uint32_t at) { return memory::Ref<Power54SwarmMember>(at); }
// Suits slots that take no argument besides the object and answer with 32 bits. The height slot
// answers with a float and the sections slot with 64 bits, so their callers spell out the call
// themselves.
uint32_t SwarmSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}

// Each component is computed in double, passed through fpu::Round and then narrowed to float. The
// vector helpers share this order; changing it can change the last bits of a position, and such
// differences build up from tick to tick.
Vec3f SwarmAdd(X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}
Vec3f SwarmSub(X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}
// The count must not be zero. The chain terms call this after finding a neighbour, with a chain
// length of at least 1, and cohesion averages a list that holds the member itself.
Vec3f SwarmMean(X86Context& c, const Vec3f& sum, int32_t n) {
  return {float(fpu::Round(c, double(sum.x) / n)), float(fpu::Round(c, double(sum.y) / n)),
          float(fpu::Round(c, double(sum.z) / n))};
}
Vec3f SwarmScale(X86Context& c, const Vec3f& a, double k) {
  return {float(fpu::Round(c, a.x * k)), float(fpu::Round(c, a.y * k)), float(fpu::Round(c, a.z * k))};
}
// Products and partial sums are rounded one by one, x and y first and then z. The root is returned
// as a double without a further rounding, so callers compare it at that precision and narrow it
// when they store it.
double SwarmLength(X86Context& c, const Vec3f& a) {
  const double d2 = fpu::Round(
      c, fpu::Round(c, fpu::Round(c, double(a.x) * a.x) + fpu::Round(c, double(a.y) * a.y)) + fpu::Round(c, double(a.z) * a.z));
  return std::sqrt(d2);
}
// A vector set to a length through the guest routine, in a guest local.
Vec3f SwarmWithLength(X86Context& c, const Vec3f& v, double length) {
  // The routine works on a guest address, so the vector is copied into a frame that lasts for this
  // call. A negative length turns the vector round, which the spacing term uses to push members
  // apart.
  guest::StackFrame frame(c);
  auto local = frame.New<Vec3f>();
  *local = v;
  kSwarmSetVectorLength(c, local.address, float(length));
  return *local;
}
Vec3f SwarmNormalized(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto local = frame.New<Vec3f>();
  // The routine also wants an address for its output. The result is taken from the first local,
  // which it normalises in place, and this second one is not read.
  auto copy = frame.New<Vec3f>();
  *local = v;
  math::kVec3fNormalize(c, local.address, copy.address);
  return *local;
}
template <class Draw>
Vec3f SwarmDraw(X86Context& c, const Draw& draw) {
  guest::StackFrame frame(c);
  auto v = frame.New<Vec3f>();
  draw(c, v.address);
  return *v;
}
// The unit length serves as the lower bound here. With bounds 1 and 4, a ratio of 0.6 becomes 1, 5
// becomes 4 and 2.5 stays as it is.
double SwarmClamp(double k, uint32_t swarm) {
  if (k < SwarmF(swarm, kSwarmUnitLength)) return SwarmF(swarm, kSwarmUnitLength);
  if (k > SwarmF(swarm, kSwarmUpperClamp)) return SwarmF(swarm, kSwarmUpperClamp);
  return k;
}
// The global generator, stepped inline: its 16-bit value.
uint32_t SwarmNextValue() {
  constexpr guest::Global<uint32_t, 0x2AFA28> state;
  // The product and sum wrap at 32 bits, which the generator relies on. Each call moves the shared
  // state on, so adding, dropping or reordering a draw changes every later value.
  state = state * 1664525u + 1013904223u;
  return uint32_t(state) >> 16;
}

// One more member at a random point around the start, heading the swarm's way. A member whose
// storage could not be had is not counted.
void SwarmAddMember(X86Context& c, uint32_t self) {
  // The slot bound is not checked here, so callers must make sure that the count is below
  // kSwarmSlots. The start, the direction and the count must already be stored, as the new member
  // is built from them.
  const uint32_t at = core::kAllocWithTagA(c, uint32_t(sizeof(Power54SwarmMember)));
  if (!at) return;
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  core::kRandomPointInUnitSphere(c, self, point.address);
  *point = SwarmAdd(c, memory::Ref<Vec3f>(self + kSwarmStart), SwarmScale(c, *point, kSwarmSpread()));
  *velocity = memory::Ref<Vec3f>(self + kSwarmDirection);
  // The member constructor is reached by its guest address, the same one under which
  // Power54SwarmMemberConstruct is registered below.
  constexpr guest::Entry<0xA3C34, guest::Thiscall, uint32_t(uint32_t self, uint32_t position, uint32_t velocity)>
      memberConstruct;
  memberConstruct(c, at, point.address, velocity.address);
  const int32_t count = SwarmCount(self);
  // The count doubles as the index of the first free slot. It is raised after the pointer is
  // stored, so the slots below it hold real members.
  memory::Store32(self + kSwarmMembers + 4 * uint32_t(count), at);
  memory::Store32(self + kSwarmCount, uint32_t(count + 1));
}

// The chain from the member's neighbour through each visited member's own neighbour.
template <class Take>
int32_t SwarmWalkChain(uint32_t member, uint32_t swarm, Take take) {
  // The limit also ends loops in the links. If members 0 and 1 are each other's nearest, a walk
  // from 0 with limit 2 visits 1 and then 0 itself, and stops there.
  const int32_t most = int32_t(memory::Load32(swarm + kSwarmChainLength));
  int32_t visited = 0;
  // Members are stepped in slot order, so links of members further down the list still come from
  // their last even tick, and a member added in this update has none yet.
  for (uint32_t n = Member(member).neighbour; n && visited < most; n = Member(n).neighbour) {
    take(n);
    ++visited;
  }
  return visited;
}

}  // namespace

uint32_t Power54SwarmMemberConstruct(uint32_t self, uint32_t position, uint32_t velocity) {
  Power54SwarmMember& m = Member(self);
  m.position = memory::Ref<Vec3f>(position);
  m.velocity = memory::Ref<Vec3f>(velocity);
  // State 0 is the flight to the goal. The zero timer matters as well, because arrival is accepted
  // only while the timer is still zero.
  m.state = 0;
  m.timer = 0;
  m.neighbour = 0;
  return self;
}
GUEST_ROUTINE(0xA3C34, Power54SwarmMemberConstruct, guest::Thiscall);

// Of equally near members the first in slot order wins; none nearer than the radius leaves the
// last distance as it was.
void Power54SwarmMemberFindNearest(X86Context& c, uint32_t self, uint32_t swarm) {
  // The old link is dropped first, so a member that has strayed from the flock ends with no
  // neighbour, and its spacing and alignment terms become zero.
  Member(self).neighbour = 0;
  const double radius = SwarmF(swarm, kSwarmNeighbourRadius);
  double best = radius;
  for (int32_t k = 0; k < SwarmCount(swarm); ++k) {
    const uint32_t other = SwarmMember(swarm, k);
    if (other == self) continue;
    const double d = SwarmLength(c, SwarmSub(c, Member(other).position, Member(self).position));
    // The strict comparison keeps the first of equals. As best starts at the radius, a member
    // exactly at that distance is not taken either: with radius 50, one at 50 is passed over and
    // one at 49.9 is accepted.
    if (d <= radius && d < best) {
      Member(self).nearest = float(d);
      best = d;
      Member(self).neighbour = other;
    }
  }
}
GUEST_ROUTINE(0xA3C5B, Power54SwarmMemberFindNearest, guest::Thiscall);

// Keeps the member at the spacing distance from its neighbours. The direction comes from the mean
// position of the chain, but the sign and strength come from the distance to the nearest member
// alone, so FindNearest must have run before. Without a neighbour the result is zero.
uint32_t Power54SwarmMemberChainSpacing(X86Context& c, uint32_t self, uint32_t out, uint32_t swarm) {
  Vec3f result = {0.0f, 0.0f, 0.0f};
  if (Member(self).neighbour) {
    Vec3f sum = {0.0f, 0.0f, 0.0f};
    const int32_t visited = SwarmWalkChain(self, swarm, [&](uint32_t n) { sum = SwarmAdd(c, sum, Member(n).position); });
    const Vec3f mean = SwarmMean(c, sum, visited);
    const Vec3f v = SwarmSub(c, mean, Member(self).position);
    const double near = Member(self).nearest, spacing = SwarmF(swarm, kSwarmSpacing);
    const double k = SwarmClamp(fpu::Round(c, near / spacing), swarm);
    // Nearer than the spacing gives a negative length, a push away from the chain; farther gives a
    // pull towards it. With spacing 5 and bounds 1 and 4, a distance of 3 gives 0.6, raised to 1,
    // so -1; a distance of 25 gives 5, lowered to 4; exactly 5 gives 0.
    const double length = near < spacing ? -k : near > spacing ? k : 0.0;
    result = SwarmWithLength(c, v, length);
  }
  memory::Ref<Vec3f>(out) = result;
  return out;
}
GUEST_ROUTINE(0xA3D04, Power54SwarmMemberChainSpacing, guest::Thiscall);

// Averages the velocities along the chain and keeps only the direction, at the unit length. Faster
// members weigh more in the average, since velocities are summed before the length is set. For
// example, a single neighbour flying at (0, 0, 7) yields (0, 0, 1) when the unit length is 1.
uint32_t Power54SwarmMemberChainAlignment(X86Context& c, uint32_t self, uint32_t out, uint32_t swarm) {
  Vec3f result = {0.0f, 0.0f, 0.0f};
  if (Member(self).neighbour) {
    Vec3f sum = {0.0f, 0.0f, 0.0f};
    const int32_t visited = SwarmWalkChain(self, swarm, [&](uint32_t n) { sum = SwarmAdd(c, sum, Member(n).velocity); });
    result = SwarmWithLength(c, SwarmMean(c, sum, visited), SwarmF(swarm, kSwarmUnitLength));
  }
  memory::Ref<Vec3f>(out) = result;
  return out;
}
GUEST_ROUTINE(0xA3E18, Power54SwarmMemberChainAlignment, guest::Thiscall);

// Takes the mean over the whole flock, the member itself included, so unlike the chain terms it
// ignores the neighbour radius and can draw a stray member back. Its length is fixed: distance
// from the centre does not make the pull stronger.
uint32_t Power54SwarmMemberFlockCohesion(X86Context& c, uint32_t self, uint32_t out, uint32_t swarm) {
  Vec3f sum = {0.0f, 0.0f, 0.0f};
  const int32_t count = SwarmCount(swarm);
  for (int32_t k = 0; k < count; ++k) sum = SwarmAdd(c, sum, Member(SwarmMember(swarm, k)).position);
  const Vec3f mean = SwarmMean(c, sum, count);
  memory::Ref<Vec3f>(out) =
      SwarmWithLength(c, SwarmSub(c, mean, Member(self).position), SwarmF(swarm, kSwarmUnitLength));
  return out;
}
GUEST_ROUTINE(0xA3EC6, Power54SwarmMemberFlockCohesion, guest::Thiscall);

uint32_t Power54SwarmMemberCruise(X86Context& c, uint32_t self, uint32_t out, uint32_t swarm) {
  // The absolute value makes the length depend on how far the speed is from the cruise speed,
  // whichever side it lies on. At exactly the cruise speed the ratio is 0, which the clamp raises
  // to the unit length, so the term does not vanish.
  const double k = SwarmClamp(
      std::fabs(fpu::Round(c, fpu::Round(c, double(Member(self).speed) - SwarmF(swarm, kSwarmCruiseSpeed)) /
                                  SwarmF(swarm, kSwarmMaxSpeed))),
      swarm);
  // The random offset is added to the velocity before the length is set, so it bends the direction
  // of the term and leaves its length at k.
  const Vec3f wander = SwarmScale(c, SwarmDraw(c, kSwarmRandomInSphere), kSwarmCruiseWander());
  memory::Ref<Vec3f>(out) = SwarmWithLength(c, SwarmAdd(c, Member(self).velocity, wander), k);
  return out;
}
GUEST_ROUTINE(0xA3F84, Power54SwarmMemberCruise, guest::Thiscall);

// Advances one member by a tick: gathers steering terms in s, lets the state add its own and
// possibly change, then limits the sum and applies it to the velocity. The position is left to the
// swarm's update, which moves the member by the new velocity and speed.
void Power54SwarmMemberFlockStep(X86Context& c, uint32_t self, uint32_t swarm) {
  const uint32_t tick = uint32_t(state::GameTick);
  Vec3f s = {0.0f, 0.0f, 0.0f};
  if (tick % 2 == 0) {
    // The search has to come before the terms, because spacing and alignment read the neighbour
    // and spacing also the nearest distance. One guest local takes each term in turn and is added
    // to s before the next call overwrites it.
    Power54SwarmMemberFindNearest(c, self, swarm);
    guest::StackFrame frame(c);
    auto term = frame.New<Vec3f>();
    Power54SwarmMemberChainSpacing(c, self, term.address, swarm);
    s = SwarmAdd(c, s, *term);
    Power54SwarmMemberChainAlignment(c, self, term.address, swarm);
    s = SwarmAdd(c, s, *term);
    Power54SwarmMemberFlockCohesion(c, self, term.address, swarm);
    s = SwarmAdd(c, s, *term);
    Power54SwarmMemberCruise(c, self, term.address, swarm);
    s = SwarmAdd(c, s, *term);
  }
  const uint32_t sound = core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, 2), kSwarmSoundName);
  const auto play = [&](float volume) {
    const Vec3f p = Member(self).position;
    audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, volume);
  };
  // The direction is a reference to the swarm's own field, so a write below reaches the other
  // members too. The goal is a copy and stays the same for this step.
  Vec3f& direction = memory::Ref<Vec3f>(swarm + kSwarmDirection);
  const Vec3f goal = memory::Ref<Vec3f>(swarm + kSwarmGoal);
  switch (Member(self).state) {
    case 0: {
      // Two draws thin out the sound. The first passes for one value in eight; only then is the
      // second made, giving a period of 5 to 24 ticks that the tick must divide by. A second value
      // of 45 gives 45 % 20 + 5 = 10, so tick 2000 plays and 2001 does not.
      if ((SwarmNextValue() & 7) == 0 && tick % (SwarmNextValue() % 20 + 5) == 0) play(1.0f);
      s = SwarmAdd(c, s, SwarmAdd(c, direction, SwarmScale(c, SwarmDraw(c, kSwarmRandomInSphere), kSwarmWander())));
      // Arrival stops the member and keeps the tick as the start of its attack. The steering
      // gathered so far is still applied after the switch, so the velocity does not remain zero
      // unless that sum is zero.
      if (SwarmLength(c, SwarmSub(c, goal, Member(self).position)) < kSwarmArrive() && Member(self).timer == 0) {
        Member(self).state = 1;
        Member(self).velocity = {0.0f, 0.0f, 0.0f};
        Member(self).timer = int32_t(tick);
      }
      break;
    }
    case 1: {
      if (SwarmNextValue() % 20 == 0 && tick % (SwarmNextValue() % 30 + 5) == 0) play(kSwarmHalf());
      // The subtraction is unsigned and the result is read as signed, so the elapsed time stays
      // right if the tick wraps. With arrival at 2001 and an attack time of 4, tick 2004 gives 3
      // and goes on, while 2005 gives 4 and leaves.
      if (int32_t(tick - uint32_t(Member(self).timer)) < int32_t(memory::Load32(swarm + kSwarmAttackTime))) {
        // The member steers for a point above the goal, raised in z alone, and with a normalised
        // pull, so the distance does not affect its strength.
        const Vec3f above = {goal.x, goal.y, float(fpu::Round(c, double(goal.z) + kSwarmAttackHeight()))};
        s = SwarmAdd(c, s, SwarmNormalized(c, SwarmSub(c, above, Member(self).position)));
      } else {
        Member(self).state = 2;
        // The way back is stored in the swarm, so it also steers members in state 0 or 2 from
        // their next step and becomes the starting velocity of new ones. It is not normalised:
        // from goal x 100 to start x 0 it is -100, and the steering limit below cuts it down.
        direction = SwarmSub(c, memory::Ref<Vec3f>(swarm + kSwarmStart), goal);
        // The timer changes its meaning here, from the tick of arrival to a countdown that state 2
        // lowers by one per step.
        Member(self).timer = kSwarmLeaveTicks;
      }
      break;
    }
    case 2: {
      if (SwarmNextValue() % 20 == 0 && tick % (SwarmNextValue() % 30 + 5) == 0) play(kSwarmHalf());
      Member(self).timer -= 1;
      s = SwarmAdd(c, s, direction);
      // On ticks divisible by 30 the random part is left out and the member steers by the flock
      // terms and the direction alone.
      if (tick % 30 != 0) s = SwarmAdd(c, s, SwarmScale(c, SwarmDraw(c, kRandomUnitDirection), kSwarmLeaveWander()));
      break;
    }
    default: break;
  }
  // The sum of all terms is limited, not each one, so a strong term takes up the share of the
  // weaker ones while the combined direction is kept.
  const double steer = SwarmF(swarm, kSwarmMaxSteer);
  if (SwarmLength(c, s) > steer) s = SwarmWithLength(c, s, steer);
  Member(self).velocity = SwarmAdd(c, Member(self).velocity, s);
  Member(self).speed = float(SwarmLength(c, Member(self).velocity));
  const float most = SwarmF(swarm, kSwarmMaxSpeed);
  // Velocity and speed are cut together so that the speed stays the length of the velocity. The
  // update scales the movement with the speed and the cruise term compares it on a later tick, so
  // both rely on this.
  if (Member(self).speed > most) {
    Member(self).velocity = SwarmWithLength(c, Member(self).velocity, most);
    Member(self).speed = most;
  }
}
GUEST_ROUTINE(0xA4689, Power54SwarmMemberFlockStep, guest::Thiscall);

uint32_t Power54SwarmConstruct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t target, uint32_t goal,
                               int32_t maximum, int32_t attack) {
  core::kGameObjectConstruct(c, self, kSwarmName, x, y, z, 0);
  // Stored after the base constructor, so that this class's table is the one in place for the slot
  // calls made later.
  memory::Store32(self, kSwarmVtable);
  mainloop::kMemberAConstruct(c, self + kSwarmMemberA);
  for (uint32_t k = 0; k < kSwarmTrackCount; ++k) animation::kAnimationPlayerConstruct(c, self + kSwarmTracks + kSwarmTrackSize * k);
  math::kInitFrom(c, self + kSwarmTarget, target);
  memory::Store32(self + kSwarmMaxCount, uint32_t(maximum));
  const Vec3f start = {x, y, z};
  memory::Ref<Vec3f>(self + kSwarmStart) = start;
  memory::Store32(self + kSwarmAttackTime, uint32_t(attack));
  memory::Ref<Vec3f>(self + kSwarmGoal) = memory::Ref<Vec3f>(goal);
  memory::Ref<Vec3f>(self + kSwarmDirection) = {0.0f, 0.0f, 0.0f};
  // A target takes precedence over the goal for the first heading. The goal field still holds the
  // point passed in until the first update replaces it with the target's position.
  const Vec3f toward = target ? memory::Ref<Vec3f>(SwarmSlot(c, target, kSwarmPositionSlot)) : memory::Ref<Vec3f>(goal);
  const Vec3f direction = SwarmNormalized(c, SwarmSub(c, toward, start));
  memory::Ref<Vec3f>(self + kSwarmDirection) = direction;
  {
    // The object is placed a little ahead of the start along the heading: start 0, direction (1,
    // 0, 0) and lead 2 give x = 2. The stored start is not moved, so members appear around it and
    // later fly back to it.
    guest::StackFrame frame(c);
    auto at = frame.New<Vec3f>();
    *at = SwarmAdd(c, start, SwarmScale(c, direction, kSwarmLead()));
    core::kSetPosition(c, self, at.address);
  }
  // All slots are cleared before members are added, because teardown hands every slot to the free
  // routine, used or not.
  for (uint32_t k = 0; k < kSwarmSlots; ++k) memory::Store32(self + kSwarmMembers + 4 * k, 0);
  memory::Store32(self + kSwarmCount, 0);
  SwarmAddMember(c, self);
  SwarmAddMember(c, self);
  // The seven values go into consecutive words from kSwarmMaxSpeed on, so the order of the source
  // table must match the order of those fields. They are copied as raw 32-bit words.
  for (uint32_t k = 0; k < 7; ++k) memory::Store32(self + kSwarmMaxSpeed + 4 * k, memory::Load32(kSwarmParameterSources[k]));
  memory::Store32(self + kSwarmChainLength, 2);
  const uint32_t memberA = self + kSwarmMemberA;
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(memberA, kSwarmMemberAModelSlot), memberA,
                                                           core::FindExpectedModel(c, "powers", kSwarmPack, kSwarmModelA));
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(memberA, kSwarmMemberASecondSlot),
                                                           memberA, core::FindExpectedPicture(c, "powers", kSwarmPack, kSwarmModelB));
  for (uint32_t k = 0; k < kSwarmTrackCount; ++k) {
    const uint32_t track = self + kSwarmTracks + kSwarmTrackSize * k;
    const uint32_t item = core::FindExpectedAnimation(c, "powers", kSwarmPack, kSwarmTrackItem);
    // The clear comes before the stores below, so it cannot undo them.
    animation::kAnimationPlayerClear(c, track);
    memory::StoreF32(track + 16, kSwarmOne());
    memory::StoreF32(track + 24, kSwarmOne());
    memory::Store16(track + 36, 0x1205);
    memory::Store32(track + 8, item);
    memory::Store8(track + 4, 1);
  }
  core::kSetStateMask(c, self, 0x200, 0);
  core::kMarkUnculled(c, self);
  core::kEnterListState10(c, self);
  return self;
}
GUEST_ROUTINE(0xA4286, Power54SwarmConstruct, guest::Thiscall);

void Power54SwarmUpdate(X86Context& c, uint32_t self) {
  // The count is read once, before the flock grows, so the animation rate and the growth test both
  // use the size at the start of the update.
  const int32_t count = SwarmCount(self);
  for (uint32_t k = 0; k < kSwarmTrackCount; ++k) {
    const float rate = count > kSwarmBusyCount ? kSwarmBusyRate() : memory::LoadF32(kSwarmTrackRates + 4 * k);
    animation::kAnimationPlayerUpdate(c, self + kSwarmTracks + kSwarmTrackSize * k, rate, 0, 0, 0);
  }
  // Growth stops at the slot count or the swarm's own maximum, whichever is lower: a maximum of 90
  // still ends at 50 members.
  if (count < int32_t(kSwarmSlots) && count < int32_t(memory::Load32(self + kSwarmMaxCount)) &&
      uint32_t(state::GameTick) % 2 == 0)
    SwarmAddMember(c, self);
  // The count is read again on each pass, so a member added just above takes its first step in
  // this same update.
  for (int32_t k = 0; k < SwarmCount(self); ++k) {
    const uint32_t m = SwarmMember(self, k);
    Power54SwarmMemberFlockStep(c, m, self);
    {
      // The follow slot gets the position from before the move, after the velocity has been
      // renewed. It receives a copy, so writing to that address does not move the member.
      guest::StackFrame frame(c);
      auto copy = frame.New<Vec3f>();
      *copy = Member(m).position;
      guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t)>(c, PowerObjectSlot(self, kSwarmFollowSlot), self,
                                                               copy.address);
    }
    // The velocity already has the speed as its length, and the step multiplies it by the speed
    // again. At speed 4 and a constant of 0.5, the member moves 4 * 4 * 0.5 = 8.
    const double step = fpu::Round(c, double(Member(m).speed) * kSwarmSecondsPerStep());
    Member(m).position = SwarmAdd(c, Member(m).position, SwarmScale(c, Member(m).velocity, step));
  }
  // The goal is renewed after the members have moved, so they steer by the target's place from the
  // previous update. With an empty handle the last goal stays.
  if (components::kObjectHandleDiffers(c, self + kSwarmTarget, 0)) {
    const uint32_t target = core::kObjectHandleGet(c, self + kSwarmTarget);
    Vec3f p = memory::Ref<Vec3f>(SwarmSlot(c, target, kSwarmPositionSlot));
    const double height = guest::CallAt<guest::Thiscall, float(uint32_t)>(
        c, PowerObjectSlot(target, kSwarmHeightSlot), target);
    // Aims at the middle of the target's height: a base at z 10 and a height of 4 give 12.
    p.z = float(fpu::Round(c, p.z + fpu::Round(c, kSwarmHalf() * height)));
    memory::Ref<Vec3f>(self + kSwarmGoal) = p;
  }
}
GUEST_ROUTINE(0xA5446, Power54SwarmUpdate, guest::Thiscall);

void Power54SwarmDraw(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // One buffer serves all members; it is filled anew before each draw call.
  const uint32_t m = frame.Alloc(48);
  for (int32_t k = 0; k < SwarmCount(self); ++k) {
    const Power54SwarmMember& member = Member(SwarmMember(self, k));
    // The velocity is negated, so the model is set up facing against its flight.
    math::kSetFromDirection(c, m, member.position.x, member.position.y, member.position.z, -member.velocity.x,
                           -member.velocity.y, -member.velocity.z, kSwarmDrawScale());
    const uint32_t part = SwarmSlot(c, self, kSwarmRenderPartSlot);
    const uint32_t model = SwarmSlot(c, part, kSwarmModelSlot);
    const uint32_t second = SwarmSlot(c, part, kSwarmPartSecondSlot);
    const uint64_t sections = guest::CallAt<guest::Thiscall, uint64_t(uint32_t)>(
        c, PowerObjectSlot(part, kSwarmPartSectionsSlot), part);
    // The 64-bit sections value is passed as two words, the low one first. Members 0, 3, 6 and so
    // on share the first track, which keeps neighbours in the list from moving in step.
    core::kDrawModel(c, model, second, 0.0f, 0.0f, 0.0f, 0, m, self + kSwarmTracks + kSwarmTrackSize * uint32_t(k % 3),
                    uint32_t(sections), uint32_t(sections >> 32));
  }
}
GUEST_ROUTINE(0xA3AFE, Power54SwarmDraw, guest::Thiscall);

void Power54SwarmDestroy(X86Context& c, uint32_t self) {
  // The table is set again so that slot calls during teardown resolve to this class. The rest is
  // undone in the reverse order of construction: target link, tracks from last to first, member A,
  // base.
  memory::Store32(self, kSwarmVtable);
  // Runs over every slot and not just the counted ones, so empty slots pass 0 to the free routine.
  for (uint32_t k = 0; k < kSwarmSlots; ++k) {
    core::kMemFreeUncounted(c, memory::Load32(self + kSwarmMembers + 4 * k));
    memory::Store32(self + kSwarmMembers + 4 * k, 0);
  }
  math::kReleaseLinks(c, self + kSwarmTarget);
  for (uint32_t k = kSwarmTrackCount; k-- > 0;) animation::kAnimationPlayerReset(c, self + kSwarmTracks + kSwarmTrackSize * k);
  mainloop::kMemberADestroy(c, self + kSwarmMemberA);
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xA53E7, Power54SwarmDestroy, guest::Thiscall);

uint32_t Power54SwarmDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Power54SwarmDestroy(c, self);
  // Bit 0 of the flags asks for the storage to be released as well. The address is returned either
  // way and must not be used after a release.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xA5767, Power54SwarmDeletingDestructor, guest::Thiscall);

}  // namespace powers
