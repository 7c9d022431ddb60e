/*
 * Stands in for the texture code's outside calls, recording their arguments and handing back guest
 * memory that the code under test can really write to. Install plants the constants and registers
 * the fakes; Record and Level then build the input. The fakes share the bits map: creating a
 * texture enters its texel block there, and locking that texture looks it up. The fakes hold
 * references to this object and to the fixture, so both must outlive every faked call.
 */
#pragma once
// Test support for the texture families: a recording fake of the Direct3D library's and the
// platform layer's texture, palette and lock routines, of the allocator and the pack reader,
// and builders for texture records and a level's item table.

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/scene/texture_cache.h"

namespace scene::testing_textures {

// One swizzle call, with the rectangle, point and source bytes copied out of guest memory, so
// later writes to those buffers do not change what a test sees.
struct Swizzle {
  uint32_t sourceAddress, pitch, dest, width, height, bytes;
  std::array<uint32_t, 4> rect;
  std::array<uint32_t, 2> point;
  std::vector<uint8_t> source;  // the source rows as they were when swizzled
};

struct PackRead {
  std::string name;
  uint32_t destination;
  int32_t size, offset;
};

// Formats up to five words; snprintf ignores arguments the format does not use, so a two-value
// format can leave the rest at 0.
inline std::string Hex(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0,
                       uint32_t e = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  return text;
}

struct TextureFakes {
  std::vector<std::string> created, allocations, contiguous;
  std::vector<Swizzle> swizzles;
  std::vector<uint32_t> frees, releasedIfSet, released, palettes, paletteSizes;
  std::vector<std::string> mutex;
  std::vector<PackRead> reads;
  std::vector<uint32_t> fileRecords;  // data offsets of the records a pack read delivers
  std::map<uint32_t, uint32_t> bits, data;
  // Each failure counter is the number of coming calls that return 0; it drops by one per failed
  // call, after which calls succeed again.
  int textureFailures = 0, allocationFailures = 0, paletteFailures = 0, trims = 0;
  uint32_t returnsOne = 1;  // the platform's memory query

