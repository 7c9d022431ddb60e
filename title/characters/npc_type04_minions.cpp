// NpcType04's minion call (state 10): it stands still inside a barrier of particle arcs, calls
// up four minions in front of it, lets them loose and leaves the state once all are defeated.

#include "title/characters/npc_type04.h"
#include "title/characters/npc_type04_calls.h"
#include "title/core/link_pairs.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;

// Runs the minion call from entry to exit. EnterState10 saves two of the character's values,
// overrides them, starts a looping sound and marks the character as held; RunState10 then works
// from the spawn frame, calling up the group, drawing rings round the arrival points, setting the
// minions on the players and checking whether any still stand. The arrival points are kept in a
// global array that the spawn fills and the sounds and rings read later. The barrier and the node
// effect are drawn on each call, and the branch that finds no minion standing undoes what the
// entry set.
constexpr guest::Entry<0x34C26, Cdecl, void(uint32_t owner, uint32_t flag)> kN4AttachStateBitComponentB;

constexpr uint32_t kN4MinionPoints = 0x4542B8;
// The points take 4 * 12 = 48 bytes from 0x4542B8 and end at 0x4542E8, where kN4NodeTemplate
// begins, so a larger count would write over that template.
constexpr uint32_t kN4MinionCount = 4;
constexpr guest::ImageConstant<int32_t, 0x1E6758> kN4MinionSpawnFrame;
constexpr uint32_t kN4MinionType = 0x1C8A34;
constexpr uint32_t kN4MinionScript = 0x1B70F8;
constexpr uint32_t kN4MinionsScriptCall = 0x1C89F8;
constexpr uint32_t kN4MinionsScriptIdle = 0x1C7E50;
constexpr uint32_t kN4MinionsScriptDone = 0x1C8944;
constexpr uint32_t kN4MinionsPack = 0x1C891C;
constexpr uint32_t kN4LoopItem = 0x1C89E4;
constexpr uint32_t kN4SpawnSoundItem = 0x1C8A20;
constexpr uint32_t kN4DoneSoundItem = 0x1C8A0C;
constexpr uint32_t kN4RingA = 0x454340, kN4RingB = 0x4543F0, kN4RingSpark = 0x454398;
constexpr uint32_t kN4BarrierTemplate = 0x4544A0;
constexpr uint32_t kN4NodeTemplate = 0x4542E8;
constexpr uint32_t kN4MinionFlags = 70;
constexpr uint32_t kN4BarrierParticles = 10;

math::Vec3f& N4MinionPoint(uint32_t i) { return memory::Ref<math::Vec3f>(kN4MinionPoints + 12 * i); }
void N4PlayAt(X86Context& c, uint32_t item, const math::Vec3f& p) {
  const uint32_t sound = core::FindExpectedSample(c, "characters", kN4MinionsPack, item);
  audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
}
// The minions of the character's link list, latest first.
template <class F>
void N4ForEachMinion(uint32_t self, F&& fn) {
  for (uint32_t node = N4(self).minionLinks; node != 0;) {
    const core::LinkNode& n = memory::Ref<core::LinkNode>(node);
    // Read before the callback runs, so the walk can go on even if the callback changes the node.
    const uint32_t next = n.next.address;
    fn(n.value);
    node = next;
  }
}

