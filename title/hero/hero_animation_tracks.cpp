// Which animation records drive the hero's first four tracks: the base, turn, move and carry
// sets, the reset of a player's tracks, and the track queries.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_animation_tracks.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/animation/entries.h"

namespace hero {
namespace {

using guest::Cdecl;

// Weight that a reset gives track 0, read from guest memory at this address when called.
constexpr guest::ImageConstant<float, 0x1B3D70> kTracksFullWeight;

constexpr uint32_t kTracksPlayer = 164;
constexpr uint32_t kTracksCount = 168;       // tracks in use (signed byte)
constexpr uint32_t kTracksClearCount = 169;  // tracks ClearTrackWeights clears (signed byte)
// Tracks lie back to back: track t starts at 172 + 32 * t, so track 3 is at 268 and the fifth at
// 300.
constexpr uint32_t kTracksFirst = 172;
constexpr uint32_t kTracksStride = 32;
constexpr uint32_t kTracksFifth = 300;
constexpr uint32_t kTracksWeightA = 8;
constexpr uint32_t kTracksWeightB = 16;
constexpr uint32_t kTracksFlags = 28;
constexpr uint16_t kTracksResetFlags = 0x1205;
constexpr uint32_t kTracksAnimationTable = 608;
constexpr uint32_t kTracksWeights892 = 892;
constexpr uint32_t kTracksAltWord = 1420;

using TrackSet = uint32_t[4];
// Entries are byte offsets into the table whose address is at self + 608, not indexes: 12 reads
// its fourth word. Each must be a multiple of four, and position in the set is the track number.
constexpr TrackSet kBaseSet = {12, 28, 36, 36};
constexpr TrackSet kBaseAltSet = {532, 556, 556, 556};
constexpr TrackSet kTurnSet = {284, 292, 292, 292};
constexpr TrackSet kTurnAltSet = {660, 668, 668, 668};
constexpr TrackSet kMoveSet = {332, 340, 348, 348};
constexpr TrackSet kMoveAltSet = {700, 708, 708, 708};
constexpr TrackSet kCarryLiftedSet = {660, 668, 668, 668};
constexpr TrackSet kCarryGrabbedSet = {700, 708, 708, 708};
constexpr TrackSet kCarryOtherSet = {532, 532, 556, 556};

uint32_t Track(uint32_t self, uint32_t t) { return self + kTracksFirst + kTracksStride * t; }

// Replaces only the first word of each track, the record address. Weights, flags and the word at
// +4 keep their values, so callers that need those cleared must do it themselves.
void WriteTrackRecords(uint32_t self, const TrackSet& set) {
  const uint32_t table = memory::Load32(self + kTracksAnimationTable);
  for (uint32_t t = 0; t < 4; ++t) memory::Store32(Track(self, t), memory::Load32(table + set[t]));
}

// The detach call follows on every selection, even when the records written are the ones already
// there.
void SelectTracks(X86Context& c, uint32_t self, const TrackSet& set) {
  WriteTrackRecords(self, set);
  animation::kAnimationPlayerDetachFirst(c, self + kTracksPlayer, 4);
}

bool Alternate(uint32_t self) { return Hero(self).hoverMode != 0; }

}  // namespace

void HeroCharacter::SetBaseTracks(X86Context& c, uint32_t self) {
  SelectTracks(c, self, Alternate(self) ? kBaseAltSet : kBaseSet);
}
GUEST_ROUTINE(kSetBaseTracksAt, HeroCharacter::SetBaseTracks, guest::Thiscall);

void HeroCharacter::SetTurnTracks(X86Context& c, uint32_t self) {
  SelectTracks(c, self, Alternate(self) ? kTurnAltSet : kTurnSet);
}
GUEST_ROUTINE(kSetTurnTracksAt, HeroCharacter::SetTurnTracks, guest::Thiscall);

void HeroCharacter::SetMoveTracks(X86Context& c, uint32_t self) {
  SelectTracks(c, self, Alternate(self) ? kMoveAltSet : kMoveSet);
}
GUEST_ROUTINE(kSetMoveTracksAt, HeroCharacter::SetMoveTracks, guest::Thiscall);

// Unlike the other selectors this one ignores hoverMode. Mode 1 and mode 4 have their own sets;
// every other value, 0 included, falls to the last.
void HeroCharacter::SetCarryTracks(X86Context& c, uint32_t self) {
  const int32_t mode = Hero(self).carryMode;
  SelectTracks(c, self, mode == 1 ? kCarryLiftedSet : mode == 4 ? kCarryGrabbedSet : kCarryOtherSet);
}
GUEST_ROUTINE(kSetCarryTracksAt, HeroCharacter::SetCarryTracks, guest::Thiscall);

void ResetHeroAnimationTracks(X86Context& c, int32_t i) {
  const PlayerSlot& slot = PlayerSlotOf(i);
  const uint32_t self = slot.hero;
  // Written as a negated comparison, so a NaN health also returns here, with the tracks untouched.
  if (self == 0 || !(slot.health > 0.0f)) return;
  // The word at 1420 counts only in this reset. With hoverMode 0 and that word at 2, the tracks
  // get 532, 556, 556, 556, while SetBaseTracks would pick 12, 28, 36, 36.
  const bool alternate = Alternate(self) || int32_t(memory::Load32(self + kTracksAltWord)) == 2;
  WriteTrackRecords(self, alternate ? kBaseAltSet : kBaseSet);
  for (uint32_t t = 0; t < 4; ++t) {
    const float w = t == 0 ? kTracksFullWeight() : 0.0f;
    memory::StoreF32(Track(self, t) + kTracksWeightA, w);
    memory::StoreF32(Track(self, t) + kTracksWeightB, w);
    memory::Store16(Track(self, t) + kTracksFlags, kTracksResetFlags);
  }
  // The fifth track loses just its two weights; its record, flags and other words stay as they
  // were, and the count below leaves it out of use.
  memory::StoreF32(self + kTracksFifth + kTracksWeightA, 0.0f);
  memory::StoreF32(self + kTracksFifth + kTracksWeightB, 0.0f);
  memory::Store8(self + kTracksCount, 4);
  animation::kAnimationPlayerDetachFirst(c, self + kTracksPlayer, -1);
}
GUEST_ROUTINE(kResetHeroAnimationTracksAt, ResetHeroAnimationTracks, guest::Cdecl);

// Compares record addresses alone, so a track with zero weight still counts as playing if it is
// within the count.
uint32_t HeroCharacter::IsAnimationPlaying(uint32_t self, uint32_t animation) {
  // The byte is signed: 0xFF becomes -1, the loop never runs and the answer is 0.
  const int8_t count = int8_t(memory::Load8(self + kTracksCount));
  for (int32_t t = 0; t < count; ++t) {
    if (memory::Load32(Track(self, uint32_t(t))) == animation) return 1;
  }
  return 0;
}
GUEST_ROUTINE(kIsAnimationPlayingAt, HeroCharacter::IsAnimationPlaying, guest::Thiscall);

// Bounded by its own count at 169, not the one IsAnimationPlaying uses. With keepFirst set and a
// count of 1 no track changes, yet the word at 892 is still zeroed.
void HeroCharacter::ClearTrackWeights(uint32_t self, uint8_t keepFirst) {
  const int8_t count = int8_t(memory::Load8(self + kTracksClearCount));
  for (int32_t t = keepFirst != 0 ? 1 : 0; t < count; ++t) {
    memory::StoreF32(Track(self, uint32_t(t)) + kTracksWeightA, 0.0f);
    memory::StoreF32(Track(self, uint32_t(t)) + kTracksWeightB, 0.0f);
  }
  memory::Store32(self + kTracksWeights892, 0);
}
GUEST_ROUTINE(kClearTrackWeightsAt, HeroCharacter::ClearTrackWeights, guest::Thiscall);

}  // namespace hero

