// NpcType06's construction and destruction, its per-frame update and state switch, the states
// that open and close the fight (0 start, 1 escort wait, 7 glide back, 8 defeated), its hit
// handler, its drawing offset and the particle shell of its aura.

#include "title/characters/npc_type06.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type06_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN6Pack = 0x1C8FC8;
constexpr uint32_t kN6SpawnLoopSound = 0x1C9318;
constexpr uint32_t kN6AuraLoopSound = 0x1C9304;
constexpr uint32_t kN6DebrisItem = 0x1C92EC;
constexpr uint32_t kN6AuraOnSound = 0x1C8FD8;
constexpr uint32_t kN6PresentByte = 0x3189D0;  // the byte the core also reads as its ground-contact mode
constexpr uint32_t kN6MarkerSize = 192;
// The escorts are found by these two names.
constexpr uint32_t kN6EscortNames[2] = {0x1C8FF0, 0x1C53D4};
// Room for 31 objects and a closing zero; N6ForEachEscort stops at either.
constexpr int32_t kN6EscortListWords = 32;
// The state switch: the image's jump table and its size.
constexpr uint32_t kN6StateJumpTable = 0x1240EF;
constexpr uint32_t kN6StateCount = 9;
constexpr uint32_t kN6RenderColour = 0x0300AADC;
constexpr uint32_t kN6ReactionBits = 0x0C000000;
// Scripts and cues.
constexpr uint32_t kN6ScriptHome = 0x1C8F4C;
constexpr uint32_t kN6ScriptMove = 0x1C8F68;
constexpr uint32_t kN6ScriptFight = 0x1C7E50;
constexpr uint32_t kN6CueWait = 0x1C9298;
constexpr uint32_t kN6CueWaitSecond = 0x1C928C;
constexpr uint32_t kN6CueOpen = 0x1C9280;
constexpr uint32_t kN6CueOpenBoth[3] = {0x1C9274, 0x1C9268, 0x1C925C};
constexpr uint32_t kN6CueGlide = 0x1C8FBC;
// Player slots lie 0xB8, or 184, bytes apart, so N6Hero(1) reads the word 184 bytes after
// kPlayerHeroWord.
constexpr uint32_t kN6HeroSlotStride = 0x44A944 - 0x44A88C;

// The hero of player slot i, or 0.
uint32_t N6Hero(uint32_t i) { return memory::Load32(kPlayerHeroWord + kN6HeroSlotStride * i); }

// Calls `fn` for each object of the two escort names, at most 31 per name, in list order.
template <class F>
void N6ForEachEscort(X86Context& c, F fn) {
  for (uint32_t name : kN6EscortNames) {
    guest::StackFrame frame(c);
    const uint32_t list = frame.Alloc(4 * kN6EscortListWords);
    core::kCollectObjectsByName(c, name, list, kN6EscortListWords);
    // Reading the word before testing the bound stays inside the buffer: at the last test the
    // address is that of word 31, counted from 0, in a list of 32.
    for (uint32_t at = list; memory::Load32(at) != 0 && at < list + 4 * (kN6EscortListWords - 1); at += 4)
      fn(memory::Load32(at));
  }
}

}  // namespace

uint32_t NpcType06::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z, uint32_t word5,
                              uint32_t properties) {
  members::kCharacterConstruct(c, self, name, x, y, z, word5, properties);
  NpcType06& n = N6(self);
  n.base.base.vtable = kNpcType06Vtable;
  n.invulnerable = n.guardUsed = n.guarding = n.anchored = n.auraOn = 0;
  n.state = n.subState = n.stateFrames = n.phase = 0;
  n.hitTimerA = n.hitTimerB = n.reactionCooldown = 0;
  n.slideFrom = {};
  n.drawOffset = n.markerFrom = n.markerTo = {};
  n.stuckCheckPos = {};
  for (uint32_t i = 0; i < 3; ++i) kVec3fConstruct(c, self + offsetof(NpcType06, impactPoints) + 12 * i);
  audio::kSoundRefConstruct(c, self + offsetof(NpcType06, spawnLoop), kN6Pack, kN6SpawnLoopSound);
  audio::kSoundRefConstruct(c, self + offsetof(NpcType06, auraLoop), kN6Pack, kN6AuraLoopSound);
  uint32_t marker = core::kOperatorNew(c, kN6MarkerSize);
  if (marker != 0) marker = NpcType06Marker::Construct(c, marker);
  N6(self).marker = marker;
  N6(self).debrisModel = core::FindExpectedModel(c, "characters", kN6Pack, kN6DebrisItem);
  kN6AttachTypedComponentJ(c, self, 0, 0, 0);
  memory::Store8(kN6PresentByte, 1);
  return self;
}
GUEST_ROUTINE(0x122399, NpcType06::Construct, guest::Thiscall);

