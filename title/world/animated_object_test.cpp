/*
 * Runs the animated object's routines by entry address in guest memory, with the engine calls
 * around them faked, and checks what they store and which calls they make in which order. The
 * first fixture builds one object whose tables lead to stubs; stubs and fakes append text to
 * calls, and a test compares that log with the expected sequence. The log keeps growing until a
 * test clears it, so a test that makes several calls clears it in between. Stubs read members such
 * as current and inRange when they are called, so a test sets those before the call. The
 * destructor is tested through a second fixture with its own logging.
 */
#include "title/world/animated_object.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The stubs and fakes hold this pointer and check the address they are called on, so a routine
// that reaches the wrong object fails inside the stub and not just in the final comparison of the
// log.
class AnimatedObjectTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The sound object's update reads this same image constant as the scale of its step; the step
    // stub below expects a scale of 1.0.
    PlantF32(0x1B3D70, 1.0f);
    self = Alloc(336);
    // A non-zero fill makes untouched fields visible: a word that no routine wrote still reads
    // 0x6B6B6B6B, which a zeroed object could not show. Fields a routine tests, such as paused,
    // must therefore be set by the test first.
    memory::FillGuest(self, 0x6B, 336);
    memory::Ref<core::GameObject>(self).position = {4.0f, 5.0f, 6.0f};
    // The component list needs just its table word here. Its stubs sit in slot 7, which takes the
    // motion step, and slot 8, which takes the damage record.
    list = Alloc(16);
    // Each stub checks that it is asked of its own object.
    memory::Store32(list, MakeVtable({0, 0, 0, 0, 0, 0, 0, Stub<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                                        EXPECT_EQ(l, list);
                                        const MotionStep& s = memory::Ref<MotionStep>(r);
                                        EXPECT_EQ(s.object, self);
                                        EXPECT_EQ(s.scale, 1.0f);
                                        EXPECT_EQ(s.flags, 0u);
                                        calls.push_back("components step");
                                      }),
                                      Stub<void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                                        EXPECT_EQ(l, list);
                                        // Logs 1 when the record passed on is the very one the
                                        // test sent and 0 for any other address, so a copied
                                        // record would show as "components hit 0".
                                        calls.push_back("components hit " + std::to_string(r == hit));
                                      })}));
    // The value object answers reads in slot 9 and takes writes in slot 10, so its table needs
    // nine empty slots in front.
    value = Alloc(12);
    memory::Store32(value, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       Stub<double(uint32_t)>([this](uint32_t m) {
                                         EXPECT_EQ(m, value);
                                         return current;
                                       }),
                                       Stub<void(uint32_t, float)>([this](uint32_t m, float v) {
                                         EXPECT_EQ(m, value);
                                         // A write is logged but does not change current, so the
                                         // next read still gives 10.0 and the expected numbers do
                                         // not depend on earlier hits.
                                         calls.push_back("value " + std::to_string(v));
                                       })}));
    // Slot 41 is the highest one used, hence 42 entries. Slot 40 leads to the value object and
    // slot 41 to the component list; the rest stay zero.
    std::vector<uint32_t> table(42, 0);
    table[40] = Stub<uint32_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      return value;
    });
    table[41] = Stub<uint32_t(uint32_t)>([this](uint32_t o) {
      EXPECT_EQ(o, self);
      return list;
    });
    memory::Store32(self, Table(table));
    hit = Alloc(36);
    // The damage amount is read at +8 of the record: 10.0 - 2.75 gives the 7.25 that the damage
    // test expects to be written.
    memory::StoreF32(hit + 8, 2.75f);
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      // The radius goes into the log, so the expected text "distance 600" checks both that the
      // question was asked and with which number.
      calls.push_back("distance " + std::to_string(r));
      return inRange;
    });
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x16073, [this](uint32_t player, float rate, uint32_t pos, uint32_t motion, uint32_t turn) {
          EXPECT_EQ(player, self + 284);
          EXPECT_EQ(pos, 0u);
          // The motion argument must point to two words that are already zero when the player is
          // advanced, so the caller has to clear them before the call.
          EXPECT_EQ(memory::Load32(motion), 0u);
          EXPECT_EQ(memory::Load32(motion + 4), 0u);
          EXPECT_NE(turn, 0u);
          calls.push_back("animate " + std::to_string(rate));
          // Differs from the 0x1234 that tests put in lastResult, so the field tells whether the
          // player's answer was stored or the old one kept.
          return uint16_t(0xBEEF);
        });
    // Logs the address relative to the object, so "clear 284" means the player at playerPose. The
    // fake clears nothing, which leaves the track words as the fill or the routine under test left
    // them.
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { calls.push_back("clear " + std::to_string(p - self)); });
  }
  template <class Sig, class F>
  uint32_t Stub(F fn) {
    // The counter gives every stub of a test its own entry address; two stubs on one address would
    // make their slots indistinguishable.
    const uint32_t at = dispatch::TitleEntry(20, 0xE80 + next_++);
    Fake<Thiscall, Sig>(at, std::move(fn));
    return at;
  }
  uint32_t Table(const std::vector<uint32_t>& slots) {
    // Guest pointers are four bytes wide, so slot n lies at 4 * n. Unlike a table of fixed
    // entries, the result can be patched later by storing to that offset, as the build and draw
    // tests do.
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + uint32_t(4 * i), slots[i]);
    return t;
  }
  AnimatedObject& A() { return memory::Ref<AnimatedObject>(self); }
  // The construction's base, handle, part and activation steps, and the floor asked at the
  // object's (y, z) with the radius 3.5.
  void FakeBuildSteps(float wantY, float wantZ) {
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t w) {
          EXPECT_EQ(o, self);
          calls.push_back("base " + std::to_string(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(z) + " " + std::to_string(w));
          // The faked base has to write the position itself, because the floor question that
          // follows is expected to carry the object's y and z.
          memory::Ref<core::GameObject>(o).position = {x, y, z};
          return o;
        });
    // The handle and player steps return their argument and log nothing, so the build tests do not
    // check where in the sequence they fall.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) { return h; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t p) { return p; });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      calls.push_back("active");
    });
    // The word at this address holds the level pointer; the floor fake checks that exactly this
    // pointer is handed on as its first argument.
    PlantU32(0x2AFD54, 0x7A5E0);
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [wantY, wantZ](uint32_t level, float x, float y,
                                                                                      float z, float r) {
      EXPECT_EQ(level, 0x7A5E0u);
      EXPECT_EQ(y, wantY);
      EXPECT_EQ(z, wantZ);
      EXPECT_EQ(r, 3.5f);
      // The answer depends on x, so the log also proves which x was asked: 4.0 gives a floor of
      // 4.5 and 7.0 gives 7.5.
      return double(x) + 0.5;
    });
  }

  uint32_t self = 0, list = 0, value = 0, hit = 0;
  double current = 10.0;
  bool inRange = true;
  std::vector<std::string> calls;

 private:
  uint32_t next_ = 0;
};

