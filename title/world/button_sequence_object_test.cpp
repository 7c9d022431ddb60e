/*
 * Drives the button sequence object through guest-address calls and checks its fields, the ordered
 * log of calls it makes, and the guest memory it changes. The fixture plants the constants and
 * strings the routines read and replaces the engine calls with fakes that append a line to
 * `calls`. A test usually builds an object with Ready, begins a run with Start and feeds buttons
 * with Press, where one Update is one frame. Steering goes through shared fixture fields: `draws`
 * feeds the glyph choice, `answer` is the script's reply and `scriptSlot` says whether a shared
 * script exists. Build and Start clear the log, so expected call lists hold just what follows
 * them.
 */
#include "title/world/button_sequence_object.h"

#include <deque>
#include <string>
#include <vector>

#include "title/core/test_missing_items.h"
#include "title/world/object_handles.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Guest address the object passes as its pack. The pack fake compares against it to tell this
// object's images from items of other packs.
constexpr uint32_t kSequenceTestPack = 0x1C35A0;
// Three distinct results, so the drawing log shows which image was used: "bar 7A00", "rect 7B00"
// or "rect 7C00".
constexpr uint32_t kSequenceTestBarItem = 0x7A00, kSequenceTestFrameItem = 0x7B00, kSequenceTestGlyphItem = 0x7C00;

class ButtonSequenceTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    PlantString(0x1B3D88, "r");
    PlantString(0x1C35DC, "pk");
    PlantString(0x1C35CC, "sc");
    PlantString(0x1C35C0, "n");
    PlantString(0x1C35B8, "t");
    PlantString(0x1C3574, "ln");
    PlantString(0x1BA3C0, "nm");
    // A property r=1 ends up as a radius of 2.5 through this bound, while r=6 stays 6.
    PlantF32(0x1B3E48, 2.5f);    // smallest radius
    // Used twice: the bar rate is 240 / (2 x 30) = 4 for t=2, and an answer of 3 adds 3 x 0.5 x 30
    // = 45 to the cool-down.
    PlantF32(0x1B4948, 30.0f);   // duration and answer factor
    PlantF32(0x1B58B4, 0.5f);    // answer factor
    // Multiplies the bar's rate after the fourth failure: 4 x 1.25 = 5.
    PlantF32(0x1C3570, 1.25f);   // easing
    PlantF32(0x1B3D48, 0.0f);    // lowest bar still counted down
    PlantF32(0x1B9AF0, 0.25f);   // fade step
    PlantF32(0x1C356C, 0.75f);   // screen fraction
    PlantF32(0x1C3568, 300.0f);  // right margin
    PlantF32(0x1B4A6C, 128.0f);
    PlantF32(0x1B4E60, 64.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantU32(0x2C3008, 0x5717);
    // Glyph masks: 123 -> 0x1, 124 -> 0x2, 125 -> 0x4, 126 -> 0x8000.
    PlantU32(0x1E528C + 4 * 123, 0x1);
    // The table holds one four-byte word per glyph number, so glyph 124 is found at 0x1E528C + 4 x
    // 124. A press is compared with these words.
    PlantU32(0x1E528C + 4 * 124, 0x2);
    PlantU32(0x1E528C + 4 * 125, 0x4);
    PlantU32(0x1E528C + 4 * 126, 0x8000);
    PlantU32(0x2C43E0, 0x40);
    // Player 1's word, next to player 0's; ShowPromptCreatesThenFindsItsElement expects it as
    // "linkword 80".
    PlantU32(0x2C43E4, 0x80);
    hudList = Alloc(16);
    PlantU32(0x2C4B78, hudList);
    // The constructor stores this table address in the object, so its 42 slots must be filled with
    // the test world's object slots before a virtual call can land on a fake.
    for (uint32_t i = 0; i < 42; ++i) PlantU32(kButtonSequenceVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // Images: the bar's first word is its length in pixels.
    for (uint32_t item : {kSequenceTestBarItem, kSequenceTestFrameItem, kSequenceTestGlyphItem}) PlantU32(item, 0);
    // Written as 16 bits over the zeroed word. Construction turns it into the full bar length,
    // 240.0.
    memory::Store16(kSequenceTestBarItem, 240);

    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z));
          Game(self).properties = props;
          Game(self).position = {x, y, z};
          // A known starting mask: the construction test expects 0x10210 and 0x22 afterwards, so
          // the bits 0x200 and 0x20 must come from the object's own constructor.
          Game(self).stateMaskLow = 0x10010;
          Game(self).stateMaskHigh = 2;
          TrackObject(self);
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      Log("handleinit " + Hex(h));
      memory::Store32(h, 0);
      return h;
    });
    // The float arrives as a raw 32-bit word, so its bits are copied rather than the number
    // converted.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t o, uint32_t v) {
      float r;
      std::memcpy(&r, &v, 4);
      Obj(o).radius = r;
      Log("radius " + Num(r));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("packitem " + Hex(pack) + " " + Hex(item) + " " + Hex(load));
      // Items of other packs keep their low 16 bits, which makes each sound recognisable in the
      // log: item 0x1C36B4 becomes 0x536B4.
      if (pack != kSequenceTestPack) return 0x50000u + (item & 0xFFFF);
      if (item == missingImage) return 0u;
      if (item == 0x1C35AC) return kSequenceTestBarItem;
      if (item == 0x1C3590) return kSequenceTestFrameItem;
      return item == 0x1C3584 ? kSequenceTestGlyphItem : 0u;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, built);
      // An exhausted queue yields 0, which selects glyph 123. Tests may therefore queue fewer
      // draws than the object asks for.
      if (draws.empty()) return 0;
      const int32_t r = draws.front();
      draws.pop_front();
      return r;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) { Log("list80 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      Log("activation " + std::to_string(r));
      // Activity follows bit 0x10 of the object's own mask, so a test makes the object inactive by
      // clearing that bit.
      return (Game(o).stateMaskLow & 0x10) != 0;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [this](uint32_t name) {
      const std::string n = memory::ReadGuestCString(name, 64);
      Log("find " + n);
      return n == "door" ? linkedObject : 0u;
    });
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t i) {
      Log("pad " + std::to_string(i));
      return pads[i & 1];
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log("herostate " + Hex(h) + " " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("sound " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 3;
        });
    // The shared script: slot 1 takes a text, slot 2 the result, slot 4 answers the text's value;
    // the empty script at 0x1DF280 stands in while the slot holds none.
    scriptSlot = Alloc(4);
    // Every slot below checks its receiver against scriptSlot at the time of the call, so one
    // table serves both the shared and the empty script.
    script = Alloc(16);
    memory::Store32(script, SlotTable({{1, S<void(uint32_t, uint32_t)>([this](uint32_t s, uint32_t t) {
                                          EXPECT_EQ(s, memory::Load32(scriptSlot) ? script : 0x1DF280u) << "the shared script, else the empty one";
                                          Log("script.name " + (t ? memory::ReadGuestCString(t, 32) : "0"));
                                        })},
                                       {2, S<void(uint32_t, int32_t)>([this](uint32_t s, int32_t r) {
                                          EXPECT_EQ(s, memory::Load32(scriptSlot) ? script : 0x1DF280u) << "the shared script, else the empty one";
                                          Log("script.result " + std::to_string(r));
                                        })},
                                       {4, S<int32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t t) {
                                          EXPECT_EQ(s, memory::Load32(scriptSlot) ? script : 0x1DF280u) << "the shared script, else the empty one";
                                          Log("script.run " + (t ? memory::ReadGuestCString(t, 32) : "0"));
                                          // Read from the fixture at call time, so a test can set
                                          // `answer` after the object is built.
                                          return answer;
                                        })}}));
    memory::Store32(scriptSlot, script);
    // Returns the address of the slot, not the script. Storing 0 in the slot is how a test takes
    // the shared script away.
    Fake<Cdecl, uint32_t()>(0x50AAD, [this] { return scriptSlot; });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t l, int32_t key) {
      Log("hudfind " + Hex(l) + " " + std::to_string(key));
      // Nothing is ever found, so a prompt that is not already held goes on to be created.
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
      Log("hudcreate " + memory::ReadGuestCString(key, 64) + " " + std::to_string(style));
      const uint32_t e = created = Alloc(0x540);
      // The element's key depends on the style, so the test can recognise it in promptKey: style 1
      // gives 0x3101.
      memory::Store32(e + 0x530, 0x3100 + style);
      return e;
    });
    // The element's own settings are asked of the element just made.
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t n) {
      EXPECT_EQ(e, created);
      Log("fade " + std::to_string(n));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
      EXPECT_EQ(e, created);
      Log("param " + Num(v));
    });
    // Unlike the other element fakes, this one does not compare with `created`, because some tests
    // put invented elements such as 0xE1E0 into prompt[].
    Fake<Thiscall, void(uint32_t, uint8_t)>(
        0x4CFA5, [this](uint32_t e, uint8_t on) { Log("enable " + Hex(e) + " " + std::to_string(on)); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4DA6A,
                                            [this](uint32_t e, int32_t w) {
                                              EXPECT_EQ(e, created);
                                              Log("linkword " + Hex(uint32_t(w)));
                                            });
    for (uint32_t i = 0; i < 2; ++i) {
      heroes[i] = MakeObject(0x800).address;
      // Player records lie 184 bytes apart. This word is the player's hero; the word at 0x44A820
      // in the same stride says which hero he plays, and the value 2 changes how a sequence is
      // made.
      PlantU32(0x44A88C + 184 * i, heroes[i]);
      PlantU32(0x44A820 + 184 * i, i);
      // All ones means that no state is pending. A run ends when this word holds a state such as
      // 4.
      memory::Store32(heroes[i] + 0x758, 0xFFFFFFFF);
      pads[i] = Alloc(32);
    }
    linkedObject = MakeObject().address;
    controlledObject = MakeObject().address;
  }
  uint32_t Props(std::initializer_list<std::string> texts) {
    // One word more than there are texts is allocated and not written here, so the end of the list
    // rests on what Alloc leaves in it.
    const uint32_t list = Alloc(4 * uint32_t(texts.size() + 1));
    uint32_t i = 0;
    for (const std::string& t : texts) memory::Store32(list + 4 * i++, AllocString(t));
    return list;
  }
  uint32_t Build(uint32_t props) {
    // Set before the constructor runs, because the constructor already draws glyphs and the draw
    // fake checks the object against `built`.
    const uint32_t self = built = Alloc(200);
    // A non-zero fill exposes any field that the constructor does not set. The flags test relies
    // on it: bits 11 and up must still come from 0xCDCDCDCD.
    memory::FillGuest(self, 0xCD, 200);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xDE2A7, self, 0x4E4Du,
                                                                                           10.0f, 20.0f, 7.0f, props)),
              self);
    calls.clear();
    return self;
  }
  // Five glyphs, enabled, the prompt and script texts set, linked to "door".
  uint32_t Ready(const std::string& count = "5") {
    // Gives glyphs 124, 125, 126, 123, 124. No neighbours are equal, so no redraw happens and
    // construction uses exactly these five.
    draws = {1, 2, 3, 0, 1};
    return Build(Props({"n=" + count, "pk=PROMPT", "sc=answer", "t=2", "ln=door", "nm=box", "r=6"}));
  }
  uint32_t built = 0, created = 0;
  // Refers straight into guest memory, so assigning through it changes the object that the next
  // routine call sees.
  ButtonSequenceObject& B(uint32_t self) { return memory::Ref<ButtonSequenceObject>(self); }
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xDE990, self); }
  void Control(uint32_t self) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, self + offsetof(ButtonSequenceObject, controlled), controlledObject);
  }
  // Starts a run for player `p` (within reach, the start pressed) and clears the log.
  void Start(uint32_t self, int32_t p) {
    // Construction has usually emptied the queue by now. Refilling only an empty one lets a test
    // queue its own sequence before calling Start.
    if (draws.empty()) draws = {1, 2, 3, 0, 1};
    Place(heroes[p], 11.0f, 21.0f, 7.0f);
    // A hero already in state 18 cannot start a run, and an earlier Start on the same hero leaves
    // him in 18.
    memory::Store32(heroes[p] + 0x750, 0);
    memory::Store32(pads[p] + 16, 1);
    // With the link lookup and the cool-down out of the way, this single update reaches the start
    // check.
    B(self).linkPending = 0;
    B(self).coolDown = 0;
    Update(self);
    ASSERT_TRUE(B(self).flags & kSequenceRunning);
    // Button 1 is also the mask of glyph 123. Left down, it would count as a wrong press on the
    // next update whenever another glyph is wanted.
    memory::Store32(pads[p] + 16, 0);
    // The herostate fake only logs, so the state that a real change would leave behind is written
    // by hand.
    memory::Store32(heroes[p] + 0x750, 18);
    calls.clear();
  }
  // Runs exactly one update with the given buttons in the word at +16. The words at +12 and +20
  // keep whatever the test put there.
  void Press(uint32_t self, int32_t p, uint32_t buttons) {
    memory::Store32(pads[p] + 16, buttons);
    Update(self);
  }
  std::vector<int32_t> Glyphs(uint32_t self, uint32_t n) {
    return std::vector<int32_t>(B(self).glyph, B(self).glyph + n);
  }

  std::deque<int32_t> draws;
  uint32_t missingImage = 0;  // the image the pack does not hold
  // The default answer adds 2 x 0.5 x 30 = 30 to the 15 that every finish gives, hence the 45 in
  // WithoutGlyphsTheNextUpdateSucceeds.
  int32_t answer = 2;
  uint32_t hudList = 0, script = 0, scriptSlot = 0, linkedObject = 0, controlledObject = 0;
  uint32_t heroes[2] = {}, pads[2] = {};
};

