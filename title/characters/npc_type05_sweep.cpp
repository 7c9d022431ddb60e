// NpcType05's countdown and its sweeps: the seconds shown on the HUD, the markers of the side a
// script picked, the wall that crosses the arena when the countdown runs out, and what the end
// of a sweep leaves behind.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// These constants from here to the last offset are guest addresses, slot numbers, byte sizes and
// byte offsets. The code loads or passes them as they stand, so none of them is a host pointer.
constexpr uint32_t kN5SweepFormat = 0x1B4820;
constexpr uint32_t kN5SweepFormatPadded = 0x1B995C;
constexpr uint32_t kN5SweepTimerKey = 0x1C5170;
constexpr uint32_t kN5SweepWideTextBytes = 1024;
constexpr uint32_t kN5SweepSetText = 5;
constexpr uint32_t kN5SweepExpiredKey = 0x1C8EF8, kN5SweepExpiredName = 0x1C8F00;
constexpr uint32_t kN5SweepWarnKey = 0x1C8E64, kN5SweepWarnName = 0x1C8E70;
constexpr uint32_t kN5SweepWarnItemWord = 0x1E677C;
constexpr uint32_t kN5SweepMarkerItemWord = 0x1E6780;
constexpr uint32_t kN5SweepStartItemWord = 0x1E6784;
constexpr uint32_t kN5SweepSpriteTexture = 0x2C2FD8;
// RunSweep stores 0 in this byte before its burst of emits and 1 after it, so the byte rests at 1
// between sweep frames.
constexpr uint32_t kN5SweepEmitGuard = 0x1DEFF8;
constexpr uint32_t kN5SweepRareTemplate = 0x454A20, kN5SweepTemplate = 0x4549C8;
constexpr uint32_t kN5SweepTargetPlayer = 0x436D44;
constexpr uint32_t kN5SweepViewWord = 0x2C2FA4;
constexpr uint32_t kN5SweepRuinPack = 0x1C8DE8;
constexpr uint32_t kN5SweepRuinModel = 0x1C8E98, kN5SweepRuinSkin = 0x1C8E8C;
constexpr uint32_t kN5SweepRuinName = 0x1BA3D0;
constexpr uint32_t kN5SweepRuinSize = 136;
constexpr uint32_t kN5SweepMarkSize = 104;
// The list handed to the query has room for one word more than this, so a full result of 64
// objects can still be followed by a closing zero.
constexpr uint32_t kN5SweepQueryCapacity = 64;
// Byte offset of a state number that RunSweep compares with 15 and 17. It is read only from player
// heroes or from objects whose state mask has bit 0x100000.
constexpr uint32_t kN5SweepHeroState = 1872;
constexpr uint32_t kN5SweepPropRunning = 328, kN5SweepPropIdle = 330;

// These three sit at fixed guest addresses and not in the character, so they outlast a single call
// and are shared by whatever calls the routines. The expiry flag stops the seconds and starts the
// wall, and the frame number is advanced by RunSweep for whichever side it is called with.
GUEST_GLOBAL(uint8_t, N5SweepTimerExpired, 0x4547B4);
GUEST_GLOBAL(int32_t, N5SweepMarkerCycle, 0x454768);
GUEST_GLOBAL(int32_t, N5SweepFrame, 0x454774);

inline constexpr guest::Entry<0x32FFB, guest::Cdecl, void(uint32_t owner, int32_t word, float value)>
    kN5SweepAttachLoopSound;

// Position arithmetic rounds after its steps through this helper. Folding two nested calls into
// one would drop a rounding and can change the last bits of a coordinate.
double N5SweepR(X86Context& c, double v) { return fpu::Round(c, v); }

