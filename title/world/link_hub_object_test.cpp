/*
 * Runs the hub, link target and active group routines by their guest addresses against faked
 * engine calls, and checks the calls they make and the guest memory they leave behind. The fixture
 * plants simple constants and makes the fakes write a text line into a shared call log, so
 * expected results can be worked out by hand. Tests usually build a hub, register targets through
 * the real routine, clear the log and then call one routine. Random draws come from two
 * alternating counters, so the number of draws made before a check matters.
 */
#include "title/world/link_hub_object.h"

#include <cmath>

#include "title/state/frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Holds the switches and counters that the fakes read: whether a modal screen is pending, whether
// samples are found, the last sound handle and the two random sequences.
class LinkHubObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    // Fills both class tables with the fixture's object table, so virtual calls on objects
    // carrying either table find the same entries as the fixture's own objects.
    for (uint32_t i = 0; i < 64; ++i) {
      PlantU32(kLinkHubVtable + 4 * i, memory::Load32(objectTable + 4 * i));
      PlantU32(kActiveGroupObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    }
    // Small values that keep the expected numbers exact or short: the inward factor becomes draw x
    // 2 + 0.5, the spiral halves are exactly half, and the glow sizes 10, 20 and 5 give a
    // different sum for each flag combination.
    PlantF32(0x1B5918, 2.0f);
    PlantF32(0x1B83D0, 0.5f);
    PlantF32(0x1B4A68, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BA3A8, 100.0f);
    PlantF32(0x1B4FE0, 3.0f);
    PlantF32(0x1B4DF0, 0.25f);
    PlantF32(0x1B7F10, 10.0f);
    PlantF32(0x1C4F5C, 20.0f);
    PlantF32(0x1B5908, 5.0f);
    PlantF32(0x1B49F4, 1.5f);
    PlantF32(0x1B478C, 50.0f);
    PlantU32(0x2C2FD8, 0x5E7);
    // Stands in for the base constructor and sets the fields that the hub constructor reads
    // afterwards. Angle 0x1234, scale 2 and model 0x40DE1 are distinctive, so they can be
    // recognised in the logged section calls; the mask has bits in both halves to show that they
    // survive.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x108736, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("group " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          core::GameObject& g = Game(self);
          g.position = {x, y, z};
          g.rectAngle = 0x1234;
          g.scaleDefault = 2.0f;
          g.stateMaskLow = 0x10000;
          g.stateMaskHigh = 2;
          AdoptPart(self + 88);
          Part(self + 88).model = 0x40DE1;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x108795, [this](uint32_t o) { Log("group.dtor " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    // Logs without touching the elements, so the points keep their fill bytes until the section
    // fake writes them.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x1480A, [this](uint32_t first, uint32_t size, uint32_t n, uint32_t ctor) {
          Log("elements " + Hex(first) + " " + std::to_string(size) + " " + std::to_string(n) + " " + Hex(ctor));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t h, int32_t k, uint32_t out,
                        uint32_t extent, uint32_t matrix, float scale) {
          Log("section " + Hex(model) + " " + Hex(pose) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(h) +
              " " + std::to_string(k) + " " + Hex(out) + " " + Hex(matrix) + " " + Num(scale) + " " +
              std::to_string(extent != 0));
          // Point k lands at (10k, 1, 2), which tells the four points apart by x alone.
          memory::Ref<math::Vec3f>(out) = {float(10 * k), 1.0f, 2.0f};
        });
    Fake<Cdecl, uint32_t()>(0x22025, [this] { return modal; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("item " + Hex(pack) + " " + Hex(item) + " " + Hex(load));
      // The found sample is the item's address plus 0x10000000, so a log line shows that the
      // looked-up result was played and not the address that was asked for.
      return haveItem ? item + 0x10000000 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          // Handles count up from 1, so the hold lines show which sound each one belongs to.
          return ++sounds;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    // The shared random floats answer 0.5 and 0.75 in turn, the hub's own 0.5 and 0.25.
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] { return shared++ % 2 == 0 ? 0.5f : 0.75f; });
    // Also checks that the hub passes a known object as the owner of the random sequence.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_TRUE(HasObject(o));
      return own++ % 2 == 0 ? 0.5 : 0.25;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      a = {a.x / n, a.y / n, a.z / n};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      const math::Vec3f& b = memory::Ref<math::Vec3f>(v);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Num(b.x) + " " + Num(b.y) +
          " " + Num(b.z) + " " + Num(age));
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rot, int32_t mode) {
          Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
              Hex(t) + " " + std::to_string(rot) + " " + std::to_string(mode));
        });
  }
  // Builds a hub through the real constructor. The 56 bytes from the points to the end are filled
  // with 0xCD and both flags are set beforehand, so a field the constructor fails to write, or
  // flags it fails to clear, will show.
  uint32_t Build() {
    const uint32_t self = Alloc(kLinkHubSize);
    memory::FillGuest(self + 152, 0xCD, 56);
    memory::Store16(LinkTargetFlags, 0x0101);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xF9238, self, 0x1C4730,
                                                                                           1.0f, 2.0f, 3.0f, 0x9A0)),
              self);
    // Registers the hub with the fixture after construction, with its render part at +88, so that
    // later position lookups and the owner check find it.
    TrackObject(self).part = self + 88;
    return self;
  }
  // Registers through the real routine, so the slot follows from x: above the planted 50 is target
  // 0, anything else is target 1.
  uint32_t Target(int32_t n, float x, float y, float z) {
    FakeObject& f = MakeObject();
    Place(f.address, x, y, z);
    Call<Cdecl, void(uint32_t)>(0xF992F, f.address);
    return f.address;
  }
  uint32_t modal = 0;
  bool haveItem = true;
  int32_t sounds = 0;
  int shared = 0, own = 0;
};

