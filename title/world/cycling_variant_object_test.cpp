#include "title/world/cycling_variant_object.h"

#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class CyclingVariantObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The blend value Construct passes on to the player; it comes back as 0.2 in the expected play
    // line.
    PlantF32(0x1B4A24, 0.2f);
    // The image's empty name and the default name, planted distinct and non-empty.
    PlantString(0x1BA3D0, "unnamed");
    PlantString(0x1BA3D8, "default");
    FakeSounds();
    FakeBase();
    // Used for its address alone, to recognise the player when it is passed on to the play and
    // draw calls.
    player = Alloc(64);
    part = Alloc(16);
    // Slot 1 takes the animation step and slot 10 answers the player. The step record is read
    // during the call, while the caller's stack frame still holds it.
    memory::Store32(part, Table({{1, Stub<void(uint32_t, uint32_t, float)>([this](uint32_t p, uint32_t r, float k) {
                                   EXPECT_EQ(p, part);
                                   const MotionStep& s = memory::Ref<MotionStep>(r);
                                   Log("step " + std::string(s.object == self ? "self " : "other ") + HzNum(s.scale) +
                                       " " + std::to_string(s.flags) + " " + HzNum(k));
                                 })},
                                 {10, Stub<uint32_t(uint32_t)>([this](uint32_t p) {
                                    EXPECT_EQ(p, part);
                                    return player;
                                  })}}));
    const uint32_t holderSlot7 = Stub<uint32_t(uint32_t)>([this](uint32_t h) {
      EXPECT_EQ(h, self + 156);
      return part;
    });
    // Slot 35 answers the holder at +156, which is the way Update reaches it; Construct and Draw
    // use the offset directly. The stubs above read self only when called, so it may be assigned
    // after them.
    self = MakeObject(720, {1.0f, 2.0f, 3.0f},
                      {{35, Stub<uint32_t(uint32_t)>([](uint32_t o) { return o + 156; })}});
    memory::Store32(self + 156, Table({{7, holderSlot7}}));
    // The render part at +624: each slot checks that it is asked of it.
    const auto answer = [this](auto v) {
      return [this, v](uint32_t p) {
        EXPECT_EQ(p, self + 624);
        return v;
      };
    };
    // Distinct answers show which slot fed which draw argument: 3A3A is the model, 3B3B the second
    // word, and the mask has different halves so that a swap would be seen.
    memory::Store32(self + 624,
                    Table({{1, Stub<uint32_t(uint32_t)>(answer(0x3A3Au))},
                           {3, Stub<uint32_t(uint32_t)>(answer(0x3B3Bu))},
                           {5, Stub<uint64_t(uint32_t)>(answer(uint64_t(0x1111222233334444ull)))},
                           {8, Stub<void(uint32_t, uint32_t)>([this](uint32_t p, uint32_t bits) {
                              Log("variant bits " + std::to_string(bits) + (p == self + 624 ? "" : " elsewhere"));
                            })}}));
  }
  CyclingVariantObject& V() { return memory::Ref<CyclingVariantObject>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x102C50, self); }

  uint32_t self = 0, part = 0, player = 0;
};

