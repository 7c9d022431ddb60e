/*
 * Drives the swinging-beam power through its guest entry addresses, with the engine around it
 * replaced by fakes, and checks the state it leaves in guest memory. The fixture plants the
 * constants, stats and method tables the power reads; its fakes either record a call in a list
 * such as log, damage, pushed, ended or draws, or write a field of a test object. A test creates
 * the power, steps it with Update and compares those records. Timing rests on the planted numbers:
 * ten updates of wind-up and eight of reach, so the nineteenth is the first of the swing. Create
 * has to come before P(), Update, Destroy or Contact, because it sets the instance address.
 */
#include "title/powers/power26.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/core/game_object.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace powers {
namespace {

using namespace testing_powers;

// These are method addresses for the test objects: SetUp writes them into method tables and
// registers a fake at each one, so a virtual call by the power lands in a lambda. They must stay
// distinct, or two methods would share one fake.
constexpr uint32_t kP26TestPosition = 0x0FA000;
constexpr uint32_t kP26TestSetHeading = 0x0FA010;
constexpr uint32_t kP26TestHeading = 0x0FA020;
constexpr uint32_t kP26TestRadius = 0x0FA030;
constexpr uint32_t kP26TestHeight = 0x0FA040;
constexpr uint32_t kP26TestHeightScale = 0x0FA050;
constexpr uint32_t kP26TestMotion = 0x0FA060;
constexpr uint32_t kP26TestAiHolder = 0x0FA070;
constexpr uint32_t kP26TestRenderPart = 0x0FA080;
constexpr uint32_t kP26TestContactObject = 0x0FA090;
constexpr uint32_t kP26TestList = 0x0FA0A0;
constexpr uint32_t kP26TestFind = 0x0FA0B0;
constexpr uint32_t kP26TestEnd = 0x0FA0C0;
constexpr uint32_t kP26TestModel = 0x0FA0D0;
constexpr uint32_t kP26TestSetVelocity = 0x0FA0E0;
constexpr uint32_t kP26TestVelocity = 0x0FA0F0;
constexpr uint32_t kP26TestSetFlags = 0x0FA100;
constexpr uint32_t kP26TestFlags = 0x0FA110;
constexpr uint32_t kP26TestAi = 0x0FA120;
constexpr uint32_t kP26TestAiSet = 0x0FA130;
constexpr uint32_t kP26TestAiClear = 0x0FA140;
constexpr uint32_t kP26TestSetContact = 0x0FA150;
// Stat keys, given by guest address. SetUp sets them to 2, 10 and 0.5, and the first two yield the
// beam rate of 30 that the construction test finds in the log.
constexpr uint32_t kP26Named00 = 0x1BD48C, kP26Named01 = 0x1BD484, kP26Named11 = 0x1BD518;
// Offsets of the members of a test object.
constexpr uint32_t kMotion = 300, kVelocity = 316, kFlags = 332, kAiHolder = 350, kAi = 360, kContact = 380;

class Power26Test : public PowersTest {
 protected:
  // The planted constants and stats must be in place before Create, because construction already
  // derives values from them: the wind-up length 10, the beam rate 30 and the two static damage
  // figures.
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB50C, "swingbeam");
    PlantString(0x1BF25C, "Swing Beam");
    PlantString(0x1BF26C, "the swing");
    PlantU32(0x1BF238 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    // Slot 1 of the instance's method table is how the power ends itself. Here it leads to a fake
    // that only records the address, so the instance's memory can still be read after an ending.
    PlantU32(0x1BF27C + 4 * 1, kP26TestEnd);
    // Six consecutive ids, so a log entry shows which table entry was used: 0x7710 is the wind-up
    // clip, 0x7711 the clip pushed in the reach, 0x7714 the sound at construction and 0x7715 the
    // sound at the seizing.
    for (uint32_t i = 0; i < 6; ++i) PlantU32(0x1E42AC + 4 * i, 0x7710 + i);
    PlantU32(0x1E376C, 0xFF00AA55);
    PlantF32(0x1B49C0, 0.2f);
    PlantF32(0x1B49DC, 0.5f);   // wind-up 20 x 0.5 = 10; seizing at (int)(8 x 0.5 + 0.5) = 4
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BF1C4, 0.75f);
    PlantF32(0x1B9CA8, 0.25f);
    PlantF32(0x1B4994, 10.0f);
    PlantF32(0x1BF1CC, 4.5f);
    PlantF32(0x1BF1EC, 1.5f);
    PlantF32(0x1BF1F0, 2.5f);
    PlantF32(0x1BF1F8, 3.5f);
    PlantF32(0x1BF1C8, 7.5f);
    PlantF32(0x1B4978, 8.5f);
    PlantF32(0x1B4A20, 9.5f);
    PlantF32(0x1B4948, 0.25f);
    PlantF32(0x1BD204, 3.0f);   // turn speed from 30
    PlantF32(0x1BBD94, 3.5f);   // up to 35
    PlantF32(0x1B4A24, 0.2f);
    PlantF32(0x1B4788, 1.0f);
    PlantF32(0x1B4A30, 100.0f);
    PlantF32(0x1B49D0, 0.75f);
    PlantF32(0x1B4B3C, 2.0f);
    PlantF32(0x1B671C, 1.25f);
    PlantF32(0x1B4FF8, 5.0f);
    PlantF32(0x1B5930, 4.0f);
    PlantF32(0x1B4A54, 6.0f);
    PlantF32(0x1B47FC, 1.0f);

