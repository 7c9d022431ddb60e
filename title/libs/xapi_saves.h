#pragma once
// Our own layer of the system library's saved-game and data-signature calls, over the
// saved-game folders of host/shell/saves.h. Stdcall, as the title calls them. Their
// entries in the title's system library are not known yet: they stand at unlocated entries
// (title/libs/entries.h).
//
// A data signature is HMAC-SHA1 over the data with the save-signature key: the
// save_signature_key setting when it is set, else the game's own key from its executable's
// certificate (or one given with SetDataSignatureKey); nothing in the code holds a key.

#include <cstdint>
#include <span>
#include <vector>

#include "host/runtime/bind.h"

namespace xapi {

// The saved-game enumeration's record: the system's 320-byte find record, then the
// saved game's folder path and display name.
struct GameFindData {
  uint32_t fileAttributes;         // +0   0x10: a folder
  uint32_t creationTime[2];        // +4   file times: 100 ns units since 1601, low word first
  uint32_t lastAccessTime[2];      // +12
  uint32_t lastWriteTime[2];       // +20
  uint32_t fileSizeHigh;           // +28
  uint32_t fileSizeLow;            // +32
  uint32_t reserved0;              // +36
  uint32_t reserved1;              // +40
  char fileName[260];              // +44  the folder's name
  char alternateFileName[14];      // +304
  uint8_t pad[2];                  // +318
  char saveGameDirectory[260];     // +320 "U:\0123456789AB\"
  uint16_t saveGameName[128];      // +580 display name, UTF-16, terminated
};
static_assert(sizeof(GameFindData) == 836 && offsetof(GameFindData, lastWriteTime) == 20 &&
              offsetof(GameFindData, saveGameDirectory) == 320 && offsetof(GameFindData, saveGameName) == 580);

inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kSignatureSize = 20;
// Signature kinds: 0 for data that may move between machines, 1 for data tied to this one.
// Both use the one key of the settings here.
inline constexpr uint32_t kSignatureKindMax = 1;

uint32_t FindFirstSaveGame(uint32_t root, Ptr<GameFindData> findData);
uint32_t FindNextSaveGame(uint32_t findHandle, Ptr<GameFindData> findData);
uint32_t CloseFindHandle(uint32_t findHandle);
uint32_t CreateSaveGame(uint32_t root, uint32_t name, uint32_t disposition, uint32_t createFlags,
                        uint32_t pathBuffer, uint32_t bufferSize);
uint32_t DeleteSaveGame(uint32_t root, uint32_t name);

uint32_t BeginDataSignature(uint32_t kind);
uint32_t UpdateDataSignature(uint32_t signatureHandle, uint32_t data, uint32_t size);
uint32_t EndDataSignature(uint32_t signatureHandle, uint32_t signature);

// The save-signature key, set from the settings before the title starts.
void SetDataSignatureKey(std::span<const uint8_t> key);
// Forgets the key, so that the next signature takes it from the setting or the game again.
void ClearDataSignatureKey();

}  // namespace xapi
