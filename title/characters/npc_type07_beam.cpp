// NpcType07's beam: it leaves between the hands, grows segment by segment, turns left or right
// with a pull towards the nearest hero, hurts and shoves what it sweeps, fades once full and
// ends when the target changes, the ball field appears or the fade is complete. Its two rails
// are particle lines.

#include "title/characters/npc_type07.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/characters/summon_circle.h"
#include "title/components/damage_event.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<kCharacterPickPlayerTargetAt, Cdecl, void(uint32_t character, float range)> kN7BeamPickPlayerTarget;
// Holds the address of the level; it is loaded anew for each cast.
constexpr uint32_t kN7BeamLevelWord = 0x2AFD54;
constexpr uint32_t kN7BeamSessionPush = 12;

constexpr int32_t kN7BeamLeftHand = 19, kN7BeamRightHand = 9;
// Cap on beam entries in phase one; turn markers count towards it as well as visible segments.
constexpr int32_t kN7BeamPhaseOneLimit = 18;
constexpr uint32_t kN7BeamDamageableHigh = 0x8;  // state-mask bit 35
// kPositive turns towards the vector N7BSide gives for the current direction, kNegative towards
// its opposite.
enum class N7Turn { kStraight, kPositive, kNegative };

NpcType07& N7B(uint32_t self) { return memory::Ref<NpcType07>(self); }
// The raw address is needed because a turn marker keeps its direction in the first byte of start,
// which is no valid vector then.
uint32_t N7BSegment(uint32_t self, int32_t i) {
  return self + uint32_t(offsetof(NpcType07, beamSegments)) + uint32_t(i) * sizeof(BeamSegment);
}
BeamSegment& N7BSeg(uint32_t self, int32_t i) { return memory::Ref<BeamSegment>(N7BSegment(self, i)); }

// Each component is computed in double, rounded through the context's FPU state and only then
// narrowed to float; merging these steps could change the low bits of the result.
Vec3f N7BSub(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) - b.x)), float(fpu::Round(c, double(a.y) - b.y)),
          float(fpu::Round(c, double(a.z) - b.z))};
}
Vec3f N7BAdd(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return {float(fpu::Round(c, double(a.x) + b.x)), float(fpu::Round(c, double(a.y) + b.y)),
          float(fpu::Round(c, double(a.z) + b.z))};
}
Vec3f N7BScale(const X86Context& c, const Vec3f& a, double k) {
  return {float(fpu::Round(c, a.x * k)), float(fpu::Round(c, a.y * k)), float(fpu::Round(c, a.z * k))};
}
// Rounds each product and each sum, adding x and y before z; another order can give a different
// last bit near a threshold.
double N7BDot(const X86Context& c, const Vec3f& a, const Vec3f& b) {
  return fpu::Round(c, fpu::Round(c, fpu::Round(c, double(a.x) * b.x) + fpu::Round(c, double(a.y) * b.y)) +
                           fpu::Round(c, double(a.z) * b.z));
}
// The guest routine works on addresses, so the vector is copied into a temporary guest frame and
// the result copied out before that frame goes.
Vec3f N7BNormalized(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto a = frame.New<Vec3f>();
  auto r = frame.New<Vec3f>();
  *a = v;
  math::kVec3fNormalize(c, a.address, r.address);
  return *r;
}
Vec3f N7BSide(X86Context& c, const Vec3f& v) {
  guest::StackFrame frame(c);
  auto a = frame.New<Vec3f>();
  auto r = frame.New<Vec3f>();
  *a = v;
  // The result address comes first here, the reverse of the normalize call above.
  mainloop::kSideVector(c, r.address, a.address);
  return *r;
}
Vec3f N7BNode(X86Context& c, uint32_t self, int32_t node) {
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  components::kGetNodeWorldPosition(c, self, node, p.address);
  return *p;
}
// Distance from the beam's centre line to either rail, also used to shift the tip around a corner.
double N7BTurnOffset(const X86Context& c) {
  return fpu::Round(c, double(kNpcType07BeamRailWidth()) * kNpcType07MidpointFactor());
}
void N7BLine(X86Context& c, const Vec3f& from, const Vec3f& to) { kN7EmitBeamParticleLine(c, from, to); }