    descriptor = kPower26Descriptor;
    Call<Thiscall, uint32_t(uint32_t)>(kPower26ConstructAt, descriptor);
    // Four bytes, so the terminating zero is copied too. The stats below are filed under this same
    // name, and the bonus roll's fake checks that the power passes it as its table.
    memory::CopyToGuest(descriptor + 784, "p26", 4);
    memory::Store8(descriptor + 850, 3);  // the table's hero index, as loading the stats copies it
    SetStat("p26", kEnergyCostStat, 2, 6.0f);
    SetStat("p26", kNamed16Stat, 2, 120.0f);  // 2 a tick to the seized target
    SetStat("p26", kValueBStat, 2, 60.0f);    // 1 a tick to what it touches
    SetStat("p26", kP26Named00, 2, 2.0f);     // beam rate (1 + 2) x 10
    SetStat("p26", kP26Named01, 2, 10.0f);
    SetStat("p26", kP26Named11, 2, 0.5f);
    Slot().level = 1;
    // The touch damage's chance of its bonus, rolled on the power's table at the level: it fails.
    Fake<Cdecl, uint8_t(uint8_t, uint32_t, uint32_t, uint32_t)>(
        0x70FEC, [](uint8_t heroIndex, uint32_t table, uint32_t stat, uint32_t key) {
          EXPECT_EQ(heroIndex, 3);
          EXPECT_EQ(memory::ReadGuestCString(table, 20), "p26");
          EXPECT_EQ(stat, kValueBStat);
          EXPECT_EQ(memory::ReadGuestCString(key, 20), "level2");
          return uint8_t(0);
        });

