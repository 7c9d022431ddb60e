#pragma once
// Test support for the pixel conversion routines: planted source rows, destinations filled
// beforehand, the conversion state pointed at them, planted tables with chosen contents, and
// a model of the table-driven rules (walk, scalings, alpha terms) to check whole
// destinations and the state a call leaves.

#include <cstdint>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/pixel_convert.h"

namespace video_testing {

enum class Src { kGrey, kGreyAlpha, kYuv, kYuvAlpha };
enum class Lay { k32, k16, k4444, k1555 };
enum class Scl { kNone, kX2, kY2, kX2Y2 };

// A table-driven member: its entry, what it converts, and whether a Pair answers count + x.
struct TableMember {
  const char* name;
  uint32_t at;
  Src src;
  Lay lay;
  Scl scale;
  bool pair;
  bool answers;
};

class PixelConvertFixture : public testing_guest::GuestTest {
 public:
  static constexpr uint32_t kDestBytes = 0x400;
  static constexpr uint32_t kPitch = 0x200;
  static constexpr uint8_t kFill = 0xEE;

  void SetUp() override {
    GuestTest::SetUp();
    luma0 = Alloc(64);
    luma1 = Alloc(64);
    chromaU = Alloc(64);
    chromaV = Alloc(64);
    alpha0 = Alloc(64);
    alpha1 = Alloc(64);
    dest0 = Alloc(kDestBytes);
    dest1 = Alloc(kDestBytes);
    for (uint32_t i = 0; i < 64; ++i) {
      memory::Store8(luma0 + i, uint8_t(0x11 + 7 * i));
      memory::Store8(luma1 + i, uint8_t(0xF3 - 5 * i));
      memory::Store8(chromaU + i, uint8_t(0x21 + 9 * i));
      memory::Store8(chromaV + i, uint8_t(0xE7 - 11 * i));
      memory::Store8(alpha0 + i, uint8_t(0x05 + 13 * i));
      memory::Store8(alpha1 + i, uint8_t(0xFA - 17 * i));
    }
    memory::FillGuest(dest0, kFill, kDestBytes);
    memory::FillGuest(dest1, kFill, kDestBytes);
    PointState();
  }

  void PointState() {
    video::DestRow0 = dest0;
    video::DestRow1 = dest1;
    video::LumaRow0 = luma0;
    video::LumaRow1 = luma1;
    video::ChromaU = chromaU;
    video::ChromaV = chromaV;
    video::AlphaRow0 = alpha0;
    video::AlphaRow1 = alpha1;
    video::DestPitch = kPitch;
  }

  struct State {
    uint32_t dest0, dest1, luma0, luma1, u, v, alpha0, alpha1, pitch;
    bool operator==(const State&) const = default;
  };
  static State ReadState() {
    return {video::DestRow0, video::DestRow1, video::LumaRow0, video::LumaRow1, video::ChromaU,
            video::ChromaV,  video::AlphaRow0, video::AlphaRow1, video::DestPitch};
  }

  std::vector<uint8_t> Bytes(uint32_t at, uint32_t n) const {
    std::vector<uint8_t> out(n);
    memory::CopyFromGuest(out.data(), at, n);
    return out;
  }

  // Chosen table contents (planted whole at the tables' addresses).
  static uint32_t Grey16Entry(uint32_t y) { return 0x7E000000u | ((y * 0x0203u + 0x1111u) & 0xFFFFu); }
  static int32_t LumaIndexEntry(uint32_t y) { return int32_t(y) - 40; }
  static int32_t UBlueEntry(uint32_t u) { return int32_t(u) - 128; }
  static int32_t UGreenEntry(uint32_t u) { return int32_t(u & 15) - 8; }
  static int32_t VGreenEntry(uint32_t v) { return int32_t(v & 7) - 3; }
  static int32_t VRedEntry(uint32_t v) { return 100 - int32_t(v / 2); }
  // Channel entries: disjoint bits in the low half (blue 0-4, green 5-10, red 11-15) and
  // a non-zero upper half that a 16-bit member must drop.
  static uint32_t Blue16Entry(int32_t i) { return 0xB1000000u | (uint32_t(i * 7 + 3) & 0x1F); }
  static uint32_t Green16Entry(int32_t i) { return 0x6C000000u | ((uint32_t(i * 5 + 9) & 0x3F) << 5); }
  static uint32_t Red16Entry(int32_t i) { return 0x35000000u | ((uint32_t(i * 3 + 1) & 0x1F) << 11); }
  static uint32_t Alpha16Entry(uint32_t a) { return 0x9F000000u | ((a & 0xF0) << 8); }
  static uint32_t Grey32Entry(uint32_t y) { return 0x03000000u * (y & 3) + y * 0x00010203u; }
  uint32_t Channel32Entry(int32_t i) const { return uint32_t(i * 29 + 0x3C) & 0x1FF; }  // may exceed 255