// Index 0 receives the minutes and index 1 the seconds. The text is built in this call's own stack
// frame, so the lookup's slot has to be called before the frame goes out of scope.
void N5SweepSetText(X86Context& c, int32_t index, int32_t value, uint32_t format) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(kN5SweepWideTextBytes);
  kN5FormatWideText(c, text, format, float(value), 0, 0, 0, 0, 0, 0);
  const uint32_t lookup = script::kKeyedLookupSingletonInstance(c);
  CharSlot<void(uint32_t, int32_t, uint32_t)>(c, lookup, kN5SweepSetText, index, text);
}

// Both countdown texts and the element's key; seconds below ten take the padded format.
void N5SweepWriteCountdown(X86Context& c, uint32_t self, int32_t minutes, int32_t seconds) {
  // Callers check that timerElement is not 0 before they come here. For 0:05 the minutes take the
  // plain format and the seconds the padded one; at 1:30 both are plain. The texts are stored
  // before the key is set on the element.
  N5SweepSetText(c, 0, minutes, kN5SweepFormat);
  N5SweepSetText(c, 1, seconds, seconds < 10 ? kN5SweepFormatPadded : kN5SweepFormat);
  script::kSetTextKey(c, N5(self).timerElement, kN5SweepTimerKey);
}

// The direction a sweep from side s pushes towards home.
math::Vec3f N5SweepInward(int32_t s) {
  // Side 0 lies on the +x side of home, side 1 on the -y side and any other value on the -x side,
  // so the results point along -x, +y and +x. This must stay the opposite of the offsets in
  // N5SweepSidePoint, or heroes and objects would be pushed out of the arena.
  const float one = N3F<0x1B3D70>(), minus = N3F<0x1B47FC>();
  if (s == 0) return {minus, 0.0f, 0.0f};
  if (s == 1) return {0.0f, one, 0.0f};
  return {one, 0.0f, 0.0f};
}

// The side point of side s at distance d from home, at height z.
math::Vec3f N5SweepSidePoint(X86Context& c, const math::Vec3f& home, int32_t s, double d, float z) {
  // With home at (100, 200) and d = 400, side 0 gives (500, 200), side 1 gives (100, -200) and
  // side 2 gives (-300, 200). RunSweep also passes a shrinking d to move the wall along this line
  // towards home.
  if (s == 0) return {float(N5SweepR(c, home.x + d)), home.y, z};
  if (s == 1) return {home.x, float(N5SweepR(c, home.y - d)), z};
  return {float(N5SweepR(c, home.x - d)), home.y, z};
}

// The guest routines take vectors by address. The space comes from the caller's frame, so the
// address stays usable after this helper returns and for as long as that frame lives.
uint32_t N5SweepPlace(guest::StackFrame& frame, const math::Vec3f& v) {
  const uint32_t at = frame.Alloc(12);
  memory::Ref<math::Vec3f>(at) = v;
  return at;
}

math::Vec3f N5SweepScaled(X86Context& c, const math::Vec3f& v, double k) {
  return {float(N5SweepR(c, v.x * k)), float(N5SweepR(c, v.y * k)), float(N5SweepR(c, v.z * k))};
}

// The vector is read back and returned by value because the frame that held it ends here.
math::Vec3f N5SweepRandomDirection(X86Context& c, double k) {
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  kRandomUnitDirection(c, out);
  return N5SweepScaled(c, memory::Ref<math::Vec3f>(out), k);
}

// The same amount goes in as both bounds, so the hit has no spread, and the 0 after the target
// means that no attacker is named.
void N5SweepHit(X86Context& c, uint32_t target, float amount, uint32_t kind) {
  mainloop::kApplyDamage(c, target, 0, amount, amount, kind, 0, 0, 0, 0);
}

