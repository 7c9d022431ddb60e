/*
 * Runs the start-up initialisers and the exit thunks in guest memory with the routines they call
 * replaced by fakes, then checks what was called and what was written. The first fixture's fakes
 * append to one call log and one list of registered thunks; a test plants or poisons memory, runs
 * the initialisers in list order, and filters the log by routine or loads words back. The second
 * fixture adds fakes for the destructors and runs one thunk at a time on a cleared log. Planting
 * has to come before the run, because it is what tells a written word from an untouched one.
 */
#include <algorithm>
#include <cstring>
#include <tuple>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/init/startup_statics.h"
#include "title/libs/entries.h"

namespace init::static_objects_test {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;

// Differs from every value the poisoned spans are checked for, so a byte still holding it was not
// written; two such bytes load as 0xABAB.
constexpr uint8_t kPoison = 0xAB;

// Every constructor and service the initialisers call is faked and logs its object and
// arguments, so one run of all the initialisers in order shows what each did.
class StaticObjectsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, int32_t(uint32_t)>(0x162DAF, [this](uint32_t thunk) { return exits.push_back(thunk), 0; });
    // Each lambda copies the address, since the loop variable is gone by the time the guest calls
    // the fake. The comma expression logs and then returns self, as a constructor does; nothing is
    // written to the object, so a change seen there comes from the initialiser.
    for (uint32_t at : {kAnimationPlayerConstructAt, kAnimationRecordConstructAt, kMemoryGuardConstructAt,
                        0x5FE9Cu, 0x611DBu, kSoundVoiceConstructAt, 0x7C5BEu,
                        kPlayerSlotConstructAt, kParticleGroupRefSetConstructAt, 0xE1B43u, kResourceRefConstructAt,
                        0x69449u, libs::kInitLibraryLocksAt}) {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [this, at](uint32_t self) { return Log(at, self, {}), self; });
    }
    Fake<Thiscall, void(uint32_t)>(kResetParticleBinsAt, [this](uint32_t self) { Log(kResetParticleBinsAt, self, {}); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52D38, [this](uint32_t self, uint32_t a, uint32_t b) {
      return Log(0x52D38, self, {a, b}), self;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kVertexProgramRecordConstructAt, [this](uint32_t self, uint32_t a, uint32_t b, uint32_t c) {
          return Log(kVertexProgramRecordConstructAt, self, {a, b, c}), self;
        });
    for (uint32_t at : {0x55A93u, kWorldIndexPoolConstructAt}) {
      Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
          at, [this, at](uint32_t self, uint32_t name, uint32_t size, int32_t per, uint32_t header) {
            return Log(at, self, {name, size, uint32_t(per), header}), self;
          });
    }
    // Here self is the handle's address, and args hold the target and then the word found in the
    // handle at the moment of the call. Loading it inside the fake shows whether it was cleared
    // before the call.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t handle, uint32_t target) {
      Log(0xD0246, handle, {target, memory::Load32(handle)});
    });
    // For the tested 1.1f, which is 9227469 / 2^23, the product has the significand 27682407. That
    // is odd and above 2^24, so it needs 25 bits where a float has 24, and the caller's store has
    // to round.
    Fake<Cdecl, double(float, float)>(0x1436F, [this](float x, float y) {
      Log(0x1436F, 0, {Bits(x), Bits(y)});
      return double(x) * 3.0;  // any value that a float cannot hold exactly
    });
  }
  struct Seen {
    uint32_t routine, self;
    std::vector<uint32_t> args;
  };
  void Log(uint32_t routine, uint32_t self, std::vector<uint32_t> args) { calls.push_back({routine, self, args}); }
  static uint32_t Bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
  }
  // Returns copies in call order, so index n is the routine's call n and stays valid after the log
  // is cleared.
  std::vector<Seen> CallsOf(uint32_t routine) const {
    std::vector<Seen> r;
    for (const Seen& k : calls) {
      if (k.routine == routine) r.push_back(k);
    }
    return r;
  }
  // Calls the initialisers in list order, which the first check requires to be ascending by
  // address. The tests' indexes into the log depend on that order.
  void RunAll() {
    const std::vector<uint32_t> all = StaticObjectInitialisers();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (uint32_t at : all) Call<Cdecl, void()>(at);
  }
  void Poison(uint32_t at, uint32_t size) { memory::FillGuest(at, kPoison, size); }
  std::vector<Seen> calls;
  std::vector<uint32_t> exits;
};

