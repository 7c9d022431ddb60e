/*
 * Calls the object's routines by guest address and replaces most of what they call with fakes that
 * append a line to a shared log, `calls`. The tests compare that log, and so the order of the
 * calls, along with the fields left in guest memory. One fixture builds the object and fakes its
 * base constructor, allocation and companions; a second one derives from it and adds the spatial
 * query, the overlap tests and the movement that an update needs. The log keeps growing within a
 * test, so tests clear it before a step whose exact calls matter.
 */
#include "title/world/listed_world_object.h"

#include "host/runtime/dispatch.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class ListedWorldObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    PlantString(0x1C7884, "height");
    PlantString(0x1C787C, "width");
    PlantString(0x1C7874, "depth");
    PlantString(0x1C73DC, "trail");
    PlantString(0x1B47B4, "sounds");
    PlantString(0x1C1B7C, "_snd");
    PlantF32(0x1BA970, 0.75f);
    FakeSounds();
    FakeBase();
    // The stub reads `reach` when it is called, so a test can change the value after setup.
    self = MakeObject(112, {1.0f, 2.0f, 3.0f}, {{5, Stub<double(uint32_t)>([this](uint32_t o) {
                                                  EXPECT_EQ(o, self);
                                                  Log("reach");
                                                  return reach;
                                                })}});
    // Stands in for the base constructor and stores only the property list. The object therefore
    // stays at 1,2,3 even when a test passes another position, and the other fields checked after
    // construction are set by the routine under test.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
          EXPECT_EQ(o, self);
          Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
          memory::Ref<core::GameObject>(o).properties = props;
          return o;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t v) {
      EXPECT_EQ(o, self);
      Log("heading " + HzHex(v));
    });
    // Only the "trail" key with a default of 0 is accepted, so `trailProperty` alone decides what
    // the construction sees for that property.
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t n) {
      EXPECT_EQ(o, self);
      EXPECT_EQ(key, 0x1C73DCu);
      EXPECT_EQ(n, 0);
      return trailProperty;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Log("alloc " + std::to_string(size));
      return allocFails ? 0u : AllocFilled(size);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF300, [this](uint32_t b, uint32_t owner) {
      Log(std::string("trail companion") + (owner == self ? "" : " other"));
      return b;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF9D01, [this](uint32_t b, uint32_t owner) {
      Log(std::string("sprite companion") + (owner == self ? "" : " other"));
      return b;
    });
  }
  ListedWorldObject& L() { return memory::Ref<ListedWorldObject>(self); }
  // `words` is the low half of the mask, then the high half, both in hex: "1234 20F" is high 0x20F
  // over low 0x1234.
  std::string Mask(const std::string& words) const { return "mask " + HzHex(self) + " " + words; }
  core::GameObject& G() { return memory::Ref<core::GameObject>(self); }
  // Clears the log after its own setup, so `calls` afterwards holds this one construction. The
  // property list 0x7070 is just a marker that the fakes log and pass on.
  uint32_t Build(float height, float first, float second, int32_t mode, uint32_t sounds = 1) {
    const uint32_t position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {7.0f, 8.0f, 9.0f};
    calls.clear();
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, float, float, float, int32_t, uint32_t)>(
        0x1031A8, self, 0x7070, position, 0x12345, height, first, second, mode, sounds);
  }

  uint32_t self = 0;
  double reach = 5.0;
  int32_t trailProperty = 0;
  bool allocFails = false;
};