    std::vector<uint32_t> slots(48, 0);
    // The index is the method's slot, so its byte offset in the table is four times that: slot 41
    // lies at +164. A slot the power starts to call needs an entry here as well as a fake.
    slots[1] = kP26TestPosition, slots[2] = kP26TestSetHeading, slots[3] = kP26TestHeading, slots[5] = kP26TestRadius,
    slots[7] = kP26TestHeight, slots[15] = kP26TestHeightScale, slots[34] = kP26TestMotion,
    slots[35] = kP26TestAiHolder, slots[38] = kP26TestRenderPart, slots[39] = kP26TestContactObject,
    slots[41] = kP26TestList;
    objectTable = Table(slots);
    memory::Store32(hero, objectTable);
    Dress(hero, {0, 0, 10});
    // An empty target handle resolves to the null object, and the power calls methods on it as on
    // any other. Without this table those calls would have no fakes to land in.
    memory::Store32(core::kNullGameObject, objectTable);
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestPosition, [](uint32_t o) { return o + 200; });
    // The heading is kept as a signed 16-bit value and handed back zero-extended: 0x9000 is stored
    // as -28672 and read as 0x9000. Asking for the heading of anything but the hero fails the
    // test.
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestHeading, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return uint32_t(uint16_t(heading));
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kP26TestSetHeading, [this](uint32_t o, int32_t h) {
      EXPECT_EQ(o, hero);
      heading = int16_t(h);
    });
    // The two radii differ so that the log tells whom the power measured: with the factor 0.5 a
    // target gives a kind4 rate of 4, the null object 3.
    Fake<Thiscall, float(uint32_t)>(kP26TestRadius, [](uint32_t o) { return o == core::kNullGameObject ? 6.0f : 8.0f; });
    // A target's centre height: only targets are asked.
    Fake<Thiscall, float(uint32_t)>(kP26TestHeight, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 4.0f;
    });
    Fake<Thiscall, float(uint32_t)>(kP26TestHeightScale, [this](uint32_t o) {
      EXPECT_NE(o, hero);
      return 3.0f;
    });
    // Members live inside the object's own memory at fixed offsets, so a fake that receives only a
    // member pointer can get back to the object by subtracting the offset, as the velocity, flag
    // and AI fakes do.
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestMotion, [](uint32_t o) { return o + kMotion; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestAiHolder, [](uint32_t o) { return o + kAiHolder; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestContactObject, [](uint32_t o) { return o + kContact; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestAi, [](uint32_t h) { return h - kAiHolder + kAi; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP26TestAiSet, [this](uint32_t ai, uint32_t o, uint32_t f) {
      EXPECT_EQ(ai, o + kAi);
      log.push_back("ai set " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP26TestAiClear, [this](uint32_t ai, uint32_t o, uint32_t f) {
      EXPECT_EQ(ai, o + kAi);
      log.push_back("ai clear " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP26TestSetContact, [](uint32_t k, uint32_t callback) {
      memory::Store32(k + 4, callback);
    });
    // One entry goes into pushed for each velocity that is set, so counting an object's entries
    // tells how often it was pushed. The vector is copied into the object, where tests read it at
    // kVelocity.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kP26TestSetVelocity, [this](uint32_t m, uint32_t o, uint32_t v) {
      EXPECT_EQ(m, o + kMotion);
      memory::Ref<math::Vec3f>(o + kVelocity) = memory::Ref<math::Vec3f>(v);
      pushed.push_back(o);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestVelocity, [](uint32_t m) { return m - kMotion + kVelocity; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP26TestSetFlags, [](uint32_t m, uint32_t f) {
      memory::Store32(m - kMotion + kFlags, f);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestFlags, [](uint32_t m) { return memory::Load32(m - kMotion + kFlags); });
    renderPart = Alloc(8);
    memory::Store32(renderPart, Table({0, kP26TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestRenderPart, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return renderPart;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestModel, [this](uint32_t r) {
      EXPECT_EQ(r, renderPart);
      return 0x6600u;
    });
    componentList = Alloc(8);
    memory::Store32(componentList, Table({0, 0, kP26TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP26TestList, [this](uint32_t o) { return o == hero ? componentList : targetList; });
    targetList = Alloc(8);
    memory::Store32(targetList, Table({0, 0, kP26TestFind}));
    // The hero has its own component map, and other objects share targetComponents. A type that is
    // not in the map gives 0, the answer for a missing component, so by default a target has none.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP26TestFind, [this](uint32_t list, uint32_t type) {
      const auto& m = list == componentList ? components : targetComponents;
      const auto it = m.find(type);
      return it == m.end() ? 0u : it->second;
    });
    Fake<Thiscall, void(uint32_t)>(kP26TestEnd, [this](uint32_t o) { ended.push_back(o); });

    FakeActivation(instance);
    Fake<Thiscall, uint32_t(uint32_t)>(0x10476F, [](uint32_t s) { return memory::Load32(s + 28); });
    FakeOwnerRelease();
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t s) {
      EXPECT_EQ(s, hero + kHeroPowerUseState);
      return uint8_t(released ? 1 : 0);
    });

    ownBeam = Alloc(kPowerBeamSize);
    memory::Store32(ownBeam, 40);
    Hero().powerBeam = ownBeam;

    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t, uint32_t clip, float, float, uint32_t flags) {
          log.push_back("play " + std::to_string(clip) + " " + std::to_string(flags));
          return 1u;
        });
    // The entry includes the phase's update count, which pins the moment of the push. P() is valid
    // here because Create has set the instance before the power runs.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t clip, float,
                                                                              uint32_t flags) {
      log.push_back("push " + std::to_string(clip) + " " + std::to_string(flags) + " at " + std::to_string(P().count));
      return 1u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [](uint32_t clip) {
      EXPECT_EQ(clip, 0x7710u) << "the wind-up's length";
      return 20.0f;
    });
    // Each sound gets the handle 77. The construction test still finds heldSound at -1 after a
    // sound has been played, so 77 in that field means the seizing has stored its own.
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t, float) {
      log.push_back("sound " + std::to_string(sound));
      return 77;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { log.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { log.push_back("stop " + std::to_string(h)); });
    // The range search finds nothing, so a target can come only from the list at hero + 432. A
    // test that wants a seizure has to fill that list before the wind-up is over.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t)>(
        kFindTargetInRangeAt, [this](uint32_t o, float, float b, float, uint32_t, uint8_t turn, uint32_t, uint32_t f,
                                     uint32_t g) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(b, 30.0f);
          EXPECT_EQ(turn, 1);
          EXPECT_EQ(f, 16u);
          EXPECT_EQ(g, 1u);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [](uint32_t mask) { EXPECT_EQ(memory::Load32(mask + 4) & 0x20u, 0x20u); });
    Fake<Cdecl, void()>(0x59128, [] {});
    // The query's radius must equal the holding distance. The chain is built anew from onCircle at
    // each call, so a test can change the list between updates.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t)>(0xE5AB8, [this](float, float, float, uint32_t, float radius, float, uint32_t, uint32_t,
                                                uint32_t out, uint32_t, float, uint32_t) {
      EXPECT_EQ(radius, P().holdDistance);
      memory::Store32(out, Chain(onCircle));
    });
    // The cursor's word at +4 points at the current node. Beginning loads the list's head into it
    // and advancing follows the node's first word, which is why Chain puts the link at +0. The
    // address is remembered so that the closing call can be checked against the cursor last begun.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5293A, [this](uint32_t k, uint32_t list,
                                                                                    uint32_t, uint32_t) {
      cursor = k;
      memory::Store32(k + 4, memory::Load32(list));
      return 0u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x529B5, [](uint32_t k) {
      memory::Store32(k + 4, memory::Load32(memory::Load32(k + 4)));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x5299D, [this](uint32_t k) { EXPECT_EQ(k, cursor) << "the cursor begun"; });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [](uint32_t head) { memory::Store32(head, 0); });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {2, 0, 5};
        });
    // The matrix is twelve floats: nine for the rotation, zeroed here, then the translation at
    // byte 36. Its x is the node number, so a position taken from it shows which node was asked
    // for.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t node) {
      for (uint32_t i = 0; i < 9; ++i) memory::StoreF32(m + 4 * i, 0.0f);
      memory::Ref<math::Vec3f>(m + 36) = {float(node), 1.0f, 2.0f};
      return m;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      masks[o] = uint64_t(high) << 32 | low;
    });
    // Only the z part of the move is applied; x and y go to the log alone. A target therefore
    // keeps its horizontal place while it is swung, and a test can rely on the position it chose.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          memory::Ref<math::Vec3f>(o + 200).z += memory::Ref<math::Vec3f>(d).z;
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          log.push_back(std::string("lift ") + (o == target ? "target " : "other ") + std::to_string(v.x) + " " +
                        std::to_string(v.y) + " " + std::to_string(v.z));
          return 0u;
        });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y);
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    });
    // A full turn is 65536 units. The argument is recorded before it is reduced, so tests compare
    // the exact angle the power computed, even one above 0xFFFF, while the result is that of the
    // wrapped angle.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosines.push_back(a);
      return std::cos((a & 0xFFFF) * 6.283185307179586 / 65536);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sines.push_back(a);
      return std::sin((a & 0xFFFF) * 6.283185307179586 / 65536);
    });
    // The vector is normalised in place and also copied to the output. A zero vector stays as it
    // is, which avoids a division by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    pad = Alloc(32);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    // The stick's angle is fixed at 0x5000 whatever the stick says, but the inputs must be the
    // pad's two floats at +24 and +28. Only the length of the stick's deflection then varies
    // between tests.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float a, float b) {
      EXPECT_EQ(a, memory::LoadF32(pad + 24));
      EXPECT_EQ(b, memory::LoadF32(pad + 28));
      return 0x5000;
    });
    Fake<Cdecl, uint16_t()>(0x57F76, [] { return uint16_t(0x100); });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float low, float high, uint32_t kind, uint32_t,
                        uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          EXPECT_EQ(attacker, hero);
          damage.push_back(std::to_string(target) + " " + std::to_string(low) + " " + std::to_string(high) + " " +
                           std::to_string(kind));
        });
    // In these fakes a handle is simply the object's address, with 0 for none. That is why tests
    // can compare P().target and the static hero handle directly with object addresses, and why 0
    // resolves to the null object.
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [](uint32_t h) {
      memory::Store32(h, 0);
      return h;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) { memory::Store32(h, t); });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) {
      return memory::Load32(h) != 0 ? memory::Load32(h) : core::kNullGameObject;
    });

    // The beam record's routines.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float)>(
        0x67441, [this](uint32_t b, uint32_t, float, float, float, float) {
          memory::Store32(b, 2);
          memory::Store32(b + kPowerBeamPoints, Alloc(48));
          return b;
        });
    Fake<Thiscall, void(uint32_t, float)>(0x64C58, [this](uint32_t b, float rate) {
      log.push_back("rate " + std::to_string(rate));
      memory::StoreF32(b + kPowerBeamRate, rate);
    });
    Fake<Thiscall, void(uint32_t)>(0x648D6, [this](uint32_t b) { log.push_back("stop beam " + Beam(b)); });
    // Beam A's starts: out to the aim (7.5, 8.5) and, at construction, kind 3 (10, 4.5, 0).
    Fake<Thiscall, void(uint32_t, float, float)>(0x64F23, [this](uint32_t b, float a, float second) {
      EXPECT_EQ(b, instance + 100);
      EXPECT_EQ(a, 7.5f);
      EXPECT_EQ(second, 8.5f);
    });
    Fake<Thiscall, void(uint32_t, float, float, int32_t)>(0x648DB, [this](uint32_t b, float a, float second, int32_t n) {
      EXPECT_EQ(b, instance + 100);
      EXPECT_EQ(a, 10.0f);
      EXPECT_EQ(second, 4.5f);
      EXPECT_EQ(n, 0);
    });
    Fake<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [this](uint32_t b, float rate, uint32_t,
                                                                             uint32_t) {
      log.push_back("kind4 " + std::to_string(rate));
      memory::StoreF32(b + kPowerBeamKind4Rate, rate);
    });
    Fake<Thiscall, void(uint32_t, float)>(0x6513B, [this](uint32_t, float v) { log.push_back("kind5 " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x67016, [this](uint32_t, int32_t n) {
      log.push_back("points " + std::to_string(n));
    });
    Fake<Thiscall, void(uint32_t)>(0x64C0A, [this](uint32_t b) { log.push_back("release " + Beam(b)); });
    // Each advance must use a beam the fixture can name and a step of one sixtieth of a second.
    // Beam gives "?" for an address that is neither the hero's own beam nor one of the three in
    // the instance.
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [this](uint32_t b, uint32_t, float step) {
      EXPECT_NE(Beam(b), "?");
      EXPECT_EQ(step, 1.0f / 60.0f);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float)>(0x66318, [this](uint32_t b, uint32_t colour, int32_t one,
                                                                            float f) {
      EXPECT_EQ(colour, 0xFF00AA55u);
      EXPECT_EQ(one, 1);
      EXPECT_EQ(f, 1.0f);
      draws.push_back(Beam(b));
    });
  }

  // Gives an object its members' tables and a position.
  void Dress(uint32_t o, const math::Vec3f& at) {
    // The offsets used here end well inside the 512 bytes that Object allocates. A new member must
    // keep clear of the position at +200, velocity at +316, flags at +332 and the callback stored
    // four bytes into the contact member.
    memory::Ref<math::Vec3f>(o + 200) = at;
    std::vector<uint32_t> motion(12, 0);
    motion[4] = kP26TestSetVelocity, motion[5] = kP26TestVelocity, motion[10] = kP26TestSetFlags,
    motion[11] = kP26TestFlags;
    memory::Store32(o + kMotion, Table(motion));
    memory::Store32(o + kAiHolder, Table({0, 0, 0, 0, 0, 0, kP26TestAi}));
    memory::Store32(o + kAi, Table({0, 0, 0, 0, 0, 0, kP26TestAiSet, kP26TestAiClear}));
    memory::Store32(o + kContact, Table({0, 0, 0, 0, kP26TestSetContact}));
  }
  // The mask is the object's 64-bit state. Tests write it as a low word of bits or'ed with a high
  // word shifted up by 32, and the power's changes come back through the fake that stores into
  // masks.
  uint32_t Object(const math::Vec3f& at, uint64_t mask) {
    const uint32_t o = Alloc(512);
    memory::Store32(o, objectTable);
    Dress(o, at);
    masks[o] = mask;
    return o;
  }
  // Nodes are built from the last object to the first, because each needs its successor's address.
  // For {a, b} the node of b gets link 0, the node of a links to it, and the node of a is
  // returned. An empty vector gives 0, the empty list.
  uint32_t Chain(const std::vector<uint32_t>& objects) {
    uint32_t next = 0;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const uint32_t node = Alloc(16);
      memory::Store32(node, next);
      memory::Store32(node + 12, *it);
      next = node;
    }
    return next;
  }
  // The instance address is stored inside the allocation fake, not after the call returns, because
  // the constructor already reaches beam fakes that compare their argument with instance + 100.
  // The size check ties the allocation to the 488 bytes asserted in the header.
  uint32_t Create() {
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 488u);
      return instance = AllocFilled(size);
    });
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower26CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0);
  }
  // The position and facing arguments are filled with a junk pattern, so an update that began to
  // depend on them would show up as wrong results.
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower26InstanceUpdateAt, instance,
                                                                           0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC, 0xCCCCCCCC);
  }
  // Flags 0 asks the deleting destructor to destroy without freeing, as in the usual Microsoft
  // convention where bit 0 requests the free.
  void Destroy() { Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower26InstanceDeletingDestructorAt, instance, 0); }
  // Builds the contact record the callback reads: a flag byte at +4 and the other object at +8,
  // with 0 when no object was met. It calls the callback's entry directly, so no swing update is
  // involved.
  uint8_t Contact(uint32_t object, uint8_t flags, uint32_t other) {
    const uint32_t k = Alloc(12);
    memory::Store8(k + 4, flags);
    memory::Store32(k + 8, other);
    return Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kPower26InstanceOnContactAt, object, k);
  }
  Power26Instance& P() { return memory::Ref<Power26Instance>(instance); }
  // Creates the power with a target in the hero's list and runs it into the swing.
  uint32_t Seize() {
    // The eighteen updates are ten of wind-up and eight of reach. The phase check guards the tests
    // that start from here, since a changed length constant would leave them in the wrong phase.
    target = Object({20, 0, 4}, 0x80000000u | (uint64_t(0x10) << 32));
    memory::Store32(hero + 432, Chain({target}));
    Create();
    for (int i = 0; i < 18; ++i) Update();
    EXPECT_EQ(P().phase, 2);
    return target;
  }

  // Names a beam by its address, using the offsets of the three beam records in the instance:
  // +100, +228 and +356. It holds only for the current instance.
  std::string Beam(uint32_t b) const {
    return b == ownBeam ? "own" : b == instance + 100 ? "A" : b == instance + 228 ? "B" : b == instance + 356 ? "C" : "?";
  }

  uint32_t descriptor = 0, instance = 0, renderPart = 0, componentList = 0, targetList = 0, objectTable = 0;
  uint32_t ownBeam = 0, pad = 0, target = 0, cursor = 0;
  int16_t heading = 0;
  bool released = false;
  std::map<uint32_t, uint32_t> components, targetComponents;
  std::vector<uint32_t> onCircle, ended, pushed;
  std::vector<int32_t> sines, cosines;
  std::vector<std::string> log, draws, damage;
};