// The nearest living hero within homing range of the tip, raised, else straight ahead.
Vec3f N7BHomingPoint(X86Context& c, const Vec3f& tip, const Vec3f& dir) {
  uint32_t best = 0;
  double bestD2 = 0.0;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    // The null test must come first, because the state mask is read from the hero.
    if (hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0) continue;
    const Vec3f h = memory::Ref<Vec3f>(CharMember(c, hero, kCharSlotPosition));
    // Only x and y count, so a height difference does not affect which hero is nearest.
    const double dx = fpu::Round(c, double(h.x) - tip.x), dy = fpu::Round(c, double(h.y) - tip.y);
    const double d2 = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
    // The strict comparison lets the first player slot win a tie.
    if (best == 0 || d2 < bestD2) {
      best = hero;
      bestD2 = d2;
    }
  }
  // bestD2 is a squared distance, so the range constant is compared as a square too.
  if (best != 0 && bestD2 < double(kNpcType07BeamHomingRange())) {
    Vec3f h = memory::Ref<Vec3f>(CharMember(c, best, kCharSlotPosition));
    h.z = float(fpu::Round(c, double(h.z) + kNpcType07BeamHomingLift()));
    return h;
  }
  // With no hero in range the point lies along dir, so the aim follows the beam's present course.
  return N7BAdd(c, tip, N7BScale(c, dir, kNpcType07BeamStraightAhead()));
}

// Picks a turn from a roll of 0 to 99 and the angle between the aim h and the beam. In phase one
// the balance of turns is held between -1 and 1, so the beam cannot keep curling one way.
N7Turn N7BChooseTurn(X86Context& c, uint32_t self, const Vec3f& h, const Vec3f& dir) {
  const uint32_t r = uint32_t(uint16_t(core::kNextRandom(c, self))) % 100;
  const bool phaseOne = N7B(self).phase == 1;
  const int32_t balance = N7B(self).beamTurnBalance;
  const Vec3f s = N7BSide(c, dir);
  N7Turn turn = N7Turn::kStraight;
  // Aim close to straight ahead: 0 to 19 turns negative, 20 to 39 positive and 40 to 99 goes on
  // straight. In phase one at balance -1 the low rolls turn positive instead.
  if (N7BDot(c, h, dir) > double(kNpcType07BeamAheadThreshold())) {
    if (r < 20) turn = phaseOne && balance == -1 ? N7Turn::kPositive : N7Turn::kNegative;
    else if (r <= 39) turn = N7Turn::kPositive;
  } else if (N7BDot(c, h, s) > double(kNpcType07BeamSideThreshold())) {
    // With the aim on the side vector's side, rolls 40 to 99 turn that way, a 60 in 100 chance;
    // the branch below mirrors this for the other side.
    if (r > 39) turn = N7Turn::kPositive;
  } else if (r > 39 && !(phaseOne && balance == -1)) {
    turn = N7Turn::kNegative;
  }
  // Catches positive turns from either branch above: at balance 1 in phase one they become
  // straight, so the balance never reaches 2.
  if (turn == N7Turn::kPositive && phaseOne && balance == 1) turn = N7Turn::kStraight;
  return turn;
}

