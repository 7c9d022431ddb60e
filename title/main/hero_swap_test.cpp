/*
 * Runs the hero swap routines by their guest addresses, with the pack loader, heap, audio and
 * spawn routines replaced by fakes. The fakes write what they are asked to do into event lists,
 * and a set of loaded pack names stands for the loader's state, so a find, load or unload sees
 * what went before. The tests plant globals directly in guest memory, call a routine and compare
 * memory and events. They cover the roster, the block stacks of both halves, a complete swap step
 * by step and the final release.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// These addresses have to match the ones the routines are registered under, since the calls go
// through them.
constexpr uint32_t kInitAt = 0x3AA11;
constexpr uint32_t kExhaustedAt = 0x3AB1C;
constexpr uint32_t kTakeAt = 0x3AC1E;
constexpr uint32_t kReleaseAt = 0x3AC6F;
constexpr uint32_t kAllocAt = 0x3ACB3;
constexpr uint32_t kAllocForPlayerAt = 0x3ACBA;
constexpr uint32_t kResizeAt = 0x3ACFE;
constexpr uint32_t kFreeAt = 0x3AD3C;
constexpr uint32_t kHeroSwapUpdateAt = 0x3AD6C;
constexpr uint32_t kRoster = 0x2AFDE4;
constexpr uint32_t kTops = 0x2AFDFC;
constexpr uint32_t kCounts = 0x2AFDF8;
constexpr uint32_t kState = 0x2AFE08;
constexpr uint32_t kSwapPlayer = 0x2AFE09;
// Player 0's slot; player 1's follows 184 bytes later. A slot starts with the hero index.
constexpr uint32_t kSlots = 0x44A820;
constexpr uint32_t kHalf = 1200000;

class HeroSwapTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantString(0x1B53C0, "swapper");
    PlantString(0x1B7E28, "#one");
    PlantString(0x1B7E20, "#two");
    PlantString(0x1B7E30, "refuge");
    // 64 bytes are enough to stand for the large buffer, because the allocator only computes
    // addresses in it and does not write to it.
    buffer = Alloc(64);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t)>(0x558DF, [this](uint32_t size, uint32_t) {
      allocated = size;
      return buffer;
    });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t block) { freed.push_back(block); });
    // A zero table means that the hooks are removed, which the event text keeps apart from
    // installing them.
    Fake<Cdecl, uint32_t(uint32_t)>(0x52A57, [this](uint32_t table) {
      events.push_back(table ? "hooks" : "no hooks");
      return table;
    });
    Fake<Cdecl, void(uint8_t)>(0x6B454, [this](uint8_t v) { events.push_back("audio A " + std::to_string(v)); });
    Fake<Cdecl, void(uint8_t)>(0x6AF2F, [this](uint8_t v) { events.push_back("audio B " + std::to_string(v)); });
    // Builds names such as hero3v1 from the hero and the variant, so the event list shows which
    // variant was asked for.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x7C681, [this](uint32_t base, uint32_t hero, uint32_t kind, uint32_t word) {
          EXPECT_EQ(word, 0u);
          EXPECT_EQ(base == 0, kind == 0);  // variants name the stored entry they stand for
          return Name("hero" + std::to_string(hero) + "v" + std::to_string(kind));
        });
    // A pack is found only while its name is in the loaded set; otherwise the answer is 0.
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [this](uint32_t name) {
      return loaded.count(Text(name)) ? packOf[Text(name)] : 0u;
    });
    // Erasing reports whether the name was present, so a pack that is not loaded leaves no unload
    // event and the expected list would not match.
    Fake<Cdecl, void(uint32_t)>(0x53225, [this](uint32_t pack) {
      for (auto& [name, p] : packOf)
        if (p == pack && loaded.erase(name)) events.push_back("unload " + name);
    });
    Fake<Cdecl, void(uint32_t)>(0x6CC3E, [this](uint32_t pack) {
      std::string named = "?";
      for (auto& [name, p] : packOf)
        if (p == pack) named = name;
      events.push_back("forget " + named);
    });
    Fake<Cdecl, void(uint32_t)>(0x1496B6, [this](uint32_t player) { events.push_back("front end " + std::to_string(player)); });
    Fake<Cdecl, void()>(0x52B22, [] {});
    // The pack counts as loaded at once, so the next step already finds it and requests the
    // following one.
    Fake<Cdecl, uint32_t(uint32_t)>(0x537B1, [this](uint32_t name) {
      events.push_back("load " + Text(name));
      loaded.insert(Text(name));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t)>(0x45950, [this](uint32_t player) { events.push_back("remember " + std::to_string(player)); });
    Fake<Cdecl, void(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x84C14, [this](uint32_t player, float x, float y, float z, uint32_t a, uint32_t b, uint32_t d) {
          spawns.push_back({float(player), x, y, z, float(a), float(b), float(d)});
        });
  }
  // The same text gives the same string address and the same pack handle each time. The 4-byte
  // allocation serves only as a distinct nonzero handle.
  uint32_t Name(const std::string& text) {
    if (!names.count(text)) names[text] = AllocString(text);
    if (!packOf.count(text)) packOf[text] = Alloc(4);
    return names[text];
  }
  static std::string Text(uint32_t at) {
    std::string s;
    for (uint8_t ch; (ch = memory::Load8(at)) != 0; ++at) s += char(ch);
    return s;
  }
  // Plants the two hero lists, which lie 16 bytes apart; a fourth value of -1 makes a list of
  // three.
  void Lists(std::vector<int32_t> first, std::vector<int32_t> second) {
    for (uint32_t i = 0; i < 4; ++i) PlantU32(0x2ADD58 + 4 * i, uint32_t(first[i]));
    for (uint32_t i = 0; i < 4; ++i) PlantU32(0x2ADD68 + 4 * i, uint32_t(second[i]));
  }
  uint8_t Init(const std::string& level) { return Call<Cdecl, uint8_t(uint32_t)>(kInitAt, AllocString(level)); }
  int32_t Take(int8_t player) { return Call<Cdecl, int32_t(int8_t)>(kTakeAt, player); }
  uint32_t Top(uint32_t p) { return memory::Load32(kTops + 4 * p); }
  // Plants the start of the hero's row of six entries and leaves the rest as it is, so the number
  // of names given decides where the pack scan stops.
  void HeroPacks(uint32_t hero, std::vector<std::string> stored) {
    for (uint32_t i = 0; i < stored.size(); ++i) PlantU32(0x1E35F8 + 24 * hero + 4 * i, Name(stored[i]));
  }
  void Step() { Call<Cdecl, void()>(kHeroSwapUpdateAt); }

  uint32_t buffer = 0, allocated = 0;
  std::vector<uint32_t> freed;
  std::vector<std::string> events;
  std::map<std::string, uint32_t> names, packOf;
  std::set<std::string> loaded;
  std::vector<std::vector<float>> spawns;
};

TEST_F(HeroSwapTest, RosterLayoutsAndTheOrderHeroesAreTaken) {
  // The roster holds the bytes expected right after init; taken holds the results of repeated
  // draws by one player, ending with the -1 of an empty roster.
  struct Case {
    int32_t mode;
    std::vector<int32_t> first, second;
    std::vector<uint8_t> roster;
    int8_t player;
    std::vector<int32_t> taken;
  } cases[] = {
      {1, {1, 2, 3, 4}, {5, 6, 7, 8}, {0xFF, 0xFF, 3, 4, 5, 6, 7, 8}, 0, {3, 4, 5, 6, 7, 8, -1}},
      {2, {1, 2, 3, 4}, {5, 6, 7, 8}, {0xFF, 2, 3, 4, 0xFF, 6, 7, 8}, 1, {6, 7, 8, 2, 3, 4, -1}},
      {2, {1, 2, 3, -1}, {5, 6, 7, -1}, {0xFF, 2, 3, 0xFF, 6, 7}, 1, {6, 7, 2, 3, -1}},
      {2, {1, 2, 3, -1}, {5, 6, 7, 8}, {0xFF, 2, 3, 0xFF, 6, 7, 8}, 0, {2, 3, 6, 7, 8, -1}},
  };
  // In the second case player 1 starts at index 4, draws 6, 7 and 8, then wraps to 2, 3 and 4. The
  // cases with -1 shift the start of the second list to index 3.
  for (const Case& k : cases) {
    PlantU32(0x2C2F90, uint32_t(k.mode));
    Lists(k.first, k.second);
    // Planted as 1 so that the check below shows that init clears it.
    PlantU8(0x2AFD89, 1);
    ASSERT_EQ(Init("swapper"), 1);
    EXPECT_EQ(allocated, 2400000u);
    EXPECT_EQ(memory::Load32(0x2AFE04), buffer);
    EXPECT_EQ(Top(0), buffer);
    EXPECT_EQ(Top(1), buffer + kHalf);
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kExhaustedAt)), 0u);
    EXPECT_EQ(int8_t(memory::Load8(0x2AFDE1)), int8_t(k.roster.size()));
    // The bytes past the roster's length must read 0xFF as well, up to the full 20.
    for (uint32_t i = 0; i < 20; ++i)
      EXPECT_EQ(memory::Load8(kRoster + i), (i < k.roster.size() ? k.roster[i] : 0xFF)) << k.mode << " byte " << i;
    std::vector<int32_t> taken;
    for (size_t i = 0; i < k.taken.size(); ++i) taken.push_back(Take(k.player));
    EXPECT_EQ(taken, k.taken) << k.mode;
  }
}

TEST_F(HeroSwapTest, AnotherLevelGetsNoBufferAndKeepsTheRoster) {
  // A stale base and a roster byte are planted to show that init clears the first and leaves the
  // second alone.
  PlantU32(0x2AFE04, buffer);
  PlantU8(kRoster + 2, 9);
  EXPECT_EQ(Init("elsewhere"), 0);
  EXPECT_EQ(memory::Load32(0x2AFE04), 0u);
  EXPECT_EQ(memory::Load8(kRoster + 2), 9);
  EXPECT_EQ(allocated, 0u);
}

TEST_F(HeroSwapTest, BlocksGrowFromEachHalfAndAreFreedLastInFirstOut) {
  Lists({1, 2, 3, 4}, {5, 6, 7, 8});
  ASSERT_EQ(Init("swapper"), 1);
  PlantU8(kSwapPlayer, 0);
  // 100 bytes round up to 112, so the next block starts at 112 and its 16 bytes bring the top to
  // 128.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocAt, 100u, 0u)), buffer);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocAt, 16u, 0u)), buffer + 112);
  EXPECT_EQ(Top(0), buffer + 128);
  // A resize changes only the last block, whatever address is passed.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kResizeAt, buffer, 40u)), 0u);
  // 40 rounds to 48 and replaces the 16 bytes of the last block: 128 + 48 - 16 = 160.
  EXPECT_EQ(Top(0), buffer + 160);
  // Offset 12 is the size of the second block and offset 4 the size of the first, which must not
  // change.
  EXPECT_EQ(memory::Load32(0x2AFD90 + 12), 48u);
  EXPECT_EQ(memory::Load32(0x2AFD90 + 4), 112u);
  // The second entry takes the player from ecx.
  for (uint32_t size : {40u, 33u}) {
    // Builds the call by hand: the player in ecx and the size on the stack, which the caller
    // removes again after the call.
    c.ecx = 1;
    c.esp -= 4;
    memory::Store32(c.esp, size);
    dispatch::CallIndirect(c, kAllocForPlayerAt);
    c.esp += 4;
    // 40 and 33 both take 48 bytes, so the second block starts 48 bytes into player 1's half.
    EXPECT_EQ(c.eax, buffer + kHalf + (size == 40 ? 0 : 48));
  }
  EXPECT_EQ(Top(1), buffer + kHalf + 48 + 48);
  EXPECT_EQ(memory::Load8(kCounts + 1), 2);
  EXPECT_EQ(memory::Load8(kCounts), 2);
  // The address of the first block is passed, yet the second one is freed, with its rounded size
  // of 48 as the result.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kFreeAt, buffer)), 48u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kFreeAt, buffer + 112)), 112u);
  EXPECT_EQ(Top(0), buffer);
  EXPECT_EQ(memory::Load8(kCounts), 0);
  // Nothing left to free.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kFreeAt, buffer)), 0u);
  EXPECT_EQ(Top(0), buffer);
}

TEST_F(HeroSwapTest, ASixthBlockOrAnOverflowingSizeIsRefused) {
  Lists({1, 2, 3, 4}, {5, 6, 7, 8});
  ASSERT_EQ(Init("swapper"), 1);
  struct Case {
    int8_t player;
    std::vector<uint32_t> sizes;
    uint32_t lastResult;  // offset from the player's half, or ~0 for a refusal
  } cases[] = {
      {0, {16, 16, 16, 16, 16, 16}, ~0u},
      {1, {16, 16, 16, 16, 16}, 64},
      {0, {kHalf}, 0},
      {1, {kHalf + 1}, ~0u},
      {0, {kHalf - 16, 17}, ~0u},
      {1, {0xFFFFFFF8u}, ~0u},
  };
  // Five blocks of 16 put the last at 64, and a sixth finds no entry free. The half is a multiple
  // of 16, so one block can fill it exactly, while 17 bytes after all but 16 round to 32 and do
  // not fit.
  for (const Case& k : cases) {
    PlantU8(kSwapPlayer, uint8_t(k.player));
    // Count and top are reset so that each case starts with an empty half, whatever the case
    // before it left.
    PlantU8(kCounts + uint32_t(k.player), 0);
    const uint32_t half = buffer + kHalf * uint32_t(k.player);
    PlantU32(kTops + 4 * uint32_t(k.player), half);
    uint32_t last = 0;
    for (uint32_t size : k.sizes) last = Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocAt, size, 0u);
    EXPECT_EQ(last, (k.lastResult == ~0u ? 0u : half + k.lastResult)) << k.sizes.size();
    EXPECT_LE(memory::Load8(kCounts + uint32_t(k.player)), 5);
    EXPECT_LE(Top(uint32_t(k.player)), half + kHalf);
  }
  EXPECT_TRUE(LogContains("hero packs"));
  // A resize past the half keeps the block as it was.
  PlantU8(kSwapPlayer, 0);
  PlantU8(kCounts, 0);
  PlantU32(kTops, buffer);
  Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kAllocAt, 32u, 0u);
  // 16 bytes more than the half holds, so the top must stay at the 32 bytes of the existing block.
  Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kResizeAt, buffer, kHalf + 16);
  EXPECT_EQ(Top(0), buffer + 32);
}

// With all entries taken and no countdown running, one step raises the exhausted flag and the
// state stays 0.
TEST_F(HeroSwapTest, AnEmptyRosterEndsTheSwapping) {
  PlantU8(0x2AFDE1, 6);
  for (uint32_t i = 0; i < 20; ++i) PlantU8(kRoster + i, 0xFF);
  Step();
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kExhaustedAt)), 1u);
  EXPECT_EQ(memory::Load8(kState), 0);
}

// A hero swap from the start: the old hero's packs go one per step (last first), the new
// hero's packs are requested one per step, then the new hero is spawned.
TEST_F(HeroSwapTest, ASwapUnloadsLoadsAndSpawnsOneStepAtATime) {
  // Runs the same swap with and without a hero in the other slot, which changes only where the
  // search for a free spot begins.
  for (bool partner : {true, false}) {
    SCOPED_TRACE(partner);
    events.clear();
    spawns.clear();
    PlantU32(0x2C2F90, 1);
    Lists({1, 2, 3, 4}, {5, 6, 7, 8});
    ASSERT_EQ(Init("swapper"), 1);
    HeroPacks(1, {"base", "coat#two"});
    HeroPacks(3, {"base", "tool#one", "plain"});
    // The names under which hero 1's two entries are looked up: entry 0 as v0, and the one with
    // the second marker as v2.
    loaded = {"hero1v0", "hero1v2"};
    PlantU32(kSlots, 1);
    PlantU16(0x2C2EE8, 70);
    PlantU16(0x2C2EEA, 30);
    std::vector<uint32_t> deleted;
    // Three neighbouring addresses from the host callback range serve as the fake objects'
    // methods.
    const uint32_t heroSlot = dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 20);
    const uint32_t posSlot = heroSlot + 4, sessionSlot = heroSlot + 8;
    // Self and flag are added together, so the expected value hero + 1 also proves that the
    // argument was 1.
    Fake<Thiscall, void(uint32_t, uint32_t)>(heroSlot, [&](uint32_t self, uint32_t flag) { deleted.push_back(self + flag); });
    Fake<Thiscall, void(uint32_t)>(sessionSlot, [&](uint32_t self) { deleted.push_back(self); });
    Fake<Thiscall, uint32_t(uint32_t)>(posSlot, [](uint32_t self) { return self + 4; });
    // The indexes 1, 2 and 20 are the ones UpdateHeroSwap calls through, so the table needs 21
    // entries.
    std::vector<uint32_t> vt(21, 0);
    vt[1] = posSlot;
    vt[2] = sessionSlot;
    vt[20] = heroSlot;
    const uint32_t table = Alloc(4 * 21);
    for (uint32_t i = 0; i < 21; ++i) PlantU32(table + 4 * i, vt[i]);
    const uint32_t hero = Alloc(16), session = Alloc(16), other = Alloc(16), refuge = Alloc(16);
    for (uint32_t o : {hero, session, other, refuge}) PlantU32(o, table);
    // The position starts 4 bytes into the object, where the fake position method points.
    PlantF32(other + 4, 1), PlantF32(other + 8, 2), PlantF32(other + 12, 3);
    PlantF32(refuge + 4, 7), PlantF32(refuge + 8, 8), PlantF32(refuge + 12, 9);
    PlantU32(kSlots + 0x6C, 0);
    PlantU32(kSlots + 184 + 0x6C, hero);
    PlantU32(kSlots + 184 + 0x70, session);
    PlantU32(kSlots + 184, 2);
    PlantU32(kSlots + 0x6C, partner ? other : 0);
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t name) {
      EXPECT_EQ(name, 0x1B7E30u);
      return refuge;
    });
    std::vector<float> asked;
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x5AE4B, [&](uint32_t out, float x, float y, float z, int32_t spread, int32_t clearance, uint32_t found, uint32_t h) {
          EXPECT_EQ(spread, 60);
          EXPECT_EQ(clearance, 20);
          EXPECT_EQ(h, 0u);
          asked.push_back(x);
          PlantF32(out, x + 100), PlantF32(out + 4, y), PlantF32(out + 8, z);
          PlantU8(found, x == 7 ? 1 : 0);  // only the spot by the refuge is free
          return out;
        });
    // Player 0's countdown is above 60, so player 1 is swapped; its hero is 2 (packs planted for 1
    // and 3): make the current hero 1.
    PlantU32(kSlots + 184, 1);
    Step();
    EXPECT_EQ(memory::Load8(kState), 1);
    EXPECT_EQ(int8_t(memory::Load8(kSwapPlayer)), 1);
    EXPECT_EQ(deleted, (std::vector<uint32_t>{hero + 1, session}));
    // Two steps unload the two packs. The step after them finds nothing left, draws hero 3 from
    // index 2 of the roster and enters state 2.
    Step();
    Step();
    EXPECT_EQ(memory::Load8(kState), 1);
    Step();
    EXPECT_EQ(memory::Load8(kState), 2);
    EXPECT_EQ(memory::Load32(0x1DE2AC), 3u);
    // Three steps request the three packs one by one; the fourth finds them all loaded and moves
    // to state 3.
    Step();
    Step();
    Step();
    EXPECT_EQ(memory::Load8(kState), 2);
    Step();
    EXPECT_EQ(memory::Load8(kState), 3);
    Step();
    EXPECT_EQ(memory::Load8(kState), 0);
    EXPECT_EQ(memory::Load32(kSlots + 184), 3u);
    // Each unload forgets the pack's sounds and runs under the hero allocator with the audio
    // bytes set; the loads run under it from the end of the unloads; the new hero's variant
    // pack is remembered before the spawn.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "forget hero1v2", "front end 1", "hooks", "audio A 0", "audio B 1", "unload hero1v2", "audio B 0",
                          "no hooks", "audio A 1", "forget hero1v0", "hooks", "audio A 0", "audio B 1", "unload hero1v0",
                          "audio B 0", "no hooks", "audio A 1", "hooks", "audio A 0", "load hero3v0", "load hero3v1",
                          "load plain", "no hooks", "audio A 1", "remember 1"}));
    // The spot near the partner at x = 1 is reported as taken, so the search is repeated from the
    // refuge at x = 7. Without a partner it starts there.
    EXPECT_EQ(asked, (partner ? std::vector<float>{1, 7} : std::vector<float>{7}));
    ASSERT_EQ(spawns.size(), 1u);
    // Player 1, then the spot 100 to the right of the refuge, then the three fixed arguments.
    EXPECT_EQ(spawns[0], (std::vector<float>{1, 107, 8, 9, 0, 2, 8}));
  }
}

TEST_F(HeroSwapTest, ReleaseUnloadsEachPlayersHeroAndFreesTheBuffer) {
  Lists({1, 2, 3, 4}, {5, 6, 7, 8});
  ASSERT_EQ(Init("swapper"), 1);
  HeroPacks(1, {"base"});
  HeroPacks(2, {"base", "plain"});
  loaded = {"hero1v0", "hero2v0", "plain"};
  PlantU32(kSlots, 1);
  PlantU32(kSlots + 184, 2);
  PlantU32(0x1E0010, 2);
  PlantU8(0x2C301C, 1);
  // Planted as if a swap were under way, so the check below shows that release resets the state.
  PlantU8(kState, 2);
  events.clear();
  Call<Cdecl, void()>(kReleaseAt);
  EXPECT_TRUE(loaded.empty());
  // Each player's packs, last first, under the hero allocator with the audio bytes set.
  EXPECT_EQ(events, (std::vector<std::string>{"hooks", "audio A 0", "audio B 1", "unload hero1v0", "audio B 0",
                                              "no hooks", "audio A 1", "hooks", "audio A 0", "audio B 1", "unload plain",
                                              "unload hero2v0", "audio B 0", "no hooks", "audio A 1"}));
  EXPECT_EQ(memory::Load8(kState), 0);
  EXPECT_EQ(freed, (std::vector<uint32_t>{buffer}));
  EXPECT_EQ(memory::Load32(0x2AFE04), 0u);
}

}  // namespace
}  // namespace mainloop
