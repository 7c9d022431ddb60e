/*
 * Names the guest addresses under which the track routines are bound, so that callers such as the
 * tests can reach them by address, and declares the two free functions that are not members of
 * HeroCharacter.
 */
#pragma once
// The hero's animation track sets and the reset of a player's tracks.

#include <cstdint>

#include "host/runtime/bind.h"

namespace hero {

inline constexpr uint32_t kSetBaseTracksAt = 0x7E8A7;
inline constexpr uint32_t kSetTurnTracksAt = 0x7E7D5;
inline constexpr uint32_t kSetMoveTracksAt = 0x7E910;
inline constexpr uint32_t kSetCarryTracksAt = 0x7E82B;
inline constexpr uint32_t kResetHeroAnimationTracksAt = 0x7D149;
inline constexpr uint32_t kIsAnimationPlayingAt = 0x7DEAA;
inline constexpr uint32_t kClearTrackWeightsAt = 0x7DA23;
inline constexpr uint32_t kUpdateAnimationAt = 0x7DDC8;
inline constexpr uint32_t kResetUpperTracksAt = 0x7E972;
inline constexpr uint32_t kUpdateHeroModelTransformAt = 0x7DED8;

// Here i is a player slot index, not a hero address; a slot without a hero is left alone.
void ResetHeroAnimationTracks(X86Context& c, int32_t i);
void UpdateHeroModelTransform(X86Context& c, uint32_t model, uint32_t resource, uint32_t player, uint32_t owner,
                              uint32_t position, int32_t heading, float scale, uint32_t drawFlag);

}  // namespace hero