// Appends one entry, either a visible segment or an inactive turn marker. The count must be at
// least 1 and below limit on entry, since the newest entry is read and slot n is written.
void N7BGrow(X86Context& c, uint32_t self, int32_t limit) {
  const int32_t n = N7B(self).beamSegmentCount;
  const BeamSegment newest = N7BSeg(self, n - 1);
  Vec3f dir, tip;
  if (newest.active) {
    dir = N7BNormalized(c, N7BSub(c, newest.end, newest.start));
    tip = newest.end;
  } else {
    // A marker is added only after an active segment and entry 0 is active, so the entry before a
    // marker is a real segment.
    const BeamSegment p = N7BSeg(self, n - 2);
    const Vec3f dir0 = N7BNormalized(c, N7BSub(c, p.end, p.start));
    Vec3f s = N7BSide(c, dir0);
    if (memory::Load8(N7BSegment(self, n - 1) + offsetof(BeamSegment, start)) == 0) s = {-s.x, -s.y, -s.z};
    // The corner moves the tip equally far forward and sideways: with an offset of 1, dir0 (1 0 0)
    // and s (0 1 0), an end at (10 0 0) leads to a tip at (11 1 0).
    tip = N7BAdd(c, p.end, N7BScale(c, N7BAdd(c, s, dir0), N7BTurnOffset(c)));
    dir = s;
  }
  const Vec3f h = N7BNormalized(c, N7BSub(c, N7BHomingPoint(c, tip, dir), tip));
  N7Turn turn = N7Turn::kStraight;
  // No turn directly after a turn, and none in the last slot, since a marker needs a segment to
  // follow it. With a limit of 18, n = 17 is always straight.
  if (newest.active && n != limit - 1) turn = N7BChooseTurn(c, self, h, dir);
  if (turn != N7Turn::kStraight) {
    // Marker layout: the active byte is 0 and the first byte of start is 1 for positive or 0 for
    // negative. The next growth and the corner drawing both read it back.
    const uint32_t entry = N7BSegment(self, n);
    memory::Store8(entry, 0);
    memory::Store8(entry + offsetof(BeamSegment, start), turn == N7Turn::kPositive ? 1 : 0);
    N7B(self).beamTurnBalance += turn == N7Turn::kPositive ? 1 : -1;
    audio::kPlaySoundByNameAt(c, kNpcType07SoundBank, kNpcType07BeamTurnSound, tip.x, tip.y, tip.z, 1.0f);
    N7B(self).beamSegmentCount += 1;
    return;
  }
  const double length = fpu::Round(
      c, double(kNpcType07BeamBaseLength()) + fpu::Round(c, core::kNextRandomFloat(c, self) * kNpcType07BeamExtraLength()));
  BeamSegment& seg = N7BSeg(self, n);
  seg.active = 1;
  seg.start = tip;
  // Starts exactly at the tip, so consecutive segments join without a gap.
  seg.end = N7BAdd(c, tip, N7BScale(c, dir, length));
  N7B(self).beamSegmentCount += 1;
}

// Casts once along each active segment, so one object can be damaged several times in a pass if
// several segments reach it.
void N7BDamage(X86Context& c, uint32_t self) {
  const int32_t n = N7B(self).beamSegmentCount;
  guest::StackFrame frame(c);
  auto hitSlot = frame.New<uint32_t>();
  auto shove = frame.New<Vec3f>();
  auto dv = frame.New<Vec3f>();
  for (int32_t i = 0; i < n; ++i) {
    const BeamSegment seg = N7BSeg(self, i);
    if (!seg.active) continue;
    const Vec3f d = N7BSub(c, seg.end, seg.start);
    *dv = d;
    const double length = math::kVec3Length(c, dv.address);
    const Vec3f u = N7BNormalized(c, d);
    double reach = length;
    // The newest segment strikes only as far as it has grown: a length of 10 at growth 0.25
    // reaches 2.5.
    if (i == n - 1) reach = fpu::Round(c, reach * N7B(self).beamGrowth);
    const Vec3f v = N7BScale(c, u, reach);
    *hitSlot = 0;
    // Takes a start point and a displacement, which is why v is the scaled direction and not an
    // end point.
    scene::kCastSegmentAgainstWorld(c, memory::Load32(kN7BeamLevelWord), seg.start.x, seg.start.y, seg.start.z, v.x, v.y,
                                  v.z, 1.0f, self, hitSlot.address, 0, 0, 0, 0, 1);
    const uint32_t hit = *hitSlot;
    // The mask is 64 bits wide; bit 3 of its upper half is bit 35 of the whole. A null hit is
    // dropped before the mask is read.
    if (hit == 0 || (uint32_t(core::kGetStateMask(c, hit) >> 32) & kN7BeamDamageableHigh) == 0) continue;
    const float damage = kNpcType07BeamDamage();
    mainloop::kApplyDamage(c, hit, self, damage, damage, 0, 0, 0, 0, 0);
    for (uint32_t p = 0; p < 2; ++p) {
      // The push is reserved for heroes whose player slot is AI-driven; others take the damage
      // alone.
      if (hit != PlayerHero(p) || !platform::kIsPlayerSlotAiDriven(c, int32_t(p))) continue;
      *shove = {u.y, -u.x, 0.0f};
      // The push is level and across the beam: a beam along (1 0 0) pushes along (0 -1 0).
      CharSlot<void(uint32_t, uint32_t, float)>(c, PlayerSession(p), kN7BeamSessionPush, shove.address,
                                                kNpcType07BeamShoveStrength());
    }
  }
}