TEST_F(StaticObjectsTest, ConstructorsRunOnEveryElementWithTheirArguments) {
  RunAll();
  // The allocator's eleven pools in ascending block size, then the world index's two.
  const std::vector<Seen> pools = CallsOf(0x55A93);
  // Routine 0x55A93 makes the eleven allocator pools and one of the world index's; the other goes
  // through kWorldIndexPoolConstructAt. ASSERT stops a short list before pools[11] is indexed.
  ASSERT_EQ(pools.size(), 12u);
  const uint32_t sizes[11] = {8, 32, 64, 128, 192, 256, 384, 512, 640, 768, 1024};
  const uint32_t perChunk[11] = {350, 600, 4096, 1300, 50, 400, 474, 128, 120, 16, 26};
  const uint32_t names[11] = {0x1B9C28, 0x1B9C18, 0x1B9C08, 0x1B9BF8, 0x1B9BE8, 0x1B9BD8,
                              0x1B9BC8, 0x1B9BB8, 0x1B9BA8, 0x1B9B98, 0x1B9B84};
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(pools[i].self, 0x316270 + 72 * i);
    EXPECT_EQ(pools[i].args, (std::vector<uint32_t>{names[i], sizes[i], perChunk[i], 64})) << i;
  }
  EXPECT_EQ(pools[11].self, 0x3F90D8u);
  EXPECT_EQ(pools[11].args, (std::vector<uint32_t>{0x1BA6EC, 8, 480, 1}));
  const std::vector<Seen> world = CallsOf(kWorldIndexPoolConstructAt);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(world[0].self, 0x3F9080u);
  EXPECT_EQ(world[0].args, (std::vector<uint32_t>{0x1BA6CC, 64, 241, 1}));

  // Arrays in ascending order: the null animation player right after the last record.
  const std::vector<Seen> records = CallsOf(kAnimationRecordConstructAt);
  ASSERT_EQ(records.size(), 165u);
  // 165 records of 3868 bytes take 638220 bytes (0x9BD0C), so the array that starts at 0x211E20
  // ends at 0x2ADB2C, the address of the lone player checked below.
  EXPECT_EQ(records.back().self, 0x211E20u + 164 * 3868);
  EXPECT_EQ(records.back().self + 3868, 0x2ADB2Cu);
  const std::vector<Seen> players = CallsOf(kAnimationPlayerConstructAt);
  // One single player and arrays of 8, 2 and 64 give 75 calls: index 0, then 1 to 8, 9 to 10 and
  // 11 to 74. The 8 lie 40 bytes apart and the 64 lie 48 apart.
  ASSERT_EQ(players.size(), 1u + 8 + 2 + 64);
  EXPECT_EQ(players[0].self, 0x2ADB2Cu);
  EXPECT_EQ(players[1].self, 0x2ADDD0u);
  EXPECT_EQ(players[8].self, 0x2ADDD0u + 7 * 40);
  EXPECT_EQ(players[9].self, 0x436D48u);
  EXPECT_EQ(players[11].self, 0x448FF0u);
  EXPECT_EQ(players[74].self, 0x448FF0u + 63 * 48);
  const std::vector<Seen> programs = CallsOf(kVertexProgramRecordConstructAt);
  ASSERT_EQ(programs.size(), 13u);
  for (uint32_t i = 0; i < 13; ++i) {
    EXPECT_EQ(programs[i].self, 0x467148 + 268 * i);
    EXPECT_EQ(programs[i].args, (std::vector<uint32_t>{0, 0xFFFFFFFF, 0xFFFFFFFF}));
  }
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> arrays = {
      {0x5FE9C, {0x3DCCB0, 16}}, {0x611DB, {0x3E7030, 40}}, {kSoundVoiceConstructAt, {0x435E08, 32}},
      {0x7C5BE, {0x449C68, 2}},  {kPlayerSlotConstructAt, {0x44A820, 2}}};
  for (const auto& [routine, first] : arrays) {
    const std::vector<Seen> made = CallsOf(routine);
    ASSERT_EQ(made.size(), first.second) << std::hex << routine;
    EXPECT_EQ(made.front().self, first.first) << std::hex << routine;
  }
  EXPECT_EQ(CallsOf(0x7C5BE)[1].self, 0x44A214u);
  const std::vector<Seen> lazy = CallsOf(0x52D38);
  ASSERT_EQ(lazy.size(), 2u);
  EXPECT_EQ(lazy[0].self, 0x3D64A0u);
  EXPECT_EQ(lazy[0].args, (std::vector<uint32_t>{0x1B5114, 0x1BA53C}));
  EXPECT_EQ(lazy[1].self, 0x436808u);
  EXPECT_EQ(lazy[1].args, (std::vector<uint32_t>{0x1B514C, 0x1BAA40}));
  EXPECT_EQ(CallsOf(0xE1B43).at(0).self, 0x44F340u);
  EXPECT_EQ(CallsOf(kMemoryGuardConstructAt).at(0).self, 0x2AFD84u);
  EXPECT_EQ(CallsOf(kResetParticleBinsAt).at(0).self, 0x3D5AA0u);
  EXPECT_EQ(CallsOf(kParticleGroupRefSetConstructAt).at(0).self, 0x44A990u);
  EXPECT_EQ(CallsOf(kResourceRefConstructAt).at(0).self, 0x46BC80u);
  EXPECT_EQ(CallsOf(libs::kInitLibraryLocksAt).at(0).self, 0x478430u);
}

