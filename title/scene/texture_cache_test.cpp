/*
 * Drives the guest's texture cache routines by their image addresses and checks what they leave in
 * guest memory: the records, the ring, the palette pool, the decode queue and the stream slots.
 * Platform calls such as texture creation, allocation, file reads and object releases go to a set
 * of fakes, which log them and can be told to fail. A test plants records and globals, calls one
 * routine, then compares the fakes' logs and the changed globals. The fixture sets the frame
 * counter and the palette block first, because ageing is measured against the one and palette
 * colours are written into the other.
 */
#include "title/scene/texture_cache.h"

#include <cstring>
#include <map>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/test_packs.h"
#include "title/scene/test_textures.h"
#include "title/state/frame.h"

namespace scene::cache_test {
namespace {

using guest::Cdecl;
using testing_textures::TextureFakes;

// Entry points in the guest image. Two of them enter the cache reset: the plain one takes no
// arguments and the other is called with two.
constexpr uint32_t kPrepareAt = 0x73EE3;
constexpr uint32_t kReleaseAt = 0x73DB4;
constexpr uint32_t kQueueAt = 0x73459;
constexpr uint32_t kEvictAt = 0x735F0;
constexpr uint32_t kReleasePaletteAt = 0x735CD;
constexpr uint32_t kAllocPaletteAt = 0x73E67;
constexpr uint32_t kRelocateAt = 0x72D24;
constexpr uint32_t kLoadResidentAt = 0x7348A;
constexpr uint32_t kClearResidentAt = 0x7359D;
constexpr uint32_t kReleaseAllAt = 0x74747;
constexpr uint32_t kResetAt = 0x72EB6;
constexpr uint32_t kResetEntryAt = 0x72F3F;
constexpr uint32_t kSuspendAt = 0x735C3;
constexpr uint32_t kResumeAt = 0x73E1C;
constexpr uint32_t kStepHoldAt = 0x72F44;
// Large enough that the ages used below, up to 100 frames, still give a positive last use, clear
// of both 0 and the -1 that marks a prepared record.
constexpr int32_t kFrame = 1000;

// Shared set-up for the tests: the fakes, a fixed frame number and helpers for the two routines
// called most often.
class TextureCacheTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
    state::FrameCounter = kFrame;
    // Planted by hand because these tests mostly run without a cache reset, which is what normally
    // allocates the block. Pool header k gets its colours at this address plus 1024 * k.
    PalettePoolBlock = 0x0D100000;
  }
  uint32_t Prepare(uint32_t record) { return Call<Cdecl, uint32_t(uint32_t)>(kPrepareAt, record); }
  uint32_t Evict() { return Call<Cdecl, uint32_t()>(kEvictAt); }
  // A ring entry holding a record last used in a given frame.
  uint32_t RingRecord(int32_t index, int32_t lastUse, uint32_t cost = 256) {
    // With both flags set the record owns its decoded texture and palette, but its data word
    // counts as compressed data and not as an object to release. Its 16 x 16 size matches the
    // default cost of 256.
    const uint32_t r = fakes.Record(*this, 16, 16, kTextureOwnsObjects | kTextureHasPointers);
    memory::Ref<TextureRecord>(r).lastUse = lastUse;
    // Made-up handles that carry the ring index, so a release log names the entry it came from:
    // entry 12 shows up as 0xD00C and 0xE00C.
    memory::Ref<TextureRecord>(r).decoded = 0xD000 + uint32_t(index);
    memory::Ref<TextureRecord>(r).palette = 0xE000 + uint32_t(index);
    // The link back from record to entry must agree with the slot filled below, since a release
    // starting from the record has to clear that slot and take off its cost.
    memory::Ref<TextureRecord>(r).ringIndex = int16_t(index);
    // The byte total is not raised here. A test that checks it sets its own starting value.
    Ring(index) = {r, cost};
    return r;
  }
  TextureFakes fakes;
};

TEST_F(TextureCacheTest, PaletteColoursAreAdjustedUnlessTheRecordKeepsThem) {
  struct Case {
    float weight, saturation;
    uint16_t flags;
    uint32_t rgba, colour;
  };
  // The third case in full: the bytes from the lowest up are 200, 100 and 0, and the grey is 0.25
  // * 300 = 75. Saturation 2 doubles the distance from it, giving 325, 125 and -75; adding 0.5,
  // clamping and truncating leaves 255, 125 and 0. The first and third colour bytes then swap
  // places, even for a record that keeps its colours, and the top byte passes through.
  const Case cases[] = {
      {0.25f, 2.0f, kTextureOwnsObjects | kTextureKeepsColours, 0xFF0064C8, 0xFFC86400},  // kept as they are
      {0.25f, 1.0f, kTextureOwnsObjects, 0xFF0064C8, 0xFFC86400},  // saturation 1, offset 0.5: the same
      {0.25f, 2.0f, kTextureOwnsObjects, 0xFF0064C8, 0xFFFF7D00},  // 325.5 -> 255, 125.5, -74.5 -> 0
      {0.0f, 1.0f, kTextureOwnsObjects, 0x80FE0100, 0x800001FE},   // 1 and 254 stay
      {0.0f, 1.0f, kTextureOwnsObjects, 0x12FF0000, 0x120000FF},   // 0.5 -> 0, 255.5 -> 255
  };
  for (const Case& k : cases) {
    PlantF32(0x1B9CA8, k.weight);
    PlantF32(0x1BB924, k.saturation);
    const uint32_t r = fakes.Record(*this, 2, 2, k.flags);
    // Entry 7 of the palette that opens the record's data, at four bytes a colour. The result is
    // looked up at the same index in the pool.
    memory::Store32(fakes.DataOf(r) + 4 * 7, k.rgba);
    Prepare(r);
    const uint32_t palette = memory::Ref<TextureRecord>(r).palette;
    EXPECT_EQ(memory::Load32(memory::Ref<PaletteHeader>(palette).data + 4 * 7), k.colour) << std::hex << k.rgba;
    // A zero data word marks the header free, so the next case can take the same header again.
    memory::Ref<PaletteHeader>(palette).data = 0;
  }
}

