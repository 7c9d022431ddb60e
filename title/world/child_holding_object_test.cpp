/*
 * Drives ChildHoldingObject through its guest entry addresses and checks the order of the calls it
 * makes. The shared fixture builds a holder, a child and two heroes with stubbed slots, and
 * replaces the outside routines with fakes that append a line to a common log. Each test sets the
 * handle, distances, values or state bits, calls one entry and compares the log or the heroes'
 * mark bytes. Because whole logs are compared, a changed order fails as surely as a changed
 * argument. The destructor is tested on a plain fixture with raw memory, where no object has to
 * work.
 */
#include "title/world/child_holding_object.h"

#include <cstring>
#include <map>

#include "title/world/object_frame.h"
#include "title/world/test_level_hazards.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

// Gives holder and child separate answers to the same slots, so a log line or a value shows which
// of the two the code asked.
class ChildHoldingObjectTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // Planted round numbers make results traceable: the child's radius 3.0 times 0.5 gives the 1.5
    // in the construction log, and its height 3 plus 10 gives 13.
    PlantF32(0x1B4A38, 0.5f);
    PlantF32(0x1C70E4, 10.0f);
    PlantF32(0x1B4A70, 20.0f);
    FakeBase();
    // The holder's and the child's members are their own: the child's model is 3A3A with the draw
    // word 3B3B and its value childCurrent, the holder's 4A4A, 4B4B and current; only the holder's
    // attachment is asked (held).
    const auto members = [this](const uint32_t* owner) {
      // The stubs keep a pointer to the self or child field, not its value, because the members
      // are built before MakeObject has given the objects their addresses. The owner is read only
      // when a stub runs.
      const uint32_t attachment = Alloc(16), value = Alloc(16), render = Alloc(48);
      // Fails if the attachment of the child is asked, since only the holder can be taken.
      memory::Store32(attachment, Table({{9, Stub<uint8_t(uint32_t)>([this, owner, attachment](uint32_t m) {
                                            EXPECT_EQ(m, attachment);
                                            EXPECT_EQ(*owner, self);
                                            return held;
                                          })}}));
      memory::Store32(value, Table({{9, Stub<double(uint32_t)>([this, owner, value](uint32_t m) {
                                       EXPECT_EQ(m, value);
                                       return *owner == child ? childCurrent : current;
                                     })}}));
      memory::Store32(render, Table({{1, Stub<uint32_t(uint32_t)>([this, owner, render](uint32_t m) {
                                        EXPECT_EQ(m, render);
                                        return *owner == child ? 0x3A3Au : 0x4A4Au;
                                      })},
                                     {3, Stub<uint32_t(uint32_t)>([this, owner, render](uint32_t m) {
                                        EXPECT_EQ(m, render);
                                        return *owner == child ? 0x3B3Bu : 0x4B4Bu;
                                      })},
                                     {13, Stub<void(uint32_t, uint32_t)>([this, owner, render](uint32_t m, uint32_t v) {
                                        EXPECT_EQ(m, render);
                                        Log("shadow " + Name(*owner) + " " + HzHex(v));
                                      })},
                                     {14, Stub<uint32_t(uint32_t)>([render](uint32_t m) {
                                        EXPECT_EQ(m, render);
                                        return 0x40u;
                                      })}}));
      // Builds a slot that hands out one member and checks that it was called on the owner of that
      // member, which catches a holder's slot called with the child's address.
      const auto give = [owner](uint32_t member) {
        return [owner, member](uint32_t o) {
          EXPECT_EQ(o, *owner);
          return member;
        };
      };
      return std::map<uint32_t, uint32_t>{{37, Stub<uint32_t(uint32_t)>(give(attachment))},
                                          {38, Stub<uint32_t(uint32_t)>(give(render))},
                                          {40, Stub<uint32_t(uint32_t)>(give(value))}};
    };
    // These slots are the same for both objects and tell them apart by the address they receive.
    // They are copied into own for each object, and merge then adds slots 37, 38 and 40, which do
    // not collide with them.
    std::map<uint32_t, uint32_t> slots = {
        {0, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
           const math::Vec3f v = memory::Ref<math::Vec3f>(p);
           Log("place " + Name(o) + " " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z));
         })},
        {4, Stub<void(uint32_t, float)>([this](uint32_t o, float r) { Log("radius " + Name(o) + " " + HzNum(r)); })},
        {5, Stub<double(uint32_t)>([this](uint32_t o) { return o == child ? 3.0 : 5.0; })},
        {29, Stub<void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t r) {
           // The word "record " appears only if the address is the one last built by the record
           // fake, so the log proves that the hit carries that record. The amount is the float at
           // +8.
           Log("hit " + Name(o) + " " + (r == record ? "record " : "") + HzNum(memory::LoadF32(r + 8)));
         })}};
    std::map<uint32_t, uint32_t> own = slots;
    own.merge(members(&self));
    self = MakeObject(256, {1.0f, 2.0f, 3.0f}, own);
    own = slots;
    own.merge(members(&child));
    child = MakeObject(248, {7.0f, 8.0f, 9.0f}, own);
    // An empty handle resolves to 0x44F340 and not to 0, so the code under test has to take that
    // address as "no child".
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) { return memory::Load32(h) ? child : 0x44F340u; });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Name(o)); });
    // Remembers where the record was built, so that the hit and the later teardown can be matched
    // to the same address.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this](uint32_t r, uint32_t o) {
      Log("record " + Name(o));
      record = r;
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x13CF1, [this](uint32_t r) {
      EXPECT_EQ(r, record);
      Log("~record");
    });
    for (int i = 0; i < 2; ++i) {
      hero[i] = MakeObject(1000, {0, 0, 0});
      // Hero entries lie 184 bytes apart: the second is at 0x44A88C + 184 = 0x44A944, the address
      // the distance test clears later.
      memory::Store32(0x44A88C + 184 * uint32_t(i), hero[i]);
    }
  }
  std::string Name(uint32_t o) { return o == self ? "self" : o == child ? "child" : HzHex(o); }
  ChildHoldingObject& H() { return memory::Ref<ChildHoldingObject>(self); }
  // Byte 983 of a hero is the mark that the holder sets and clears.
  uint8_t Mark(int i) { return memory::Load8(hero[i] + 983); }

  uint32_t self = 0, child = 0, record = 0, hero[2] = {};
  uint8_t held = 0;
  // The two values differ on purpose: a kill logged with 12.5 used the child's value, one with 6.5
  // would have used the holder's.
  double current = 6.5, childCurrent = 12.5;
};