TEST_F(CyclingVariantObjectTest, Constructs) {
  // Covers +88 to +107, from word88 through blinkCounter, so each of those fields must really be
  // written to pass.
  memory::FillGuest(self + 88, 0x6B, 20);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(props));
        return self;
      });
  // Makes a fake member constructor that returns its own address and logs "elsewhere" when it is
  // called at any other offset.
  const auto member = [this](const char* what, uint32_t offset) {
    return [this, what, offset](uint32_t m) {
      Log(std::string(what) + (m == self + offset ? "" : " elsewhere"));
      return m;
    };
  };
  Fake<Thiscall, uint32_t(uint32_t)>(0x1467B, member("clear matrix", 108));
  // The holder also takes the object as its owner, so both addresses are checked here.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t h, uint32_t owner) {
    Log(std::string("holder") + (h == self + 156 && owner == self ? "" : " wrong"));
    return h;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x105890, member("member b", 600));
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, member("member a", 624));
  Fake<Thiscall, uint32_t(uint32_t)>(0x108702, member("components", 672));
  Fake<Thiscall, uint32_t(uint32_t)>(0xD747A, member("member g", 688));
  // One fake serves the three definition readers; k is captured by value, so each logs its own
  // address. The name is read back from guest memory to show that the right string was passed.
  for (uint32_t k : {0xCDF6Fu, 0xCF6E2u, 0xCE281u})
    Fake<Cdecl, void(uint32_t, uint32_t)>(k, [this, k](uint32_t o, uint32_t n) {
      Log("read " + HzHex(k) + " " + memory::ReadGuestCString(n, 32) + (o == self ? "" : " other"));
    });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t item, float b, uint32_t f) {
    Log("play " + std::string(p == player ? "player " : "other ") + HzHex(item) + " " + HzNum(b) + " " + std::to_string(f));
    return 0u;
  });
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {4.0f, 5.0f, 6.0f};
  // A bit set before construction has to survive: 0x10 | 0x20001200 gives the 20001210 in the
  // expected mask line.
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x10;
  const uint32_t name = AllocString("lamp");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x102ACB, self, name, position, 0x6060)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C7704u);
  EXPECT_EQ(V().word88, 0u);
  EXPECT_EQ(V().variant, 0);
  EXPECT_EQ(V().visible, 1);
  EXPECT_EQ(V().settledVisible, 1);
  EXPECT_EQ(V().blinking, 1);
  EXPECT_EQ(V().cycleCounter, 0);
  EXPECT_EQ(V().blinkCounter, 0);
  // The whole order matters here: members before the definition readers, the animation and first
  // variant bit after them, and the list entry last.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "game object " + HzHex(name) + " 4,5,6 6060", "clear matrix", "holder", "member b", "member a",
                       "components", "member g", "read CDF6F lamp", "read CF6E2 lamp",
                       "read " + HzHex(0xCE281u) + " lamp", "find item 1C5E1C 1C4770 1",
                       "play player 74770 0.2 3", "variant bits 1", "mask " + HzHex(self) + " 20001210 0",
                       "list 10 " + HzHex(self)}));
  // A copy of the empty name, in any letters' case, reads no definition.
  calls.clear();
  // Differs from the planted "unnamed" in address and in letter case, so only a comparison by text
  // that ignores case skips the readers.
  Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x102ACB, self, AllocString("UnNamed"), position, 0);
  EXPECT_EQ(Count("read"), 0);
}