  void Install(testing_guest::GuestTest& t) {
    using guest::Cdecl;
    using guest::Stdcall;
    t.PlantF32(0x1B9CA8, 1.0f / 3.0f);
    t.PlantF32(0x1BB924, 1.0f);
    t.PlantF32(0x1B4990, 0.5f);
    t.PlantString(0x2AFA48, "lvl7");
    t.PlantString(0x1B9A64, "%s.str");
    // Gives 8 for 5, 8 for 8, and 1 for anything below 2.
    t.Fake<Cdecl, int32_t(int32_t)>(0x140435, [](int32_t n) {
      int32_t p = 1;
      while (p < n) p *= 2;
      return p;
    });
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x140561, [this, &t](uint32_t tag, uint32_t w, uint32_t h, uint32_t format, uint32_t levels) {
          // Logged before the failure check, so refused attempts appear too: with textureFailures
          // at 2, a caller that retries until it succeeds leaves three lines.
          created.push_back(Hex("0x%x %u %u %u %u", tag, w, h, format, levels));
          if (textureFailures > 0) {
            --textureFailures;
            return 0u;
          }
          const uint32_t header = t.Alloc(32);
          // One byte per texel, which fits the palettized format; the header address is the key
          // the lock fake uses.
          bits[header] = t.Alloc(w * h);
          return header;
        });
    t.Fake<Cdecl, void(uint32_t)>(0x1405AC, [this](uint32_t r) { releasedIfSet.push_back(r); });
    t.Fake<Cdecl, uint32_t()>(0x140460, [this]() { return returnsOne; });
    t.Fake<Cdecl, uint32_t()>(0x14041B, [this]() {
      mutex.push_back("lock");
      return 0u;
    });
    t.Fake<Cdecl, uint32_t()>(0x140429, [this]() {
      mutex.push_back("unlock");
      return 0u;
    });
    t.Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this, &t](uint32_t size, uint32_t tag) {
      allocations.push_back(Hex("%u 0x%x", size, tag));
      if (allocationFailures > 0) {
        --allocationFailures;
        return 0u;
      }
      return t.Alloc(size);
    });
    t.Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { frees.push_back(block); });
    t.Fake<Cdecl, void()>(0x55648, [this]() { ++trims; });
    t.Fake<Cdecl, void(uint32_t, uint32_t, int32_t, int32_t)>(
        0x53755, [this](uint32_t name, uint32_t destination, int32_t size, int32_t offset) {
          // The buffer starts zeroed and at most 63 bytes are copied, so the name is terminated
          // even when the guest string is longer.
          char text[64] = {};
          memory::CopyFromGuest(text, name, sizeof text - 1);
          reads.push_back({text, destination, size, offset});
          // Lays out a pack block: the record count in the first word, then 64-byte records from
          // +64, zeroed except for their data offset. The size argument is recorded but does not
          // limit what is written.
          memory::Store32(destination, uint32_t(fileRecords.size()));
          for (size_t i = 0; i < fileRecords.size(); ++i) {
            memory::Ref<TextureRecord>(destination + 64 + 64 * uint32_t(i)) = {};
            memory::Ref<TextureRecord>(destination + 64 + 64 * uint32_t(i)).data = fileRecords[i];
          }
        });
    t.Fake<Stdcall, uint32_t(uint32_t)>(0x17CD40, [this, &t](uint32_t size) {
      paletteSizes.push_back(size);
      if (paletteFailures > 0) {
        --paletteFailures;
        return 0u;
      }
      const uint32_t header = t.Alloc(12);
      // The word at +4 holds the address of 256 four-byte colours; the palette lock fake returns
      // that same word.
      memory::Store32(header + 4, t.Alloc(1024));
      palettes.push_back(header);
      return header;
    });
    t.Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CDA0, [](uint32_t palette, uint32_t flags) {
      EXPECT_EQ(flags, 0u);
      return memory::Load32(palette + 4);
    });
    t.Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x17F740, [this](uint32_t texture, uint32_t level, uint32_t locked, uint32_t rect, uint32_t flags) {
          EXPECT_EQ(level, 0u);
          EXPECT_EQ(rect, 0u);
          EXPECT_EQ(flags, 0u);
          memory::Store32(locked, 0x4444);
          // The second word receives the texel address. A texture the create fake did not make
          // yields 0, because the map lookup adds an empty entry.
          memory::Store32(locked + 4, bits[texture]);
        });
    // Turns the offset at +4 into an address by adding the base, so an offset of 0x800 becomes
    // base + 0x800. Registering the same resource twice would add the base twice.
    t.Fake<Stdcall, void(uint32_t, uint32_t)>(0x17F190, [](uint32_t resource, uint32_t base) {
      memory::Store32(resource + 4, memory::Load32(resource + 4) + base);
    });
    t.Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [this](uint32_t r) {
      released.push_back(r);
      return 0u;
    });
    t.Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17F840, [this](uint32_t size, uint32_t align) {
      contiguous.push_back(Hex("%u %u", size, align));
      // Repeated calls answer the same address and take nothing from the fixture's memory.
      return 0x0D000000u;
    });
    t.Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x18FDE2, [this](uint32_t source, uint32_t pitch, uint32_t rect, uint32_t dest, uint32_t w, uint32_t h,
                         uint32_t point, uint32_t bytes) {
          Swizzle s{source, pitch, dest, w, h, bytes, {}, {}, {}};
          for (int i = 0; i < 4; ++i) s.rect[size_t(i)] = memory::Load32(rect + 4 * uint32_t(i));
          s.point = {memory::Load32(point), memory::Load32(point + 4)};
          // Takes whole rows of pitch bytes, padding included, so a test must index row y at y *
          // pitch and not at y * width.
          s.source.resize(size_t(pitch) * h);
          memory::CopyFromGuest(s.source.data(), source, s.source.size());
          swizzles.push_back(std::move(s));
        });
  }

  // A record of the given size and flags whose data (palette, then indices) follows it.
  uint32_t Record(testing_guest::GuestTest& t, int16_t w, int16_t h, uint16_t flags) {
    const uint32_t r = t.Alloc(64);
    const uint32_t d = t.Alloc(1024 + uint32_t(w * h) + 64);
    TextureRecord& rec = memory::Ref<TextureRecord>(r);
    rec.width = w;
    rec.height = h;
    rec.flags = flags;
    // Stored relative to the record, because PrepareTexture adds the record's address to it. The
    // absolute address goes into the data map, where it stays available after PrepareTexture has
    // overwritten the field.
    rec.data = d - r;
    data[r] = d;
    return r;
  }
  uint32_t DataOf(uint32_t record) { return data[record]; }
  uint32_t BitsOf(uint32_t texture) { return bits[texture]; }

  // A level geometry block whose item table starts at item `first`.
  uint32_t Level(testing_guest::GuestTest& t, int32_t first, std::vector<ItemTableEntry> items) {
    const uint32_t level = t.Alloc(256);
    const uint32_t table = t.Alloc(8 * uint32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) memory::Ref<ItemTableEntry>(table + 8 * uint32_t(i)) = items[i];
    LevelItemRange& r = LevelItems(level);
    r.firstItem = first;
    // The last item is inclusive: three items from 10 give 10 to 12, and an empty list gives a
    // last item one below the first.
    r.lastItem = first + int32_t(items.size()) - 1;
    r.itemTable = table;
    return level;
  }
};

}  // namespace scene::testing_textures
