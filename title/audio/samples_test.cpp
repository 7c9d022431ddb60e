/*
 * Checks registration, lookup, removal and the level and pitch conversions of the sound bank's
 * samples, mostly by calling the routines at their guest addresses. Wave builds a header in guest
 * memory, Register passes it on with a fresh name, and the tests read the sample table, data table
 * and header back by byte offset. Those offsets rest on a 16-byte table entry with the level at
 * +12 and the loop flag at +13. The last test plants items as pack contents and compares the log.
 */
#include "title/audio/samples.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/voices.h"
#include "title/core/packs.h"
#include "title/core/test_packs.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;

constexpr uint32_t kRegisterAt = 0x6C318;
constexpr uint32_t kRemoveAt = 0x6C2A8;
constexpr uint32_t kRaiseAt = 0x6AEE9;
constexpr uint32_t kMemoryFreeAt = 0x6AF0E;
constexpr uint32_t kFindAt = 0x6C269;
constexpr uint32_t kDuplicateCheckAt = dispatch::TitleEntry(13, 0x901);
constexpr uint32_t kRemovalAt = dispatch::TitleEntry(13, 0x902);
constexpr uint32_t kSlotLevelsAt = dispatch::TitleEntry(13, 0x903);
constexpr uint32_t kSetMixBinsAt = 0x191EE2;

class SamplesTest : public testing_guest::GuestTest {
 protected:
  // A wave item: Xbox ADPCM unless told otherwise.
  uint32_t Wave(uint32_t rate, uint32_t perSecond, uint32_t dataSize, uint16_t tag = 0x0069) {
    // Room for the 48-byte header and 16 more; registration stores the address of the data at +48
    // but does not read it.
    uint32_t h = Alloc(64);
    // Registration replaces this word with the index, so a surviving RIFF shows an untouched
    // header.
    PlantBytes(h, {'R', 'I', 'F', 'F'});
    PlantU16(h + 20, tag);
    PlantU32(h + 24, rate);
    PlantU32(h + 28, perSecond);
    PlantU32(h + 44, dataSize);
    return h;
  }
  // Each call gets its own string, because registration rewrites the ending in place and keeps the
  // address. The names vector lets a test read the rewritten text.
  int32_t Register(const std::string& name, uint32_t header, uint32_t skip = 0, uint32_t size = 0x1000) {
    uint32_t n = AllocString(name);
    names.push_back(n);
    return Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kRegisterAt, n, header, skip, size);
  }
  // The lookup does not adjust the ending, so the name must already carry the extension that
  // registration gives.
  uint32_t Find(const std::string& name) { return Call<Cdecl, uint32_t(uint32_t)>(kFindAt, AllocString(name)); }
  uint32_t DataOf(uint32_t i) { return memory::Load32(kSampleData + 4 * i); }
  std::vector<uint32_t> names;
};

TEST_F(SamplesTest, RegistrationRewritesTheHeader) {
  uint32_t h = Wave(22050, 11025, 44100);
  EXPECT_EQ(Register("boom.xxx", h), 0);
  EXPECT_EQ(memory::Load32(h), 0u);
  // 44100 bytes at 11025 a second last 4 seconds.
  EXPECT_EQ(memory::LoadF32(h + 4), 4.0f);
  EXPECT_EQ(memory::Load32(h + 12), 44100u);
  EXPECT_EQ(memory::Load32(h + 16), 22050u);
  EXPECT_EQ(DataOf(0), h + 48);
  EXPECT_EQ(memory::ReadGuestCString(names[0], 64), std::string("boom") + memory::ReadGuestCString(kSampleExtension, 64));
  EXPECT_EQ(memory::Load8(kSoundSamples + 13), 0u);
  // The loop marker in the name makes it loop; a second sample takes index 1.
  uint32_t loop = Wave(48000, 24000, 100);
  EXPECT_EQ(Register("x" + memory::ReadGuestCString(kSampleLoopMarker, 64) + ".xxx", loop), 0);
  EXPECT_EQ(memory::Load32(loop), 1u);
  // The second entry starts at 16, with its loop flag 13 bytes in.
  EXPECT_EQ(memory::Load8(kSoundSamples + 16 + 13), 1u);
  EXPECT_EQ(SampleCount.Get(), 2u);
}

