#include "title/scene/texture_decoding.h"

#include "host/testing/guest_test.h"
#include "title/scene/test_textures.h"
#include "title/scene/texture_cache.h"
#include "title/state/frame.h"

namespace scene::decoding_test {
namespace {

using guest::Cdecl;
using testing_textures::TextureFakes;

constexpr uint32_t kDecodeAt = 0x73684;
constexpr int32_t kFrame = 2000;

// Bits from the most significant bit of each 16-bit word down.
struct BitWriter {
  std::vector<uint16_t> words;
  uint32_t bits = 0;
  void Put(const char* code) {
    for (const char* p = code; *p; ++p, ++bits) {
      if (bits / 16 >= words.size()) words.push_back(0);
      if (*p == '1') words[bits / 16] |= uint16_t(0x8000u >> (bits % 16));
    }
  }
};

// The code: "0" -> pixel 5, "10" -> back-reference 256 (offset -1), "110" -> the first
// successor (261), "111000000" -> pixel 7 (9 bits, past the fast table).
class TextureDecodingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
    state::FrameCounter = kFrame;
    PlantBytes(kBlockCopyOffsets, {0xFF, 0xF0, 0xEF, 0xF1, 0xFE});  // -1, -16, -17, -15, -2
    tables = Alloc(4096);
    memory::Store32(tables + 4 * 7, 0xFF1E3C5A);  // colour 7: (90, 60, 30, 255)
    memory::Store8(tables + kTablesSuccessors + 7 * 8, 42);
    const uint32_t n = 4;
    memory::Store32(tables + kTablesSymbolCount, n);
    const int16_t symbols[4] = {5, 256, 261, 7};
    memory::CopyToGuest(tables + kTablesSymbols, symbols, sizeof symbols);
    const uint32_t first = tables + kTablesFirstIndex + 2 * n, maximum = tables + kTablesMaximumCode + 2 * n;
    for (int32_t length = 1; length <= 16; ++length) {
      memory::Store32(first + 4 * uint32_t(length), 0);
      memory::Store32(maximum + 4 * uint32_t(length), uint32_t(-1));
    }
    const int32_t codes[][3] = {{1, 0, 0}, {2, 2, -1}, {3, 6, -4}, {9, 448, -445}};  // length, max, first
    for (const auto& k : codes) {
      memory::Store32(maximum + 4 * uint32_t(k[0]), uint32_t(k[1]));
      memory::Store32(first + 4 * uint32_t(k[0]), uint32_t(k[2]));
    }
    DecodeQueueRead = 0;
    DecodeQueueWrite = 0;
    RingCursor = 5;
  }
  uint32_t Stream(const std::vector<const char*>& codes, uint32_t fill = 0) {
    BitWriter w;
    for (const char* code : codes) w.Put(code);
    w.words.resize(w.words.size() + 20, uint16_t(fill));
    const uint32_t at = Alloc(uint32_t(2 * w.words.size()));
    memory::CopyToGuest(at, w.words.data(), 2 * w.words.size());
    return at;
  }
  // A compressed record of blocks (x, y) from (0, 0) to (columns - 1, 0), each with its stream.
  uint32_t Compressed(int16_t width, int16_t height, std::vector<uint32_t> streams) {
    const uint32_t r = Alloc(64);
    const uint32_t data = Alloc(16 + 4 * uint32_t(streams.size()));
    TextureRecord& t = memory::Ref<TextureRecord>(r);
    t.width = width, t.height = height;
    t.flags = kTextureOwnsObjects | kTextureHasPointers | kTextureKeepsColours;
    t.data = data;
    t.lastUse = 7;
    memory::Store32(data, tables);
    memory::Store8(data + 4, 0);
    memory::Store8(data + 5, 0);
    memory::Store8(data + 6, uint8_t(streams.size() - 1));
    memory::Store8(data + 7, 0);
    for (size_t i = 0; i < streams.size(); ++i) memory::Store32(data + 8 + 4 * uint32_t(i), streams[i]);
    memory::Store8(data + 8 + 4 * uint32_t(streams.size()), 0xFF);
    return r;
  }
  void Queue(uint32_t record) {
    QueuedRequest(DecodeQueueWrite) = {record, 3};
    DecodeQueueWrite = (DecodeQueueWrite + 1) & 63;
  }
  void Decode() { Call<Cdecl, void()>(kDecodeAt); }
  uint32_t Good() { return Stream({"111000000", "10", "110"}); }