TEST_F(ListedWorldObjectTest, SetObjectModeAndItsSavedWord) {
  L().soundsEnabled = 1;
  L().modeItem = 0x4545;
  L().loopHandle = 0x33;
  // The low bits 0xF are there to show that only 0x200 is removed: 0x20F must come out as 0xF.
  G().stateMaskHigh = 0x20F;
  G().stateMaskLow = 0x1234;
  Call<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, self, 2);
  Call<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, self, 2);
  // Mode 2 twice: the one-shot sound plays twice, the loop is stopped once.
  EXPECT_EQ(calls, (std::vector<std::string>{Mask("1234 F"), "play 4545 1,2,3 1", "stop 51", Mask("1234 F"),
                                             "play 4545 1,2,3 1"}));
  EXPECT_EQ(L().loopHandle, -1);
  EXPECT_EQ(L().mode, 2);
  // The unchecked setter also takes 3 and -1 and treats them like any mode other than 2. Sounds
  // are still enabled and a mode sound is set, so the single mask line shows that these modes play
  // nothing.
  for (int32_t mode : {0, 1, 3, -1}) {
    calls.clear();
    G().stateMaskHigh = 0x10;
    Call<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, self, mode);
    EXPECT_EQ(calls, (std::vector<std::string>{Mask("1234 210")})) << mode;
    EXPECT_EQ(L().mode, mode);
  }
  // Without sounds mode 2 only clears the bit.
  L().soundsEnabled = 0;
  // This handle survives the silent mode change and is the one the load at the end of the test
  // stops; 0x33 is logged as 51.
  L().loopHandle = 0x33;
  calls.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, self, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{Mask("1234 10")}));
  EXPECT_EQ(L().loopHandle, 0x33);
  // Checked: 0..2 only.
  for (int32_t mode : {3, -1}) {
    L().mode = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t, int32_t)>(0xFF6EE, self, mode);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(L().mode, 1);
  }
  Call<Thiscall, void(uint32_t, int32_t)>(0xFF6EE, self, 0);
  EXPECT_EQ(L().mode, 0);
  // The saved word: written, and read back through the whole mode-2 path.
  const uint32_t word = Alloc(4);
  // A value outside 0..2 shows that saving writes the word as it stands.
  L().mode = 0x2A;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF9FEC, self, word)), 4u);
  EXPECT_EQ(memory::Load32(word), 0x2Au);
  memory::Store32(word, 2);
  L().soundsEnabled = 1;
  L().modeItem = 0x4646;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF6D3, self, word)), 4u);
  EXPECT_EQ(L().mode, 2);
  // The checked call with mode 0 had raised the high half from 0x10 to 0x210, and loading mode 2
  // brings it back to 0x10.
  EXPECT_EQ(calls, (std::vector<std::string>{Mask("1234 10"), "play 4646 1,2,3 1", "stop 51"}));
}

TEST_F(ListedWorldObjectTest, ExplicitConstructionAndCompanions) {
  // Fills everything after the first word, 4 + 108 = 112 bytes, so a field the constructor leaves
  // alone shows 0x6B bytes and not a lucky zero.
  memory::FillGuest(self + 4, 0x6B, 108);
  // Bits set beforehand must survive: low 0x1 becomes 0x3001 and high 0x2 becomes 0x202 in the
  // expected mask line.
  G().stateMaskLow = 0x1;
  G().stateMaskHigh = 0x2;
  // The sounds argument 0x101 has a bit above its low byte, yet the one-byte field must end up as
  // exactly 1.
  EXPECT_EQ(Build(2.75f, 1.5f, 300.25f, 1, 0x101), self);
  EXPECT_EQ(memory::Load32(self), 0x1C60B4u);
  EXPECT_EQ(G().objectHeight, 2.75f);
  EXPECT_EQ(G().rectHalfSize[0], 1.5f);
  EXPECT_EQ(G().rectHalfSize[1], 300.25f);
  EXPECT_EQ(G().word8, 300.25f);
  EXPECT_EQ(G().drawHeight, 3);
  // 300 is 0x12C, so the stored byte is 0x2C, or 44.
  EXPECT_EQ(G().drawRadius, 300 & 0xFF);  // the low byte
  EXPECT_EQ(L().soundsEnabled, 1);
  EXPECT_EQ(L().firstUpdate, 1);
  EXPECT_EQ(L().loopHandle, -1);
  EXPECT_EQ(L().loopItem, 0u);
  EXPECT_EQ(L().modeItem, 0u);
  // The companion mode passed in was 1; it picks the companion and is not kept as the object's own
  // mode.
  EXPECT_EQ(L().mode, 0);
  EXPECT_NE(L().companion, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"game object 1BDC30 7,8,9 7070", "heading 12345", "alloc 56",
                                             "sprite companion", Mask("3001 202"), "list 10 " + HzHex(self)}));
  struct Case {
    int32_t property, mode;
    bool fails;
    std::vector<std::string> made;
  };
  // A non-zero trail property wins over the mode, so {5, 1} makes a trail companion where {0, 1}
  // makes a sprite one. Without the property, mode 0 means trail, 1 means sprite, and -1 and 2
  // mean none. In the last row the allocation returns 0, so no companion constructor may run.
  const std::vector<Case> cases = {
      {0, 0, false, {"alloc 208", "trail companion"}},
      {5, 1, false, {"alloc 208", "trail companion"}},
      {0, 1, false, {"alloc 56", "sprite companion"}},
      {0, -1, false, {}},
      {0, 2, false, {}},
      {0, 0, true, {"alloc 208"}},
  };
  for (const Case& k : cases) {
    trailProperty = k.property;
    allocFails = k.fails;
    // A stale non-zero value, so a zero afterwards proves that the construction itself cleared the
    // field.
    L().companion = 0x5555;
    Build(1.0f, 2.0f, 1.0f, k.mode);
    EXPECT_EQ(Matching("alloc").size() + Count("trail") + Count("sprite"), k.made.size());
    for (const auto& s : k.made) EXPECT_EQ(Count(s), 1) << s;
    // Two expected lines mean an allocation and a constructor, the one outcome that leaves a
    // companion. One line is a failed allocation and none is no attempt.
    EXPECT_EQ(L().companion == 0, k.made.size() != 2) << k.mode;
  }
}