// A registered sample is found again by its extension: the ending registration gives its entry,
// the sound records' lookup and the sample kind of the pack items all name the one extension.
TEST_F(SamplesTest, TheSampleEndingTheRecordLookupAndThePackKindShareTheExtension) {
  const std::string extension = memory::ReadGuestCString(kSoundRecordExtension, 16);
  EXPECT_EQ(extension, core::kSampleItemExtension);
  EXPECT_EQ(memory::ReadGuestCString(kSampleExtension, 16), "." + extension);
  EXPECT_EQ(memory::ReadGuestCString(core::PackItemExtension(core::kKindSound), 16), extension);
}

TEST_F(SamplesTest, RefusedRegistrations) {
  EXPECT_EQ(Register("a.xxx", Wave(48000, 24000, 100), 1), -1);               // skip
  EXPECT_EQ(Register("b.xxx", Wave(48000, 24000, 100, 0x0001)), -1);          // not Xbox ADPCM
  // The b.xxx above was refused and did not enter the table, so this one is no duplicate.
  EXPECT_EQ(Register("b.xxx", Wave(48000, 24000, 100, 0x0169)), 0);           // low byte decides
  EXPECT_EQ(Register("B.xxx", Wave(48000, 24000, 100)), -1);                  // duplicate, any case
  EXPECT_EQ(SampleCount.Get(), 1u);
  Call<Cdecl, void(uint32_t)>(kDuplicateCheckAt, 0u);
  uint32_t later = Wave(48000, 24000, 100);
  EXPECT_EQ(Register("B.xxx", later), 0);
  // Both entries now match; the search runs from the newest down and finds this one.
  EXPECT_EQ(Find("b.wav"), later);
}

TEST_F(SamplesTest, TheBudgetAndTheTableAreBounded) {
  EXPECT_EQ(Register("a.xxx", Wave(48000, 24000, 100), 0, 0x200000), 0);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kMemoryFreeAt)), 0x10000);
  // Reaching 0x210000 exactly: kept, silent, reported.
  EXPECT_EQ(Register("b.xxx", Wave(48000, 24000, 100), 0, 0x10000), -1);
  EXPECT_EQ(DataOf(1), 0u);
  EXPECT_EQ(SampleCount.Get(), 2u);
  EXPECT_EQ((Call<Cdecl, int32_t()>(kMemoryFreeAt)), 0);
  // The table holds 384; the 385th is refused.
  Call<Cdecl, void(uint32_t)>(kDuplicateCheckAt, 0u);
  // The budget is already used up, so these calls return -1 although the samples are stored. The
  // count is checked instead; a size of 0 keeps the byte total where it is.
  for (uint32_t i = 2; i < kSampleCapacity; ++i) Register("c.xxx", Wave(48000, 24000, 100), 0, 0);
  EXPECT_EQ(SampleCount.Get(), kSampleCapacity);
  uint32_t extra = Wave(48000, 24000, 100);
  // Here the same -1 means a refusal, which the unchanged count and header confirm.
  EXPECT_EQ(Register("d.xxx", extra, 0, 0), -1);
  EXPECT_EQ(SampleCount.Get(), kSampleCapacity);
  EXPECT_EQ(memory::Load32(extra), 0x46464952u);  // untouched "RIFF"
}

