/*
 * Tests the voice routines by calling them at their guest addresses, with the routines they depend
 * on replaced by fakes that record their arguments or write the few fields the voice code reads
 * back. One fixture covers starting, stopping, holding, construction and the start-up tables; a
 * second, built on it, adds fakes for the player update and the buffer levels to test the periodic
 * update. Many expectations rely on voices being handed out from 31 downwards and on sequences
 * counting up from 0 within a test.
 */
#include "title/audio/voices.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/audio/entries.h"
#include "title/audio/samples.h"

namespace audio {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// The trailing At means address here: this one is PlaySound's, and the next, with At twice, is
// PlaySoundAt's.
constexpr uint32_t kPlaySoundAt = 0x6C5E6;
constexpr uint32_t kPlaySoundAtAt = 0x6C759;
constexpr uint32_t kStopSoundAt = 0x6C560;
constexpr uint32_t kHoldSoundAt = 0x6B03D;
constexpr uint32_t kUnpausableAt = dispatch::TitleEntry(13, 0x904);
constexpr uint32_t kPushAt = 0x143F9;
constexpr uint32_t kOverlayStateAt = 0x4617F;
constexpr uint32_t kStopBufferAt = 0x191986;

// Shared set-up for voice tests: it fills the category limits, fakes the calls a start or stop
// makes and collects the stopped buffers in order.
class VoicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    FillSoundCategoryLimits();
    // Stands in for the player's push by writing the two fields the voice code depends on: the
    // track count at +4, which makes the voice busy, and the sound at +8. Without the count, each
    // start would find voice 31 free again.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        kPushAt, [](uint32_t player, uint32_t clip, uint32_t flags, float, float, float, float, float) {
          EXPECT_EQ(flags, 4u);
          memory::Store8(player + 4, 1);
          memory::Store32(player + 8, clip);
          return 1u;
        });
    // The member is read at each call, so a test can raise the overlay between two starts.
    Fake<Cdecl, int32_t()>(kOverlayStateAt, [this]() { return overlay; });
    Fake<Stdcall, uint32_t(uint32_t)>(kStopBufferAt, [this](uint32_t b) {
      stopped.push_back(b);
      return 0u;
    });
    // Each slot gets its own buffer value, so 0xB003 in the stopped list can only mean slot 3.
    for (uint32_t s = 0; s < kSoundBufferSlotCount; ++s) memory::Store32(kSoundBuffers + 4 * s, 0xB000 + s);
  }
  // 64 bytes reach past the category byte at 60 and include the event list word at 56.
  uint32_t Sound(uint8_t category) {
    uint32_t s = Alloc(64);
    memory::Store8(s + kSoundCategoryOffset, category);
    return s;
  }
  // Starts without an emitter, so the voice follows the listener, at volume 0.5.
  int32_t Play(uint32_t sound) {
    return Call<Cdecl, int32_t(uint32_t, uint32_t, float)>(kPlaySoundAt, sound, 0u, 0.5f);
  }
  Ptr<SoundVoice> Voice(uint32_t i) { return kSoundVoices + i * sizeof(SoundVoice); }
  Ptr<SoundBufferSlot> Slot(uint32_t i) { return kSoundBufferSlots + i * sizeof(SoundBufferSlot); }
  int32_t overlay = 0;
  std::vector<uint32_t> stopped;
};

TEST_F(VoicesTest, VoicesAreTakenFromTheTopWithAWrappingSequence) {
  uint32_t s = Sound(0);
  // The scan keeps the last free index, so the first start gets voice 31 and the next 30.
  EXPECT_EQ(Play(s), 0x8000 | 0 << 8 | 31);
  EXPECT_EQ(Play(s), 0x8000 | 1 << 8 | 30);
  EXPECT_EQ(Voice(31)->followsListener, 1u);
  EXPECT_EQ(Voice(31)->volume, 0.5f);
  EXPECT_EQ(Voice(31)->soundPointer, s);
  EXPECT_EQ(Voice(31)->nearDistance, kSoundNearDistance());
  EXPECT_EQ(Voice(31)->farDistance, kSoundFarDistance());
  // Free each voice again: the 129th sound takes sequence 0 again.
  for (int i = 2; i < 128; ++i) Voice(31 - (i % 2))->trackCount = 0, Play(s);
  // The loop used up sequences 2 to 127, so the counter has wrapped to 0. With both voices free,
  // the higher one is taken.
  Voice(31)->trackCount = 0;
  Voice(30)->trackCount = 0;
  EXPECT_EQ(Play(s), 0x8000 | 0 << 8 | 31);
  EXPECT_EQ(Voice(31)->sequence, 0u);  // the voice keeps the wrapped sequence, not 128
  EXPECT_EQ(SoundSequenceCounter.Get(), 1u);
  // A null sound is refused before any voice is looked at.
  EXPECT_EQ(Play(0), -1);
}