TEST_F(ButtonSequenceTest, ConstructionReadsItsPropertiesImagesAndFirstSequence) {
  const uint32_t self = Ready();
  const ButtonSequenceObject& b = B(self);
  EXPECT_EQ(memory::Load32(self), kButtonSequenceVtable);
  // Old flags 0xCDCDCDCD keep bits 11 and up; enabled, five glyphs.
  EXPECT_EQ(b.flags, (0xCDCDCDCDu & ~0x7FFu) | 0x400u | (5u << 2));
  EXPECT_EQ(Glyphs(self, 5), (std::vector<int32_t>{124, 125, 126, 123, 124}));
  EXPECT_EQ(b.prompt[0], 0u);
  EXPECT_EQ(b.prompt[1], 0u);
  EXPECT_EQ(b.promptKey[0], -1);
  EXPECT_EQ(b.promptKey[1], -1);
  EXPECT_EQ(b.coolDown, 0);
  EXPECT_EQ(b.bar, 240.0f);
  EXPECT_EQ(b.barRate, 4.0f);  // 240 / (2 x 30)
  EXPECT_EQ(b.fade, 0.0f);
  // The name is only stored at construction. The first update looks it up, which is why `linked`
  // is still 0 here.
  EXPECT_EQ(b.linkPending, 1);
  EXPECT_EQ(memory::ReadGuestCString(b.promptText, 16), "PROMPT");
  EXPECT_EQ(memory::ReadGuestCString(b.scriptText, 16), "answer");
  EXPECT_EQ(memory::ReadGuestCString(b.linkedName, 16), "door");
  EXPECT_EQ(b.barImage, kSequenceTestBarItem);
  EXPECT_EQ(b.frameImage, kSequenceTestFrameItem);
  EXPECT_EQ(b.glyphImage, kSequenceTestGlyphItem);
  EXPECT_EQ(b.controlled, 0u);
  EXPECT_EQ(b.linked, 0u);
  EXPECT_EQ(b.failures, 0);
  EXPECT_EQ(Obj(self).radius, 6.0f);
  EXPECT_EQ(Game(self).stateMaskLow, 0x10210u);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x22u);
}