// Playing resets the player, then fills track 0 in place. The pack is looked up by the name kept
// in the object, so packName must be set before the call.
TEST_F(AnimatedObjectTest, PlayAnimationMakesTheSingleTrack) {
  const uint32_t name = AllocString("walk");
  memory::WriteGuestCString(self + 252, "props", 32);
  // Captured by reference, so setting it to 0 further down makes the same fake report a missing
  // animation.
  uint32_t found = 0x51A0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(memory::ReadGuestCString(pack, 64), "props");
    EXPECT_EQ(item, name);
    EXPECT_EQ(load, 1u);
    return found;
  });
  // The flags argument is wider than the field: 0xAB5805 is cut to its low 16 bits and stored as
  // 0x5805.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, self, name, 0xAB5805u);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear 284"}));
  EXPECT_EQ(A().playFlags, 0x5805);
  EXPECT_EQ(A().factor1, 1.0f);
  EXPECT_EQ(A().factor2, 1.0f);
  EXPECT_EQ(A().time, 0.0f);
  EXPECT_EQ(A().item, 0x51A0u);
  EXPECT_EQ(A().trackCount, 1);
  // This word still holds the fill, which shows that playing writes selected track fields and does
  // not clear the whole track.
  EXPECT_EQ(A().track4, 0x6B6B6B6Bu);
  // A pack without the animation leaves the track with no item, and the update stops animating.
  found = 0;
  A().paused = 0;
  A().activateByDistance = 0;
  A().speed = 1.5f;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, self, name, 0x1001u);
  // The track is counted even without an item, so a count of 1 does not mean there is something to
  // animate; the item word has to be tested.
  EXPECT_EQ(A().item, 0u);
  EXPECT_EQ(A().trackCount, 1);
  calls.clear();
  A().lastResult = 0x1234;
  Call<Thiscall, void(uint32_t)>(0xFED30, self);
  // Components are still stepped when there is no item. The player is not advanced, and lastResult
  // keeps its former value.
  EXPECT_EQ(calls, (std::vector<std::string>{"components step"}));
  EXPECT_EQ(A().lastResult, 0x1234);
}