TEST_F(VoicesTest, CategoryLimits) {
  struct Case { uint8_t category; int admitted; };
  // Limits of 1 or more admit that many. Category 91 (-5) and 101 (0) each admit one, because the
  // limit is checked only once a busy voice of the category is found. Category 150 folds to 0 and,
  // like it, can fill all 32 voices.
  for (Case k : {Case{5, 4}, Case{91, 1}, Case{101, 1}, Case{18, 10}, Case{150, 32}, Case{0, 32}}) {
    // Clearing the count is enough to free a voice: idle voices are skipped, so their old category
    // no longer counts.
    for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->trackCount = 0;
    uint32_t s = Sound(k.category);
    // The loop stops at 40, above the 32 voices, so a start that never refused would show up as a
    // wrong count and not as an endless loop.
    int admitted = 0;
    while (admitted < 40 && Play(s) != -1) ++admitted;
    EXPECT_EQ(admitted, k.admitted) << int(k.category);
  }
  // Other categories still find free voices beside a full one.
  for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->trackCount = 0;
  // Each start uses a new record, which shows that the limit counts categories and not individual
  // sounds.
  for (int i = 0; i < 4; ++i) Play(Sound(5));
  EXPECT_EQ(Play(Sound(5)), -1);
  EXPECT_NE(Play(Sound(6)), -1);
}

TEST_F(VoicesTest, APositionOrAnEmitterPlacesTheVoice) {
  std::vector<uint32_t> links;
  // Takes the place of the link call, keeping its three arguments for the check below.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [&](uint32_t a, uint32_t b, uint32_t v) {
    links = {a, b, v};
    return 0u;
  });
  std::vector<uint32_t> released;
  // Takes the place of the release call, noting the list heads in order.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(head);
    return 0u;
  });
  int32_t h = Call<Cdecl, int32_t(uint32_t, float, float, float, float)>(kPlaySoundAtAt, Sound(0), 1.0f, 2.0f, 3.0f, 1.0f);
  EXPECT_EQ(h & 0xFF, 31);
  EXPECT_EQ(Voice(31)->position[2], 3.0f);
  EXPECT_EQ(Voice(31)->followsListener, 0u);
  uint32_t emitter = Alloc(64), table = Alloc(8), where = Alloc(12);
  constexpr uint32_t kPositionAt = dispatch::TitleEntry(13, 0x9F0);
  // Builds the smallest emitter the position call needs: its first word points at a table whose
  // second entry is the position routine.
  memory::Store32(emitter, table);
  memory::Store32(table + 4, kPositionAt);
  // Only y is given a value, so reading 7 from position[1] shows that the floats are copied in
  // their order.
  memory::StoreF32(where + 4, 7.0f);
  Fake<Thiscall, uint32_t(uint32_t)>(kPositionAt, [where, emitter](uint32_t self) {
    EXPECT_EQ(self, emitter);
    return where;
  });
  // Raised before the second start, which therefore marks its voice as unpausable.
  overlay = 1;
  Call<Cdecl, int32_t(uint32_t, uint32_t, float)>(kPlaySoundAt, Sound(0), emitter, 1.0f);
  EXPECT_EQ(Voice(30)->position[1], 7.0f);
  EXPECT_EQ(Voice(30)->unpausable, 1u);
  // The link runs from the voice's list head, at +40 of its 80 bytes, to the emitter's handle list
  // at +32, with the emitter itself as the value.
  EXPECT_EQ(links, (std::vector<uint32_t>{uint32_t(kSoundVoices + 30 * 80 + 40), emitter + 32, emitter}));
  // Each start first released the voice's old emitter link.
  EXPECT_EQ(released, (std::vector<uint32_t>{uint32_t(kSoundVoices + 31 * 80 + 40), uint32_t(kSoundVoices + 30 * 80 + 40)}));
}

