/*
 * Checks the zone, switch, counter, condition text and marker routines by calling them at their
 * guest addresses, so the binding and calling convention are tested along with the logic. The
 * fixture replaces engine routines with fakes that answer from maps and record what they were
 * asked. A test plants properties, types and query answers first, calls the routine, then reads
 * guest memory and the recorded runs, boxes and log. The stack pointer is compared with kStackTop
 * after calls to catch a wrong argument cleanup or an unreleased frame.
 */
#include "title/scene/trigger_zones.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "title/core/object_system.h"
#include "title/libs/entries.h"
#include "title/scene/test_scene_objects.h"
#include "title/state/session.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kZoneScriptEntry = dispatch::TitleEntry(17, 0xFA8);
constexpr uint32_t kZoneSwitchType = kZoneSwitchTypeRecord;
// Stands for some type other than the switch's; it just has to differ from kZoneSwitchTypeRecord.
constexpr uint32_t kOtherType = 0x1DCEC4;

// Holds the two script globals as they were during the run. They must be captured there, because
// CurrentScriptObject is back to 0 when the routine returns.
struct ScriptRun {
  std::string name;
  uint32_t current;
  int32_t player;
};
// The eight arguments of the marker call in their order, kept raw so that addresses can be
// compared with planted values.
struct Marker {
  uint32_t position, mode, kind, heading, offset, third, condition, argument;
};