TEST_F(Power26Test, DescriptorConstructionAndStatics) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BF238u);
  EXPECT_EQ(d.id, 26u);
  const uint8_t flags[6] = {0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Create();
  EXPECT_EQ(P().base.vtable, 0x1BF27Cu);
  EXPECT_EQ(P().heldSound, -1);
  EXPECT_EQ(P().length, 10);
  // Borrowing moves the pointer: the instance holds the hero's beam and the hero's field is
  // cleared, so until the destructor runs the instance has the pointer to give back.
  EXPECT_EQ(P().heroBeam, ownBeam);
  EXPECT_EQ(Hero().powerBeam, 0u);
  // The statics hold the stats as set, per second. The division into ticks comes later, at the
  // contact: 120 / 60 = 2 for the held target and 60 / 60 = 1 for what it touches.
  EXPECT_EQ(Power26HeldDamage, 120.0f);
  EXPECT_EQ(Power26TouchDamage, 60.0f);
  EXPECT_EQ(memory::Load32(kPower26HeroHandle), hero);
  EXPECT_EQ(log, (std::vector<std::string>{"rate 30.000000", "play " + std::to_string(0x7710) + " 2050",
                                           "kind5 3.500000", "sound " + std::to_string(0x7714)}));
}

TEST_F(Power26Test, TheReachSeizesTheTarget) {
  target = Object({20, 0, 4}, 0x80000000u | (uint64_t(0x10) << 32));
  memory::Store32(hero + 432, Chain({target}));
  Create();
  for (int i = 0; i < 10; ++i) Update();
  ASSERT_EQ(P().phase, 1);
  // The target is already chosen when the wind-up has ended, before the beam has reached out.
  // Seizing it is a separate step at the end of the reach.
  EXPECT_EQ(P().target, target);
  log.clear();
  for (int i = 0; i < 8; ++i) Update();
  EXPECT_EQ(P().phase, 2);
  // The push comes at count 4, from (int)(8 x 0.5 + 0.5). The last entry is the target's radius 8
  // x 0.5. The order matters to the comparison, so moving one of these calls within the reach
  // breaks the test.
  EXPECT_EQ(log, (std::vector<std::string>{"push " + std::to_string(0x7711) + " 3 at 4", "points 20", "kind5 9.500000",
                                           "ai set 32", "lift target 0.000000 0.000000 1.500000", "sound " + std::to_string(0x7715), "hold 77",
                                           "kind4 4.000000"}));
  EXPECT_EQ(Power26Holder, instance);
  EXPECT_EQ(memory::Load32(target + kContact + 4), kPower26InstanceOnContactAt);
  // Seizing adds 0x20 to the high word and keeps what was there: 0x10 becomes 0x30. The destructor
  // test checks that the same bit is taken off again.
  EXPECT_EQ(masks[target] >> 32, 0x30u);
  EXPECT_EQ(memory::Load32(target + kFlags), 4u);
  // The holding distance matches the horizontal distance from the hero at (0, 0) to the target at
  // (20, 0). With the height difference of 6 it would be about 20.9.
  EXPECT_EQ(P().holdDistance, 20.0f);
  EXPECT_EQ(P().turnSpeed, 30);
  EXPECT_EQ(P().heldSound, 77);
}