// Picks a point in front of the character, moves it to a free spot if needed, stores it for the
// later effects and then creates and prepares the minion there.
void N4SpawnMinion(X86Context& c, uint32_t self, uint32_t i, float lift) {
  const N4Math m{c};
  guest::StackFrame frame(c);
  // The first draw becomes y and the second x, so swapping these lines would change the positions
  // that a given random sequence yields.
  const float r1 = float(core::kNextRandomFloat(c, self));
  const float r2 = float(core::kNextRandomFloat(c, self));
  math::Vec3f v = {r2, r1, lift};
  auto f = frame.New<math::Vec3f>();
  camera::kDirectionFromAngle16(c, self, f.address);
  const math::Vec3f fv = *f;
  // A negative dot product with the facing means the offset points behind the character, so x and
  // y are turned round. Facing (-1, 0) with an offset of (0.6, 0.3) gives -0.6, and the offset
  // becomes (-0.6, -0.3).
  if (m.R(m.R(m.R(double(fv.x) * r2) + m.R(double(fv.y) * r1)) + m.R(double(fv.z) * N3F<0x1B3D48>())) < 0.0f) {
    v.x = m.R(double(v.x) * N3F<0x1B47FC>());
    v.y = m.R(double(v.y) * N3F<0x1B47FC>());
  }
  auto vn = frame.New<math::Vec3f>();
  auto copy = frame.New<math::Vec3f>();
  *vn = v;
  math::kVec3fNormalize(c, vn.address, copy.address);
  const double s = N3F<0x1B4B1C>(), k = N3F<0x1B58D8>();
  // The normalised part gives a fixed distance and the part from the unnormalised vector varies
  // it, so the minions do not all stand on one circle. The second part has no height.
  const math::Vec3f u = {m.R(vn->x * s), m.R(vn->y * s), m.R(vn->z * s)};
  const math::Vec3f j = {m.R(v.x * k), m.R(v.y * k), 0.0f};
  camera::kDirectionFromAngle16(c, self, f.address);
  const math::Vec3f d = *f;
  const math::Vec3f p = N3Position(c, self);
  const math::Vec3f at = {m.R(m.R(m.R(double(p.x) + d.x) + u.x) + j.x), m.R(m.R(m.R(double(p.y) + d.y) + u.y) + j.y),
                          m.R(m.R(m.R(double(p.z) + d.z) + u.z) + j.z)};
  N4MinionPoint(i) = at;
  auto result = frame.New<math::Vec3f>();
  auto hit = frame.New<uint32_t>();
  *result = {};
  *hit = 0;
  core::kFindFreeSpotNear(c, result.address, at.x, at.y, at.z, 86, 24, hit.address, 0);
  // The result is used only if the search reports a hit; otherwise the first point stands.
  if (memory::Load8(hit.address) != 0) N4MinionPoint(i) = *result;
  const math::Vec3f q = N4MinionPoint(i);
  // The point is already stored, so the sounds and rings appear there even if no object comes
  // back.
  const uint32_t o = world::kWorldInvokeEventHook(c, kN4MinionType, q.x, q.y, q.z, 0, 0);
  // Without a hook there is no minion to set up.
  if (o == 0) return;
  const uint32_t render = CharMember(c, o, kCharSlotRender);
  const uint32_t colour = CharSlot<uint32_t(uint32_t)>(c, render, 9);
  // Forces the top byte to full and keeps the rest: 0x00123456 becomes 0xFF123456.
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, o, kCharSlotRender), 10, colour | 0xFF000000u);
  const uint32_t vital = CharMember(c, o, kCharSlotHealth);
  const double maximum = CharSlot<double(uint32_t)>(c, vital, 7);
  // Scaled from the minion's own maximum, so the start value follows whatever maximum the type
  // has.
  CharSlot<void(uint32_t, float)>(c, CharMember(c, o, kCharSlotHealth), 10, m.R(maximum * N3F<0x1B59A8>()));
  components::kAttachTypedComponentI(c, o, N3F<0x1B4790>());
  CharChangeMask(c, o, 0, 0, 0x800, 0);
  // Keeps the two lowest bits, sets 0x40 and clears the others: 0xFF becomes 0x43.
  memory::Store8(o + kN4MinionFlags, uint8_t((memory::Load8(o + kN4MinionFlags) & 3) | 0x40));
  // RunState10 finds the minions only through this list, both to release them and to learn when
  // they are defeated.
  core::kLinkPair(c, N4Field(self, N4(self).minionLinks), o + 32, o);
  CharacterStartNamedScript(c, o, kN4MinionScript);
  core::kEnterListState10(c, o);
}

}  // namespace