// What the wall leaves at the end of its run on side s: a ruin at B and two rings at A.
void N5SweepLeaveRuin(X86Context& c, uint32_t self, int32_t s) {
  // Both points lie on the sweep's own side of home, on the axis its wall travelled, and share one
  // raised height. Each side has its own pair of distances.
  const math::Vec3f h = N5(self).home;
  const float z = float(N5SweepR(c, h.z + N3F<0x1B4990>()));
  math::Vec3f a{}, b{};
  if (s == 0) {
    a = {float(N5SweepR(c, h.x + N3F<0x1B5740>())), h.y, z};
    b = {float(N5SweepR(c, h.x + N3F<0x1B6E8C>())), h.y, z};
  } else if (s == 1) {
    a = {h.x, float(N5SweepR(c, h.y - N3F<0x1C8E88>())), z};
    b = {h.x, float(N5SweepR(c, h.y - N3F<0x1C8E84>())), z};
  } else if (s == 2) {
    a = {float(N5SweepR(c, h.x - N3F<0x1C8E80>())), h.y, z};
    b = {float(N5SweepR(c, h.x - N3F<0x1C8E7C>())), h.y, z};
  }
  // The ruin is left out when it cannot be allocated.
  if (uint32_t ruin = core::kOperatorNew(c, kN5SweepRuinSize)) {
    // The model must be set on the render object before the extents are taken from it, so the last
    // two steps stay at the end. Only side 1, whose wall runs along y, sets a heading.
    ruin = world::kNpcType12Construct(c, ruin, kN5SweepRuinName, b.x, b.y, b.z, 0);
    const uint32_t render = CharMember(c, ruin, kCharSlotRender);
    CharSlot<void(uint32_t, uint32_t)>(c, render, 2, core::FindExpectedModel(c, "characters", kN5SweepRuinPack, kN5SweepRuinModel));
    CharSlot<void(uint32_t, uint32_t)>(c, render, 4, core::FindExpectedPicture(c, "characters", kN5SweepRuinPack, kN5SweepRuinSkin));
    CharChangeMask(c, ruin, 0x2000, 0, 0, 0);
    if (s == 1) CharSlot<void(uint32_t, int32_t)>(c, ruin, kCharSlotSetHeading, 0x3FFF);
    const uint32_t model = CharMember(c, CharMember(c, ruin, kCharSlotRender), 1);
    core::kSetExtentsFromModel(c, ruin, model);
  }
  // The rings do not depend on the ruin: they are added even when its allocation fails.
  for (int i = 0; i < 2; ++i) mainloop::kAddRingAtAngle(c, a.x, a.y, a.z, 0, N3F<0x1B49E8>(), 0, 0, 0);
}

// The character waiting at home takes the wall's blow through its first prop.
void N5SweepStrikeHome(X86Context& c, uint32_t self) {
  // RunSweep calls this only when firstProp is not 0, so the prop is used without a further check.
  const uint32_t prop = N5(self).firstProp;
  {
    // The effect is placed at the prop's position, raised along z. A failed allocation skips just
    // this effect and the rest of the blow goes on.
    guest::StackFrame frame(c);
    math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, prop, kCharSlotPosition));
    p.z = float(N5SweepR(c, p.z + N3F<0x1B7AFC>()));
    const uint32_t at = N5SweepPlace(frame, p);
    components::kGetSegmentEffectManager(c);
    if (const uint32_t mark = core::kOperatorNew(c, kN5SweepMarkSize)) components::kPositionedObjectConstruct(c, mark, at, 1);
  }
  kN5SweepAttachLoopSound(c, self, 120, 0.0f);
  // The two prop bytes are swapped as a pair: running goes off and idle goes on.
  memory::Store8(prop + kN5SweepPropRunning, 0);
  memory::Store8(prop + kN5SweepPropIdle, 1);
  CharChangeMask(c, prop, 0x200, 0, 0, 0);
  components::kAttachBurstEffectComponent(c, prop, 50);
  N5(self).atHome = 0;
  CharChangeMask(c, self, 0, 0, 0, 0x80);
  // The damage falls only in phase 1. UpdateTimer raises the phase after RunSweep has returned, so
  // the value read here is still the one the sweep began with.
  if (N5(self).phase == 1) N5SweepHit(c, self, N3F<0x1BA3BC>(), 0);
  N5(self).secondPhase = 0;
  N5(self).state10Cue = 1;
  // State 11 is kept, and because this test follows the hit, it also covers a state 11 entered
  // during the hit. From any other state the character goes to 10 with its frame count restarted.
  if (N5(self).state != 11) {
    N5(self).state = 10;
    N5(self).stateFrames = 0;
  }
}

}  // namespace