// Construction has to build the base, then allocate and build the child at the same point, and
// only afterwards lift the child to its place above.
TEST_F(ChildHoldingObjectTest, ConstructsItsChildAbove) {
  memory::Ref<core::GameObject>(self).word8 = 6.0f;
  memory::Ref<core::GameObject>(child).stateMaskLow = 0x2001;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0xDA58E, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t w) {
        Log("world object " + Name(o) + " " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
            HzHex(w));
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
    memory::Store32(h, 0);
    return h;
  });
  // Returns the child prepared by the fixture, so the slot calls made on the new object land in
  // the logging stubs.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    Log("new " + std::to_string(size));
    return child;
  });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
    Log("handle " + Name(t));
    memory::Store32(h, t);
  });
  // The size arrives as a raw 32-bit word, so its bits are copied into a float; a numeric
  // conversion would give a different number.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t o, uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    Log("size " + Name(o) + " " + HzNum(f));
  });
  Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("list 40 " + Name(o)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFE72C, self, 0x4E4E, 1.0f,
                                                                                          2.0f, 3.0f, 0x6060)),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C70FCu);
  EXPECT_EQ(H().replaced, 0);
  EXPECT_EQ(H().marksAllowed, 1);
  const std::string c = HzHex(child);
  // The fifth word 6060 must reach both base constructors. The shadow word is the stub's 0x40 with
  // bit 0 added, hence 41. The mask lines show the child by its address because they are not
  // logged through Name.
  EXPECT_EQ(calls, (std::vector<std::string>{"world object self 4E4E 1,2,3 6060", "new 248",
                                             "world object child 1C70E8 1,2,3 6060", "handle child", "mask " + c + " 1 0",
                                             "mask " + c + " 4001801 0", "shadow child 41", "radius child 1.5",
                                             "place child 1,2,13", "size self 3", "list 40 self"}));
}