TEST_F(StaticObjectsTest, HandlesAreEmptiedAndArraysClearTheirWordsFirst) {
  // A non-zero word shows whether the initialiser cleared the handle before the call; otherwise a
  // zero could be what was there already.
  for (uint32_t at : {0x2C4B6Cu, 0x452974u, 0x452BE0u, 0x453F48u, 0x453A68u}) PlantU32(at, 0x5151);
  PlantU32(0x452974 + 4 * 14, 0x5151);
  RunAll();
  const std::vector<Seen> sets = CallsOf(0xD0246);
  // The terms follow the call order and add up to 27. They put the array of 15 at indexes 5 to 19
  // and the single handle 0x453A68 at 22, which the checks at the end rely on.
  ASSERT_EQ(sets.size(), 2u + 2 + 1 + 15 + 2 + 1 + 4);
  std::vector<uint32_t> handles;
  for (const Seen& k : sets) {
    handles.push_back(k.self);
    EXPECT_EQ(k.args[0], 0u) << std::hex << k.self;  // target 0
  }
  EXPECT_EQ(handles, (std::vector<uint32_t>{0x2C4B6C, 0x2C4B70, 0x44D288, 0x44D664, 0x44F9D0,
                                            0x452974, 0x452978, 0x45297C, 0x452980, 0x452984,
                                            0x452988, 0x45298C, 0x452990, 0x452994, 0x452998,
                                            0x45299C, 0x4529A0, 0x4529A4, 0x4529A8, 0x4529AC,
                                            0x452BE0, 0x452BE4, 0x453A68, 0x453F48, 0x453F4C,
                                            0x453F50, 0x453F54}));
  // A single handle goes to Set as it is; an array's handle word is cleared first.
  EXPECT_EQ(sets[0].args[1], 0x5151u);
  // Indexes 5 and 19 are the array's first and last handles. The fake does not write the handle,
  // so a 0 in place of 0x5151 was stored before the call.
  EXPECT_EQ(sets[5].args[1], 0u);
  EXPECT_EQ(sets[19].args[1], 0u);
  EXPECT_EQ(sets[22].args[1], 0x5151u);
}