// Pause is tested before distance, and both before any step. The first row logs nothing, not even
// the distance question; the last row sets inRange to false and still steps, because the question
// is skipped when activateByDistance is 0.
TEST_F(AnimatedObjectTest, UpdateByPauseAndDistance) {
  A().item = 0x51A0;
  A().speed = 1.5f;
  A().lastResult = 0x1234;
  struct Case {
    uint8_t paused, byDistance;
    bool inRange;
    std::vector<std::string> want;
    uint16_t result;
  };
  const std::vector<Case> cases = {
      {1, 1, true, {}, 0x1234},
      {0, 1, false, {"distance 600"}, 0x1234},
      {0, 1, true, {"distance 600", "components step", "animate 1.500000"}, 0xBEEF},
      {0, 0, false, {"components step", "animate 1.500000"}, 0xBEEF},
  };
  for (const Case& k : cases) {
    A().paused = k.paused;
    A().activateByDistance = k.byDistance;
    // Reset for every row, since a row that animates leaves 0xBEEF behind and would hide a later
    // row that wrongly kept or stored a result.
    A().lastResult = 0x1234;
    inRange = k.inRange;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFED30, self);
    EXPECT_EQ(calls, k.want);
    EXPECT_EQ(A().lastResult, k.result);
  }
}

TEST_F(AnimatedObjectTest, DamageLowersTheValueOnlyWithoutAName) {
  // The image's two name texts, distinct so that the wrong one gives the other answer; the
  // object holds its own copy of the empty name, in other letters' case.
  PlantString(0x1BA3D0, "unnamed");
  // The first text takes seven letters and a terminator, exactly the eight bytes up to this
  // address, so a longer first text would be overwritten here.
  PlantString(0x1BA3D8, "default");
  std::vector<std::pair<std::string, std::string>> compared;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [&](uint32_t a, uint32_t b) {
    std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
    // The pair is recorded before the letters are lowered, so the check at the end can tell the
    // object's own "UnNamed" from the image's "unnamed".
    compared.emplace_back(x, y);
    for (std::string* t : {&x, &y})
      for (char& ch : *t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // Zero means equal, as with strcmp, and letter case is ignored, so "UnNamed" counts as the
    // empty name.
    return x == y ? 0 : 1;
  });
  std::vector<uint32_t> living;
  // Stands where a named object's hit goes: the record is passed on whole, and neither the
  // components nor the value are touched by the object's own routine.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, self);
    living.push_back(r);
  });
  memory::Ref<core::GameObject>(self).name = AllocString("UnNamed");
  // With takesDamage at 0 the hit ends before the name is compared, which is why three hits leave
  // two recorded comparisons.
  A().takesDamage = 0;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF87CA, self, hit);
  EXPECT_TRUE(calls.empty());
  A().takesDamage = 1;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF87CA, self, hit);
  // Components hear of the hit before the value is lowered.
  EXPECT_EQ(calls, (std::vector<std::string>{"components hit 1", "value 7.250000"}));
  EXPECT_TRUE(living.empty());
  calls.clear();
  memory::Ref<core::GameObject>(self).name = AllocString("crate");
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF87CA, self, hit);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(living, std::vector<uint32_t>{hit});
  // Each damaging hit compares the object's own name with the empty name, in either order.
  ASSERT_EQ(compared.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const std::string own = i == 0 ? "UnNamed" : "crate";
    EXPECT_TRUE(compared[i] == std::make_pair(own, std::string("unnamed")) ||
                compared[i] == std::make_pair(std::string("unnamed"), own))
        << compared[i].first << " " << compared[i].second;
  }
}

TEST_F(AnimatedObjectTest, IsHandleTarget) {
  const uint32_t target = Alloc(96);
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) {
    EXPECT_EQ(h, self + 248);
    return target;
  });
  // The handle is resolved at +248 and the result compared as an address: the target itself
  // answers 1, while an address four bytes into it answers 0.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF82DA, self, target)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF82DA, self, target + 4)), 0u);
}

