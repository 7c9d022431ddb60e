// Entry points the title's image does not bind, called through host-callback addresses so
// that their stdcall conventions are checked as if the title had bound them.
#include "host/audio/sound_test.h"
#include "host/kernel/allocators.h"

namespace dsound {
namespace {

// Each pair of function and convention is its own instantiation with its own static, so a function
// is registered once, on the first call, and later calls return that same address. The name passed
// by that first call is the one that is registered.
template <auto Fn, class Conv = guest::Stdcall>
uint32_t Bound(const char* name) {
  static const uint32_t address = dispatch::RegisterHostCallback(&guest::Thunk<Fn, Conv>, name);
  return address;
}

// One of the bits in kHeadroomFlags of voice.cpp, for which FactoryHeadroom returns 1.0, so
// expected mixer output needs no factor of 0.5011872.
constexpr uint32_t kUnwiredNoHeadroom = 0x2000;

class UnwiredTest : public SoundTest {
 protected:
  // An effects image: k extra words, then the count, the header word and 32-byte records
  // of four (unused, size) pairs.
  std::vector<uint8_t> EffectsImage(uint32_t k1, uint32_t k2, uint32_t count, uint32_t header,
                                    const std::vector<std::array<uint32_t, 4>>& sizes) {
    // The extra words come ahead of the count, so everything from the count on moves by 4 * k
    // bytes. With k1 = 1 and k2 = 2, the count sits at 2084, the header word at 2088 and the first
    // record at 2092; two records make 2156 bytes.
    uint32_t k = k1 + k2;
    std::vector<uint8_t> image(2080 + 4 * k + 32 * sizes.size(), 0);
    auto put = [&](size_t at, uint32_t v) {
      for (int b = 0; b < 4; ++b) image[at + b] = uint8_t(v >> (8 * b));
    };
    put(2052, k1);
    put(2060, k2);
    put(2072 + 4 * k, count);
    put(2076 + 4 * k, header);
    // Only the second word of each pair is written, at 4, 12, 20 and 28 within the record; the
    // first words stay zero. The count is a separate argument, so the caller keeps it in step with
    // the number of rows.
    for (size_t i = 0; i < sizes.size(); ++i)
      for (size_t j = 0; j < 4; ++j) put(2080 + 4 * k + 32 * i + 4 + 8 * j, sizes[i][j]);
    return image;
  }
  // Runs the loader on a guest copy of the image and returns what it stored through its out
  // pointer, the address of the descriptor it built.
  uint32_t FromMemory(const std::vector<uint8_t>& image) {
    uint32_t at = Alloc(uint32_t(image.size()) + 4);
    PlantBytes(at, image);
    uint32_t out = Alloc(4);
    EXPECT_EQ((Call<S, U(U, U, U, U, U)>(Bound<&LoadEffectsImageFromMemory>("from memory"), 0, at,
                                         uint32_t(image.size()), 0, out)),
              kOk);
    return memory::Load32(out);
  }
};

TEST_F(UnwiredTest, EffectsImageDescriptorsGiveTheAnnouncedMemory) {
  // Too short for a count: 0 effects, one empty entry's worth of descriptor.
  uint32_t empty = FromMemory(std::vector<uint8_t>(2075, 0));
  // With no extra words the count occupies bytes 2072 to 2075, so an image of 2075 bytes is one
  // byte short of holding it. The loader still succeeds and hands back a descriptor.
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(memory::Load32(empty), 0u);
  EXPECT_EQ(memory::PoolAllocationSize(empty), 48u);  // 40 bytes in 16-byte granules
  EXPECT_TRUE(LogContains("dsound: effects image from memory, 0 effects"));

  auto image = EffectsImage(1, 2, 2, 0xC0FFEE, {{10, 100, 0, 64}, {65, 1, 2, 3}});
  uint32_t d = FromMemory(image);
  EXPECT_EQ(memory::Load32(d + 0), 2u);
  EXPECT_EQ(memory::Load32(d + 4), 0xC0FFEEu);
  // Descriptor entries start at 8 and hold four (address, size) pairs, so segment j of effect e
  // has its address at 8 + 32 * e + 8 * j and its size one word later. The 65 read below is effect
  // 1, segment 0, at offset 44.
  uint32_t first = memory::Load32(d + 8);
  EXPECT_EQ(memory::Load32(d + 12), 10u);  // the announced size is kept
  uint32_t second = memory::Load32(d + 16);
  EXPECT_EQ(memory::Load32(d + 20), 100u);
  EXPECT_EQ(memory::Load32(d + 8 + 32 + 4), 65u);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // A segment of 10 bytes gets 64, zero-filled.
  EXPECT_EQ(memory::PoolAllocationSize(first), 64u);
  // 100 bytes round up to the next 16-byte granule, 112.
  EXPECT_EQ(memory::PoolAllocationSize(second), 112u);
  for (uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(memory::Load32(first + i), 0u);

  auto many = EffectsImage(0, 0, 100, 0, std::vector<std::array<uint32_t, 4>>(100, {1, 1, 1, 1}));
  uint32_t capped = FromMemory(many);
  EXPECT_EQ(memory::Load32(capped), 64u);
  // Entry 63 is the last one under the cap; its address, at offset 2024, must be filled in too.
  EXPECT_NE(memory::Load32(capped + 8 + 32 * 63), 0u);
  EXPECT_TRUE(LogContains("dsound: effects image from memory, 64 effects"));
}

TEST_F(UnwiredTest, EffectsImagesLoadFromFilesOrFromTheTitlesSections) {
  auto image = EffectsImage(0, 0, 1, 7, {{16, 16, 16, 16}});
  std::string asked;
  // The reader captures locals by reference and stays installed after this statement, so it is
  // replaced and finally removed before the test returns.
  SetFileReaderForTesting([&](const std::string& path, std::vector<uint8_t>& bytes) {
    asked = path;
    bytes = image;
    return true;
  });
  uint32_t name = AllocString("d:\\media\\effects.bin");
  uint32_t out = Alloc(4);
  using Load = U(U, U, U, U);
  EXPECT_EQ((Call<S, Load>(Bound<&LoadEffectsImage>("load"), name, 0, 0, out)), kOk);
  EXPECT_EQ(asked, "d:\\media\\effects.bin");
  EXPECT_EQ(memory::Load32(memory::Load32(out) + 4), 7u);

  // Flag bit 0: the loaded bytes of the sections of that name, in section order.
  uint32_t sectionA = Alloc(2048), sectionB = Alloc(uint32_t(image.size()));
  PlantBytes(sectionA, std::vector<uint8_t>(image.begin(), image.begin() + 2048));
  PlantBytes(sectionB, std::vector<uint8_t>(image.begin() + 2048, image.end()));
  auto title = std::make_shared<boot::XbeImage>();
  title->sections = {{"DSPIMAGE", 0, sectionA, 2048, 0, 0},
                     {".text", 0, 0x11000, 0x1000, 0, 0},
                     {"DSPIMAGE", 0, sectionB, uint32_t(image.size() - 2048), 0, 0}};
  // The hook keeps the bare pointer without owning the image, so it is cleared again while title
  // is still alive.
  SetTitleImageForTesting(title.get());
  uint32_t section = AllocString("DSPIMAGE");
  EXPECT_EQ((Call<S, Load>(Bound<&LoadEffectsImage>("load"), section, 0, 1, out)), kOk);
  EXPECT_EQ(memory::Load32(memory::Load32(out)), 1u);
  EXPECT_EQ(memory::Load32(memory::Load32(out) + 4), 7u);
  SetTitleImageForTesting(nullptr);

  // A failed read parses as an empty image.
  SetFileReaderForTesting([](const std::string&, std::vector<uint8_t>& bytes) {
    // ReadGuestFile drops these three bytes when the reader returns false, so the loader gets an
    // image of length zero.
    bytes = {1, 2, 3};
    return false;
  });
  EXPECT_EQ((Call<S, Load>(Bound<&LoadEffectsImage>("load"), name, 0, 0, out)), kOk);
  EXPECT_EQ(memory::Load32(memory::Load32(out)), 0u);
  SetFileReaderForTesting(nullptr);
}

TEST_F(UnwiredTest, PlayRegionMustFitTheData) {
  uint32_t b = Buffer(0, 1000, Pcm16(1, 48000));
  Voice& v = V(b);
  using Region = U(U, U, U);
  uint32_t at = Bound<&SetPlayRegion>("play region");
  // The region ends at 100 + 200 = 300, inside the 1000 bytes of data, and the loop length follows
  // it.
  EXPECT_EQ((Call<S, Region>(at, b, 100, 200)), kOk);
  EXPECT_EQ(v.playStart, 100u);
  EXPECT_EQ(v.playLength, 200u);
  EXPECT_EQ(v.loopLength, 200u);
  // Stale values for the position, the decode cache key and the loop start, so that the next call
  // has to reset them itself.
  v.position = 9.0;
  v.decodedBlockKey = 3;
  v.loopStart = 4;
  EXPECT_EQ((Call<S, Region>(at, b, 0, 0)), kOk);  // the whole data, rewound
  EXPECT_EQ(v.playStart, 0u);
  EXPECT_EQ(v.playLength, 1000u);
  EXPECT_EQ(v.loopStart, 0u);
  EXPECT_EQ(v.position, 0.0);
  EXPECT_EQ(v.decodedBlockKey, -1);
  // A start of 1001 lies beyond the data. Below, 900 + 101 = 1001 passes the end by a single byte,
  // and an object that names no voice gives kFail rather than kInvalidCall.
  EXPECT_EQ((Call<S, Region>(at, b, 1001, 0)), kInvalidCall);
  EXPECT_EQ((Call<S, Region>(at, b, 900, 101)), kInvalidCall);
  EXPECT_EQ((Call<S, Region>(at, 0x999, 0, 0)), kFail);
}

TEST_F(UnwiredTest, ListenerAndDistanceCurveShapeThreeDVoices) {
  uint32_t b = Buffer(0x10 | kUnwiredNoHeadroom, 0, Pcm16(1, 48000));
  // The samples are all 16384, or 0.5 once divided by 32768, so the expected output does not
  // depend on which frame is mixed.
  uint32_t samples = Samples16({16384, 16384, 16384, 16384});
  Call<S, U(U, U, U)>(kSetBufferDataAt, b, samples, 8);
  Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 1);
  EXPECT_EQ((Call<S, U(U, float, float, float, U)>(Bound<&SetSourcePosition>("position"), b, 0.0f,
                                                   0.0f, 3.0f, 0)),
            kOk);
  EXPECT_EQ((Call<S, U(U, float, U)>(Bound<&SetMinDistance>("min"), b, 1.0f, 0)), kOk);
  EXPECT_EQ((Call<S, U(U, float, U)>(Bound<&SetMaxDistance>("max"), b, 5.0f, 0)), kOk);
  uint32_t curve = Alloc(400);
  for (uint32_t i = 0; i < 100; ++i) PlantF32(curve + 4 * i, i == 0 ? 0.5f : 0.25f);
  using Curve = U(U, U, U, U);
  EXPECT_EQ((Call<S, Curve>(Bound<&SetDistanceCurve>("curve"), b, curve, 100, 0)), kOk);
  // The title offers 100 points and kMaxDistanceCurve limits the stored curve to 64. The next call
  // replaces it with two points, 0.5 and 0.25.
  EXPECT_EQ(V(b).distanceCurve.size(), 64u);
  EXPECT_EQ((Call<S, Curve>(Bound<&SetDistanceCurve>("curve"), b, curve, 2, 0)), kOk);
  // d = 3 on a curve of two points from 1 to 5: u = 1, point 1 against point 0: 0.5.
  auto out = MixFrames(1);
  // The sample value 0.5 times the curve's ratio 0.25 / 0.5 gives 0.25, equal on both sides
  // because the source is straight ahead.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  // Facing along x with y up, the source straight ahead of the old front lies to the left.
  using Orientation = U(U, float, float, float, float, float, float, U);
  EXPECT_EQ((Call<S, Orientation>(Bound<&SetListenerOrientation>("orientation"), 0, 1.0f, 0.0f,
                                  0.0f, 0.0f, 1.0f, 0.0f, 0)),
            kOk);
  out = MixFrames(1);
  // The distance is still 3, so the left output keeps 0.25 and only the right one drops to zero.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[1], 0.0f);
  // Moving the listener onto the source: inside the minimum distance, no pan.
  EXPECT_EQ((Call<S, U(U, float, float, float, U)>(Bound<&SetListenerPosition>("listener"), 0, 0.0f,
                                                   0.0f, 3.0f, 0)),
            kOk);
  out = MixFrames(1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  // A curve address of 0 removes the curve, even with a count of 5.
  EXPECT_EQ((Call<S, Curve>(Bound<&SetDistanceCurve>("curve"), b, 0, 5, 0)), kOk);
  EXPECT_TRUE(V(b).distanceCurve.empty());
}

TEST_F(UnwiredTest, FormatChangesResetFrequencyAndFlushStreams) {
  uint32_t b = Buffer(0, 0, Pcm16(1, 48000));
  // Leftovers of the old format: the change has to clear the frequency and forget the cached
  // block, whose frames were decoded for the old layout.
  V(b).frequency = 1234;
  V(b).decodedBlockKey = 8;
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetBufferFormat>("format"), b, Adpcm(2, 22050))), kOk);
  EXPECT_EQ(V(b).formatTag, kFormatAdpcm);
  EXPECT_EQ(V(b).channels, 2);
  EXPECT_EQ(V(b).frequency, 0u);
  EXPECT_EQ(V(b).decodedBlockKey, -1);
  // A null format succeeds and leaves the current one in place.
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetBufferFormat>("format"), b, 0)), kOk);
  EXPECT_EQ(V(b).formatTag, kFormatAdpcm);

  uint32_t s = Stream(0, 2, Pcm16(1, 48000));
  auto p = Packet(Alloc(64), 64);
  Submit(s, p);
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetStreamFormat>("stream format"), s, Pcm16(2, 44100))), kOk);
  // The queued packet is completed with kAbort and the stream is no longer started, so data queued
  // in the old format is not read as the new one.
  EXPECT_EQ(memory::Load32(p.status), kAbort);
  EXPECT_EQ(V(s).channels, 2);
  EXPECT_EQ(V(s).started, 0);
}

