/*
 * Runs the script commands by guest address and compares what they ask for with an expected log.
 * The fixture replaces each attach operation with a fake that writes its name, owner and arguments
 * as one line, while components to be removed are planted in the object's list and log their own
 * deletion. Since the whole log is compared, an extra call fails a test just as a missing one
 * does. Rejected input is therefore checked by an empty log or by lines that don't appear.
 */
#include <string>
#include <vector>

#include "title/components/entries.h"
#include "title/core/game_object.h"
#include "title/world/test_commands.h"

namespace world {
namespace {

using guest::Cdecl;
using world_testing::Hex;
using world_testing::Num;

constexpr uint32_t kAttachByKindAt = 0xD50EB, kAttachFlaggedAt = 0xD5253, kRemoveModeAt = 0xD528F,
                   kAttachLinkAt = 0xD5342, kAttachPairAt = 0xD5374, kAttachValueAt = 0xD53AC,
                   kAttachNamedSoundAt = 0xD53CB, kRemoveTypedAt = 0xD547F, kAttachPAt = 0xD54BA;
constexpr uint32_t kCompCmdNull = core::kNullGameObject;

// Every attach operation is a recording fake: "name owner args...".
class ComponentCommandsTest : public world_testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Three different values, so the logged number tells which image constant a case read.
    PlantF32(0x1B5930, 2.5f);
    PlantF32(0x1B58D8, 7.0f);
    PlantF32(0x1B4948, 11.0f);
    namespace k = components;
    // Reads the three words back inside the call, while the caller's stack memory still holds
    // them. The signed conversion makes an unused word print as -1.
    Fake<Cdecl, bool(uint32_t, int32_t, float, uint32_t, int32_t, int32_t)>(
        k::kAttachKindHolderComponentAt, [this](uint32_t o, int32_t mode, float p, uint32_t w, int32_t a, int32_t b) {
          Log("mode " + Hex(o) + " " + std::to_string(mode) + " " + Num(p) + " [" +
              std::to_string(int32_t(memory::Load32(w))) + " " + std::to_string(int32_t(memory::Load32(w + 4))) +
              " " + std::to_string(int32_t(memory::Load32(w + 8))) + "] " + std::to_string(a) + " " +
              std::to_string(b));
          return true;
        });
    // The three flags are printed side by side as digits, so true, false, true reads as 101.
    Fake<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(
        k::kAttachTypedComponentJAt, [this](uint32_t o, uint8_t a, uint8_t b, uint8_t d) {
          Log("J " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
          return true;
        });
    Fake<Cdecl, bool(uint32_t, int32_t)>(k::kAttachTypedComponentAAt, [this](uint32_t o, int32_t v) {
      Log("A " + Hex(o) + " " + std::to_string(v));
      return true;
    });
    Fake<Cdecl, bool(uint32_t, uint8_t)>(k::kAttachTypedComponentBAt, [this](uint32_t o, uint8_t v) {
      Log("B " + Hex(o) + " " + std::to_string(v));
      return true;
    });
    Fake<Cdecl, bool(uint32_t, uint8_t)>(k::kAttachStateBitComponentBAt, [this](uint32_t o, uint8_t v) {
      Log("bitB " + Hex(o) + " " + std::to_string(v));
      return true;
    });
    // Both names are copied out of guest memory during the call, because their buffers belong to
    // the command's stack frame.
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint8_t)>(
        k::kAttachNamedSoundComponentAt, [this](uint32_t o, uint32_t pack, uint32_t sound, uint8_t atOwner) {
          Log("sound " + Hex(o) + " " + memory::ReadGuestCString(pack, 300) + " " +
              memory::ReadGuestCString(sound, 300) + " " + std::to_string(atOwner));
          return true;
        });
    const std::pair<uint32_t, const char*> ownerOnly[] = {{k::kAttachTypedComponentKAt, "K"},
                                                          {k::kAttachDefinitionModeComponentAt, "S"},
                                                          {k::kAttachStateBitComponentAt, "bit"}};
    // Each fake captures its name as its own std::string: the fake outlives the loop variables,
    // and the + that builds the log line needs a string on one side.
    for (auto [at, name] : ownerOnly)
      Fake<Cdecl, bool(uint32_t)>(at, [this, name = std::string(name)](uint32_t o) {
        Log(name + " " + Hex(o));
        return true;
      });
    // Kept apart from the list above because these operations return nothing, so their fakes need
    // another signature.
    const std::pair<uint32_t, const char*> unbuilt[] = {{k::kAttachTypedComponentQAt, "Q"},
                                                        {k::kAttachTypedComponentRAt, "R"},
                                                        {k::kAttachTypedComponentTAt, "T"},
                                                        {k::kAttachTypedComponentXAt, "X"}};
    for (auto [at, name] : unbuilt)
      Fake<Cdecl, void(uint32_t)>(at, [this, name = std::string(name)](uint32_t o) { Log(name + " " + Hex(o)); });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(k::kAttachIntValueComponentAt, [this](uint32_t o, uint32_t v) {
      Log("P " + Hex(o) + " " + std::to_string(int32_t(v)));
      return true;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(k::kAttachTypedComponentVAt,
                                          [this](uint32_t o, uint32_t other) { Log("V " + Hex(o) + " " + Hex(other)); });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t)>(k::kAttachTypedComponentWAt, [this](uint32_t o, int32_t a, int32_t b) {
      Log("W " + Hex(o) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    object = MakeObject().address;
    // A second object to serve as the partner in the link test, so that owner and partner print as
    // different addresses.
    other = MakeObject().address;
  }
  // A component in the object's list under `type` whose table is the objects' (slot 20 logs).
  uint32_t AddComponent(uint32_t type, uint32_t modeWord) {
    const uint32_t comp = Alloc(52);
    memory::Store32(comp, objectTable);
    // The same offset the remove command compares with its mode.
    memory::Store32(comp + 16, modeWord);
    // Adding a second component under the same type replaces the first, so a loop can add one for
    // every case without clearing the map.
    Mem(Obj(object).components).componentsByType[type] = comp;
    return comp;
  }
  uint32_t object = 0, other = 0;
};

TEST_F(ComponentCommandsTest, KindsPickTheirCaseThroughTheImageTable) {
  // The image's table, planted out of order: kind k runs the case at table[k - 1].
  const uint32_t caseOf[15] = {0xD520C, 0xD512A, 0xD51BE, 0xD51D9, 0xD5139, 0xD515E, 0xD517A, 0xD5195,
                               0xD519D, 0xD51A5, 0xD51AE, 0xD51B6, 0xD51C7, 0xD51D1, 0xD5204};
  // Index 0 belongs to kind 1. Kind 2 reads the word at 0xD5217 + 4, finds 0xD512A, and so must
  // log mode 0 with the words 0, 1 and -1.
  for (uint32_t i = 0; i < 15; ++i) PlantU32(0xD5217 + 4 * i, caseOf[i]);
  const std::string o = Hex(object);
  const std::string expected[15] = {
      "S " + o,
      "mode " + o + " 0 2.5 [0 1 -1] 0 15",
      "mode " + o + " 0 2.5 [1 -1 -1] 0 15",
      "mode " + o + " 0 2.5 [18 19 -1] 0 15",
      "mode " + o + " 1 2.5 [1 2 -1] 30 15",
      "mode " + o + " 2 7 [8 -1 -1] 0 15",
      "mode " + o + " 3 11 [1 2 3] 0 360",
      "X " + o,
      "bit " + o,
      "bitB " + o + " 0",
      "T " + o,
      "Q " + o,
      "B " + o + " 0",
      "K " + o,
      "R " + o,
  };
  for (uint32_t kind = 1; kind <= 15; ++kind) {
    calls.clear();
    EXPECT_EQ(Command(kAttachByKindAt, object, kind), 0u);
    EXPECT_EQ(calls, std::vector<std::string>{expected[kind - 1]}) << kind;
  }
  // A zero object attaches to the null game object.
  calls.clear();
  // Kind 1 leads to the S case in the table planted above.
  Command(kAttachByKindAt, 0, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"S " + Hex(kCompCmdNull)});
  // The values around the valid range: less one, 0 wraps to 0xFFFFFFFF, 16 becomes 15 and
  // 0xFFFFFFFF becomes 0xFFFFFFFE, and all three fail the bound of 15.
  for (uint32_t kind : {0u, 16u, 0xFFFFFFFFu}) {
    calls.clear();
    EXPECT_EQ(Command(kAttachByKindAt, object, kind), 0u);
    EXPECT_TRUE(calls.empty()) << kind;
  }
}

TEST_F(ComponentCommandsTest, FlaggedComponentTakesTruthValuesAndAnswersOne) {
  EXPECT_EQ(Command(kAttachFlaggedAt, object, 7, 0, -1), 1u);
  // The low byte of 0x100 is zero, so this logs 010 only if the value is tested before it is
  // narrowed to a byte. The zero object still answers 1.
  EXPECT_EQ(Command(kAttachFlaggedAt, 0, 0, 0x100, 0), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"J " + Hex(object) + " 101", "J " + Hex(kCompCmdNull) + " 010"}));
}

TEST_F(ComponentCommandsTest, ModeComponentIsRemovedOnlyByTheModeThatNamesItsWord) {
  struct Case {
    uint32_t word, mode;
    bool removed;
  };
  // The first six rows pair each accepted script value with the word it stands for. The next three
  // use accepted values against a different word, and the last five use values the command doesn't
  // know. The row {0, 0} shows that the script value is not the stored mode itself.
  const Case cases[] = {{0, 1, true},  {0, 10, true}, {0, 13, true}, {1, 4, true},  {2, 5, true},
                        {3, 6, true},  {2, 4, false}, {2, 6, false}, {2, 1, false}, {0, 0, false},
                        {0, 2, false}, {0, 3, false}, {0, 7, false}, {3, 14, false}};
  for (const Case& k : cases) {
    const uint32_t comp = AddComponent(0x1DDB38, k.word);
    calls.clear();
    EXPECT_EQ(Command(kRemoveModeAt, object, k.mode), 0u);
    // The trailing 1 is the argument the command hands to the delete slot.
    EXPECT_EQ(calls, k.removed ? std::vector<std::string>{"delete " + Hex(comp) + " 1"} : std::vector<std::string>{})
        << k.word << " " << k.mode;
  }
  // Another type or none: nothing to delete.
  Mem(Obj(object).components).componentsByType.clear();
  // Word 2 would match script value 5, so the type alone keeps this component from being deleted.
  AddComponent(0x1DE238, 2);
  calls.clear();
  Command(kRemoveModeAt, object, 5);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ComponentCommandsTest, ModedAttachesNeedTheObjectAndModeOne) {
  const std::string o = Hex(object);
  Command(kAttachLinkAt, object, 1, other);
  // A zero partner is replaced by the null game object, while the zero owner two commands below
  // stops the attach.
  Command(kAttachLinkAt, object, 1, 0);
  Command(kAttachLinkAt, object, 2, other);
  Command(kAttachLinkAt, 0, 1, other);
  Command(kAttachPairAt, object, 1, 12, 34);
  Command(kAttachPairAt, object, 1, 12, 0);  // b = 0: nothing
  Command(kAttachPairAt, object, 0, 12, 34);
  Command(kAttachPairAt, 0, 1, 12, 34);
  // A negative value shows that the sign survives the trip through the command's unsigned
  // arguments.
  Command(kAttachValueAt, object, 1, -9);
  Command(kAttachValueAt, object, 2, 9);
  Command(kAttachValueAt, 0, 1, 9);
  Command(kAttachPAt, object, 0x55);
  Command(kAttachPAt, 0, 0x55);
  // Five lines from thirteen commands: the other eight each fail one condition. The value 0x55
  // prints as 85.
  EXPECT_EQ(calls, (std::vector<std::string>{"V " + o + " " + Hex(other), "V " + o + " " + Hex(kCompCmdNull),
                                             "W " + o + " 12 34", "A " + o + " -9", "P " + o + " 85"}));
}

TEST_F(ComponentCommandsTest, NamedSoundBuildsPackAndItemNamesAndItsFlagFromTheMode) {
  // With these suffixes planted, forest.x is expected to become forest.pak, losing what follows
  // the dot, and howl, which has no dot, to become howl.snd.
  PlantString(0x1E5260, ".pak");
  PlantString(0x1E5288, ".snd");
  const uint32_t pack = AllocString("forest.x"), sound = AllocString("howl");
  const std::string o = Hex(object);
  Command(kAttachNamedSoundAt, object, 1, pack, sound);
  Command(kAttachNamedSoundAt, object, 2, pack, sound);
  // Modes 3 and 0 lie on either side of the accepted pair; like the zero object below, they must
  // add nothing to the log.
  Command(kAttachNamedSoundAt, object, 3, pack, sound);
  Command(kAttachNamedSoundAt, object, 0, pack, sound);
  Command(kAttachNamedSoundAt, 0, 1, pack, sound);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound " + o + " forest.pak howl.snd 0",
                                             "sound " + o + " forest.pak howl.snd 1"}));
}

TEST_F(ComponentCommandsTest, TypedComponentIsRemovedInModesOneAndTwo) {
  const uint32_t comp = AddComponent(0x1DE238, 0);
  // A second component of another type, so a search for the wrong type would log a different
  // address.
  AddComponent(0x1DDB38, 0);
  // Modes 0 and 3 log nothing, 1 and 2 one deletion each. The same address appears twice because
  // the faked delete leaves the component in the map.
  for (uint32_t mode : {0u, 3u, 1u, 2u}) Command(kRemoveTypedAt, object, mode);
  Command(kRemoveTypedAt, 0, 1);
  const std::string del = "delete " + Hex(comp) + " 1";
  EXPECT_EQ(calls, (std::vector<std::string>{del, del}));
  // The other component stays attached, so the empty log below also shows that the command doesn't
  // fall back to a different type.
  Mem(Obj(object).components).componentsByType.erase(0x1DE238);
  calls.clear();
  Command(kRemoveTypedAt, object, 1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace world
