/*
 * Checks how the positional and the named sound component are built, attached and destroyed, using
 * guest memory and the owner's list. Fakes record the handles passed to the stop routine, and both
 * tables get a slot 5 that accepts siblings, because adding to the list calls it. The tests attach
 * through the guest entry points and read the members back from the list. The last one runs the
 * deleting destructors on raw storage to check the order of their steps.
 */
#include "title/components/sound_name_components.h"

#include <string>
#include <vector>

#include "title/components/test_owner_list.h"

namespace components {
namespace {

using namespace testing_owner_list;
using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSoundNameTestStopAt = 0x6C560;
constexpr uint32_t kSoundNameTestTicksPerSecond = 0x1B4948;

class SoundNameComponentsTest : public OwnerListTest {
 protected:
  void SetUp() override {
    OwnerListTest::SetUp();
    // Set to 60 so that the expected ticks can be worked out by hand; the constructor reads this
    // word when it converts seconds.
    PlantF32(kSoundNameTestTicksPerSecond, 60.0f);
    // Logs each handle as it comes, -1 included, which separates a stop of nothing from no stop at
    // all.
    Fake<Cdecl, void(int32_t)>(kSoundNameTestStopAt, [this](int32_t h) { stopped.push_back(h); });
    // The classes' tables are the image's: their slot 5 accepts every sibling here.
    static constexpr uint32_t kAcceptsAt = dispatch::TitleEntry(14, 0xCEF);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAcceptsAt, [](uint32_t self, uint32_t sibling) {
      EXPECT_NE(self, sibling) << "the list's add asks the newcomer about the others";
      return 1u;
    });
    // A table is an array of 4-byte addresses, so the slot number is multiplied by 4.
    PlantU32(kPositionalSoundVtable + 4 * kAcceptsSiblingSlot, kAcceptsAt);
    PlantU32(kNamedSoundVtable + 4 * kAcceptsSiblingSlot, kAcceptsAt);
    pack = AllocString("hero");
    sound = AllocString("swing");
  }
  // The flags are fixed at 1 for the first and 0 for the second, so a mix-up of the two would show
  // in soundFlagA.
  bool AttachPositional(float a, uint32_t position, float b) {
    return Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, float, uint32_t, uint8_t, float, uint8_t)>(
        kAttachPositionalSoundComponentAt, owner, pack, sound, a, position, 1, b, 0);
  }
  // destroyedSound is the offset of the handle member that the base destructor's fake should read;
  // 0 means that it reads none.
  uint32_t pack = 0, sound = 0, destroyedSound = 0;
  std::vector<int32_t> stopped;
};

// The negative cases tell truncation from rounding down: -0.01 seconds is -0.6 ticks and must give
// 0, not -1. Likewise 1.99 is 119.4 and gives 119.
TEST_F(SoundNameComponentsTest, PositionalSecondsBecomeTicksTruncatedTowardZero) {
  struct Case {
    float seconds;
    int32_t ticks;
  };
  for (Case k : std::vector<Case>{{0.5f, 30}, {-0.5f, -30}, {-0.01f, 0}, {1.99f, 119}, {0.0f, 0}}) {
    SCOPED_TRACE(k.seconds);
    // A fresh owner for each case keeps its list to one component, so the front is the one just
    // attached.
    owner = NewOwner();
    ASSERT_TRUE(AttachPositional(k.seconds, 0, 2.0f));
    const PositionalSoundComponent& s = memory::Ref<PositionalSoundComponent>(Attached(owner).front());
    EXPECT_EQ(s.soundTicksA, k.ticks);
    EXPECT_EQ(s.soundTicksB, 120);
    EXPECT_EQ(s.sound, -1);
    EXPECT_EQ(s.hasPosition, 0u);
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_EQ(s.packName, pack);
    EXPECT_EQ(s.soundName, sound);
    EXPECT_EQ(s.soundFlagA, 1u);
  }
  EXPECT_EQ(lastSize, 48u);
}

TEST_F(SoundNameComponentsTest, APositionalSoundKeepsItsPointAndIsNeverRefusedOutright) {
  const uint32_t point = Alloc(12);
  memory::StoreF32(point + 8, 4.5f);
  // Makes the list turn the newcomer down; the attach must still answer true, as it does not look
  // at the list's outcome.
  refuseAdds = true;
  EXPECT_TRUE(AttachPositional(1.0f, point, 1.0f));
  // The refused one waits as the orphan; it has nothing playing to stop.
  const uint32_t orphan = OwnerListMembers(RegistryList.kAddress).front();
  EXPECT_EQ(memory::Ref<PositionalSoundComponent>(orphan).hasPosition, 1u);
  EXPECT_EQ(memory::Ref<PositionalSoundComponent>(orphan).position.z, 4.5f);
  EXPECT_TRUE(freed.empty());
  // The handle is still -1, so destroying the component must not reach the stop routine.
  Call<Thiscall, void(uint32_t)>(kPositionalSoundDestroyAt, orphan);
  EXPECT_TRUE(stopped.empty());
  // Plants a handle as if a sound had started, then destroys the same object again: now there is
  // one stop, and the member goes back to -1.
  memory::Ref<PositionalSoundComponent>(orphan).sound = 0x8105;
  Call<Thiscall, void(uint32_t)>(kPositionalSoundDestroyAt, orphan);
  EXPECT_EQ(stopped, std::vector<int32_t>{0x8105});
  EXPECT_EQ(memory::Ref<PositionalSoundComponent>(orphan).sound, -1);
}