TEST_F(Power26Test, AShieldedTargetIsNotSeizedAndTheFirstSwingEnds) {
  const uint32_t shield = Alloc(16);
  // The byte at +14 of this component is what makes the target refuse the seizure. The target's
  // handle is then emptied, yet the power still goes through the end of the reach.
  memory::Store8(shield + 14, 1);
  targetComponents[0x1DE0DC] = shield;
  target = Object({20, 0, 4}, 0x80000000u);
  memory::Store32(hero + 432, Chain({target}));
  Create();
  for (int i = 0; i < 18; ++i) Update();
  EXPECT_EQ(P().target, 0u);
  EXPECT_NE(std::find(log.begin(), log.end(), "stop beam A"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "kind4 3.000000"), log.end());  // the null object's 6 x 0.5
  // The reach does not end the power itself when nothing is held. The next update, the first of
  // the swing, finds no target and ends it.
  EXPECT_TRUE(ended.empty());
  Update();
  EXPECT_EQ(ended, (std::vector<uint32_t>{instance}));
}

TEST_F(Power26Test, TurnSpeedRisesByTwoAndIsClamped) {
  Seize();
  std::vector<int32_t> speeds;
  for (int i = 0; i < 4; ++i) {
    Update();
    speeds.push_back(P().turnSpeed);
  }
  // From 30 the speed goes to 32 and 34; the next step would give 36 and is cut to the limit of
  // 35, where it stays.
  EXPECT_EQ(speeds, (std::vector<int32_t>{32, 34, 35, 35}));
}