// Fakes share one log, so a test can check the order of effects across different routines and not
// just that each one happened.
class TriggerZonesTest : public testing_scene::SceneObjectsTest {
 protected:
  void SetUp() override {
    SceneObjectsTest::SetUp();
    // The zone query's lower and upper height. Two different values show which constant ends up at
    // which end of the box.
    PlantF32(0x1BBC68, -500.0f);
    PlantF32(0x1B5898, 600.0f);
    PlantString(core::kScriptPropertyFormat, "%s_leave");
    // The zone class's table: its slot 44 is the zone's own test.
    PlantU32(kTriggerZoneVtable + 4 * kTriggerZoneContainsSlot, kTriggerZoneContainsAt);
    // Stores a foreign vtable, so a constructor that forgets to install its own is noticed, and
    // stores the position that the zone's rectangle is computed from.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          built.push_back({self, name, x, y, z, props});
          core::GameObject& o = memory::Ref<core::GameObject>(self);
          o.vtable = 0x1B9F3C;
          o.position = {x, y, z};
          o.properties = props;
          return self;
        });
    // Returns the n-th value planted for the key and 0 past the last one. That zero is what ends
    // the condition loop.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x59EE7, [this](uint32_t o, uint32_t key, int32_t n) {
      const auto& v = props[{o, key}];
      return n >= 0 && size_t(n) < v.size() ? v[size_t(n)] : 0u;
    });
    // Integers live in their own map, apart from the texts in props. A test that needs a key both
    // present and numeric has to plant it in both.
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t n) {
      intAsked.push_back(key);
      const auto it = ints.find({o, key});
      return it == ints.end() || n != 0 ? 0 : it->second;
    });
    // Joins the halves into one 64-bit mask, so a test can see that high bits survive an update of
    // the low half.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      masks[o] = (uint64_t(high) << 32) | low;
      log.push_back("mask");
    });
    Fake<Cdecl, void(uint32_t)>(0x5A88C, [this](uint32_t o) { log.push_back("list20 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { log.push_back("retire " + Hex(o)); });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x5DD5F, [this](uint32_t o, int32_t enter) {
      log.push_back("objectscripts " + Hex(o) + " " + std::to_string(enter));
    });
    // Builds the chain that SharedScript and RunScript follow: a slot holding the script object,
    // whose first word is a table, whose entry 4 is the fake below. Storing 0 in scriptWord
    // selects the default object.
    script = Alloc(16);
    scriptTable = Alloc(4 * 8);
    memory::Store32(script, scriptTable);
    PlantU32(scriptTable + 4 * kSharedScriptRunSlot, kZoneScriptEntry);
    scriptWord = Alloc(4);
    memory::Store32(scriptWord, script);
    Fake<Cdecl, uint32_t()>(0x50AAD, [this] { return scriptWord; });
    // Reads up to 256 characters, more than the 160-byte name buffer, so an overlong name would
    // show. Scripts answer 1 unless scriptAnswers says otherwise, which makes conditions pass by
    // default.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kZoneScriptEntry, [this](uint32_t s, uint32_t name) {
      EXPECT_EQ(s, expectedScript);
      runs.push_back({memory::ReadGuestCString(name, 256), core::CurrentScriptObject.Get(), ScriptPlayerIndex.Get()});
      return scriptAnswers.count(runs.back().name) ? scriptAnswers[runs.back().name] : 1u;
    });
    // Replaces the one %s, cuts the text to size - 1 characters and returns the uncut length. The
    // sizes are recorded to show that the bound is passed and how often formatting happens.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kSnprintfAt, [this](uint32_t buffer, uint32_t size, uint32_t format, uint32_t text) {
          std::string f = memory::ReadGuestCString(format, 64), out;
          const size_t at = f.find("%s");
          out = f.substr(0, at) + memory::ReadGuestCString(text, 512) + f.substr(at + 2);
          formatted.push_back(size);
          memory::WriteGuestCString(buffer, out.substr(0, size - 1), size);
          return int32_t(out.size());
        });
    // An object without a planted type gets 0, which matches no type record used here.
    Fake<Cdecl, uint32_t(uint32_t)>(0x16213E, [this](uint32_t o) { return types[o]; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x161C40, [](uint32_t a, uint32_t b) { return a == b ? 1u : 0u; });
    auto lower = [](std::string s) {
      for (char& ch : s) ch = char(tolower(ch));
      return s;
    };
    // Ignores letter case for the counter's names, while the fake after it compares exactly for
    // the marker mode.
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [lower](uint32_t a, uint32_t b) {
      return lower(memory::ReadGuestCString(a, 64)).compare(lower(memory::ReadGuestCString(b, 64)));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x1630B0, [](uint32_t a, uint32_t b) {
      return memory::ReadGuestCString(a, 64).compare(memory::ReadGuestCString(b, 64));
    });
    // Keys without an entry get a fixed fallback address. The calls are recorded, so a test can
    // show that an absent property causes no lookup.
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      looked.push_back(key);
      return entries.count(key) ? entries[key] : 0x1DFF44u;
    });
    // Copies 16-bit units up to and including the zero.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [](uint32_t d, uint32_t s) {
      for (uint32_t i = 0;; i += 2) {
        const uint16_t u = memory::Load16(s + i);
        memory::Store16(d + i, u);
        if (!u) break;
      }
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [this](uint32_t node) {
      log.push_back("unlink " + Hex(node));
      return node;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x53E6D, [this](uint32_t p, uint32_t m, uint32_t k, uint32_t h, uint32_t o, uint32_t t, uint32_t cn,
                        uint32_t ca) { markers.push_back({p, m, k, h, o, t, cn, ca}); });
    expectedScript = script;
    state::PlayerCount = 2;
  }

  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  uint32_t Text(const std::string& s) { return AllocString(s); }
  // Appends, so repeated calls with the same key give it values 0, 1 and so on.
  void Prop(uint32_t o, uint32_t key, const std::string& value) { props[{o, key}].push_back(Text(value)); }
  // The address of the first planted text; at() throws if nothing was planted, so a wrong key does
  // not pass as 0.
  uint32_t Value(uint32_t o, uint32_t key) { return props[{o, key}].at(0); }

  // A zone built through its constructor, its bytes first filled.
  uint32_t MakeZone(float x, float y, int32_t width, int32_t depth, const std::string& name = "gate") {
    const uint32_t z = AllocFilled(sizeof(TriggerZone));
    // The 0xA5 fill makes a field that the constructor leaves unset show up as non-zero.
    memory::FillGuest(z, 0xA5, sizeof(TriggerZone));
    ints[{z, 0x1BBB8C}] = width;
    ints[{z, 0x1BBB88}] = depth;
    // An empty name plants no key at all, which is how a zone without a script is made.
    if (!name.empty()) Prop(z, 0x1BBB84, name);
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(kTriggerZoneConstructAt, z, x,
                                                                                         y, 3.0f, 0x7A0);
    EXPECT_EQ(r, z);
    EXPECT_EQ(c.esp, kStackTop);
    return z;
  }
  void Update(uint32_t zone) {
    Call<Thiscall, void(uint32_t)>(kTriggerZoneUpdateAt, zone);
    EXPECT_EQ(c.esp, kStackTop);
  }
  void SetHero(int32_t player, uint32_t hero) {
    // Spells out the slot size and hero offset, since the constants in the implementation are
    // local to it and a shared one could hide a wrong value.
    memory::Store32(state::kPlayerSlots + 184 * uint32_t(player) + 0x6C, hero);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const ScriptRun& r : runs) n.push_back(r.name);
    return n;
  }

  struct Built {
    uint32_t self, name;
    float x, y, z;
    uint32_t props;
  };
  std::vector<Built> built;
  // Keyed by object and key, with one vector entry per numbered value.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> props;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> ints;
  std::map<uint32_t, uint32_t> types;
  std::map<std::string, uint32_t> scriptAnswers;
  std::map<uint32_t, uint32_t> entries;
  std::vector<uint32_t> intAsked, looked, formatted;
  std::vector<std::string> log;
  std::vector<ScriptRun> runs;
  std::vector<Marker> markers;
  // expectedScript is the object the script fake insists on being called with; a test changes it
  // when it empties the shared slot.
  uint32_t script = 0, scriptTable = 0, scriptWord = 0, expectedScript = 0;
};