void NpcType04::EnterState10(X86Context& c, uint32_t self) {
  // Has to come before the next line, which overwrites the state being remembered.
  N4(self).previousState = N4(self).state;
  N4(self).state = 10;
  N4(self).stateFrames = 0;
  N4(self).glowRed = 0;
  N4(self).glowGreen = 191;
  N4(self).glowBlue = 0;
  N4(self).glowOn = 1;
  N4(self).minionsSpawned = 0;
  N4(self).holdInPlace = 1;
  CharacterStartNamedScript(c, self, kN4MinionsScriptCall);
  // Both values must be read before slots 4 and 6 replace them below; RunState10 writes them back
  // when the minions are defeated.
  N4(self).savedValueA = float(CharSlot<double(uint32_t)>(c, self, 5));
  N4(self).savedValueB = float(CharSlot<double(uint32_t)>(c, self, 7));
  CharSlot<void(uint32_t, float)>(c, self, 4, N3F<0x1B4B1C>());
  CharSlot<void(uint32_t, float)>(c, self, 6, N3F<0x1B4798>());
  N4(self).nextPlan = 2;
  SetStateMaskBit39(c, self, 1);
  const uint32_t item = core::FindExpectedSample(c, "characters", kN4MinionsPack, kN4LoopItem);
  const math::Vec3f p = N3Position(c, self);
  // Kept because the stop call at the end of the state needs it.
  N4(self).loopSound = audio::kPlaySoundAtAt6C759(c, item, p.x, p.y, p.z, 1.0f);
  script::kHoldSound(c, N4(self).loopSound);
}
GUEST_ROUTINE(0x1190AD, NpcType04::EnterState10, guest::Thiscall);

