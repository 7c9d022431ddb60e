/*
 * Drives the impact routines by guest address with fakes for random floats, template choice and
 * sounds, and compares the recorded emissions, sounds and seed. The planted constants make the
 * arithmetic easy to follow, and entry i of the sound list holds 0xA000 + i, so a played item
 * reveals its index. The second fixture builds on the first and adds fake banks, a formatter and
 * an allocator to run the two passes of the sound loader.
 */
#include "title/effects/impact_effects.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using effect_testing::Lcg;
using effect_testing::ObjectTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kLit = 0x2C11E8;
constexpr uint32_t kShaded = 0x2C1240;
constexpr uint32_t kSoundList = 0x6100000;

// Fills the kind table with the names kind0 to kind21. Tests add counts and bases through Record,
// and queue random floats in floats when they need particular sphere points.
class ImpactEffectsTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeSounds();
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BB90C, 0.5f);   // particles per cubed size
    PlantF32(0x1B49F4, 0.75f);  // the least count, also the burst jitter
    PlantF32(0x1B4B34, 4.0f);   // burst velocity factor
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      ++floatDraws;
      // With the planted scale of 2 and one of 1, 0.5 * 2 - 1 is 0. An empty queue therefore gives
      // the sphere's centre, which is accepted at the first try.
      if (floats.empty()) return 0.5f;  // a component of 0
      const float v = floats.front();
      floats.pop_front();
      return v;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [this](uint32_t p) {
      chosenAt.push_back(memory::Ref<Vec3f>(p));
      // The side of x = 0 stands in for the light map.
      return memory::Ref<Vec3f>(p).x < 0 ? kShaded : kLit;
    });
    for (int32_t k = 0; k < kImpactKindCount; ++k) {
      Ptr<ImpactKindRecord> r = kImpactKindTable + 16 * uint32_t(k);
      r->name = AllocString("kind" + std::to_string(k));
      names[k] = r->name;
    }
    ImpactSoundList = kSoundList;
    // Makes the index readable from the item: base 10 with a draw of 2 plays 0xA00C.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kSoundList + 4 * i, 0xA000 + i);
  }
  void Record(int32_t kind, int32_t variant, int8_t count, int16_t base) {
    Ptr<ImpactKindRecord> r = kImpactKindTable + 16 * uint32_t(kind);
    r->count[variant] = count;
    r->base[variant] = base;
  }
  void Spawn(uint32_t position, float size, int32_t ka, int32_t va, int32_t kb, int32_t vb, uint32_t flags) {
    // Goes through the registered guest address rather than the C++ function, so the binding and
    // argument order are tested as well.
    Call<Cdecl, void(uint32_t, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(0x722EA, position, size, ka, va,
                                                                                    kb, vb, flags);
  }

  std::deque<float> floats;
  int floatDraws = 0;
  std::vector<Vec3f> chosenAt;
  std::map<int32_t, uint32_t> names;
};

TEST_F(ImpactEffectsTest, BurstPairsOfKinds) {
  // Both orders of a pair appear, since either side may be the one that bursts. Kind 4 bursts only
  // with 3 or 7, never with itself.
  struct Case {
    int32_t a, b;
    bool burst;
  } cases[] = {{3, 4, true}, {7, 3, true}, {4, 7, true}, {3, 3, true}, {7, 7, true}, {4, 4, false},
               {0, 4, false}, {3, 0, false}, {4, 3, true}, {0, 3, false}, {0, 7, false}, {4, 0, false}};
  for (const Case& k : cases) {
    // Prints the pair as one number, so 3 with 4 shows as 304.
    SCOPED_TRACE(k.a * 100 + k.b);
    emissions.clear();
    // Size 1 gives a count of 0.5, raised to the least count of 0.75, and the loop rounds that up
    // to one particle.
    Spawn(At({1, 2, 3}), 1.0f, k.a, 0, k.b, 0, 0);
    // A burst adds three of template B per particle. Template A does not appear, as the only
    // particle has i = 0.
    EXPECT_EQ(Count(0x2C1EA0), k.burst ? 3u : 0u);
    EXPECT_EQ(Count(kLit) + Count(kShaded), 1u);
  }
}