TEST_F(VoicesTest, StoppingFreesAMatchingVoiceAndStopsItsSlots) {
  int32_t h = Play(Sound(0));
  // Slot 3 carries this voice and sequence, slot 4 an older sequence, slot 5 is not playing.
  *Slot(3) = {kSlotPlaying, 31, 0, 0, 1.0f};
  *Slot(4) = {kSlotPlaying, 31, 5, 0, 1.0f};
  *Slot(5) = {0, 31, 0, 0, 1.0f};
  // -1 also has the voice bit set, so this checks that it is caught before being decoded.
  Call<Cdecl, void(int32_t)>(kStopSoundAt, -1);
  EXPECT_TRUE(stopped.empty());
  Call<Cdecl, void(int32_t)>(kStopSoundAt, h);
  EXPECT_EQ(Voice(31)->trackCount, 0u);
  // Slot 4 fails on the sequence and slot 5 on the playing flag, leaving slot 3 alone to be
  // stopped.
  EXPECT_EQ(stopped, std::vector<uint32_t>{0xB003});
  EXPECT_EQ(Slot(3)->flags, 0u);
  // A stale handle frees nothing but still stops its slots.
  int32_t again = Play(Sound(0));
  *Slot(4) = {kSlotPlaying, 31, 0, 0, 1.0f};
  // The voice now carries sequence 1 while the old handle says 0, so the voice stays busy; slot 4
  // was set to sequence 0 and is stopped.
  Call<Cdecl, void(int32_t)>(kStopSoundAt, h);
  EXPECT_NE(Voice(31)->trackCount, 0u);
  EXPECT_EQ(stopped.back(), 0xB004u);
  EXPECT_EQ(again & 0xFF, 31);
}

TEST_F(VoicesTest, HoldingAndUnpausing) {
  int32_t h = Play(Sound(0));
  // Bits 0 and 1 are set so that the result shows all parts of the change: bit 0 cleared, bit 1
  // kept and bit 2 added, giving 0x6.
  Voice(31)->trackFlags = 0x3;
  Voice(31)->levels[0] = 0.25f;
  Call<Cdecl, void(int32_t)>(kHoldSoundAt, h);
  EXPECT_EQ(Voice(31)->held, 1u);
  EXPECT_EQ(Voice(31)->trackFlags, 0x6u);
  EXPECT_EQ(Voice(31)->levels[0], 1.0f);
  // Without the voice bit, 7 names buffer slot 7, which takes the held flag itself.
  Call<Cdecl, void(int32_t)>(kHoldSoundAt, 7);
  EXPECT_EQ(Slot(7)->flags, kSlotHeld);
  EXPECT_EQ(Voice(31)->unpausable, 0u);
  // A raw slot index must not reach voice 7 or any other voice, since only voices have this mark.
  Call<Cdecl, void(int32_t)>(kUnpausableAt, 7);
  EXPECT_EQ(Voice(31)->unpausable, 0u);
  Call<Cdecl, void(int32_t)>(kUnpausableAt, h);
  EXPECT_EQ(Voice(31)->unpausable, 1u);
}

