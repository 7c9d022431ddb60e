/*
 * Checks how a breakable object loses its value and comes apart, by running guest routines at
 * fixed addresses against faked callees. SetUp plants the constants, builds the object with stub
 * virtual tables and replaces the routines it calls. The stubs write to a shared call log, so the
 * tests can compare order as well as values. The value, the current variant and the piece masks
 * are fixture fields read through the stubs, so a test sets them before its call and afterwards
 * reads the thrown velocities from the piece records.
 */
#include <cstddef>
#include <cmath>
#include <tuple>

#include "host/runtime/fpu.h"
#include "title/members/compact_world_object.h"
#include "title/members/test_members.h"
#include "title/core/test_missing_items.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// A breakable object with a recording render part, value pair, component list and piece
// constructors; the attacker sits 3 and 4 units away so that the throw direction is exact.
class CompactDamageTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B4B2C, 6.5f);     // effect speed
    PlantF32(0x1B4A6C, 1.25f);    // hit point lift
    PlantF32(0x1B4788, 0.5f);     // impulse per amount
    PlantF32(0x1C3308, 2.0f);     // base impulse
    PlantF32(0x1B4990, 0.5f);     // random centre
    PlantF32(0x1C7F14, 2.0f);     // thrown spread
    PlantF32(0x1C32E0, 4.0f);     // loose spread
    PlantF32(0x1B3D70, 1.0f);
    PlantString(0x1C32F8, "%s_%d");
    PlantU32(0x1B4CC8, 0x7101);  // key records, read only by the faked lookup
    model = Filled(64, 0x3D);
    // Both half words start at zero. A mode 0 shatter then logs part flag 41, which is the 0x40
    // reported by slot 14 of the render part with bit 0 added.
    memory::Store16(model + 48, 0);
    memory::Store16(model + 50, 0);
    part = Alloc(48);
    // Slots count from zero: 1 gives the model, 3 the value handed on to the piece constructor, 5
    // the piece mask, 8 sets the variant, 13 and 14 write and read the flag word. Slot 5 looks the
    // mask up by the variant last set through slot 8, so the order of those calls decides which
    // pieces appear. A variant missing from the map reads as mask 0, because operator[] inserts a
    // zero.
    memory::Store32(part, MakeVtable({0, AskedOf<uint32_t>(part, [this] { return model; }), 0,
                                      AskedOf<uint32_t>(part, [] { return 0x3D7A0u; }), 0,
                                      AskedOf<uint64_t>(part, [this] { return masks[variant]; }), 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t v) {
                                        EXPECT_EQ(m, part);
                                        variant = v;
                                        Log("variant " + Hex(v));
                                      }),
                                      0, 0, 0, 0,
                                      Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t v) {
                                        EXPECT_EQ(m, part);
                                        Log("part flag " + Hex(v));
                                      }),
                                      AskedOf<uint32_t>(part, [] { return 0x40u; })}));
    value = Alloc(12);
    // Slot 9 reads the value and slot 10 writes it, both through hp, so a lowered value stays
    // lowered until a test sets hp again.
    memory::Store32(value, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       AskedOf<double>(value, [this] { return double(hp); }),
                                       Stub<Thiscall, void(uint32_t, float)>([this](uint32_t m, float v) {
                                         EXPECT_EQ(m, value);
                                         hp = v;
                                         Log("value " + std::to_string(v));
                                       })}));
    list = Alloc(12);
    // Slot 2 answers the fixture's component, zero by default. The tests then find slot 13's 0.375
    // at +388 of a piece; a non-zero component gives 1 there instead.
    memory::Store32(list, MakeVtable({0, 0, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t l, uint32_t type) {
                                        EXPECT_EQ(l, list);
                                        EXPECT_EQ(type, 0x1DD828u);
                                        return component;
                                      }),
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      AskedOf<double>(list, [] { return 0.375; })}));
    o = MakeOwner({{38, part}, {40, value}, {41, list}}, 200);
    // The top bit of the 16-bit heading is set, so widening it with its sign gives 0xFFFFC123,
    // which the effect and piece fakes demand. Zero extension would leave 0xC123 and fail both.
    SetSlot(o, 3, AskedOf<uint32_t>(o, [] { return 0xC123u; }));
    SetSlot(o, 5, AskedOf<double>(o, [] { return 7.25; }));
    SetSlot(o, 13, AskedOf<uint32_t>(o, [] { return 6u; }));
    Game(o).position = {10.0f, 20.0f, 5.0f};
    // This field differs from the 7.25 answered by slot 5 on purpose of the sums: the hit point's
    // x is 10 - 2.5 x 0.6 = 8.5, while reading the slot instead would give 5.65.
    Game(o).word8 = 2.5f;
    Game(o).name = Alloc(8);
    // With this flag at zero a mode 0 shatter goes through variants 1 and 2 and stops; the test
    // that sets it to 1 also sees variant 4 and a static piece.
    memory::Ref<CompactWorldObject>(o).breakable = 0;
    memory::Ref<CompactWorldObject>(o).heldBy.vtable =
        MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0,
                    AskedOf<uint8_t>(o + uint32_t(offsetof(CompactWorldObject, heldBy)), [this] { return held; })});
    attacker = MakeOwner({});
    Game(attacker).position = {7.0f, 16.0f, 5.0f};
    // The damage routine must pass the address four bytes into the record, not the record itself.
    // A direct shatter takes the attacker as an argument and needs no record.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) {
      EXPECT_EQ(h, record + 4);
      return attacker;
    });
    Fake<Cdecl, double(uint32_t)>(0x46C4E, [this](uint32_t a) {
      EXPECT_EQ(a, attacker);
      return 1.5;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x465CA, [this](uint32_t origin, uint32_t heading, uint32_t m, uint32_t pose, int32_t count, float speed,
                        uint32_t effect, uint32_t direction, uint32_t offset) {
          EXPECT_NE(origin, o + 56);
          EXPECT_EQ(memory::Ref<math::Vec3f>(origin).y, 20.0f);
          EXPECT_EQ(std::make_tuple(heading, m, pose, count, speed, effect, direction, offset),
                    std::make_tuple(0xFFFFC123u, model, 0u, 35, 6.5f, 0x2C11E8u, 0u, 0u));
          Log("effect");
        });
    // The answer is the object itself on a match and zero otherwise, so setting excluded makes the
    // attacker count as one of the excluded class.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t object, int32_t delta, uint32_t from, uint32_t to, uint32_t rtti) {
          EXPECT_EQ(std::make_tuple(object, delta, from, to, rtti), std::make_tuple(attacker, 0, 0x1DCEC4u, 0x1E3BD8u, 0u));
          return excluded ? object : 0u;
        });
    // New memory is filled with 0x3C rather than cleared, so a field that is left unset does not
    // read as a plausible zero.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return Filled(size, 0x3C); });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        0xF5B3A, [this](uint32_t piece, float x, float y, float z, int32_t heading, uint32_t m, uint32_t v,
                        uint32_t low, uint32_t high, uint32_t flags, uint32_t zero, float scale) {
          EXPECT_EQ(std::make_tuple(x, y, z, heading, m, v, flags, zero, scale),
                    std::make_tuple(10.0f, 20.0f, 5.0f, int32_t(0xFFFFC123), model, 0x3D7A0u, 0x832Eu, 0u, 1.0f));
          // The piece lies 6 and 8 units past the hit point.
          memory::Store32(piece, MakeVtable({0, Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t p) { return p + 56; })}));
          // The offset (6, 8, 0) from the hit point has length 10, so an impulse of 6 gives 3.6
          // and 4.8. The z equals the lifted hit point, 5 + 1.25, which keeps height out of the
          // throw.
          Game(piece).position = {14.5f, 26.0f, 6.25f};
          // The low word starts with its bits all set so that clears show: the mask logged later
          // is FFFDFDFF, with 0x200 and 0x20000 gone, while the high word 0x77 comes through
          // unchanged.
          Game(piece).stateMaskLow = 0xFFFFFFFF;
          Game(piece).stateMaskHigh = 0x77;
          pieces.push_back(piece);
          Log("piece " + Hex(high) + ":" + Hex(low));
          return piece;
        });
    // Comparing with the newest entry ties the transform to its own piece: it has to run after
    // that piece is built and before the next one.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t piece, uint32_t flags) {
      EXPECT_EQ(piece, pieces.back());
      Log("transform " + Hex(flags));
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(0xF4965, [this](uint32_t piece, float, float, float, uint32_t, uint32_t,
                                                       uint32_t low, uint32_t high, uint32_t, uint32_t) {
      Log("static " + Hex(high) + ":" + Hex(low));
      return piece;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [](uint32_t out, float, float, float, int32_t) { return out; });
    // The draws repeat in turn. Two per piece keep 0.75 on the first velocity component and 0.25
    // on the second; one extra draw would swap them for the pieces that follow.
    Fake<Cdecl, double()>(0xD9E5F, [this] {
      const double r = draws[drawn % draws.size()];
      ++drawn;
      return r;
    });
    const uint32_t key = Alloc(16);
    memory::WriteGuestCString(key, "crate", 16);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [this, key](uint32_t a, uint32_t b, uint32_t d) {
      EXPECT_EQ(std::make_tuple(a, b, d), std::make_tuple(0x1B4CC8u, Game(o).name, 0x1C1BB4u));
      return key;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(load, 1u);
      Log("find " + memory::ReadGuestCString(name, 64));
      return 0x5E11u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          EXPECT_EQ(std::make_tuple(item, x, y, z, volume), std::make_tuple(0x5E11u, 10.0f, 20.0f, 5.0f, 1.0f));
          Log("sound");
          return 3;
        });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t x) { Log("retire " + Hex(x)); });
  }

  // Writes the amount at +8 over a fill pattern and keeps the address in the fixture, where the
  // handle fake compares against it. It must therefore run before the damage routine, as it does
  // when used as that call's argument.
  uint32_t MakeRecord(float amount) {
    record = Filled(36, 0x6D);
    memory::StoreF32(record + 8, amount);
    return record;
  }
  // Enters the shatter directly, past the scaling and the value; an attacker of 0 means none. Mode
  // 0 makes pieces from variant 1 and then variant 2, while the mode 1 test expects variant 1 to
  // be current at the end.
  void Shatter(uint32_t mode, float amount, uint32_t by) {
    Call<Thiscall, void(uint32_t, uint32_t, float, uint32_t)>(0x1099AA, o, mode, amount, by);
  }

  uint32_t o = 0, part = 0, model = 0, value = 0, list = 0, attacker = 0, record = 0;
  uint32_t variant = 0, component = 0, drawn = 0;
  uint8_t held = 0;
  bool excluded = false;
  float hp = 12.0f;
  std::map<uint32_t, uint64_t> masks;
  std::vector<double> draws{0.75, 0.25};
  std::vector<uint32_t> pieces;
};

