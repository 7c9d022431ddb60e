#include "title/frontend/sprite_registries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SpriteRegistriesTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    instance = Alloc(sizeof(SwfSpriteInstance));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, instance, 3);
  }
  uint32_t Command(int32_t kind) {
    const uint32_t cmd = Alloc(sizeof(SwfFrameCommand));
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfFrameCommandConstructAt, cmd, kind);
  }
  std::vector<uint32_t> FrameCommands(uint32_t frame) {
    std::vector<uint32_t> out;
    for (uint32_t at = memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(instance).frames + 8 * frame).firstCommand;
         at != 0; at = memory::Ref<SwfFrameCommand>(at).next)
      out.push_back(at);
    return out;
  }
  uint32_t instance = 0;
};

TEST_F(SpriteRegistriesTest, DisplayCommandsGoBeforeTheFramesActions) {
  const uint32_t p1 = Command(kSwfPlaceObject), act = Command(kSwfActions), p2 = Command(kSwfPlaceObject2);
  for (uint32_t cmd : {p1, act, p2}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  EXPECT_EQ(FrameCommands(0), (std::vector<uint32_t>{p1, p2, act}));
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 1);
  const uint32_t a2 = Command(kSwfActions), p3 = Command(kSwfRemoveObject2);
  for (uint32_t cmd : {a2, p3}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  EXPECT_EQ(FrameCommands(1), (std::vector<uint32_t>{a2, p3}));
  // A frame past the table drops its command.
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 3);
  const uint32_t late = Command(kSwfPlaceObject);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, late);
  EXPECT_EQ(freed.back(), late);
}

TEST_F(SpriteRegistriesTest, FrameLabelsAndAdvance) {
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 2);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetFrameLabelAt, instance, AllocString("Options"));
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("options"))), 2);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("exit"))), 0xFFFF);
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  s.nextFrame = 2;
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 2);
  EXPECT_EQ(s.nextFrame, 3);
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 0);
  EXPECT_EQ(s.nextFrame, 1);
}

TEST_F(SpriteRegistriesTest, ParseIntListRepeatsTheLastItem) {
  const uint32_t values = Alloc(16);
  memory::FillGuest(values, 0xAB, 16);
  const uint32_t text = AllocString("5, 7");
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, values, 3, text);
  EXPECT_EQ(memory::Load32(values), 5u);
  EXPECT_EQ(memory::Load32(values + 4), 7u);
  EXPECT_EQ(memory::Load32(values + 8), 7u);
  EXPECT_EQ(memory::Load32(values + 12), 0xABABABABu);
  EXPECT_EQ(Text(text), "5, 7");
}

TEST_F(SpriteRegistriesTest, ParseNameListCutsLongItemsToTheirSlot) {
  const uint32_t slots = Alloc(96);
  memory::FillGuest(slots, 0xCD, 96);
  const std::string longName(40, 'q');
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseNameListAt, slots, 2, AllocString("ab," + longName));
  EXPECT_EQ(Text(slots), "ab");
  EXPECT_EQ(Text(slots + 32), std::string(31, 'q'));
  EXPECT_EQ(memory::Load8(slots + 64), 0xCD);
}

TEST_F(SpriteRegistriesTest, SetVariableStoresTheMissingTextForNoValue) {
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("name"),
                                                                AllocString("Ada"), 0);
  const uint32_t node = memory::Ref<SwfSpriteInstance>(instance).variables;
  EXPECT_EQ(Text(memory::Ref<SwfVariableNode>(node).value), "Ada");
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("NAME"), 0, 0);
  // The stand-in for the missing-value text is empty, which a variable holds as null.
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).value, 0u);
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).next, 0u);
}