TEST_F(ImpactEffectsTest, ParticlesRoundUpAndBurstEveryOddOne) {
  // 5^3 * 0.5 is 62.5: too many; size 1.7 gives 2.4565, rounded up to 3 particles.
  floats = {0.75f, 0.5f, 0.5f};  // the first sample: (0.5, 0, 0)
  Spawn(At({10, 20, 30}), 1.7f, 3, 0, 4, 0, 0);
  EXPECT_EQ(Count(kLit), 3u);
  EXPECT_EQ(Count(0x2C1E48), 1u);  // only the particle of i = 1
  // Three for each of the three particles.
  EXPECT_EQ(Count(0x2C1EA0), 9u);
  const effect_testing::Emission& first = emissions[0];
  // The queued 0.75 becomes 0.5 in the sphere, and 0.5 * 1.7 is 0.85.
  EXPECT_EQ(first.at.x, 10.0f + 0.85f);  // position + sample * size
  EXPECT_EQ(first.velocity.x, 0.85f);    // the offset itself
  // An odd i would have put template A between the plain particle and its three of template B.
  EXPECT_EQ(emissions[1].def, 0x2C1EA0u);  // i = 0 is even
  // The burst velocity is the offset times the planted factor of 4, while the place is not scaled.
  EXPECT_EQ(emissions[1].velocity.x, 0.85f * 4.0f);
  EXPECT_EQ(emissions[1].at.x, 10.0f + 0.85f);  // moved by a sample of (0, 0, 0)
}

TEST_F(ImpactEffectsTest, SmallSizeTakesTheLeastCountAndAFractionRoundsUp) {
  // Size 0 leaves the least count alone to decide: 2.5 runs for i = 0, 1 and 2, exactly 3 stops
  // before i = 3, and 0 returns before the loop.
  struct Case {
    float least;
    size_t particles;
  } cases[] = {{0.75f, 1}, {2.5f, 3}, {3.0f, 3}, {0.0f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.least);
    PlantF32(0x1B49F4, k.least);
    emissions.clear();
    Spawn(At({0, 0, 0}), 0.0f, 0, 0, 0, 0, 0);
    EXPECT_EQ(emissions.size(), k.particles);
  }
}

TEST_F(ImpactEffectsTest, SphereSampleRejectsAndKeepsTheEdge) {
  // The first point has a squared length of 2 and is drawn again; the second has exactly 1, which
  // is not greater than one and so passes.
  floats = {1.0f, 1.0f, 0.5f, 0.0f, 0.5f, 0.5f};  // (1, 1, 0) out, (-1, 0, 0) on the sphere
  const uint32_t out = New<Vec3f>().address;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x72264, out)), out);
  // A rejected point costs all three of its draws, so two tries take six floats.
  EXPECT_EQ(floatDraws, 6);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, -1.0f);
  EXPECT_EQ(draws, 0);
}

TEST_F(ImpactEffectsTest, SoundsOfBothSidesAfterBothDraws) {
  Record(5, 1, 3, 10);
  Record(9, 2, 2, 20);
  const uint32_t seed = 0x1234;
  PlantU32(effect_testing::kObjectSeedAt, seed);
  // Flag 1 leaves the particles out, so only the sound draws are observed.
  Spawn(At({4, 5, 6}), 1.0f, 5, 1, 9, 2, 1);
  // Side A takes the first step of the seed and side B the second. Swapping the two draws would
  // change both items.
  const uint32_t s1 = Lcg(seed), s2 = Lcg(s1);
  ASSERT_EQ(sounds.size(), 2u);
  // For seed 0x1234 the upper half of the first step is 2756, and 2756 % 3 is 2, so side A plays
  // 0xA00C.
  EXPECT_EQ(sounds[0].item, 0xA000 + 10 + (s1 >> 16) % 3);
  EXPECT_EQ(sounds[1].item, 0xA000 + 20 + (s2 >> 16) % 2);
  EXPECT_EQ(sounds[0].at.y, 5.0f);
  EXPECT_EQ(sounds[0].volume, 1.0f);
  EXPECT_TRUE(emissions.empty());
  // Exactly two steps were taken, one per side with sounds.
  EXPECT_EQ(memory::Load32(effect_testing::kObjectSeedAt), s2);
}