// Puts this class's table back and stops both loops before the base destructor tears down the
// character they belong to.
void NpcType06::Destroy(X86Context& c, uint32_t self) {
  N6(self).base.base.vtable = kNpcType06Vtable;
  memory::Store8(kN6PresentByte, 0);
  audio::kSoundRefStop(c, self + offsetof(NpcType06, auraLoop));
  audio::kSoundRefStop(c, self + offsetof(NpcType06, spawnLoop));
  members::kCharacterDestroy(c, self);
}
GUEST_ROUTINE(0x120B53, NpcType06::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed too; the returned address must not be used after
// that.
uint32_t NpcType06::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x122501, NpcType06::DeletingDestructor, guest::Thiscall);

bool IsPlayer0HeroStanding(X86Context& c) {
  // A missing hero is not standing.
  const uint32_t hero = N6Hero(0);
  return hero != 0 && !N6IsOut(c, hero);
}
GUEST_ROUTINE(0x1201E6, IsPlayer0HeroStanding, guest::Cdecl);

bool IsPlayer1HeroStanding(X86Context& c) {
  const uint32_t hero = N6Hero(1);
  return hero != 0 && !N6IsOut(c, hero);
}
GUEST_ROUTINE(0x1201C9, IsPlayer1HeroStanding, guest::Cdecl);

void NpcType06PlayCue(X86Context& c, uint32_t name) { script::kPlayRandomMusicTrack(c, 1, name, 36); }
GUEST_ROUTINE(0x120203, NpcType06PlayCue, guest::Cdecl);

// Order matters here: the position is saved before the base update and put back after it while
// anchored, defeat is tested before the state switch, and the counters tick before the handler,
// which therefore sees frame 1 on its first run after a reset.
void NpcType06::Update(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto saved = frame.New<math::Vec3f>();
  *saved = N6Vec(N6Position(c, self));
  if (N6(self).invulnerable != 0)
    CharSlot<void(uint32_t, float)>(c, CharMember(c, self, kCharSlotComponents), 12, N6F<0x1B3D70>());
  members::kUpdateFrame(c, self);
  if (N6(self).anchored != 0) {
    // Undoes any movement the base update made. The heading is fixed as well, except in state 3
    // with subState 1.
    CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, saved.address);
    if (N6(self).state != 3 || N6(self).subState != 1)
      CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, 0x7FFF);
  }
  if (N6IsOut(c, self) && N6(self).state != 8) EnterState8(c, self);
  const uint32_t target = kCharacterGetTarget(c, self);
  if (target != 0 && N6IsOut(c, target)) kCharacterClearTargetMode(c, self);
  if (N6(self).state != 8)
    CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kCharSlotRender), 12, kN6RenderColour);
  // Escorts are looked after at intervals only. After the defeat each round damages those still
  // listed, and one found to be out gets its component.
  if (kIsClockOnInterval(c, N6F<0x1B4990>())) {
    N6ForEachEscort(c, [&](uint32_t escort) {
      if (NpcType06Defeated != 0) {
        const float amount = N6F<0x1B4798>();
        mainloop::kApplyDamage(c, escort, 0, amount, amount, 0, 0, 0, 0, 0);
      }
      if (N6IsOut(c, escort)) components::kAttachStateBitComponentB(c, escort, 1);
    });
  }
  if (NpcType06SpawnCount > 0)
    audio::kSoundRefPlay(c, self + offsetof(NpcType06, spawnLoop), 0);
  else
    audio::kSoundRefStop(c, self + offsetof(NpcType06, spawnLoop));
  TickCounters(self);
  EmitAura(c, self);

  const uint32_t state = uint32_t(N6(self).state);
  if (state >= kN6StateCount) return;
  // The case block a state jumps to is found by its place among the table's labels.
  uint32_t labels[kN6StateCount];
  for (uint32_t i = 0; i < kN6StateCount; ++i) labels[i] = memory::Load32(kN6StateJumpTable + 4 * i);
  // Counts the different labels that lie below this state's label, which gives the handler's rank
  // in address order. With labels 10, 30, 20, 20, the state of label 30 has 10 and 20 below it and
  // gets block 2; the inner loop keeps the second 20 from counting. States sharing a label share a
  // handler.
  uint32_t block = 0;
  for (uint32_t i = 0; i < kN6StateCount; ++i) {
    bool earlier = labels[i] < labels[state];
    for (uint32_t j = 0; j < i && earlier; ++j) earlier = labels[j] != labels[i];
    if (earlier) ++block;
  }
  switch (block) {
    case 0: UpdateState0(c, self); break;
    case 1: UpdateState1(c, self); break;
    case 2: UpdateState2(c, self); break;
    case 3: UpdateState3(c, self); break;
    case 4: UpdateState4(c, self); break;
    case 5: UpdateState5(c, self); break;
    case 6: UpdateState6(c, self); break;
    case 7: UpdateState7(c, self); break;
    default: CountLivingEscorts(c, self); break;
  }
}
GUEST_ROUTINE(0x123ECF, NpcType06::Update, guest::Thiscall);

