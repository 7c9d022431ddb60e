/*
 * Drives the object's constructor, update, draw, touch and destructor through their guest
 * addresses, with the engine calls they reach replaced by fakes that append lines to one log. The
 * tests compare that log with an expected list, so the order of calls counts as much as their
 * arguments. Build comes first in each test: it runs the constructor, then sets by hand the fields
 * an update needs. The soundThere switch decides whether the sound lookup succeeds, which lets one
 * test take the object from silent to playing to destroyed.
 */
#include "title/world/animated_sound_object.h"

#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class AnimatedSoundObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Gives the class's table address the 64 slots of the fixture's object table, so virtual calls
    // on the object reach the same handlers.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kAnimatedSoundVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    PlantF32(0x1B4A24, 0.3f);
    PlantF32(0x1B3D70, 1.0f);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("world " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          // The 1, 2, 3 that later show up in the soundAt line come from the position stored here.
          Game(self).position = {x, y, z};
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("world.dtor " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xDB4D8, [this](uint32_t o) { Log("world.update " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xDABA7, [this](uint32_t o) { Log("world.draw " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, float, uint32_t)>(kWorldObjectTouchAt, [this](uint32_t o, float v, uint32_t t) {
      Log("world.touch " + Hex(o) + " " + Num(v) + " " + Hex(t));
    });
    // the holder: slot 7 its animated part, whose slot 10 is the player and slot 1 the step;
    // each asked of itself
    const uint32_t partTable = SlotTable(
        {{1, Stub<Thiscall, void(uint32_t, uint32_t, float)>([this](uint32_t p, uint32_t step, float t) {
            EXPECT_EQ(p, animatedPart);
            // Kept so that the frame fake can check it is handed this very record and not a copy.
            stepRecord = step;
            const MotionStep& s = memory::Ref<MotionStep>(step);
            Log("part.step " + Hex(s.object) + " " + Num(s.scale) + " " + Num(s.displacement.x) + " " +
                Num(s.displacement.y) + " " + Num(s.displacement.z) + " " + std::to_string(s.turn) + " " +
                Hex(s.flags) + " " + Num(t));
          })},
         {10, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t p) {
            EXPECT_EQ(p, animatedPart);
            // A marker that is never dereferenced. Seeing 91A7 in the blend line proves the
            // constructor took the player from slot 10 of the part that the holder's slot 7
            // answered.
            return 0x91A7u;
          })}});
    animatedPart = Alloc(8);
    memory::Store32(animatedPart, partTable);
    const uint32_t holderTable = SlotTable({{7, Stub<Thiscall, uint32_t(uint32_t)>([this](uint32_t h) {
                                               EXPECT_EQ(h, holder);
                                               return animatedPart;
                                             })}});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this, holderTable](uint32_t h, uint32_t owner) {
      Log("holder " + Hex(h) + " " + Hex(owner));
      // The table must be in place before this returns, because the object's constructor goes on
      // to ask the holder for its part when it starts the animation.
      memory::Store32(h, holderTable);
      holder = h;
      return h;
    });
    Fake<Thiscall, void(uint32_t)>(0x105094, [this](uint32_t h) { Log("holder.dtor " + Hex(h)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t l) {
      Log("item " + Hex(pack) + " " + Hex(item) + " " + Hex(l));
      // A found item is the key plus 0x10000000, so 1C63E8 becomes 101C63E8 and the log tells a
      // looked-up item from its key. The animation is found every time; the sound depends on
      // soundThere.
      return item == 0x1C75FC && !soundThere ? 0u : item + 0x10000000;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t i, float b,
                                                                              uint32_t f) {
      Log("blend " + Hex(p) + " " + Hex(i) + " " + Num(b) + " " + Hex(f));
      return 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 17;
        });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { Log("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { Log("stop " + std::to_string(h)); });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t step) {
      EXPECT_EQ(step, stepRecord) << "the record the part stepped with";
      Log("frame " + Hex(o) + " " + Hex(memory::Load32(step)));
      return 1;
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kAnimatedSoundSize);
    // Fills bytes 248 to 703, all that follows the base, so the -1 in sound and the 0 in soundItem
    // must have been written by the constructor.
    memory::FillGuest(self + 248, 0xCD, 456);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFB313, self, 0x1C0101,
                                                                                           1.0f, 2.0f, 3.0f, 0x77)),
              self);
    AdoptObject(self);
    memory::Store32(self, kAnimatedSoundVtable);
    // Points at the embedded holder at +252. This and the 0.5 below are set after the constructor
    // has run; the 0.5 returns as the last number of the part.step line.
    Obj(self).memberE = self + 252;
    Mem(Obj(self).components).componentFloat = 0.5f;
    return self;
  }
  AnimatedSoundObject& A(uint32_t self) { return memory::Ref<AnimatedSoundObject>(self); }
  uint32_t animatedPart = 0, holder = 0, stepRecord = 0;
  bool soundThere = false;
};

TEST_F(AnimatedSoundObjectTest, ConstructionStartsTheAnimation) {
  const uint32_t self = Build();
  EXPECT_EQ(A(self).sound, -1);
  EXPECT_EQ(A(self).soundItem, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"world 1C0101 1 2 3 77", "holder " + Hex(self + 252) + " " + Hex(self),
                                             "list10 " + Hex(self), "item 1C63D8 1C63E8 1",
                                             "blend 91A7 101C63E8 0.3 803"}));
  calls.clear();
  // Bit 0 of the flags adds the free, which comes after both destructors. The holder goes before
  // the base, the reverse of construction.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10108F, self, 1)), self);  // no sound: no stop
  EXPECT_EQ(calls, (std::vector<std::string>{"holder.dtor " + Hex(self + 252), "world.dtor " + Hex(self),
                                             "free " + Hex(self)}));
}

TEST_F(AnimatedSoundObjectTest, SoundIsLookedUpUntilFoundThenKept) {
  const uint32_t self = Build();
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1010AB, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"item 1C63D8 1C75FC 1", "world.update " + Hex(self),
                                             "part.step " + Hex(self) + " 1 0 0 0 0 0 0.5",
                                             "frame " + Hex(self) + " " + Hex(self)}));
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1010AB, self);
  // A failed lookup is not remembered: soundItem stays 0, so each update asks once more, while the
  // part keeps stepping without a sound.
  EXPECT_EQ(Count("item "), 1);
  soundThere = true;
  calls.clear();
  // Now the item is found, the sound starts ahead of the base update, and its handle 17 is held
  // and stored for the destructor.
  Call<Thiscall, void(uint32_t)>(0x1010AB, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"item 1C63D8 1C75FC 1", "soundAt 101C75FC 1 2 3 1", "hold 17",
                                             "world.update " + Hex(self), "part.step " + Hex(self) + " 1 0 0 0 0 0 0.5",
                                             "frame " + Hex(self) + " " + Hex(self)}));
  EXPECT_EQ(A(self).sound, 17);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x1010AB, self);
  // With soundItem set, the update skips the lookup.
  EXPECT_EQ(Count("item "), 0);
  calls.clear();
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xFB3D1, self, 2.5f, 0xABC);
  Call<Thiscall, void(uint32_t)>(0xFB3CC, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"world.touch " + Hex(self) + " 2.5 ABC", "world.draw " + Hex(self)}));
  calls.clear();
  // Flags of 0 leave the memory allocated. The stop comes first, before the holder and the base
  // are torn down.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10108F, self, 0)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 17", "holder.dtor " + Hex(self + 252), "world.dtor " + Hex(self)}));
}

}  // namespace
}  // namespace world