TEST_F(ImpactEffectsTest, OneSoundStillStepsTheSeedAndNoneTakesNoDraw) {
  Record(2, 0, 1, 7);
  PlantU32(effect_testing::kObjectSeedAt, 77);
  // Kind 2 has one sound, so the choice is fixed at base 7, yet the seed still moves. Kind 6 has
  // none and leaves it alone, which makes one step in total.
  Spawn(0, 1.0f, 2, 0, 6, 1, 1);  // no position: played without one
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].item, 0xA007u);
  EXPECT_EQ(sounds[0].at.x, 0.0f);  // no emitter
  EXPECT_EQ(sounds[0].at.y, -1.0f);
  EXPECT_EQ(memory::Load32(effect_testing::kObjectSeedAt), Lcg(77));
}

TEST_F(ImpactEffectsTest, FlagsSuppressParticlesAndSounds) {
  Record(1, 0, 2, 0);
  // Flag 2 changes nothing, while 1 and 4 work independently and together as 5.
  struct Case {
    uint32_t flags;
    bool particles, sounds;
  } cases[] = {{0, true, true}, {2, true, true}, {1, false, true}, {4, true, false}, {5, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    emissions.clear();
    sounds.clear();
    floatDraws = 0;
    // Read again for each case, because the earlier cases have already moved the seed.
    const uint32_t seed = memory::Load32(effect_testing::kObjectSeedAt);
    // The same kind on both sides gives two sounds from two draws.
    Spawn(At({0, 0, 0}), 1.0f, 1, 0, 1, 0, k.flags);
    EXPECT_EQ(!emissions.empty(), k.particles);
    EXPECT_EQ(floatDraws > 0, k.particles);
    EXPECT_EQ(sounds.size(), k.sounds ? 2u : 0u);
    // Suppressed sounds must not consume a draw either, or later choices would shift.
    EXPECT_EQ(memory::Load32(effect_testing::kObjectSeedAt) != seed, k.sounds);
  }
}

TEST_F(ImpactEffectsTest, BetweenAsksBothObjects) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  // Slot 11 answers the kind and slot 13 the variant. The answers differ per object, so crossed
  // sides or slots would select a record without sounds.
  Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(11), [&](uint32_t o) {
    asked.push_back({o, 11});
    return o == 0x510000 ? 5u : 9u;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(13), [&](uint32_t o) {
    asked.push_back({o, 13});
    return o == 0x510000 ? 1u : 2u;
  });
  // The position in the list is the slot number, so the two entries sit at indices 11 and 13.
  const uint32_t table = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ObjectTestEntry(11), 0, ObjectTestEntry(13)});
  // The first word of an object points to its table of virtual functions; both objects share one.
  PlantU32(0x510000, table);
  PlantU32(0x520000, table);
  Record(5, 1, 1, 3);
  Record(9, 2, 1, 4);
  Call<Cdecl, void(uint32_t, float, uint32_t, uint32_t, uint32_t)>(0x72727, At({1, 1, 1}), 1.0f, 0x510000u,
                                                                   0x520000u, 1u);
  // The questions go to B first and ask the variant before the kind, yet the sounds below still
  // come out A first.
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {0x520000, 13}, {0x520000, 11}, {0x510000, 13}, {0x510000, 11}}));
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].item, 0xA003u);  // A: kind 5, variant 1
  EXPECT_EQ(sounds[1].item, 0xA004u);  // B: kind 9, variant 2
}