TEST_F(SpriteRegistriesTest, CopyFromMakesAPlayingCopyOfTheDefinition) {
  SwfSpriteInstance& d = memory::Ref<SwfSpriteInstance>(instance);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetFrameLabelAt, instance, AllocString("Go"));
  const uint32_t place = Command(kSwfPlaceObject2), act = Command(kSwfActions);
  memory::Ref<SwfFrameCommand>(place).name = AllocString("button");
  memory::Ref<SwfFrameCommand>(place).depth = 12;
  memory::Ref<SwfFrameCommand>(place).ratio = 0x3456;
  memory::Ref<SwfFrameCommand>(place).matrix.tx = 7.5f;
  const uint32_t a1 = Alloc(sizeof(SwfAction)), a2 = Alloc(sizeof(SwfAction));
  memory::Ref<SwfAction>(a1) = {};
  memory::Ref<SwfAction>(a1).code = 0x81;
  memory::Ref<SwfAction>(a1).frame = 9;
  memory::Ref<SwfAction>(a1).next = a2;
  memory::Ref<SwfAction>(a2) = {};
  memory::Ref<SwfAction>(a2).code = 0x07;
  memory::Ref<SwfAction>(a2).prev = a1;
  memory::Ref<SwfFrameCommand>(act).actions = a1;
  for (uint32_t cmd : {place, act}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetNameAt, instance, AllocString("hero"));
  d.framePeriod = 83;
  d.parent = 0x3210;
  d.movie = 0x4320;
  d.framesLoaded = 2;
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  const uint32_t x = Alloc(4);
  PlantF32(x, 12.5f);
  memory::Ref<SwfDisplayProperties>(properties).x = x;
  d.properties = properties;

  const uint32_t copy = Alloc(sizeof(SwfSpriteInstance));
  Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, copy, 3);
  SwfSpriteInstance& k = memory::Ref<SwfSpriteInstance>(copy);
  k.owner = 0x9999;
  k.currentFrame = 2;
  k.playing = 0;
  k.visible = 0;
  k.startTime = 1;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfInstanceCopyFromAt, copy, instance)), 1u);
  EXPECT_EQ(k.owner, 0u);
  EXPECT_EQ(k.framesLoaded, 2);
  EXPECT_EQ(k.currentFrame, 0);
  EXPECT_EQ(k.playing, 1);
  EXPECT_EQ(k.visible, 1);
  EXPECT_EQ(k.startTime, kNow);
  EXPECT_EQ(k.framePeriod, 83u);
  EXPECT_EQ(k.parent, 0x3210u);
  EXPECT_EQ(k.movie, 0x4320u);
  EXPECT_EQ(Text(k.name), "hero");
  EXPECT_NE(k.name, d.name);
  const SwfFrame& f = memory::Ref<SwfFrame>(k.frames);
  EXPECT_EQ(Text(f.label), "Go");
  EXPECT_NE(f.label, memory::Ref<SwfFrame>(d.frames).label);
  const uint32_t c1 = f.firstCommand;
  ASSERT_NE(c1, 0u);
  ASSERT_NE(c1, place);
  const SwfFrameCommand& p = memory::Ref<SwfFrameCommand>(c1);
  EXPECT_EQ(p.kind, kSwfPlaceObject2);
  EXPECT_EQ(p.depth, 12);
  EXPECT_EQ(p.ratio, 0x3456);
  EXPECT_EQ(p.matrix.tx, 7.5f);
  EXPECT_EQ(Text(p.name), "button");
  const SwfFrameCommand& q = memory::Ref<SwfFrameCommand>(p.next);
  EXPECT_EQ(q.kind, kSwfActions);
  EXPECT_EQ(q.next, 0u);
  const SwfAction& b1 = memory::Ref<SwfAction>(q.actions);
  EXPECT_EQ(b1.code, 0x81);
  EXPECT_EQ(b1.frame, 9);
  EXPECT_EQ(b1.prev, 0u);
  const SwfAction& b2 = memory::Ref<SwfAction>(b1.next);
  EXPECT_EQ(b2.code, 0x07);
  EXPECT_EQ(b2.prev, q.actions);
  EXPECT_EQ(b2.next, 0u);
  EXPECT_NE(q.actions, a1);
  ASSERT_NE(k.properties, 0u);
  EXPECT_NE(k.properties, properties);
  EXPECT_EQ(memory::LoadF32(memory::Ref<SwfDisplayProperties>(k.properties).x), 12.5f);
  EXPECT_EQ(memory::Ref<SwfFrame>(k.frames + 8).firstCommand, 0u);
}

TEST_F(SpriteRegistriesTest, RewindResetsTheTimelineAndItsNamedChildren) {
  const uint32_t child = Alloc(sizeof(SwfSpriteInstance));
  Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, child, 2);
  Call<Thiscall, void(uint32_t, uint32_t, int32_t, uint16_t)>(kSwfAddNamedChildAt, instance, child, 4, 9);
  for (uint32_t t : {instance, child}) {
    SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(t);
    s.currentFrame = 2;
    s.nextFrame = 3;
    s.gotoState = 3;
    s.gotoFlag = 1;
    s.playing = 0;
  }
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  memory::Ref<SwfSpriteInstance>(instance).properties = properties;
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kSwfStackPushAt, instance + offsetof(SwfSpriteInstance, stack),
                                             AllocString("5"));
  Call<Thiscall, void(uint32_t)>(kSwfRewindAt, instance);
  for (uint32_t t : {instance, child}) {
    const SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(t);
    EXPECT_EQ(s.currentFrame, 0);
    EXPECT_EQ(s.nextFrame, 0);
    EXPECT_EQ(s.gotoState, 0);
    EXPECT_EQ(s.gotoFlag, 0);
    EXPECT_EQ(s.playing, 1);
  }
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(instance).properties, 0u);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(instance).stack, 0u);
  EXPECT_NE(std::find(freed.begin(), freed.end(), properties), freed.end());
  // Both display lists are cleared and their pools trimmed.
  EXPECT_EQ(trimmed, (std::vector<uint32_t>{child + 4, instance + 4}));
}

