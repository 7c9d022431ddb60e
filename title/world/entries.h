#pragma once
// Guest entries of later subsystems that the world-object families call and that no
// description places; each keeps its owner's subsystem number.

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace world {

// World objects, part 3: the sound routine of the effect ids (flag 0 or 1).
inline constexpr uint32_t kPlayGlobalTargetSoundAt = dispatch::TitleEntry(20, 0xF00);
// World objects, part 3: the burst object an arena cell builds (this, x, y, z, four floats).
inline constexpr uint32_t kGridCellBurstConstructAt = dispatch::TitleEntry(20, 0xF80);
// The character factory's area blast around an object.
inline constexpr uint32_t kRingBlastAroundObjectAt = dispatch::TitleEntry(22, 0xF01);
// Operations of the characters the character factory keeps in global words.
inline constexpr uint32_t kCharacterShowHudNoticeAt = 0x11D634;  // NpcType05::BeginSweep
inline constexpr uint32_t kCharacterBurstAtNodeAt = 0x118C89;  // NpcType04::EmitNodeBurst

}  // namespace world