// The frame counts rise without a limit, and the state changes set stateFrames back. The other
// three fall to 0 and stay there, so 0 means expired.
void NpcType06::TickCounters(uint32_t self) {
  NpcType06& n = N6(self);
  ++n.stateFrames;
  ++n.subStateFrames;
  if (n.hitTimerA > 0) --n.hitTimerA;
  if (n.hitTimerB > 0) --n.hitTimerB;
  if (n.reactionCooldown > 0) --n.reactionCooldown;
}
GUEST_ROUTINE(0x1208EA, NpcType06::TickCounters, guest::Thiscall);

// Cuts a ball into level slices along z and spreads points around each one. The slice radius
// follows from the circle equation: r squared is the constant at 0x1C8FEC minus l squared, with l
// the distance from the centre height.
void NpcType06::EmitAura(X86Context& c, uint32_t self) {
  if (N6(self).auraOn == 0) return;
  if (!kIsClockOnInterval(c, N6F<0x1B4A24>())) return;
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  const uint32_t zero = frame.New<math::Vec3f>().address;
  N6Vec(zero) = {};
  const double centre = fpu::Round(double(N6Vec(N6Position(c, self)).z) + N6F<0x1B7F50>());
  const double half = N6F<0x1B8418>();
  for (double s = fpu::Round(centre - half); s < fpu::Round(centre + half); s = fpu::Round(s + N6F<0x1B4994>())) {
    const double l = fpu::Round(s - centre);
    const double r2 = fpu::Round(double(N6F<0x1C8FEC>()) - fpu::Round(l * l));
    // Where l squared exceeds the constant, towards the top and bottom, the clamp keeps the root
    // from taking a negative number.
    const double r = std::sqrt(std::max(r2, 0.0));
    const double v = fpu::Round(r * N6F<0x1B4990>());
    // Wider slices get more points, and at least one, which also keeps the division below from
    // dividing by zero. With n = 4 the step b is 16383.
    const int32_t n = std::max(fpu::Truncate(fpu::Round(v * N6F<0x1B47B0>())), 1);
    const int32_t b = 0xFFFE / n;
    int32_t a = fpu::Truncate(fpu::Round(core::kNextRandomFloat(c, self) * b));
    while (a < 0xFFFE) {
      const double cosine = math::kCosAngle16(c, a);
      const double sine = math::kSinAngle16(c, a);
      const double x = core::kNextRandomFloat(c, self);
      const double lift = fpu::Round(double(N6F<0x1B49E0>()) *
                                     fpu::Round(fpu::Round(2.0 * x) - double(N6F<0x1B3D70>())));
      *point = {float(fpu::Round(v * cosine)), float(fpu::Round(v * sine)), float(fpu::Round(s + lift))};
      script::kEmit(c, NpcType06AuraTemplate, point.address, zero, 0.0f);
      a += b;
    }
  }
}
GUEST_ROUTINE(0x12075E, NpcType06::EmitAura, guest::Thiscall);