TEST_F(ImpactEffectsTest, AtTakesItsBurstFromItsArgument) {
  Record(0, 2, 1, 5);
  // Kind 0 never bursts in a pair, so the three particles of template B can come only from the
  // last argument.
  Call<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(0x72769, At({1, 2, 3}), 1.0f, 0, 2, 0, 1);
  EXPECT_EQ(Count(0x2C1EA0), 3u);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].item, 0xA005u);
  EXPECT_EQ(sounds[0].at.z, 3.0f);
  emissions.clear();
  // Flag 4 silences this call, which is why the sound count stays at one below. Kind 3 does not
  // bring about a burst by itself here.
  Call<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(0x72769, At({1, 2, 3}), 1.0f, 3, 0, 4,
                                                                           0x100);
  EXPECT_EQ(Count(0x2C1EA0), 0u);  // a byte argument: 0x100 is no burst
  EXPECT_EQ(sounds.size(), 1u);
  // Flag 1 leaves the particles out but still plays; a kind without sounds plays none and
  // takes no draw.
  emissions.clear();
  Call<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(0x72769, At({4, 5, 6}), 1.0f, 0, 2, 1, 1);
  EXPECT_TRUE(emissions.empty());
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1].item, 0xA005u);
  EXPECT_EQ(sounds[1].at.x, 4.0f);
  EXPECT_EQ(sounds[1].at.y, 5.0f);
  EXPECT_EQ(sounds[1].at.z, 6.0f);
  const uint32_t seed = memory::Load32(effect_testing::kObjectSeedAt);
  // Variant 1 of kind 0 has a count of 0, so neither a sound nor a step of the seed may follow.
  Call<Cdecl, void(uint32_t, float, int32_t, int32_t, uint32_t, uint32_t)>(0x72769, At({4, 5, 6}), 1.0f, 0, 1, 1, 0);
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(memory::Load32(effect_testing::kObjectSeedAt), seed);
}

TEST_F(ImpactEffectsTest, KindByName) {
  // Compares the guest strings with the host's strcmp, so a zero result means equal, as the lookup
  // expects.
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x1630B0, [](uint32_t a, uint32_t b) {
    return std::strcmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str());
  });
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x72A7B, AllocString("kind0"))), 0);
  // The last row of the table, which a loop ending one row early would miss.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x72A7B, AllocString("kind21"))), 21);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x72A7B, AllocString("kind7"))), 7);
  // One past the last name: it gets the answer for an unknown name, 3, like any other miss.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x72A7B, AllocString("kind22"))), 3);
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(0x72A7B, AllocString("none"))), 3);
}