  static constexpr int32_t kChannel32Low = -256;  // the planted 32-bit channel table's index range
  static constexpr int32_t kChannel32High = 512;

  void PlantTables() {
    for (uint32_t i = 0; i < 256; ++i) {
      PlantU32(video::GreyPixelTable16 + 4 * i, Grey16Entry(i));
      PlantU32(video::LumaIndex16 + 4 * i, uint32_t(LumaIndexEntry(i)));
      PlantU32(video::ChromaUBlueOffset + 4 * i, uint32_t(UBlueEntry(i)));
      PlantU32(video::ChromaUGreenOffset + 4 * i, uint32_t(UGreenEntry(i)));
      PlantU32(video::ChromaVGreenOffset + 4 * i, uint32_t(VGreenEntry(i)));
      PlantU32(video::ChromaVRedOffset + 4 * i, uint32_t(VRedEntry(i)));
      PlantU32(video::AlphaTable16 + 4 * i, Alpha16Entry(i));
      PlantU32(video::GreyPixelTable32 + 4 * i, Grey32Entry(i));
    }
    // Every index a planted lookup can reach: luma index -40..215 plus offsets -128..127.
    for (int32_t i = -260; i < 512; ++i) {
      PlantU32(video::BlueTable16 + 4 * uint32_t(i), Blue16Entry(i));
      PlantU32(video::GreenTable16 + 4 * uint32_t(i), Green16Entry(i));
      PlantU32(video::RedTable16 + 4 * uint32_t(i), Red16Entry(i));
    }
    // The 32-bit channel table is wherever the luma addresses point: here in scratch memory.
    channel32 = Alloc(4 * (kChannel32High - kChannel32Low)) - 4 * uint32_t(kChannel32Low);
    for (int32_t i = kChannel32Low; i < kChannel32High; ++i) memory::Store32(channel32 + 4 * uint32_t(i), Channel32Entry(i));
    for (uint32_t y = 0; y < 256; ++y) PlantU32(video::LumaClampBase32 + 4 * y, channel32 + 4 * (y / 2));
  }

  // The model's pixel, worked from the rules of each layout.
  uint32_t ModelPixel(Lay lay, Src src, uint8_t y, uint8_t u, uint8_t v, uint8_t a) const {
    const bool yuv = src == Src::kYuv || src == Src::kYuvAlpha;
    const bool alpha = src == Src::kGreyAlpha || src == Src::kYuvAlpha;
    const int32_t blue = UBlueEntry(u), green = UGreenEntry(u) + VGreenEntry(v), red = VRedEntry(v);
    if (lay == Lay::k32) {
      int32_t base = int32_t(y / 2);
      uint32_t p = yuv ? (Channel32Entry(base + red) << 16) | (Channel32Entry(base + green) << 8) | Channel32Entry(base + blue)
                       : Grey32Entry(y);
      return alpha ? p | (uint32_t(a) << 24) : p;
    }
    int32_t l = LumaIndexEntry(y);
    uint32_t p = yuv ? (Blue16Entry(l + blue) | Green16Entry(l + green) | Red16Entry(l + red)) & 0xFFFF
                     : Grey16Entry(y) & 0xFFFF;
    if (lay == Lay::k4444 && alpha) p |= Alpha16Entry(a) & 0xFFFF;
    if (lay == Lay::k1555 && alpha && a >= 128) p |= 0x8000;
    return p;
  }

