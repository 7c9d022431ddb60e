/*
 * Calls guest routines at fixed addresses through Call and replaces the routines below them with
 * Fake lambdas that check arguments or log what happened. Guest objects are raw blocks from Alloc
 * with fields stored at byte offsets, and virtual calls are steered by writing fake addresses into
 * their tables. The tests near the top exercise single projectile routines; Power28UseTest then
 * drives a power instance tick by tick with the projectile constructor faked, and
 * Power28FlightTest drives a projectile's own update, contact and draw routines.
 * Power28LiveProjectile, Power28ProjectileSpeed and Power28ExtraDamageChance are globals shared
 * with the guest code, so a test that depends on one sets it up first or has the guest code write
 * it.
 */
#include "title/powers/power28.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class Power28Test : public testing_guest::GuestTest {};

TEST_F(Power28Test, TheProjectileIsActiveWhileTheGlobalHoldsOne) {
  // The result must be exactly 0 or 1, not the held pointer. 0x80000000 has only its top bit set,
  // so a signed greater-than-zero test would wrongly answer 0 for it.
  for (auto [held, expected] : {std::pair{0u, 0u}, {0x01234560u, 1u}, {0x80000000u, 1u}}) {
    Power28LiveProjectile = held;
    EXPECT_EQ((Call<Cdecl, uint32_t()>(kIsPower28ProjectileActiveAt)), expected) << held;
  }
}

TEST_F(Power28Test, TheBaseDestructorReleasesMemberHandleThenObjectAndKeepsTheTable) {
  const uint32_t o = Alloc(208);
  // The last fake below reads this word again, so the table address must still be 0x1BF300 by the
  // time the object's own teardown runs.
  memory::Store32(o, 0x1BF300);
  std::vector<std::string> calls;
  // Pointers are logged as offsets from o, which keeps the expected list independent of where
  // Alloc puts the block.
  Fake<Thiscall, void(uint32_t)>(0x1039B8, [&](uint32_t m) { calls.push_back("member " + std::to_string(m - o)); });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { calls.push_back("links " + std::to_string(h - o)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t g) {
    EXPECT_EQ(memory::Load32(g), 0x1BF300u);
    calls.push_back("object " + std::to_string(g - o));
  });
  Call<Thiscall, void(uint32_t)>(kProjectileBaseDestructAt, o);
  // Teardown runs from the higher offset down: the member at 92, then the links at 88, then the
  // object that contains them. The log is one ordered list, so swapping two steps fails the test.
  EXPECT_EQ(calls, (std::vector<std::string>{"member 92", "links 88", "object 0"}));
}

TEST_F(Power28Test, TheProjectileDamagesATargetOnceInARow) {
  const uint32_t projectile = Alloc(216), owner = Alloc(16), target = Alloc(16), leaving = Alloc(16);
  memory::Store32(projectile + 124, owner);
  // The two draws used later fall on either side of this chance: 0.25 is below 0.5 and 0.75 is
  // above it.
  Power28ExtraDamageChance = 0.5f;
  // State masks by object: target has bit 31 set, leaving has bit 23 set, and only target is to be
  // damaged. Looking up an object that isn't listed makes masks.at throw, so a null target must be
  // turned away before its mask is asked for.
  std::map<uint32_t, uint64_t> masks = {{target, 0x80000000u}, {leaving, 0x800000u}};
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [&](uint32_t o) { return masks.at(o); });
  // Handles are modelled as one word holding the object's address. This fake reads it, the next
  // one sets it, and the third compares it with an object, which is enough for the routine to
  // remember whom it hit last.
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
  Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [](uint32_t o, uint32_t h) { return memory::Load32(h) == o; });
  // Both variables are captured by reference, so changing them between hits changes what the fakes
  // answer without installing them again.
  bool roll = false;
  float draw = 0.0f;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [&](uint32_t o, uint32_t name) {
    EXPECT_EQ(o, owner);
    EXPECT_EQ(name, 0x1BF4BCu);
    return uint8_t(roll ? 1 : 0);
  });
  std::vector<std::string> calls;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t t, uint32_t, uint32_t) {
    calls.push_back("proc " + std::to_string(t == target));
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [&](uint32_t o) {
    EXPECT_EQ(o, projectile);
    return double(draw);
  });
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        // OR-ing the three arguments gives zero only when each of them is zero, so one check
        // covers them all.
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(a, owner);
        // The low and high bounds are both the 9.0 passed to hit, so the damage has no random
        // spread.
        EXPECT_EQ(lo, 9.0f);
        EXPECT_EQ(hi, 9.0f);
        calls.push_back("damage " + std::to_string(t == target) + " " + std::to_string(kind));
      });
  auto hit = [&](uint32_t t) {
    Call<Thiscall, void(uint32_t, uint32_t, float)>(kPower28ProjectileDamageTargetAt, projectile, t, 9.0f);
  };
  // Neither a null target nor one with only bit 23 in its mask may reach the proc or the damage
  // call.
  hit(0);
  hit(leaving);
  EXPECT_TRUE(calls.empty());
  roll = true;
  draw = 0.25f;  // below the chance: the critical bit
  hit(target);
  hit(target);  // the same object again in a row: nothing
  // One pair of entries for two hits shows that the second hit was dropped. With the roll at 1 and
  // the draw under the chance, kind is 0x8000D80; the later hit with neither gives 0x8000480, so
  // together the two conditions add 0x900.
  EXPECT_EQ(calls, (std::vector<std::string>{"proc 1", "damage 1 " + std::to_string(0x8000D80)}));
  // The handle at +204 remembers the last object struck. Emptying it lets the same target be hit
  // again, which would otherwise be ignored as a repeat.
  memory::Store32(projectile + 204, 0);
  roll = false;
  draw = 0.75f;
  calls.clear();
  hit(target);
  // The proc is still called although the roll now answers 0; only the damage kind changes.
  EXPECT_EQ(calls, (std::vector<std::string>{"proc 1", "damage 1 " + std::to_string(0x8000480)}));
}