// Replaces the pack functions with lookups in loaded, which maps a pack's file name to its items
// in order. A test fills loaded before it calls the loader.
class ImpactSoundLoadTest : public ImpactEffectsTest {
 protected:
  void SetUp() override {
    ImpactEffectsTest::SetUp();
    PlantString(0x1BB8FC, "item");
    PlantString(0x1B47CC, "pack");
    // The title's formatter with its two formats: "<kind>_<variant>_<index>" and "<bank>.pak".
    InstallRaw(0x1620E6, [](X86Context& c) {
      // The raw hook sees the guest stack at entry: the return address is at esp and the arguments
      // start at esp + 4. The two formats are told apart by address, so the planted texts do not
      // matter.
      const uint32_t buffer = memory::Load32(c.esp + 4), format = memory::Load32(c.esp + 8);
      std::string text;
      if (format == 0x1BB8FC)
        text = memory::ReadGuestCString(memory::Load32(c.esp + 12), 64) + "_" +
               std::to_string(int32_t(memory::Load32(c.esp + 16))) + "_" +
               std::to_string(int32_t(memory::Load32(c.esp + 20)));
      else
        text = memory::ReadGuestCString(memory::Load32(c.esp + 12), 64) + ".pak";
      memory::WriteGuestCString(buffer, text, 256);
      c.eax = uint32_t(text.size());
      // Pops the return address only; under cdecl the caller removes the arguments.
      c.esp += 4;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [this](uint32_t name) {
      const std::string n = memory::ReadGuestCString(name, 64);
      // The handle encodes the number of items in the pack, so two loaded packs must differ in
      // size to be told apart. Here they have 7 and 2.
      return loaded.count(n) ? 0x700000u + uint32_t(loaded.find(n)->second.size()) : 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x532E7, [this](uint32_t pack, uint32_t item, uint32_t) {
      if (!pack) return 0u;
      const std::string i = memory::ReadGuestCString(item, 64);
      for (const auto& [name, items] : loaded)
        if (0x700000u + items.size() == pack)
          for (const std::string& s : items)
            if (s == i) return 0x710000u;
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t) {
      const std::string p = memory::ReadGuestCString(pack, 64), i = memory::ReadGuestCString(item, 64);
      const auto it = loaded.find(p);
      if (it == loaded.end()) return 0u;
      for (size_t k = 0; k < it->second.size(); ++k)
        if (it->second[k] == i) return 0x720000u + uint32_t(k) + 0x100u * uint32_t(it->first.size());
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t tag) {
      EXPECT_EQ(tag, 0x1BB910u);
      allocatedSize = size;
      // Four extra bytes keep the request above zero when the loader asks for an empty list.
      return list = Alloc(size + 4);
    });
    const uint32_t banks = 0x1DFF00;
    PlantU32(banks, AllocString("bankA"));
    PlantU32(banks + 4, AllocString("bankBB"));
    PlantU32(banks + 8, 0);
    ImpactSoundList = 0;
    ImpactSoundCount = 0;
    // Stale counts and bases, so that a zero count found later must have been written by the
    // loader.
    for (int32_t k = 0; k < kImpactKindCount; ++k)
      for (int32_t v = 0; v < 3; ++v) Record(k, v, 9, 99);
  }
  std::map<std::string, std::vector<std::string>> loaded;
  uint32_t allocatedSize = 0, list = 0;
};

TEST_F(ImpactSoundLoadTest, SoundsAreCountedListedAndTheBaseIsARunningTotal) {
  // kind 0: variants 0 (2 sounds) and 2 (1) in bank A; kind 3: variant 1 in bank A (3 sounds),
  // found by a fresh search after variant 0 found no bank; kind 4: variant 0 in bank A and
  // variant 1 in bank B, which the kind's bank hides.
  loaded["bankA.pak"] = {"kind0_0_0", "kind0_0_1", "kind0_2_0", "kind3_1_0", "kind3_1_1", "kind3_1_2", "kind4_0_0"};
  loaded["bankBB.pak"] = {"kind4_1_0", "kind21_2_0"};
  // Kind 0 brings three sounds, kind 3 three, kind 4 one and kind 21 one, eight in total.
  Call<Cdecl, void()>(0x72C27);
  EXPECT_EQ(allocatedSize, 4u * 8);
  EXPECT_EQ(ImpactSoundList.Get(), list);
  EXPECT_EQ(ImpactSoundCount.Get(), 8u);
  struct Expected {
    // A base of -1 means that it is not compared, because the loader leaves the base of an empty
    // variant untouched.
    int32_t kind, variant, count, base;
  } expected[] = {{0, 0, 2, 0}, {0, 1, 0, -1}, {0, 2, 1, 2}, {3, 1, 3, 3}, {4, 0, 1, 6},
                  {4, 1, 0, -1}, {21, 2, 1, 7}, {1, 0, 0, -1}, {21, 0, 0, -1}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.kind * 10 + e.variant);
    Ptr<ImpactKindRecord> r = kImpactKindTable + 16 * uint32_t(e.kind);
    EXPECT_EQ(r->count[e.variant], e.count);
    if (e.base >= 0) EXPECT_EQ(r->base[e.variant], e.base);
  }
  EXPECT_EQ(memory::Load32(list), 0x720000u + 0x900);        // kind0_0_0 from bankA.pak
  // Index 3 is the base of kind 3, variant 1, and its item is also number 3 in bank A.
  EXPECT_EQ(memory::Load32(list + 4 * 3), 0x720003u + 0x900);  // kind3_1_0 from bankA.pak
  // The last entry is item 1 of bank B. Kind 21 reaches that bank because bank A has nothing for
  // it.
  EXPECT_EQ(memory::Load32(list + 4 * 7), 0x720001u + 0xA00);  // kind21_2_0 from bankBB.pak
}

TEST_F(ImpactSoundLoadTest, NoBanksLeaveEveryCountAtZero) {
  // A null first pointer ends the bank list at once, so the pack name stays empty and no variant
  // gets as far as counting.
  PlantU32(0x1DFF00, 0);
  Call<Cdecl, void()>(0x72C27);
  EXPECT_EQ(allocatedSize, 0u);
  EXPECT_EQ(ImpactSoundCount.Get(), 0u);
  // The planted counts of 9 must be gone, or an impact would index a list with no entries.
  for (int32_t k = 0; k < kImpactKindCount; ++k)
    for (int32_t v = 0; v < 3; ++v) EXPECT_EQ((Ptr<ImpactKindRecord>(kImpactKindTable + 16 * uint32_t(k))->count[v]), 0);
}

}  // namespace
}  // namespace effects