TEST_F(LinkHubObjectTest, ConstructionReadsItsFourModelPointsAndClearsTheFlags) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kLinkHubVtable);
  EXPECT_EQ(memory::Ref<LinkHubObject>(self).startSoundsPending, 1);
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0);
  // 0x10000 from the base fake plus the added 0x200.
  EXPECT_EQ(Game(self).stateMaskLow, 0x10200u);
  std::vector<std::string> want = {"group 1C4730 1 2 3 9A0", "elements " + Hex(self + 152) + " 12 4 9376B"};
  for (int k = 0; k < 4; ++k)
    want.push_back("section 40DE1 0 1 2 3 1234 " + std::to_string(k) + " " + Hex(self + 152 + 12 * k) + " 0 2 1");
  want.push_back("mask " + Hex(self) + " 10200 2");
  want.push_back("list10 " + Hex(self));
  // Compares the complete log in order, so an extra call or a changed sequence in the constructor
  // fails here.
  EXPECT_EQ(calls, want);
  EXPECT_EQ(memory::Ref<LinkHubObject>(self).points[3].x, 30.0f);
}

TEST_F(LinkHubObjectTest, TargetsSplitAtTheFixedXAndStartSoundsWaitForTheItem) {
  const uint32_t self = Build();
  const uint32_t a = Target(0, 60, 0, 0), b = Target(1, 50, 7, 0);  // exactly at the split: target 1
  // The slot holds a handle record, and the object's address is read from +12 of that record.
  EXPECT_EQ(memory::Load32(memory::Load32(LinkTargetHandles) + 12), a);
  EXPECT_EQ(memory::Load32(memory::Load32(LinkTargetHandles + 4) + 12), b);
  // While a modal screen is pending, the sample must not even be looked up.
  modal = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF92FC, self);
  EXPECT_EQ(Count("item "), 0);
  modal = 0;
  // The lookup now fails, and the pending flag must survive for the next try.
  haveItem = false;
  Call<Thiscall, void(uint32_t)>(0xF92FC, self);
  EXPECT_EQ(memory::Ref<LinkHubObject>(self).startSoundsPending, 1);
  haveItem = true;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF92FC, self);
  // One sound at the hub, then one at target 0 and one at target 1, all from the same sample and
  // at volume 1.
  EXPECT_EQ(Matching("soundAt "), (std::vector<std::string>{"soundAt 101C6078 1 2 3 1", "soundAt 101C6078 60 0 0 1",
                                                            "soundAt 101C6078 50 7 0 1"}));
  EXPECT_EQ(Matching("hold "), (std::vector<std::string>{"hold 1", "hold 2", "hold 3"}));
  EXPECT_EQ(memory::Ref<LinkHubObject>(self).startSoundsPending, 0);
  // with both flags 0: the sixteen inward particles only
  EXPECT_EQ(Count("emit "), 16);
  EXPECT_EQ(Count("emit 452AD8 "), 16);
  // point 0 (0, 1, 2) from the centre (1, 2, 3): d = (-1, -1, -1), e = 0.5 x 2 + 0.5 = 1.5,
  // s = (-0.5, 0.5, 1.5), v = normalised (s - point) x 4; with the draw 0.75, e = 2 and s = (-1, 0, 1)
  EXPECT_EQ(Count("emit 452AD8 -0.5 0.5 1.5 -2.3094 -2.3094 -2.3094 0"), 2);
  EXPECT_EQ(Count("emit 452AD8 -1 0 1 -2.3094 -2.3094 -2.3094 0"), 2);
  // From the centre (1, 2, 3), d is (29, -1, -1): factor 1.5 gives x = 1 + 43.5 = 44.5, and factor
  // 2 gives x = 59. The two earlier updates used 16 draws each, so the alternation still starts at
  // 0.5 and both factors occur twice per point.
  EXPECT_EQ(Count("emit 452AD8 44.5 0.5 1.5 "), 2);  // point 3 (30, 1, 2)
  EXPECT_EQ(Count("emit 452AD8 59 0 1 "), 2);
}