// A raw palettized record of 5 x 3 gets an 8 x 4 texture: rows 0..2 hold the five index
// bytes of each row at pitch 8, the rest as the creation cleared it.
TEST_F(TextureCacheTest, ARawPalettizedRecordGetsAPowerOfTwoTexture) {
  const uint32_t r = fakes.Record(*this, 5, 3, kTextureOwnsObjects | kTextureKeepsColours);
  const uint32_t data = fakes.DataOf(r);
  // The indices follow the 256 four-byte colours and are packed without padding: 15 bytes for 5 x
  // 3, so row 1 begins at byte 5 of the source.
  for (uint32_t i = 0; i < 15; ++i) memory::Store8(data + 1024 + i, uint8_t(0x40 + i));
  // The last palette entry, to show that the conversion runs to the end: 0xAABBCCDD becomes
  // 0xAADDCCBB.
  memory::Store32(data + 4 * 255, 0xAABBCCDD);
  EXPECT_EQ(Prepare(r), 1u);
  EXPECT_EQ(fakes.created, (std::vector<std::string>{"0x1bb9a0 8 4 11 1"}));
  // The scratch buffer holds the padded size, 8 * 4 texels of one byte.
  EXPECT_EQ(fakes.allocations, (std::vector<std::string>{"32 0x1bb98c"}));
  ASSERT_EQ(fakes.swizzles.size(), 1u);
  const auto& s = fakes.swizzles[0];
  EXPECT_EQ(s.pitch, 8u);
  // The rectangle covers just the real 5 x 3 texels, while the width and height passed along are
  // those of the padded texture.
  EXPECT_EQ(s.rect, (std::array<uint32_t, 4>{0, 0, 5, 3}));
  EXPECT_EQ(s.width, 8u);
  EXPECT_EQ(s.height, 4u);
  EXPECT_EQ(s.point, (std::array<uint32_t, 2>{0, 0}));
  EXPECT_EQ(s.bytes, 1u);
  EXPECT_EQ(s.dest, fakes.BitsOf(memory::Ref<TextureRecord>(r).data));
  const std::vector<uint8_t> rows = {0x40, 0x41, 0x42, 0x43, 0x44, 0, 0, 0, 0x45, 0x46, 0x47, 0x48, 0x49, 0, 0, 0,
                                     0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(s.source.begin(), s.source.begin() + 24), rows);
  // The buffer freed is the very one the swizzle read from, so the scratch copy does not outlive
  // the preparation.
  EXPECT_EQ(fakes.frees, (std::vector<uint32_t>{s.sourceAddress}));
  const TextureRecord& t = memory::Ref<TextureRecord>(r);
  EXPECT_EQ(t.lastUse, -1);
  EXPECT_EQ(t.palette, kPalettePool);  // the first pool header
  EXPECT_EQ(memory::Ref<PaletteHeader>(kPalettePool).data, PalettePoolBlock.Get());
  EXPECT_EQ(memory::Ref<PaletteHeader>(kPalettePool).common, kPaletteCommonWord);
  EXPECT_EQ(memory::Load32(PalettePoolBlock + 4 * 255), 0xAADDCCBBu);
}

// A last use of -1 is the mark of a prepared record. Without that check a second call would take
// the data word, by then an address or a texture, for an offset. The result 0 also stands for a
// failed preparation, so it does not tell the two apart.
TEST_F(TextureCacheTest, APreparedRecordIsLeftAlone) {
  const uint32_t r = fakes.Record(*this, 5, 3, kTextureOwnsObjects);
  memory::Ref<TextureRecord>(r).lastUse = -1;
  const uint32_t data = memory::Ref<TextureRecord>(r).data;
  EXPECT_EQ(Prepare(r), 0u);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, data);
  EXPECT_TRUE(fakes.created.empty());
}

TEST_F(TextureCacheTest, ARecordOfNeitherKindIsOnlyAddressed) {
  const uint32_t r = fakes.Record(*this, 8, 8, 0);
  const uint32_t data = fakes.DataOf(r);
  // These words would read as a table pointer and a run header if the relocation walked them. With
  // no flag set they must stay as they are, and just the record's data word turns into an address.
  memory::Store32(data, 0x100);
  memory::Store32(data + 4, 0x00010000);
  EXPECT_EQ(Prepare(r), 1u);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, data);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).lastUse, -1);
  EXPECT_EQ(memory::Load32(data), 0x100u);  // no pointers moved
  EXPECT_EQ(memory::Load32(data + 4), 0x00010000u);
  EXPECT_TRUE(fakes.created.empty());
}