// Both start-up tables whole: the levels as the game's table holds them (every category not
// listed has 4), the limits by their ranges.
TEST_F(VoicesTest, StartUpTablesWhole) {
  // Written as text apart from the table in the code, so that a slip in one of them shows as a
  // mismatch.
  const char* levels =
      "0: 0, 1: -79, 2: -74, 3: -69, 4: -72, 5: -62, 6: -75, 7: -74, 8: -80, 9: -79, 10: -74, 11: -76, 12: -74, "
      "13: -71, 14: -66, 15: -69, 16: -75, 17: -77, 18: -41, 19: -53, 20: -5, 21: 12, 22: 14, 23: -64, 24: -23, "
      "25: -13, 26: 0, 27: -74, 28: -74, 29: 107, 30: -33, 36: -21, 37: -54, 38: -63, 39: -24, 41: -74, 42: -26, "
      "43: -72, 44: -25, 45: -70, 46: -73, 47: -14, 48: -43, 49: -75, 50: 37, 52: 96, 53: 97, 54: 108, 55: 140, "
      "56: 82, 57: 193, 58: 108, 59: 101, 60: 166, 61: 103, 62: 139, 63: 117, 64: 27, 69: -47, 71: 71, 72: 21, "
      "73: 89, 76: -3, 77: 19, 78: -25, 79: -30, 80: -54, 81: -70, 82: 98, 83: 92, 84: -43, 85: -35, 86: -24, "
      "87: 3, 88: 11, 89: -15, 90: 12, 91: 17, 92: -36, 93: -40, 94: -39, 95: -52, 96: -33, 97: -68, 98: -17, "
      "99: -30, 100: -4";
  std::vector<int> expected(kSoundCategoryLevelCount, 4);
  // Reads one "category: level" pair per pass. The first number stops at the colon, end + 1 steps
  // over it and strtol skips the space; after the level, end + 2 steps over the comma and space,
  // or the loop ends at the terminator.
  for (const char* p = levels; *p;) {
    char* end;
    const long category = std::strtol(p, &end, 10);
    const long value = std::strtol(end + 1, &end, 10);
    // The checked access throws if a category in the text lies outside the table.
    expected.at(size_t(category)) = int(value);
    p = *end ? end + 2 : end;
  }
  // The pattern differs from every expected level, so an entry the fill missed would fail the
  // comparison.
  memory::FillGuest(kSoundCategoryLevels, 0xCD, 2 * kSoundCategoryLevelCount);
  FillSoundCategoryLevels();
  for (uint32_t k = 0; k < kSoundCategoryLevelCount; ++k)
    EXPECT_EQ(int16_t(memory::Load16(kSoundCategoryLevels + 2 * k)), expected[k]) << k;

  struct Range {
    uint32_t first, last;
    int limit;
  } limits[] = {{1, 7, 4},   {8, 8, 5},   {9, 17, 4},  {18, 20, 10}, {21, 76, 4}, {77, 78, 3},
                {79, 79, 6}, {80, 80, 5}, {81, 90, 4}, {91, 91, -5}, {92, 95, 4}, {96, 96, 5},
                {97, 97, 4}, {98, 98, 3}, {99, 100, 4}};
  // SetUp has already filled the limits, so they are wiped to make the checks depend on this call.
  // The zeros also show that entries 0 and 101 are left unwritten.
  memory::FillGuest(kSoundCategoryLimits, 0, 102);
  FillSoundCategoryLimits();
  EXPECT_EQ(memory::Load8(kSoundCategoryLimits), 0u);  // category 0 is never limited
  for (const Range& r : limits)
    for (uint32_t k = r.first; k <= r.last; ++k)
      EXPECT_EQ(int8_t(memory::Load8(kSoundCategoryLimits + k)), r.limit) << k;
  EXPECT_EQ(memory::Load8(kSoundCategoryLimits + 101), 0u);
}

TEST_F(VoicesTest, StartUpTables) {
  struct Case { uint32_t category; int limit; int level; };
  // 101 gets no limit at start-up; categories without a level of their own get 4.
  for (Case k : {Case{1, 4, -79}, Case{8, 5, -80}, Case{20, 10, -5}, Case{31, 4, 4}, Case{57, 4, 193},
                 Case{77, 3, 19}, Case{79, 6, -30}, Case{91, -5, 17}, Case{96, 5, -33}, Case{98, 3, -17},
                 Case{100, 4, -4}, Case{75, 4, 4}}) {
    // The limits checked here come from SetUp, while the levels are filled within the loop.
    EXPECT_EQ(int8_t(memory::Load8(kSoundCategoryLimits + k.category)), k.limit) << k.category;
    FillSoundCategoryLevels();
    EXPECT_EQ(int16_t(memory::Load16(kSoundCategoryLevels + 2 * k.category)), k.level) << k.category;
  }
  EXPECT_EQ(memory::Load8(kSoundCategoryLimits + 101), 0u);
  // Category 0 is listed with level 0, so it must not keep the default of 4.
  EXPECT_EQ(memory::Load16(kSoundCategoryLevels), 0u);
}