// Runs the clock first and then, if the expiry flag is up, the wall, so the update that raises the
// flag also runs the first sweep frame. Without a timer element no frames are counted, but a
// raised flag still drives the sweep.
void NpcType05::UpdateTimer(X86Context& c, uint32_t self) {
  bool second = false;
  if (N5(self).timerElement != 0) {
    N5(self).timerFrames += 1;
    // The count is raised before the test, so a second lasts 61 updates. While the flag is up the
    // frames keep wrapping, but no second is taken off.
    if (N5(self).timerFrames >= 61) {
      N5(self).timerFrames = 0;
      second = N5SweepTimerExpired.Get() == 0;
    }
  }
  if (second) {
    NpcType05& n = N5(self);
    n.timerSeconds -= 1;
    // From 1:00 the next second gives 0:59. From 0:00 the minutes would go below zero, so they are
    // held at 0 and the expiry flag is raised. The alarm element is left out during a scripted
    // sweep, which showed its own warning in BeginSweep.
    if (n.timerSeconds < 0) {
      n.timerMinutes -= 1;
      n.timerSeconds = 59;
      if (n.timerMinutes < 0) {
        n.timerMinutes = 0;
        N5SweepTimerExpired = 1;
        if (n.sweepActive == 0) script::kCreateHudElementC(c, kN5SweepExpiredKey, kN5SweepExpiredName, 0);
      }
    }
    // This is tested only when a second has just passed, so it fires once, as 0:05 becomes 0:04.
    // The timerPhaseStart it sets makes RunSweep aim the wall at a hero instead of at home.
    if (N5(self).timerMinutes == 0 && N5(self).timerSeconds == 4 && N5(self).sweepActive == 0 &&
        N5(self).atHome == 0) {
      N5(self).timerPhaseStart = 1;
      EnterState9(c, self, 1);
    }
    N5SweepWriteCountdown(c, self, N5(self).timerMinutes, N5(self).timerSeconds);
  }
  if (N5SweepTimerExpired.Get() == 0) return;
  if (N5(self).sweepActive == 0) {
    // With no scripted side the three sides run in turn on one shared frame number, which
    // therefore moves on by three per update. The && stops at the first side that reports its end,
    // so the sides after it are not run in that update. With a progress of 0.25 per frame, the
    // first update uses frames 1 to 3 and side 0 ends the sweep on frame 4.
    if (RunSweep(c, self, 0) != 0 && RunSweep(c, self, 1) != 0 && RunSweep(c, self, 2) != 0) return;
    N5(self).timerMinutes = 0;
    N5(self).timerSeconds = 0;
    N5SweepTimerExpired = 0;
    script::kBeginPlayerMode(c, 0);
    return;
  }
  // The phase must be raised only after the sweep has ended, because RunSweep reads it in each
  // frame. Ending phase 1 restarts the clock at 0:30, any other phase at 1:30. The new time
  // reaches the element when the next second passes.
  if (RunSweep(c, self, N5(self).sweepSide) != 0) return;
  const int32_t before = N5(self).phase;
  N5(self).phase = before + 1;
  N5(self).timerMinutes = before == 1 ? 0 : 1;
  N5(self).timerSeconds = 30;
  components::kSetTextColour(c, N5(self).timerElement, 128, 128, 64);
  N5SweepTimerExpired = 0;
  N5(self).sweepActive = 0;
}
GUEST_ROUTINE(0x11F9D3, NpcType05::UpdateTimer, guest::Thiscall);