TEST_F(TextureCacheTest, ACompressedRecordsPointersAreMovedByItsOwnAddress) {
  const uint32_t r = fakes.Record(*this, 32, 16, kTextureHasPointers);
  const uint32_t data = fakes.DataOf(r);
  const uint32_t words[] = {0x100, 0x01000100, 0x200, 0x300, 0x00FF0000, 0x400, 0x000000FF};
  // Tables, run (0, 0)..(1, 0) with two blocks, an empty run (x1 < x0), another (y1 < y0: the
  // 0x400 header), then the end.
  memory::CopyToGuest(data, words, sizeof words);
  // A header's bytes are x0, y0, x1, y1 from the lowest up. 0x00010000 is therefore x 0 to 1, y 0
  // to 0, and (1 - 0 + 1) * (0 - 0 + 1) = 2 pointers follow it.
  memory::Store32(data + 4, 0x00010000);
  // Here x0 is 3 and x1 is 0, so no pointers follow and the next word is again a header. The 0x400
  // after it has y0 = 4 and y1 = 0 and is empty too; the 0xFF in the lowest byte of the last word
  // ends the walk.
  memory::Store32(data + 16, 0x00000003);
  Prepare(r);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, data);
  EXPECT_EQ(memory::Load32(data), 0x100 + r);
  EXPECT_EQ(memory::Load32(data + 8), 0x200 + r);
  EXPECT_EQ(memory::Load32(data + 12), 0x300 + r);
  EXPECT_EQ(memory::Load32(data + 16), 0x3u);    // headers are not pointers
  EXPECT_EQ(memory::Load32(data + 20), 0x400u);
  EXPECT_EQ(memory::Load32(data + 24), 0xFFu);
}

// When nothing can be evicted the retries end: the record is left without a texture and the
// failure is logged.
TEST_F(TextureCacheTest, PreparingGivesUpWhenNothingCanBeEvicted) {
  // Far more failures than one call could use up. The ring is empty, so the first eviction already
  // answers 0 and the loop must end there, after a single creation.
  fakes.textureFailures = 1000;
  const uint32_t r = fakes.Record(*this, 5, 3, kTextureOwnsObjects);
  EXPECT_EQ(Prepare(r), 0u);
  EXPECT_EQ(fakes.created.size(), 1u);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, 0u);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).palette, 0u);
  EXPECT_TRUE(LogContains("textures: no room for a 5x3 texture"));

  // A buffer that cannot be had gives the texture back.
  fakes.textureFailures = 0;
  // This time the texture is created and the scratch buffer behind it fails. The texture has to be
  // released and the data word cleared, or the record would keep a handle to a released object.
  fakes.allocationFailures = 1;
  const uint32_t q = fakes.Record(*this, 5, 3, kTextureOwnsObjects);
  EXPECT_EQ(Prepare(q), 0u);
  EXPECT_EQ(fakes.releasedIfSet.size(), 1u);
  EXPECT_EQ(memory::Ref<TextureRecord>(q).data, 0u);
  EXPECT_TRUE(fakes.swizzles.empty());
}

// One creation fails, the three-frame-old entry 4 is evicted, and the second creation succeeds.
// The total drops by the evicted cost, 1000 - 512 = 488.
TEST_F(TextureCacheTest, AFailedCreationEvictsAndTriesAgain) {
  const uint32_t old = RingRecord(4, kFrame - 3, 512);
  RingByteTotal = 1000;
  fakes.textureFailures = 1;
  const uint32_t r = fakes.Record(*this, 5, 3, kTextureOwnsObjects);
  EXPECT_EQ(Prepare(r), 1u);
  EXPECT_EQ(fakes.created.size(), 2u);
  EXPECT_EQ(Ring(4).record, 0u);
  EXPECT_EQ(RingByteTotal.Get(), 488u);
  EXPECT_EQ(memory::Ref<TextureRecord>(old).decoded, 0u);
}

// The platform's memory query answering 0 after a creation costs one eviction.
TEST_F(TextureCacheTest, ANoFromTheMemoryQueryEvictsOnceAfterTheCreation) {
  // Two entries are old enough to go, so a repeated eviction would show: entry 9 must survive and
  // the total must fall by one cost of 512, not by both.
  RingRecord(4, kFrame - 3, 512);
  RingRecord(9, kFrame - 3, 512);
  RingByteTotal = 1024;
  fakes.returnsOne = 0;
  const uint32_t r = fakes.Record(*this, 5, 3, kTextureOwnsObjects);
  EXPECT_EQ(Prepare(r), 1u);
  EXPECT_EQ(fakes.created.size(), 1u);
  EXPECT_EQ(Ring(4).record, 0u);
  EXPECT_NE(Ring(9).record, 0u);
  EXPECT_EQ(RingByteTotal.Get(), 512u);
}