// An image the pack does not hold is kept as none and named once, with its pack; the images
// it holds are not named.
TEST_F(ButtonSequenceTest, AnImageThePackDoesNotHoldIsNamedOnce) {
  // The pack and image numbers are addresses of names. They are planted here so that the error
  // line can print them.
  PlantString(kSequenceTestPack, "sequence");
  PlantString(0x1C35AC, "seq_bar");
  PlantString(0x1C3590, "seq_frame");
  PlantString(0x1C3584, "seq_glyph");
  missingImage = 0x1C3590;
  const uint32_t first = Ready();
  // The second object misses the same image, which shows that the report is limited to one across
  // objects and not just within one.
  const uint32_t second = Ready();
  for (const uint32_t self : {first, second}) {
    EXPECT_EQ(B(self).frameImage, 0u);
    EXPECT_EQ(B(self).barImage, kSequenceTestBarItem);
    EXPECT_EQ(B(self).glyphImage, kSequenceTestGlyphItem);
  }
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: objects: the pack sequence holds no picture seq_frame\n"});
}

TEST_F(ButtonSequenceTest, GlyphCountIsClampedAndTheRadiusRaised) {
  // Counts outside 0 to 8 are brought to the nearer end: "12" gives 8 and "-3" gives 0.
  struct Case {
    std::string count;
    uint32_t n;
  } cases[] = {{"12", 8}, {"8", 8}, {"-3", 0}, {"0", 0}, {"1", 1}};
  for (const Case& k : cases) {
    const uint32_t self = Build(Props({"n=" + k.count, "r=1"}));
    EXPECT_EQ(B(self).GlyphCount(), k.n) << k.count;
    EXPECT_EQ(Obj(self).radius, 2.5f);
  }
}

TEST_F(ButtonSequenceTest, ARepeatedGlyphIsDrawnOnceMore) {
  const uint32_t self = Ready();
  // The second 2 repeats 125 and is drawn again: the redraw gives 125 and stands. 6 repeats
  // 125 too and its redraw -1 (low bits 3) gives 126.
  draws = {2, 2, 2, 6, -1};
  Call<Thiscall, void(uint32_t)>(0xDE24C, self);
  // The queue is empty by the fourth glyph, so it comes from a draw of 0. The fifth is left out of
  // the comparison.
  EXPECT_EQ(Glyphs(self, 4), (std::vector<int32_t>{125, 125, 126, 123}));
  EXPECT_TRUE(draws.empty());
}