// Edits the damage record in place and then hands it to the base handler, so the changes to amount
// and kind go along with it. An invulnerable character returns before that and loses no health by
// this route.
void NpcType06::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  float& amount = memory::Ref<float>(record + 8);
  uint32_t& kind = memory::Ref<uint32_t>(record + 16);
  NpcType06& n = N6(self);
  if (n.guarding != 0) amount = float(fpu::Round(double(amount) * N6F<0x1B4A0C>()));
  if (n.hitTimerB > 0 || n.invulnerable != 0) {
    kind &= ~kN6ReactionBits;
  } else {
    if (kind & 0x08000000) n.hitTimerB = 90;
    if (kind & 0x04000000) {
      // A first hit with this bit starts hitTimerA at 60. A second while it runs, say 20 updates
      // later with 40 left, starts hitTimerB at 90, and until that runs out the branch above
      // strips the reaction bits from further hits.
      if (n.hitTimerA <= 0)
        n.hitTimerA = 60;
      else
        n.hitTimerB = 90;
    }
  }
  if (kind & 0x02000000) n.hitBySlam = 1;
  if (n.invulnerable != 0) return;
  // Caps the hit so that health stops at a floor derived from healthThreshold. With a floor of 299
  // and health of 310, a hit of 50 would leave 260, so amount becomes 11.
  const double floor = fpu::Round(double(N6(self).healthThreshold) - N6F<0x1B4A24>());
  if (floor > fpu::Round(N6Health(c, self) - amount))
    amount = float(fpu::Round(N6Health(c, self) - floor));
  members::kTakeHit(c, self, record);
}
GUEST_ROUTINE(0x120611, NpcType06::ReceiveDamage, guest::Thiscall);

// Moves the character by drawOffset for the render call only, then puts the kept position back, so
// the offset does not build up from frame to frame.
void NpcType06::PrepareRender(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto kept = frame.New<math::Vec3f>();
  auto moved = frame.New<math::Vec3f>();
  *kept = N6Vec(N6Position(c, self));
  const math::Vec3f& o = N6(self).drawOffset;
  *moved = {kept->x + o.x, kept->y + o.y, kept->z + o.z};
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, moved.address);
  world::kPrepareObjectRenderNow(c, self);
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, kept.address);
}
GUEST_ROUTINE(0x1206F4, NpcType06::PrepareRender, guest::Thiscall);

// An escort with no health left is not counted even if its object is still listed. With 31 per
// name the count cannot pass 62.
int32_t NpcType06::CountLivingEscorts(X86Context& c, uint32_t self) {
  (void)self;
  int32_t count = 0;
  N6ForEachEscort(c, [&](uint32_t escort) {
    if (N6Health(c, escort) > 0.0) ++count;
  });
  return count;
}
GUEST_ROUTINE(0x120924, NpcType06::CountLivingEscorts, guest::Thiscall);

void NpcType06::UpdateState0(X86Context& c, uint32_t self) {
  // A missing hero gets no marker component.
  for (uint32_t i = 0; i < 2; ++i)
    if (N6Hero(i) != 0) components::kAttachMarkerComponentB(c, N6Hero(i));
  components::kAttachMarkerComponentC(c, self);
  // Health is measured here, at the start of the fight, and the threshold behind ReceiveDamage's
  // floor is worked out from it.
  N6(self).startHealth = float(N6Health(c, self));
  N6(self).healthThreshold = float(fpu::Round(double(N6(self).startHealth) * N6F<0x1B49DC>()));
  const uint32_t behaviour = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, 6, self, 2u);
  kCharacterAIAddFlag10(c, self);
  N6ForEachEscort(c, [&](uint32_t escort) { CharChangeMask(c, escort, 0, 0, 0x800, 0); });
  EnterState1(c, self);
  // Clears what an earlier fight left behind; a Defeated still at 1 would make Update go on
  // damaging the new escorts.
  NpcType06SpawnCount = 0;
  NpcType06Defeated = 0;
}
GUEST_ROUTINE(0x1238BE, NpcType06::UpdateState0, guest::Thiscall);