TEST_F(Power28Test, TheProjectileDestructorFreesThePowerAndTheOwnersRenderPart) {
  const uint32_t p = Alloc(216), owner = Alloc(16), part = Alloc(16);
  // The tables are just long enough for the highest slot used: slot 38 lies at byte 152 of the
  // owner's table and slot 8 at byte 32 of the part's.
  std::vector<uint32_t> ownerSlots(39, 0), partSlots(9, 0);
  ownerSlots[38] = 0x0FD100;
  partSlots[8] = 0x0FD110;
  std::vector<std::string> calls;
  {
    // The slot lists live in host vectors, so they are copied into guest memory, where the guest
    // code can follow the table pointer in the object's first word.
    const uint32_t t = Alloc(4 * 39);
    for (uint32_t i = 0; i < 39; ++i) memory::Store32(t + 4 * i, ownerSlots[i]);
    memory::Store32(owner, t);
    const uint32_t u = Alloc(4 * 9);
    for (uint32_t i = 0; i < 9; ++i) memory::Store32(u + 4 * i, partSlots[i]);
    memory::Store32(part, u);
  }
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FD100, [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return part;
  });
  Fake<Thiscall, void(uint32_t, int32_t)>(0x0FD110, [&](uint32_t r, int32_t m) {
    EXPECT_EQ(r, part);
    calls.push_back("mode " + std::to_string(m));
  });
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [](uint32_t h, uint32_t o) { return memory::Load32(h) == o; });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
  Fake<Cdecl, void(int32_t)>(0x6C560, [&](int32_t h) { calls.push_back("stop " + std::to_string(h)); });
  Fake<Cdecl, void(uint32_t)>(0x5EC39, [&](uint32_t t) { calls.push_back("trail " + std::to_string(t)); });
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { calls.push_back("links " + std::to_string(h - p)); });
  Fake<Thiscall, void(uint32_t)>(0x1039B8, [&](uint32_t m) { calls.push_back("member " + std::to_string(m - p)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    // The test doesn't write p's first word, so the destructor itself must have put 0x1BF5AC
    // there. It is still that value here, after the base part's members have been released, rather
    // than the 0x1BF300 of the base test.
    EXPECT_EQ(memory::Load32(o), 0x1BF5ACu);
    calls.push_back("object");
  });
  // Freeing some other block gets its own log text, so a wrong address shows up as a failed
  // comparison instead of passing as "free".
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t block) { calls.push_back(block == p ? "free" : "free another"); });
  // The second pass has neither an owner nor a held sound. The mode change and the sound stop must
  // then both disappear while the rest of the teardown stays the same.
  for (bool withOwner : {true, false}) {
    calls.clear();
    // Set again on each pass, because the destructor clears it and the check below needs a nonzero
    // value to start from.
    Power28LiveProjectile = p;
    memory::Store32(p + 124, withOwner ? owner : 0);
    memory::Store32(p + 156, 0x77);
    // A handle of -1 means that no sound is held, so nothing may be stopped; 5 has to come back as
    // "stop 5".
    memory::Store32(p + 180, withOwner ? 5 : uint32_t(-1));
    // The second argument, 1, asks for the block to be freed as well, which is why "free" closes
    // the expected list.
    Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower28ProjectileDeletingDestructorAt, p, 1);
    EXPECT_EQ(Power28LiveProjectile, 0u);
    std::vector<std::string> expected;
    if (withOwner) expected = {"mode 0", "stop 5"};
    // The trail stored at +156 goes first (0x77 is 119), then the projectile's own handles from
    // the highest offset down, then the base steps with the same 92, 88, object order as in the
    // base destructor test. The block is freed last, once nothing reads it any more.
    for (const char* k : {"trail 119", "links 204", "links 152", "links 124", "member 92", "links 88", "object", "free"})
      expected.push_back(k);
    EXPECT_EQ(calls, expected) << withOwner;
  }
}

TEST_F(Power28Test, ATrailStepLiesAcrossTheDirection) {
  // Read as the trail's last argument, so 2.5 must come back as the final element of got.
  PlantF32(0x1BF518, 2.5f);
  const uint32_t p = Alloc(216), d = Alloc(12);
  std::vector<uint32_t> slots(6, 0);
  // Slot 1 (byte 4) returns the address of the position and slot 5 (byte 20) the sideways
  // distance. The launch test plants the same two slots in the projectile's real table.
  slots[1] = 0x0FD200, slots[5] = 0x0FD210;
  const uint32_t t = Alloc(4 * 6);
  for (uint32_t i = 0; i < 6; ++i) memory::Store32(t + 4 * i, slots[i]);
  memory::Store32(p, t);
  memory::Ref<math::Vec3f>(p + 100) = {10, 20, 30};
  memory::Store32(p + 156, 0x99);
  // A unit vector, so the side vector also has length 1 and the distance of 5 is applied unscaled.
  memory::Ref<math::Vec3f>(d) = {0.6f, 0.8f, 0};
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FD200, [](uint32_t o) { return o + 100; });
  Fake<Thiscall, float(uint32_t)>(0x0FD210, [p](uint32_t o) {
    EXPECT_EQ(o, p);
    return 5.0f;
  });
  std::vector<float> got;
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
      0x610A2, [&](uint32_t trail, float ax, float ay, float az, float bx, float by, float bz, float w) {
        EXPECT_EQ(trail, 0x99u);
        got = {ax, ay, az, bx, by, bz, w};
      });
  Call<Thiscall, void(uint32_t, uint32_t)>(kPower28ProjectileAddTrailStepAt, p, d);
  // side = (0.8, -0.6, 0) x 5
  EXPECT_EQ(got, (std::vector<float>{14, 17, 30, 6, 23, 30, 2.5f}));
}

TEST_F(Power28Test, TheMemberBIsAtPlus92) {
  // The address is made up rather than allocated. That works because the getter only adds 92 and
  // returns a pointer into the object without reading memory.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kProjectileBaseGetMemberBAt, 0x123400u)), 0x123400u + 92);
}