TEST_F(SamplesTest, RemovingRenumbersTheLaterSamples) {
  uint32_t h[3] = {Wave(48000, 24000, 100), Wave(48000, 24000, 100), Wave(48000, 24000, 100)};
  Register("a.xxx", h[0], 0, 10);
  Register("b.xxx", h[1], 0, 20);
  Register("c.xxx", h[2], 0, 30);
  Call<Cdecl, void(uint32_t)>(kRemoveAt, h[0]);
  EXPECT_EQ(SampleCount.Get(), 3u);  // removal is off until the pack loader enables it
  Call<Cdecl, void(uint32_t)>(kRemovalAt, 1u);
  Call<Cdecl, void(uint32_t)>(kRemoveAt, h[0]);
  EXPECT_EQ(SampleCount.Get(), 2u);
  // The first words drop from 1 and 2 to 0 and 1, matching the new table positions, and 10 + 20 +
  // 30 - 10 leaves 50 bytes.
  EXPECT_EQ(memory::Load32(h[1]), 0u);
  EXPECT_EQ(memory::Load32(h[2]), 1u);
  EXPECT_EQ(DataOf(0), h[1] + 48);
  EXPECT_EQ(SampleBytesHeld.Get(), 50u);
  EXPECT_EQ(Find("a.wav"), 0u);
  EXPECT_EQ(Find("C.WAV"), h[2]);
}

TEST_F(SamplesTest, LevelsOnlyRise) {
  Register("a.xxx", Wave(48000, 24000, 100));
  Register("b.xxx", Wave(48000, 24000, 100));
  // Puts the second sample at 5, above the 3 asked for below, while the first is still at 0.
  memory::Store8(kSoundSamples + 16 + 12, 5);
  Call<Cdecl, void(int32_t)>(kRaiseAt, 3);
  EXPECT_EQ(int8_t(memory::Load8(kSoundSamples + 12)), 3);
  EXPECT_EQ(int8_t(memory::Load8(kSoundSamples + 16 + 12)), 5);
}

TEST_F(SamplesTest, SlotLevelsGoToTheTwoFrontBins) {
  SoundVolumeSetting = 1.0f;  // the options' full volume
  std::vector<int32_t> bins;
  uint32_t buffer = 0;
  // Copies the pairs out during the call, since the block lies in a stack frame of SetSlotLevels.
  // Each pair is 8 bytes, bin then level.
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(kSetMixBinsAt, [&](uint32_t b, uint32_t mix) {
    buffer = b;
    uint32_t count = memory::Load32(mix), pairs = memory::Load32(mix + 4);
    for (uint32_t i = 0; i < count; ++i) {
      bins.push_back(int32_t(memory::Load32(pairs + 8 * i)));
      bins.push_back(int32_t(memory::Load32(pairs + 8 * i + 4)));
    }
    return 0u;
  });
  memory::Store32(kSoundBuffers + 4 * 7, 0xB0F);
  // Clearing the precision field of 0x027F selects 24-bit x87 results instead of 53-bit.
  fpu::ScopedControlWord main(0x027F & ~fpu::kPrecisionMask);
  Call<Cdecl, void(uint32_t, float, float)>(kSlotLevelsAt, 7u, 0.0f, 1.0f);
  EXPECT_EQ(buffer, 0xB0Fu);
  // Left gain 0 gives -4900 in bin 0, and right gain 1 gives 0 in bin 1.
  EXPECT_EQ(bins, (std::vector<int32_t>{0, -4900, 1, 0}));
}

TEST_F(SamplesTest, LevelsAndPitches) {
  fpu::ScopedControlWord main(0x027F & ~fpu::kPrecisionMask);
  struct Level { float gain; int32_t level; };
  // Gain 2 would be +602 and 1e-6 would be -12000; they are pulled to the limits of 0 and -10000.
  for (Level l : {Level{0.0f, -4900}, Level{1.0f, 0}, Level{2.0f, 0}, Level{0.1f, -2000},
                  Level{1e-6f, -10000}})
    EXPECT_EQ(SampleLevel(c, l.gain), l.level) << l.gain;
  struct Pitch { float factor; uint32_t rate; int32_t pitch; };
  // Factor 8 is three octaves, 12288 units, and stops at 8191; 24000 is one octave below 48000.
  for (Pitch p : {Pitch{8.0f, 48000, 8191}, Pitch{1.0f, 24000, -4096}, Pitch{1.0f, 48000, 0},
                  Pitch{2.0f, 48000, 4096}})
    EXPECT_EQ(SamplePitch(c, p.factor, p.rate), p.pitch) << p.factor << " @ " << p.rate;
}

