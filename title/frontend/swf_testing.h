#pragma once
// Test fixtures of the SWF player: a byte and bit writer for movie files, a start of the game's
// data with table entries, and fakes at the uncounted allocator, the entry pool's and the clock's
// addresses that record what they get.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/testing/guest_test.h"
#include "title/frontend/swf_records.h"
#include "title/frontend/swf_stream.h"

namespace frontend::swf_testing {

// Entries for the tests' fake virtual operations, clear of every routine's entry.
inline constexpr uint32_t SwfTestEntry(uint32_t k) { return dispatch::TitleEntry(30, 0xFC0 + k); }

// Bytes of a movie file; bit fields most significant bit first.
class SwfWriter {
 public:
  SwfWriter& Bits(uint32_t n, uint32_t v) {
    for (uint32_t i = n; i-- > 0;) {
      if (bitCount_ == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= uint8_t(0x80 >> bitCount_);
      bitCount_ = (bitCount_ + 1) & 7;
    }
    return *this;
  }
  SwfWriter& Align() { bitCount_ = 0; return *this; }
  SwfWriter& U8(uint8_t v) { Align(); bytes_.push_back(v); return *this; }
  SwfWriter& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  SwfWriter& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  SwfWriter& Text(const std::string& s) {
    for (char ch : s) U8(uint8_t(ch));
    return U8(0);
  }
  SwfWriter& Raw(const std::vector<uint8_t>& b) {
    Align();
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  // A record: short header, or the long form for 63 bytes and more.
  SwfWriter& Tag(uint16_t code, const std::vector<uint8_t>& body) {
    if (body.size() < 63) {
      U16(uint16_t(code << 6 | body.size()));
    } else {
      U16(uint16_t(code << 6 | 63)).U32(uint32_t(body.size()));
    }
    return Raw(body);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t bitCount_ = 0;
};

// A whole file: header, a 0-bit frame rectangle, rate, frame count, then the records. The
// file length is the true one unless given.
inline std::vector<uint8_t> SwfFile(const std::vector<uint8_t>& records, uint16_t rate = 0x0C00,
                                    uint16_t frames = 1, int64_t length = -1) {
  SwfWriter w;
  w.U8('F').U8('W').U8('S').U8(4).U32(0);
  w.Bits(5, 0).Align().U16(rate).U16(frames).Raw(records);
  std::vector<uint8_t> b = w.bytes();
  const uint32_t len = length < 0 ? uint32_t(b.size()) : uint32_t(length);
  for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(len >> (8 * i));
  return b;
}

// Begins a start of the game's data, without an image, whose table gives those texts ("name" or
// "name[i]" and the text).
inline void StartWithTableTexts(const std::vector<std::pair<std::string, std::string>>& texts) {
  std::vector<guest::GameDataEntry> entries;
  for (const auto& [key, text] : texts) {
    guest::GameDataEntry e;
    e.key = key;
    e.form = guest::GameDataEntry::Form::kText;
    e.text = text;
    e.file = "config/test.toml";
    entries.push_back(e);
  }
  guest::ResolveGameData(guest::ImageLayout{}, entries);
}

class SwfTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t kAllocAAt = 0x5588D;
  static constexpr uint32_t kAllocBAt = 0x558A1;
  static constexpr uint32_t kFreeAt = 0x558B5;
  static constexpr uint32_t kPoolAllocAt = 0x55CB7;
  static constexpr uint32_t kPoolFreeAt = 0x559CB;
  static constexpr uint32_t kPoolTrimAt = 0x55B8B;
  static constexpr uint32_t kElapsedAt = 0x13FDD2;
  static constexpr uint32_t kNow = 0x1234;

  void SetUp() override {
    GuestTest::SetUp();
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kAllocAAt, [this](uint32_t size) {
      allocatedA.push_back(size);
      return failA > 0 && --failA == 0 ? 0u : Alloc(size);
    });
    Fake<guest::Cdecl, uint32_t(uint32_t)>(kAllocBAt, [this](uint32_t size) {
      allocatedB.push_back(size);
      return failB > 0 && --failB == 0 ? 0u : Alloc(size + 1);
    });
    Fake<guest::Cdecl, void(uint32_t)>(kFreeAt, [this](uint32_t block) { freed.push_back(block); });
    Fake<guest::Thiscall, uint32_t(uint32_t)>(kPoolAllocAt, [this](uint32_t) { return Alloc(32); });
    Fake<guest::Thiscall, void(uint32_t, uint32_t)>(kPoolFreeAt,
                                                    [this](uint32_t, uint32_t block) { poolFreed.push_back(block); });
    Fake<guest::Thiscall, void(uint32_t)>(kPoolTrimAt, [this](uint32_t pool) { trimmed.push_back(pool); });
    Fake<guest::Cdecl, uint32_t()>(kElapsedAt, [] { return kNow; });
  }

  // A file image in guest memory.
  uint32_t Image(const std::vector<uint8_t>& bytes) {
    const uint32_t at = Alloc(uint32_t(bytes.size()) + 64);
    PlantBytes(at, bytes);
    return at;
  }
  // A movie reading `bytes` from offset 0, bounded by their length.
  uint32_t Reader(const std::vector<uint8_t>& bytes) {
    const uint32_t movie = Alloc(sizeof(SwfMovie));
    memory::Ref<SwfMovie>(movie).data = Image(bytes);
    SwfLoader::fileEnd = uint32_t(bytes.size());
    SwfLoader::readLimit = uint32_t(bytes.size());
    return movie;
  }
  std::string Text(uint32_t at) { return at ? memory::ReadGuestCString(at, 256) : std::string("<null>"); }

  std::vector<uint32_t> allocatedA, allocatedB, freed, poolFreed, trimmed;
  int failA = 0;  // the n-th allocation from now fails
  int failB = 0;
};

}  // namespace frontend::swf_testing