// Starting from 12, an amount of 4 leaves 6, 8 leaves exactly 0 and 8.5 leaves -0.75. Only the
// last shatters, since zero still counts as whole. A held object logs nothing, not even the
// effect. The masks are left empty, so no pieces are made.
TEST_F(CompactDamageTest, TakeDamageLowersTheValueAndShattersOnlyBelowZero) {
  struct Case {
    uint8_t held;
    float hp, amount;
    std::vector<std::string> want;
  };
  // The amount is scaled by the attacker's stat 1.5.
  const std::vector<Case> cases = {
      {1, 12.0f, 4.0f, {}},
      {0, 12.0f, 4.0f, {"effect", "value 6.000000"}},
      {0, 12.0f, 8.0f, {"effect", "value 0.000000"}},
      {0, 12.0f, 8.5f, {"effect", "value -0.750000", "mask " , "sound", "retire "}},
  };
  for (const Case& k : cases) {
    held = k.held;
    hp = k.hp;
    calls.clear();
    Call<Thiscall, void(uint32_t, uint32_t)>(0x109FF9, o, MakeRecord(k.amount));
    std::vector<std::string> want = k.want;
    // Two entries are bare prefixes, completed after the call because the mask line quotes the
    // state words as the call left them.
    for (std::string& s : want) {
      if (s == "mask ") s = "mask " + Hex(o) + " " + Hex(Game(o).stateMaskLow) + " " + Hex(Game(o).stateMaskHigh);
      if (s == "retire ") s = "retire " + Hex(o);
    }
    // The shatter's own steps sit between the mask and the sound; only the frame is checked here.
    std::vector<std::string> got;
    // rfind with position 0 is a prefix test. The object's address in the mask prefix keeps out
    // mask changes made to other objects.
    for (const std::string& s : calls)
      if (s == "effect" || s.rfind("value", 0) == 0 || s.rfind("mask " + Hex(o) + " ", 0) == 0 || s == "sound" ||
          s.rfind("retire", 0) == 0)
        got.push_back(s);
    EXPECT_EQ(got, want) << k.amount;
  }
  EXPECT_EQ(Game(o).stateMaskLow & 0x200, 0x200u);
}

