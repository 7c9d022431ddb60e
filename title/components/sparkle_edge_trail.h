#pragma once
// Particles around attachment nodes of an owner: a fixed number per update around one node,
// for a number of updates or for ever; around nodes 2 and 3 while the owner is in a channel
// mode, with a watch that lives as long as that mode and draws through the owner's draw
// object; and a ribbon trail beside the owner across its direction of motion.

#include <cstdint>

#include "host/runtime/bind.h"

namespace components {

// The node sparkle is the record its factory builds (RangeComponent): the node at +12, the
// updates left at +16, the for-ever byte at +20, the minimum radius at +24, the radius range
// at +28 and the particles per update at +32.
bool NodeSparkleComponentUpdate(X86Context& c, uint32_t self, uint32_t record);

// The channel sparkle and the channel watch are flag components (HeroStateFlagComponent):
// bit 0 of +12 active.
bool ChannelSparkleComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
bool ChannelWatchComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
// Goes on in slot 1 of the owner's draw object, with the caller's stack.
void ChannelWatchComponentDraw(X86Context& c);

// The edge trail is the follow trail's record (FollowTrailComponent): its point pair is
// FollowTrailComponent::AppendPoint, defined with this family.

// The owner's draw object (its +2044), whose slot 1 draws it.
inline constexpr uint32_t kOwnerDrawObject = 2044;
inline constexpr uint32_t kDrawObjectDrawSlot = 1;

}  // namespace components