TEST_F(StaticObjectsTest, FillsTouchOnlyTheirSpans) {
  Poison(0x4471A8, 16 * 68);
  Poison(0x4475F0, 128 * 48);
  Poison(0x3D64B0, 256 * 32);
  // 308 bytes: 15 heads (60 bytes), the word between the arrays, 60 heads (240 bytes) and the word
  // after them.
  Poison(0x318A08, 0x318B3C - 0x318A08);
  Poison(0x2C4B60, 12);
  Poison(0x436818, 32 * 36);
  RunAll();
  for (uint32_t i : {0u, 15u}) {
    const uint32_t r = 0x4471A8 + 68 * i;
    for (uint32_t b = 0; b < 68; ++b) {
      // Bytes 8 to 17 and 56 to 67 of the element are zeroed. The others must still hold the
      // poison, so too wide a clear fails just as a missing one does.
      const bool cleared = (b >= 8 && b < 18) || (b >= 56 && b < 68);
      EXPECT_EQ(memory::Load8(r + b), cleared ? 0 : kPoison) << i << " +" << b;
    }
  }
  for (uint32_t b = 0; b < 48; ++b) {
    const bool cleared = (b >= 4 && b < 28) || (b >= 40 && b < 44);
    EXPECT_EQ(memory::Load8(0x4475F0 + 127 * 48 + b), cleared ? 0 : kPoison) << b;
  }
  EXPECT_EQ(memory::Load32(0x3D64B0 + 255 * 32 + 8), 0u);
  EXPECT_EQ(memory::Load8(0x3D64B0 + 255 * 32 + 12), kPoison);
  EXPECT_EQ(memory::Load8(0x436818 + 31 * 36 + 3), kPoison);
  EXPECT_EQ(memory::Load32(0x436818 + 31 * 36 + 4), 0u);
  EXPECT_EQ(memory::Load8(0x436818 + 31 * 36 + 16), kPoison);
  // The 15-list and 60-list heads, but not the word after them.
  EXPECT_EQ(memory::Load32(0x318A08), 0u);
  EXPECT_EQ(memory::Load8(0x318A44), kPoison);  // the word between the two arrays
  EXPECT_EQ(memory::Load32(0x318A48 + 4 * 59), 0u);
  EXPECT_EQ(memory::Load8(0x318A48 + 4 * 60 - 1), 0);
  // The same six bytes are expected twice, at offsets 0 and 6. The 12 poisoned bytes end at
  // 0x2C4B6C, where the first handle starts.
  const uint8_t record[6] = {0x95, 0x9F, 0xF6, 0xF8, 0xF9, 0x00};
  for (uint32_t b = 0; b < 12; ++b) EXPECT_EQ(memory::Load8(0x2C4B60 + b), record[b % 6]) << b;
  // These two words fill the gap between the 16-element array, which ends at 0x4471A8 + 16 * 68 =
  // 0x4475E8, and the 128-element one at 0x4475F0.
  EXPECT_EQ(memory::Load32(0x4475E8), 0x00808080u);
  EXPECT_EQ(memory::Load32(0x4475EC), 0x00808080u);
  EXPECT_EQ(memory::Load32(0x44DD30), 140u);
  EXPECT_EQ(memory::Load32(0x44DD34), 45u);
  EXPECT_EQ(memory::Load32(0x44DD38), 10u);
  EXPECT_EQ(memory::Load32(0x451F80), 10u);
  EXPECT_EQ(memory::Load32(0x456050), 60u);
}