// The corner (10, 20) must end up as the left edge and the upper y edge: x runs from 10 to 10 +
// 100 and y from 20 - 50 to 20.
TEST_F(TriggerZonesTest, TheZoneReachesTowardsPlusXAndMinusY) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].name, 0u);
  EXPECT_EQ(built[0].x, 10.0f);
  EXPECT_EQ(built[0].y, 20.0f);
  EXPECT_EQ(built[0].z, 3.0f);
  EXPECT_EQ(built[0].props, 0x7A0u);
  const TriggerZone& t = memory::Ref<TriggerZone>(z);
  EXPECT_EQ(t.base.vtable, kTriggerZoneVtable);
  EXPECT_EQ(t.minX, 10.0f);
  EXPECT_EQ(t.maxX, 110.0f);
  EXPECT_EQ(t.minY, -30.0f);
  EXPECT_EQ(t.maxY, 20.0f);
  EXPECT_EQ(memory::ReadGuestCString(t.scriptName, 16), "gate");
  EXPECT_EQ(t.insideAtChange[0] | t.insideAtChange[1] | t.insideNow[0] | t.insideNow[1], 0);
  EXPECT_EQ(t.searched, 0);
  EXPECT_EQ(t.hold, 0);
  EXPECT_EQ(t.zoneSwitch, 0u);
  EXPECT_EQ(masks[z], 0x200200u);
  // The state mask has to be set before the object enters its list, and neither happens twice.
  EXPECT_EQ(log, (std::vector<std::string>{"mask", "list20 " + Hex(z)}));

  // Negative sizes reach the other way; the box stays ordered.
  const uint32_t w = MakeZone(10.0f, 20.0f, -30, -40, "");
  // Width -30 gives x from -20 to 10, and depth -40 gives y from 20 to 60.
  const TriggerZone& u = memory::Ref<TriggerZone>(w);
  EXPECT_EQ(u.minX, -20.0f);
  EXPECT_EQ(u.maxX, 10.0f);
  EXPECT_EQ(u.minY, 20.0f);
  EXPECT_EQ(u.maxY, 60.0f);
  EXPECT_EQ(u.scriptName, 0u);
}

TEST_F(TriggerZonesTest, ContainsCountsTheEdgesAsInside) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  struct Case {
    float x, y;
    uint32_t inside;
  };
  // Two opposite corners, a point in the middle, one point just past each edge, and NaN, which
  // fails the comparisons and so counts as outside.
  const Case cases[] = {{10.0f, -30.0f, 1}, {110.0f, 20.0f, 1}, {60.0f, 0.0f, 1},   {9.99f, 0.0f, 0},
                        {110.01f, 0.0f, 0}, {60.0f, -30.01f, 0}, {60.0f, 20.01f, 0}, {NAN, 0.0f, 0}};
  for (const Case& k : cases) {
    // The height of 500 has no influence on the result.
    const uint32_t o = MakeObject({k.x, k.y, 500.0f});
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kTriggerZoneContainsAt, z, o)), k.inside) << k.x << " " << k.y;
    EXPECT_EQ(c.esp, kStackTop);
    // The position must come from the object's virtual call, not from a direct read of its field.
    EXPECT_EQ(positionCalls.back(), o);
  }
}