// The scan goes forward from the cursor and takes the first entry that qualifies, not the oldest.
// Entry 10 was used two frames ago and stays, entry 11 belongs to the decoder, and entry 12 at
// three frames goes although entry 13 is far older.
TEST_F(TextureCacheTest, EvictionTakesTheFirstRecordNotUsedInTheLastTwoFrames) {
  RingCursor = 10;
  RingRecord(10, kFrame - 2);
  const uint32_t decoding = RingRecord(11, kFrame - 50);
  RecordBeingDecoded = decoding;
  const uint32_t old = RingRecord(12, kFrame - 3, 300);
  RingRecord(13, kFrame - 90);
  RingByteTotal = 1000;
  EXPECT_EQ(Evict(), 1u);
  EXPECT_EQ(Ring(12).record, 0u);
  EXPECT_EQ(Ring(12).cost, 0u);
  EXPECT_EQ(Ring(13).record != 0, true);
  EXPECT_EQ(RingByteTotal.Get(), 700u);
  EXPECT_EQ(memory::Ref<TextureRecord>(old).decoded, 0u);
  EXPECT_EQ(memory::Ref<TextureRecord>(old).palette, 0u);
  EXPECT_EQ(fakes.releasedIfSet, (std::vector<uint32_t>{0xD00C}));
  // 0xE00C lies outside the pool's headers, so the palette goes back through the library. A pool
  // palette would merely have its header marked free.
  EXPECT_EQ(fakes.released, (std::vector<uint32_t>{0xE00C}));  // not a pool palette
  EXPECT_EQ(fakes.mutex, (std::vector<std::string>{"lock", "unlock"}));
  // Eviction searches from the cursor but leaves it where it was.
  EXPECT_EQ(RingCursor.Get(), 10);
}

// Once 512 empty entries have been passed any record but the decoder's goes: with three empty
// entries (100, 200, 300) that happens at the second empty entry of the sixth pass.
TEST_F(TextureCacheTest, EvictionDropsTheAgeTestAfterPassing512EmptyEntries) {
  // All the occupied entries were used in the current frame, so with the age test in force none of
  // them could ever go.
  for (int32_t i = 0; i < kRingSize; ++i)
    if (i != 100 && i != 200 && i != 300) RingRecord(i, kFrame);
  // Entry 201 comes right after the empty entry 200. It stays even with the age test dropped,
  // because the decoder is still working on it, and the next entry goes instead. Entry 199, passed
  // just before, is still protected by its age.
  RecordBeingDecoded = Ring(201).record;
  EXPECT_EQ(Evict(), 1u);
  EXPECT_EQ(Ring(201).record != 0, true);
  EXPECT_EQ(Ring(202).record, 0u);
  EXPECT_EQ(Ring(199).record != 0, true);
}

TEST_F(TextureCacheTest, EvictionGivesUpWhenNoEntryCanEverQualify) {
  struct Case {
    const char* name;
    std::vector<int32_t> recent;  // ring entries holding recent records
    int32_t decoding;             // the decoder's entry, or -1
  };
  const Case cases[] = {{"empty ring", {}, -1}, {"only the decoder's record", {}, 7}};
  for (const Case& k : cases) {
    // Empties the ring between cases, so that the record planted for the decoder is the only one
    // an eviction could find.
    for (int32_t i = 0; i < kRingSize; ++i) Ring(i) = {0, 0};
    RecordBeingDecoded = k.decoding >= 0 ? RingRecord(k.decoding, kFrame - 100) : 0;
    EXPECT_EQ(Evict(), 0u) << k.name;
  }
  // A full ring has no empty entries to count, so the age test is never dropped. The search has to
  // end by itself when all the records were used in the previous frame.
  for (int32_t i = 0; i < kRingSize; ++i) RingRecord(i, kFrame - 1);
  RecordBeingDecoded = 0;
  EXPECT_EQ(Evict(), 0u);
  // The lock is not taken when there is nothing to evict; a successful eviction takes and gives it
  // back once.
  EXPECT_TRUE(fakes.mutex.empty());
}

TEST_F(TextureCacheTest, ReleasingGivesBackOnlyWhatTheRecordOwns) {
  const uint32_t owned = RingRecord(20, kFrame, 128);
  // Dropping the pointer flag changes what the data word means: it is now a texture object that
  // the record owns and must give back.
  memory::Ref<TextureRecord>(owned).flags = kTextureOwnsObjects;
  // Header 5 of the pool, at 12 bytes a header. Releasing it has to clear its data word and must
  // not reach the library's release.
  memory::Ref<TextureRecord>(owned).palette = kPalettePool + 12 * 5;
  memory::Ref<PaletteHeader>(kPalettePool + 12 * 5).data = 0x1234;
  memory::Ref<TextureRecord>(owned).data = 0xF00D;
  RingByteTotal = 200;
  Call<Cdecl, void(uint32_t)>(kReleaseAt, owned);
  // The decoded texture goes first, then the record's own. Entry 20 is 0x14, hence 0xD014.
  EXPECT_EQ(fakes.releasedIfSet, (std::vector<uint32_t>{0xD014, 0xF00D}));
  EXPECT_EQ(Ring(20).record, 0u);
  // The ring entry's cost comes off the total: 200 - 128 = 72.
  EXPECT_EQ(RingByteTotal.Get(), 72u);
  EXPECT_EQ(memory::Ref<PaletteHeader>(kPalettePool + 12 * 5).data, 0u);
  EXPECT_TRUE(fakes.released.empty());
  const TextureRecord& t = memory::Ref<TextureRecord>(owned);
  EXPECT_EQ(t.decoded, 0u);
  EXPECT_EQ(t.palette, 0u);
  EXPECT_EQ(t.data, 0u);

  // Data of a compressed record is not a GPU object; a record without the owner flag keeps all.
  const uint32_t compressed = RingRecord(21, kFrame);
  Call<Cdecl, void(uint32_t)>(kReleaseAt, compressed);
  EXPECT_NE(memory::Ref<TextureRecord>(compressed).data, 0u);
  const uint32_t plain = RingRecord(22, kFrame);
  memory::Ref<TextureRecord>(plain).flags = kTextureHasPointers;
  Call<Cdecl, void(uint32_t)>(kReleaseAt, plain);
  EXPECT_EQ(memory::Ref<TextureRecord>(plain).decoded, 0xD016u);
  EXPECT_EQ(Ring(22).record, plain);
  // An owner with nothing left to give releases nothing.
  const uint32_t spent = RingRecord(23, kFrame);
  memory::Ref<TextureRecord>(spent).flags = kTextureOwnsObjects;
  memory::Ref<TextureRecord>(spent).decoded = 0;
  memory::Ref<TextureRecord>(spent).data = 0;
  fakes.releasedIfSet.clear();
  Call<Cdecl, void(uint32_t)>(kReleaseAt, spent);
  EXPECT_TRUE(fakes.releasedIfSet.empty());
  // The ring entry is cleared along with a decoded texture. With the decoded word at 0 there is
  // nothing to give back and the entry stays.
  EXPECT_EQ(Ring(23).record, spent);
}