TEST_F(StaticObjectsTest, ValuesComeFromTheImageInTheirOrder) {
  // Distinct values at every image address the value statics read.
  const uint32_t sources[] = {0x2AFCD8, 0x1DEB4C, 0x1DEB50, 0x1DEB54, 0x1B59B0, 0x1BFC4C, 0x1BFC50, 0x1BFC54,
                              0x1BFC60, 0x1BFC64, 0x1B6168, 0x1BFC68, 0x1BFC6C, 0x1BFC70, 0x1B49E8, 0x1B4948,
                              0x1B7AD0, 0x1B4B3C, 0x1BBD94, 0x1B4794, 0x1C02F0, 0x1B478C};
  std::map<uint32_t, uint32_t> value;
  for (uint32_t i = 0; i < std::size(sources); ++i) {
    // The values run from 0x3F001000 to 0x3F016000, all distinct and all ordinary floats between
    // 0.5 and 1, so a copy through a floating-point register keeps their bits.
    value[sources[i]] = 0x3F000000 + 0x1000 * (i + 1);
    PlantU32(sources[i], value[sources[i]]);
  }
  RunAll();
  // Pairs are destination, then source. One source can feed several destinations: 0x1BFC54 goes to
  // three words and 0x1B478C to four.
  const std::vector<std::pair<uint32_t, uint32_t>> copied = {
      {0x2C1034, 0x2AFCD8}, {0x31682C, 0x1DEB4C}, {0x316830, 0x1DEB50}, {0x316834, 0x1DEB54}, {0x449BF0, 0x1B59B0},
      {0x44DF58, 0x1BFC4C}, {0x44DF5C, 0x1BFC50}, {0x44DF60, 0x1BFC54}, {0x44DF64, 0x1BFC54}, {0x44DF68, 0x1BFC54},
      {0x44DF6C, 0x1BFC60}, {0x44DF70, 0x1BFC64}, {0x44DF74, 0x1B6168}, {0x44DF78, 0x1BFC6C}, {0x44DF7C, 0x1BFC70},
      {0x456048, 0x1B49E8}, {0x45604C, 0x1B4948}, {0x456054, 0x1B7AD0}, {0x456860, 0x1B4B3C}, {0x456864, 0x1BBD94},
      {0x456868, 0x1B4794}, {0x45686C, 0x1C02F0}, {0x4569D0, 0x1B478C}, {0x4569D4, 0x1B478C}, {0x4569D8, 0x1B478C},
      {0x4569DC, 0x1B478C}};
  // operator[] would quietly insert 0 for an address missing from sources, so a new pair needs its
  // source listed there too.
  for (const auto& [to, from] : copied) EXPECT_EQ(memory::Load32(to), value[from]) << std::hex << to;
}

TEST_F(StaticObjectsTest, PointsAndThePowerFloatRoundToSinglePrecision) {
  PlantF32(0x1E6818, 100.1f);
  PlantF32(0x1E6818 + 4, -20.3f);
  PlantF32(0x1E6818 + 8, 7.7f);
  PlantF32(0x1B4FD4, 0.7f);  // a
  PlantF32(0x1B478C, 1.3f);  // b
  PlantF32(0x1B4B3C, 2.9f);  // c
  PlantF32(0x1B58F4, 4.1f);  // d
  PlantF32(0x1BD9D8, 1.1f);
  RunAll();
  const float x = 100.1f, y = -20.3f, z = 7.7f;
  // The first two points move x by -a and y by +b or -b, the third moves x by -c and the fourth by
  // -d; z is carried through. EXPECT_EQ allows no tolerance, so the stored floats must match
  // exactly.
  const float expected[4][3] = {{x - 0.7f, y + 1.3f, z}, {x - 0.7f, y - 1.3f, z}, {x - 2.9f, y, z}, {x - 4.1f, y, z}};
  for (uint32_t p = 0; p < 4; ++p) {
    for (uint32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(memory::LoadF32(0x454A80 + 12 * p + 4 * k), expected[p][k]) << p << " " << k;
    }
  }
  const std::vector<Seen> pow = CallsOf(0x1436F);
  ASSERT_EQ(pow.size(), 1u);
  EXPECT_EQ(pow[0].args, (std::vector<uint32_t>{Bits(1.1f), Bits(1.0f)}));
  EXPECT_EQ(memory::LoadF32(0x44ED08), float(double(1.1f) * 3.0));
}