// Adds what a whole update pass needs: a player fake that notes the globals as it is called, and a
// buffer fake that notes the levels sent.
class VoiceUpdateTest : public VoicesTest {
 protected:
  void SetUp() override {
    VoicesTest::SetUp();
    // At full setting the expected levels depend only on the distance gains and the slot's own
    // volume.
    SoundVolumeSetting = 1.0f;
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x169AA, [this](uint32_t player, uint32_t position,
                                                                              uint32_t, uint32_t) {
      // Offset 44 is the voice's position, which the update passes to its player.
      EXPECT_EQ(position, player + 44);
      // The globals have to be read during the call, as UpdateVoices resets them before it
      // returns.
      advanced.push_back({(player - kSoundVoices) / 80, CurrentSoundVoice.Get(), CurrentSoundVolume.Get()});
    });
    // Computes a real vector length, so that the gains follow from the positions the test sets.
    Fake<Cdecl, double(uint32_t)>(0x112B8, [](uint32_t v) {
      double x = memory::LoadF32(v), y = memory::LoadF32(v + 4), z = memory::LoadF32(v + 8);
      return std::sqrt(x * x + y * y + z * z);
    });
    // The value at +4 of the mix points to the pairs; the left level is the second word of the
    // first pair and the right level that of the next.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x191EE2, [this](uint32_t b, uint32_t mix) {
      uint32_t pairs = memory::Load32(mix + 4);
      levels.push_back({b, int32_t(memory::Load32(pairs + 4)), int32_t(memory::Load32(pairs + 12))});
      return 0u;
    });
  }
  // A sound whose first event is still to come.
  uint32_t LiveSound(uint8_t category) {
    // Room for two events of 28 bytes: the first has time 10, the second the closing time, so the
    // sound is live at event 0 and over at event 1.
    uint32_t s = Sound(category), events = Alloc(56);
    memory::Store32(events, 10);
    memory::Store32(events + 28, 0x7FFFFFFF);
    memory::Store32(s + kSoundEventListOffset, events);
    return s;
  }
  struct Advanced {
    uint32_t voice;
    int32_t current;
    float volume;
  };
  struct Levels {
    uint32_t buffer;
    int32_t left, right;
  };
  std::vector<Advanced> advanced;
  std::vector<Levels> levels;
};

// Runs each of the three ways a sound can end on its own, with one looping and one one-shot slot
// belonging to the voice.
TEST_F(VoiceUpdateTest, AnAutoVoiceEndsWithItsSoundAndStopsOnlyItsLoopingSlots) {
  enum class End { NoEvents, EndEvent, PlayerReachedEnd };
  for (End end : {End::NoEvents, End::EndEvent, End::PlayerReachedEnd}) {
    stopped.clear();
    for (uint32_t i = 0; i < kVoiceCount; ++i) Voice(i)->trackCount = 0;
    uint32_t sound = LiveSound(0);
    int32_t h = Play(sound);
    // The sequence counter runs on between passes, so the slots take their owner sequence from the
    // handle.
    uint16_t sequence = uint16_t((h >> 8) & 0x7F);
    if (end == End::NoEvents) memory::Store32(sound + kSoundEventListOffset, 0);
    // Moves the voice on to the second event, whose time closes the list.
    if (end == End::EndEvent) Voice(31)->eventIndex = 1;
    if (end == End::PlayerReachedEnd) Voice(31)->playerFlags = 0x80;
    *Slot(3) = {kSlotPlaying | kSlotLooping, 31, int16_t(sequence), 0, 1.0f};
    *Slot(4) = {kSlotPlaying, 31, int16_t(sequence), 0, 1.0f};
    Call<Cdecl, void()>(kUpdateVoicesAt);
    EXPECT_EQ(Voice(31)->trackCount, 0u) << int(end);
    EXPECT_EQ(stopped, std::vector<uint32_t>{0xB003}) << int(end);
    // An ended voice is left before its player is run.
    EXPECT_TRUE(advanced.empty());
  }
  // A held voice outlives its sound.
  int32_t h = Play(Sound(0));
  // Once held, the voice skips the end tests altogether, so its event list does not matter.
  Call<Cdecl, void(int32_t)>(0x6B03D, h);
  Call<Cdecl, void()>(kUpdateVoicesAt);
  EXPECT_NE(Voice(31)->trackCount, 0u);
  EXPECT_EQ(CurrentSoundVoice.Get(), -1);
  EXPECT_EQ(CurrentSoundVolume.Get(), 1.0f);
}