TEST_F(ListedWorldObjectTest, PropertyConstruction) {
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {7.0f, 8.0f, 9.0f};
  // Three different sizes, so that swapped properties would show up in the checks below.
  const uint32_t props = Properties({"height=4.5", "width=2", "depth=3.25"});
  memory::FillGuest(self + 88, kFillByte, 24);  // the class's own rows, over the marker
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(0x10328D, self, props,
                                                                                          position, 0x40, 1)),
            self);
  EXPECT_EQ(L().mode, 0);
  EXPECT_EQ(L().firstUpdate, 1);
  EXPECT_EQ(L().soundsEnabled, 1);
  EXPECT_EQ(L().loopHandle, -1);
  EXPECT_EQ(L().loopItem, 0u);
  EXPECT_EQ(L().modeItem, 0u);
  EXPECT_EQ(Count("heading 40"), 1);
  EXPECT_EQ(G().objectHeight, 4.5f);
  EXPECT_EQ(G().rectHalfSize[0], 2.0f);
  EXPECT_EQ(G().rectHalfSize[1], 3.25f);
  EXPECT_EQ(G().word8, 3.25f);
  EXPECT_EQ(G().drawHeight, 5);
  EXPECT_EQ(G().drawRadius, 3);
  EXPECT_EQ(L().companion, 0u);  // mode -1 and no trail property
  EXPECT_EQ(Count("alloc"), 0);
  // This route passes no companion mode, so the property by itself must bring the trail companion.
  trailProperty = 1;
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(0x10328D, self, Properties({}), position,
                                                                            0, 0);
  EXPECT_EQ(G().objectHeight, 0.0f);
  // Absent size properties read as 0, but the draw height still comes out as 1.
  EXPECT_EQ(G().drawHeight, 1);
  EXPECT_EQ(L().soundsEnabled, 0);
  // The log was not cleared between the two constructions; the first made no companion, so the
  // count belongs to the second.
  EXPECT_EQ(Count("trail companion"), 1);
}