TEST_F(StaticObjectsTest, ScriptReferencesTakeTheirVtablesAfterTheBase) {
  // The word between the two objects, 0x44F9BC + 20 = 0x44F9D0, is left out of the poison; it is a
  // handle of its own, passed to 0xD0246.
  Poison(0x44F9BC, 20);
  Poison(0x44F9D4, 20);
  RunAll();
  EXPECT_EQ(memory::Load32(0x44F9BC), 0x1B5888u);
  EXPECT_EQ(memory::Load32(0x44F9BC + 12), 0u);
  EXPECT_EQ(memory::Load8(0x44F9BC + 16), 0);
  EXPECT_EQ(memory::Load8(0x44F9BC + 17), kPoison);
  EXPECT_EQ(memory::Load32(0x44F9D4), 0x1B5890u);
  EXPECT_EQ(memory::Load32(0x44F9D4 + 12), 0u);
  EXPECT_EQ(memory::Load16(0x44F9D4 + 18), 0);
  EXPECT_EQ(memory::Load16(0x44F9D4 + 16), 0xABAB);
  std::vector<uint32_t> bases;
  for (const Seen& k : CallsOf(0x69449)) bases.push_back(k.self);
  EXPECT_EQ(bases, (std::vector<uint32_t>{0x44F9BC, 0x44F9D4}));
}

TEST_F(StaticObjectsTest, ExitThunksAreRegisteredOnceEachRightAfterTheirObjects) {
  RunAll();
  // Registration order, not address order: 0x17C3E6 comes before 0x17C3DC, and 0x17CB06 after
  // 0x17CBBD. The list has 59 entries; 0x17C321, 0x17C322, 0x17CADE and 0x17CC41 are run by the
  // tests below but are not registered in this run.
  const std::vector<uint32_t> expected = {
      0x17C2CA, 0x17C2D4, 0x17C2E8, 0x17C2F2, 0x17C2FE, 0x17C308, 0x17C309, 0x17C315, 0x17C336, 0x17C34A,
      0x17C356, 0x17C36A, 0x17C37E, 0x17C38A, 0x17C396, 0x17C3A2, 0x17C3B9, 0x17C3D0, 0x17C3E6, 0x17C3DC,
      0x17C3F0, 0x17CA31, 0x17CA45, 0x17CA46, 0x17CA5A, 0x17CA6E, 0x17CA85, 0x17CA99, 0x17CABC, 0x17CAC8,
      0x17CAD4, 0x17CAF2, 0x17CB2E, 0x17CB39, 0x17CB44, 0x17CB4F, 0x17CB5A, 0x17CB65, 0x17CB70, 0x17CB7B,
      0x17CB86, 0x17CB91, 0x17CB9C, 0x17CBA7, 0x17CBB2, 0x17CBBD, 0x17CB06, 0x17CBC8, 0x17CB1A, 0x17CBD4,
      0x17CBD5, 0x17CBE1, 0x17CBF5, 0x17CC01, 0x17CC15, 0x17CC21, 0x17CC35, 0x17CC4B, 0x17CC55};
  EXPECT_EQ(exits, expected);
}