TEST_F(ButtonSequenceTest, AStartPressOfTheThirdHeroRepeatsEveryOddStep) {
  const uint32_t self = Ready();
  B(self).linkPending = 0;
  Control(self);
  PlantU32(0x44A820, 2);  // player 0 plays the third hero
  draws = {0, 1, 2, 3, 0};
  B(self).prompt[0] = 0xE1E0;
  B(self).prompt[1] = 0xE1E1;
  B(self).bar = 3.0f;
  // Progress occupies four bits from bit 6, so this sets it to 15. The start must clear it before
  // a new run is counted.
  B(self).flags |= 0xFu << 6;  // progress left from an earlier run
  // Both players stand in reach and press: only player 0 is examined.
  Place(heroes[0], 11.0f, 21.0f, 7.0f);
  Place(heroes[1], 9.0f, 19.0f, 7.0f);
  // Player 0 presses in the word at +12 and Start uses +16, so between them the tests show that a
  // start is accepted from either word.
  memory::Store32(pads[0] + 12, 1);
  memory::Store32(pads[1] + 16, 1);
  calls.clear();
  Update(self);
  // All five glyphs are drawn first, 123 124 125 126 123, and then each odd position copies the
  // one before it. Skipping the odd draws would have put 124 in third place.
  EXPECT_EQ(Glyphs(self, 5), (std::vector<int32_t>{123, 123, 125, 125, 123}));
  EXPECT_EQ(B(self).flags & 0x3FF, kSequenceRunning | (5u << 2));
  EXPECT_EQ(B(self).bar, 240.0f);
  // The order matters: the hero enters state 18, both prompts are hidden, and then the controlled
  // object is moved. The absence of "pad 1" shows that the second player was not looked at.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600", "pad 0", "herostate " + Hex(heroes[0]) + " 18",
                                             "enable E1E0 0", "enable E1E1 0", "list80 " + Hex(controlledObject)}));
  EXPECT_EQ(B(self).prompt[0], 0u);
  EXPECT_EQ(B(self).prompt[1], 0u);
}

TEST_F(ButtonSequenceTest, PlayerTwoStartsWithHisIndexAndOtherHeroesRepeatNothing) {
  const uint32_t self = Ready();
  draws = {0, 1, 2, 3, 0};
  Place(heroes[0], 50.0f, 20.0f, 7.0f);  // out of reach
  Start(self, 1);
  EXPECT_EQ(B(self).flags & 0x3, kSequenceRunning | kSequencePlayer);
  EXPECT_EQ(Glyphs(self, 5), (std::vector<int32_t>{123, 124, 125, 126, 123}));
}

TEST_F(ButtonSequenceTest, EligibilityAndTheExclusiveReach) {
  // Offsets are from the object at (10, 20). The reach is strict, so 6 is outside while (-5.5, 2),
  // about 5.85 away, is inside. States 0 and 8 are accepted; 4 and 18 are not.
  struct Case {
    float dx, dy;
    uint32_t session, state;
    uint8_t busy;
    bool examined;
  } cases[] = {{6.0f, 0.0f, 0, 0, 0, false},  // exactly at the radius 6
               {0.0f, -6.0f, 0, 0, 0, false}, {-5.5f, 2.0f, 0, 8, 0, true},  {0.0f, -5.9f, 0, 0, 0, true},
               {1.0f, 1.0f, 1, 0, 0, false},  {1.0f, 1.0f, 0, 18, 0, false}, {1.0f, 1.0f, 0, 4, 0, false},
               {1.0f, 1.0f, 0, 0, 1, false}};
  for (const Case& k : cases) {
    const uint32_t self = Ready();
    // The height of 90 against the object's 7 must make no difference, because only the x and y
    // distance counts.
    Place(heroes[0], 10.0f + k.dx, 20.0f + k.dy, 90.0f);
    Place(heroes[1], 99.0f, 99.0f, 7.0f);
    PlantU32(0x44A890, k.session);
    memory::Store32(heroes[0] + 0x750, k.state);
    memory::Store8(heroes[0] + 0x3D2, k.busy);
    Update(self);
    EXPECT_EQ(Count("pad 0"), k.examined ? 1 : 0) << k.dx << " " << k.dy << " " << k.state;
    // In reach without a press: the prompt is shown.
    EXPECT_EQ(B(self).prompt[0] != 0, k.examined);
    EXPECT_EQ(Count("hudcreate PROMPT 0"), k.examined ? 1 : 0);
  }
}

TEST_F(ButtonSequenceTest, CoolDownDisabledOrInactiveDoNothingButTheLink) {
  const uint32_t self = Ready();
  B(self).coolDown = 2;
  Update(self);
  EXPECT_EQ(B(self).coolDown, 1);
  // The link is resolved even while cooling down, but the activation check is not reached.
  EXPECT_EQ(calls, (std::vector<std::string>{"find door"}));
  EXPECT_EQ(HandleTarget(self + offsetof(ButtonSequenceObject, linked)), linkedObject);
  EXPECT_EQ(B(self).linkPending, 0);
  calls.clear();
  // Takes the cool-down from 1 to 0, still without a call, so the next update is silent because of
  // the cleared enabled flag alone.
  Update(self);
  B(self).flags &= ~kSequenceEnabled;
  Update(self);
  EXPECT_TRUE(calls.empty());
  B(self).flags |= kSequenceEnabled;
  Game(self).stateMaskLow &= ~0x10u;
  Update(self);
  // An enabled object with its activity bit cleared asks for activation and stops there: no pad is
  // read.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"}));
}