class ListedWorldObjectUpdateTest : public ListedWorldObjectTest {
 protected:
  void SetUp() override {
    ListedWorldObjectTest::SetUp();
    // Tests start past the first update; those about starting sounds set this back to 1.
    L().firstUpdate = 0;
    L().soundsEnabled = 1;
    L().loopHandle = -1;
    Fake<Cdecl, uint32_t()>(0x22025, [this]() { return modal; });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      Log("activation " + std::to_string(r));
      return active;
    });
    // Writes the handles in `found` followed by a 0 that ends the list. The two words at 0x3189B0
    // and 0x3189B4 are logged at this moment because the update changes them only around the
    // query.
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float a, float b, float cc, float d, float e, float f, uint32_t out, int32_t n) {
          Log("query " + HzNum(a) + "," + HzNum(b) + "," + HzNum(cc) + " " + HzNum(d) + "," + HzNum(e) + "," +
              HzNum(f) + " " + std::to_string(n) + " exclude " + HzHex(memory::Load32(0x3189B0)) + " " +
              HzHex(memory::Load32(0x3189B4)));
          for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
          memory::Store32(out + 4 * uint32_t(found.size()), 0);
          return 0u;
        });
    // Both overlap tests write the same push vector whether or not they report an overlap, so the
    // caller has to go by the returned byte. Only x and y are written here; the z of 0 in the
    // expected moves comes from the update itself.
    const auto overlap = [this](const char* what) {
      return [this, what](uint32_t a, uint32_t b, uint32_t v) {
        EXPECT_EQ(b, self);
        Log(std::string(what) + " " + Name(a));
        memory::StoreF32(v, 1.5f);
        memory::StoreF32(v + 4, -2.5f);
        return uint8_t(overlapping.count(a) ? 1 : 0);
      };
    };
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x5C0E7, overlap("shapes"));
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t)>(0x59A95, overlap("bounds"));
    // Returns `resolved`, whose bit of value 2 decides whether the update goes on to move the
    // object.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C291, [this](uint32_t a, uint32_t b, uint32_t v, uint32_t f, uint32_t flags) {
          EXPECT_EQ(b, self);
          EXPECT_EQ(memory::Load32(f), 0u);
          Log("resolve " + Name(a) + " " + HzNum(memory::LoadF32(v)) + " " + std::to_string(flags));
          return resolved;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t a, uint32_t b, uint32_t cc, uint32_t e) {
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("move " + Name(o) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z) + " " +
              std::to_string(a + b + cc + e));
          return 0u;
        });
    // Recognisable values, to check that the update puts both words back after its query.
    PlantU32(0x3189B0, 0x1111);
    PlantU32(0x3189B4, 0x2222);
  }
  // The name is captured by value because the address is not known until MakeObject returns. The
  // map entry added afterwards lets the stub check that it was called on its own object, and it
  // logs "elsewhere" if not.
  uint32_t Other(const std::string& name, uint32_t low) {
    const uint32_t o = MakeObject(96, {0, 0, 0}, {{25, Stub<void(uint32_t, uint32_t, uint32_t)>(
                                                         [this, name](uint32_t o, uint32_t code, uint32_t other) {
                                                           Log("touch " + name + (Name(o) == name ? "" : " elsewhere") +
                                                               " " + std::to_string(code) +
                                                               (other == self ? " self" : " other"));
                                                         })}});
    memory::Ref<core::GameObject>(o).stateMaskLow = low;
    names_[o] = name;
    return o;
  }
  std::string Name(uint32_t o) { return o == self ? "self" : names_[o]; }
  void Update() { Call<Thiscall, void(uint32_t)>(0xFA00A, self); }

  uint32_t modal = 0;
  bool active = true;
  uint8_t resolved = 2;
  std::vector<uint32_t> found;
  // Only the presence of a key counts; the bool stored with it is not read.
  std::map<uint32_t, bool> overlapping;

 private:
  std::map<uint32_t, std::string> names_;
};

TEST_F(ListedWorldObjectUpdateTest, FirstUpdateStartsTheSoundsOnceNoModalScreenIsPending) {
  L().firstUpdate = 1;
  G().properties = Properties({"sounds=forest"});
  // An inactive object stops after the activation check, which leaves the sound start as the only
  // other thing these updates do.
  active = false;
  modal = 1;
  Update();
  EXPECT_EQ(Count("find item"), 0);
  // Still pending: a modal screen postpones the sound start and does not use it up.
  EXPECT_EQ(L().firstUpdate, 1);
  modal = 0;
  Update();
  EXPECT_EQ(L().firstUpdate, 0);
  // The pack is the value with the suffix: its items are looked up in a buffer holding it.
  ASSERT_EQ(Matching("find item").size(), 2u);
  EXPECT_EQ(L().loopItem, 0x76178u);
  EXPECT_EQ(L().modeItem, 0x76164u);
  EXPECT_EQ(L().loopHandle, 0x50);
  // The loop's handle 0x50 appears in decimal as 80.
  EXPECT_EQ(Matching("hold"), (std::vector<std::string>{"hold 80"}));
  calls.clear();
  Update();
  EXPECT_EQ(Count("find item"), 0);
}