void NpcType04::RunState10(X86Context& c, uint32_t self) {
  const N4Math m{c};
  const int32_t n = N4(self).stateFrames;
  const int32_t spawnAt = kN4MinionSpawnFrame();
  // The flag and the exact frame together allow one group per entry into the state.
  if (N4(self).minionsSpawned == 0 && n == spawnAt) {
    const float lift = N3F<0x1C8A44>();
    for (uint32_t i = 0; i < kN4MinionCount; ++i) N4SpawnMinion(c, self, i, lift);
    N4(self).minionsSpawned = 1;
  }
  if (n == spawnAt) {
    for (uint32_t i = 0; i < kN4MinionCount; ++i) N4PlayAt(c, kN4SpawnSoundItem, N4MinionPoint(i));
  }
  // Lasts 31 frames, with both ends included.
  if (n >= spawnAt && n <= spawnAt + 30) {
    guest::StackFrame frame(c);
    auto ring = frame.New<math::Vec3f>();
    auto inner = frame.New<math::Vec3f>();
    auto d = frame.New<math::Vec3f>();
    // Steps through 44 angles, 0 to 64500. With four points that is 176 positions per frame, so a
    // 30 percent chance emits about 53 particles of each ring template and 1 percent about two
    // sparks.
    for (int32_t a = 0; a <= 0xFFFD; a += 1500) {
      *d = {float(math::kCosAngle16(c, a)), float(math::kSinAngle16(c, a)), 0.0f};
      for (uint32_t i = 0; i < kN4MinionCount; ++i) {
        const math::Vec3f q = N4MinionPoint(i);
        const math::Vec3f dv = *d;
        const double k = N3F<0x1B3E48>();
        *ring = {m.R(q.x + m.R(dv.x * k)), m.R(q.y + m.R(dv.y * k)), m.R(q.z + m.R(dv.z * k))};
        // The spark lies on the same ray as the ring particle but at a random share of its radius.
        const double ki = m.R(k * core::kNextRandomFloat(c, self));
        *inner = {m.R(q.x + m.R(dv.x * ki)), m.R(q.y + m.R(dv.y * ki)), m.R(q.z + m.R(dv.z * ki))};
        if (kCharPercentChance(c, 30) != 0) script::kEmit(c, kN4RingA, ring.address, kN3ZeroVector, 0.0f);
        if (kCharPercentChance(c, 30) != 0) script::kEmit(c, kN4RingB, ring.address, d.address, 0.0f);
        if (kCharPercentChance(c, 1) != 0) script::kEmit(c, kN4RingSpark, inner.address, kN3ZeroVector, 0.0f);
      }
    }
  }
  // Ten frames after the last ring the minions get their script and are sent against the players.
  if (n == spawnAt + 40 && N4(self).minionLinks != 0) {
    N4ForEachMinion(self, [&](uint32_t minion) {
      CharacterStartNamedScript(c, minion, kN4MinionsScriptIdle);
      CharacterEngagePlayer(c, minion, 3, 0);
    });
  }
  // The check starts once the rings are over and runs at clock intervals, not on each frame, so
  // the state can end a little after the last defeat.
  if (n > spawnAt + 30 && IsClockOnInterval(c, 1.0f)) {
    // Stays false for an empty list, so the state also ends if no minion could be created.
    bool alive = false;
    N4ForEachMinion(self, [&](uint32_t minion) {
      const uint32_t low = uint32_t(core::kGetStateMask(c, minion));
      if ((low & kStateOut) == 0) {
        alive = true;
      } else if ((low & 0x200000) == 0) {
        // Only for a defeated minion whose mask does not yet show bit 0x200000; the others are
        // left alone.
        kN4AttachStateBitComponentB(c, minion, 0);
      }
    });
    if (!alive) {
      script::kStopSound(c, N4(self).loopSound);
      N4(self).loopSound = -1;
      N4PlayAt(c, kN4DoneSoundItem, N3Position(c, self));
      // Done after the walk has finished, as the nodes must not be released while it still follows
      // them.
      math::kReleaseLinks(c, N4Field(self, N4(self).minionLinks));
      N4(self).stateFrames = 0;
      N4(self).previousState = 10;
      // State 3 is set by hand here without EnterState3, so this branch has to reset the frame
      // count and record the previous state itself.
      N4(self).state = 3;
      CharacterStartNamedScript(c, self, kN4MinionsScriptDone);
      N4(self).minionsSpawned = 0;
      N4(self).holdInPlace = 0;
      N4(self).glowOn = 0;
      // Gives back the values that EnterState10 saved, using the same slots that replaced them.
      CharSlot<void(uint32_t, float)>(c, self, 4, N4(self).savedValueA);
      CharSlot<void(uint32_t, float)>(c, self, 6, N4(self).savedValueB);
      SetStateMaskBit39(c, self, 0);
    }
  }
  {
    guest::StackFrame frame(c);
    auto point = frame.New<math::Vec3f>();
    // The same constant scales the normalised offset in N4SpawnMinion, which ties the barrier's
    // radius to the distance of the minions.
    const double s = N3F<0x1B4B1C>();
    for (uint32_t k = 0; k < 8; ++k) {
      const math::Vec3f p = N3Position(c, self);
      const NpcType04Sector sector = N4(self).sectors[k];
      const math::Vec3f a = {m.R(p.x + m.R(sector.start.x * s)), m.R(p.y + m.R(sector.start.y * s)),
                             m.R(p.z + m.R(sector.start.z * s))};
      const math::Vec3f b = {m.R(p.x + m.R(sector.end.x * s)), m.R(p.y + m.R(sector.end.y * s)),
                             m.R(p.z + m.R(sector.end.z * s))};
      const math::Vec3f dd = {m.R(double(b.x) - a.x), m.R(double(b.y) - a.y), m.R(double(b.z) - a.z)};
      // Ten particles on each of eight sides make 80 per frame. They lie on the straight line
      // between the end points, so the barrier is an octagon: the middle of a side is at about
      // 0.92 of the radius.
      for (uint32_t i = 0; i < kN4BarrierParticles; ++i) {
        const double t = float(core::kNextRandomFloat(c, self));
        *point = {m.R(a.x + m.R(dd.x * t)), m.R(a.y + m.R(dd.y * t)), m.R(a.z + m.R(dd.z * t))};
        // A random rise for each particle spreads the line into an upright wall.
        point->z = m.R(point->z + m.R(double(N3F<0x1C8914>()) * float(core::kNextRandomFloat(c, self))));
        script::kEmit(c, kN4BarrierTemplate, point.address, kN3ZeroVector, 0.0f);
      }
    }
  }
  {
    guest::StackFrame frame(c);
    auto p = frame.New<math::Vec3f>();
    auto v = frame.New<math::Vec3f>();
    *p = {};
    *v = {};
    components::kGetNodeWorldPoints(c, self, 0, p.address, v.address);
    const double k = N3F<0x1B4B34>();
    const math::Vec3f pv = *p, vv = *v;
    *p = {m.R(pv.x + m.R(vv.x * k)), m.R(pv.y + m.R(vv.y * k)), m.R(pv.z + m.R(vv.z * k))};
    script::kEmit(c, kN4NodeTemplate, p.address, kN3ZeroVector, 0.0f);
    auto zero = frame.New<math::Vec3f>();
    *zero = {};
    // Passes a zero vector through the motion slot that RunState9 uses to launch its object, which
    // keeps the character standing still; it is repeated on each call, including the one that
    // leaves the state.
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, CharMember(c, self, kN3SlotMotion), 4, self, zero.address);
  }
}
GUEST_ROUTINE(0x119199, NpcType04::RunState10, guest::Thiscall);

}  // namespace characters