TEST_F(TriggerZonesTest, TheFirstUpdateFindsTheSwitchOnce) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  // A foreign type comes first and two switches follow, so the search has to pass over one object
  // and stop at the next.
  const uint32_t other = MakeObject({20, 0, 0}), first = MakeObject({30, 0, 0}), second = MakeObject({40, 0, 0});
  types[other] = kOtherType;
  types[first] = kZoneSwitchType;
  types[second] = kZoneSwitchType;
  // Junk in the link field proves that the zone writes it.
  memory::Store32(first + 88, 0xA5A5A5A5);
  answers = {{other, first, second}};
  // With no players the update does nothing after the search, so just the search is under test.
  state::PlayerCount = 0;
  Update(z);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].x0, 10.0f);
  EXPECT_EQ(boxes[0].y0, -30.0f);
  EXPECT_EQ(boxes[0].z0, -500.0f);
  EXPECT_EQ(boxes[0].x1, 110.0f);
  EXPECT_EQ(boxes[0].y1, 20.0f);
  EXPECT_EQ(boxes[0].z1, 600.0f);
  EXPECT_EQ(boxes[0].capacity, 128);
  EXPECT_EQ(memory::Ref<TriggerZone>(z).zoneSwitch, first);
  EXPECT_EQ(memory::Load32(first + 88), z);
  EXPECT_EQ(memory::Ref<TriggerZone>(z).searched, 1);
  // The box count stays at one because the searched flag is set, whether or not a switch was
  // found.
  Update(z);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TriggerZonesTest, EnteringAndLeavingRunTheScriptsOncePerChange) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  // One empty answer for the single query: this zone has no switch.
  answers = {{}};
  const uint32_t hero = MakeObject({50.0f, 0.0f, 0.0f});
  SetHero(0, hero);
  // Player 1 has no hero and was outside before, so nothing changes for that player and one script
  // runs, not two.
  SetHero(1, 0);
  Update(z);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].name, "gate");
  EXPECT_EQ(runs[0].current, z);  // the zone runs it for player 0
  EXPECT_EQ(runs[0].player, 0);
  EXPECT_EQ(core::CurrentScriptObject.Get(), 0u);
  const TriggerZone& t = memory::Ref<TriggerZone>(z);
  EXPECT_EQ(t.insideNow[0], 1);
  EXPECT_EQ(t.insideAtChange[0], 1);
  EXPECT_EQ(t.insideNow[1], 0);
  Update(z);
  EXPECT_EQ(runs.size(), 1u);  // no change
  // x = 200 lies past the right edge at 110.
  memory::Ref<core::GameObject>(hero).position = {200.0f, 0.0f, 0.0f};
  Update(z);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].name, "gate_leave");
  // One entry in total: entering uses the plain name and formats nothing.
  EXPECT_EQ(formatted, (std::vector<uint32_t>{kZoneScriptNameBytes}));
  EXPECT_EQ(t.insideAtChange[0], 0);
  // The second player's hero enters: its index goes with the script.
  const uint32_t other = MakeObject({20.0f, 10.0f, 0.0f});
  SetHero(1, other);
  Update(z);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].player, 1);
  EXPECT_EQ(t.insideAtChange[1], 1);
}

TEST_F(TriggerZonesTest, ALongScriptNameIsCutToTheBuffer) {
  // 300 characters plus the suffix exceed the 160-byte buffer.
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50, std::string(300, 'q'));
  answers = {{}};
  const TriggerZone& t = memory::Ref<TriggerZone>(z);
  // Marks player 0 as inside by hand, so the missing hero makes the next update a leave.
  memory::Store8(z + offsetof(TriggerZone, insideAtChange), 1);
  SetHero(0, 0);
  Update(z);  // player 0 has no hero: it left
  ASSERT_EQ(runs.size(), 1u);
  // The cut falls inside the run of q, so the suffix is lost and 159 characters remain.
  EXPECT_EQ(runs[0].name, std::string(kZoneScriptNameBytes - 1, 'q'));
  EXPECT_EQ(t.insideAtChange[0], 0);
}

