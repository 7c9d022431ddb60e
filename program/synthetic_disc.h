#pragma once
// A synthetic game disc: an executable image and a disc folder of resource packs, made from
// the formats the title reads, holding no byte of the real game. The whole-program tests boot
// it; README.md beside this file says what each item stands for.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program/disc_names.h"

namespace disc {

// The executable image: sections over the title's code, constants and data, with the bytes
// start-up reads written where the title reads them.
class ImageBuilder {
 public:
  static constexpr uint32_t kCodeBegin = 0x11000;
  static constexpr uint32_t kCodeEnd = 0x1B3B30;
  static constexpr uint32_t kConstantsEnd = 0x1DBF00;
  static constexpr uint32_t kDataEnd = 0x4C0000;

  void Bytes(uint32_t address, const std::vector<uint8_t>& bytes);
  void Text(uint32_t address, const std::string& text);  // with its terminator
  void U8(uint32_t address, uint8_t v);
  void U16(uint32_t address, uint16_t v);
  void U32(uint32_t address, uint32_t v);
  void F32(uint32_t address, float v);
  // A text at a fixed address of the image with `room` bytes there (the next thing the image holds
  // lies that far on): none of them may be written yet, and the text with its terminator fits.
  void Text(uint32_t address, const std::string& text, uint32_t room);
  uint32_t ReadU32(uint32_t address) const;
  // The bytes of [address, address + size), 0 where nothing is written.
  std::vector<uint8_t> Read(uint32_t address, uint32_t size) const;
  // No byte of [address, address + size) is written yet.
  bool Unwritten(uint32_t address, uint32_t size) const;
  // Puts bytes at the next free 16-byte boundary of the constants no routine of the program
  // reads at a fixed address (kFreeConstantsBegin up), and answers where.
  uint32_t PlaceConstant(const std::vector<uint8_t>& bytes);
  // The same place for bytes written later (with Bytes, once).
  uint32_t ReserveConstant(uint32_t size);
  static constexpr uint32_t kFreeConstantsBegin = 0x1D1000;

  // The image file (XBE) with the entry point, a kernel import table and the written bytes.
  std::vector<uint8_t> Build() const;

  uint32_t entryPoint = kCodeBegin;
  uint32_t thunkAddress = 0;
  std::vector<uint32_t> imports;

 private:
  std::map<uint32_t, uint8_t> bytes_;
  std::map<uint32_t, uint32_t> reserved_;  // start -> size
  uint32_t nextConstant_ = kFreeConstantsBegin;
};

// A resource pack file: a directory of named items sorted by name, then the names and the
// items' data in directory order.
class PackBuilder {
 public:
  void Add(const std::string& name, std::vector<uint8_t> data);
  // Takes an item out; its bytes, or none when the pack does not hold it.
  std::vector<uint8_t> Remove(const std::string& name);
  std::vector<uint8_t> Build() const;
  bool Empty() const { return items_.empty(); }

 private:
  std::map<std::string, std::vector<uint8_t>> items_;
};

struct SyntheticDisc {
  DiscChoice choice;
  DiscNames names;
  ImageBuilder image;
  std::map<std::string, PackBuilder> packs;  // by file name
  std::map<std::string, std::vector<uint8_t>> files;  // other files, by name
  // Entries of the game-data table the program needs for this disc: a name and its value as
  // the table writes it (an address, a quoted text, a number).
  std::map<std::string, std::string> gameData;
  // The disc's own value of each value of the game's data its code hands on, by element ("kName"
  // or "kName[i]"): a text without its terminator, or the bytes of a number, word or table.
  std::map<std::string, std::vector<uint8_t>> ownValues;

  // The folder of the disc folder the packs lie in (the pack paths' format names it).
  std::string PackFolder() const { return names.packFolder; }

  // Writes default.xbe into the folder, the packs and the levels' files into its pack folder.
  void WriteTo(const std::filesystem::path& folder) const;
  // Writes the game-data entries as the file HVN_GAME_DATA names.
  void WriteGameData(const std::filesystem::path& file) const;
};

// What a run of the whole program reads from its folder: the disc's files in
// folder/discFolder and the game-data table beside them (folder/game_data.toml), which
// HVN_GAME_DATA in this process's environment then names, so the program run here or
// started from here reads it. Every run of the whole program on a synthetic disc writes its
// folder through this.
struct ProgramFolder {
  std::filesystem::path disc, gameData;
};
ProgramFolder WriteProgramFolder(const SyntheticDisc& d, const std::filesystem::path& folder,
                                 const std::string& discFolder = "game");

// The four colours of the start-up picture's quadrants (top left, top right, bottom left,
// bottom right), which a frame capture shows where the title draws it.
extern const std::array<uint32_t, 4> kLogoColours;

// The main menu's two entries, in the movie's pixels.
inline constexpr int kMenuEntryLeft = 200, kMenuEntryRight = 440, kMenuEntryHeight = 40;
inline constexpr int kMenuEntryTop[2] = {160, 260};

// The disc that boots through start-up to the front end's menu and into the new game: the fixed
// one by default, else the one of a choice's seed, its code at the choice's level.
SyntheticDisc FrontEndDisc(const DiscChoice& choice = kFixedDisc);

// The text the main menu's first entry traces to start a new game (one player).
std::string NewGameCommand(const DiscNames& names);

}  // namespace disc