TEST_F(Power28Test, TheLaunchedProjectileTakesItsFieldsTrailAndHeldSound) {
  const uint32_t p = Alloc(216), owner = Alloc(16), record = Alloc(8), handle = Alloc(4);
  const uint32_t ownerTable = Alloc(4 * 4), table = 0x1BF5AC;
  // Byte 12 is slot 3 of the owner's table. Its answer, 0x1234, must end up as the 16-bit word at
  // +184.
  memory::Store32(ownerTable + 12, 0x0FD300);
  memory::Store32(owner, ownerTable);
  // The constructor reaches the sound pack by two loads, owner + 608 to the record and the
  // record's first word to 0x5151, which the 0x53968 fake checks.
  memory::Store32(owner + 608, record);
  memory::Store32(record, 0x5151);
  memory::Store32(handle, 0x4321);
  // These go into the projectile's real table, not a made-up one, because the constructor stores
  // 0x1BF5AC in the object and then calls through it.
  PlantU32(table + 4, 0x0FD310);
  PlantU32(table + 20, 0x0FD320);
  PlantF32(0x1BF4E8, 1.75f);
  PlantF32(0x1B49C0, 0.4f);
  PlantF32(0x1BF518, 2.5f);
  PlantU32(0x1E43B8, 0x7742);
  // These three neighbouring floats must be copied as a vector to +192, checked at the end.
  PlantF32(0x2AFA3C, 0.5f);
  PlantF32(0x2AFA40, -1.5f);
  PlantF32(0x2AFA44, 3.25f);
  Power28ProjectileSpeed = 4.0f;
  Power28LiveProjectile = 0;
  // Fills the whole object with a nonzero pattern, so each zero found at the end must have been
  // written during construction and can't be left over from the allocation.
  for (uint32_t at = 0; at < 216; at += 4) memory::Store32(p + at, 0xCDCDCDCD);
  std::vector<std::string> calls;
  auto note = [&](const std::string& s) { calls.push_back(s); };
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t)>(
      0xE6DAE, [&](uint32_t o, float x, float y, float z, uint32_t base) {
        EXPECT_EQ(o, p);
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({7, 8, 9}));
        note("base " + std::to_string(base));
        // The base step has to leave the position behind, since the trail step later reads it back
        // through table slot 1 and builds its edges around (7, 8, 9).
        memory::Ref<math::Vec3f>(o + 100) = {x, y, z};
        return o;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FD300, [owner](uint32_t o) {
    EXPECT_EQ(o, owner);
    return 0x1234u;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x0FD310, [](uint32_t o) { return o + 100; });
  Fake<Thiscall, float(uint32_t)>(0x0FD320, [p](uint32_t o) {
    EXPECT_EQ(o, p);
    return 2.0f;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [&](uint32_t h, uint32_t t) {
    note("own " + std::to_string(h - p) + " " + std::to_string(t == owner));
    memory::Store32(h, t);
    return h;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2BDFB, [&](uint32_t h, uint32_t from) {
    EXPECT_EQ(from, handle);
    memory::Store32(h, memory::Load32(from));
    return h;
  });
  // Empties a handle by writing 0, replacing the fill pattern in the object.
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [&](uint32_t h) {
    memory::Store32(h, 0);
    return h;
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5D8CE, [&](uint32_t o, uint32_t at) {
    EXPECT_EQ(o, p);
    // The global must already point at the new projectile when its position is set, not only after
    // the constructor returns.
    EXPECT_EQ(Power28LiveProjectile, p);
    const math::Vec3f v = memory::Ref<math::Vec3f>(at);
    note("position " + std::to_string(int(v.x)) + std::to_string(int(v.y)) + std::to_string(int(v.z)));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [&](uint32_t, uint32_t w) { note("short4 " + std::to_string(w)); });
  Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [&](uint32_t o, float v) {
    // The float at +12 must be in place before this call is made; the same 1.75 is also passed as
    // the argument and logged.
    EXPECT_EQ(memory::Ref<float>(o + 12), 1.75f);
    note("word8 " + std::to_string(v));
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t load) {
    EXPECT_EQ(pack, 0x5151u);
    EXPECT_EQ(load, 1u);
    // The item number comes back raised by one, so the sound logged later is 0x7743 and not
    // 0x7742. This proves that the looked-up value is the one played.
    return item + 1;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t out) {
    math::Vec3f& d = memory::Ref<math::Vec3f>(v);
    // The input is the direction (0, 1, 0) times the speed 4. The fake normalises it in place as
    // well as into out, yet +128 must still hold (0, 4, 0) at the end, so the constructor has to
    // hand over a copy of its velocity.
    EXPECT_EQ(std::vector<float>({d.x, d.y, d.z}), std::vector<float>({0, 4, 0}));
    d = {0, 1, 0};
    memory::Ref<math::Vec3f>(out) = d;
    return out;
  });
  Fake<Cdecl, int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5EA1D, [&](uint32_t a, int32_t b, float s, uint32_t f, uint32_t r, uint32_t g, uint32_t bl, uint32_t al) {
        EXPECT_EQ(std::vector<uint32_t>({a, uint32_t(b), f, r, g, bl, al}),
                  std::vector<uint32_t>({3, 1000, 2, 200, 116, 53, 32}));
        EXPECT_EQ(s, 0.4f);
        note("trail");
        // This id must be stored at +156 and passed straight on to the trail step below.
        return 0x66;
      });
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
      0x610A2, [&](uint32_t trail, float ax, float ay, float, float bx, float by, float, float) {
        EXPECT_EQ(trail, 0x66u);
        // across (0, 1, 0) by 2 from (7, 8, 9)
        EXPECT_EQ(std::vector<float>({ax, ay, bx, by}), std::vector<float>({9, 8, 5, 8}));
        note("step");
      });
  Fake<Cdecl, void(uint32_t)>(0x5A845, [&](uint32_t o) { note("list " + std::to_string(o == p)); });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t sound, uint32_t emitter, float volume) {
    EXPECT_EQ(emitter, owner);
    EXPECT_EQ(volume, 1.0f);
    note("sound " + std::to_string(sound));
    // The sound's handle is used twice: it goes to the hold call and then to +180, where the
    // destructor looks for it.
    return 41;
  });
  Fake<Cdecl, void(int32_t)>(0x6B03D, [&](int32_t h) { note("hold " + std::to_string(h)); });
  // The arguments after p are the position (7, 8, 9), the direction (0, 1, 0), the word 0x2B that
  // goes to 0x5A186, the count 4 for +120, the damage 12.5 for +140, the owner, and the address of
  // the handle whose content is copied to +152.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, uint32_t, int32_t, float,
                                     uint32_t, uint32_t)>(kPower28ProjectileConstructAt, p, 7, 8, 9, 0, 1, 0, 0x2B, 4,
                                                          12.5f, owner, handle)),
            p);
  // The order carries dependencies: the position must exist before the trail step reads it, the
  // trail must be created before a step is added to it, and the sound must be started before its
  // handle can be held.
  EXPECT_EQ(calls, (std::vector<std::string>{"base 0", "own 124 1", "position 789", "short4 43", "word8 1.750000",
                                             "trail", "step", "list 1", "sound " + std::to_string(0x7742 + 1),
                                             "hold 41"}));
  EXPECT_EQ(memory::Load32(p), 0x1BF5ACu);
  EXPECT_EQ(Power28LiveProjectile, p);
  EXPECT_EQ(memory::Load32(p + 120), 4u);
  EXPECT_EQ(memory::Ref<float>(p + 140), 12.5f);
  EXPECT_EQ(memory::Load32(p + 144), 0x1BF6A1u);
  EXPECT_EQ(memory::Load32(p + 148), 0x1BF695u);
  EXPECT_EQ(memory::Load32(p + 152), 0x4321u);
  EXPECT_EQ(memory::Load32(p + 156), 0x66u);
  // Each of these words held 0xCDCDCDCD before the call, so a field the constructor forgot would
  // show up here with its offset.
  for (uint32_t at : {160u, 168u, 172u, 176u, 188u, 204u, 208u}) EXPECT_EQ(memory::Load32(p + at), 0u) << at;
  EXPECT_EQ(memory::Load8(p + 164), 0);
  EXPECT_EQ(memory::Load8(p + 165), 0);
  EXPECT_EQ(memory::Load32(p + 180), 41u);
  EXPECT_EQ(memory::Ref<int16_t>(p + 184), 0x1234);
  const math::Vec3f v = memory::Ref<math::Vec3f>(p + 128), rest = memory::Ref<math::Vec3f>(p + 192);
  EXPECT_EQ(std::vector<float>({v.x, v.y, v.z}), std::vector<float>({0, 4, 0}));
  EXPECT_EQ(std::vector<float>({rest.x, rest.y, rest.z}), std::vector<float>({0.5f, -1.5f, 3.25f}));
  // p belongs to this test only, so the global is cleared to keep later tests from seeing a
  // projectile in flight.
  Power28LiveProjectile = 0;
}