  TextureFakes fakes;
  uint32_t tables = 0;
};

// 20 x 10 pixels cost 32 x 16 = 512 ring bytes; the texture is 32 x 16 and the buffer's pitch 32.
TEST_F(TextureDecodingTest, ARecordIsDecodedBlockByBlockIntoTheRing) {
  const uint32_t r = Compressed(20, 10, {Good(), Stream({})});
  Queue(r);
  RingByteTotal = 100;
  Decode();
  EXPECT_EQ(fakes.created, (std::vector<std::string>{"0x1bb974 32 16 11 1", "0x1bb974 32 16 11 1"}));
  EXPECT_EQ(fakes.allocations, (std::vector<std::string>{"512 0x1bb964", "512 0x1bb954"}));
  ASSERT_EQ(fakes.swizzles.size(), 1u);
  const auto& s = fakes.swizzles[0];
  EXPECT_EQ(s.pitch, 32u);
  EXPECT_EQ(s.rect, (std::array<uint32_t, 4>{0, 0, 20, 10}));
  EXPECT_EQ(s.width, 32u);
  EXPECT_EQ(s.height, 16u);
  std::vector<uint8_t> want(512, 5);
  want[0] = 7, want[1] = 7, want[2] = 42;
  EXPECT_EQ(s.source, want);
  const TextureRecord& t = memory::Ref<TextureRecord>(r);
  EXPECT_EQ(s.dest, fakes.BitsOf(t.decoded));
  EXPECT_NE(t.decoded, 0u);
  EXPECT_EQ(t.lastUse, kFrame);
  EXPECT_EQ(t.ringIndex, 5);
  EXPECT_EQ(Ring(5).record, r);
  EXPECT_EQ(Ring(5).cost, 512u);
  EXPECT_EQ(RingCursor.Get(), 6);
  EXPECT_EQ(RingByteTotal.Get(), 612u);
  EXPECT_EQ(RecordBeingDecoded.Get(), 0u);
  EXPECT_EQ(DecodeBuffer.Get(), 0u);
  EXPECT_EQ(DecodeQueueRead.Get(), DecodeQueueWrite.Get());
  // The probe's palette went back; the decode's palette is adjusted whatever the record's flags.
  ASSERT_EQ(fakes.palettes.size(), 2u);
  EXPECT_EQ(fakes.released, (std::vector<uint32_t>{fakes.palettes[0]}));
  EXPECT_EQ(t.palette, fakes.palettes[1]);
  EXPECT_EQ(memory::Load32(memory::Load32(t.palette + 4) + 4 * 7), 0xFF5A3C1Eu);
  EXPECT_EQ(fakes.mutex, (std::vector<std::string>{"lock", "unlock", "lock", "unlock", "lock", "unlock"}));
}

// In the first frames of a run the recent-use window reaches below frame 0: an empty ring entry
// is still free, not recently used.
TEST_F(TextureDecodingTest, AnEmptyRingEntryIsFreeInTheFirstFrames) {
  state::FrameCounter = 1;
  const uint32_t r = Compressed(20, 10, {Good(), Stream({})});
  Queue(r);
  Decode();
  EXPECT_EQ(Ring(5).record, r);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).ringIndex, 5);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).lastUse, 1);
  EXPECT_EQ(DecodeQueueRead.Get(), DecodeQueueWrite.Get());
}

