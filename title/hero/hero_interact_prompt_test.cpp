/*
 * Runs the guest routine at kUpdateInteractPromptAt on a planted hero, player slot and pad, with
 * fakes at the guest addresses it calls. SetUp wires those fakes to the fixture's fields: a test
 * fills the listed objects, the candidates and the element to be found, then calls Update with
 * mode 0 to use an object or mode 1 to show its prompt. The fakes append what they were asked to
 * do to one log, so a test checks the order of calls as well as their arguments. Text is checked
 * in the player's guest buffer, and state kept between updates in words of the hero object.
 */
#include "title/hero/hero_interact_prompt.h"

#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Addresses planted in the shared vtable as slots 1, 31 and 32; the fakes registered on them
// answer the virtual calls.
constexpr uint32_t kInteractTestPosition = 0x0F4200;
constexpr uint32_t kInteractTestPrompt = 0x0F4210;
constexpr uint32_t kInteractTestUse = 0x0F4220;

// Stops at the zero unit or after 1024 units, so a text without a terminator still ends the loop.
std::u16string ReadUnits(uint32_t text) {
  std::u16string s;
  for (uint32_t k = 0; k < 1024; ++k) {
    const uint16_t u = memory::Load16(text + 2 * k);
    if (u == 0) break;
    s.push_back(char16_t(u));
  }
  return s;
}
// Writes one unit more than the text holds, for the terminator; the destination needs room for it.
void WriteUnits(uint32_t text, const std::u16string& s) {
  for (size_t k = 0; k < s.size(); ++k) memory::Store16(text + 2 * uint32_t(k), s[k]);
  memory::Store16(text + 2 * uint32_t(s.size()), 0);
}

class HeroInteractPromptTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The highest slot used is at byte 128, which is slot 32, so the table needs 33 words.
    vtable = Alloc(4 * 33);
    PlantU32(vtable + 4, kInteractTestPosition);
    PlantU32(vtable + 124, kInteractTestPrompt);
    PlantU32(vtable + 128, kInteractTestUse);
    hero = Object(10.0f, 20.0f, 30.0f, 0);
    Hero(hero).player = 1;
    PlayerSlotOf(1).health = 5.0f;
    // The slot must point back at the hero and have health left, or the routine does nothing; a
    // test below clears both in turn.
    PlayerSlotOf(1).hero = hero;
    pad = Alloc(56);
    PlantU32(0x2C43E0 + 4, 0x40);  // player 1's use button
    // The 3 and the 2 are the half sizes of the search box: around (10, 20, 30) it spans 7 to 13,
    // 17 to 23 and 28 to 32.
    PlantF32(0x1B83D4, 3.0f);
    PlantF32(0x1B4948, 2.0f);
    PlantF32(0x1B498C, 50.0f);
    PlantF32(0x1B47FC, 0.5f);
    PlantU32(0x2C3008, 0xF0A7);
    PlantU32(0x2C4B78, 0x7AB1E);
    Fake<Thiscall, uint32_t(uint32_t)>(kInteractTestPosition, [](uint32_t self) { return self + 8; });
    Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
        0x5AC73, [this](float x0, float y0, float z0, float x1, float y1, float z1, uint32_t out, int32_t n) {
          // The box stays empty until the query runs, so a test can also prove that no search was
          // made.
          box = {x0, y0, z0, x1, y1, z1};
          EXPECT_EQ(n, 256);
          for (size_t k = 0; k < listed.size(); ++k) PlantU32(out + 4 * uint32_t(k), listed[k]);
          return uint32_t(listed.size());
        });
    // The shift moves the planted 0x800000 to bit 27. The mask 0x7FFFFF sets the bits below it and
    // leaves just that one clear, which makes an object that is listed but not usable.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) { return uint64_t(memory::Load32(o + 40)) << 4; });
    // Gives the squared distance without a root: an object 2 away on x yields 4, one 7.5 away
    // yields 56.25.
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x1139B, [](uint32_t a, uint32_t b) {
      double s = 0;
      for (uint32_t k = 0; k < 3; ++k) {
        const double d = double(memory::LoadF32(a + 4 * k)) - memory::LoadF32(b + 4 * k);
        s += d * d;
      }
      return s;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x8CF59, [this](uint32_t s) {
      EXPECT_EQ(s, hero + 1616);
      return liftCandidate;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x8E0D8, [this](uint32_t s) {
      EXPECT_EQ(s, hero + 1672);
      return grabCandidate;
    });
    // A zero in found stands for an element that no longer exists under its key.
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x4F23E, [this](uint32_t t, int32_t key) {
      L("find " + H(t) + " " + std::to_string(key));
      return found;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [this](uint32_t k, int32_t s) {
      L("create " + H(k) + " " + std::to_string(s));
      return created;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t f) {
      L("fade " + H(e) + " " + std::to_string(f));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
      L("param " + H(e) + " " + std::to_string(v));
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0x4CFA5, [this](uint32_t e, uint8_t on) {
      L("enabled " + H(e) + " " + std::to_string(on));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x4D8E8, [this](uint32_t e, int32_t w) {
      L("style " + H(e) + " " + H(uint32_t(w)));
    });
    // Maps a button mask to one private-use character, so 0x40 becomes U+E040 at the head of a
    // prompt.
    Fake<Cdecl, int32_t(uint32_t)>(0x46508, [](uint32_t b) { return int32_t(0xE000 + b); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1C2, [](uint32_t d, uint32_t s) { WriteUnits(d, ReadUnits(s)); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A24C, [](uint32_t d, uint32_t s) {
      WriteUnits(d, ReadUnits(d) + ReadUnits(s));
    });
    // Ten width units for each character.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, int32_t)>(0x3D6E9, [](uint32_t font, uint32_t text, int32_t limit) {
      EXPECT_EQ(font, 0xF0A7u);
      EXPECT_EQ(limit, 1000000);
      return int32_t(10 * ReadUnits(text).size());
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kSetPromptTextAt, [this](uint32_t self, uint32_t text) {
      EXPECT_EQ(self, hero);
      L(text == 0 ? std::string("hide") : "show " + Narrow(ReadUnits(text)));
    });
    // The map's operator[] gives an unregistered object kind 0 and an empty text rather than
    // failing.
    Fake<Thiscall, int32_t(uint32_t, uint32_t)>(kInteractTestPrompt, [this](uint32_t o, uint32_t buffer) {
      WriteUnits(buffer, prompts[o].second);
      return prompts[o].first;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kInteractTestUse, [this](uint32_t o, int32_t player) {
      // The player number must already be in this global when the object's use method runs, not
      // just after the update.
      EXPECT_EQ(memory::Load32(0x44A7FC), uint32_t(player));
      L("use " + H(o) + " " + std::to_string(player));
    });
  }
  static std::string H(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
  }
  // Turns a button character back into its mask in decimal, so U+E040 followed by "open" is logged
  // as "#64:open".
  static std::string Narrow(const std::u16string& s) {
    std::string n;
    for (char16_t u : s) n += u >= 0xE000 ? '#' + std::to_string(u - 0xE000) + ':' : std::string(1, char(u));
    return n;
  }
  void L(const std::string& s) { calls.push_back(s); }
  uint32_t Object(float x, float y, float z, uint32_t maskBits) {
    // The block must reach past the hero's furthest member touched here, at byte 1672, as the hero
    // is made by this helper too.
    const uint32_t o = Alloc(2048);
    PlantU32(o, vtable);
    PlantF32(o + 8, x), PlantF32(o + 12, y), PlantF32(o + 16, z);
    PlantU32(o + 40, maskBits);
    return o;
  }
  // A usable object at a distance d on x from the hero.
  uint32_t Usable(float dx, int32_t kind, const std::u16string& text) {
    const uint32_t o = Object(10.0f + dx, 20.0f, 30.0f, 0x800000);
    prompts[o] = {kind, text};
    return o;
  }
  void Update(int32_t mode) {
    Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(kUpdateInteractPromptAt, hero, pad, mode);
  }
  // A player's buffer takes 512 bytes, which is 256 units including the terminator.
  std::u16string Buffer(int32_t player) { return ReadUnits(0x44AB28 + 512 * uint32_t(player)); }
  uint32_t vtable = 0, hero = 0, pad = 0;
  std::vector<float> box;
  std::vector<uint32_t> listed;
  std::map<uint32_t, std::pair<int32_t, std::u16string>> prompts;
  uint32_t liftCandidate = 0, grabCandidate = 0, found = 0, created = 0xE1E0;
  std::vector<std::string> calls;
};

TEST_F(HeroInteractPromptTest, NearestUsableObjectIsUsedOnItsButton) {
  const uint32_t a = Usable(2.0f, 1, u"open"), b = Object(11.0f, 20.0f, 30.0f, 0x7FFFFF),
                 tie = Usable(-2.0f, 1, u"other"), far = Usable(7.5f, 1, u"far");
  // The object at distance 1 lacks the usable bit, and two usable ones tie at squared distance 4.
  // The one listed first wins, so a later equal distance must not replace it.
  listed = {far, b, a, tie};
  PlantU32(pad + 16, 0x40);
  Update(0);
  EXPECT_EQ(box, (std::vector<float>{7.0f, 17.0f, 28.0f, 13.0f, 23.0f, 32.0f}));
  EXPECT_EQ(calls, (std::vector<std::string>{"use " + H(a) + " 1"}));
  EXPECT_EQ(Buffer(1), u"\xE040open");
  EXPECT_EQ(memory::Load32(0x44A7FC), 1u);
}

TEST_F(HeroInteractPromptTest, WhatUsesTheObject) {
  struct Case {
    int32_t kind;
    uint32_t pressed;
    uint8_t held13;
    bool used;
  };
  // Kind 1 answers to the player's button 0x40 and kind 2 to the fixed bit 0x04. Bit 4 in byte 13
  // of the pad blocks both, while 0xFB, which has the other bits set, does not. Kind 0 is not used
  // whatever is pressed.
  for (const Case k : {Case{1, 0x40, 0, true}, Case{1, 0x04, 0, false}, Case{1, 0x40, 4, false},
                       Case{1, 0x40, 0xFB, true}, Case{2, 0x04, 0, true}, Case{2, 0x40, 0, false},
                       Case{2, 0x0400, 0, false}, Case{2, 0x04, 4, false}, Case{0, 0xFFFF, 0, false}}) {
    calls.clear();
    listed = {Usable(1.0f, k.kind, u"x")};
    PlantU32(pad + 16, k.pressed);
    PlantU8(pad + 13, k.held13);
    Update(0);
    EXPECT_EQ(calls.size(), k.used ? 1u : 0u) << k.kind << " " << k.pressed << " " << int(k.held13);
  }
  // A one-space text is used but never shown; an empty text is not used.
  PlantU32(pad + 16, 0x40);
  PlantU8(pad + 13, 0);
  calls.clear();
  listed = {Usable(1.0f, 1, u" ")};
  Update(0);
  Update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"use " + H(listed[0]) + " 1"}));
  calls.clear();
  listed = {Usable(1.0f, 1, u"")};
  Update(0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroInteractPromptTest, NothingForAFallenOrComputerDrivenPlayer) {
  listed = {Usable(1.0f, 1, u"open")};
  PlantU32(pad + 16, 0x40);
  liftCandidate = 0x11;
  PlayerSlotOf(1).health = 0.0f;
  Update(0);
  Update(1);
  PlayerSlotOf(1).health = 5.0f;
  PlayerSlotOf(1).hero = 0;
  Update(1);
  EXPECT_TRUE(calls.empty());
  // An empty box shows that the routine left before its search, not just that it found nothing.
  EXPECT_TRUE(box.empty());
  PlayerSlotOf(1).hero = hero;
  PlayerSlotOf(1).aiController = 0xA1;
  memory::Store32(hero + 908, 0xE55);
  memory::Store32(0x2AFD58, 5);
  Update(0);
  Update(1);
  // Two updates give one lookup and one hide: the first lookup finds no element and clears the
  // word at 908, so there is nothing to look up again.
  EXPECT_EQ(calls, (std::vector<std::string>{"find 7AB1E 0", "hide"}));
  EXPECT_EQ(memory::Load32(hero + 908), 0u);
  EXPECT_EQ(Buffer(1), u"");
}

TEST_F(HeroInteractPromptTest, CandidateElement) {
  memory::Store32(hero + 912, 77);
  // A lift candidate and no element: one is made.
  liftCandidate = 0x11;
  // The new element's key is read from its byte 1328 and kept at hero + 912; 0x99 is the 153 in
  // the later lookups.
  PlantU32(created + 1328, 0x99);
  Update(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"find 7AB1E 77", "create 1BD068 6", "fade E1E0 15", "param E1E0 0.500000",
                                             "style E1E0 40"}));
  EXPECT_EQ(memory::Load32(hero + 912), 0x99u);
  // Creation stores the key but not the element, so the next update has to find it by that key
  // before it counts as kept.
  EXPECT_EQ(memory::Load32(hero + 908), 0u);
  // A grab candidate, the element found by its key: enabled and kept.
  calls.clear();
  liftCandidate = 0, grabCandidate = 0x12, found = 0xF0F;
  Update(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"find 7AB1E 153", "enabled F0F 1"}));
  EXPECT_EQ(memory::Load32(hero + 908), 0xF0Fu);
  calls.clear();
  Update(0);  // kept: nothing to do
  EXPECT_TRUE(calls.empty());
  // No candidate: hidden and forgotten.
  grabCandidate = 0;
  Update(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"find 7AB1E 153", "param F0F 0.000000", "enabled F0F 0"}));
  EXPECT_EQ(memory::Load32(hero + 908), 0u);
  // Player 0's element takes style 5.
  calls.clear();
  Hero(hero).player = 0;
  // The copy carries over health and hero; without them player 0 would be skipped before the
  // element is made.
  PlayerSlotOf(0) = PlayerSlotOf(1);
  liftCandidate = 0x11, found = 0;
  PlantU32(0x2C43E0, 0x80);
  Update(0);
  EXPECT_EQ(calls[1], "create 1BD068 5");
  EXPECT_EQ(calls[4], "style E1E0 80");
}

