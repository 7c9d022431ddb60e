#pragma once
// Level requests: a level name written into the requested-level text is taken once a frame,
// checked against the level table of the text database and handed to the game state, which
// then drives the load. The same table names the pack groups a level needs and gives each
// player an entry variant. And the restart sequence that asks for the current level again
// once the screen has faded out.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// Set to force the current level to be loaded again; every request check clears it.
inline constexpr guest::Global<uint8_t, 0x2C3025> ReloadFlag;
// The restart sequence's state (0 fading out, 1 asking, 2 waiting for the request to go).
inline constexpr guest::Global<uint8_t, 0x2C2F42> RestartState;
// Each player's entry variant: the index of its pack group, 8 when none matched.
GUEST_DATA(kPlayerEntryBytes, 0x2C2F08, 2);
inline constexpr uint8_t kNoPackGroup = 8;

// The level table of the text database and its columns (texts of the image).
inline constexpr uint32_t kLevelTableKey = 0x1B4EC8;
inline constexpr uint32_t kLevelStartColumn = 0x1B8B7C;
inline constexpr uint32_t kLevelStartFormat = 0x1B8B74;
inline constexpr uint32_t kLevelEntryColumn = 0x1B8B60;
inline constexpr uint32_t kLevelTextAColumn = 0x1B8B54;
inline constexpr uint32_t kLevelTextBColumn = 0x1B8B4C;
inline constexpr uint32_t kLevelPackGroupColumn = 0x1B8AA4;
inline constexpr uint32_t kNeverRequestedLevel = 0x1B4A8C;
// The pack groups: a zero-ended list of names (image data), the format that makes a group's
// pack name, and the pack of a level that names none.
inline constexpr uint32_t kPackGroupNames = 0x1DE56C;
inline constexpr uint32_t kPackGroupFormat = 0x1B8A8C;
inline constexpr uint32_t kDefaultLevelPack = 0x1B8A98;

uint8_t ProcessLevelRequest(X86Context& c);
void BeginLevelChange(X86Context& c, uint32_t first, uint32_t second, uint32_t name, uint32_t entry, uint32_t textA,
                      uint32_t textB);
void RestartLevelSequence(X86Context& c);
void LoadLevelPackGroups(X86Context& c);
void SetPlayerEntryState(X86Context& c, int32_t player, uint32_t text);

// Loads the pack whose name the format makes. A name that does not fit its buffer is reported
// and stops the title as a missing pack does; 0 then.
uint32_t LoadFormattedPack(X86Context& c, uint32_t buffer, uint32_t size, uint32_t format,
                           std::initializer_list<uint32_t> words);

}  // namespace session