TEST_F(TextureCacheTest, PalettesComeFromThePoolThenFromTheLibrary) {
  // A data word other than 0 marks a header as taken, whatever the value. That leaves just the
  // last header free.
  for (uint32_t k = 0; k < 399; ++k) memory::Ref<PaletteHeader>(kPalettePool + 12 * k).data = 1;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kAllocPaletteAt)), kPalettePool + 12 * 399);
  // Header and colours are paired by position, so the address follows from the index: the last
  // palette begins 399 * 1024 bytes into the block.
  EXPECT_EQ(memory::Ref<PaletteHeader>(kPalettePool + 12 * 399).data, PalettePoolBlock + 1024 * 399);
  // The 401st request creates a palette of the library.
  const uint32_t created = Call<Cdecl, uint32_t()>(kAllocPaletteAt);
  EXPECT_EQ(fakes.palettes, (std::vector<uint32_t>{created}));
  EXPECT_EQ(fakes.paletteSizes, (std::vector<uint32_t>{0}));
  // This routine takes the palette in eax and not on the stack, which is why the register is set
  // and the call uses a register convention.
  c.eax = created;
  Call<guest::Regs<guest::Reg::Eax>, void(uint32_t)>(kReleasePaletteAt, created);
  EXPECT_EQ(fakes.released, (std::vector<uint32_t>{created}));
  c.eax = kPalettePool + 12 * 399;
  Call<guest::Regs<guest::Reg::Eax>, void(uint32_t)>(kReleasePaletteAt, kPalettePool + 12 * 399);
  EXPECT_EQ(memory::Ref<PaletteHeader>(kPalettePool + 12 * 399).data, 0u);
  EXPECT_EQ(fakes.released.size(), 1u);
  // None to be had and nothing to evict: 0.
  memory::Ref<PaletteHeader>(kPalettePool + 12 * 399).data = 1;
  // An exhausted pool falls back to creation, and a failed creation to eviction. With the ring
  // empty that fails as well, so the caller must be ready for a result of 0.
  fakes.paletteFailures = 1000;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kAllocPaletteAt)), 0u);
}

// One of the 64 places stays empty, because equal read and write positions mean an empty queue. A
// request is refused when the next write position would meet the read position.
TEST_F(TextureCacheTest, TheDecodeQueueHoldsSixtyThreeRequests) {
  struct Case {
    int32_t read, write, result;
    bool stored;
  };
  // The result is the next write position whether or not the request was stored: with write at 63
  // it is 0 both for a full queue (read 0) and for a stored request that wraps around (read 10). A
  // caller cannot detect a refusal from it.
  const Case cases[] = {{0, 62, 63, true}, {0, 63, 0, false}, {5, 4, 5, false}, {10, 63, 0, true}};
  for (const Case& k : cases) {
    DecodeQueueRead = k.read;
    DecodeQueueWrite = k.write;
    // Cleared first, so that a refused request can be told from one that was written to the slot
    // without moving the write position.
    QueuedRequest(k.write) = {0, 0};
    EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t)>(kQueueAt, 0xABC0, 77)), k.result) << k.read << "/" << k.write;
    EXPECT_EQ(DecodeQueueWrite.Get(), k.stored ? k.result : k.write);
    EXPECT_EQ(QueuedRequest(k.write).record, k.stored ? 0xABC0u : 0u);
    EXPECT_EQ(QueuedRequest(k.write).item, k.stored ? 77u : 0u);
  }
}