TEST_F(CompactDamageTest, ShatterThrowsPiecesAwayFromTheAttacker) {
  // Hit amount 8: impulse 8 x 0.5 + 2 = 6. Direction (3, 4, 0) / 5; hit point
  // (10 - 2.5 x 0.6, 20 - 2.5 x 0.8, 5 + 1.25) = (8.5, 18, 6.25); the piece is (6, 8, 0) away,
  // so v = (3.6, 4.8); the spread adds (0.75 - 0.5) x 2 and (0.25 - 0.5) x 2.
  for (uint32_t precision : {0x007Fu, 0x027Fu}) {
    // The control word sets the x87 precision, a 24-bit mantissa for 0x007F and 53-bit for 0x027F;
    // the velocities must match the same figures under both.
    fpu::ScopedControlWord cw(precision);
    // Bit 63 is set for variant 1, then bits 2 and 32 for variant 2. That gives one piece and then
    // two, lowest bit first, with bit 32 logged as 1:0 because it falls in the high word.
    masks = {{1, 0x8000000000000000ull}, {2, 0x0000000100000004ull}};
    pieces.clear();
    calls.clear();
    drawn = 0;
    Game(o).stateMaskLow = 0x11;
    Shatter(0, 8.0f, attacker);
    EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(o) + " 211 0", "part flag 41", "variant 1",
                                               "piece 80000000:0", "mask " + Hex(pieces[0]) + " FFFDFDFF 77",
                                               "transform 832E", "variant 2", "piece 0:4",
                                               "mask " + Hex(pieces[1]) + " FFFDFDFF 77", "transform 832E",
                                               "piece 1:0", "mask " + Hex(pieces[2]) + " FFFDFDFF 77",
                                               "transform 832E", "find crate_6", "sound"}));
    ASSERT_EQ(pieces.size(), 3u);
    for (uint32_t piece : pieces) {
      EXPECT_FLOAT_EQ(memory::LoadF32(piece + 244), 3.6f + 0.5f);
      EXPECT_FLOAT_EQ(memory::LoadF32(piece + 248), 4.8f - 0.5f);
      EXPECT_EQ(memory::LoadF32(piece + 388), 0.375f);
    }
    EXPECT_EQ(drawn, 6u);
  }
}