TEST_F(UnwiredTest, StreamPauseAndFlushForms) {
  uint32_t s = Stream(0, 2, Pcm16(1, 48000));
  using Pause = U(U, U);
  uint32_t pause = Bound<&PauseStream>("pause");
  EXPECT_EQ((Call<S, Pause>(pause, s, 1)), kOk);
  EXPECT_EQ(V(s).paused, 1);
  // Mode 2 trades paused for held, and 7, which is neither 1 nor 2, clears both. The OR below is
  // zero only when both flags are.
  EXPECT_EQ((Call<S, Pause>(pause, s, 2)), kOk);
  EXPECT_EQ(V(s).paused, 0);
  EXPECT_EQ(V(s).held, 1);
  EXPECT_EQ((Call<S, Pause>(pause, s, 7)), kOk);
  EXPECT_EQ(V(s).paused | V(s).held, 0);

  using Flush = U(U, U, U, U);
  uint32_t flush = Bound<&FlushStreamVariant>("flush");
  V(s).held = 1;
  EXPECT_EQ((Call<S, Flush>(flush, s, 0, 0, 1)), kOk);  // flags set, not started: nothing
  EXPECT_EQ(V(s).held, 1);
  EXPECT_EQ((Call<S, Flush>(flush, s, 0, 0, 0)), kOk);
  EXPECT_EQ(V(s).held, 0);
  auto p = Packet(Alloc(64), 64);
  Submit(s, p);
  EXPECT_EQ((Call<S, Flush>(flush, s, 0, 0, 1)), kOk);  // started: flushed
  EXPECT_EQ(memory::Load32(p.status), kAbort);
  EXPECT_EQ((Call<S, Flush>(flush, 0x4444, 0, 0, 0)), kFail);

  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetStreamHeadroom>("headroom"), s, 600)), kOk);
  // Headroom is an attenuation: 600 hundredths of a decibel give 10^(-600 / 2000) = 0.501187.
  EXPECT_NEAR(V(s).headroomGain, 0.501187f, 1e-6);
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetStreamMixBins>("bins"), s, MixBins({{3, -5}}))), kOk);
  EXPECT_EQ(V(s).binCount, 1);
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&SetStreamMixBinVolumes>("volumes"), s, MixBins({{4, -6}}))), kOk);
  // Volumes are indexed by bin number, not by position in the list.
  EXPECT_EQ(V(s).binVolumes[4], -6);
  EXPECT_EQ((Call<S, U(U, float, U)>(Bound<&SetStreamMaxDistance>("max"), s, 9.0f, 0)), kOk);
  EXPECT_EQ(V(s).maxDistance, 9.0f);
}