TEST_F(LinkHubObjectTest, ActivatedTargetsSpiralAndGrowTheGlow) {
  const uint32_t self = Build();
  Target(0, 60, 0, 0);
  Target(1, 40, 0, 0);
  memory::Ref<LinkHubObject>(self).startSoundsPending = 0;
  // The last two cases put 0xFF in one byte: read as signed it is -1, so it must neither start a
  // spiral nor enlarge the glow.
  struct Case {
    uint16_t flags;
    int spirals;
    float size;
  } cases[] = {{0x0000, 0, 10}, {0x0001, 1, 20}, {0x0100, 1, 15}, {0x0101, 2, 25}, {0x00FF, 0, 10}, {0xFF00, 0, 10}};
  for (const Case& k : cases) {
    memory::Store16(LinkTargetFlags, k.flags);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF92FC, self);
    // Twenty steps with one particle at the hub's end and one at the target's end make 40 per
    // template and activated target.
    EXPECT_EQ(Count("emit 452B30 "), 40 * k.spirals) << Hex(k.flags);
    EXPECT_EQ(Count("emit 452B88 "), 40 * k.spirals) << Hex(k.flags);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF9890, self);
    // The sprite sits at the hub's position with z raised from 3 to 4.5, and the planted inward
    // speed 4 is passed as its depth.
    EXPECT_EQ(calls, (std::vector<std::string>{"sprite 1 2 4.5 4 " + Num(k.size) + " 255 160 110 250 5E7 0 0"}))
        << Hex(k.flags);
  }
}

TEST_F(LinkHubObjectTest, SpiralPointsTurnAroundTheHalfwayLine) {
  const uint32_t self = Build();
  Target(0, 60, 0, 0);
  Target(1, 40, 0, 0);
  memory::Ref<LinkHubObject>(self).startSoundsPending = 0;
  // With tick and twist both 0, the hub's stream is at angle 0. The target's stream gets 1 - 0 = 1
  // instead, so the exact positions below are those of the hub's stream.
  PlantF32(0x1BA3A8, 0.0f);  // no twist: angle = GameTick x 600
  state::GameTick = 0;
  memory::Store16(LinkTargetFlags, 0x0001);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF92FC, self);
  // A = ((60, 0, 0) - (1, 2, 3)) x 0.5, r = 0.5: P1 = (14.75, -0.5, -0.75); G = 1.5 at angle 0:
  // O1 = (1.5, 0, 0); Q1 = P1 + O1 + hub; the velocity O1 x 0.25. Every other draw is 0.25:
  // P1 = (7.375, -0.25, -0.375), G = 0.75.
  EXPECT_EQ(Count("emit 452B30 17.25 1.5 2.25 0.375 "), 10);
  EXPECT_EQ(Count("emit 452B30 9.125 1.75 2.625 0.1875 "), 10);
  // The second template must appear at the same place and speed as the first.
  EXPECT_EQ(Count("emit 452B88 17.25 1.5 2.25 0.375 "), 10);
}