void N7BDraw(X86Context& c, uint32_t self) {
  const int32_t n = N7B(self).beamSegmentCount;
  const double offset = N7BTurnOffset(c);
  for (int32_t i = 0; i < n; ++i) {
    // Older entries are drawn whole, the newest only up to the current growth.
    const double f = i == n - 1 ? double(N7B(self).beamGrowth) : 1.0;
    const BeamSegment seg = N7BSeg(self, i);
    if (seg.active) {
      const Vec3f d = N7BSub(c, seg.end, seg.start);
      const Vec3f e = N7BAdd(c, seg.start, N7BScale(c, d, f));
      const Vec3f w = N7BScale(c, N7BSide(c, N7BNormalized(c, d)), offset);
      Vec3f first, second;
      // The first segment's rails begin at the hands as they are now, while its stored start stays
      // where the beam was entered.
      if (i == 0) {
        first = N7BNode(c, self, kN7BeamLeftHand);
        second = N7BNode(c, self, kN7BeamRightHand);
      } else {
        first = N7BAdd(c, seg.start, w);
        second = N7BSub(c, seg.start, w);
      }
      N7BLine(c, first, N7BAdd(c, e, w));
      N7BLine(c, second, N7BSub(c, e, w));
      continue;
    }
    const BeamSegment p = N7BSeg(self, i - 1);
    Vec3f flat = N7BSub(c, p.end, p.start);
    // Flattened so that the corner lines stay level even if the segment before slopes.
    flat.z = 0.0f;
    const Vec3f u = N7BNormalized(c, flat);
    const Vec3f w = N7BScale(c, N7BSide(c, u), offset);
    // The sign is opposite to the one N7BGrow gives the same byte, so the corner is drawn on the
    // outer side of the turn.
    const double sigma = memory::Load8(N7BSegment(self, i) + offsetof(BeamSegment, start)) == 0 ? 1.0 : -1.0;
    // Progress over two strokes: up to 1 it draws q to r, beyond 1 it draws r to t. Were the rate
    // 2, growth 0.75 would give 1.5: the first stroke whole and the second half done.
    const double k = fpu::Round(c, f * kNpcType07BeamCornerRate());
    const Vec3f sw = N7BScale(c, w, sigma);
    const Vec3f q = N7BAdd(c, p.end, sw);
    const Vec3f r = N7BAdd(c, q, N7BScale(c, u, kNpcType07BeamRailWidth()));
    const Vec3f t = N7BSub(c, r, N7BScale(c, sw, kNpcType07BeamCornerRate()));
    N7BLine(c, q, N7BAdd(c, q, N7BScale(c, N7BSub(c, r, q), std::min(1.0, k))));
    const double over = fpu::Round(c, k - 1.0);
    if (std::max(0.0, over) > double(kNpcType07BeamCornerThreshold()))
      N7BLine(c, r, N7BAdd(c, r, N7BScale(c, N7BSub(c, t, r), over)));
  }
}

}  // namespace

// Emits particles from one end towards the other at a fixed spacing, beginning at from. With
// length 10 and spacing 4 they sit at 0, 4 and 8; none is put at the far end itself.
void EmitBeamParticleLine(X86Context& c, Vec3f from, Vec3f to) {
  guest::StackFrame frame(c);
  auto d = frame.New<Vec3f>();
  auto p = frame.New<Vec3f>();
  auto zero = frame.New<Vec3f>();
  *d = N7BSub(c, to, from);
  const double length = math::kVec3Length(c, d.address);
  const double spacing = kNpcType07BeamLineSpacing();
  const Vec3f step = N7BScale(c, N7BScale(c, *d, fpu::Round(c, 1.0 / length)), spacing);
  *p = from;
  // A zero length leaves before the step computed above is used; written this way the test also
  // stops on NaN.
  if (!(length > 0.0)) return;
  double s = 0.0;
  do {
    script::kEmit(c, kNpcType07BeamTemplate, p.address, zero.address, 0.0f);
    *p = N7BAdd(c, *p, step);
    // The loop ends only because s grows, so the spacing has to be positive.
    s = fpu::Round(c, s + spacing);
  } while (s < length);
}
GUEST_ROUTINE(kEmitBeamParticleLineAt, EmitBeamParticleLine, Cdecl);

