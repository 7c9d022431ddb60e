/*
 * Drives the boost through its guest addresses, with the animation, sound, memory and component
 * routines replaced by fakes that check their arguments and record the calls. The fixture plants
 * the strings, constants, vtable slots and stats the power reads, then builds the descriptor. Each
 * test creates an instance, sets the marker answer and the end flag, and steps Update by hand. The
 * recorded calls then show when the component was attached and when the instance was freed.
 */
#include "title/powers/power21.h"

#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP21Named02 = 0x1BD494, kP21Named14 = 0x1BD564;

// Members such as missing and markerAnswer are read by the fakes at call time, so a test can
// change them between steps; missing has to be set before Create, since the constructor does the
// lookup.
class Power21Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB440, "boost");
    PlantString(0x1BED58, "Boost");
    PlantString(0x1BED64, "the boost");
    // The power calls its virtual methods through guest memory, so the slots it reaches must hold
    // real routine addresses. Ending an instance needs both the end slot and the delete slot.
    PlantU32(0x1BED34 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BED70 + 4 * kInstanceDeleteSlot, kPower21InstanceDeletingDestructorAt);
    PlantU32(0x1BED70 + 4 * kInstanceEndSlot, kInstanceEndAt);
    // These three words hold pointers to strings, not the strings themselves, matching the extra
    // load in the power's code.
    PlantU32(0x1E40CC, AllocString("raise"));
    PlantU32(0x1E40D0, AllocString("raise2"));
    PlantU32(0x1E40D4, AllocString("chime"));
    PlantF32(0x1B49C0, 0.2f);
    // 0.25 and 2.0 are exact in binary, so the products in the tests can be compared with plain
    // equality.
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B4994, 2.0f);
    descriptor = PowerDescriptorAddress(22);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower21ConstructAt, descriptor, 22, 7);
    // The four bytes are the three letters and the terminating zero; the SetStat calls below use
    // the same name.
    memory::CopyToGuest(descriptor + 784, "p21", 4);
    Slot().level = 1;
    SetStat("p21", kEnergyCostStat, 3, 5.0f);
    // The stats are set at level 3, the level Create passes, and all differ so that a swapped
    // argument would show.
    SetStat("p21", kP21Named14, 3, 9.0f);
    SetStat("p21", 0x1BD538, 3, 4.0f);  // the twelfth named stat
    SetStat("p21", kP21Named02, 3, 1.5f);
    // The pack is reached in two steps: the hero holds the address of a block whose first word is
    // the pack that the lookup fake expects.
    memory::Store32(hero + 608, Alloc(4));
    memory::Store32(memory::Load32(hero + 608), 0x0F5000);
    animation = Alloc(8);
    // An odd frame count, so that the rounding down of the half shows.
    memory::Store32(animation + 4, 7);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x0F5000u);
      EXPECT_EQ(load, 1u);
      const std::string n = memory::ReadGuestCString(name, 20);
      // Recorded before the answer is chosen, so failed lookups are listed as well. The missing
      // switch affects animations but not the sound.
      items.push_back(n);
      if (n == "chime") return 0x5150u;
      return missing ? 0u : animation;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        0x1455F, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, animation);
          EXPECT_EQ(blend, 0.2f);
          EXPECT_EQ(flags, 2054u);
          ++pushes;
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float time, int32_t kind) {
      EXPECT_EQ(clip, animation);
      EXPECT_EQ(kind, 3);
      markerTimes.push_back(time);
      // The handle must not be 0, since Update takes 0 as already fired; the test fake below
      // expects this same value.
      return 0x20001u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x15473, [this](uint32_t player, uint32_t clip, uint32_t handle, uint32_t consume) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(clip, animation);
          EXPECT_EQ(handle, 0x20001u);
          EXPECT_EQ(consume, 1u);
          ++tests;
          return markerAnswer;
        });
    Fake<Cdecl, void(uint32_t, float, float, float)>(kAttachOrRefreshHeroComponentAt,
                                                     [this](uint32_t h, float a, float b, float seconds) {
                                                       EXPECT_EQ(h, hero);
                                                       attaches.push_back({a, b, seconds});
                                                     });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t sound, uint32_t emitter, float v) {
      EXPECT_EQ(sound, 0x5150u);
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(v, 1.0f);
      ++sounds;
      return 3;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 56u);
      // Keeps the latest block only: a second Create replaces the address that Update and the
      // destructor check use.
      return instance = AllocFilled(size);
    });
    // Blocks are noted but not released, so a test can compare addresses after the end.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) { EXPECT_EQ(o, instance); });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower21CreateInstanceAt,
                                                                                    descriptor, 3, hero, 0, 0);
  }
  void Update() {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower21InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }
  // Bit 0 is set in both values, so only bit 0x80 can make the difference.
  void EndFlag(bool on) { memory::Store8(hero + 170, on ? 0x81 : 0x01); }

  // A nonzero markerAnswer, as in the default 2, means not yet due; 0 means due.
  uint32_t descriptor = 0, instance = 0, animation = 0, markerAnswer = 2;
  bool missing = false;
  int pushes = 0, tests = 0, sounds = 0;
  std::vector<std::string> items;
  std::vector<float> markerTimes;
  std::vector<std::vector<float>> attaches;
  std::vector<uint32_t> freed;
};