TEST_F(LinkHubObjectTest, ActivationSetsAFlagOrBothAndRefusesOtherIndices) {
  Build();
  Target(0, 60, 0, 0);
  Target(1, 40, 0, 9);
  calls.clear();
  Call<Cdecl, void(int32_t)>(0xF995E, 1);
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0x0100);
  EXPECT_EQ(calls, (std::vector<std::string>{"item 1C606C 1C608C 1", "soundAt 101C608C 40 0 9 1"}));
  // A repeated activation of target 1 also turns on target 0.
  Call<Cdecl, void(int32_t)>(0xF995E, 1);
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0x0101);
  memory::Store16(LinkTargetFlags, 0);
  Call<Cdecl, void(int32_t)>(0xF995E, 0);
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0x0001);
  calls.clear();
  // A marker directly behind the two flag bytes, where an accepted index 2 would write its 1.
  memory::Store8(LinkTargetFlags + 2, 0x5A);
  // Index 2 has to come first, because only the first refusal in the process is logged and the
  // message is checked for that number.
  for (int32_t n : {2, -1, 0x1000}) Call<Cdecl, void(int32_t)>(0xF995E, n);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0x0001);
  EXPECT_EQ(memory::Load8(LinkTargetFlags + 2), 0x5A);
  EXPECT_TRUE(LogContains("link target 2 does not exist"));
}

TEST_F(LinkHubObjectTest, FlagsSaveAndLoadAsTwoBytes) {
  memory::Store16(LinkTargetFlags, 0x0100);
  const uint32_t out = Alloc(4);
  // The fill shows that saving writes exactly two bytes: the low half becomes 0x0100, flag 0
  // first, and the upper 0xCCCC stays.
  memory::Store32(out, 0xCCCCCCCC);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(0xF99D2, out)), 2u);
  EXPECT_EQ(memory::Load32(out), 0xCCCC0100u);
  memory::Store16(out, 0x0001);
  EXPECT_EQ((Call<Stdcall, uint32_t(uint32_t)>(0xF99EF, out)), 2u);
  EXPECT_EQ(memory::Load16(LinkTargetFlags), 0x0001);
}

TEST_F(LinkHubObjectTest, GroupClassesDeleteThroughTheGroupBase) {
  const uint32_t hub = Build();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xF92F5, hub)), hub + 136);
  const uint32_t active = Alloc(152);
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFAB8A, active, 0x77,
                                                                                         4.0f, 5.0f, 6.0f, 0x88)),
            active);
  EXPECT_EQ(memory::Load32(active), kActiveGroupObjectVtable);
  // No mask line may appear, since the active group object does not change its state mask.
  EXPECT_EQ(calls, (std::vector<std::string>{"group 77 4 5 6 88", "list10 " + Hex(active)}));
  for (auto [at, self, table] : {std::tuple{0xFF2DEu, hub, kLinkHubVtable}, std::tuple{0xFF720u, active,
                                                                                    kActiveGroupObjectVtable}}) {
    for (uint32_t flags : {0u, 1u}) {
      // Clearing the table first proves that the destructor stores its own. It can still be read
      // after the delete because the faked free only logs.
      memory::Store32(self, 0);
      calls.clear();
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(at, self, flags)), self);
      EXPECT_EQ(memory::Load32(self), table);
      std::vector<std::string> want = {"group.dtor " + Hex(self)};
      if (flags) want.push_back("free " + Hex(self));
      EXPECT_EQ(calls, want);
    }
  }
}

}  // namespace
}  // namespace world