// Starts the beam with one segment of zero growth along the character's facing. UpdateBeam relies
// on the values set here, above all on a count of at least 1, as it reads entry n - 1 at once.
void NpcType07::EnterBeam(X86Context& c, uint32_t self) {
  N7B(self).stateFrames = 0;
  N7B(self).state = kN7StateBeam;
  kCharacterAIAddFlag10(c, self);
  kCharacterSetAIFlag400000(c, self);
  kCharacterStartNamedScript(c, self, kNpcType07BeamScript);
  audio::kSoundRefPlay(c, self + offsetof(NpcType07, beamSound), 0);
  audio::kPlaySoundByName(c, kNpcType07SoundBank, kNpcType07BeamStartSound, self, 1.0f);
  kCharacterSetTargetPlayer(c, self, -1);
  const Vec3f a = N7BNode(c, self, kN7BeamLeftHand);
  const Vec3f b = N7BNode(c, self, kN7BeamRightHand);
  // The beam leaves from the scaled sum of both hand positions, fixed at this moment.
  const Vec3f m = N7BScale(c, N7BAdd(c, a, b), kNpcType07MidpointFactor());
  N7BSeg(self, 0).start = m;
  N7B(self).beamGrowth = 0.0f;
  N7B(self).beamFade = 0.0f;
  N7B(self).beamSegmentCount = 1;
  N7BSeg(self, 0).active = 1;
  {
    guest::StackFrame frame(c);
    auto dir = frame.New<Vec3f>();
    camera::kDirectionFromAngle16(c, self, dir.address);
    N7BSeg(self, 0).end = N7BAdd(c, m, N7BScale(c, *dir, kNpcType07BeamFirstLength()));
  }
  N7B(self).beamTurnBalance = 0;
  // Records the target as it stands before the pick below; UpdateBeam ends the beam once the
  // current target differs from it.
  N7B(self).beamTarget = kCharacterGetTarget(c, self);
  kN7BeamPickPlayerTarget(c, self, kNpcType07BeamPickRange());
}
GUEST_ROUTINE(kNpcType07EnterBeamAt, NpcType07::EnterBeam, Thiscall);

// Runs one frame in a fixed order: grow, fade, damage, recolour, draw, then decide whether to
// leave. The final frame is therefore still drawn.
void NpcType07::UpdateBeam(X86Context& c, uint32_t self) {
  const int32_t n = N7B(self).beamSegmentCount;
  const bool segment = N7BSeg(self, n - 1).active != 0;
  // Segments and turn markers fill at different rates, chosen by the entry that was newest when
  // the frame began.
  N7B(self).beamGrowth = float(fpu::Round(c, double(N7B(self).beamGrowth) +
                                                (segment ? kNpcType07BeamSegmentGrowth() : kNpcType07BeamMarkerGrowth())));
  const int32_t limit = N7B(self).phase == 1 ? kN7BeamPhaseOneLimit : int32_t(kNpcType07BeamCapacity);
  if (N7B(self).beamGrowth >= 1.0f && n < limit) {
    // Subtracts 1 instead of resetting, so the excess carries over to the new entry: 1.25 goes on
    // as 0.25.
    N7B(self).beamGrowth = float(fpu::Round(c, double(N7B(self).beamGrowth) - 1.0));
    N7BGrow(c, self, limit);
  }
  // Normally reached once no entry can be added; growth is then pinned at 1 and the fade advances
  // each frame.
  if (N7B(self).beamGrowth >= 1.0f) {
    N7B(self).beamFade = float(fpu::Round(c, double(N7B(self).beamFade) + kNpcType07BeamFadeStep()));
    N7B(self).beamGrowth = 1.0f;
  }
  if (kIsClockOnInterval(c, kNpcType07BeamDamageInterval())) N7BDamage(c, self);
  const int32_t b = fpu::Truncate(fpu::Round(c, fpu::Round(c, 1.0 - N7B(self).beamFade) * kNpcType07BeamColourScale()));
  const float size = kNpcType07BeamParticleSize();
  // The particle template is shared by the whole beam and must be set before N7BDraw emits from
  // it; b shrinks as the fade rises.
  effects::kDrawableDefReinit(c, kNpcType07BeamTemplate, 255, 50, b, 20, 255, 50, b - 100, 20, size, size, 0.0f, 0, 1, 6, 0);
  N7BDraw(c, self);
  // A changed target or a ball field cuts the beam short and sets the AI flag again before
  // leaving; a completed fade leaves without doing so.
  if (kCharacterGetTarget(c, self) != N7B(self).beamTarget || N7B(self).ballField != 0) {
    kCharacterSetAIFlag400000(c, self);
    EnterEngage(c, self);
  } else if (N7B(self).beamFade >= 1.0f) {
    EnterEngage(c, self);
  }
}
GUEST_ROUTINE(kNpcType07UpdateBeamAt, NpcType07::UpdateBeam, Thiscall);

}  // namespace characters