TEST_F(TriggerZonesTest, TheSwitchRunsItsScriptsAndCanForceTheLeaveName) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  const uint32_t s = MakeObject({30, 0, 0});
  types[s] = kZoneSwitchType;
  answers = {{s}};
  // The hero enters, yet the leave key turns the flag to 0, which must reach both the switch's
  // scripts and the choice of name.
  ints[{s, 0x1BBAC4}] = 1;  // leave: every change runs the formatted name
  const uint32_t hero = MakeObject({50.0f, 0.0f, 0.0f});
  SetHero(0, hero);
  SetHero(1, 0);
  Update(z);
  EXPECT_EQ(log.back(), "objectscripts " + Hex(s) + " 0");
  EXPECT_EQ(Names(), (std::vector<std::string>{"gate_leave"}));
  ints[{s, 0x1BBAC4}] = 0;
  ints[{s, 0x1BBC60}] = 1;  // enter: every change runs the plain name
  // The hero leaves for real. This counts as a change because the first update recorded inside as
  // 1 although the leave name ran; the enter key then turns the choice back to the plain name.
  memory::Ref<core::GameObject>(hero).position = {200.0f, 0.0f, 0.0f};
  Update(z);
  EXPECT_EQ(log.back(), "objectscripts " + Hex(s) + " 1");
  EXPECT_EQ(Names(), (std::vector<std::string>{"gate_leave", "gate"}));
}

TEST_F(TriggerZonesTest, AHeldZoneCountsDownBeforeTestingAgain) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  answers = {{}};
  const uint32_t hero = MakeObject({50.0f, 0.0f, 0.0f});
  SetHero(0, hero);
  // The hold goes 3, 2, 1, 0 over three updates, and each returns before testing. The fourth finds
  // 0 and sees the hero as entering.
  memory::Ref<TriggerZone>(z).hold = 3;
  for (int i = 0; i < 3; ++i) Update(z);
  EXPECT_TRUE(runs.empty());
  // No position was asked for, so the hold skips the containment test itself and not merely the
  // script.
  EXPECT_TRUE(positionCalls.empty());
  EXPECT_EQ(memory::Ref<TriggerZone>(z).hold, 0);
  Update(z);
  EXPECT_EQ(runs.size(), 1u);

  // The switch holds (-1: one update) and frees its zone.
  const uint32_t s = Alloc(sizeof(ZoneSwitch));
  memory::Ref<ZoneSwitch>(s).zone = z;
  Call<Thiscall, void(uint32_t, int32_t)>(kZoneSwitchSetZoneEnabledAt, s, 0);
  // Checks the stored value; no update runs on this zone while it is -1.
  EXPECT_EQ(memory::Ref<TriggerZone>(z).hold, -1);
  // 7 shows that enabling accepts any non-zero value, not just 1.
  Call<Thiscall, void(uint32_t, int32_t)>(kZoneSwitchSetZoneEnabledAt, s, 7);
  EXPECT_EQ(memory::Ref<TriggerZone>(z).hold, 0);
  EXPECT_EQ(c.esp, kStackTop);
  // A switch that no zone has found must leave the zone's hold at 0.
  memory::Ref<ZoneSwitch>(s).zone = 0;
  Call<Thiscall, void(uint32_t, int32_t)>(kZoneSwitchSetZoneEnabledAt, s, 0);
  EXPECT_EQ(memory::Ref<TriggerZone>(z).hold, 0);
}

TEST_F(TriggerZonesTest, SavedStateIsTheHoldAndTheLastChangeFlags) {
  const uint32_t z = MakeZone(10.0f, 20.0f, 100, 50);
  const uint32_t saved = Alloc(8);
  // 0xFFFFFFF9 is -7 as a signed hold, and a flag byte of 7 has to load as 1.
  PlantU32(saved, 0xFFFFFFF9);
  PlantU8(saved + 4, 7);
  PlantU8(saved + 5, 0);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kTriggerZoneLoadStateAt, z, saved)), 6);
  const TriggerZone& t = memory::Ref<TriggerZone>(z);
  EXPECT_EQ(t.hold, -7);
  EXPECT_EQ(t.insideAtChange[0], 1);
  EXPECT_EQ(t.insideAtChange[1], 0);
  const uint32_t out = Alloc(8);
  // The fill shows where writing stops: byte 6 keeps 0xEE, in step with the returned size of 6.
  memory::FillGuest(out, 0xEE, 8);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, uint32_t)>(kTriggerZoneSaveStateAt, z, out)), 6);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load32(out), 0xFFFFFFF9u);
  // The flag comes back as 1 and not as the 7 first planted, because loading normalised it.
  EXPECT_EQ(memory::Load8(out + 4), 1);
  EXPECT_EQ(memory::Load8(out + 5), 0);
  EXPECT_EQ(memory::Load8(out + 6), 0xEE);
}