TEST_F(HeroInteractPromptTest, PromptTextAndItsWidth) {
  struct Case {
    int32_t kind;
    std::u16string text, buffer;
  };
  const std::u16string w55(55, u'w'), w56(56, u'w'), w54(54, u'w');
  // At ten units a character, 55 characters (550) fit and 56 (560) do not. The dots come on top of
  // the 55 that are kept, and the button character counts as one of them, leaving 54 of the text.
  for (const Case& k : {Case{0, u"take", u"take"}, Case{1, u"open", u"\xE040open"}, Case{2, u"lift", u"\xE004lift"},
                        Case{7, u"push", u"\xE004push"}, Case{0, w55, w55}, Case{0, w56, w55 + u"..."},
                        Case{1, w55, u"\xE040" + w54 + u"..."}}) {
    listed = {Usable(1.0f, k.kind, k.text)};
    Update(0);
    EXPECT_EQ(Buffer(1), k.buffer) << k.kind << " " << k.text.size();
  }
  // An overlong text is cut to the buffer.
  listed = {Usable(1.0f, 1, std::u16string(300, u'w'))};
  Update(0);
  EXPECT_EQ(Buffer(1), u"\xE040" + w54 + u"...");
  // This address is two buffers past the base, the first unit behind player 1's 512 bytes, so a
  // write running over its end would show here.
  EXPECT_EQ(memory::Load16(0x44AB28 + 1024), 0);  // player 0's buffer is untouched
  EXPECT_TRUE(LogContains("cut"));
}