TEST_F(VoiceUpdateTest, VoicesFollowTheirEmitterOrTheListenerAndLevelTheirSlots) {
  // Voice 31 follows the listener, voice 30 an emitter.
  Play(LiveSound(0));
  // Takes voice 30, with a volume different from voice 31's so that the two updates can be told
  // apart.
  Call<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, LiveSound(0), 0.0f, 0.0f, 0.0f, 0.25f);
  uint32_t emitter = Alloc(64), table = Alloc(8), where = Alloc(12), node = Alloc(16);
  constexpr uint32_t kEmitterPositionAt = dispatch::TitleEntry(13, 0x9F1);
  memory::Store32(emitter, table);
  memory::Store32(table + 4, kEmitterPositionAt);
  for (uint32_t k = 0; k < 3; ++k) memory::StoreF32(where + 4 * k, 5.0f + float(k));
  Fake<Thiscall, uint32_t(uint32_t)>(kEmitterPositionAt, [where, emitter](uint32_t self) {
    EXPECT_EQ(self, emitter);
    return where;
  });
  // The update finds the emitter in the node's word at +12. The node is hooked into the voice
  // directly, without going through the link routine.
  memory::Store32(node + 12, emitter);
  Voice(30)->emitterLinks = node;
  // This address is the camera position, set to (1, 2, 3), which voice 31 has to copy.
  for (uint32_t k = 0; k < 3; ++k) memory::StoreF32(0x44668C + 4 * k, 1.0f + float(k));
  // Slot 6 belongs to voice 31 at half volume.
  *Slot(6) = {kSlotPlaying, 31, 0, 0, 0.5f};
  Call<Cdecl, void()>(kUpdateVoicesAt);
  ASSERT_EQ(advanced.size(), 2u);
  // The update walks voices upwards, so 30 comes before 31 although it was started later.
  EXPECT_EQ(advanced[0].voice, 30u);
  EXPECT_EQ(advanced[0].current, 30);
  EXPECT_EQ(advanced[0].volume, 0.25f);
  EXPECT_EQ(advanced[1].voice, 31u);
  EXPECT_EQ(advanced[1].volume, 0.5f);
  // The emitter stands at (5, 6, 7), so z is 7; y of the listener is 2.
  EXPECT_EQ(Voice(30)->position[2], 7.0f);
  EXPECT_EQ(Voice(31)->position[1], 2.0f);
  // At the listener both gains are 1; times the slot's 0.5: 2000 log10(0.5) = -602.
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].buffer, 0xB006u);
  EXPECT_EQ(levels[0].left, -602);
  EXPECT_EQ(levels[0].right, -602);
  EXPECT_EQ(CurrentSoundVoice.Get(), -1);
  // A destroyed emitter empties the link: the voice keeps its last position.
  Voice(30)->emitterLinks = 0;
  // Moves the former emitter, so that a voice still reading it would end up at 70.
  memory::StoreF32(where + 8, 70.0f);
  Call<Cdecl, void()>(kUpdateVoicesAt);
  EXPECT_EQ(Voice(30)->position[2], 7.0f);
}

TEST_F(VoiceUpdateTest, WhileAnOverlayIsUpOnlyUnpausableVoicesRun) {
  // Started with no overlay up, so voice 31 can be paused.
  Play(LiveSound(0));
  overlay = 1;
  Play(LiveSound(0));  // started under the overlay
  // The camera's x is set to 1 below; a 9 that survives shows that the paused voice was not moved
  // either.
  Voice(31)->position[0] = 9.0f;
  memory::StoreF32(0x44668C, 1.0f);
  Call<Cdecl, void()>(kUpdateVoicesAt);
  ASSERT_EQ(advanced.size(), 1u);
  EXPECT_EQ(advanced[0].voice, 30u);
  EXPECT_EQ(Voice(31)->position[0], 9.0f);
}