// Addresses that stand for virtual methods: each is written into a table slot in SetUp and given a
// Fake, so a call through the slot lands in a lambda.
constexpr uint32_t kP28TestPosition = 0x0FD000;
constexpr uint32_t kP28TestHeading = 0x0FD010;
constexpr uint32_t kP28TestRenderPart = 0x0FD020;
constexpr uint32_t kP28TestModel = 0x0FD030;
constexpr uint32_t kP28TestMode = 0x0FD040;
constexpr uint32_t kP28TestEnd = 0x0FD050;
constexpr uint32_t kP28Named00 = 0x1BD48C, kP28Named01 = 0x1BD484, kP28Named05 = 0x1BD4B4, kP28Named06 = 0x1BD4D0,
                   kP28Named11 = 0x1BD518;

// Runs the power from its descriptor through an instance's ticks. The projectile constructor is
// faked, so a throw appears as one line in log, with the mode change and the sound around it in
// the order they happened. Create must come before Tick, because it is the allocation during
// creation that sets instance.
class Power28UseTest : public testing_powers::PowersTest {
 protected:
  void SetUp() override {
    // The inherited setup goes first, as the lines below already use hero and Slot().
    PowersTest::SetUp();
    PlantString(0x1BF4BC, "boomerang");
    PlantU32(0x1BF560 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // Slot 1 of the instance's table is called when the power ends; the fake behind it records the
    // tick.
    PlantU32(0x1BF67C + 4 * 1, kP28TestEnd);
    PlantU32(0x1E43B4, 0x7741);
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BF65C, 0.01f);
    PlantF32(0x1BF6AC, 1000.0f);
    for (uint32_t at : {0x1B4A20u, 0x1BF4E8u, 0x1BF4F0u}) PlantF32(at, 1.5f);
    PlantU32(0x2AFD58, 1000);
    descriptor = kPower28Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower28ConstructAt, descriptor);
    // Four bytes, so the terminator is copied too. The name is the key under which the SetStat
    // calls below file their values.
    memory::CopyToGuest(descriptor + 784, "p28", 4);
    SetStat("p28", testing_powers::kEnergyCostStat, 2, 6.0f);
    SetStat("p28", testing_powers::kNamed16Stat, 2, 30.0f);
    SetStat("p28", kP28Named00, 2, 2.0f);
    // The stats are set for 2, the number that Create passes. They are recognisable later by their
    // values: 7.0 becomes the projectile speed, 0.3 the extra damage chance, and 3.9 is cut to a
    // count of 3.
    SetStat("p28", kP28Named01, 2, 7.0f);
    SetStat("p28", kP28Named05, 2, 3.9f);
    SetStat("p28", kP28Named06, 2, 4.0f);
    SetStat("p28", kP28Named11, 2, 0.3f);
    Slot().level = 1;
    std::vector<uint32_t> slots(48, 0);
    // Slots 1, 3 and 38 supply the hero's position address, heading and render part; the rest stay
    // 0 because these tests don't expect them to be called.
    slots[1] = kP28TestPosition, slots[3] = kP28TestHeading, slots[38] = kP28TestRenderPart;
    memory::Store32(hero, Table(slots));
    memory::Ref<math::Vec3f>(hero + 200) = {1, 2, 3};
    Fake<Thiscall, uint32_t(uint32_t)>(kP28TestPosition, [](uint32_t o) { return o + 200; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP28TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      // A quarter turn where 65536 is a full circle. With the sine and cosine fakes below it gives
      // the direction (0, 1).
      return 0x4000u;
    });
    const uint32_t part = Alloc(64);
    memory::Store32(part, Table({0, kP28TestModel, 0, 0, 0, 0, 0, 0, kP28TestMode}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP28TestRenderPart, [this, part](uint32_t o) {
      EXPECT_EQ(o, hero);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP28TestModel, [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP28TestMode, [this, part](uint32_t r, int32_t m) {
      EXPECT_EQ(r, part);
      log.push_back("mode " + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t)>(kP28TestEnd, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      ends.push_back(state::GameTick);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x7E6EC, [this](uint32_t o, uint32_t object) {
      EXPECT_EQ(o, hero);  // the instance attached to its hero
      EXPECT_EQ(object, instance);
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x883AA, [](uint32_t s, uint32_t o) { memory::Store32(s + 28, o); });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t o, uint32_t name, uint32_t second, int32_t, float, uint32_t flags, uint32_t) {
          // The throw animation of the hero, by its two names, with the flags 0x802.
          EXPECT_EQ(o, hero);
          EXPECT_EQ((std::vector<uint32_t>{name, second, flags}), (std::vector<uint32_t>{0x1BF4D4, 0x1BF4C4, 0x802}));
          // Read when the call is made, so a test can still set frames after SetUp, for example to
          // -1 for a missing animation.
          return frames;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t, float, float range, float, uint32_t, uint8_t turn, uint32_t,
                                     uint32_t selection, uint32_t) {
          EXPECT_EQ(range, 20.0f);
          EXPECT_EQ(turn, 0);
          // Finds nothing, so the power has to go on to its next kind of search. The list of
          // selections shows which were tried and in what order.
          searches.push_back(selection);
          return 0u;
        });
    Fake<Cdecl, int32_t()>(0x4A93B, [] { return -1; });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(node, 1);
          // The hand position where the throw starts; its x appears as 4.000000 in the
          // projectile's log line.
          memory::Ref<math::Vec3f>(out) = {4, 5, 6};
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, [](uint32_t h, uint32_t t) {
      memory::Store32(h, t);
      return h;
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [](uint32_t h, uint32_t o) { return memory::Load32(h) == o; });
    // The opposite of the fake above it: true when the handle does not refer to the object.
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x22BFB, [](uint32_t h, uint32_t o) { return memory::Load32(h) != o; });
    // Angles are 16-bit with 65536 to the turn; the mask wraps larger and negative values, so
    // 0x4000 gives a cosine of 0 and a sine of 1.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536); });
    // Records the angle but leaves the matrix alone, and the next fake passes its vector through
    // unchanged. The logged direction is therefore the plain heading, and the random turn is
    // checked through turns instead.
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x37578, [this](uint32_t m, int32_t a) {
      turns.push_back(a);
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t v) {
      memory::Ref<math::Vec3f>(out) = memory::Ref<math::Vec3f>(v);
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t, uint32_t out) { return out; });
    Fake<Thiscall, float(uint32_t)>(kInstanceRandomFloatAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance);
      // Draws are handed out in order, and at throws once the list is used up. One draw too many,
      // or a draw before a test has filled the list, therefore fails.
      return draws.at(drawn++);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      log.push_back("sound " + std::to_string(sound));
      return 1;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, uint32_t, int32_t, float, uint32_t,
                            uint32_t)>(kPower28ProjectileConstructAt,
                                       [this](uint32_t p, float px, float, float, float dx, float dy, float,
                                              uint32_t word, int32_t count, float damage, uint32_t owner,
                                              uint32_t handle) {
                                         EXPECT_EQ(owner, hero);
                                         // The projectile is handed the address of the instance's
                                         // handle at +56, not the object that handle refers to.
                                         EXPECT_EQ(handle, instance + 56);
                                         EXPECT_EQ(word, 0u);
                                         log.push_back("projectile " + std::to_string(px) + " " + std::to_string(dx) +
                                                       " " + std::to_string(dy) + " " + std::to_string(count) + " " +
                                                       std::to_string(damage));
                                         // The faked constructor must set this itself, since the
                                         // refusal of a second use depends on it.
                                         Power28LiveProjectile = p;
                                         return p;
                                       });
  }
  void Create() {
    // Stays installed after Create returns, so it also serves the projectile block allocated at
    // the throw. The size tells them apart: 216 is the projectile, and the 60-byte block is
    // remembered as instance.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      if (size == 216) return AllocFilled(size);
      EXPECT_EQ(size, 60u);
      return instance = Alloc(size);
    });
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower28CreateInstanceAt, descriptor, 2,
                                                                             hero, 0, 0);
  }
  void Tick(int32_t t) {
    // The clock has to move before the update, because the update and the end fake both work from
    // the current tick.
    state::GameTick = t;
    // The remaining arguments are filled with a junk pattern, so an update that relied on them
    // would not go unnoticed.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower28InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }

  uint32_t descriptor = 0, instance = 0;
  // Length reported for the throw animation. At 40 the power ends on tick 1040; at -1 it ends on
  // the first update.
  int32_t frames = 40;
  std::vector<float> draws;
  size_t drawn = 0;
  std::vector<uint32_t> searches;
  std::vector<int32_t> turns, ends;
  std::vector<std::string> log;
};