// Covers three states of the holder in one run: child alive, child gone, and holder taken. The
// later steps rely on marks and distances left by the earlier ones.
TEST_F(ChildHoldingObjectTest, MarksHeroesByDistance) {
  // Update must ask about itself with a range of 600; the answer true lets it go on to the heroes.
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t range) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(range, 600);
    return true;
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t record) {
    EXPECT_EQ(o, self);
    EXPECT_EQ(memory::Load32(record), self);
    EXPECT_EQ(memory::LoadF32(record + 4), 1.0f);
    Log("frame");
    return uint8_t(0);
  });
  // Indexed by player. The second hero stays at 15, inside the band where marks are cleared, while
  // the cases move only the first.
  double d[2] = {5.0, 15.0};
  Fake<Cdecl, double(uint32_t, int32_t)>(0x10F035, [&](uint32_t o, int32_t p) {
    EXPECT_EQ(o, self);
    return d[p];
  });
  H().child = child;
  // Each row gives the distance, the mark before, the byte at 978 that forbids marking, the low
  // state word, and the mark expected after one update.
  struct Case {
    double d0;
    uint8_t before, noMark;
    uint32_t low;
    uint8_t after;
  };
  // Below 10 a mark is set, between 10 and 20 it is cleared, and from 20 on it is left as it was.
  // The second and third rows show that byte 978 or state bit 0x800000 stops a near hero from
  // being marked.
  const std::vector<Case> cases = {
      {5.0, 0, 0, 0, 1},    {5.0, 0, 1, 0, 0},  {5.0, 0, 0, 0x800000, 0},
      {10.0, 1, 0, 0, 1},   {10.0, 0, 0, 0, 0},  // exactly near: kept either way
      {15.0, 1, 0, 0, 0},   {20.0, 1, 0, 0, 1}, // exactly far: kept
      {25.0, 1, 0, 0, 1},
  };
  for (const Case& k : cases) {
    d[0] = k.d0;
    // All three inputs are written again for every row, since the previous update may have changed
    // the mark.
    memory::Store8(hero[0] + 983, k.before);
    memory::Store8(hero[0] + 978, k.noMark);
    memory::Ref<core::GameObject>(hero[0]).stateMaskLow = k.low;
    Call<Thiscall, void(uint32_t)>(0x10358C, self);
    EXPECT_EQ(Mark(0), k.after) << k.d0;
  }
  // Child gone: the marks are cleared once.
  H().child = 0;
  H().marksAllowed = 1;
  memory::Store8(hero[0] + 983, 1);
  // Empties the second hero's entry, so the clearing pass also has to cope with a player who has
  // no hero.
  memory::Store32(0x44A944, 0);
  Call<Thiscall, void(uint32_t)>(0x10358C, self);
  EXPECT_EQ(Mark(0), 0);
  EXPECT_EQ(H().marksAllowed, 0);
  // With marksAllowed already 0, a mark planted by hand survives the next update, which proves
  // that the clearing does not repeat.
  memory::Store8(hero[0] + 983, 1);
  Call<Thiscall, void(uint32_t)>(0x10358C, self);
  EXPECT_EQ(Mark(0), 1);
  // Held by someone: the child is killed with its full value.
  H().child = child;
  // The last row left the first hero at 25, where distance alone keeps a mark, so the 0 at the end
  // comes from the kill.
  held = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x10358C, self);
  EXPECT_EQ(Matching("hit"), (std::vector<std::string>{"hit child record 12.5"}));
  EXPECT_EQ(Mark(0), 0);
}