TEST_F(TextureDecodingTest, ColoursAreAdjustedByTheSaturation) {
  PlantF32(0x1BB924, 2.0f);
  const uint32_t r = Compressed(16, 16, {Good()});
  Queue(r);
  Decode();
  // grey 60: 90 -> 120.5, 60 -> 60.5, 30 -> 0.5; truncated.
  EXPECT_EQ(memory::Load32(memory::Load32(memory::Ref<TextureRecord>(r).palette + 4) + 4 * 7), 0xFF783C00u);
}

// 8 x 8 pixels still cost 16 x 16; the block rows go out at pitch 8, each over the second half
// of the one before, so the texture gets rows 0..7 of the block's columns 0..7.
TEST_F(TextureDecodingTest, ASmallTextureOverlapsItsBlockRows) {
  const uint32_t r = Compressed(8, 8, {Good()});
  Queue(r);
  Decode();
  EXPECT_EQ(Ring(5).cost, 256u);
  ASSERT_EQ(fakes.swizzles.size(), 1u);
  EXPECT_EQ(fakes.swizzles[0].pitch, 8u);
  EXPECT_EQ(fakes.swizzles[0].width, 8u);
  EXPECT_EQ(fakes.created.back(), "0x1bb974 8 8 11 1");
  const std::vector<uint8_t> row0 = {7, 7, 42, 5, 5, 5, 5, 5};
  EXPECT_EQ(std::vector<uint8_t>(fakes.swizzles[0].source.begin(), fakes.swizzles[0].source.begin() + 8), row0);
}

TEST_F(TextureDecodingTest, AQueueOfDecodedRecordsIsDrainedWithoutDecoding) {
  const uint32_t r = Compressed(16, 16, {Good()});
  memory::Ref<TextureRecord>(r).decoded = 0x99;
  Queue(r);
  Queue(0);
  Queue(r);
  DecodeBuffer = 0x4321;
  Decode();
  EXPECT_EQ(DecodeQueueRead.Get(), 3);
  EXPECT_EQ(DecodeQueueWrite.Get(), 3);
  EXPECT_TRUE(fakes.created.empty());
  EXPECT_EQ(fakes.frees, (std::vector<uint32_t>{0x4321}));
  EXPECT_EQ(DecodeBuffer.Get(), 0u);
}

TEST_F(TextureDecodingTest, NothingIsDecodedWhileHeld) {
  const uint32_t r = Compressed(16, 16, {Good()});
  Queue(r);
  DecodeHoldByte = 100;
  Decode();
  EXPECT_EQ(DecodeQueueRead.Get(), 0);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).lastUse, 7);
  EXPECT_TRUE(fakes.created.empty());
}

// A ring of 512 textures used in the last two frames: the call gives up after 511 steps and
// changes nothing but the record's last-use frame; the request waits at the head.
TEST_F(TextureDecodingTest, NoRoomWithin511StepsLeavesTheRequestQueued) {
  for (int32_t i = 0; i < kRingSize; ++i) {
    const uint32_t held = Alloc(64);
    memory::Ref<TextureRecord>(held).lastUse = kFrame - (i % 3);
    Ring(i) = {held, 256};
  }
  const uint32_t r = Compressed(16, 16, {Good()});
  Queue(r);
  Queue(Compressed(16, 16, {Good()}));
  Decode();
  EXPECT_EQ(DecodeQueueRead.Get(), 0);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).lastUse, kFrame);
  EXPECT_TRUE(fakes.palettes.empty());
  EXPECT_TRUE(fakes.created.empty());
  EXPECT_TRUE(fakes.mutex.empty());
  EXPECT_EQ(RingCursor.Get(), 5);
}