TEST_F(ListedWorldObjectUpdateTest, SoundPackNamesAndTheirLimit) {
  struct Case {
    std::string value, pack;
  };
  // Holds 27 characters: with "_snd" that makes 31, and the terminating zero takes the last of the
  // 32 bytes. One character more would need 33.
  const std::string thirty(27, 'p');
  const std::vector<Case> cases = {
      {"forest", "forest_snd"},
      {"forest_snd", "forest_snd"},      // the suffix is there already
      {"a_snd_b", "a_snd_b"},
      {thirty, thirty + "_snd"},          // 31 characters fit
      {thirty + "q", ""},                 // 32 do not: refused
      {std::string(40, 'x') + "_snd", ""},
  };
  std::vector<std::string> packs;
  // Each sound start looks up two items, so recording the pack for just one of them gives one
  // entry per update. Returning 0 reports that no item was found.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t) {
    if (item == 0x1C6178) packs.push_back(memory::ReadGuestCString(pack, 64));
    return 0u;
  });
  for (const Case& k : cases) {
    packs.clear();
    L().firstUpdate = 1;
    G().properties = Properties({"sounds=" + k.value});
    Update();
    EXPECT_EQ(packs, k.pack.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.pack}) << k.value;
    // The flag is cleared even when the name was refused, so a later update does not try again.
    EXPECT_EQ(L().firstUpdate, 0);
  }
  EXPECT_TRUE(LogContains("does not fit"));
  // No property, or sounds off: nothing looked up.
  for (int k = 0; k < 2; ++k) {
    packs.clear();
    L().firstUpdate = 1;
    // `k` is also the switch: round 0 has the property with sounds off, round 1 has sounds on
    // without the property.
    L().soundsEnabled = k;
    G().properties = Properties({k == 0 ? "sounds=forest" : "other=1"});
    Update();
    EXPECT_TRUE(packs.empty());
  }
}

TEST_F(ListedWorldObjectUpdateTest, ActivationRunsTheCompanionThenPushesOut) {
  const uint32_t companion = Alloc(8);
  memory::Store32(companion, Table({{1, Stub<void(uint32_t)>([this, companion](uint32_t c) {
                                      Log(c == companion ? "companion" : "companion other");
                                    })}}));
  L().companion = companion;
  // The activation check takes an integer, and 2.5 must arrive there as 3; cutting it down to 2
  // would fail the test.
  reach = 2.5;
  active = false;
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"reach", "activation 3"}));
  active = true;
  // With low bit 0x200 set on the object the companion still runs, but no query follows.
  G().stateMaskLow = 0x200;
  calls.clear();
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"reach", "activation 3", "companion"}));
  G().stateMaskLow = 0;
  G().stateMaskHigh = 0xFF;
  calls.clear();
  Update();
  // The box is the position 1,2,3 minus and plus the reach of 2.5, so x runs from -1.5 to 3.5. The
  // values 100 and 23E are what the two exclusion words hold during the query; the checks below
  // find the planted ones restored.
  EXPECT_EQ(Matching("query"), (std::vector<std::string>{"query -1.5,-0.5,0.5 3.5,4.5,5.5 32 exclude 100 23E"}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0x1111u);
  EXPECT_EQ(memory::Load32(0x3189B4), 0x2222u);
  // The log was cleared before this update, so all three reads belong to it, against one in the
  // updates that ended earlier.
  EXPECT_EQ(Count("reach"), 3);
}