TEST_F(Power21Test, DescriptorAndAHalfwayMarker) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BED34u);
  EXPECT_EQ(d.id, 22u);
  EXPECT_EQ(d.heroIndex, 7);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 20), "boost");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 20), "Boost");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 20), "the boost");
  const uint8_t flags[6] = {0, 0, 0, 1, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  ASSERT_NE(Create(), 0u);
  const Power21Instance& p = memory::Ref<Power21Instance>(instance);
  EXPECT_EQ(p.base.vtable, 0x1BED70u);
  EXPECT_EQ(p.animation, animation);
  EXPECT_EQ(p.marker, 0x20001u);
  EXPECT_EQ(pushes, 1);
  // 7 frames: the marker at 3 frames' time (0.25 a frame).
  EXPECT_EQ(markerTimes, std::vector<float>{0.75f});
  // A nonzero variant byte makes the second instance look up the other animation name. The list
  // also shows that creation doesn't look up the sound.
  memory::Store8(hero + 978, 1);
  Create();
  EXPECT_EQ(items, (std::vector<std::string>{"raise", "raise2"}));
}

TEST_F(Power21Test, TheMarkerAttachesTheComponentOnceAndTheEndFlagEnds) {
  Create();
  EndFlag(false);
  Update();
  EXPECT_TRUE(attaches.empty());
  markerAnswer = 0;
  Update();
  ASSERT_EQ(attaches.size(), 1u);
  // The first value is 1.5 * 2.0; the other two are passed unscaled.
  EXPECT_EQ(attaches[0], (std::vector<float>{3.0f, 4.0f, 9.0f}));
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(memory::Ref<Power21Instance>(instance).marker, 0u);
  Update();
  // The third update leaves the count at 2, because the cleared handle stops the marker from being
  // tested again.
  EXPECT_EQ(tests, 2);
  EXPECT_EQ(attaches.size(), 1u);
  EXPECT_TRUE(freed.empty());
  EndFlag(true);
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

// The marker stays not due while the end flag is already up. The one recorded test shows that the
// marker is still asked before the power ends, and ending doesn't force the component on.
TEST_F(Power21Test, EndFlagOnTheFirstUpdateEndsWithoutAComponent) {
  Create();
  EndFlag(true);
  Update();
  EXPECT_EQ(tests, 1);
  EXPECT_TRUE(attaches.empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power21Test, AMissingAnimationIsDueAtOnceAndEndsOnTheFirstUpdate) {
  missing = true;
  Create();
  EXPECT_EQ(pushes, 0);
  EXPECT_TRUE(markerTimes.empty());
  // With the flag off, only the missing animation can end the power.
  EndFlag(false);
  Update();
  EXPECT_EQ(tests, 0);
  EXPECT_EQ(attaches.size(), 1u);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

}  // namespace
}  // namespace powers