// A second call during a sweep is ignored, so it can't change the side or restart the clock. After
// an accepted call the clock needs six seconds to expire, from 5 down to 0 and then below it,
// which is 6 x 61 = 366 updates with a timer element.
void NpcType05::BeginSweep(X86Context& c, uint32_t self, int32_t side) {
  if (N5(self).sweepActive != 0) return;
  N5(self).sweepSide = side;
  // The side must be stored before this call, which reads it, and the warning sound below needs
  // the third marker that it writes.
  SetupSweepMarkers(c, self);
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5SweepWarnItemWord));
  const math::Vec3f m2 = N5(self).sweepMarkers[2];
  audio::kPlaySoundAtAt6C759(c, item, m2.x, m2.y, m2.z, 1.0f);
  script::kCreateHudElementC(c, kN5SweepWarnKey, kN5SweepWarnName, 0);
  N5(self).timerSeconds = 5;
  N5(self).timerMinutes = 0;
  N5(self).timerFrames = 0;
  N5(self).sweepActive = 1;
  // Clearing this undoes what the four-second mark may have set, so the scripted wall runs
  // straight from its side to home.
  N5(self).timerPhaseStart = 0;
  if (N5(self).timerElement != 0) {
    N5SweepWriteCountdown(c, self, 0, 5);
    components::kSetTextColour(c, N5(self).timerElement, 255, 32, 32);
  }
}
GUEST_ROUTINE(0x11D634, NpcType05::BeginSweep, guest::Thiscall);

// The three markers form a line beside home, and sweepDirection is the way DrawSweepMarkers
// repeats that line. It runs across the wall's own axis for sides 0 and 2 (along y) and for side 1
// (along x). A side other than 0, 1 or 2 leaves markers and direction unchanged.
void NpcType05::SetupSweepMarkers(X86Context& c, uint32_t self) {
  const math::Vec3f h = N5(self).home;
  const float z = float(N5SweepR(c, h.z + N3F<0x1C8D74>()));
  auto at = [&](double dx, double dy) {
    return math::Vec3f{float(N5SweepR(c, h.x + dx)), float(N5SweepR(c, h.y + dy)), z};
  };
  NpcType05& n = N5(self);
  switch (n.sweepSide) {
    case 0: {
      const double y = -double(N3F<0x1B8410>());
      n.sweepMarkers[0] = at(N3F<0x1C8D78>(), y);
      n.sweepMarkers[1] = at(N3F<0x1C8D70>(), y);
      n.sweepMarkers[2] = at(N3F<0x1C8D6C>(), y);
      n.sweepDirection = {0.0f, N3F<0x1B3D70>(), 0.0f};
      break;
    }
    case 1: {
      const double x = N3F<0x1B4FE4>();
      n.sweepMarkers[0] = at(x, -double(N3F<0x1C8D68>()));
      n.sweepMarkers[1] = at(x, -double(N3F<0x1C8D64>()));
      n.sweepMarkers[2] = at(x, -double(N3F<0x1C8D60>()));
      n.sweepDirection = {N3F<0x1B47FC>(), 0.0f, 0.0f};
      break;
    }
    case 2: {
      const double y = N3F<0x1B4FEC>();
      n.sweepMarkers[0] = at(-double(N3F<0x1C8D5C>()), y);
      n.sweepMarkers[1] = at(-double(N3F<0x1C8D58>()), y);
      // Side 2 shares this constant with the third marker of side 1, so changing its value moves
      // both.
      n.sweepMarkers[2] = at(-double(N3F<0x1C8D60>()), y);
      n.sweepDirection = {0.0f, N3F<0x1B47FC>(), 0.0f};
      break;
    }
    default: break;
  }
}
GUEST_ROUTINE(0x11C5CD, NpcType05::SetupSweepMarkers, guest::Thiscall);