// An item offset v lands in page list[v >> 17] of the streaming area, at v's place in it.
TEST_F(TextureCacheTest, RelocationMapsItemOffsetsThroughThePageList) {
  const uint32_t area = 0x05000000, pages = Alloc(64);
  memory::Store8(pages + 2, 7);
  memory::Store8(pages + 0, 3);
  const uint32_t r = Alloc(64);
  memory::Ref<TextureRecord>(r).flags = kTextureHasPointers;
  // The offset's upper bits choose the page and the low 17 bits are kept: 0x40123 >> 17 is 2,
  // entry 2 of the list is 7, and the data lies at area + 7 * 0x20000 + 0x123.
  memory::Ref<TextureRecord>(r).data = 2 * 0x20000 + 0x123;
  const uint32_t data = area + 7 * 0x20000 + 0x123;
  // Pointers inside the data go through the same page list one by one, so neighbouring words may
  // end up in different pages: this one in page 3, the block's stream in page 7.
  memory::Store32(data, 0x10);                        // tables, in page 0
  memory::Store32(data + 4, 0x00000000);              // one block
  memory::Store32(data + 8, 2 * 0x20000 + 4);         // its stream, in page 2
  memory::Store32(data + 12, 0xFF);
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kRelocateAt, 0, r, pages, area);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).lastUse, -1);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, data);
  EXPECT_EQ(memory::Load32(data), area + 3 * 0x20000 + 0x10);
  EXPECT_EQ(memory::Load32(data + 8), area + 7 * 0x20000 + 4);
  // A record already relocated is left alone.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kRelocateAt, 0, r, pages, area);
  EXPECT_EQ(memory::Ref<TextureRecord>(r).data, data);
}

TEST_F(TextureCacheTest, ResidentItemsAreReadWholeAndAddressedLikeCells) {
  // Item ids count from 100, so item 101 is the entry {0x2000, 1} and item 102 is {0x3000, 2048}.
  const uint32_t level = fakes.Level(*this, 100, {{0x1000, 3000}, {0x2000, 1}, {0x3000, 2048}, {0x4000, 64}});
  CurrentLevelGeometry = level;
  ResidentItemCount = 2;
  memory::Ref<ResidentItem>(kResidentItemList) = {101, 0};
  memory::Ref<ResidentItem>(kResidentItemList + 8) = {102, 0};
  fakes.fileRecords = {0x40, 0x80};
  Call<Cdecl, void()>(kLoadResidentAt);
  ASSERT_EQ(fakes.reads.size(), 2u);
  EXPECT_EQ(fakes.reads[0].name, "lvl7.str");
  // Sizes are rounded up to whole 2048-byte units: 1 byte becomes 2048, while 2048 stays as it is.
  // The block is allocated with the rounded size too, so the read fits it.
  EXPECT_EQ(fakes.reads[0].size, 2048);
  EXPECT_EQ(fakes.reads[0].offset, 0x2000);
  EXPECT_EQ(fakes.reads[1].size, 2048);
  EXPECT_EQ(fakes.reads[1].offset, 0x3000);
  const uint32_t block = memory::Ref<ResidentItem>(kResidentItemList).block;
  EXPECT_EQ(fakes.reads[0].destination, block);
  // Entry i of the resident list takes slot 9 + i, and the item map points there, so looking up an
  // item works the same for resident items and level cells.
  EXPECT_EQ(SlotBlock(9), block);
  EXPECT_EQ(ItemSlot(101), 9);
  EXPECT_EQ(ItemSlot(102), 10);
  EXPECT_EQ(fakes.allocations[0], "2048 0x1bb934");
  // The records are relocated within their own block.
  EXPECT_EQ(memory::Ref<TextureRecord>(block + 64).data, block + 0x40);
  EXPECT_EQ(memory::Ref<TextureRecord>(block + 128).data, block + 0x80);
  EXPECT_EQ(memory::Ref<TextureRecord>(block + 64).lastUse, -1);

  // An item whose block cannot be had is not read.
  fakes.reads.clear();
  fakes.allocationFailures = 1;
  ResidentItemCount = 1;
  memory::Ref<ResidentItem>(kResidentItemList) = {103, 0};
  Call<Cdecl, void()>(kLoadResidentAt);
  EXPECT_TRUE(fakes.reads.empty());
  // Clearing the list sets the count to 0. The blocks themselves are given back by the release of
  // all textures.
  Call<Cdecl, void()>(kClearResidentAt);
  EXPECT_EQ(ResidentItemCount.Get(), 0);
}