TEST_F(TriggerZonesTest, SwitchConstructionAndActivation) {
  const uint32_t s = AllocFilled(sizeof(ZoneSwitch));
  memory::FillGuest(s, 0xA5, sizeof(ZoneSwitch));
  // Bits in both halves are there beforehand and must still be there after the switch adds its
  // own: the result is 0x508200211.
  masks[s] = 0x0000000500000011ull;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(kZoneSwitchConstructAt, s, 1.0f, 2.0f,
                                                                               3.0f, 0x7B0)),
            s);
  EXPECT_EQ(built.back().props, 0x7B0u);
  EXPECT_EQ(memory::Ref<ZoneSwitch>(s).base.vtable, kZoneSwitchVtable);
  EXPECT_EQ(memory::Ref<ZoneSwitch>(s).zone, 0u);
  EXPECT_EQ(masks[s], 0x0000000500000011ull | 0x8200200u);

  log.clear();
  // Run before the script key is planted. The log must stay empty, since the routine returns at
  // once.
  Call<Thiscall, void(uint32_t)>(kZoneSwitchActivateAt, s);
  EXPECT_TRUE(log.empty());  // no script key: nothing
  Prop(s, core::kScriptPropertyKey, "lever");
  struct Case {
    int32_t leave, retire;
    std::vector<std::string> log;
  };
  // Leave turns the argument from 1 to 0. In the retire case the log order also shows that the
  // scripts run first.
  const Case cases[] = {
      {0, 0, {"objectscripts " + Hex(s) + " 1"}},
      {1, 0, {"objectscripts " + Hex(s) + " 0"}},
      {0, 1, {"objectscripts " + Hex(s) + " 1", "retire " + Hex(s)}},
  };
  for (const Case& k : cases) {
    log.clear();
    ints[{s, 0x1BBAC4}] = k.leave;
    ints[{s, 0x1BBABC}] = k.retire;
    Call<Thiscall, void(uint32_t)>(kZoneSwitchActivateAt, s);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(log, k.log);
  }
}