namespace hero {
namespace {

constexpr uint32_t kTracksRootMotion = 124;
constexpr uint32_t kTracksLastUpdateTick = 928;
constexpr uint32_t kTracksComponentListSlot = 41;
constexpr uint32_t kTracksRateSlot = 13;
constexpr uint32_t kTracksPositionSlot = 1;
constexpr uint32_t kTracksNoPositionBit = 0x1;
constexpr uint16_t kTracksQuarterTurn = 0x4000;

// The object's first word points to its table of 4-byte function addresses, so slot 41 is read at
// byte 164.
uint32_t TracksVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

}  // namespace

uint16_t HeroCharacter::UpdateAnimation(X86Context& c, uint32_t self, float dt) {
  memory::Store32(self + kTracksLastUpdateTick, uint32_t(state::GameTick.Get()));
  const uint32_t list =
      guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, TracksVirtual(self, kTracksComponentListSlot), self);
  const double rate = guest::CallAt<guest::Thiscall, double(uint32_t)>(c, TracksVirtual(list, kTracksRateSlot), list);
  // The frame time is scaled by the rate and rounded before narrowing: dt 2.0 at rate 0.5 gives a
  // step of 1.0.
  const float step = float(fpu::Round(c, double(dt) * rate));
  // Declared at function scope because position may point into it and must stay valid through the
  // player update.
  guest::StackFrame frame(c);
  uint32_t position = 0;
  // With the bit set, the slot 1 call is skipped and the player gets 0 for its position.
  if ((Hero(self).base.stateMaskLow & kTracksNoPositionBit) == 0) {
    position = frame.Alloc(12);
    const uint32_t at =
        guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, TracksVirtual(self, kTracksPositionSlot), self);
    // The player is handed a 12-byte copy in the frame, not the address the call returned.
    memory::MoveInGuest(position, at, 12);
  }
  const uint16_t events = animation::kAnimationPlayerUpdate(c, self + kTracksPlayer, step, position, self + kTracksRootMotion, 0);
  // Root motion comes out in the model's frame: turn it into the world's.
  const uint16_t a = uint16_t(Hero(self).base.rectAngle - kTracksQuarterTurn);
  const double cv = math::kCosAngle16(c, int32_t(a));
  const double s = math::kSinAngle16(c, int32_t(a));
  // Both components are loaded before either store, since the first store overwrites x while the
  // second still needs it.
  const double x = memory::LoadF32(self + kTracksRootMotion);
  const double y = memory::LoadF32(self + kTracksRootMotion + 4);
  // x' = y cos a - x sin a and y' = -x cos a - y sin a. Each product is rounded before the
  // subtraction, so merging or reordering terms can change the last bits.
  memory::StoreF32(self + kTracksRootMotion, float(fpu::Round(c, fpu::Round(c, y * cv) - fpu::Round(c, x * s))));
  memory::StoreF32(self + kTracksRootMotion + 4,
                   float(fpu::Round(c, -fpu::Round(c, x * cv) - fpu::Round(c, y * s))));
  return events;
}
GUEST_ROUTINE(kUpdateAnimationAt, HeroCharacter::UpdateAnimation, guest::Thiscall);

}  // namespace hero

namespace hero {

void HeroCharacter::ResetUpperTracks(uint32_t self) {
  Hero(self).stickMagnitude = 0.0f;
  memory::Store32(self + kTracksWeights892, 0);
  // Starts at 1: track 0 keeps its instance and weights.
  for (uint32_t t = 1; t < 4; ++t) {
    const uint32_t track = Track(self, t);
    // A zero link means there is no instance to write to; the check keeps the store from landing
    // at address 20.
    if (const uint32_t instance = memory::Load32(track + 4)) {
      memory::Store32(instance + 20, 0);
      memory::Store32(track + 4, 0);
    }
    // A zero word is also 0.0f, so this clears both weights at +8 and +16 along with the word at
    // +24. The record at +0 and the flags at +28 remain.
    for (uint32_t at : {8u, 16u, 24u}) memory::Store32(track + at, 0);
  }
}
GUEST_ROUTINE(kResetUpperTracksAt, HeroCharacter::ResetUpperTracks, guest::Thiscall);

}  // namespace hero