// The cycle runs from 1 to 49: nothing is drawn up to 23, and 24 to 49 draw. Only the sound
// depends on sweepActive; the sprites are drawn without it too.
void NpcType05::DrawSweepMarkers(X86Context& c, uint32_t self) {
  const int32_t n = N5SweepMarkerCycle.Get() + 1;
  N5SweepMarkerCycle = n;
  if (n >= 24) {
    if (N5(self).sweepActive != 0 && n == 24) {
      const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5SweepMarkerItemWord));
      const math::Vec3f m1 = N5(self).sweepMarkers[1];
      audio::kPlaySoundAtAt6C759(c, item, m1.x, m1.y, m1.z, 1.0f);
    }
    // The rows are stepped on copies, because the stored markers must stay in place for the next
    // draw. Six rows of three give 18 sprites.
    math::Vec3f m[3] = {N5(self).sweepMarkers[0], N5(self).sweepMarkers[1], N5(self).sweepMarkers[2]};
    const double step = N3F<0x1B4FE0>();
    for (int row = 0; row < 6; ++row) {
      for (math::Vec3f& p : m) {
        audio::kQueueSprite(c, p.x, p.y, p.z, N3F<0x1B49F4>(), N3F<0x1C4F60>(), 200, 50, 50, 50,
                       memory::Load32(kN5SweepSpriteTexture), 0, 6);
        const math::Vec3f d = N5SweepScaled(c, N5(self).sweepDirection, step);
        p = {float(N5SweepR(c, p.x + d.x)), float(N5SweepR(c, p.y + d.y)), float(N5SweepR(c, p.z + d.z))};
      }
    }
  }
  if (n > 48) N5SweepMarkerCycle = 0;
}
GUEST_ROUTINE(0x11B53E, NpcType05::DrawSweepMarkers, guest::Thiscall);