TEST_F(CyclingVariantObjectTest, BlinksSixTimesAndCyclesTheVariant) {
  // Sets just the blink fields; the variant and both counters are expected to start at 0 in the
  // memory MakeObject gives.
  V().visible = 1;
  V().blinking = 1;
  V().settledVisible = 0;  // a value the blinking must hand over
  std::vector<int> visible;
  std::vector<std::string> bits;
  // Sixteen updates reach past the sixth blink and through one full round of variants. The log is
  // cleared on each pass so that bits can be tied to an update number.
  for (int update = 1; update <= 16; ++update) {
    calls.clear();
    Update();
    // The animation advances once per update at scale 1, with the flags word 0, whether or not the
    // object is visible.
    EXPECT_EQ(Matching("step"), (std::vector<std::string>{"step self 1 0 1"})) << update;
    visible.push_back(V().visible);
    for (const auto& s : Matching("variant bits")) bits.push_back(std::to_string(update) + ": " + s);
  }
  // Odd updates hide it, and update 11 is the sixth hide. Blinking ends there and settledVisible
  // takes over, so the zeros from then on are the planted value; with the constructor's 1 they
  // would be ones.
  EXPECT_EQ(visible, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(V().blinking, 0);
  EXPECT_EQ(V().blinkCounter, 0);
  // The counter reaches 5 at the end of update 5 and is seen by the next one, hence 6, 11 and 16.
  // Starting from variant 0, the bits are 2, 4 and then 1 after the wrap.
  EXPECT_EQ(bits, (std::vector<std::string>{"6: variant bits 2", "11: variant bits 4", "16: variant bits 1"}));
}

TEST_F(CyclingVariantObjectTest, DrawsOnlyWhileVisible) {
  // Reads the four words during the call, since they lie in the drawing routine's stack frame.
  Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
    Log("colours " + std::to_string(memory::Load16(v)) + "," + std::to_string(memory::Load16(v + 2)) + "," +
        std::to_string(memory::Load16(v + 4)) + "," + std::to_string(memory::Load16(v + 6)));
  });
  Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t l) { Log("level " + std::to_string(l)); });
  Fake<Cdecl, void()>(0x55EE5, [this]() { Log("flag"); });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
    Log(std::string("matrix") + (o == self && m == self + 108 ? "" : " wrong"));
  });
  // The matrix and the player are logged as words, not addresses, so the expected line does not
  // depend on where the objects were allocated.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m, uint32_t pose,
                      uint32_t lo, uint32_t hi) {
        Log("draw " + HzHex(model) + " " + HzHex(second) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
            std::to_string(mode) + " " + (m == self + 108 ? "matrix " : "other ") + (pose == player ? "player " : "? ") +
            HzHex(lo) + " " + HzHex(hi));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this]() { Log("load settings"); });
  Fake<Cdecl, uint32_t()>(0x55F14, [this]() {
    Log("reset");
    return 0u;
  });
  V().visible = 0;
  Call<Thiscall, void(uint32_t)>(0xFDDF9, self);
  // While hidden, not even the colour, level or settings calls may run.
  EXPECT_TRUE(calls.empty());
  V().visible = 1;
  Call<Thiscall, void(uint32_t)>(0xFDDF9, self);
  // The 64-bit mask 0x1111222233334444 arrives as two words, low half first. The matrix must be
  // refreshed before the draw that uses it, and the two restoring calls come last.
  EXPECT_EQ(calls, (std::vector<std::string>{"colours 0,100,255,220", "level 70", "flag", "matrix",
                                             "draw 3A3A 3B3B 1,2,3 0 matrix player 33334444 11112222",
                                             "load settings", "reset"}));
}

TEST_F(CyclingVariantObjectTest, MembersAndTeardown) {
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x102BEF, self)), self + 600);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x102BF6, self)), self + 672);
  const auto member = [this](const char* what, uint32_t offset) {
    return [this, what, offset](uint32_t m) { Log(std::string(what) + (m == self + offset ? "" : " elsewhere")); };
  };
  Fake<Thiscall, void(uint32_t)>(0x10871C, member("~components", 672));
  Fake<Thiscall, void(uint32_t)>(0x10513A, member("~member a", 624));
  Fake<Thiscall, void(uint32_t)>(0x1039B8, member("~member b", 600));
  Fake<Thiscall, void(uint32_t)>(0x105094, member("~holder", 156));
  // Logs the table pointer as the base destructor sees it: 1C7704 shows that the teardown stored
  // this class's table before reaching the base.
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) { Log("~game object " + HzHex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log(o == self ? "delete" : "delete other"); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x102BFD, self, 1)), self);
  // Members go in the reverse of their construction order, then the base, and the memory is freed
  // last.
  EXPECT_EQ(calls, (std::vector<std::string>{"~components", "~member a", "~member b", "~holder", "~game object 1C7704",
                                             "delete"}));
  calls.clear();
  // With bit 0 clear, the teardown runs but the memory stays with the caller.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x102BFD, self, 0);
  EXPECT_EQ(Count("delete"), 0);
}

}  // namespace
}  // namespace world
