#pragma once
// Saved games on the hard disk: one folder per saved game below the save drive's root
// (U:), named by 12 hexadecimal digits, holding the title's files and "SaveMeta.xbx", the
// display name as UTF-16 text "Name=<name>" and a line end.
//
// Folder names come from a hash of the display name, never from the name itself, so no
// name can reach outside the save root. The metadata is written whole or not at all.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace files {

inline constexpr char kSaveMetaFile[] = "SaveMeta.xbx";
// The longest display name, in UTF-16 units, without the terminator.
inline constexpr size_t kMaxSaveNameLength = 127;

struct SaveGame {
  std::string folder;                         // folder name ("0123456789AB")
  std::u16string name;                        // display name
  std::filesystem::file_time_type lastWrite;  // of the folder's newest entry
  std::string guestFolder;                    // "U:\0123456789AB\", root as given + folder
};

// Saved games below a save root (a guest folder on a hard-disk partition, "U:\"), in
// folder-name order. Folders without readable metadata are left out.
uint32_t ListSaveGames(const std::string& root, std::vector<SaveGame>& out);
// Creates or opens the saved game of that display name (disposition as for files: create
// new, open existing or open always). On success folder is its guest folder path with a
// trailing separator.
uint32_t CreateSaveGame(const std::string& root, const std::u16string& name, uint32_t disposition,
                        std::string& guestFolder);
// Deletes the saved game of that display name with everything in its folder.
uint32_t DeleteSaveGame(const std::string& root, const std::u16string& name);

// The metadata file's bytes for a display name, and the name read back from them.
std::vector<uint8_t> SaveMetaBytes(const std::u16string& name);
bool ParseSaveMeta(const std::vector<uint8_t>& bytes, std::u16string& name);

}  // namespace files