// Textures are reached by two routes here: through the ring, and through the level's meshes, whose
// item leads over the item map to a slot, its block and the record in it.
TEST_F(TextureCacheTest, ReleasingEverythingEmptiesEveryPool) {
  const uint32_t ringRecord = RingRecord(30, kFrame);
  memory::Ref<TextureRecord>(ringRecord).flags = kTextureOwnsObjects | kTextureHasPointers;
  const uint32_t level = fakes.Level(*this, 1, {{0, 0}});
  const uint32_t block = Alloc(4096);
  memory::Store32(SlotBlockAt(3), block);
  SetItemSlot(44, 3);
  const uint32_t meshRecord = block + 64;
  memory::Ref<TextureRecord>(meshRecord).flags = kTextureOwnsObjects;
  memory::Ref<TextureRecord>(meshRecord).data = 0xCAFE;
  const uint32_t meshes = Alloc(3 * 60);
  memory::Store32(level + 0, 3);
  memory::Store32(level + 36, meshes);
  // The first mesh names item 44, which the map puts in slot 3. Its texture offset of 64 then
  // gives the record at block + 64.
  memory::Store16(meshes + 52, 44);
  memory::Store32(meshes + 32, 64);
  memory::Store16(meshes + 60 + 52, 0);  // no item: skipped
  memory::Store16(meshes + 120 + 52, 45);  // not loaded: skipped
  CurrentLevelGeometry = level;
  // The last place of the list is filled without setting the count, so the release has to go over
  // the whole capacity to find this block.
  memory::Ref<ResidentItem>(kResidentItemList + 8 * 7) = {9, 0x0C400000};
  DecodeQueueRead = 3, DecodeQueueWrite = 9;
  StreamingBusy = 1, StreamingBusy2 = 1, StreamingState = 2, DecodeHoldByte = 100, StreamingIdle = 0;
  RecordBeingDecoded = 0x777;
  RingCursor = 40, RingByteTotal = 5000;
  memory::Store8(kStreamPageMap + 9, 1);
  PalettePoolUnallocated = 0;
  Call<Cdecl, void()>(kReleaseAllAt);
  // The ring is emptied before the level's textures are released. The mesh texture could only be
  // found while the item map and the slot blocks still held their values, so these must be reset
  // afterwards.
  EXPECT_EQ(fakes.releasedIfSet, (std::vector<uint32_t>{0xD01E, 0xCAFE}));
  EXPECT_EQ(memory::Ref<TextureRecord>(ringRecord).decoded, 0u);
  EXPECT_EQ(Ring(30).record, 0u);
  EXPECT_EQ(RingCursor.Get(), 0);
  EXPECT_EQ(RingByteTotal.Get(), 0u);
  // The resident block is an allocation of its own and is freed. The block of cell slot 3 is not;
  // its address is merely cleared.
  EXPECT_EQ(fakes.frees, (std::vector<uint32_t>{0x0C400000}));
  EXPECT_EQ(memory::Ref<ResidentItem>(kResidentItemList + 8 * 7).block, 0u);
  EXPECT_EQ(ItemSlot(44), -1);
  // The last byte of the last page list, at 17 * 64 - 1 = 1087, shows that the fill covers the
  // lists of all the slots.
  EXPECT_EQ(memory::Load8(kSlotPageLists + 17 * 64 - 1), 0xFF);
  EXPECT_EQ(SlotCellId(16), -1);
  EXPECT_EQ(memory::Load8(kStreamPageMap + 9), 0);
  EXPECT_EQ(SlotBlock(3), 0u);
  EXPECT_EQ(DecodeQueueRead.Get(), 0);
  EXPECT_EQ(DecodeQueueWrite.Get(), 0);
  EXPECT_EQ(RecordBeingDecoded.Get(), 0u);
  EXPECT_EQ(StreamingBusy.Get(), 0);
  EXPECT_EQ(StreamingBusy2.Get(), 0);
  EXPECT_EQ(StreamingState.Get(), 0);
  EXPECT_EQ(DecodeHoldByte.Get(), 0);
  EXPECT_EQ(StreamingIdle.Get(), 1);
}

// The pool block is allocated by the first reset only; the device set-up enters the same body.
TEST_F(TextureCacheTest, ResettingTheCacheAllocatesThePoolBlockOnce) {
  // Non-zero means the block does not exist yet. The first reset allocates it and clears this
  // flag, which is what keeps later resets from allocating again.
  PalettePoolUnallocated = 1;
  PalettePoolBlock = 0;
  Ring(5) = {0x1234, 256};
  // The last item of the map, like slot 16 below, checks that the reset reaches the end of its
  // table.
  SetItemSlot(8191, 4);
  memory::Store32(SlotBlockAt(16), 0x99);
  memory::Store32(SlotCellIdAt(0), 5);
  RingCursor = 77;
  Call<Cdecl, void(uint32_t, uint32_t)>(kResetEntryAt, 0x10, 0x3FFFF0);
  // 400 palettes of 1024 bytes make 409600.
  EXPECT_EQ(fakes.contiguous, (std::vector<std::string>{"409600 0"}));
  EXPECT_EQ(PalettePoolBlock.Get(), 0x0D000000u);
  EXPECT_EQ(PalettePoolUnallocated.Get(), 0u);
  EXPECT_EQ(Ring(5).record, 0u);
  // The reset clears an entry's record word and leaves its cost, so a cost means something only
  // while the record is not 0.
  EXPECT_EQ(Ring(5).cost, 256u);
  EXPECT_EQ(ItemSlot(8191), -1);
  EXPECT_EQ(SlotBlock(16), 0u);
  EXPECT_EQ(SlotCellId(0), -1);
  EXPECT_EQ(RingCursor.Get(), 0);
  EXPECT_EQ(StreamingIdle.Get(), 1);
  Call<Cdecl, void()>(kResetAt);
  EXPECT_EQ(fakes.contiguous.size(), 1u);
}

TEST_F(TextureCacheTest, TheDecodeHoldIsSuspendedResumedAndSteppedPerFrame) {
  DecodeHoldByte = 0;
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kSuspendAt)), 0u);
  EXPECT_EQ(DecodeHoldByte.Get(), 100);
  // Resuming goes straight back to 0 without passing through the steps 1 to 10, and it asks for
  // one trim.
  Call<Cdecl, void()>(kResumeAt);
  EXPECT_EQ(DecodeHoldByte.Get(), 0);
  EXPECT_EQ(fakes.trims, 1);
  struct Case {
    uint8_t before, after;
  };
  // Only 1 to 9 advance. 0, 10 and the suspended value 100 stay put, so stepping once a frame
  // neither starts a hold nor ends a suspension.
  const Case cases[] = {{0, 0}, {1, 2}, {9, 10}, {10, 10}, {100, 100}};
  for (const Case& k : cases) {
    DecodeHoldByte = k.before;
    EXPECT_EQ((Call<Cdecl, uint8_t()>(kStepHoldAt)), k.after) << int(k.before);
    EXPECT_EQ(DecodeHoldByte.Get(), k.after);
  }
}