TEST_F(ButtonSequenceTest, RightButtonsAdvanceAndTheLastCompletes) {
  const uint32_t self = Ready();
  Control(self);
  answer = 3;
  Start(self, 0);  // 124 125 126 123 124
  // Ignored buttons alone count as no press at all; the bar runs down.
  Press(self, 0, 0x33C0);
  EXPECT_EQ(B(self).Progress(), 0u);
  EXPECT_EQ(B(self).bar, 236.0f);
  EXPECT_EQ(Count("sound"), 0);
  EXPECT_EQ(memory::Load32(pads[0] + 16), 0x33C0u);
  memory::Store32(pads[0] + 12, 0x1F3);
  memory::Store32(pads[0] + 20, 0xAB);
  Press(self, 0, 0x33C2);  // 124 with ignored bits
  EXPECT_EQ(B(self).Progress(), 1u);
  // An accepted press takes the low four bits out of all three pad words, so the same press is not
  // seen again: 0x1F3 becomes 0x1F0 and 0xAB becomes 0xA0. The ignored bits stay.
  EXPECT_EQ(memory::Load32(pads[0] + 16), 0x33C0u);
  EXPECT_EQ(memory::Load32(pads[0] + 12), 0x1F0u);
  EXPECT_EQ(memory::Load32(pads[0] + 20), 0xA0u);
  EXPECT_EQ(Matching("sound"), (std::vector<std::string>{"sound 5369C 10 20 7 1"}));
  Press(self, 0, 0x4);
  Press(self, 0, 0x8000);
  Press(self, 0, 0x1);
  calls.clear();
  Press(self, 0, 0x2);
  EXPECT_EQ(B(self).Progress(), 5u);
  EXPECT_EQ(B(self).flags & kSequenceRunning, 0u);
  // 15 after the finish, then 3 x 0.5 x 30 = 45 from the answer.
  EXPECT_EQ(B(self).coolDown, 60);
  // Result, name and run must reach the script in this order. A positive answer then activates the
  // controlled object, and the hero goes back to state 0 last.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"activation 600", "pad 0", "packitem 1B47DC 1C36B4 1", "sound 536B4 10 20 7 1",
                                      "script.result 1", "script.name box", "script.run answer",
                                      "list10 " + Hex(controlledObject), "herostate " + Hex(heroes[0]) + " 0"}));
}

TEST_F(ButtonSequenceTest, AWrongButtonFailsAtOnceAndFourFailuresEaseTheBar) {
  // Settings up to 2 allow easing and 3 does not, so the same four failures give a rate of 5 in
  // the first pass and 4 in the second.
  for (int32_t setting : {2, 3}) {
    const uint32_t self = Ready();
    PlantU32(0x1DE564, uint32_t(setting));
    // An answer of 0 adds nothing, which leaves the bare 15 of a finish as the cool-down.
    answer = 0;
    for (int run = 0; run < 4; ++run) {
      B(self).coolDown = 0;
      Start(self, 0);
      Press(self, 0, 0x4);  // 125 where 124 is wanted
      EXPECT_EQ(B(self).flags & kSequenceRunning, 0u);
      EXPECT_EQ(B(self).coolDown, 15);
      // The count goes 1, 2, 3 and then back to 0. The fourth failure resets it whether or not the
      // setting lets the bar ease.
      EXPECT_EQ(B(self).failures, run < 3 ? run + 1 : 0);
      EXPECT_EQ(Matching("script.result"), (std::vector<std::string>{"script.result 0"}));
      EXPECT_EQ(Matching("sound"), (std::vector<std::string>{"sound 5D1B0 10 20 7 1"}));
      EXPECT_EQ(B(self).barRate, run < 3 || setting > 2 ? 4.0f : 5.0f) << setting;
    }
  }
}

TEST_F(ButtonSequenceTest, TheEmptyBarTimesOut) {
  const uint32_t self = Ready();
  PlantU32(0x1DE564, 1);
  Start(self, 0);
  // Three failures are put in place, so the time-out itself must count as the fourth: the counter
  // returns to 0 and the rate rises to 5.
  B(self).failures = 3;
  B(self).bar = 0.0f;
  Update(self);
  EXPECT_EQ(B(self).failures, 0);
  EXPECT_EQ(B(self).barRate, 5.0f);
  EXPECT_EQ(B(self).bar, 0.0f);  // not above the lowest length: not lowered
  EXPECT_EQ(Matching("script.result"), (std::vector<std::string>{"script.result 0"}));
  EXPECT_EQ(Matching("herostate"), (std::vector<std::string>{"herostate " + Hex(heroes[0]) + " 0"}));
}

TEST_F(ButtonSequenceTest, AHeroLeavingTheStateEndsTheRunWithoutReturningHim) {
  const uint32_t self = Ready();
  Start(self, 0);
  memory::Store32(heroes[0] + 0x758, 4);  // a pending state
  Update(self);
  EXPECT_EQ(B(self).flags & kSequenceRunning, 0u);
  // The hero has already moved on to another state, so forcing him back to 0 would override it. No
  // result goes to the script either.
  EXPECT_EQ(Count("herostate"), 0);
  EXPECT_EQ(Count("script"), 0);
  EXPECT_EQ(B(self).bar, 236.0f);  // the remaining steps still run
}