TEST_F(TriggerZonesTest, TheCounterCountsMatchingObjectsAndRunsTheScriptForEach) {
  const uint32_t k = MakeObject({1.0f, 2.0f, 3.0f});
  memory::Ref<NamedObjectCounter>(k).radius = 5.0f;
  // A stale count of 99 shows that counting starts from zero.
  memory::Ref<NamedObjectCounter>(k).count = 99;
  // The wanted name has a capital letter and the objects' names do not, so matching has to ignore
  // case.
  Prop(k, 0x1BBC6C, "Crate");
  // b, d and e carry one skip bit each: 33, 23 and 20. h has all the high bits except 33, which
  // shows that the other high bits do not exclude an object.
  const uint32_t a = MakeObject({0, 0, 0}), b = MakeObject({0, 0, 0}, 0, uint64_t(2) << 32),
                 d = MakeObject({0, 0, 0}, 0, 0x800000), e = MakeObject({0, 0, 0}, 0, 0x100000),
                 f = MakeObject({0, 0, 0}), g = MakeObject({0, 0, 0}), h = MakeObject({0, 0, 0}, 0, 0xFFFFFFFDull << 32);
  for (uint32_t o : {a, b, d, e, g, h}) Prop(o, 0x1BA3C0, "crate");
  Prop(f, 0x1BA3C0, "barrel");
  answers = {{a, b, d, e, f, g, h}};
  const uint32_t name = Text("tally");
  Call<Thiscall, void(uint32_t, uint32_t)>(kCountNamedObjectsAt, k, name);
  EXPECT_EQ(c.esp, kStackTop);
  ASSERT_EQ(boxes.size(), 1u);
  // The counter stands at (1, 2, 3) with radius 5, so each axis runs from its coordinate minus 5
  // to plus 5.
  EXPECT_EQ(boxes[0].x0, -4.0f);
  EXPECT_EQ(boxes[0].y0, -3.0f);
  EXPECT_EQ(boxes[0].z0, -2.0f);
  EXPECT_EQ(boxes[0].x1, 6.0f);
  EXPECT_EQ(boxes[0].y1, 7.0f);
  EXPECT_EQ(boxes[0].z1, 8.0f);
  EXPECT_EQ(boxes[0].capacity, 128);
  EXPECT_EQ(memory::Ref<NamedObjectCounter>(k).count, 3);  // a, g and h (h: bit 33 clear)
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].current, a);
  EXPECT_EQ(runs[1].current, g);
  EXPECT_EQ(runs[2].current, h);
  EXPECT_EQ(runs[0].name, "tally");
  EXPECT_EQ(core::CurrentScriptObject.Get(), 0u);

  // Without a wanted name every object not skipped counts; with one, an object without a name
  // does not. With the shared script slot empty the default script object runs the scripts.
  const uint32_t unnamed = MakeObject({0, 0, 0});
  const uint32_t plain = MakeObject({1.0f, 2.0f, 3.0f});
  memory::Ref<NamedObjectCounter>(plain).radius = 5.0f;
  runs.clear();
  // The counter without a wanted name takes the unnamed object and the barrel as well, and leaves
  // out just d for its state bit.
  answers = {{a, unnamed, d, f}};
  // An empty slot makes SharedScript fall back to the fixed address, which therefore needs a table
  // of its own at its first word.
  memory::Store32(scriptWord, 0);
  PlantU32(0x1DF280, scriptTable);
  expectedScript = 0x1DF280;
  Call<Thiscall, void(uint32_t, uint32_t)>(kCountNamedObjectsAt, plain, name);
  EXPECT_EQ(memory::Ref<NamedObjectCounter>(plain).count, 3);  // a, unnamed and f; d is skipped
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].current, unnamed);
  answers = {{a, unnamed, f}};
  Call<Thiscall, void(uint32_t, uint32_t)>(kCountNamedObjectsAt, k, 0u);
  EXPECT_EQ(memory::Ref<NamedObjectCounter>(k).count, 1);  // a alone is a crate
  memory::Store32(scriptWord, script);
  expectedScript = script;

  // GetNamedObjectCount counts afresh (without a script) unless the fixed key is set.
  runs.clear();
  answers = {{a, f}};
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kGetNamedObjectCountAt, k)), 1);
  EXPECT_TRUE(runs.empty());
  Prop(k, 0x1BBC78, "1");
  // A stored 42 that no query could produce here shows that the count is returned untouched.
  memory::Ref<NamedObjectCounter>(k).count = 42;
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kGetNamedObjectCountAt, k)), 42);
  // Three direct counts and one through GetNamedObjectCount make four queries.
  EXPECT_EQ(boxes.size(), 4u);  // no query for the fixed count
}

TEST_F(TriggerZonesTest, ConditionTextAsksEveryConditionInTurn) {
  const uint32_t o = MakeObject({0, 0, 0});
  // Two values under one key become conditions 0 and 1, and the lookup for index 2 finds none and
  // ends the loop.
  Prop(o, 0x1BBC5C, "hasKey");
  Prop(o, 0x1BBC5C, "doorOpen");
  Prop(o, 0x1BBC54, "PASSED");
  Prop(o, 0x1BBC48, "FAILED");
  const uint32_t passed = Alloc(8), failed = Alloc(8);
  memory::Store16(passed, 'P'), memory::Store16(passed + 2, 0);
  memory::Store16(failed, 'F'), memory::Store16(failed + 2, 'x'), memory::Store16(failed + 4, 0);
  // The lookup is keyed by the address of the property's value, not by the property key.
  entries[Value(o, 0x1BBC54)] = passed;
  entries[Value(o, 0x1BBC48)] = failed;
  const uint32_t text = Alloc(16);
  // The fill lets a missing terminator or an unwritten text show up.
  memory::FillGuest(text, 0x66, 16);
  auto Select = [&] {
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSelectConditionTextAt, o, text);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  };
  EXPECT_EQ(Select(), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hasKey", "doorOpen"}));
  EXPECT_EQ(memory::Load16(text), 'P');
  EXPECT_EQ(memory::Load16(text + 2), 0);
  runs.clear();
  // The first condition now fails, so the second must not be asked at all.
  scriptAnswers["hasKey"] = 0;
  EXPECT_EQ(Select(), 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hasKey"}));
  EXPECT_EQ(memory::Load16(text + 2), 'x');
  // Without the texts' keys the text is empty.
  const uint32_t bare = MakeObject({0, 0, 0});
  memory::FillGuest(text, 0x66, 16);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSelectConditionTextAt, bare, text)), 1u);
  EXPECT_EQ(memory::Load16(text), 0);
  // Two lookups came from the two earlier selections; the bare object added none.
  EXPECT_EQ(looked.size(), 2u);
}