// Follows the kill that swaps the child for a debris body: the body takes the child's position
// 7,8,9, model and draw word, and the child is then retired.
TEST_F(ChildHoldingObjectTest, KillChildByDebris) {
  H().child = child;
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this, &matrix](uint32_t o, uint32_t m) {
    // The 48 bytes must be zero before the child fills them in; the address is kept to check that
    // the body receives this same matrix.
    for (uint32_t k = 0; k < 48; k += 4) EXPECT_EQ(memory::Load32(m + k), 0u) << "a cleared matrix";
    matrix = m;
    Log("matrix " + Name(o));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
    Log("new " + std::to_string(size));
    return 0x7100u;
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          float)>(
      0xF5CF6, [this, &matrix](uint32_t b, float x, float y, float z, uint32_t frame, uint32_t model, uint32_t v,
                               uint32_t lo, uint32_t hi, uint32_t flags, float s) {
        EXPECT_EQ(frame, matrix);
        Log("body " + HzHex(b) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " + HzHex(model) + " " +
            HzHex(v) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + HzHex(flags) + " " + HzNum(s));
        return b;
      });
  Fake<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, [this](uint32_t b, int16_t t) {
    Log("activate " + HzHex(b) + " " + std::to_string(t));
  });
  Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [this](uint32_t b, uint8_t t) {
    Log("activate byte " + HzHex(b) + " " + std::to_string(t));
  });
  memory::Store8(hero[0] + 983, 1);
  memory::Store8(hero[1] + 983, 1);
  // Bit 0x800000 on the second hero sets up the check that clearing passes over it.
  memory::Ref<core::GameObject>(hero[1]).stateMaskLow = 0x800000;
  // 0x100 has a zero low byte, and the log it must give holds debris and a plain retire, with no
  // damage record.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x102FE6, self, 0x100);
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix child", "new 568", "body 7100 7,8,9 3A3A 3B3B 1 0 802A 1",
                                             "activate 7100 0", "activate byte 7100 60", "retire child"}));
  EXPECT_EQ(H().replaced, 1);
  EXPECT_EQ(Mark(0), 0);
  EXPECT_EQ(Mark(1), 1);  // a dead hero keeps its mark
  // No child: nothing at all.
  H().child = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x102FE6, self, 1);
  EXPECT_TRUE(calls.empty());
}

// The holder's value decides whether it dies, the child's value is the damage dealt to the child.
TEST_F(ChildHoldingObjectTest, DamageKillsTheChildBeforeRetiring) {
  H().child = child;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) { Log("living " + Name(o) + " " + HzHex(r)); });
  // 0.5 survives, while 0.0 and -1.0 both die, so the limit includes zero. The base damage routine
  // is logged first in all cases.
  for (double v : {0.5, 0.0, -1.0}) {
    current = v;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x103713, self, 0x8888);
    std::vector<std::string> want = {"living self 8888"};
    if (v <= 0.0)  // the child is killed with its own value
      for (const std::string& s : std::vector<std::string>{"record child", "hit child record 12.5", "~record", "retire self"})
        want.push_back(s);
    EXPECT_EQ(calls, want) << v;
  }
  // A holder with value 5 still retires when its state has bit 0x800000, so the value is not the
  // only condition.
  current = 5.0;
  memory::Ref<core::GameObject>(self).stateMaskLow = 0x800000;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0x103713, self, 0x8888);
  EXPECT_EQ(calls.back(), "retire self");
}

// The destructor: its own table, the handle to the child released (the child itself stays),
// then the base.
class ChildHoldingTeardownTest : public world_testing::WorldTest {};

TEST_F(ChildHoldingTeardownTest, TheDestructorReleasesOnlyTheHandle) {
  uint32_t self = Alloc(sizeof(ChildHoldingObject));
  // Fills each word with a pattern of its own, so the 1C70FC seen in the log can only have been
  // written by the destructor.
  for (uint32_t i = 0; i < sizeof(ChildHoldingObject); i += 4) memory::Store32(self + i, 0xCB000000u + i);
  LogWordCalls(self, {{0xD9E96, "~world"}, {0x5D7EA, "~object"}}, {{0x528A8, "release"}, {0x558D4, "delete"}});
  Call<Thiscall, void(uint32_t)>(0xFE8B7, self);
  // +F8 is 248, the offset of the handle. The deeper base destructor and the delete routine are
  // watched too, and must not show up.
  EXPECT_EQ(calls, (std::vector<std::string>{"release +F8 1C70FC", "~world +0 1C70FC"}));
  // The guest stack pointer has to be back at its start, or the destructor popped the wrong number
  // of bytes.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace world