// A shatter sound the pack does not hold plays as none and is named once, with the pack,
// however often the objects shatter.
TEST_F(CompactDamageTest, AShatterSoundThePackDoesNotHoldIsNamedOnce) {
  PlantString(0x1B47DC, "shared_fx");
  std::vector<std::string> asked;
  std::vector<uint32_t> played;
  // Replaces the lookup from SetUp and answers zero for not found. Both shatters ask again and
  // both still make the play call, with item 0; only the error line is limited to one.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t name, uint32_t load) {
    asked.push_back(memory::ReadGuestCString(pack, 32) + " " + memory::ReadGuestCString(name, 64) + " " +
                    std::to_string(load));
    return 0u;
  });
  Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [&](uint32_t item, float, float, float, float) {
    played.push_back(item);
    return 3;
  });
  for (int k = 0; k < 2; ++k) {
    masks = {{1, 0x8000000000000000ull}, {2, 0x0000000100000004ull}};
    pieces.clear();
    drawn = 0;
    Game(o).stateMaskLow = 0x11;
    Shatter(0, 8.0f, attacker);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"shared_fx crate_6 1", "shared_fx crate_6 1"}));
  EXPECT_EQ(played, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            std::vector<std::string>{"error: members: the pack shared_fx holds no sample crate_6\n"});
}

TEST_F(CompactDamageTest, ShatterThrowsAtRandomWithoutAnAttackerOrOfTheExcludedClass) {
  struct Case {
    uint32_t by;
    bool excluded;
  };
  for (const Case& k : {Case{0, false}, Case{1, true}}) {
    excluded = k.excluded;
    // Bit 1 of variant 2 gives a single piece, enough to show a velocity that is pure spread, with
    // no direction part added.
    masks = {{2, 0x2}};
    pieces.clear();
    drawn = 0;
    component = 0xC0C0;
    Shatter(1, 8.0f, k.by != 0 ? attacker : 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(memory::LoadF32(pieces[0] + 244), 1.0f);   // (0.75 - 0.5) x 4
    EXPECT_EQ(memory::LoadF32(pieces[0] + 248), -1.0f);  // (0.25 - 0.5) x 4
    EXPECT_EQ(memory::LoadF32(pieces[0] + 388), 1.0f);   // a component of the type: factor 1
    EXPECT_EQ(variant, 1u);
  }
}

// Variant 1 has a bit in its mask, yet no piece may come from it, which shows that the first pass
// is skipped. Variant 2 is empty, so the one piece is the static one for 0x8 under variant 4.
// Static pieces are logged but not added to the pieces list, so that list stays empty.
TEST_F(CompactDamageTest, ShatterByHeroMakesOnlyTheSecondPassAndLeavesVariantOne) {
  masks = {{1, 0x1}, {2, 0x0}, {4, 0x8}};
  memory::Ref<CompactWorldObject>(o).breakable = 1;
  memory::Store16(model + 50, 2);  // a model with parts keeps its flag
  Call<Thiscall, void(uint32_t)>(0x10A0B4, o);
  EXPECT_EQ(calls, (std::vector<std::string>{"effect", "mask " + Hex(o) + " 200 0", "variant 2", "variant 4",
                                             "static 0:8", "variant 1", "find crate_6", "sound"}));
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(variant, 1u);
}

}  // namespace
}  // namespace members