// Old textures are evicted in ring order until a probe succeeds; empty entries met after a
// failed probe are stepped over.
TEST_F(TextureDecodingTest, TexturesAreEvictedUntilAProbeSucceeds) {
  auto held = [&](int32_t i, int32_t lastUse) {
    const uint32_t h = Alloc(64);
    memory::Ref<TextureRecord>(h).lastUse = lastUse;
    memory::Ref<TextureRecord>(h).decoded = 0xD00 + uint32_t(i);
    memory::Ref<TextureRecord>(h).palette = 0xE00 + uint32_t(i);
    Ring(i) = {h, 1000};
    return h;
  };
  held(5, kFrame);
  const uint32_t four = held(6, kFrame - 3);
  const uint32_t six = held(8, kFrame - 10);
  RingByteTotal = 3000;
  fakes.paletteFailures = 1;
  const uint32_t r = Compressed(16, 16, {Good()});
  Queue(r);
  Decode();
  // Each eviction's texture, each probe's texture.
  ASSERT_EQ(fakes.releasedIfSet.size(), 4u);
  EXPECT_EQ(fakes.releasedIfSet[0], 0xD06u);
  EXPECT_EQ(fakes.releasedIfSet[2], 0xD08u);
  // Each eviction's palette goes back with its texture; then the successful probe's.
  ASSERT_EQ(fakes.palettes.size(), 2u);
  EXPECT_EQ(fakes.released, (std::vector<uint32_t>{0xE06u, 0xE08u, fakes.palettes[0]}));
  for (const uint32_t evicted : {four, six}) {
    EXPECT_EQ(memory::Ref<TextureRecord>(evicted).decoded, 0u);
    EXPECT_EQ(memory::Ref<TextureRecord>(evicted).palette, 0u);
  }
  EXPECT_EQ(Ring(6).record, 0u);
  EXPECT_EQ(Ring(8).record, r);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).ringIndex, 8);
  EXPECT_EQ(RingByteTotal.Get(), 3000u - 2000u + 256u);
  EXPECT_EQ(RingCursor.Get(), 9);
  EXPECT_EQ(fakes.mutex.size(), 12u);  // two evictions, two probes, the palette and the texture
}

// A back-reference before the block's first pixel, or a code that no length up to 16 covers,
// leaves the texture undecoded; the request goes and the next one is decoded.
TEST_F(TextureDecodingTest, AMalformedBlockLeavesItsTextureUndecoded) {
  struct Case {
    const char* name;
    uint32_t stream;
  };
  const Case cases[] = {{"back-reference first", Stream({"10"})}, {"no code length", Stream({}, 0xFFFF)}};
  for (const Case& k : cases) {
    fakes = TextureFakes();
    const uint32_t bad = Compressed(16, 16, {Good(), k.stream});
    const uint32_t good = Compressed(16, 16, {Good()});
    DecodeQueueRead = DecodeQueueWrite = 0;
    for (int32_t i = 0; i < kRingSize; ++i) Ring(i) = {0, 0};
    RingCursor = 5;
    RingByteTotal = 0;
    Queue(bad);
    Queue(good);
    Decode();
    const TextureRecord& t = memory::Ref<TextureRecord>(bad);
    EXPECT_EQ(t.decoded, 0u) << k.name;
    EXPECT_EQ(t.palette, 0u) << k.name;
    EXPECT_EQ(RecordBeingDecoded.Get(), 0u) << k.name;
    ASSERT_EQ(fakes.palettes.size(), 4u) << k.name;  // probe, decode, probe, decode
    EXPECT_EQ(fakes.released, (std::vector<uint32_t>{fakes.palettes[0], fakes.palettes[1], fakes.palettes[2]}))
        << k.name;
    // The abandoned entry went back; the good record took the next one.
    EXPECT_EQ(Ring(5).record, 0u) << k.name;
    EXPECT_EQ(Ring(6).record, good) << k.name;
    EXPECT_EQ(RingByteTotal.Get(), 256u) << k.name;
    EXPECT_NE(memory::Ref<TextureRecord>(good).decoded, 0u) << k.name;
    EXPECT_EQ(DecodeQueueRead.Get(), 2) << k.name;
    EXPECT_EQ(fakes.swizzles.size(), 1u) << k.name;
  }
}

}  // namespace
}  // namespace scene::decoding_test