// The exit thunks, run one by one with their services faked.
class ExitThunksTest : public StaticObjectsTest {
 protected:
  void SetUp() override {
    StaticObjectsTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t head) { return Log(0x528A8, head, {}), 0u; });
    // The fake runs no element destructor, so a whole array leaves one log entry, with the first
    // element as self.
    Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
        libs::kVectorDestructorIteratorAt, [this](uint32_t first, uint32_t size, int32_t count, uint32_t d) {
          Log(libs::kVectorDestructorIteratorAt, first, {size, uint32_t(count), d});
        });
    for (uint32_t at : {kAnimationPlayerResetAt, 0x21D77u, kMemoryGuardDestructAt, 0x50A78u,
                        0x55C8Au, 0xE1B57u, 0x6945Du, kFrontEndBufferSetDestructAt,
                        kResourceRefDestructAt, libs::kReleaseLibraryLocksAt}) {
      Fake<Thiscall, void(uint32_t)>(at, [this, at](uint32_t self) {
        Log(at, self, {memory::Load32(self)});  // the vtable word as the destructor finds it
      });
    }
  }
  // Clearing the log first ties the one expected call to this thunk. ASSERT cannot be used in a
  // function that returns a value; with no call the result is a zeroed Seen, whose routine 0 then
  // fails the caller's comparison.
  Seen RunThunk(uint32_t thunk) {
    calls.clear();
    Call<Cdecl, void()>(thunk);
    EXPECT_EQ(calls.size(), 1u) << std::hex << thunk;
    return calls.empty() ? Seen{} : calls[0];
  }
};

TEST_F(ExitThunksTest, EachThunkDestroysItsOneObject) {
  struct Case {
    uint32_t thunk, routine, self;
    std::vector<uint32_t> args;
  };
  // Array args are element size, count and element destructor. The spans join up: 14400 words of 4
  // bytes from 0x318B48 end at 0x326C48, where the next array starts, and that one ends at
  // 0x334D48, the object of thunk 0x17C3D0.
  const Case cases[] = {
      {0x17C2CA, kAnimationPlayerResetAt, 0x2ADB2C, {}},
      {0x17C2D4, libs::kVectorDestructorIteratorAt, 0x2ADDD0, {40, 8, 0x146F7}},
      {0x17C2E8, 0x21D77, 0x1DD520, {}},
      {0x17C2F2, 0x528A8, 0x2AE328, {}},
      {0x17C2FE, kMemoryGuardDestructAt, 0x2AFD84, {}},
      {0x17C309, 0x528A8, 0x2C4B6C, {}},
      {0x17C336, libs::kVectorDestructorIteratorAt, 0x316270, {72, 11, 0x55C8A}},
      {0x17C356, libs::kVectorDestructorIteratorAt, 0x318A08, {4, 15, 0x13CAC}},
      {0x17C3A2, libs::kVectorDestructorIteratorAt, 0x318B48, {4, 14400, 0x13CAC}},
      {0x17C3B9, libs::kVectorDestructorIteratorAt, 0x326C48, {4, 14400, 0x13CAC}},
      {0x17C3D0, 0x528A8, 0x334D48, {}},
      {0x17C3DC, 0x55C8A, 0x3F90D8, {}},
      {0x17C3E6, 0x55C8A, 0x3F9080, {}},
      {0x17CA31, libs::kVectorDestructorIteratorAt, 0x435E08, {80, 32, 0x6B4A7}},
      {0x17CA5A, libs::kVectorDestructorIteratorAt, 0x4471A8, {68, 16, 0x7510E}},
      {0x17CA6E, libs::kVectorDestructorIteratorAt, 0x4475F0, {48, 128, 0x76264}},
      {0x17CA85, libs::kVectorDestructorIteratorAt, 0x448FF0, {48, 64, 0x7765A}},
      {0x17CA99, 0x528A8, 0x44AAC4, {}},
      {0x17CAD4, 0xE1B57, 0x44F340, {}},
      {0x17CBE1, libs::kVectorDestructorIteratorAt, 0x452974, {4, 15, 0x13CAC}},
      {0x17CC35, 0x528A8, 0x454F80, {}},
      {0x17CC41, kFrontEndBufferSetDestructAt, 0x4680FC, {}},
      {0x17CC4B, kResourceRefDestructAt, 0x46BC80, {}},
      {0x17CC55, libs::kReleaseLibraryLocksAt, 0x478430, {}},
  };
  for (const Case& k : cases) {
    const Seen got = RunThunk(k.thunk);
    EXPECT_EQ(got.routine, k.routine) << std::hex << k.thunk;
    EXPECT_EQ(got.self, k.self) << std::hex << k.thunk;
    // The destructor fakes log the word at self, which these cases do not plant, so empty args
    // mean that only routine and object are compared.
    if (!k.args.empty()) EXPECT_EQ(got.args, k.args) << std::hex << k.thunk;
  }
}