// The three flags belong together: hits cost no health, the aura shows, and Update holds the
// character at the home point set below. EnterState7 drops the aura, and UpdateState7 the other
// two at the end of the glide.
void NpcType06::EnterState1(X86Context& c, uint32_t self) {
  NpcType06& n = N6(self);
  n.stateFrames = 0;
  n.state = 1;
  n.invulnerable = n.auraOn = n.anchored = 1;
  kCharacterClearTargetMode(c, self);
  kSetStateMaskBit39(c, self, 1);
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, NpcType06Home);
  kCharacterStartNamedScript(c, self, kN6ScriptHome);
  audio::kSoundRefPlay(c, self + offsetof(NpcType06, auraLoop), self);
}
GUEST_ROUTINE(0x120214, NpcType06::EnterState1, guest::Thiscall);

void NpcType06::UpdateState1(X86Context& c, uint32_t self) {
  if (N6(self).stateFrames == 30) {
    NpcType06PlayCue(c, kN6CueWait);
    if (IsPlayer1HeroStanding(c)) NpcType06PlayCue(c, kN6CueWaitSecond);
  }
  // Having no escorts at all also counts as 0, so the fight opens then too. Testing the clock
  // first saves the search on other frames.
  if (kIsClockOnInterval(c, N6F<0x1B4990>()) && CountLivingEscorts(c, self) == 0) {
    EnterState7(c, self);
    if (IsPlayer0HeroStanding(c)) {
      NpcType06PlayCue(c, kN6CueOpen);
      if (IsPlayer1HeroStanding(c))
        for (uint32_t cue : kN6CueOpenBoth) NpcType06PlayCue(c, cue);
    }
  }
}
GUEST_ROUTINE(0x121386, NpcType06::UpdateState1, guest::Thiscall);

void NpcType06::EnterState7(X86Context& c, uint32_t self) {
  N6(self).stateFrames = 0;
  N6(self).state = 7;
  N6(self).auraOn = 0;
  audio::kSoundRefStop(c, self + offsetof(NpcType06, auraLoop));
  audio::kPlaySoundByName(c, kN6Pack, kN6AuraOnSound, self, N6F<0x1B3D70>());
  kCharacterStartNamedScript(c, self, kN6ScriptMove);
  if (N6(self).phase == 1 && IsPlayer1HeroStanding(c)) NpcType06PlayCue(c, kN6CueGlide);
}
GUEST_ROUTINE(0x120569, NpcType06::EnterState7, guest::Thiscall);

void NpcType06::UpdateState7(X86Context& c, uint32_t self) {
  const double frames = double(N6(self).stateFrames);
  // The weight moves from home to the return point as frames pass: t grows and keep shrinks by the
  // same amount, so the path is a straight line at even speed.
  const double t = fpu::Round(frames * N6F<0x1B8488>());
  const double keep = fpu::Round(double(N6F<0x1B3D70>()) - t);
  const math::Vec3f& home = N6Vec(NpcType06Home);
  const math::Vec3f& back = N6Vec(NpcType06ReturnPoint);
  guest::StackFrame frame(c);
  auto p = frame.New<math::Vec3f>();
  *p = {float(fpu::Round(fpu::Round(home.x * keep) + fpu::Round(back.x * t))),
        float(fpu::Round(fpu::Round(home.y * keep) + fpu::Round(back.y * t))),
        float(fpu::Round(fpu::Round(home.z * keep) + fpu::Round(back.z * t)))};
  // Runs after Update's anchoring, so this position is the one saved and held on the next update.
  CharSlot<void(uint32_t, uint32_t)>(c, self, kCharSlotSetPosition, p.address);
  if (frames >= N6F<0x1B3E48>()) {
    // Both flags are dropped as the fight begins; left set, hits would go on costing no health and
    // the character would stay pinned.
    N6(self).invulnerable = 0;
    N6(self).anchored = 0;
    EnterState2(c, self);
    kCharacterStartNamedScript(c, self, kN6ScriptFight);
  }
}
GUEST_ROUTINE(0x1222D1, NpcType06::UpdateState7, guest::Thiscall);

// Update reads NpcType06Defeated to start damaging the escorts. Behaviour slot 6 gets 1 here,
// where UpdateState0 gave it 2.
void NpcType06::EnterState8(X86Context& c, uint32_t self) {
  N6(self).stateFrames = 0;
  N6(self).state = 8;
  kCharacterSetAIFlag400000(c, self);
  const uint32_t behaviour = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsBehaviour);
  CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, 6, self, 1u);
  NpcType06Defeated = 1;
}
GUEST_ROUTINE(0x1205D2, NpcType06::EnterState8, guest::Thiscall);

}  // namespace characters