TEST_F(Power26Test, TheSwingAngleWrapsAtFFFEAndTheWobbleStartsAtBFFE) {
  Seize();
  sines.clear();
  // Seven units below the wrap, a step of 15 gives 0xFFF7 + 15 = 0x10006, and taking off 0xFFFE
  // leaves 8, not the 6 a wrap at 65536 would give. The step uses the speed of 30 from before the
  // rise: 32 would move 16 and end at 9. The heading is the seizing heading plus the angle, 0x100
  // + 8.
  P().swingAngle = 0xFFFE - 7;
  P().seizeHeading = 0x100;
  Update();
  // sin(0xFFF7 + 0xBFFE) is about -1: a step of 30 x 0.5 = 15
  EXPECT_EQ(sines.front(), 0xFFF7 + 0xBFFE);
  EXPECT_EQ(P().swingAngle, 8);
  EXPECT_EQ(heading, 0x108);
}

TEST_F(Power26Test, TheStickWalksTheHeroOffsetBy16834) {
  Seize();
  // A deflection of (0.6, 0.8) has length 1, which gives the full walking speed of 12. The later
  // (0.1, 0.1) has length 0.14 and falls in the dead zone.
  memory::StoreF32(pad + 24, 0.6f);
  memory::StoreF32(pad + 28, 0.8f);
  cosines.clear();
  pushed.clear();
  Update();
  // In units this is 20480 - 256 - 16834 = 3390, about 18.6 degrees. The 0x100 comes from the fake
  // at 0x57F76 and is subtracted from the stick's angle.
  const int32_t a = 0x5000 - 0x100 - 16834;
  EXPECT_EQ(cosines.front(), a);
  const math::Vec3f v = memory::Ref<math::Vec3f>(hero + kVelocity);
  EXPECT_NEAR(v.x, 12 * std::cos(a * 6.283185307179586 / 65536), 1e-4);
  EXPECT_NEAR(v.y, 12 * std::sin(a * 6.283185307179586 / 65536), 1e-4);
  // inside the dead zone the hero is not walked
  memory::StoreF32(pad + 24, 0.1f);
  memory::StoreF32(pad + 28, 0.1f);
  pushed.clear();
  Update();
  EXPECT_EQ(std::count(pushed.begin(), pushed.end(), hero), 0);
}

TEST_F(Power26Test, TheCircleKnocksObjectsByTheirStateBits) {
  Seize();
  // The four cases isolate the bits. High bit 0x10 is needed for a push at all, low bit 0x40000000
  // makes it the full push instead of half, and low bit 0x100000 rules it out even when the other
  // two are set.
  struct Case {
    uint64_t mask;
    int pushes;
  } cases[] = {{0x40000000u | (uint64_t(0x10) << 32), 1}, {uint64_t(0x10) << 32, 1}, {0x40000000u, 0},
               {0x40100000u | (uint64_t(0x10) << 32), 0}};
  // The held target is put on the circle too, to show that it is not knocked aside by its own
  // swing. The others stand at one spot, so their pushes share a direction and differ only in
  // strength.
  onCircle = {target};
  for (const Case& k : cases) onCircle.push_back(Object({5, 5, 0}, k.mask));
  pushed.clear();
  Update();
  const math::Vec3f full = memory::Ref<math::Vec3f>(onCircle[1] + kVelocity);
  const math::Vec3f soft = memory::Ref<math::Vec3f>(onCircle[2] + kVelocity);
  EXPECT_NEAR(soft.x, full.x * 0.5f, 1e-5);
  EXPECT_NEAR(soft.y, full.y * 0.5f, 1e-5);
  // Without this check the two comparisons above would also pass if neither object had been
  // pushed.
  EXPECT_NE(full.x, 0.0f);
  EXPECT_EQ(std::count(pushed.begin(), pushed.end(), target), 1);  // its orbit pull only
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(std::count(pushed.begin(), pushed.end(), onCircle[i + 1]), cases[i].pushes);
}