TEST_F(ExitThunksTest, VtableThunksStoreTheirClassFirstAndEmptyOnesDoNothing) {
  // The base destructor finds the derived class's vtable already stored.
  const std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> withBase = {
      {0x17C322, 0x2C4C20, 0x1B9990, 0x50A78},
      {0x17CADE, 0x44F5FC, 0x1B5888, 0x6945D},
      {0x17CB06, 0x44F9BC, 0x1B5888, 0x6945D},
      {0x17CB1A, 0x44F9D4, 0x1B5890, 0x6945D}};
  for (const auto& [thunk, object, vtable, base] : withBase) {
    // The planted word matches no vtable in the table, so the fake logs the right one only if the
    // thunk stored it before the call.
    PlantU32(object, 0x77777777);
    const Seen got = RunThunk(thunk);
    EXPECT_EQ(got.routine, base) << std::hex << thunk;
    EXPECT_EQ(got.self, object) << std::hex << thunk;
    EXPECT_EQ(got.args, std::vector<uint32_t>{vtable}) << std::hex << thunk;
  }
  // Position matters: entry i belongs to the object word at 0x1E5714 + 4 * i, so the 14th pair
  // checks 0x1E5748.
  const std::vector<std::pair<uint32_t, uint32_t>> defaults = {
      {0x17CB2E, 0x1C3A18}, {0x17CB39, 0x1C3A84}, {0x17CB44, 0x1C3A50}, {0x17CB4F, 0x1C3C9C}, {0x17CB5A, 0x1C3C60},
      {0x17CB65, 0x1C3CF4}, {0x17CB70, 0x1C3D3C}, {0x17CB7B, 0x1C3C24}, {0x17CB86, 0x1C3BF0}, {0x17CB91, 0x1C3BAC},
      {0x17CB9C, 0x1C3AC4}, {0x17CBA7, 0x1C3B5C}, {0x17CBB2, 0x1C39F0}, {0x17CBBD, 0x1C3AFC}};
  for (uint32_t i = 0; i < defaults.size(); ++i) {
    const uint32_t object = 0x1E5714 + 4 * i;
    PlantU32(object, 0);
    calls.clear();
    Call<Cdecl, void()>(defaults[i].first);
    EXPECT_EQ(memory::Load32(object), defaults[i].second) << i;
    EXPECT_TRUE(calls.empty());
  }
  PlantU32(0x1DF280, 0);
  Call<Cdecl, void()>(0x17C3F0);
  EXPECT_EQ(memory::Load32(0x1DF280), 0x1BA880u);
  calls.clear();
  // Each of these starts one byte before another thunk, as 0x17C308 does before 0x17C309, which
  // leaves room for a bare one-byte return.
  for (uint32_t thunk : {0x17C308u, 0x17CA45u, 0x17CBD4u, 0x17C321u}) Call<Cdecl, void()>(thunk);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(StaticExitThunks().size(), 63u);  // and the script manager's and the partner controllers', bound with them
}

}  // namespace
}  // namespace init::static_objects_test