TEST_F(Power28UseTest, WithoutTargetTheProjectileFliesAlongTheTurnedHeading) {
  Power28LiveProjectile = 0;
  Create();
  // The search with 16 finds nothing, so it is followed by one with 2. Both come back empty and
  // the throw falls back on the heading.
  EXPECT_EQ(searches, (std::vector<uint32_t>{16, 2}));
  EXPECT_EQ(Power28ProjectileSpeed, 7.0f);
  EXPECT_EQ(Power28ExtraDamageChance, 0.3f);
  // Ticks 1001 to 1020 come before the release. draws is still empty here, so drawing a random
  // number too early would throw.
  for (int32_t t = 1001; t < 1021; ++t) Tick(t);
  EXPECT_TRUE(log.empty());
  // f = 0.5 x (1 + 0.25); the damage 30 + 4 x 0.5
  draws = {0.25f, 0.5f};
  Tick(1021);
  // The spread f is 0.625, which times the planted 1000 gives the 625 in this angle. It is
  // subtracted, giving -627 in total.
  EXPECT_EQ(turns, (std::vector<int32_t>{-2 - 625}));
  // The mode changes before the projectile is made, and the sound follows. The projectile line
  // reads x 4, direction (0, 1), the count 3 cut from 3.9, and the damage 32.
  EXPECT_EQ(log, (std::vector<std::string>{"mode 1", "projectile 4.000000 0.000000 1.000000 3 32.000000",
                                           "sound " + std::to_string(0x7741)}));
  // a second use while it flies is refused
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kPower28CanActivateAt, descriptor, hero, 2)), 0);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kIsPower28ProjectileActiveAt)), 1u);
  Tick(1039);
  EXPECT_TRUE(ends.empty());
  // The end belongs to tick 1040 and not 1039, even though the projectile is still flying; the
  // throw and the flight finish independently.
  Tick(1040);
  EXPECT_EQ(ends, (std::vector<int32_t>{1040}));
  Power28LiveProjectile = 0;
}