TEST_F(Power26Test, ReleaseIsIgnoredForTheFirstSixtySwingUpdates) {
  Seize();
  released = true;
  // A release seen during the first sixty swing updates does not end the power. The button is
  // still up on the sixty-first, and that update ends it.
  for (int i = 0; i < 60; ++i) Update();
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(P().base.lastChargeTick, state::GameTick);
  Update();
  EXPECT_EQ(ended, (std::vector<uint32_t>{instance}));
}

TEST_F(Power26Test, ALetGoBitEndsTheSwing) {
  Seize();
  // The bit is set on the target from outside, as if the engine had changed its state. The next
  // swing update sees it and ends the power, although the button has not been released.
  masks[target] |= 0x800000;
  Update();
  EXPECT_EQ(ended, (std::vector<uint32_t>{instance}));
}

TEST_F(Power26Test, AFlaggedContactDamagesTheTargetAndEndsThroughTheHolder) {
  Seize();
  // The callback gets no instance, so the ending has to go through the static holder that the
  // seizure set. The contact names no other object, and the held target takes its 2 for one tick.
  EXPECT_EQ(Contact(target, 1, 0), 0);
  EXPECT_EQ(damage, (std::vector<std::string>{std::to_string(target) + " 2.000000 2.000000 1"}));
  EXPECT_EQ(ended, (std::vector<uint32_t>{instance}));
}

TEST_F(Power26Test, AContactWithAnotherObjectPushesAndDamagesIt) {
  Seize();
  memory::Ref<math::Vec3f>(target + kVelocity) = {4, 6, 9};
  const uint32_t other = Object({1, 1, 0}, 0);
  memory::Ref<math::Vec3f>(other + kVelocity) = {1, 1, 1};
  // The two states put the next draw's high half at 1 and at 0xFFFF. The low draw adds 0x800 to
  // the damage kind and the high one does not, so the two ends of the range show both outcomes.
  for (auto [state, kind] : {std::pair{0x10000u, 0x40000801u}, {0xFFFF0000u, 0x40000001u}}) {
    damage.clear();
    // the next draw of the global generator: high half of state x 1664525 + 1013904223
    PowerRandomState = (state - 1013904223u) * 0xFEE058C5u;  // the multiplier's inverse
    Contact(target, 0, other);
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[0], std::to_string(target) + " 2.000000 2.000000 1");
    EXPECT_EQ(damage[1], std::to_string(other) + " 1.000000 1.000000 " + std::to_string(kind));
  }
  EXPECT_TRUE(ended.empty());
  const math::Vec3f v = memory::Ref<math::Vec3f>(other + kVelocity);
  EXPECT_EQ(v.x, 1 + 2 + 2);  // twice (4, 6) x 0.5 added, z left alone
  EXPECT_EQ(v.y, 1 + 3 + 3);
  EXPECT_EQ(v.z, 1.0f);
  // an object with low bit 0x100000 is left alone, and a flagged contact then ends nothing
  masks[other] = 0x100000;
  damage.clear();
  Contact(target, 1, other);
  EXPECT_EQ(damage.size(), 1u);
  EXPECT_TRUE(ended.empty());
}

TEST_F(Power26Test, TheDestructorLetsTheTargetGoAndGivesTheBeamBack) {
  Seize();
  // With the lift the velocity is (5, 0, 5), of length 7.07, so the target counts as fast and its
  // flags become 1.
  memory::Ref<math::Vec3f>(target + kVelocity) = {5, 0, 1};  // z 1 + 4: length above 6
  log.clear();
  Destroy();
  EXPECT_EQ(Hero().powerBeam, ownBeam);
  EXPECT_EQ(Power26Holder, 0u);
  EXPECT_EQ(memory::Ref<math::Vec3f>(target + kVelocity).z, 5.0f);
  EXPECT_EQ(memory::Load32(target + kFlags), 1u);  // fast, no longer held
  EXPECT_EQ(memory::Load32(target + kContact + 4), 0u);
  EXPECT_EQ(masks[target] >> 32, 0x10u);
  // The beams are released in the order C, B, A, and the hero's own beam is not among them: it is
  // handed back, not released.
  EXPECT_EQ(log, (std::vector<std::string>{"ai clear 32", "stop 77", "release C", "release B", "release A"}));
  // A release exactly at the fast speed (6, with the lift 4) leaves the flag alone.
  Seize();
  // The lift turns this into (6, 0, 0), of length exactly 6. The comparison is strict, so the
  // flags end at 0 where a faster release gives 1.
  memory::Ref<math::Vec3f>(target + kVelocity) = {6, 0, -4};
  Destroy();
  EXPECT_EQ(memory::Ref<math::Vec3f>(target + kVelocity).z, 0.0f);
  EXPECT_EQ(memory::Load32(target + kFlags), 0u);
}

TEST_F(Power26Test, EveryEndingGivesTheHeroItsBeamBack) {
  // The counts stop the power in each phase: 0 in the wind-up, 12 in the reach and 20 in the
  // swing. Each round starts by borrowing the beam again, so one that was not returned would also
  // spoil the next.
  for (int reached : {0, 12, 20}) {
    target = Object({20, 0, 4}, 0x80000000u);
    memory::Store32(hero + 432, Chain({target}));
    Create();
    for (int i = 0; i < reached; ++i) Update();
    Destroy();
    EXPECT_EQ(Hero().powerBeam, ownBeam) << reached;
  }
}