// A picture item of the player's disc: its 64-byte record (the size, the flags, the data
// offset), then `bytes` bytes of data.
std::vector<uint8_t> PictureFile(int16_t width, int16_t height, uint16_t flags, uint32_t offset, size_t bytes) {
  std::vector<uint8_t> b(64 + bytes, 0);
  const TextureRecord r{width, height, flags, 0, offset, 0, 0, 0, {}, {}};
  std::memcpy(b.data(), &r, sizeof r);
  // Fills the data with a varying pattern. Tests that need run headers in it write them over the
  // pattern.
  for (size_t i = 64; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

// A damaged picture of the player's disc is prepared as the title has it, and named in the
// log with its pack and what is wrong with it, once.
TEST_F(TextureCacheTest, ADamagedPictureIsNamedWithItsPackOnce) {
  constexpr uint16_t kRaw = kTextureOwnsObjects | kTextureKeepsColours;
  std::vector<uint8_t> runs = PictureFile(32, 16, kTextureHasPointers, 64, 16);
  // The tables' pointer, then a run of two pointers; the end of the runs is not in the item
  // (it is planted right behind it).
  runs[68] = 0, runs[69] = 0, runs[70] = 1, runs[71] = 0;
  std::vector<uint8_t> cut = PictureFile(4, 4, kRaw, 64, 0);
  // Shorter than the 64 bytes of the record itself, so there is not even a whole header to judge.
  cut.resize(40);
  // The raw cases need 1024 bytes of palette and 4 * 4 of texels, 1040 in all. One file is 6 bytes
  // short of that; another has enough bytes, but its offset read as a signed number is -256,
  // before the start of the item.
  const struct {
    const char* item;
    std::vector<uint8_t> file;
    const char* says;
  } cases[] = {
      {"dmg_cut.tex", cut,
       "its texture record at +0 runs past its 40 bytes"},
      {"dmg_size.tex", PictureFile(0, 4, kRaw, 64, 1024), "its texture record at +0 gives a size of 0x4"},
      {"dmg_texels.tex", PictureFile(4, 4, kRaw, 64, 1034),
       "the palette and texels of its 4x4 texture take 1040 bytes from +64, outside its 1098 bytes"},
      {"dmg_offset.tex", PictureFile(4, 4, kRaw, 0xFFFFFF00u, 1040),
       "the palette and texels of its 4x4 texture take 1040 bytes from -256, outside its 1104 bytes"},
      {"dmg_runs.tex", runs, "the relocation runs of its texture record at +0 pass its 80 bytes"},
  };
  for (const auto& k : cases) {
    const uint32_t at = testing_packs::PlantPendingItem(*this, "pictures_pack", k.item, k.file);
    // Copied before the preparation, which overwrites the data word; the check below needs the
    // offset as it was in the file.
    const TextureRecord planted = memory::Ref<TextureRecord>(at);
    for (int round = 0; round < 2; ++round) {
      // The first round rewrites the record, so the file is planted afresh for the second. The log
      // must still show one line, which proves that the report is remembered outside the record.
      PlantBytes(at, k.file);
      // These bytes lie outside the item, yet the relocation still reads on into them. The 0xFF
      // ends its walk there, so the damaged runs case stops at a known place.
      PlantBytes(at + uint32_t(k.file.size()), {0xFF, 0xFF, 0xFF, 0xFF});
      // Takes away the prepared mark. With -1 left in place the second round would return at once
      // and prove nothing about the single report.
      memory::Ref<TextureRecord>(at).lastUse = 0;
      Prepare(at);
      // The title's preparation is done all the same: the record is marked prepared, its
      // data word the data's address or the texture made for it.
      EXPECT_EQ(memory::Ref<TextureRecord>(at).lastUse, -1) << k.item;
      if (!(planted.flags & kTextureOwnsObjects)) EXPECT_EQ(memory::Ref<TextureRecord>(at).data, at + planted.data);
    }
    EXPECT_EQ(testing_packs::LinesEndingWith(*this, std::string("error: textures: the picture ") + k.item +
                                                        " of pack pictures_pack is damaged: " + k.says + "\n"),
              1)
        << k.item;
  }
  // A sound picture says nothing, nor does a sound one of relocation runs: the tables' pointer,
  // a run of rows 2 to 3 of column 0 (two pointers) and the end, all within its 84 bytes.
  const uint32_t at = testing_packs::PlantPendingItem(*this, "pictures_pack", "sound.tex", PictureFile(4, 4, kRaw, 64, 1040));
  EXPECT_EQ(Prepare(at), 1u);
  // 20 bytes hold the whole walk: 4 for the tables' pointer, 4 for the run header, 8 for two
  // pointers and 4 for the end word at +80.
  std::vector<uint8_t> good = PictureFile(32, 16, kTextureHasPointers, 64, 20);
  good[68] = 0, good[69] = 2, good[70] = 0, good[71] = 3;
  good[80] = 0xFF;
  const uint32_t pointers = testing_packs::PlantPendingItem(*this, "pictures_pack", "sound_runs.tex", good);
  Prepare(pointers);
  for (const std::string& l : LogLines()) {
    EXPECT_EQ(l.find("sound.tex"), std::string::npos) << l;
    EXPECT_EQ(l.find("sound_runs.tex"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace scene::cache_test