TEST_F(Power28UseTest, AMissingThrowAnimationStillEndsThePower) {
  // Set before Create, so that -1 is the answer whenever the animation is asked for.
  frames = -1;
  Create();
  Tick(1001);
  // With no animation length to wait for, the first update must end the power, or it would never
  // finish.
  EXPECT_EQ(ends, (std::vector<int32_t>{1001}));
}


// A flying projectile far from its owner's hand, with no target, its owner's model and the
// world around it faked.
class Power28FlightTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Most of these only need to be present, but 12.0 and 30.0 can be seen again as the search
    // radii on the way out and on the way home.
    for (auto [at, v] : std::vector<std::pair<uint32_t, float>>{
             {0x1BF514, 0.5f}, {0x1BF500, 2.0f}, {0x1BF504, 1.0f}, {0x1B49E8, 30.0f}, {0x1BF50C, 12.0f},
             {0x1B5928, 4.0f}, {0x1BF4F4, 0.25f}, {0x1B49BC, 0.9f}, {0x1BF4FC, 0.5f}, {0x1B4948, 1.0f},
             {0x1BF518, 1.0f}, {0x1BF65C, 0.01f}})
      PlantF32(at, v);
    PlantU32(0x1E43BC, 0x7743);
    p = Alloc(216), owner = Alloc(2048);
    const uint32_t part = Alloc(16), record = Alloc(8);
    memory::Store32(owner + 608, record);
    memory::Store32(record, 0x5151);
    {
      std::vector<uint32_t> slots(39, 0);
      slots[1] = 0x0FD400, slots[3] = 0x0FD401, slots[38] = 0x0FD402;
      memory::Store32(owner, Table(slots));
    }
    memory::Store32(part, Table({0, 0x0FD403, 0, 0, 0, 0, 0, 0, 0x0FD404}));
    memory::Ref<math::Vec3f>(owner + 200) = {0, 0, 0};
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD400, [](uint32_t o) { return o + 200; });
    // The owner's heading and render part, and the part's model and mode, each asked of its object.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD401, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD402, [this, part](uint32_t o) {
      EXPECT_EQ(o, owner);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD403, [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6600u;
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x0FD404, [this, part](uint32_t r, int32_t m) {
      EXPECT_EQ(r, part);
      Note("mode " + std::to_string(m));
    });
    const uint32_t table = 0x1BF5AC;
    // Slot 0 places the projectile, 1 gives the address of its position, 2 sets its heading, 3
    // reads it and 5 gives the sideways distance for the trail.
    PlantU32(table + 0, 0x0FD410), PlantU32(table + 4, 0x0FD411), PlantU32(table + 8, 0x0FD412);
    PlantU32(table + 12, 0x0FD413), PlantU32(table + 20, 0x0FD414);
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x0FD410, [this](uint32_t o, uint32_t at) {
      memory::Ref<math::Vec3f>(o + 100) = memory::Ref<math::Vec3f>(at);
      // Logs moves made through the table only. Ordinary flight goes through 0xE69D3 and leaves no
      // line, so "place" marks the projectile being put in the hand.
      Note("place " + std::to_string(int(memory::Ref<math::Vec3f>(at).x)));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD411, [](uint32_t o) { return o + 100; });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x0FD412, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, p);
      heading = h;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0FD413, [this](uint32_t o) {
      EXPECT_EQ(o, p);
      // The stored heading is cut to 16 bits and sign-extended, so constant spinning wraps around
      // instead of growing without limit.
      return uint32_t(int16_t(heading));
    });
    Fake<Thiscall, float(uint32_t)>(0x0FD414, [this](uint32_t o) {
      EXPECT_EQ(o, p);
      return 1.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x61EF6, [](uint32_t h, uint32_t o) { return memory::Load32(h) == o; });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      EXPECT_TRUE(o == owner || o == memory::Load32(p + 152)) << "the state of the owner or the target";
      return uint64_t(0x80000000u);
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Note("retire " + std::to_string(o == p)); });
    Fake<Cdecl, int32_t()>(0x4A93B, [] { return -1; });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(node, 9);
          // The owner's hand, 450 units from the projectile's start at x = 400, so that it doesn't
          // come within reach by chance.
          memory::Ref<math::Vec3f>(out) = {-50, 0, 0};
        });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f d = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      // A zero vector is left as it is, which avoids a division by zero.
      if (l > 0) d = {float(d.x / l), float(d.y / l), float(d.z / l)};
      memory::Ref<math::Vec3f>(out) = d;
      return out;
    });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t trail, float, float, float, float, float, float, float weight) {
          EXPECT_EQ(trail, memory::Load32(p + 156));
          EXPECT_EQ(weight, 1.0f);
        });
    // The launch heading's cosine and sine (the launch heading is 0 here).
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      EXPECT_EQ(a, int16_t(memory::Load16(p + 184)));
      return 1.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      EXPECT_EQ(a, int16_t(memory::Load16(p + 184)));
      return 0.0;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      Note("sound " + std::to_string(sound));
      return 1;
    });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Note("stop " + std::to_string(h)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, uint8_t)>(
        0x9BE43, [this](uint32_t, uint32_t, uint32_t v, float x, float x2, uint8_t flag) {
          // The search gets the address of the velocity inside the object, and the same radius
          // twice. The radius and flag are stored as a pair, which shows whether the projectile is
          // on its way out or home.
          EXPECT_EQ(v, p + 128);
          EXPECT_EQ(x, x2);
          searches.push_back({x, flag});
          return 0u;
        });
    Fake<Cdecl, double(float, float)>(0x1436F, [](float a, float b) { return std::pow(double(a), double(b)); });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0xE69D3, [this](uint32_t o, float dx, float dy, float dz, uint32_t, uint32_t, uint32_t) {
          math::Vec3f& at = memory::Ref<math::Vec3f>(o + 100);
          at = {at.x + dx, at.y + dy, at.z + dz};
          // Moves the projectile by the full step, then takes the next prepared contact result off
          // the list. An empty list means no contact.
          return floor.empty() ? 0u : [this] { const uint32_t r = floor.front(); floor.erase(floor.begin()); return r; }();
        });
    // The projectile's own generator: the next value of each list, the last one kept.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, p);
      return Next(floats);
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, p);
      return int32_t(Next(words));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, p);
      memory::Ref<math::Vec3f>(out) = Next(points);
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      Note("emit " + std::to_string(def));
    });
    // The projectile is built by hand, without its constructor. It has a count of 2, holds sound
    // 9, hence the later "stop 9", and moves along x away from the hand.
    memory::Store32(p, table);
    memory::Store32(p + 124, owner);
    memory::Store32(p + 120, 2);
    memory::Store32(p + 180, 9);
    memory::Ref<math::Vec3f>(p + 100) = {400, 0, 0};
    memory::Ref<math::Vec3f>(p + 128) = {1, 0, 0};
  }
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(uint32_t(4 * slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) memory::Store32(t + uint32_t(4 * i), slots[i]);
    return t;
  }
  // The update number goes in front of each entry, so the expected lists check when something
  // happens as well as in which order.
  void Note(const std::string& s) { log.push_back(std::to_string(updates) + " " + s); }
  template <class T>
  static T Next(std::vector<T>& values) {
    const T v = values.front();
    if (values.size() > 1) values.erase(values.begin());
    return v;
  }
  void Run(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      // Counted up before the call, so the first update runs as number 1 at tick 5001.
      ++updates;
      state::GameTick = 5000 + updates;
      Call<Thiscall, void(uint32_t)>(kPower28ProjectileUpdateAt, p);
    }
  }

  uint32_t p = 0, owner = 0;
  int32_t updates = 0, heading = 0;
  std::vector<uint32_t> floor;
  std::vector<double> floats{0.75};
  std::vector<uint32_t> words{0x1235};
  std::vector<math::Vec3f> points{{0.5f, 0.25f, 0.125f}};
  std::vector<std::pair<float, uint32_t>> searches;
  std::vector<std::string> log;
};

