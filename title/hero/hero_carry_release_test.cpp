/*
 * Runs the hero routines that drop or throw a carried object and that release or throw a grabbed
 * character, with the routines they call replaced by fakes in guest memory. The fakes check their
 * arguments, answer fixed values and append lines to a shared log, so a test can state the order
 * of the logged calls as one list of strings. The first fixture plants the hero, the load, the
 * holder linking them and the constants that are read; the second adds a rigid body for grabbed
 * characters. State carries over between calls within a test, so logs and fields are reset between
 * steps.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The hero and the load share one method table, so a faked slot can be called for both and has to
// tell them apart by its first argument. The tests steer the fakes through consent, wall and hits.
// The fakes themselves fill copy and list, so that the later release of each can be recognised by
// its address.
class HeroCarryReleaseTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    object = Alloc(128);
    holder = Alloc(16);
    motion = Alloc(16);
    handle = Alloc(16);
    node = Alloc(16);
    // A handle is one word pointing to a node, and the node's word at +12 is the object. Planting
    // 0 in the handle makes it empty, which the grabbed tests do for a character already gone.
    PlantU32(handle, node);
    PlantU32(node + 12, object);
    // The fake addresses carry the slot number in decimal: slot 36 is 0x0F7036 and sits 4 x 36 =
    // 144 bytes into the table. Slots not listed stay 0.
    std::vector<uint32_t> slots(41, 0);
    slots[0] = 0x0F7000, slots[1] = 0x0F7001, slots[3] = 0x0F7003, slots[5] = 0x0F7005, slots[7] = 0x0F7007;
    slots[29] = 0x0F7029, slots[34] = 0x0F7034, slots[35] = 0x0F7035, slots[36] = 0x0F7036, slots[38] = 0x0F7038;
    slots[40] = 0x0F7040;
    const uint32_t vt = Alloc(4 * 41);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt), PlantU32(object, vt);
    // Slot 2 of the holder answers the handle, slot 4 detaches the load and slot 6 gives the
    // consent.
    PlantU32(holder, MakeVtable({0, 0, 0x0F7102, 0, 0x0F7104, 0, 0x0F7106}));
    PlantU32(motion, MakeVtable({0, 0, 0, 0, 0x0F7204}));
    Hero(hero).player = 0;
    Hero(hero).carryMode = 1;
    // Starting from -1 lets a test see whether a release asked for mode 0 or left the request
    // alone.
    Hero(hero).requestedCarryMode = -1;
    memory::Store16(hero + 4, 0x100);
    PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
    // From hero to load is (3, 4, 2), so the flat distance is 5 and the flat direction (0.6, 0.8),
    // which keeps the expected numbers short.
    PlantF32(object + 8, 4.0f), PlantF32(object + 12, 6.0f), PlantF32(object + 16, 5.0f);
    PlantF32(object + 32, 0.5f);  // radius
    PlayerSlotOf(0).heroIndex = 5;
    PlantU32(0x2AFD54, 0x5E7E1);  // the level structure
    PlantF32(0x1B47FC, -1.0f);
    // A throw whose speed equals this value gets the default speed. A later test plants 2.5 here
    // to prove that the value is read from memory and not taken to be 0.
    PlantF32(0x1B3D48, 0.0f);
    // The default throw speed is 9, and the 4 on the next line is the fixed speed of a pushed
    // load: its logged x velocity is 0.6 x 4 = 2.4.
    PlantF32(0x1BD138, 9.0f);
    PlantF32(0x1B4A68, 4.0f);
    // The upward part of a throw without a target: at the default speed it gives 0.25 x 9 = 2.25.
    PlantF32(0x1B47B0, 0.25f);
    PlantF32(0x1B49F4, 0.5f);
    // How far a pushed load is moved when it is set down: 0.28 x 2 takes its x from 4 to 4.56.
    PlantF32(0x1B7F50, 2.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7003, [](uint32_t o) { return uint32_t(memory::Load16(o + 4)); });
    Fake<Thiscall, double(uint32_t)>(0x0F7005, [](uint32_t o) { return double(memory::LoadF32(o + 32)); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7036, [this](uint32_t o) {
      // The comma operator logs first and then answers the holder. Asking any object but the hero
      // leaves a different text, so a mix-up fails the log comparison.
      return L(o == hero ? "holder" : "holder of ?"), holder;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7102, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return handle;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7104, [this](uint32_t h, uint32_t of) {
      L(h == holder && of == hero ? "detach" : "?");
    });
    // The holder's answer is a byte; the rest of the result register keeps what it held.
    Fake<Thiscall, uint8_t(uint32_t)>(0x0F7106, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return uint8_t(consent);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7034, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return motion;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0F7204, [this](uint32_t m, uint32_t o, uint32_t v) {
      EXPECT_EQ(m, motion);
      EXPECT_EQ(o, object);
      L("velocity " + F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)) + " " + F(memory::LoadF32(v + 8)));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [this](uint32_t local, uint32_t source) {
      EXPECT_EQ(source, handle);
      // Only the handle's word is copied. The address of the copy is kept because the release fake
      // below gets nothing but an address to identify it by.
      memory::Store32(local, memory::Load32(source));
      return copy = local;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      L(h == copy ? "release copy" : h == list ? "release list" : "release ?");
    });
    Fake<Thiscall, void(uint32_t)>(0x7E8A7, [this](uint32_t o) { L(o == hero ? "base tracks" : "base tracks of ?"); });
    Fake<Thiscall, void(uint32_t)>(0x7E972, [this](uint32_t o) { L(o == hero ? "upper tracks" : "upper of ?"); });
    // Cosine and sine for the heading 0x100 alone. Any other angle yields 9, far outside a unit
    // vector, so a wrong heading shows up in the logged direction.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 0x100 ? 0.6 : 9.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == 0x100 ? 0.8 : 9.0; });
    // The direction is left as handed; the log shows what was to be normalised.
    Fake<Cdecl, double(uint32_t)>(0x112FF, [this](uint32_t v) { return L("normalize " + V(v)), 1.0; });
    // Normalises in the plane and leaves the source as it was: (3, 4, 2) becomes (0.6, 0.8, 0).
    // Two points with equal x and y would divide by zero, so a test has to keep hero and load
    // apart.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const float x = memory::LoadF32(v), y = memory::LoadF32(v + 4);
      const float n = std::sqrt(x * x + y * y);
      memory::StoreF32(out, x / n), memory::StoreF32(out + 4, y / n), memory::StoreF32(out + 8, 0.0f);
      return out;
    });
    // The second triple is a displacement, not an end point. From (1, 2, 3) to the load at (4, 6,
    // 5) it is (3, 4, 2), lengthened by the radius to (3 + 0.5 x 0.6, 4 + 0.5 x 0.8, 2) = (3.3,
    // 4.4, 2).
    Fake<Cdecl, double(uint32_t, float, float, float, float, float, float, float, uint32_t)>(
        0x78091, [this](uint32_t level, float sx, float sy, float sz, float mx, float my, float mz, float f, uint32_t k) {
          EXPECT_EQ(level, 0x5E7E1u);
          L("ray " + F(sx) + " " + F(sy) + " " + F(sz) + " " + F(mx) + " " + F(my) + " " + F(mz) + " " + F(f) + " " +
            std::to_string(k));
          return wall;
        });
  }
  void L(const std::string& s) { log.push_back(s); }
  // %g keeps six significant digits and drops trailing zeros, so the float product of 0.6 and 9
  // logs as 5.4 whatever its last bits are.
  static std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
  }
  static std::string V(uint32_t v) {
    return F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)) + " " + F(memory::LoadF32(v + 8));
  }
  // The throw's ray at objects and the thrown object's reaction member; `hits` fills the ray's list.
  void PlantThrowRig() {
    // The reaction is reached in two steps: the object's slot 35 answers the member, and the
    // member's slot 6 answers the reaction, whose slot 5 is the call that gets logged.
    const uint32_t reaction = Alloc(16), member = Alloc(16);
    PlantU32(member, MakeVtable({0, 0, 0, 0, 0, 0, 0x0F7506}));
    PlantU32(reaction, MakeVtable({0, 0, 0, 0, 0, 0x0F7605}));
    // Length and width of the cast at objects; they come back as the fifth and sixth numbers of
    // the logged cast line.
    PlantF32(0x1B589C, 20.0f), PlantF32(0x1B4948, 1.5f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7035, [this, member](uint32_t o) {
      EXPECT_EQ(o, object);
      return member;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7506, [member, reaction](uint32_t m) {
      EXPECT_EQ(m, member);
      return reaction;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0F7605, [this, reaction](uint32_t r, uint32_t o, uint32_t k) {
      L("react " + std::to_string(r == reaction && o == object) + " " + std::to_string(k));
    });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, uint32_t h, float length, float width, uint32_t lo, uint32_t hi,
                        uint32_t head, uint32_t a, float b, uint32_t one) {
          // The routine hands in the head of its own list, so its address has to be remembered for
          // the later release to log as "release list".
          list = head;
          L("cast " + F(x) + " " + F(y) + " " + F(z) + " " + std::to_string(h) + " " + F(length) + " " + F(width) + " " +
            std::to_string(lo) + " " + std::to_string(hi) + " " + std::to_string(a) + " " + F(b) + " " +
            std::to_string(one));
          // Calling an empty std::function throws, so this check lets tests without targets leave
          // hits unset and the list as it was handed in.
          if (hits) hits(head);
        });
  }
  void Drop() { Call<Thiscall, void(uint32_t)>(kDropCarriedObjectAt, hero); }
  // The 7.5 is the same for every throw and appears in no expected log entry; only the speed
  // varies.
  void Throw(float speed) { Call<Thiscall, void(uint32_t, float, float)>(kThrowCarriedObjectAt, hero, 7.5f, speed); }

  uint32_t hero = 0, object = 0, holder = 0, motion = 0, handle = 0, node = 0, consent = 1, copy = 0, list = 0;
  // Starts at the same -1 that SetUp plants at 0x1B47FC.
  double wall = -1.0;
  std::function<void(uint32_t)> hits;
  std::vector<std::string> log;
};

TEST_F(HeroCarryReleaseTest, DropOnlyReleasesALiftedLoadOrOneTheHolderLetsGo) {
  // The log is not cleared between these modes and mode 2 below, so the single entry expected at
  // the end also proves that these four logged nothing.
  for (int32_t mode : {0, 3, 4, 5}) {
    Hero(hero).carryMode = mode;
    Drop();
  }
  Hero(hero).carryMode = 2;
  consent = 0;
  Drop();
  EXPECT_EQ(log, (std::vector<std::string>{"holder"}));  // only the consent was asked
  EXPECT_EQ(Hero(hero).requestedCarryMode, -1);
}

TEST_F(HeroCarryReleaseTest, DropSetsAPushedLoadDownInFrontAndHandsOthersTheirValue) {
  // Bit 34 is bit 2 of the second 32-bit state word, since 32 + 2 = 34, hence 0x4 at +84.
  memory::Store32(object + 84, 0x4);  // state bit 34: a pushed load
  std::vector<float> moved;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7000, [&](uint32_t o, uint32_t to) {
    EXPECT_EQ(o, object);
    moved = {memory::LoadF32(to), memory::LoadF32(to + 4), memory::LoadF32(to + 8)};
  });
  // The normalise works in place and copies the result out; it answers a known unit vector.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x37395, [this](uint32_t v, uint32_t out) {
    L("normalize2 " + F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)));
    // The answer differs on purpose from the (0.6, 0.8) handed in: the new position can match only
    // if the routine uses what this call wrote.
    memory::StoreF32(v, 0.28f), memory::StoreF32(v + 4, 0.96f);
    memory::Store32(out, memory::Load32(v)), memory::Store32(out + 4, memory::Load32(v + 4));
    return out;
  });
  Drop();
  // the wall test runs from the hero to the far side of the load: P + u x r, u = (3, 4) / 5
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "detach", "holder", "ray 1 2 3 3.3 4.4 2 1 15",
                                           "normalize2 0.6 0.8", "base tracks", "release copy"}));
  // The load moves from where it stood, not from the hero: (4 + 0.56, 6 + 1.92) = (4.56, 7.92),
  // with its height kept at 5.
  EXPECT_FLOAT_EQ(moved.at(0), 4.0f + 0.28f * 2.0f);
  EXPECT_FLOAT_EQ(moved.at(1), 6.0f + 0.96f * 2.0f);
  EXPECT_EQ(moved.at(2), 5.0f);
  // Only the request changes. carryMode is still 1, which is why the second Drop below works
  // without setting the mode again.
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);

  // not pushed, with a wall between: the load is broken and takes a record with its value
  log.clear();
  memory::Store32(object + 84, 0);
  wall = 0.5;
  // For this hero number the drop also rewrites the flags of the hero's part, which it did not do
  // for 5: 0xFF becomes 253, so bit 1 is cleared.
  PlayerSlotOf(0).heroIndex = 9;
  const uint32_t value = Alloc(16), part = Alloc(16);
  PlantU32(value, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7307}));
  PlantU32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7407, 0x0F7408}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7040, [&](uint32_t o) { return L(o == object ? "value" : "value ?"), value; });
  Fake<Thiscall, double(uint32_t)>(0x0F7307, [&](uint32_t v) {
    EXPECT_EQ(v, value);
    return 12.0;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return part;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7407, [&](uint32_t r) {
    EXPECT_EQ(r, part);
    return 0xFFu;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7408, [&](uint32_t r, uint32_t f) {
    EXPECT_EQ(r, part);
    L("flags " + std::to_string(f));
  });
  Fake<Cdecl, double()>(0x47011, [] { return 4.0; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t k2, uint32_t amountOut,
                   uint32_t resultOut, uint32_t last) {
        // The OR is 0 only if both addresses are 0, so one check covers the two outputs.
        EXPECT_EQ(amountOut | resultOut, 0u) << "no outputs";
        L("damage " + std::to_string(t == object && a == object) + " " + F(lo) + " " + F(hi) + " " + std::to_string(k) + " " +
          std::to_string(k2) + " " + std::to_string(last));
        return 1u;
      });
  // Filled when the record is constructed, so that handing it over and destroying it can both be
  // checked against the same address.
  uint32_t record = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [&](uint32_t r, uint32_t o) {
    EXPECT_EQ(o, object);
    record = r;
    return r;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7029, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, object);
    EXPECT_EQ(r, record);
    L("record " + F(memory::LoadF32(r + 8)));
  });
  Fake<Thiscall, void(uint32_t)>(0x13CF1, [&](uint32_t r) { L(r == record ? "record gone" : "?"); });
  Drop();
  // The damage comes before the record, and the record is destroyed only after the object has
  // received it.
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "detach", "holder", "ray 1 2 3 3.3 4.4 2 1 15", "value",
                                           "damage 1 3.5 3.5 0 0 0", "value", "record 12", "record gone", "base tracks",
                                           "flags 253", "release copy"}));
}

TEST_F(HeroCarryReleaseTest, ThrowAimsAlongTheHeadingAtTheDefaultSpeed) {
  PlantThrowRig();
  // Both fields start nonzero so that the zeros checked after the throw prove they were cleared.
  // The one at +2040 is loadSizeClass; +892 lies inside pad876 of HeroCharacter and can be reached
  // by offset only.
  PlantF32(hero + 892, 3.0f);
  memory::Store32(hero + 2040, 2);
  Throw(0.0f);
  // no target: (cos, sin, 0.25) at speed 9 (the callers' 0 stands for the default); the ray runs
  // from the hero along its heading with the image's length and width and mask words 0 and 24
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "cast 1 2 3 256 20 1.5 0 24 0 0 1", "normalize 0.6 0.8 0.25",
                                           "velocity 5.4 7.2 2.25", "react 1 15", "release list", "holder", "detach",
                                           "ray 1 2 3 3.3 4.4 2 1 7", "base tracks", "upper tracks", "release copy"}));
  EXPECT_EQ(memory::LoadF32(hero + 892), 0.0f);
  EXPECT_EQ(memory::Load32(hero + 2040), 0u);

  log.clear();
  Throw(2.0f);
  // Entry 3 is the velocity, after holder, cast and normalize: (0.6, 0.8, 0.25) x 2.
  EXPECT_EQ(log.at(3), "velocity 1.2 1.6 0.5");

  log.clear();  // a pushed load slides at its fixed speed and never aims
  memory::Store32(object + 84, 0x4);
  Throw(2.0f);
  // There is no cast, no reaction and no list to release, and the direction stays flat. The speed
  // is the planted 4 although 2 was asked for.
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "normalize 0.6 0.8 0", "velocity 2.4 3.2 0", "holder", "detach",
                                           "ray 1 2 3 3.3 4.4 2 1 7", "base tracks", "upper tracks", "release copy"}));
}

TEST_F(HeroCarryReleaseTest, TheSpeedThatSelectsTheDefaultIsTheImagesValue) {
  PlantThrowRig();
  PlantF32(0x1B3D48, 2.5f);
  Throw(2.5f);  // (0.6, 0.8, 0.25) at the default 9
  EXPECT_EQ(log.at(3), "velocity 5.4 7.2 2.25");
  log.clear();
  Throw(0.0f);  // a plain 0 is a speed like any other
  EXPECT_EQ(log.at(3), "velocity 0 0 0");
}

TEST_F(HeroCarryReleaseTest, OnlyTheFirstAimableHitDecidesTheTarget) {
  PlantThrowRig();
  // hits: the carried object itself, one that may not be aimed at, then two that may
  const uint32_t passive = Alloc(128), first = Alloc(128), second = Alloc(128);
  // They take over the hero's method table, so the slots faked for the hero answer for them as
  // well.
  for (uint32_t o : {passive, first, second}) PlantU32(o, memory::Load32(hero));
  // 0x30 has the aimable bit 0x10 too, so it is the extra 0x20 that rules this one out. The load
  // gets 0x10 alone below, which leaves only the comparison with the handle to skip it.
  memory::Store32(passive + 84, 0x30);
  memory::Store32(first + 84, 0x10), memory::Store32(second + 84, 0x10);
  memory::Store32(object + 84, 0x10);
  PlantF32(first + 8, 1.0f), PlantF32(first + 12, 12.0f), PlantF32(first + 16, 3.0f);
  PlantF32(second + 8, 9.0f), PlantF32(second + 12, 9.0f), PlantF32(second + 16, 9.0f);
  hits = [&](uint32_t head) {
    uint32_t next = 0;
    // Each new node goes in front of the last, so this reversed order yields the list object,
    // passive, first, second.
    for (uint32_t o : {second, first, passive, object}) {
      const uint32_t n = Alloc(16);
      PlantU32(n, next), PlantU32(n + 12, o);
      next = n;
    }
    PlantU32(head, next);
  };
  std::vector<std::string> asked;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [&](uint32_t h, uint32_t o) {
    EXPECT_EQ(h, copy);
    // A question about the second target would add "?", so the three expected names also prove
    // that the walk stops at the first aimable hit.
    asked.push_back(o == object ? "object" : o == passive ? "passive" : o == first ? "first" : "?");
    return uint8_t(o == object);
  });
  Fake<Thiscall, double(uint32_t)>(0x0F7007, [&](uint32_t o) { return o == first ? 2.0 : o == hero ? 4.0 : 9.0; });
  std::vector<float> aimed;
  // Answers 10, the true length of the (0, 10, 0) expected for the first target. It also records
  // the vector, so an empty aimed means that no aiming took place.
  Fake<Thiscall, double(uint32_t)>(0x49D83, [&](uint32_t v) {
    aimed = {memory::LoadF32(v), memory::LoadF32(v + 4), memory::LoadF32(v + 8)};
    return 10.0;
  });
  PlantF32(0x1B4990, 0.5f), PlantF32(0x1B671C, 0.25f), PlantF32(0x1B7AFC, 5.0f), PlantF32(0x1B83D0, 0.1f);
  Throw(2.0f);
  // A = first + (0, 0, 0.5 x 2), H = hero + (0, 0, 0.25 x 4): the far branch lifts by n x 0.1
  EXPECT_EQ(aimed, (std::vector<float>{0.0f, 10.0f, 0.0f}));
  EXPECT_EQ(asked, (std::vector<std::string>{"object", "passive", "first"}));
  // The height is raised by 10 x 0.1 = 1. The normalise fake leaves the vector alone, so the
  // velocity below is this one times the speed 2.
  EXPECT_EQ(log.at(2), "normalize 0 10 1");
  EXPECT_EQ(log.at(3), "velocity 0 20 2");

  // the kept character is aimed at only near the heading; outside the window the throw goes
  // along the heading even though other hits follow
  const uint32_t kept = Alloc(128);
  PlantU32(kept, memory::Load32(hero));
  PlantU32(0x453A38, kept);
  PlantF32(0x1BD134, 0.25f);
  int32_t angle = 0;
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    // The y difference comes first, 9 - 2 = 7, and then x, 9 - 1 = 8; unequal values reveal
    // swapped arguments.
    EXPECT_EQ(y, 7.0f);  // the kept character at (9, 9) seen from (1, 2)
    EXPECT_EQ(x, 8.0f);
    return angle;
  });
  PlantF32(kept + 8, 9.0f), PlantF32(kept + 12, 9.0f), PlantF32(kept + 16, 3.0f);
  // |a - h| x 0.25 must stay below 25
  const std::vector<std::pair<int32_t, bool>> window = {{96, true}, {-96, true}, {100, false}, {-104, false}};
  for (const auto& [offset, aims] : window) {
    angle = 0x100 + offset;
    // Must be emptied before every throw, or the vector of the previous round would pass for
    // aiming.
    aimed.clear();
    log.clear();
    Throw(2.0f);
    EXPECT_EQ(!aimed.empty(), aims) << offset;
    if (aims) EXPECT_EQ(aimed, (std::vector<float>{8.0f, 7.0f, 3.5f})) << offset;  // at the kept one, raised by 0.5 x 9
    if (!aims) EXPECT_EQ(log.at(3), "velocity 1.2 1.6 0.5") << offset;
  }
}

// A grabbed character and the rigid body that takes its place: its world matrix, its render
// part's model item, second item and part mask, its position, and its retirement, logged in order.
class HeroGrabbedReleaseTest : public HeroCarryReleaseTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: it allocates the hero and the object and plants the table
    // that the lines below rely on.
    HeroCarryReleaseTest::SetUp();
    Hero(hero).carryMode = 4;
    PlayerSlotOf(0).heroIndex = 11;
    part = Alloc(48), body = Alloc(568), bodyMotion = Alloc(16);
    PlantU32(part, MakeVtable({0, 0x0F7801, 0, 0x0F7803, 0, 0x0F7805, 0, 0x0F7807, 0x0F7808}));
    // The body's slot 34 answers its motion, and the motion's slot 4 takes the velocity, the same
    // route as for a carried object.
    const uint32_t bodyTable = Alloc(4 * 35);
    PlantU32(bodyTable + 4 * 34, 0x0F7834);
    PlantU32(body, bodyTable);
    PlantU32(bodyMotion, MakeVtable({0, 0, 0, 0, 0x0F7844}));
    PlantF32(object + 8, 4.0f), PlantF32(object + 12, 6.0f), PlantF32(object + 16, 5.0f);
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [this](uint32_t o) { return L(o == hero ? "hero part" : "part"), part; });
    // One 64-bit answer that the body's constructor takes as two words, 9 low and 7 high. The
    // halves differ so that a swap would show.
    Fake<Thiscall, uint64_t(uint32_t)>(0x0F7805, [this](uint32_t p) { return L(p == part ? "mask" : "?"), 0x0000000700000009ull; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7803, [this](uint32_t p) { return L(p == part ? "second" : "?"), 0xD4E5F6u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7801, [this](uint32_t p) { return L(p == part ? "model" : "?"), 0xA1B2C3u; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7807, [this](uint32_t p) {
      EXPECT_EQ(p, part);
      // Wider than a byte on purpose: the 254 written back is the low byte 0xFF with bit 0
      // cleared.
      return 0x1FFu;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7808, [this](uint32_t p, uint32_t f) {
      L(p == part ? "flags " + std::to_string(f) : "flags of ?");
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) {
      EXPECT_EQ(o, 0u);
      // An empty handle is 0 and has no node to read, so it counts as holding object 0.
      const uint32_t n = memory::Load32(h);
      return uint8_t((n != 0 ? memory::Load32(n + 12) : 0) != o);
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      // The 48 bytes must be zero before they are filled. The 0.75 then marks the matrix, and the
      // constructor fake checks both its address and this mark.
      for (uint32_t k = 0; k < 48; k += 4) EXPECT_EQ(memory::Load32(m + k), 0u);
      memory::StoreF32(m, 0.75f);
      matrix = m;
      L("matrix " + Who(o));
    });
    // With memory_ok false this answers 0, the failed allocation that the routines have to
    // survive.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return L("new " + std::to_string(size)), memory_ok ? body : 0; });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float)>(
        0xF5CF6, [this](uint32_t b, float x, float y, float z, uint32_t m, uint32_t item, uint32_t second, uint32_t lo,
                        uint32_t hi, uint32_t flags, float scale) {
          EXPECT_EQ(b, body);
          EXPECT_EQ(m, matrix);
          EXPECT_EQ(memory::LoadF32(m), 0.75f);
          char text[160];
          std::snprintf(text, sizeof text, "body %g %g %g %X %X %u %u %u %g", double(x), double(y), double(z), item, second,
                        lo, hi, flags, double(scale));
          L(text);
          return b;
        });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { L("retire " + Who(o)); });
  }
  std::string Who(uint32_t o) const { return o == object ? "object" : o == character ? "character" : "?"; }
  // The second argument shows in no expected log entry.
  void Release() { Call<Thiscall, void(uint32_t, uint32_t)>(kReleaseGrabbedCharacterAt, hero, 0xCCCCCCCCu); }
  void ThrowGrabbed() { Call<Thiscall, void(uint32_t)>(kThrowGrabbedCharacterAt, hero); }

  uint32_t part = 0, body = 0, bodyMotion = 0, matrix = 0, character = 0;
  bool memory_ok = true;
};

TEST_F(HeroGrabbedReleaseTest, ReleaseOnlyLetsGoAGrabbedCharacterOrOneTheHolderLetsGo) {
  for (int32_t mode : {0, 1, 2, 3}) {
    Hero(hero).carryMode = mode;
    Release();
  }
  EXPECT_TRUE(log.empty());
  Hero(hero).carryMode = 5;
  consent = 0;
  Release();
  EXPECT_EQ(log, (std::vector<std::string>{"holder"}));  // only the consent was asked
  EXPECT_EQ(Hero(hero).requestedCarryMode, -1);

  log.clear();
  consent = 1;
  Release();
  EXPECT_EQ(log.at(1), "holder");  // the consent, then the handle
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);
}

TEST_F(HeroGrabbedReleaseTest, ReleaseLeavesARigidBodyOfTheCharactersModelWhereItStood) {
  Release();
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "matrix object", "new 568", "part", "mask", "second", "model",
                                           "body 4 6 5 A1B2C3 D4E5F6 9 7 33542 1", "retire object", "holder", "detach",
                                           "base tracks", "hero part", "flags 254", "release copy"}));
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);

  // no memory for the body: the character still goes
  log.clear();
  memory_ok = false;
  Release();
  // Without a body, the mask, second item and model are not asked for, but the character is still
  // retired and detached.
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "matrix object", "new 568", "retire object", "holder", "detach",
                                           "base tracks", "hero part", "flags 254", "release copy"}));

  // a character already gone is still detached, and the carry still ends
  log.clear();
  // The releases above left 0 here, so without this reset the last check would pass even if the
  // request were never made.
  Hero(hero).requestedCarryMode = -1;
  // memory_ok is still false, but with an empty handle no allocation is tried.
  PlantU32(handle, 0);
  Release();
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "holder", "detach", "base tracks", "hero part", "flags 254",
                                           "release copy"}));
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);
}

TEST_F(HeroGrabbedReleaseTest, AThrownCharacterBecomesABodyFlyingAlongTheHeadingAndUp) {
  Hero(hero).carryMode = 5;
  // Its address and position differ from those of object, so the log shows that the matrix, the
  // body's place (7, 8, 9) and the retirement all use the answer of the cast.
  character = Alloc(128);
  PlantU32(character, memory::Load32(hero));
  PlantF32(character + 8, 7.0f), PlantF32(character + 12, 8.0f), PlantF32(character + 16, 9.0f);
  PlantU32(character + 44, 0x1C0FFEu);
  // Planted nonzero so that the 0 checked after the throw proves the field was cleared.
  PlantF32(body + 404, 3.5f);
  PlantF32(0x1BD130, 10.0f), PlantF32(0x1B59A8, 0.5f);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, hero);
    memory::StoreF32(out, 3.0f), memory::StoreF32(out + 4, 4.0f), memory::StoreF32(out + 8, 0.0f);
    return out;
  });
  bool castable = true;
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [&](uint32_t o, int32_t offset, uint32_t from, uint32_t to, uint32_t ref) {
        EXPECT_EQ(o, object);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(from, 0x1DCEC4u);
        EXPECT_EQ(to, 0x1E37E4u);
        EXPECT_EQ(ref, 0u);
        return L("cast"), castable ? character : 0u;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7834, [this](uint32_t b) { return L(b == body ? "body motion" : "?"), bodyMotion; });
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x0F7844, [this](uint32_t m, uint32_t b, uint32_t v) {
    EXPECT_EQ(m, bodyMotion);
    EXPECT_EQ(b, body);
    L("velocity " + F(memory::LoadF32(v)) + " " + F(memory::LoadF32(v + 4)) + " " + F(memory::LoadF32(v + 8)));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t b, uint32_t w) {
    EXPECT_EQ(b, body);
    L("transform " + std::to_string(w));
  });

  // modes other than 5 change nothing
  for (int32_t mode : {0, 1, 2, 3, 4}) {
    Hero(hero).carryMode = mode;
    ThrowGrabbed();
  }
  EXPECT_TRUE(log.empty());
  Hero(hero).carryMode = 5;

  // direction (3, 4, 0) normalised to (0.6, 0.8, 0), z raised by 0.5, all times 10
  ThrowGrabbed();
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "cast", "matrix character", "new 568", "part", "mask", "second",
                                           "model", "body 7 8 9 A1B2C3 D4E5F6 9 7 1081600 1", "body motion",
                                           "velocity 6 8 5", "transform 524288", "retire character", "holder", "detach",
                                           "base tracks", "upper tracks", "hero part", "flags 254", "release copy"}));
  // Besides going through the motion, x and y of the velocity are stored in the body itself, and
  // its word at +44 is taken over from the character.
  EXPECT_EQ(memory::LoadF32(body + 244), 6.0f);
  EXPECT_EQ(memory::LoadF32(body + 248), 8.0f);
  EXPECT_EQ(memory::LoadF32(body + 404), 0.0f);
  EXPECT_EQ(memory::Load32(body + 44), 0x1C0FFEu);
  EXPECT_EQ(Hero(hero).requestedCarryMode, -1);  // the calling state asks for empty hands

  // one of another class is only let go: no velocity, no body, not retired
  log.clear();
  castable = false;
  ThrowGrabbed();
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "cast", "holder", "detach", "base tracks", "upper tracks",
                                           "hero part", "flags 254", "release copy"}));

  // an empty handle is not cast at all
  log.clear();
  PlantU32(handle, 0);
  ThrowGrabbed();
  EXPECT_EQ(log, (std::vector<std::string>{"holder", "holder", "detach", "base tracks", "upper tracks", "hero part",
                                           "flags 254", "release copy"}));
}

}  // namespace
}  // namespace hero
