/*
 * Runs the sound object's constructor, update and deleting destructor through their guest
 * addresses, with the routines they call replaced by fakes that log their arguments. Build
 * constructs an object on dirtied memory, and the tests then compare the stored item and the order
 * of the logged calls. The update tests adopt the built object first and clear the log, so that
 * only calls made by the update remain in it. The destructor test needs no built object and keeps
 * a log of its own.
 */
#include "title/world/one_shot_sound_object.h"

#include "title/state/session.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class OneShotSoundObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PlantString(0x1C1B7C, ".pk");
    // Stands in for the base constructor and leaves another table behind, so a test that finds
    // kOneShotSoundVtable knows the derived constructor stored it afterwards.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Hex(props));
          Game(self).vtable = 0x1B9F3C;
          Game(self).position = {x, y, z};
          return self;
        });
    // Up to 64 characters are read back, more than the 32-byte buffers hold, so a name that was
    // not cut would show in the log. The result 0x7700 is what must end up in the sound field.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("find " + memory::ReadGuestCString(pack, 64) + " " + memory::ReadGuestCString(item, 64) + " " +
          std::to_string(load));
      return 0x7700u;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    // Reads the member at call time, so a test can open and close the modal screen between two
    // updates.
    Fake<Cdecl, uint32_t()>(0x22025, [this] { return modal; });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z,
                                                                               float v) {
      Log("play " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
      // An arbitrary handle: seeing 41 in the hold entry proves that the result of the play call
      // is passed on.
      return 41;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
  }
  uint32_t Build(uint32_t pack, uint32_t item) {
    const uint32_t self = Alloc(96);
    // The fill makes a missing store visible: if the constructor left the sound word alone, it
    // would read 0xCDCDCDCD, and the update would take that for an item.
    memory::FillGuest(self, 0xCD, 96);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float)>(0xE345F, self, pack, item,
                                                                                            1.5f, 2.5f, -3.0f)),
              self);
    return self;
  }
  uint32_t modal = 0;
};

TEST_F(OneShotSoundObjectTest, TheExtensionIsAppendedOnlyWhenMissing) {
  const uint32_t self = Build(AllocString("sounds"), AllocString("bell"));
  EXPECT_EQ(memory::Load32(self), kOneShotSoundVtable);
  EXPECT_EQ(memory::Ref<OneShotSoundObject>(self).sound, 0x7700u);
  EXPECT_EQ(calls, (std::vector<std::string>{"base 0 0", "find sounds.pk bell 1", "list10 " + Hex(self)}));
  calls.clear();
  // This name already contains the extension, so it must reach the lookup unchanged, not as
  // other.pk.pk.
  Build(AllocString("other.pk"), AllocString("gong"));
  EXPECT_TRUE(Called("find other.pk gong 1"));
}

// The 40 letters are cut to 31 before the extension is added; the 34 characters that result are
// cut to 31 again, so nothing of the extension is left.
TEST_F(OneShotSoundObjectTest, LongNamesAreCutToThirtyOneCharacters) {
  const std::string longName(40, 'p');
  Build(AllocString(longName), AllocString(std::string(35, 'i')));
  EXPECT_TRUE(Called("find " + std::string(31, 'p') + " " + std::string(31, 'i') + " 1"));
}

TEST_F(OneShotSoundObjectTest, PlaysOnceOnTheFirstFreeFrameAndDeletesItself) {
  const uint32_t self = Build(AllocString("sounds"), AllocString("bell"));
  AdoptObject(self);
  memory::Store32(self, objectTable);
  Place(self, 4, 5, 6);
  calls.clear();
  // Each of the two conditions is tried alone, first the streaming wait and then the modal screen.
  // Either one must hold back the deletion as well as the sound, or the object would be gone
  // before it played.
  state::StreamingWaitCount = 2;
  Call<Thiscall, void(uint32_t)>(0xE3521, self);
  state::StreamingWaitCount = 0;
  modal = 1;
  Call<Thiscall, void(uint32_t)>(0xE3521, self);
  EXPECT_TRUE(calls.empty());
  modal = 0;
  Call<Thiscall, void(uint32_t)>(0xE3521, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"play 7700 4 5 6 1", "hold 41", "delete " + Hex(self) + " 1"}));
}

// Built as a companion the object has no names: nothing is looked up or played.
TEST_F(OneShotSoundObjectTest, WithoutNamesItDeletesSilently) {
  // One name is not enough: each half-named pair must behave like the pair with no names.
  for (auto [pack, item] : {std::pair{0u, 0u}, {AllocString("p"), 0u}, {0u, AllocString("i")}}) {
    const uint32_t self = Build(pack, item);
    EXPECT_EQ(memory::Ref<OneShotSoundObject>(self).sound, 0u);
    AdoptObject(self);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE3521, self);
    EXPECT_EQ(calls, std::vector<std::string>{"delete " + Hex(self) + " 1"});
  }
}

// The memory is never constructed, so the table that the base destructor finds must come from the
// deleting destructor itself.
TEST_F(OneShotSoundObjectTest, DeletingDestructorRestoresTheTableAndFreesOnBitZero) {
  const uint32_t self = Alloc(96);
  std::vector<uint32_t> log;
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) {
    EXPECT_EQ(memory::Load32(o), kOneShotSoundVtable);
    log.push_back(o);
  });
  // Logs the address plus one to tell a free from a destroy: flags 0 adds only self, flags 1 adds
  // self and then self + 1.
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t o) { log.push_back(o + 1); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5A96, self, 0)), self);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE5A96, self, 1);
  EXPECT_EQ(log, (std::vector<uint32_t>{self, self, self + 1}));
}

}  // namespace
}  // namespace world