TEST_F(Power28FlightTest, WithoutTargetsItTurnsHomeAfter90UpdatesAndIsCaughtWhereItIsAfter180) {
  Run(90);
  EXPECT_EQ(memory::Load8(p + 164), 0);
  // On the way out the search uses radius 12 and flag 0.
  EXPECT_EQ(searches.back(), (std::pair<float, uint32_t>{12.0f, 0}));
  Run(1);
  // Update 91 is the first one homeward: the byte at +164 turns to 1 and the search widens to
  // radius 30 with flag 1.
  EXPECT_EQ(memory::Load8(p + 164), 1);
  EXPECT_EQ(searches.back(), (std::pair<float, uint32_t>{30.0f, 1}));
  EXPECT_TRUE(log.empty());
  Run(90);
  // No "place" entry appears: after 90 homeward updates the projectile is caught where it is,
  // without reaching the hand.
  EXPECT_EQ(log, (std::vector<std::string>{"181 sound " + std::to_string(0x7743), "181 stop 9"}));
  // The retirement is set three ticks ahead, at 5184, which is the tick of update 184 below.
  EXPECT_EQ(memory::Load32(p + 188), uint32_t(5000 + 181 + 3));
  // -1 marks the sound as released, so the destructor won't stop it a second time.
  EXPECT_EQ(int32_t(memory::Load32(p + 180)), -1);
  Run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"181 sound " + std::to_string(0x7743), "181 stop 9", "184 mode 0",
                                           "184 retire 1"}));
  // Update 184 retires the projectile and no longer spins it, hence 183 steps: 823500, which is
  // -28468 in 16 bits.
  EXPECT_EQ(int16_t(heading), int16_t(183 * 4500));  // spun 4500 a flying update
}

TEST_F(Power28FlightTest, MoreThan20FloorContactsInARowPutItInTheHandForTheNextUpdate) {
  // 20 contacts, one clear update, then 21 contacts. The first run stops right at the limit, and
  // only the second goes past it.
  floor.assign(20, 1);
  floor.push_back(0);
  floor.insert(floor.end(), 21, 1);
  Run(41);
  // The clear update reset the counter. Without that, 40 contacts would have been counted and the
  // projectile would be in the hand already.
  EXPECT_EQ(memory::Load32(p + 208), 20u);
  for (const std::string& s : log) EXPECT_EQ(s.substr(s.find(' ')), " emit " + std::to_string(0x44D678)) << s;
  // 1 + (0x1235 & 1) hit sparks per contact; none for the clear update
  EXPECT_EQ(log.size(), 40u * 2);
  log.clear();
  Run(1);
  EXPECT_EQ(log, (std::vector<std::string>{"42 place -50", "42 emit " + std::to_string(0x44D678),
                                           "42 emit " + std::to_string(0x44D678)}));
  // The homeward counter jumps to its limit of 180, so the next update counts as the catch.
  EXPECT_EQ(memory::Load32(p + 168), 180u);
  log.clear();
  Run(1);
  // Once it is in the hand, it is placed there again on each update until it retires, so it
  // follows the hand; update 46 is again three after the catch.
  EXPECT_EQ(log, (std::vector<std::string>{"43 sound " + std::to_string(0x7743), "43 stop 9", "43 place -50"}));
  log.clear();
  Run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"44 place -50", "45 place -50", "46 mode 0", "46 retire 1"}));
}