// A definition whose pack text is missing or too long: the name field stays inside its 32 bytes.
TEST_F(AnimatedObjectTest, DefinitionPackNameIsBounded) {
  PlantF32(0x1B49F4, 3.5f);
  // The format and the suffix are joined with the definition's text, so "tower" becomes
  // "tower.pak".
  PlantBytes(0x1B9570, {'%', 's', '%', 's', 0});
  PlantBytes(0x1B9578, {'.', 'p', 'a', 'k', 0});
  FakeBuildSteps(5.0f, 6.0f);
  // The render part is embedded at +96, so its table word is stored inside the object. Slot 16,
  // the last of the 17, receives the floor height.
  memory::Store32(self + 96, Table(std::vector<uint32_t>(17, 0)));
  const uint32_t part = self + 96;
  memory::Store32(memory::Load32(part) + 4 * 16, Stub<void(uint32_t, float)>([part, this](uint32_t p, float h) {
                    EXPECT_EQ(p, part);
                    calls.push_back("floor " + std::to_string(h));
                  }));
  uint32_t text = 0;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [&](uint32_t a, uint32_t b, uint32_t d) {
    EXPECT_EQ(a, 0x1B4CC8u);
    EXPECT_EQ(b, 77u);
    EXPECT_EQ(d, 0x1B4CD8u);
    // A text of 0 plays the definition without a pack entry; the name must then come out empty and
    // not as a bare ".pak".
    return text;
  });
  struct Case {
    std::string text;
    std::string name;
  };
  const std::string longText(40, 'q');
  // Forty letters plus the suffix make 44 characters, but the field holds 32 bytes, so 31 letters
  // and the terminator remain and the suffix is lost.
  for (const Case& k : {Case{"", ""}, Case{"tower", "tower.pak"}, Case{longText, std::string(31, 'q')}}) {
    text = k.text.empty() ? 0 : AllocString(k.text.c_str());
    memory::FillGuest(self + 252, 0x6B, 32);
    // A marker in the word right behind packName. The player reset is faked and leaves it alone,
    // so a change would mean that the name ran past its field.
    memory::Store32(self + 284, 0x0BAD0BAD);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFEC14, self, 77u, 4.0f,
                                                                                           5.0f, 6.0f, 0x99u)),
              self);
    EXPECT_EQ(memory::ReadGuestCString(self + 252, 64), k.name);
    EXPECT_EQ(memory::Load32(self + 284), 0x0BAD0BADu);
    // The last number is 0x99 in decimal, the fifth word reaching the base unchanged. The object
    // becomes active before the player is reset and the floor is set last.
    EXPECT_EQ(calls, (std::vector<std::string>{"base 77 4.000000 5.000000 6.000000 153", "active", "clear 284",
                                               "floor 4.500000"}));
    EXPECT_EQ(A().drawModel, 1);
    EXPECT_EQ(A().drawSecondPass, 1);
    EXPECT_EQ(A().paused, 0);
    EXPECT_EQ(A().takesDamage, 1);
    EXPECT_EQ(A().activateByDistance, 1);
    EXPECT_EQ(A().lastResult, 0);
    EXPECT_EQ(A().speed, 1.0f);
  }
  EXPECT_TRUE(LogContains("cut to 31"));
}