TEST_F(ButtonSequenceTest, WithoutGlyphsTheNextUpdateSucceeds) {
  const uint32_t self = Ready("0");
  Start(self, 1);
  Update(self);
  // With zero glyphs the progress already equals the count, so the run succeeds before any pad is
  // read and no sound is played.
  EXPECT_EQ(calls, (std::vector<std::string>{"activation 600", "script.result 1", "script.name box",
                                             "script.run answer", "herostate " + Hex(heroes[1]) + " 0"}));
  EXPECT_EQ(B(self).coolDown, 45);
}

TEST_F(ButtonSequenceTest, ANegativeAnswerDisablesAndRetiresTheControlledObject) {
  const uint32_t self = Ready();
  Control(self);
  answer = -1;
  memory::Store32(scriptSlot, 0);  // no shared script: the empty script answers
  // The empty script needs a table of its own to be callable. It borrows the shared one, whose
  // slots then expect 0x1DF280 as the receiver.
  memory::Store32(0x1DF280, memory::Load32(script));
  // The finish is called directly rather than through an update, so the usual 15 is not added and
  // the cool-down remains 0.
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE6E4, self, 0);
  EXPECT_EQ(B(self).flags & kSequenceEnabled, 0u);
  EXPECT_EQ(B(self).coolDown, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"script.result 0", "script.name box", "script.run answer",
                                             "retire " + Hex(controlledObject)}));
}

TEST_F(ButtonSequenceTest, SetEnabledSwitchesTheLinkedObjectsComponent) {
  const uint32_t self = Ready();
  std::vector<std::string> log;
  Fake<Cdecl, bool(uint32_t)>(0x35C3B, [&](uint32_t o) {
    log.push_back("attach " + Hex(o));
    return true;
  });
  // Detaching goes through slot 11 of the linked object's component table, while attaching is a
  // plain call that receives the object itself.
  memory::Store32(componentsTable + 4 * 11, S<void(uint32_t)>([&](uint32_t m) { log.push_back("detach " + Hex(m)); }));
  // No linked object yet: only the words change.
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE4C6, self, 7);
  EXPECT_EQ(B(self).coolDown, 7);
  EXPECT_TRUE(log.empty());
  // The cool-down of 7 does not hold this back, since the link is looked up before it matters.
  Update(self);  // finds "door"
  Start(self, 0);
  B(self).prompt[1] = 0xE1E1;
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE4C6, self, -1);
  EXPECT_EQ(B(self).flags & (kSequenceEnabled | kSequenceRunning), 0u);
  // Disabling during a run sends the hero back and hides the prompt that is held. Prompt 0 is zero
  // and so causes no call.
  EXPECT_EQ(calls, (std::vector<std::string>{"herostate " + Hex(heroes[0]) + " 0", "enable E1E1 0"}));
  EXPECT_EQ(log, (std::vector<std::string>{"detach " + Hex(Obj(linkedObject).components)}));
  calls.clear();
  const int32_t before = B(self).coolDown;
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE4C6, self, 0);
  // Zero enables without touching the cool-down, a positive value such as 7 also sets it, and a
  // negative value disables.
  EXPECT_EQ(B(self).coolDown, before);
  EXPECT_NE(B(self).flags & kSequenceEnabled, 0u);
  EXPECT_EQ(log.back(), "attach " + Hex(linkedObject));
  // Disabling while idle returns no hero.
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE4C6, self, -5);
  EXPECT_EQ(Count("herostate"), 0);
}

TEST_F(ButtonSequenceTest, ShowPromptCreatesThenFindsItsElement) {
  const uint32_t self = Ready();
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE124, self, 1);
  const uint32_t e = B(self).prompt[1];
  ASSERT_NE(e, 0u);
  EXPECT_EQ(B(self).promptKey[1], 0x3101);
  // The stored key -1 is searched for first, and only the miss leads to creation. The settings
  // that follow go to the new element.
  EXPECT_EQ(calls, (std::vector<std::string>{"hudfind " + Hex(hudList) + " -1", "hudcreate PROMPT 1", "fade 15",
                                             "param -1", "linkword 80"}));
  calls.clear();
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE124, self, 1);
  // A prompt already held makes the call do nothing, so showing it on every update creates no
  // duplicates.
  EXPECT_TRUE(calls.empty());
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE1D1, self, 1);
  EXPECT_EQ(B(self).prompt[1], 0u);
  B(self).promptText = 0;
  Call<Thiscall, void(uint32_t, int32_t)>(0xDE124, self, 0);
  // The one line is the hiding from above. Without a prompt text the show call neither searches
  // nor creates.
  EXPECT_EQ(calls, (std::vector<std::string>{"enable " + Hex(e) + " 0"}));
}