TEST_F(SpriteRegistriesTest, DestroyReleasesWhatTheTimelineOwns) {
  std::vector<uint32_t> deletedMovies;
  Fake<Thiscall, void(uint32_t)>(kSwfMovieDeleteAt, [&](uint32_t movie) { deletedMovies.push_back(movie); });
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetNameAt, instance, AllocString("gone"));
  const uint32_t name = s.name;
  const uint32_t movie = Alloc(sizeof(SwfMovie));
  s.ownedMovie = movie;
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  s.properties = properties;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("v"),
                                                                AllocString("1"), 0);
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDestroyAt, instance);
  EXPECT_EQ(s.name, 0u);
  EXPECT_EQ(s.ownedMovie, 0u);
  EXPECT_EQ(s.properties, 0u);
  EXPECT_EQ(s.variables, 0u);
  EXPECT_EQ(deletedMovies, (std::vector<uint32_t>{movie}));
  // The properties before the name, the name before the movie.
  const auto at = [&](uint32_t block) { return std::find(freed.begin(), freed.end(), block) - freed.begin(); };
  EXPECT_LT(at(properties), at(name));
  EXPECT_LT(at(name), at(movie));
  EXPECT_LT(at(movie), std::ptrdiff_t(freed.size()));
}

TEST_F(SpriteRegistriesTest, DrawBuildsTheMatrixAndAlphaFromTheProperties) {
  std::vector<SwfMatrix> matrices;
  std::vector<SwfColorTransform> transforms;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfDisplayListDrawAt, [&](uint32_t self, uint32_t m, uint32_t t) {
    EXPECT_EQ(self, instance);
    matrices.push_back(memory::Ref<SwfMatrix>(m));
    transforms.push_back(memory::Ref<SwfColorTransform>(t));
  });
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  const uint32_t x = Alloc(4), alpha = Alloc(4);
  PlantF32(x, 30.5f);
  PlantF32(alpha, 0.25f);
  memory::Ref<SwfDisplayProperties>(properties).x = x;
  memory::Ref<SwfDisplayProperties>(properties).alpha = alpha;
  memory::Ref<SwfSpriteInstance>(instance).properties = properties;
  memory::Ref<SwfSpriteInstance>(instance).visible = 0;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDrawAt, instance);
  EXPECT_TRUE(matrices.empty());
  memory::Ref<SwfSpriteInstance>(instance).visible = 1;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDrawAt, instance);
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0].a, 1.0f);
  EXPECT_EQ(matrices[0].tx, 30.5f);
  EXPECT_EQ(matrices[0].ty, 0.0f);
  EXPECT_EQ(transforms[0].mulAlpha, 0.25f);
  EXPECT_EQ(transforms[0].mulRed, 1.0f);
  EXPECT_EQ(transforms[0].addAlpha, 0.0f);
}

TEST_F(SpriteRegistriesTest, FindTextListIndexComparesTheTableEntries) {
  // The text database answers its entry count (slot 19) and entry texts (slot 23) for the
  // table whose key record it is given.
  std::vector<std::string> entries = {"alpha", "beta", "gamma"};
  int32_t count = 3;
  std::vector<std::string> keys;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [&](uint32_t record, uint32_t name) {
    keys.push_back(Text(name));
    memory::Store32(record, 0x600D);
    return record;
  });
  const uint32_t db = Alloc(8);
  PlantU32(db, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, swf_testing::SwfTestEntry(0), 0, 0,
                           0, swf_testing::SwfTestEntry(1)}));
  Fake<guest::Cdecl, uint32_t()>(0x1C90F, [&] { return db; });
  Fake<Thiscall, int32_t(uint32_t, uint32_t)>(swf_testing::SwfTestEntry(0), [&](uint32_t self, uint32_t key) {
    EXPECT_EQ(self, db);
    EXPECT_EQ(memory::Load32(key), 0x600Du);
    return count;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(swf_testing::SwfTestEntry(1), [&](uint32_t, uint32_t key, int32_t i) {
    EXPECT_EQ(memory::Load32(key), 0x600Du);
    return AllocString(entries[size_t(i)]);
  });
  auto find = [&](const std::string& name) {
    return Call<guest::Cdecl, int32_t(uint32_t)>(kFindTextListIndexAt, AllocString(name));
  };
  EXPECT_EQ(find("alpha"), 0);
  EXPECT_EQ(find("gamma"), 2);
  EXPECT_EQ(find("beta"), 1);
  EXPECT_EQ(find("delta"), 0);
  EXPECT_EQ(keys.back(), Text(kSwfTextListKey));
  count = -1;
  EXPECT_EQ(find("beta"), 0);
}

}  // namespace
}  // namespace frontend