// Built by code: the empty name, both model items of the pack on the render part, bounds from
// the model, the pack name kept, the animation started with 0x5805, active, on the floor and
// at full value; it takes no damage.
TEST_F(AnimatedObjectTest, CodeBuiltObjectsTakeTheirPackItemsAndStartTheirAnimation) {
  PlantF32(0x1B49F4, 3.5f);
  FakeBuildSteps(8.0f, 9.0f);
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(memory::ReadGuestCString(pack, 64), "props");
    EXPECT_EQ(load, 1u);
    // Adding 0x100 separates a looked-up item from the name it was asked for: 1000, 2000 and 3000
    // come back as 1256, 2256 and 3256.
    return item + 0x100u;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0x5D390, [this](uint32_t o, uint32_t model) {
    EXPECT_EQ(o, self);
    calls.push_back("bounds " + std::to_string(model));
  });
  // The render part at +96 and the value pair at +212, each checking it is asked of itself.
  memory::Store32(self + 96, Table(std::vector<uint32_t>(17, 0)));
  const uint32_t part = self + 96, partTable = memory::Load32(part), pair = self + 212;
  uint32_t model = 0;
  memory::Store32(partTable + 4 * 1, Stub<uint32_t(uint32_t)>([&](uint32_t p) {
                    EXPECT_EQ(p, part);
                    // Returns what slot 2 stored last, so reading the model back before it was set
                    // would give 0 and not 1256.
                    return model;
                  }));
  memory::Store32(partTable + 4 * 2, Stub<void(uint32_t, uint32_t)>([&](uint32_t p, uint32_t m) {
                    EXPECT_EQ(p, part);
                    model = m;
                    calls.push_back("model " + std::to_string(m));
                  }));
  memory::Store32(partTable + 4 * 4, Stub<void(uint32_t, uint32_t)>([this, part](uint32_t p, uint32_t m) {
                    EXPECT_EQ(p, part);
                    calls.push_back("second " + std::to_string(m));
                  }));
  memory::Store32(partTable + 4 * 16, Stub<void(uint32_t, float)>([this, part](uint32_t p, float h) {
                    EXPECT_EQ(p, part);
                    calls.push_back("floor " + std::to_string(h));
                  }));
  // Slot 7 of the pair answers 42.0 and slot 9 answers current, which is 10.0. The expected write
  // of 42 therefore proves that the full value was used and not the present one.
  memory::Store32(pair, MakeVtable({0, 0, 0, 0, 0, 0, 0, Stub<double(uint32_t)>([pair](uint32_t v) {
                                     EXPECT_EQ(v, pair);
                                     return 42.0;
                                   }),
                                   0,
                                   Stub<double(uint32_t)>([this, pair](uint32_t v) {
                                     EXPECT_EQ(v, pair);
                                     return current;
                                   }),
                                   Stub<void(uint32_t, float)>([this, pair](uint32_t v, float f) {
                                     EXPECT_EQ(v, pair);
                                     calls.push_back("value " + std::to_string(f));
                                   })}));
  const uint32_t pack = AllocString("props");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float)>(
                0xFEADD, self, pack, 1000u, 2000u, 3000u, 7.0f, 8.0f, 9.0f)),
            self);
  // The player is reset twice, once by the construction and once more by starting the animation.
  // The model must be set before the bounds, which are taken from it.
  EXPECT_EQ(calls, (std::vector<std::string>{"base " + std::to_string(0x1BA3D0) + " 7.000000 8.000000 9.000000 0",
                                             "model 1256", "second 2256", "bounds 1256", "clear 284", "clear 284",
                                             "active", "floor 7.500000", "value 42.000000"}));
  EXPECT_EQ(memory::ReadGuestCString(self + 252, 64), "props");
  EXPECT_EQ(A().playFlags, 0x5805);
  EXPECT_EQ(A().item, 3256u);
  EXPECT_EQ(A().drawModel, 1);
  EXPECT_EQ(A().paused, 0);
  EXPECT_EQ(A().takesDamage, 0);
  EXPECT_EQ(A().activateByDistance, 1);
  EXPECT_EQ(A().lastResult, 0);
  EXPECT_EQ(A().speed, 1.0f);
}