TEST_F(VoicesTest, StopsOfAllVoicesAndOfAPacksSounds) {
  std::vector<uint32_t> released;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(head);
    return 0u;
  });
  uint32_t a = Sound(0), b = Sound(0);
  // The three starts fill voices 31, 30 and 29 with sequences 0, 1 and 2, so slot 2, owned by
  // voice 30 with sequence 1, belongs to b.
  Play(a);
  Play(b);
  Play(a);
  *Slot(2) = {kSlotPlaying, 30, 1, 0, 1.0f};
  // The pack's directory names b's record (second) among other entries.
  uint32_t pack = Alloc(16), first = Alloc(12), second = Alloc(12);
  // The first entry points at a record no voice plays, so it must stop nothing.
  memory::Store32(first + 4, Alloc(64));
  memory::Store32(second + 4, b);
  std::vector<uint32_t> asked;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52B70, [&](uint32_t p, uint32_t ext, uint32_t n) {
    EXPECT_EQ(p, pack);
    EXPECT_EQ(memory::ReadGuestCString(ext, 8), "wav");
    asked.push_back(n);
    // The 0 for number 2 ends the walk, which is why three numbers are asked for.
    return n == 0 ? first : n == 1 ? second : 0u;
  });
  Call<Cdecl, void(uint32_t)>(0x6CC3E, pack);
  EXPECT_EQ(asked, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(Voice(30)->trackCount, 0u);
  EXPECT_NE(Voice(31)->trackCount, 0u);
  EXPECT_EQ(stopped, std::vector<uint32_t>{0xB002});
  // Stopping a pack's sounds leaves the emitter links in place.
  EXPECT_TRUE(released.empty());

  Call<Cdecl, void()>(kStopAllVoicesAt);
  EXPECT_EQ(Voice(31)->trackCount, 0u);
  EXPECT_EQ(Voice(29)->trackCount, 0u);
  // One release per voice, including the many that were never started.
  ASSERT_EQ(released.size(), kVoiceCount);
  EXPECT_EQ(released[0], kSoundVoices + 40);
  EXPECT_EQ(released[31], kSoundVoices + 31 * 80 + 40);
}

TEST_F(VoicesTest, TheConstructorBuildsThePlayerAndClearsLinkAndPosition) {
  uint32_t voice = Alloc(80);
  // Filling with 0xEE shows which bytes the constructor writes and which it leaves.
  memory::FillGuest(voice, 0xEE, 80);
  std::vector<uint32_t> built;
  Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [&](uint32_t player) {
    built.push_back(player);
    // Marks the byte at +5 as the player's constructor might, so the check below shows that the
    // voice's own set-up does not overwrite it.
    memory::Store8(player + 5, 1);
    return player;
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kConstructSoundVoiceAt, voice)), voice);
  EXPECT_EQ(built, std::vector<uint32_t>{voice});
  EXPECT_EQ(memory::Load8(voice + 5), 1u);
  // The link head is at 40 and the three position floats at 44, 48 and 52.
  for (uint32_t at : {40u, 44u, 48u, 52u}) EXPECT_EQ(memory::Load32(at + voice), 0u) << at;
  // The sequence at 56 is not initialised here; a start sets it.
  EXPECT_EQ(memory::Load8(voice + 56), 0xEEu);
}

TEST_F(VoicesTest, TheDestructorReleasesTheEmitterLinkThenResetsThePlayer) {
  const uint32_t voice = kSoundVoices + 3 * 80;
  std::vector<std::string> steps;
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    // Offsets from the voice are recorded, so the check covers both the order of the two calls and
    // the address each one gets.
    steps.push_back("release +" + std::to_string(head - voice));
    return 0u;
  });
  Fake<Thiscall, void(uint32_t)>(0x146F7, [&](uint32_t player) { steps.push_back("reset +" + std::to_string(player - voice)); });
  Call<Thiscall, void(uint32_t)>(0x6B4A7, voice);
  EXPECT_EQ(steps, (std::vector<std::string>{"release +40", "reset +0"}));
  // The stack pointer must be back at the top, so the call has left nothing on the guest stack.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace audio