TEST_F(UnwiredTest, HeldVoicesStartTogetherAndStopsAndStubsAnswer) {
  uint32_t a = Buffer(0, 64, Pcm16(1, 48000));
  uint32_t b = Buffer(0, 64, Pcm16(1, 48000));
  Call<S, U(U, U, U, U)>(kPlayAt, a, 0, 0, 4);
  Call<S, U(U, U, U, U)>(kPlayAt, b, 0, 0, 4);
  // One call, which names neither buffer, has to clear the held flag of both.
  EXPECT_EQ((Call<S, U(U)>(Bound<&StartHeldVoices>("held"), 0)), kOk);
  EXPECT_EQ(V(a).held | V(b).held, 0);
  EXPECT_EQ((Call<S, U(U, U, U, U)>(Bound<&StopBufferVariant>("stop"), a, 0, 0, 0)), kOk);
  EXPECT_EQ(V(a).playing, 0);

  uint32_t out = Alloc(4);
  uint32_t description = Alloc(20);
  // The word at offset 8 of the description is the buffer size, checked below as dataSize.
  PlantU32(description + 8, 32);
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&CreateBufferGlobal>("global"), description, out)), kOk);
  EXPECT_EQ(V(memory::Load32(out)).dataSize, 32u);

  uint32_t block = Alloc(128);
  PlantBytes(block, std::vector<uint8_t>(128, 0xAB));
  EXPECT_EQ((Call<S, U(U, U, U, U, U)>(Bound<&ClearEffectData>("clear"), 0, 0, 0, block, 10)), kOk);
  // The 0xAB fill shows where clearing stops: byte 9 is the last of the 10 requested, byte 10 is
  // untouched. ClearDeviceInfo below takes no size and clears 64 bytes, so byte 64 keeps its fill.
  EXPECT_EQ(memory::Load8(block + 9), 0);
  EXPECT_EQ(memory::Load8(block + 10), 0xAB);
  EXPECT_EQ((Call<S, U(U, U, U)>(Bound<&ClearDeviceInfo>("info"), 0, block, 0)), kOk);
  EXPECT_EQ(memory::Load32(block + 60), 0u);
  EXPECT_EQ(memory::Load8(block + 64), 0xAB);
  PlantU32(out, 5);
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&ZeroOutput>("zero"), 0, out)), kOk);
  EXPECT_EQ(memory::Load32(out), 0u);

  // Accepting stubs pop exactly their arguments.
  EXPECT_EQ((Call<S, U(U, U, U, U, U, U)>(Bound<&AcceptCall<6>, guest::Raw>("accept 6"), 1, 2, 3, 4,
                                          5, 6)),
            kOk);
  EXPECT_EQ((Call<S, U()>(Bound<&AcceptCall<0>, guest::Raw>("accept 0"))), kOk);
  EXPECT_EQ((Call<S, U(U, U, U)>(Bound<&AcceptBufferMethod<3>, guest::Raw>("buffer 3"), a, 0, 0)), kOk);
  // The template argument counts the words pushed, object included. An object without a voice
  // gives kFail, and its two words still have to be popped.
  EXPECT_EQ((Call<S, U(U, U)>(Bound<&AcceptBufferMethod<2>, guest::Raw>("buffer 2"), 0x77, 0)), kFail);
  uint32_t s = Stream(0, 1, 0);
  EXPECT_EQ((Call<S, U(U, U, U, U, U)>(Bound<&AcceptStreamMethod<5>, guest::Raw>("stream 5"), s, 0, 0,
                                       0, 0)),
            kOk);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace dsound