TEST_F(AnimatedObjectTest, DrawPassesThroughTheRenderPart) {
  // The render part answers with distinct values and logs each call.
  const uint32_t part = Alloc(8);
  // Each stub logs its call; those of another object than the one meant say so.
  auto logged = [this, part](const char* what, uint32_t v) {
    return Stub<uint32_t(uint32_t)>([this, what, v, part](uint32_t p) {
      calls.push_back(std::string(what) + (p == part ? "" : " elsewhere"));
      return v;
    });
  };
  std::vector<uint32_t> pt(16, 0);
  pt[1] = logged("part model", 0x3300);
  pt[3] = logged("part word", 0x4400);
  pt[5] = Stub<uint64_t(uint32_t)>([this, part](uint32_t p) {
    calls.push_back(std::string("part mask") + (p == part ? "" : " elsewhere"));
    // The two halves differ, so the draw fakes can check the split: the low word 0x33334444 is
    // passed first and the high word 0x11112222 after it.
    return 0x1111222233334444ull;
  });
  pt[15] = Stub<double(uint32_t)>([this, part](uint32_t p) {
    calls.push_back(std::string("part floor") + (p == part ? "" : " elsewhere"));
    return -2.5;
  });
  memory::Store32(part, Table(pt));
  std::vector<uint32_t> table(42, 0);
  table[1] = Stub<uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
  table[5] = Stub<double(uint32_t)>([this](uint32_t o) {
    calls.push_back(std::string("radius") + (o == self ? "" : " elsewhere"));
    return 3.0;
  });
  table[15] = Stub<double(uint32_t)>([this](uint32_t o) {
    calls.push_back(std::string("scale") + (o == self ? "" : " elsewhere"));
    return 1.5;
  });
  table[38] = Stub<uint32_t(uint32_t)>([this, part](uint32_t o) {
    EXPECT_EQ(o, self);
    return part;
  });
  table[41] = Stub<uint32_t(uint32_t)>([this](uint32_t o) {
    EXPECT_EQ(o, self);
    return list;
  });
  memory::Store32(self, Table(table));
  // The fixture left slot 6 of the list empty; drawing is the one operation here that uses it.
  memory::Store32(memory::Load32(list) + 4 * 6, Stub<void(uint32_t)>([this](uint32_t l) {
                    calls.push_back(std::string("components draw") + (l == list ? "" : " elsewhere"));
                  }));
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this, &matrix](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, self);
    // The 48 bytes of the matrix must be zero before the world matrix is written into them. The
    // address is kept, so both draw calls can be checked for using this same matrix.
    for (uint32_t i = 0; i < 48; i += 4) EXPECT_EQ(memory::Load32(m + i), 0u);
    matrix = m;
    calls.push_back("world matrix");
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [this, &matrix](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                               uint32_t pose, uint32_t lo, uint32_t hi) {
        EXPECT_EQ(std::make_tuple(model, second, x, y, z, mode, m, pose, lo, hi),
                  std::make_tuple(0x3300u, 0x4400u, 4.0f, 5.0f, 6.0f, 3u, matrix, self + 284, 0x33334444u, 0x11112222u));
        calls.push_back("draw model");
        return 0u;
      });
  Fake<Cdecl, void(uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x57760, [this, &matrix](uint32_t model, float floor, float size, uint32_t word, uint32_t m, uint32_t lo,
                               uint32_t hi, uint32_t animation, uint32_t last) {
        EXPECT_EQ(std::make_tuple(model, floor, size, word, m, lo, hi, animation, last),
                  std::make_tuple(0x3300u, -2.5f, 4.5f, 3u, matrix, 0x33334444u, 0x11112222u, self + 284, 0u));
        calls.push_back("prepare model");
      });
  struct Case {
    uint8_t drawModel, secondPass;
    std::vector<std::string> want;
  };
  // The part is asked for mask, word and model, the reverse of their places in the argument list.
  // Reordering these reads changes the log even though the drawn result would be the same.
  const std::vector<std::string> first = {"components draw", "world matrix", "part mask", "part word", "part model",
                                          "draw model"};
  std::vector<std::string> both = first;
  for (const char* s : {"part mask", "scale", "radius", "part floor", "part model", "prepare model"}) both.push_back(s);
  // The second pass depends on the first: with drawModel 0 its flag has no effect. The values 0xFF
  // and 0x80 show that any non-zero byte counts as set, not just 1.
  for (const Case& k : {Case{0, 1, {"components draw"}}, Case{0, 0, {"components draw"}}, Case{1, 0, first},
                        Case{1, 1, both}, Case{0xFF, 0x80, both}}) {
    A().drawModel = k.drawModel;
    A().drawSecondPass = k.secondPass;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF869B, self);
    EXPECT_EQ(calls, k.want) << int(k.drawModel) << " " << int(k.secondPass);
  }
}

// The destructor: its own table, the player reset, the handle released, then the base.
class AnimatedObjectTeardownTest : public world_testing::WorldTest {};

TEST_F(AnimatedObjectTeardownTest, TheDestructorResetsThePlayerAndReleasesTheHandle) {
  uint32_t self = Alloc(sizeof(AnimatedObject));
  // Gives every word a different content, so a table word of 1C71EC in the log can come from
  // nothing but the destructor's own store.
  for (uint32_t i = 0; i < sizeof(AnimatedObject); i += 4) memory::Store32(self + i, 0xCA000000u + i);
  LogWordCalls(self, {{0x146F7, "reset"}, {0xD9E96, "~world"}}, {{0x528A8, "release"}});
  Call<Thiscall, void(uint32_t)>(0xFED07, self);
  // The offsets are hexadecimal: +11C is the player at 284 and +F8 the handle at 248. The object's
  // own table is in place for all three steps, and the base goes last because the members lie on
  // top of it.
  EXPECT_EQ(calls, (std::vector<std::string>{"reset +11C 1C71EC", "release +F8 1C71EC", "~world +0 1C71EC"}));
  // The guest stack pointer must be back where it began, so the destructor and the calls it makes
  // leave nothing on the stack.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace world