// A sample of the player's disc that the title refuses, or keeps though it is damaged, is
// named in the log with its pack and what is wrong with it, once; the title's answer stays
// its own.
TEST_F(SamplesTest, ADamagedSampleIsNamedWithItsPackOnce) {
  auto wave = [](uint16_t tag, uint32_t perSecond, size_t size) {
    std::vector<uint8_t> b(size, 0x5A);
    const uint8_t head[] = {'R', 'I', 'F', 'F'};
    std::memcpy(b.data(), head, 4);
    std::memcpy(b.data() + 20, &tag, 2);
    const uint32_t rate = 22050, dataSize = 300;
    std::memcpy(b.data() + 24, &rate, 4);
    std::memcpy(b.data() + 28, &perSecond, 4);
    // The size field ends at byte 48, so a 40-byte item cannot hold it.
    if (size >= 48) std::memcpy(b.data() + 44, &dataSize, 4);
    return b;
  };
  // The result field is registration's answer: the two wrong formats are refused, while the zero
  // rate and the short item are stored and return 0.
  const struct {
    const char* item;
    std::vector<uint8_t> file;
    int32_t result;
    const char* says;
  } cases[] = {
      {"dmg_tag.wav", wave(0x0001, 11025, 400), -1, "is refused: its format is not Xbox ADPCM (format tag 0x0001)"},
      {"dmg_noise.wav", wave(0x93C4, 11025, 400), -1, "is refused: its format is not Xbox ADPCM (format tag 0x93C4)"},
      {"dmg_rate.wav", wave(0x0069, 0, 400), 0, "is damaged: its rate of bytes a second is 0"},
      {"dmg_cut.wav", wave(0x0069, 11025, 40), 0, "is damaged: it holds 40 bytes, fewer than its 48-byte header"},
  };
  // With the check on, the second round of a stored item would be turned away by its name before
  // reaching the header checks.
  SampleDuplicateCheck = 0;
  for (const auto& k : cases) {
    const uint32_t at = testing_packs::PlantPendingItem(*this, "sounds_pack", k.item, k.file);
    const uint32_t name = core::PendingPackBuffer + 64;
    for (int round = 0; round < 2; ++round) {
      // The first round may have rewritten the header, so the item's bytes are planted afresh.
      PlantBytes(at, k.file);
      const uint32_t count = SampleCount.Get();
      EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kRegisterAt, name, at, 0u,
                                                                               uint32_t(k.file.size()))),
                k.result)
          << k.item;
      EXPECT_EQ(SampleCount.Get(), count + (k.result == 0 ? 1 : 0)) << k.item;
    }
    // One line for two rounds: the repeat must stay silent.
    EXPECT_EQ(testing_packs::LinesEndingWith(*this, std::string("error: sounds: the sample ") + k.item +
                                                        " of pack sounds_pack " + k.says + "\n"),
              1)
        << k.item;
  }
  // A sample skipped as the loader asks, and a sound one, say nothing.
  const uint32_t skipped = testing_packs::PlantPendingItem(*this, "sounds_pack", "skipped.wav", wave(0x0001, 11025, 400));
  // The skip flag returns before the format check, so tag 0x0001 is not reported.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kRegisterAt, core::PendingPackBuffer + 64,
                                                                           skipped, 1u, 400u)),
            -1);
  const uint32_t sound = testing_packs::PlantPendingItem(*this, "sounds_pack", "sound.wav", wave(0x0069, 11025, 400));
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kRegisterAt, core::PendingPackBuffer + 64,
                                                                           sound, 0u, 400u)),
            0);
  for (const std::string& l : LogLines()) {
    EXPECT_EQ(l.find("skipped.wav"), std::string::npos) << l;
    EXPECT_EQ(l.find("sound.wav"), std::string::npos) << l;
  }
}

}  // namespace
}  // namespace audio