TEST_F(TriggerZonesTest, TheConfiguredObjectPlacesItsMarker) {
  PlantString(0x1BB9F8, "north");
  PlantString(0x1BB9EC, "south");
  struct Case {
    std::string mode;
    uint32_t expected;
  };
  // Both special texts give mode 0 and an unrelated one gives 1.
  for (const Case& k : {Case{"north", 0}, Case{"south", 0}, Case{"east", 1}}) {
    const uint32_t o = Alloc(96);
    memory::FillGuest(o, 0xA5, 96);
    // An earlier state bit that must survive the added ones.
    masks[o] = 0x40;
    // Planted as text and as integer, because the constructor first checks that the key exists and
    // then reads its number.
    Prop(o, 0x1B3D88, "12");
    ints[{o, 0x1B3D88}] = 12;
    Prop(o, 0x1BBA00, k.mode);
    for (uint32_t key : {0x1BB9B8u, 0x1BB9C4u, 0x1BB9D4u, 0x1BB9E0u}) Prop(o, key, "t" + Hex(key));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
                  kConfiguredObjectConstructAt, o, 4.0f, 5.0f, 6.0f, -0x3000, 0x7C0)),
              o);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(built.back().props, 0x7C0u);
    const core::GameObject& g = memory::Ref<core::GameObject>(o);
    EXPECT_EQ(g.vtable, kConfiguredObjectVtable);
    // -0x3000 cut to 16 bits is 0xD000, while the marker further down gets the heading at full
    // width.
    EXPECT_EQ(g.rectAngle, 0xD000);
    EXPECT_EQ(g.word8, 12.0f);
    EXPECT_EQ(masks[o], 0x40u | 0x8A00200u);
    const Marker& m = markers.back();
    // The marker receives the address of the object's own position field at +56.
    EXPECT_EQ(m.position, o + 56);
    EXPECT_EQ(m.mode, k.expected) << k.mode;
    EXPECT_EQ(m.kind, Value(o, 0x1BBA00));
    EXPECT_EQ(m.heading, uint32_t(-0x3000));
    EXPECT_EQ(m.offset, Value(o, 0x1BB9B8));
    EXPECT_EQ(m.third, Value(o, 0x1BB9C4));
    EXPECT_EQ(m.condition, Value(o, 0x1BB9D4));
    EXPECT_EQ(m.argument, Value(o, 0x1BB9E0));
  }
  // Without the mode key no marker, and without the value key +8 stays.
  const uint32_t o = AllocFilled(96);
  // The fill makes it visible that the field at +8 is left alone when the value key is absent.
  memory::FillGuest(o, 0xA5, 96);
  markers.clear();
  Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(kConfiguredObjectConstructAt, o, 4.0f, 5.0f,
                                                                             6.0f, 0, 0);
  EXPECT_TRUE(markers.empty());
  EXPECT_EQ(memory::Load32(o + 8), 0xA5A5A5A5u);
}

TEST_F(TriggerZonesTest, UnlinkMemberNodeUnlinksTheNodeAtPlus8) {
  const uint32_t o = Alloc(68);
  Call<Thiscall, void(uint32_t)>(kUnlinkMemberNodeAt, o);
  EXPECT_EQ(c.esp, kStackTop);
  // The logged address is the object plus 8, the embedded node, and nothing else is logged.
  EXPECT_EQ(log, (std::vector<std::string>{"unlink " + Hex(o + 8)}));
}

}  // namespace
}  // namespace scene