  // What a table member leaves: expected destination bytes and state.
  struct Expected {
    std::vector<uint8_t> dest0, dest1;
    State state;
  };
  Expected ModelTable(const TableMember& m, uint32_t x, uint32_t count) const {
    Expected e{std::vector<uint8_t>(kDestBytes, kFill), std::vector<uint8_t>(kDestBytes, kFill), ReadState()};
    const uint32_t size = m.lay == Lay::k32 ? 4 : 2;
    const bool wide = m.scale == Scl::kX2 || m.scale == Scl::kX2Y2;
    const bool tall = m.scale == Scl::kY2 || m.scale == Scl::kX2Y2;
    const bool yuv = m.src == Src::kYuv || m.src == Src::kYuvAlpha;
    const bool alpha = m.src == Src::kGreyAlpha || m.src == Src::kYuvAlpha;
    auto put = [&](std::vector<uint8_t>& d, uint32_t at, uint32_t p) {
      for (uint32_t b = 0; b < size; ++b) d[at + b] = uint8_t(p >> (8 * b));
    };
    uint32_t uAt = 0, vAt = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t u = memory::Load8(chromaU + uAt), v = memory::Load8(chromaV + vAt);
      for (uint32_t r = 0; r < (m.pair ? 2u : 1u); ++r) {
        const uint32_t lumaRow = r ? luma1 : luma0, alphaRow = r ? alpha1 : alpha0;
        uint32_t p = ModelPixel(m.lay, m.src, memory::Load8(lumaRow + i), u, v, memory::Load8(alphaRow + i));
        std::vector<uint8_t>& d = r ? e.dest1 : e.dest0;
        const uint32_t at = i * size * (wide ? 2 : 1);
        put(d, at, p);
        if (wide) put(d, at + size, p);
        if (tall) put(d, at + kPitch, p);
        if (wide && tall) put(d, at + kPitch + size, p);
      }
      if (yuv && ((x + i) & 1)) ++uAt, ++vAt;
    }
    const uint32_t step = count * size * (wide ? 2 : 1);
    e.state.dest0 += step;
    e.state.luma0 += count;
    if (alpha) e.state.alpha0 += count;
    if (m.pair) {
      e.state.dest1 += step;
      e.state.luma1 += count;
      if (alpha) e.state.alpha1 += count;
    }
    e.state.u += uAt;
    e.state.v += vAt;
    return e;
  }

  // Calls a table member with (x, count) as the member takes them; returns eax.
  uint32_t CallTable(const TableMember& m, uint32_t x, uint32_t count) {
    if (m.pair) return Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(m.at, count, x);
    Call<guest::Cdecl, void(uint32_t, uint32_t)>(m.at, x, count);
    return 0;
  }

  // Runs a member against the model: destinations, state, pops and the answer.
  void CheckTableMember(const TableMember& m, uint32_t x, uint32_t count) {
    SCOPED_TRACE(m.name);
    PointState();
    memory::FillGuest(dest0, kFill, kDestBytes);
    memory::FillGuest(dest1, kFill, kDestBytes);
    Expected e = ModelTable(m, x, count);
    c.eax = 0xDEADBEEF;
    uint32_t answer = CallTable(m, x, count);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(Bytes(dest0, kDestBytes), e.dest0);
    EXPECT_EQ(Bytes(dest1, kDestBytes), e.dest1);
    EXPECT_TRUE(ReadState() == e.state);
    if (m.answers) EXPECT_EQ(answer, count + x);
  }

  uint32_t luma0 = 0, luma1 = 0, chromaU = 0, chromaV = 0, alpha0 = 0, alpha1 = 0, dest0 = 0, dest1 = 0;
  uint32_t channel32 = 0;
};

}  // namespace video_testing

namespace video_testing {

// Four equal lanes of a 16-bit lane constant.
inline void PlantLanes(testing_guest::GuestTest& t, uint32_t at, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  t.PlantU16(at, a);
  t.PlantU16(at + 2, b);
  t.PlantU16(at + 4, c);
  t.PlantU16(at + 6, d);
}
inline void PlantLanes(testing_guest::GuestTest& t, uint32_t at, uint16_t v) { PlantLanes(t, at, v, v, v, v); }

// Lane chroma entry: the even column's contribution low, the odd column's high.
inline void PlantChromaLane(testing_guest::GuestTest& t, uint32_t table, uint8_t c, int16_t even, int16_t odd) {
  t.PlantU32(table + 4 * c, uint32_t(uint16_t(even)) | (uint32_t(uint16_t(odd)) << 16));
}

}  // namespace video_testing