TEST_F(Power28FlightTest, TouchingItsTargetMarksStrikesAndDropsIt) {
  const uint32_t target = Alloc(16), other = Alloc(16);
  // The handle at +152 names the projectile's current target. A contact counts only if it is with
  // this object.
  memory::Store32(p + 152, target);
  memory::Ref<float>(p + 140) = 12.5f;
  Power28ExtraDamageChance = 0.5f;
  state::GameTick = 7000;
  std::vector<std::string> sprites;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, float, float, float, int32_t, float, float, float, float, uint32_t, uint32_t,
                      uint32_t)>(0x33AE2, [&](uint32_t o, uint32_t item, float x, float y, float z, int32_t phase,
                                             float scale, float a, float b, float f, uint32_t w, uint32_t ca,
                                             uint32_t cb) {
    EXPECT_EQ(o, target);
    EXPECT_EQ(item, 0x1BF668u);
    EXPECT_EQ(std::vector<float>({scale, a, b, f}), std::vector<float>({1.0f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(std::vector<uint32_t>({w, ca, cb}), std::vector<uint32_t>({0x7FFF, 0x20C8C8C8, 0x10FFFFFF}));
    sprites.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                      std::to_string(phase));
    return uint8_t(1);
  });
  Fake<Cdecl, bool(uint32_t, uint32_t)>(0x8F5D3, [](uint32_t o, uint32_t h) { return memory::Load32(h) == o; });
  // The owner's roll and proc, both by the power's name; the proc on the target.
  std::vector<std::string> powerCalls;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x71E94, [&](uint32_t o, uint32_t name) {
    powerCalls.push_back("roll " + std::to_string(o == owner) + " " + std::to_string(name));
    return uint8_t(0);
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [&](uint32_t t, uint32_t o, uint32_t name) {
    powerCalls.push_back("proc " + std::to_string(t == target) + " " + std::to_string(o == owner) + " " +
                         std::to_string(name));
  });
  // Each sprite's phase and offset from its own draws: words 0x1235, 0x1236, 0x1237; the second
  // and third sprites' points and fractions in turn; the damage's chance drawn last.
  words = {0x1235, 0x1236, 0x1237};
  points = {{0.5f, 0.25f, 0.125f}, {0.25f, -0.5f, 0.75f}};
  floats = {0.75, 0.5, 0.875};
  std::vector<std::string> blows;
  Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [&](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                   uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
        EXPECT_EQ(a, owner);
        blows.push_back(std::to_string(t == target) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " +
                        std::to_string(kind));
      });
  auto touch = [&](uint32_t kind, uint32_t o) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kPower28ProjectileOnContactAt, p, kind, o);
  };
  // A contact of kind 1, and a kind 2 contact with an object other than the target, must both
  // leave the target handle and the effects untouched.
  touch(1, 0);
  touch(2, other);
  EXPECT_TRUE(sprites.empty() && blows.empty());
  EXPECT_EQ(memory::Load32(p + 152), target);
  touch(2, target);
  // the second at the position + (0.5, 0.25, 0.125) x 0.25 x 0.75, the third + (0.25, -0.5,
  // 0.75) x 0.25 x 0.5; phases 0x1235, 0x1236 and 0x1237 mod 30
  EXPECT_EQ(sprites, (std::vector<std::string>{"400.000000 0.000000 0.000000 11", "400.093750 0.046875 0.023438 12",
                                               "400.031250 -0.062500 0.093750 13"}));
  // Both bounds are the 12.5 stored at +140. The last draw, 0.875, is above the chance of 0.5 and
  // the roll is 0, so the kind stays 0x8000480.
  EXPECT_EQ(blows, (std::vector<std::string>{"1 12.500000 12.500000 " + std::to_string(0x8000480)}));
  EXPECT_EQ(powerCalls, (std::vector<std::string>{"roll 1 " + std::to_string(0x1BF4BC),
                                                  "proc 1 1 " + std::to_string(0x1BF4BC)}));
  // The strike lets go of the target, records the tick at +172 and sets the byte at +165.
  EXPECT_EQ(memory::Load32(p + 152), 0u);
  EXPECT_EQ(memory::Load32(p + 172), 7000u);
  EXPECT_EQ(memory::Load8(p + 165), 1);
}

TEST_F(Power28FlightTest, ItDrawsItsModelScaledOrASpriteWithoutOne) {
  PlantF32(0x1BF520, 3.0f);
  PlantF32(0x1B49F0, 0.75f);
  PlantF32(0x1B58F4, 6.5f);
  PlantU32(0x2C2FD8, 0xABCD);
  memory::Ref<math::Vec3f>(p + 100) = {4, 5, 6};
  int32_t option = -1;
  // Takes over from the fixture's fixed -1, so the test can switch the option to 11 between draws.
  Fake<Cdecl, int32_t()>(0x4A93B, [&] { return option; });
  std::vector<std::string> calls;
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&](uint32_t o, uint32_t m) {
    EXPECT_EQ(o, p);
    // The twelve words of the matrix must be zero when it is handed over. Its address is kept to
    // show that the same matrix is then scaled and passed to the model.
    for (uint32_t i = 0; i < 48; i += 4) EXPECT_EQ(memory::Load32(m + i), 0u) << i;
    matrix = m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [&](uint32_t m, float f) {
    EXPECT_EQ(m, matrix);
    calls.push_back("scale " + std::to_string(f));
    return m;
  });
  Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t)>(0x606D9, [&](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                          uint32_t b, uint32_t al, uint32_t w, uint32_t angle, uint32_t last) {
    EXPECT_EQ(std::vector<float>({x, y, z, a, size}), std::vector<float>({4, 5, 6, 0.75f, 6.5f}));
    EXPECT_EQ(std::vector<uint32_t>({r, g, b, al, w, angle, last}),
              std::vector<uint32_t>({160, 170, 200, 32, 0xABCD, 0, 0}));
    calls.push_back("sprite");
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                   uint32_t pose, uint32_t lo, uint32_t hi) {
        EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({4, 5, 6}));
        EXPECT_EQ(std::vector<uint32_t>({model, second, mode, m == matrix, pose, lo, hi}),
                  std::vector<uint32_t>({0x61, 0x62, 1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
        calls.push_back("model");
        return 0u;
      });
  auto draw = [&] { Call<Thiscall, void(uint32_t)>(kPower28ProjectileDrawAt, p); };
  // With no model at +144 the sprite is drawn instead. The constructor normally fills this field
  // and the second one at +148.
  memory::Store32(p + 144, 0);
  draw();
  memory::Store32(p + 144, 0x61);
  memory::Store32(p + 148, 0x62);
  draw();
  option = 11;
  draw();
  // The scale is applied before the choice between sprite and model, so it appears in the sprite
  // case too. Option 11 brings it down from the planted 3.0 to 1.0.
  EXPECT_EQ(calls, (std::vector<std::string>{"scale 3.000000", "sprite", "scale 3.000000", "model",
                                             "scale 1.000000", "model"}));
}

}  // namespace
}  // namespace powers