TEST_F(ListedWorldObjectUpdateTest, OverlappingObjectsAreTouchedAndPushed) {
  const uint32_t plain = Other("plain", 0), still = Other("still", 0x200), toucher = Other("toucher", 0x40000200),
                 apart = Other("apart", 0), after = Other("after", 0);
  // The 0 ends the list early, so `after` must never be tested even though the query wrote it.
  found = {plain, self, still, toucher, apart, 0, after};
  overlapping = {{plain, true}, {still, true}, {toucher, true}};
  Update();
  // The object itself is skipped, and so is `still` for its low bit 0x200. `toucher` has that bit
  // too, but its 0x40000000 keeps it in.
  EXPECT_EQ(Matching("bounds"), (std::vector<std::string>{"bounds plain", "bounds toucher", "bounds apart"}));
  EXPECT_EQ(Matching("shapes"), (std::vector<std::string>{"shapes toucher"}));
  // `plain` overlaps as well but lacks 0x40000000, so it is pushed without being told.
  EXPECT_EQ(Matching("touch"), (std::vector<std::string>{"touch toucher 1 self"}));
  EXPECT_EQ(Matching("resolve"), (std::vector<std::string>{"resolve plain 1.5 0", "resolve toucher 1.5 0"}));
  EXPECT_EQ(Matching("move"), (std::vector<std::string>{"move plain 1.5,-2.5,0 0", "move toucher 1.5,-2.5,0 0"}));
  // A resolution without bit 1 moves nothing; an object with low state 0x2000 tests shapes.
  resolved = 4;
  G().stateMaskLow = 0x2000;
  found = {plain};
  calls.clear();
  Update();
  EXPECT_EQ(Matching("shapes"), (std::vector<std::string>{"shapes plain"}));
  EXPECT_EQ(Count("bounds"), 0);
  // The overlap still goes to the resolver; it is the result 4, without the bit of value 2, that
  // prevents the move.
  EXPECT_EQ(Count("resolve"), 1);
  EXPECT_EQ(Count("move"), 0);
}

TEST_F(ListedWorldObjectTest, TeardownDeletesTheCompanion) {
  const uint32_t companion = Alloc(8);
  // Slot 0 is called with flag 1, which the expected log line checks.
  memory::Store32(companion, Table({{0, Stub<uint32_t(uint32_t, uint32_t)>([this, companion](uint32_t c, uint32_t f) {
                                      EXPECT_EQ(c, companion);
                                      Log("delete companion " + std::to_string(f));
                                      return c;
                                    })}}));
  // Logs the object's first word at the time of the call. Setup gave the object a test table, so
  // 1C60B4 shows that the destructor writes its own table before it hands over to the base.
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~game object " + HzHex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log(o == self ? "delete" : "delete other"); });
  // Bit 0 of the flags asks for the memory to be freed as well. The companion goes first, then the
  // base, and the free comes last.
  for (uint32_t flags : {1u, 0u}) {
    L().companion = companion;
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFF65F, self, flags)), self);
    std::vector<std::string> want = {"delete companion 1", "~game object 1C60B4"};
    if (flags) want.push_back("delete");
    EXPECT_EQ(calls, want);
    EXPECT_EQ(L().companion, 0u);
  }
  calls.clear();
  // The loop left the companion at 0, so the plain destructor must call only the base.
  Call<Thiscall, void(uint32_t)>(0xF9FCA, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"~game object 1C60B4"}));
}

TEST_F(ListedWorldObjectTest, RunCompanionContinuesInItsSlotTwo) {
  const uint32_t companion = Alloc(8);
  memory::Store32(companion, Table({{2, Stub<uint32_t(uint32_t)>([this, companion](uint32_t c) {
                                      Log(c == companion ? "run" : "run other");
                                      return 0x77u;
                                    })}}));
  for (uint32_t held : {companion, 0u}) {
    L().companion = held;
    calls.clear();
    // The registers and stack are set by hand because the test needs to see the raw machine state
    // after the call: `this` goes in ecx, and a return address is pushed.
    c.ecx = self;
    c.eax = 0x1234;
    const uint32_t esp = c.esp;
    c.esp -= 4;
    memory::Store32(c.esp, 0xABCD);
    dispatch::FindFunction(0xF9FFB)(c);
    // Back at the value before the push, so the routine has removed the return address and nothing
    // more.
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(calls, held ? std::vector<std::string>{"run"} : std::vector<std::string>{});
    // With a companion, the result of its slot 2 passes through in eax; without one, eax keeps the
    // 0x1234 it had on entry.
    EXPECT_EQ(c.eax, held ? 0x77u : 0x1234u);
  }
}

}  // namespace
}  // namespace world