TEST_F(ButtonSequenceTest, DrawShowsTheRemainingGlyphsAndTheBar) {
  const uint32_t self = Ready();
  std::vector<std::string> log;
  uint32_t overlay = 0;
  Fake<Cdecl, uint32_t()>(0x4617F, [&] { return overlay; });
  Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
  // An odd height makes the product fractional, 360.75, so the test also fixes that it is cut off
  // and not rounded.
  Fake<Cdecl, int32_t()>(0x13FD02, [] { return 481; });
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [&](uint32_t f, int32_t l, uint32_t col, int32_t g) {
    log.push_back("style " + Hex(f) + " " + std::to_string(l) + " " + Hex(col) + " " + std::to_string(g));
  });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t)>(
      0x3D59B, [&](uint32_t col, int32_t, int32_t) { log.push_back("font " + Hex(col)); });
  Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3E449, [&](int32_t x, int32_t y, uint32_t t, int32_t n) {
    log.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(memory::Load8(t)) + " " +
                  std::to_string(n));
  });
  Fake<Cdecl, void()>(0x140307, [&] { log.push_back("state"); });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, uint32_t)>(
      0x72FB8, [&](uint32_t t, int32_t x, int32_t y, uint32_t l, uint32_t col) {
        log.push_back("rect " + Hex(t) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(l) +
                      " " + Hex(col));
      });
  Fake<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                   uint32_t)>(0x735E7, [&](uint32_t t, int32_t x, int32_t y, int32_t l, uint32_t col, int32_t a,
                                           int32_t b, int32_t r, int32_t bo, uint32_t u, uint32_t v) {
    log.push_back("bar " + Hex(t) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(l) + " " +
                  Hex(col) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(r) + " " +
                  std::to_string(bo) + " " + Hex(u) + " " + Hex(v));
  });
  auto draw = [&] { Call<Thiscall, void(uint32_t)>(0xDDE98, self); };
  // Idle and fully faded: nothing.
  draw();
  EXPECT_TRUE(log.empty());
  Start(self, 1);            // 124 125 126 123 124
  B(self).flags |= 3u << 6;  // two left: 123 124
  B(self).fade = 0.5f;
  // The drawn length loses its fraction: the right edge is 340 + 99 = 439, not 440.
  B(self).bar = 99.75f;
  draw();
  EXPECT_EQ(B(self).fade, 0.75f);
  // y = 481 x 0.75 = 360.75 -> 360; x = 640 - 300; alphas 0.75 x 128 = 96 and 0.75 x 64 = 48.
  EXPECT_EQ(
      log, (std::vector<std::string>{
               "style 5717 6 80808080 -1", "font 60808080", "text 373 382 124 1", "text 344 382 123 1", "font 30808080",
               "text 344 382 123 1", "state", "rect 7C00 369 360 6 30808080", "rect 7C00 340 360 6 30808080",
               "bar 7A00 340 390 6 30808080 340 390 439 420 0 0", "rect 7B00 340 390 6 30808080"}));
  log.clear();
  // Fading out after the run: lowered, never below 0; the overlay state stops everything.
  B(self).flags &= ~kSequenceRunning;
  B(self).fade = 0.125f;
  // One step down from 0.125 would give -0.125, so this draw shows the clamp at 0. It still draws
  // once, with zero alpha.
  draw();
  EXPECT_EQ(B(self).fade, 0.0f);
  EXPECT_EQ(log[1], "font 808080");
  B(self).fade = 0.5f;
  overlay = 1;
  log.clear();
  draw();
  EXPECT_TRUE(log.empty());
  // The overlay check comes before the fade step, so the fade freezes instead of running on
  // unseen.
  EXPECT_EQ(B(self).fade, 0.5f);
}

TEST_F(ButtonSequenceTest, DestructionRetiresTheControlledObjectAndReleasesBothHandles) {
  const uint32_t self = Ready();
  Update(self);  // links "door"
  Control(self);
  std::vector<std::string> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { log.push_back("base " + Hex(memory::Load32(o))); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back("free " + Hex(o)); });
  calls.clear();
  // Spoils the table word on purpose. The base fake must log 1C35EC, which proves that the
  // destructor stores its own table again before calling the base.
  memory::Store32(self, 0x1234);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDE6C8, self, 1)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"retire " + Hex(controlledObject)}));
  // Neither object is referred to any more.
  EXPECT_EQ(Game(controlledObject).referrers, 0u);
  EXPECT_EQ(Game(linkedObject).referrers, 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1C35EC", "free " + Hex(self)}));
  log.clear();
  const uint32_t idle = Ready();
  calls.clear();
  // With 0 in place of 1 the destructor runs without freeing the memory. This object controls
  // nothing, so nothing is retired either.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDE6C8, idle, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"base 1C35EC"}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonSequenceTest, TheGlobalRecordIsAskedOfTheNullObject) {
  // 0x1234 is not an object built by the test. The routine has to return the fixed address without
  // depending on its receiver.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDE47C, 0x1234u)), 0x1E5728u);
}

}  // namespace
}  // namespace world