TEST_F(SoundNameComponentsTest, NamedSoundCopiesBoundedNamesAndTheOwnersPositionOnRequest) {
  memory::Ref<core::GameObject>(owner).position = {1, 2, 3};
  // Nine characters more than the component keeps.
  const std::string longName(40, 'x');
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint8_t)>(kAttachNamedSoundComponentAt, owner,
                                                                        AllocString(longName), sound, 0)));
  EXPECT_EQ(lastSize, 96u);
  const uint32_t n = Attached(owner).front();
  // The read allows 64 characters on purpose. Without a terminator at the 32nd byte it would run
  // on into soundName, and the comparison would fail.
  EXPECT_EQ(memory::ReadGuestCString(n + offsetof(NamedSoundComponent, packName), 64), longName.substr(0, 31));
  EXPECT_EQ(memory::ReadGuestCString(n + offsetof(NamedSoundComponent, soundName), 64), "swing");
  EXPECT_EQ(memory::Ref<NamedSoundComponent>(n).position.x, 0.0f);
  EXPECT_EQ(memory::Ref<NamedSoundComponent>(n).sound, -1);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint8_t)>(kAttachNamedSoundComponentAt, owner, pack,
                                                                        sound, 1)));
  // The front is now the second component: the newest comes first in the list, and n stays behind
  // it.
  const uint32_t m = Attached(owner).front();
  EXPECT_EQ(memory::Ref<NamedSoundComponent>(m).position.y, 2.0f);
  EXPECT_EQ(memory::Ref<NamedSoundComponent>(m).atOwner, 1u);
  // Its destructor stops the handle whatever it holds.
  Call<Thiscall, void(uint32_t)>(kNamedSoundDestroyAt, m);
  EXPECT_EQ(stopped, std::vector<int32_t>{-1});
  // Destroying m has taken it off the owner's list and left n alone.
  EXPECT_EQ(Attached(owner), std::vector<uint32_t>{n});
}

// Slot 20 of each class: its own table back, the sound stopped (the positional one only when it
// has one, and left at -1 before the base runs), the base, then the storage on flag 1.
TEST_F(SoundNameComponentsTest, DeletingDestructorsStopTheirSoundThenRunTheBase) {
  struct Seen {
    uint32_t self, table;
    int32_t sound;
  };
  std::vector<Seen> destroyed;
  // The test loads slot 20 from guest memory, so the tables have to be filled in first.
  dispatch::PlantVirtuals(kPositionalSoundVtable);
  dispatch::PlantVirtuals(kNamedSoundVtable);
  // Takes the place of the base destructor and notes the table and the handle as they are at that
  // moment, which shows what was done before the base was called.
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [&](uint32_t self) {
    destroyed.push_back({self, memory::Load32(self), destroyedSound ? int32_t(memory::Load32(self + destroyedSound)) : 0});
  });
  struct Case {
    // stops lists the handles expected at the stop routine, soundAtBase the handle that the base
    // should find. With 0x2B1 the positional class leaves -1, while the named class still holds
    // its 0x3C2.
    uint32_t table, soundOffset, size;
    int32_t sound;
    std::vector<int32_t> stops;
    int32_t soundAtBase;
  } cases[] = {
      {kPositionalSoundVtable, offsetof(PositionalSoundComponent, sound), sizeof(PositionalSoundComponent), 0x2B1,
       {0x2B1}, -1},
      {kPositionalSoundVtable, offsetof(PositionalSoundComponent, sound), sizeof(PositionalSoundComponent), -1, {}, -1},
      {kNamedSoundVtable, offsetof(NamedSoundComponent, sound), sizeof(NamedSoundComponent), 0x3C2, {0x3C2}, 0x3C2},
      {kNamedSoundVtable, offsetof(NamedSoundComponent, sound), sizeof(NamedSoundComponent), -1, {-1}, -1},
  };
  for (const Case& k : cases)
    for (uint32_t flags : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.table << " sound " << k.sound << " flags " << flags);
      destroyed.clear();
      stopped.clear();
      freed.clear();
      destroyedSound = k.soundOffset;
      const uint32_t at = Alloc(k.size);
      // Gives each word a distinct value, so nothing passes by chance on zeroed memory. The table
      // and the handle are written over it afterwards.
      for (uint32_t i = 0; i < k.size; i += 4) memory::Store32(at + i, 0x61000000u + i);
      memory::Store32(at, 0x6100FFFFu);  // a derived class's table
      memory::Store32(at + k.soundOffset, uint32_t(k.sound));
      const uint32_t slot = memory::Load32(k.table + 4 * kDeletingDestructorSlot);
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot, at, flags)), at);
      EXPECT_EQ(stopped, k.stops);
      ASSERT_EQ(destroyed.size(), 1u);
      EXPECT_EQ(destroyed[0].self, at);
      EXPECT_EQ(destroyed[0].table, k.table);
      EXPECT_EQ(destroyed[0].sound, k.soundAtBase);
      // The storage is freed for flags 1 and kept for 0; the rest of the sequence is the same in
      // both runs.
      EXPECT_EQ(freed, flags ? std::vector<uint32_t>{at} : std::vector<uint32_t>{});
    }
}

}  // namespace
}  // namespace components