TEST_F(HeroInteractPromptTest, DisplayShowsOncePerRunAndHides) {
  const uint32_t a = Usable(1.0f, 1, u"open");
  // The value -10 marks that no prompt is shown; otherwise the word holds the tick of the latest
  // display.
  memory::Store32(hero + 920, uint32_t(-10));
  listed = {a};
  memory::Store32(0x2AFD58, 100);
  Update(1);
  memory::Store32(0x2AFD58, 101);
  // Tick 101 directly follows the stored 100, so the text is not sent again but the stored tick
  // moves on. At 103 the stored 101 is two behind, which counts as a new run.
  Update(1);  // still shown from the step before
  EXPECT_EQ(calls, (std::vector<std::string>{"show #64:open"}));
  EXPECT_EQ(memory::Load32(hero + 920), 101u);
  memory::Store32(0x2AFD58, 103);
  Update(1);  // a gap: shown again
  EXPECT_EQ(calls.back(), "show #64:open");
  calls.clear();
  listed = {};
  Update(1);  // the same tick: kept
  EXPECT_TRUE(calls.empty());
  memory::Store32(0x2AFD58, 104);
  Update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"hide"}));
  EXPECT_EQ(int32_t(memory::Load32(hero + 920)), -10);
  // The word is back at -10 after the hide, so a further update without an object does not hide
  // twice.
  Update(1);
  EXPECT_EQ(calls.size(), 1u);
  // Display mode never uses the object.
  listed = {a};
  PlantU32(pad + 16, 0x40);
  Update(1);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "show #64:open");
}

}  // namespace
}  // namespace hero