// Returns 1 while the sweep goes on and 0 in the frame that ends it. The first frame has number 1,
// not 0, so the wall has already moved one step when it first appears.
uint8_t NpcType05::RunSweep(X86Context& c, uint32_t self, int32_t s) {
  const int32_t f = N5SweepFrame.Get() + 1;
  N5SweepFrame = f;
  const double t = N5SweepR(c, double(f) * N3F<0x1C8EAC>());
  if (f == 1) {
    const uint32_t item = core::FindExpectedSample(c, "characters", kNpcType05Pack, memory::Load32(kN5SweepStartItemWord));
    script::kPlaySound(c, item, self, 1.0f);
  }
  // The wall's point C.
  const math::Vec3f home = N5(self).home;
  const double d = N3F<0x1C82FC>();
  const float z = float(N5SweepR(c, home.z + N3F<0x1B4A58>()));
  math::Vec3f wall{};
  if (N5(self).timerPhaseStart == 0) {
    // The distance from home shrinks as t grows. With d and the factor both 400 and t = 0.25 it is
    // 300, and at t = 1 the wall is at home.
    const double j = N5SweepR(c, d - N5SweepR(c, t * N3F<0x1C8EA8>()));
    wall = N5SweepSidePoint(c, home, s, j, z);
  } else {
    const math::Vec3f start = N5SweepSidePoint(c, home, s, d, z);
    // The hero's position is read again in each frame, so the wall follows a moving hero and meets
    // it at t = 1.
    const uint32_t hero = memory::Load32(kPlayerHeroWord + kPlayerSlotStride * memory::Load32(kN5SweepTargetPlayer));
    // Without that hero the wall stays at its start point.
    const math::Vec3f p = hero != 0 ? memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition)) : start;
    wall = {float(N5SweepR(c, start.x + N5SweepR(c, (p.x - start.x) * t))),
            float(N5SweepR(c, start.y + N5SweepR(c, (p.y - start.y) * t))),
            float(N5SweepR(c, start.z + N5SweepR(c, (p.z - start.z) * t)))};
  }
  const math::Vec3f inward = N5SweepInward(s);
  // On the first frame the heroes standing at a side point are set inside the arena.
  if (f == 1) {
    for (int32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(uint32_t(i));
      if (hero == 0) continue;
      // All three sides are tested, not just the one being swept. The position is fetched again
      // for each, so a hero moved from one side point is tested at its new place for the next. The
      // swept side uses its own push distance.
      for (int32_t k = 0; k < 3; ++k) {
        guest::StackFrame frame(c);
        const uint32_t side = N5SweepPlace(frame, N5SweepSidePoint(c, home, k, d, z));
        if (core::kDistance2D(c, CharMember(c, hero, kCharSlotPosition), side) >= N3F<0x1B7EFC>()) continue;
        const math::Vec3f v = N5SweepScaled(c, N5SweepInward(k), k == s ? N3F<0x1B4A54>() : N3F<0x1B4794>());
        const math::Vec3f sp = memory::Ref<math::Vec3f>(side);
        const uint32_t to = N5SweepPlace(frame, {float(N5SweepR(c, sp.x + v.x)), float(N5SweepR(c, sp.y + v.y)),
                                                 float(N5SweepR(c, sp.z + v.z))});
        CharSlot<void(uint32_t, uint32_t)>(c, hero, kCharSlotSetPosition, to);
      }
    }
  }
  {
    memory::Store8(kN5SweepEmitGuard, 0);
    const math::Vec3f r = N5SweepRandomDirection(c, N3F<0x1B4A68>());
    guest::StackFrame frame(c);
    const uint32_t e = N5SweepPlace(frame, {float(N5SweepR(c, wall.x + r.x)), float(N5SweepR(c, wall.y + r.y)),
                                            float(N5SweepR(c, wall.z + r.z))});
    const uint32_t v = frame.Alloc(12);
    // Each pass draws a new direction but keeps the same origin. The rarer template is an addition
    // to the common one and shares its direction.
    for (int i = 0; i < 35; ++i) {
      memory::Ref<math::Vec3f>(v) = N5SweepRandomDirection(c, N3F<0x1B4FF8>());
      if (kCharPercentChance(c, 6) != 0) script::kEmit(c, kN5SweepRareTemplate, e, v, 0.0f);
      script::kEmit(c, kN5SweepTemplate, e, v, 0.0f);
    }
    memory::Store8(kN5SweepEmitGuard, 1);
    session::kRumbleAllPlayers(c, N3F<0x1B4994>(), 1);
  }
  {
    guest::StackFrame frame(c);
    const uint32_t mask = frame.Alloc(8);
    memory::Store32(mask, 0x800200);
    memory::Store32(mask + 4, 36);
    // The exclude mask covers this one query and is taken off straight after it, so that later
    // queries are not filtered. The box is centred on home, not on the wall, which is why each
    // object's distance to the wall is tested below.
    const uint32_t list = frame.Alloc(4 * (kN5SweepQueryCapacity + 1));
    const uint32_t wallAt = N5SweepPlace(frame, wall);
    const uint32_t own = N5SweepPlace(frame, N5SweepSidePoint(c, home, s, d, z));
    const double k = N3F<0x1B8490>();
    core::kPushQueryExcludeMask(c, mask);
    core::kQueryObjectsInBox(c, float(N5SweepR(c, home.x - k)), float(N5SweepR(c, home.y - k)),
                         float(N5SweepR(c, home.z - k)), float(N5SweepR(c, home.x + k)),
                         float(N5SweepR(c, home.y + k)), float(N5SweepR(c, home.z + k)), list,
                         int32_t(kN5SweepQueryCapacity));
    core::kPopQueryExcludeMask(c);
    const uint32_t push = frame.Alloc(12);
    const uint32_t out = frame.Alloc(12);
    for (uint32_t i = 0; i < kN5SweepQueryCapacity; ++i) {
      const uint32_t q = memory::Load32(list + 4 * i);
      if (q == 0) break;
      if (q == self || q == N5(self).firstProp) continue;
      // An object standing at the swept side's own point is put back on that side at a set
      // distance from home. This comes before the wall test, which fetches the position again and
      // so judges the new place.
      if (f == 1 && core::kDistance2D(c, CharMember(c, q, kCharSlotPosition), own) < N3F<0x1C8EA4>()) {
        const math::Vec3f o = N5SweepScaled(c, N5SweepInward(s), -double(N3F<0x1B4A94>()));
        memory::Ref<math::Vec3f>(out) = {float(N5SweepR(c, home.x + o.x)), float(N5SweepR(c, home.y + o.y)),
                                         float(N5SweepR(c, home.z + o.z))};
        CharSlot<void(uint32_t, uint32_t)>(c, q, kCharSlotSetPosition, out);
      }
      memory::Ref<math::Vec3f>(push) = inward;
      if (core::kDistance2D(c, CharMember(c, q, kCharSlotPosition), wallAt) < N3F<0x1B4960>()) {
        memory::Ref<math::Vec3f>(push) = N5SweepScaled(c, inward, N3F<0x1B4A54>());
        const uint64_t m = core::kGetStateMask(c, q);
        // The mask is tested first, so the state word is read only from objects that have the bit.
        if ((uint32_t(m) & 0x100000) != 0 && int32_t(memory::Load32(q + kN5SweepHeroState)) == 15) {
          components::kRequestState(c, q, 3);
        }
        // Frames 1 to 37 push the object inward; from 38 on it takes a hit of amount 0 with
        // another kind instead. The damaging hit after this branch falls in both cases and again
        // in each frame the object stays near.
        if (f < 38) {
          components::kAttachTypedComponentD(c, q, 5, push, 0, 0, 1);
        } else {
          N5SweepHit(c, q, 0.0f, 0x40000020);
        }
        // Away from the wall, objects with bit 0x10 in the upper half of the mask are hit anywhere
        // in the box. The amount is the same constant as the box's half size, so the two change
        // together.
        N5SweepHit(c, q, N3F<0x1B58D8>(), 32);
      } else if ((uint32_t(core::kGetStateMask(c, q) >> 32) & 0x10) != 0) {
        N5SweepHit(c, q, N3F<0x1B8490>(), 32);
      }
    }
  }
  // The frame number rises by one per call, so the equality is met once per sweep, also when three
  // sides share the number.
  if (N5(self).phase == 1 && f == 30) {
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero == 0) continue;
      if ((uint32_t(core::kGetStateMask(c, hero)) & 0x800000) != 0) continue;
      if (int32_t(memory::Load32(hero + kN5SweepHeroState)) == 17) components::kRequestState(c, hero, 3);
    }
    guest::StackFrame frame(c);
    math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
    p.z = float(N5SweepR(c, p.z + N3F<0x1B49F4>()));
    const uint32_t at = N5SweepPlace(frame, p);
    camera::kViewStateStartTurnAround(c, memory::Load32(kN5SweepViewWord), at, N3F<0x1B4FD4>(), N3F<0x1B4A78>(), 80);
  }
  if (t < N3F<0x1B3D70>()) return 1;
  // The number must go back to 0 here, or the next sweep would miss its first-frame steps. The
  // blow at home needs a scripted sweep, so a plain countdown only leaves the ruin and rings.
  N5SweepFrame = 0;
  N5SweepLeaveRuin(c, self, s);
  if (N5(self).sweepActive != 0 && N5(self).firstProp != 0 && N5(self).atHome != 0) N5SweepStrikeHome(c, self);
  return 0;
}
GUEST_ROUTINE(0x11D7C0, NpcType05::RunSweep, guest::Thiscall);

}  // namespace characters
