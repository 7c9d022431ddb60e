#pragma once
// The component that lets the player steer a hero while one of the hero's animation
// channels plays: the stick turns the hero towards it (relative to the view), advances the
// channel's looping playhead by the turning still to do and fades the channel in or out.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

struct AnimChannelComponent {
  RegisteredObject base;
  int32_t channel;   // +12 the hero's channel record it drives
  float turnFactor;  // +16
  uint8_t flags;     // +20: bit 0 running, bit 1 reset done, bit 2 turn with any channel
  uint8_t pad[3];

  // AnimChannelComponent::AnimChannelComponent
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t channel, float turnFactor,
                            uint8_t turnAlways);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Reset(X86Context& c, uint32_t self);
  static bool Update(X86Context& c, uint32_t self, uint32_t record);
};
static_assert(sizeof(AnimChannelComponent) == 24 && offsetof(AnimChannelComponent, flags) == 20);

inline constexpr uint8_t kAnimChannelRunning = 0x1;
inline constexpr uint8_t kAnimChannelResetDone = 0x2;
inline constexpr uint8_t kAnimChannelTurnAlways = 0x4;

// The class's table and type record in the image.
inline constexpr uint32_t kAnimChannelComponentVtable = 0x1B7214;
inline constexpr uint32_t kAnimChannelComponentType = 0x1DDF4C;

// Gets or adds the owner's channel component; true when a new one was attached.
bool AttachAnimChannelComponent(X86Context& c, uint32_t owner, int32_t channel, float turnFactor, uint8_t turnAlways);

// The hero's channel records: a count byte, then 32-byte records.
struct AnimChannelRecord {
  uint32_t clip;  // its word +4 is the clip's frame count
  uint32_t word4;
  float weight;    // +8
  float rate;      // +12
  uint32_t word16;
  float float20;   // +20
  float playhead;  // +24, in frames
  uint16_t word28;
  uint16_t pad30;
};
static_assert(sizeof(AnimChannelRecord) == 32 && offsetof(AnimChannelRecord, playhead) == 24);
inline constexpr uint32_t kHeroChannelCount = 0xA8;
inline constexpr uint32_t kHeroChannelRecords = 0xAC;
inline constexpr uint32_t kHeroSteeringByte = 0x3D5;

}  // namespace components