// Each beam is advanced with the world matrix of the node its phase gives: the hero's own beam
// with node 17 early in the wind-up and node 0 after it, beam A with node 1 (node 0 in the
// swing), beam B with node 1 and its end at node 0's translation, beam C with a frame at beam
// A's last point.
TEST_F(Power26Test, DrawAdvancesEachBeamWithItsNodesWorldMatrix) {
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [this](uint32_t m, uint32_t o, int32_t node) {
    EXPECT_EQ(o, hero);
    // Word i of node n is 100 x (n + 1) + i, so the first word of a matrix names its node: 100 for
    // node 0, 200 for node 1, 1800 for node 17.
    for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, float(100 * (node + 1) + int32_t(i)));
    return m;
  });
  std::vector<std::pair<std::string, float>> advanced;  // beam, the first word of its matrix
  std::vector<math::Vec3f> translations;
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [&](uint32_t b, uint32_t m, float) {
    const std::string name = b == ownBeam ? "own" : b == instance + 100 ? "A" : b == instance + 228 ? "B" : "C";
    advanced.push_back({name, memory::LoadF32(m)});
    translations.push_back(memory::Ref<math::Vec3f>(m + 36));
  });
  Create();
  const uint32_t points = Alloc(24 * 4);
  memory::Store32(instance + 100 + kPowerBeamPoints, points);
  memory::Store32(instance + 100 + kPowerBeamPointCount, 3);
  // Point records are 24 bytes, so with a count of 3 the last is at byte 48. Room for a fourth is
  // allocated but lies past the count.
  memory::Ref<math::Vec3f>(points + 2 * 24) = {7.0f, -3.0f, 11.0f};  // beam A's last point
  const float m17 = 1800, m1 = 200, m0 = 100;

  // The wind-up of 1000 updates: beam A from 250 (x 0.25), beam B and node 0 for the hero's
  // beam from 750 (x 0.75).
  using Advanced = std::vector<std::pair<std::string, float>>;
  struct WindUp {
    int32_t count;
    Advanced advanced;
  };
  // The pairs around 250 and 750 pin both thresholds as inclusive: at 249 beam A is still missing
  // and at 250 it is there, while at 750 beam B joins and the hero's beam changes node.
  const WindUp windUps[] = {
      {0, {{"own", m17}}},
      {249, {{"own", m17}}},
      {250, {{"own", m17}, {"A", m1}}},
      {749, {{"own", m17}, {"A", m1}}},
      {750, {{"own", m0}, {"A", m1}, {"B", m1}}},
  };
  for (const WindUp& k : windUps) {
    P().phase = 0;
    P().count = k.count;
    P().length = 1000;
    advanced.clear();
    draws.clear();
    Call<Thiscall, void(uint32_t)>(kPower26InstanceDrawAt, instance);
    EXPECT_EQ(advanced, k.advanced) << k.count;
    EXPECT_EQ(draws.size(), k.advanced.size()) << k.count;
  }

  // The reach: all four.
  P().phase = 1;
  advanced.clear();
  translations.clear();
  draws.clear();
  Call<Thiscall, void(uint32_t)>(kPower26InstanceDrawAt, instance);
  ASSERT_EQ(advanced.size(), 4u);
  EXPECT_EQ(advanced[0], (std::pair<std::string, float>{"own", m0}));
  EXPECT_EQ(advanced[1], (std::pair<std::string, float>{"A", m1}));
  EXPECT_EQ(advanced[2], (std::pair<std::string, float>{"B", m1}));
  EXPECT_EQ(advanced[3].first, "C");
  // Its first row is the unit vector from the last point to node 1's translation (209, 210, 211).
  const double along = std::sqrt(202.0 * 202.0 + 213.0 * 213.0 + 200.0 * 200.0);
  EXPECT_NEAR(advanced[3].second, 202.0 / along, 1e-6);
  EXPECT_EQ(translations[3].x, 7.0f);
  EXPECT_EQ(translations[3].y, -3.0f);
  EXPECT_EQ(translations[3].z, 11.0f);
  const math::Vec3f bEnd = memory::Ref<math::Vec3f>(instance + 228 + kPowerBeamEnd);
  EXPECT_EQ(bEnd.x, 109.0f);  // node 0's translation row: words 9, 10, 11
  EXPECT_EQ(bEnd.y, 110.0f);
  EXPECT_EQ(bEnd.z, 111.0f);
  EXPECT_EQ(draws, (std::vector<std::string>{"own", "A", "B", "C"}));

  // The swing with a target: no hero beam; beam A with node 0.
  P().phase = 2;
  const uint32_t held = Object({20, 0, 4}, 0x80000000u | (uint64_t(0x10) << 32));
  // The handle is set through the assignment routine at offset 484, the target field, because the
  // power is put into the swing by hand here and no reach has run to seize anything.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, instance + 484, held);
  advanced.clear();
  draws.clear();
  Call<Thiscall, void(uint32_t)>(kPower26InstanceDrawAt, instance);
  ASSERT_EQ(advanced.size(), 2u);
  EXPECT_EQ(advanced[0], (std::pair<std::string, float>{"A", m0}));
  EXPECT_EQ(advanced[1].first, "C");
  EXPECT_EQ(draws, (std::vector<std::string>{"A", "C"}));
}

TEST_F(Power26Test, DrawInTheSwingLeavesOutTheHeroBeam) {
  // Reaches the swing by real updates instead of setting the phase by hand, and must draw the same
  // two beams in the same order.
  Seize();
  Call<Thiscall, void(uint32_t)>(kPower26InstanceDrawAt, instance);
  EXPECT_EQ(draws, (std::vector<std::string>{"A", "C"}));
}

}  // namespace
}  // namespace powers
