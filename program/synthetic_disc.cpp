/*
 * Builds a synthetic disc in memory and writes it out as an executable image, pack files and a
 * game-data table. The image is a sparse map from address to byte: the typed writers all end in
 * one routine that refuses a second write, and building slices the map into three sections. Packs
 * are name-sorted maps flattened into a directory, names and aligned data. Nothing reaches the
 * file system until the disc is written, so images and packs have to be filled before that.
 */
#include "program/synthetic_disc.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include "host/shell/xbe_builder.h"

namespace disc {
namespace {

// Overwrites four bytes that must already exist, since it never grows the vector. The value goes
// in the host's byte order.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream failed too, so this one check covers both the open and the
  // write.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// A repeated address throws even when the value is the same. Bytes placed before the clash stay in
// the map.
void ImageBuilder::Bytes(uint32_t address, const std::vector<uint8_t>& bytes) {
  // Two things written over each other is a mistake in the code that builds the disc.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!bytes_.emplace(address + uint32_t(i), bytes[i]).second) {
      char text[80];
      std::snprintf(text, sizeof text, "image byte %08X written twice", address + uint32_t(i));
      throw std::logic_error(text);
    }
}
void ImageBuilder::Text(uint32_t address, const std::string& text) {
  std::vector<uint8_t> b(text.begin(), text.end());
  b.push_back(0);
  Bytes(address, b);
}
// Both checks come before the write, so a refused text leaves the image unchanged. With room 8 the
// longest text is 7 characters, and all 8 bytes must be free even for a shorter one.
void ImageBuilder::Text(uint32_t address, const std::string& text, uint32_t room) {
  char where[80];
  std::snprintf(where, sizeof where, "the image's text at %08X (%u bytes)", address, room);
  if (text.size() + 1 > room) throw std::logic_error(std::string(where) + " cannot hold " + text);
  if (!Unwritten(address, room)) throw std::logic_error(std::string(where) + " lies on bytes written before");
  Text(address, text);
}
void ImageBuilder::U8(uint32_t address, uint8_t v) { Bytes(address, {v}); }
void ImageBuilder::U16(uint32_t address, uint16_t v) { Bytes(address, {uint8_t(v), uint8_t(v >> 8)}); }
void ImageBuilder::U32(uint32_t address, uint32_t v) {
  Bytes(address, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// Keeps the float's exact bits: 0.75f is 0x3F400000, stored as 00 00 40 3F.
void ImageBuilder::F32(uint32_t address, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(address, bits);
}
bool ImageBuilder::Unwritten(uint32_t address, uint32_t size) const {
  auto it = bytes_.lower_bound(address);
  // Comparing the distance to the next written byte avoids computing address + size, which could
  // wrap. For address 0x100 and size 8, a next byte at 0x108 still leaves the range free.
  return it == bytes_.end() || it->first - address >= size;
}

uint32_t ImageBuilder::ReadU32(uint32_t address) const {
  uint32_t v = 0;
  // Goes from the highest address down, so the byte at the lowest address ends up in the low bits.
  // Unwritten bytes count as 0.
  for (int i = 3; i >= 0; --i) {
    auto it = bytes_.find(address + uint32_t(i));
    v = (v << 8) | (it == bytes_.end() ? 0 : it->second);
  }
  return v;
}

std::vector<uint8_t> ImageBuilder::Read(uint32_t address, uint32_t size) const {
  std::vector<uint8_t> out(size, 0);
  for (auto it = bytes_.lower_bound(address); it != bytes_.end() && it->first - address < size; ++it)
    out[it->first - address] = it->second;
  return out;
}

uint32_t ImageBuilder::ReserveConstant(uint32_t size) {
  for (;;) {
    // Rounds up to a multiple of 16: 0x1D1001 becomes 0x1D1010, while an aligned address stays.
    const uint32_t at = (nextConstant_ + 15) & ~15u;
    if (at + size > kConstantsEnd) throw std::logic_error("the image's free constants are full");
    auto taken = bytes_.lower_bound(at);
    if (taken == bytes_.end() || taken->first >= at + size) {
      nextConstant_ = at + size;
      reserved_[at] = size;
      return at;
    }
    // Retries just past the first byte in the way. With a byte at 0x1D1008 and 16 bytes wanted at
    // 0x1D1000, the cursor becomes 0x1D1009 and the next pass tries 0x1D1010.
    nextConstant_ = taken->first + 1;
  }
}

uint32_t ImageBuilder::PlaceConstant(const std::vector<uint8_t>& bytes) {
  const uint32_t at = ReserveConstant(uint32_t(bytes.size()));
  Bytes(at, bytes);
  return at;
}

std::vector<uint8_t> ImageBuilder::Build() const {
  boot_test::XbeBuilder b;
  struct Range {
    const char* name;
    uint32_t begin, end, flags;
  };
  // Code: preload and executable; constants: preload; data: preload and writable.
  for (const Range& r : {Range{".text", kCodeBegin, kCodeEnd, 0x6}, Range{".rdata", kCodeEnd, kConstantsEnd, 0x2},
                         Range{".data", kConstantsEnd, kDataEnd, 0x3}}) {
    std::vector<uint8_t> raw;
    for (auto it = bytes_.lower_bound(r.begin); it != bytes_.end() && it->first < r.end; ++it) {
      const size_t at = it->first - r.begin;
      // Raw data ends at the last written byte, and gaps are zero: bytes at offsets 0 and 5 give
      // six raw bytes. The section's full size is passed separately.
      if (raw.size() <= at) raw.resize(at + 1, 0);
      raw[at] = it->second;
    }
    b.sections.push_back({r.name, r.begin, r.end - r.begin, std::move(raw), r.flags});
  }
  b.libraries.push_back({"XAPILIB", 1, 0, 5849});
  b.entryPoint = entryPoint;
  b.thunkAddress = thunkAddress;
  b.imports = imports;
  b.titleName = u"Synthetic Halvern";
  return b.Build();
}

void PackBuilder::Add(const std::string& name, std::vector<uint8_t> data) {
  // Remove answers with an empty vector for a missing name, so an empty item would look the same
  // as none.
  if (data.empty()) throw std::invalid_argument("a pack item needs bytes: " + name);
  // Adding a name again replaces its data, unlike a second write to the image.
  items_[name] = std::move(data);
}

std::vector<uint8_t> PackBuilder::Remove(const std::string& name) {
  auto it = items_.find(name);
  if (it == items_.end()) return {};
  std::vector<uint8_t> data = std::move(it->second);
  items_.erase(it);
  return data;
}

std::vector<uint8_t> PackBuilder::Build() const {
  // Directory, names, then each item on a 128-byte boundary (the loader moves items in
  // 128-byte steps and keeps their alignment).
  const uint32_t n = uint32_t(items_.size());
  // Four bytes of header, then 12 per item, zeroed now and filled in once the offsets are known.
  // The count takes two bytes.
  std::vector<uint8_t> f(4 + 12 * n, 0);
  f[0] = uint8_t(n);
  f[1] = uint8_t(n >> 8);
  std::vector<uint32_t> nameAt;
  for (const auto& [name, data] : items_) {
    nameAt.push_back(uint32_t(f.size()));
    f.insert(f.end(), name.begin(), name.end());
    f.push_back(0);
  }
  uint32_t i = 0;
  for (const auto& [name, data] : items_) {
    // Pads to the next multiple of 128, so a file of 130 bytes grows to 256 before the item is
    // appended.
    f.resize((f.size() + 127) & ~size_t(127), 0);
    const uint32_t at = uint32_t(f.size());
    f.insert(f.end(), data.begin(), data.end());
    // Both loops walk the same sorted map, so i matches the name's offset to its item. Offsets
    // count from the start of the file.
    Put32(f, 4 + 12 * i + 0, nameAt[i]);
    Put32(f, 4 + 12 * i + 4, at);
    Put32(f, 4 + 12 * i + 8, uint32_t(data.size()));
    ++i;
  }
  return f;
}

void SyntheticDisc::WriteTo(const std::filesystem::path& folder) const {
  WriteFile(folder / "default.xbe", image.Build());
  const std::filesystem::path packFolder = folder / PackFolder();
  for (const auto& [file, pack] : packs) WriteFile(packFolder / file, pack.Build());
  // Written after the packs into the same folder, so an entry sharing a pack's name would replace
  // that file.
  for (const auto& [file, bytes] : files) WriteFile(packFolder / file, bytes);
}

void SyntheticDisc::WriteGameData(const std::filesystem::path& file) const {
  std::string text = "[game_data]\n";
  for (const auto& [name, value] : gameData) text += name + " = " + value + "\n";
  WriteFile(file, std::vector<uint8_t>(text.begin(), text.end()));
}

ProgramFolder WriteProgramFolder(const SyntheticDisc& d, const std::filesystem::path& folder,
                                 const std::string& discFolder) {
  ProgramFolder out{folder / discFolder, folder / "game_data.toml"};
  // Both writes come before the variable is set, so if one throws, the environment stays as it
  // was.
  d.WriteTo(out.disc);
  d.WriteGameData(out.gameData);
#ifdef _WIN32
  // The C runtime's copy and the process's own, which a started program inherits.
  _wputenv_s(L"HVN_GAME_DATA", out.gameData.wstring().c_str());
  SetEnvironmentVariableW(L"HVN_GAME_DATA", out.gameData.wstring().c_str());
#else
  // The final 1 replaces a value left by an earlier call in this process.
  setenv("HVN_GAME_DATA", out.gameData.c_str(), 1);
#endif
  return out;
}

}  // namespace disc
