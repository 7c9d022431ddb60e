/*
 * Exercises a timeline's registries by calling each function at its address, with its calling
 * convention, on records laid out in guest memory, then reading those records back directly. Most
 * tests start from one freshly constructed instance and fill it through the same calls the program
 * uses; some write fields or link nodes by hand. Neighbouring functions are replaced by fakes that
 * log their arguments in local vectors, so order and repetition can be checked. Releases are
 * judged from the shared logs of freed blocks and trimmed pools, which makes the order of cleanup
 * part of what is tested.
 */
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

// Gives each test its own timeline with three frames, numbered 0 to 2. Frame 3 is therefore the
// first index outside the table, which several tests rely on.
class SpriteRegistriesTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    instance = Alloc(sizeof(SwfSpriteInstance));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, instance, 3);
  }
  // The command is built in a block from AllocFilled, so a field the test does not set, such as
  // the next link, is only usable because the constructor writes it.
  uint32_t Command(int32_t kind) {
    const uint32_t cmd = AllocFilled(sizeof(SwfFrameCommand));
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfFrameCommandConstructAt, cmd, kind);
  }
  // Returns the guest addresses of a frame's commands in chain order, so a comparison checks both
  // which blocks are linked and their sequence. A frame without commands gives an empty vector.
  std::vector<uint32_t> FrameCommands(uint32_t frame) {
    std::vector<uint32_t> out;
    // A frame record takes 8 bytes: frame 1 is read at frames + 8. The walk ends at the null link.
    for (uint32_t at = memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(instance).frames + 8 * frame).firstCommand;
         at != 0; at = memory::Ref<SwfFrameCommand>(at).next)
      out.push_back(at);
    return out;
  }
  uint32_t instance = 0;
};

// The order of adding differs from the order kept: place, actions, place becomes place, place,
// actions. The two place commands keep their own order.
TEST_F(SpriteRegistriesTest, DisplayCommandsGoBeforeTheFramesActions) {
  const uint32_t p1 = Command(kSwfPlaceObject), act = Command(kSwfActions), p2 = Command(kSwfPlaceObject2);
  for (uint32_t cmd : {p1, act, p2}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  EXPECT_EQ(FrameCommands(0), (std::vector<uint32_t>{p1, p2, act}));
  // The loading frame decides where later commands go, so the next additions land in frame 1 and
  // leave frame 0 as it was.
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 1);
  const uint32_t a2 = Command(kSwfActions), p3 = Command(kSwfRemoveObject2);
  for (uint32_t cmd : {a2, p3}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  // A remove command is not moved forward. Added after an action command it stays behind it,
  // unlike the second place command above.
  EXPECT_EQ(FrameCommands(1), (std::vector<uint32_t>{a2, p3}));
  // A frame past the table drops its command.
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 3);
  const uint32_t late = Command(kSwfPlaceObject);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, late);
  // Adding hands the command over to the timeline, which frees it when there is no frame to hold
  // it. The caller must not use the address after the call.
  EXPECT_EQ(freed.back(), late);
}

// A label is attached to the current loading frame, and the lookup answers that frame's index
// whatever the letter case. An unknown label gives 0xFFFF, the value of kSwfNoFrame, which callers
// must test before using the result as an index.
TEST_F(SpriteRegistriesTest, FrameLabelsAndAdvance) {
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 2);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetFrameLabelAt, instance, AllocString("Options"));
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("options"))), 2);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("exit"))), 0xFFFF);
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  // Advancing makes nextFrame current and then adds one to it. From 2 this gives current 2 and
  // next 3, so nextFrame may equal the frame count between calls. The following advance finds 3
  // outside the table and wraps to current 0, next 1.
  s.nextFrame = 2;
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 2);
  EXPECT_EQ(s.nextFrame, 3);
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 0);
  EXPECT_EQ(s.nextFrame, 1);
}

TEST_F(SpriteRegistriesTest, ParseIntListRepeatsTheLastItem) {
  // Room for four values although three are requested. The fourth keeps its fill pattern, so a
  // write beyond the count would show.
  const uint32_t values = Alloc(16);
  memory::FillGuest(values, 0xAB, 16);
  // Two items for three values: the parser yields 5, 7 and then 7 again. The space after the comma
  // does not disturb the second number.
  const uint32_t text = AllocString("5, 7");
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, values, 3, text);
  EXPECT_EQ(memory::Load32(values), 5u);
  EXPECT_EQ(memory::Load32(values + 4), 7u);
  EXPECT_EQ(memory::Load32(values + 8), 7u);
  EXPECT_EQ(memory::Load32(values + 12), 0xABABABABu);
  // The list text reads the same after parsing, so a caller can go on using its string.
  EXPECT_EQ(Text(text), "5, 7");
}

TEST_F(SpriteRegistriesTest, ParseNameListCutsLongItemsToTheirSlot) {
  // Three slots of 32 bytes for a count of two. The last slot is a guard against writing past the
  // requested names.
  const uint32_t slots = Alloc(96);
  memory::FillGuest(slots, 0xCD, 96);
  // Forty characters cannot fit a slot, so 31 are kept and the 32nd byte holds the terminator. The
  // second name thus ends at byte 63, and byte 64 must still hold the fill.
  const std::string longName(40, 'q');
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseNameListAt, slots, 2, AllocString("ab," + longName));
  EXPECT_EQ(Text(slots), "ab");
  EXPECT_EQ(Text(slots + 32), std::string(31, 'q'));
  EXPECT_EQ(memory::Load8(slots + 64), 0xCD);
}

TEST_F(SpriteRegistriesTest, SetVariableStoresTheMissingTextForNoValue) {
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("name"),
                                                                AllocString("Ada"), 0);
  // The node's address is kept across the second call to show that the variable is updated in
  // place.
  const uint32_t node = memory::Ref<SwfSpriteInstance>(instance).variables;
  EXPECT_EQ(Text(memory::Ref<SwfVariableNode>(node).value), "Ada");
  // The name differs only in case and the value is a null address, so this must reach the existing
  // variable and not create a second one.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("NAME"), 0, 0);
  // The stand-in for the missing-value text is empty, which a variable holds as null.
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).value, 0u);
  // A null next link, together with the changed value in the same node, shows that no duplicate
  // was added for the other spelling.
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
  // Two linked actions are the smallest list that shows whether both directions of the links are
  // rebuilt in the copy.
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
  // The parent and movie are plain numbers, not allocated records. They are expected in the copy
  // unchanged, so these two links are shared with the definition and not duplicated.
  d.parent = 0x3210;
  d.movie = 0x4320;
  d.framesLoaded = 2;
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  // A property is held as the address of its value, which means a full copy needs a new value
  // block as well as a new record.
  const uint32_t x = Alloc(4);
  PlantF32(x, 12.5f);
  memory::Ref<SwfDisplayProperties>(properties).x = x;
  d.properties = properties;

  const uint32_t copy = AllocFilled(sizeof(SwfSpriteInstance));
  Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, copy, 3);
  SwfSpriteInstance& k = memory::Ref<SwfSpriteInstance>(copy);
  // These fields get values a fresh playing copy must not have, so the checks below prove that
  // copying resets them and does not merely leave the constructor's state.
  k.owner = 0x9999;
  k.currentFrame = 2;
  k.playing = 0;
  k.visible = 0;
  k.startTime = 1;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfInstanceCopyFromAt, copy, instance)), 1u);
  // The copy belongs to no sprite until someone assigns an owner; the previous owner is dropped,
  // not kept.
  EXPECT_EQ(k.owner, 0u);
  EXPECT_EQ(k.framesLoaded, 2);
  EXPECT_EQ(k.currentFrame, 0);
  EXPECT_EQ(k.playing, 1);
  EXPECT_EQ(k.visible, 1);
  // The start time comes from the clock at the moment of copying, while the frame period is taken
  // from the definition.
  EXPECT_EQ(k.startTime, kNow);
  EXPECT_EQ(k.framePeriod, 83u);
  EXPECT_EQ(k.parent, 0x3210u);
  EXPECT_EQ(k.movie, 0x4320u);
  EXPECT_EQ(Text(k.name), "hero");
  // Equal text at a different address: each timeline owns its name, so destroying one leaves the
  // other's intact.
  EXPECT_NE(k.name, d.name);
  const SwfFrame& f = memory::Ref<SwfFrame>(k.frames);
  EXPECT_EQ(Text(f.label), "Go");
  EXPECT_NE(f.label, memory::Ref<SwfFrame>(d.frames).label);
  const uint32_t c1 = f.firstCommand;
  ASSERT_NE(c1, 0u);
  // This must stop the test on failure, because everything below would otherwise inspect the
  // definition's own command and pass for the wrong reason.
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
  // The back link points to the copied first action, not to a1. A plain copy of the record would
  // have kept the address from the definition's list.
  EXPECT_EQ(b2.prev, q.actions);
  EXPECT_EQ(b2.next, 0u);
  EXPECT_NE(q.actions, a1);
  ASSERT_NE(k.properties, 0u);
  EXPECT_NE(k.properties, properties);
  EXPECT_EQ(memory::LoadF32(memory::Ref<SwfDisplayProperties>(k.properties).x), 12.5f);
  // The second frame had no commands, and its copy stays empty.
  EXPECT_EQ(memory::Ref<SwfFrame>(k.frames + 8).firstCommand, 0u);
}

TEST_F(SpriteRegistriesTest, RewindResetsTheTimelineAndItsNamedChildren) {
  const uint32_t child = AllocFilled(sizeof(SwfSpriteInstance));
  Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, child, 2);
  Call<Thiscall, void(uint32_t, uint32_t, int32_t, uint16_t)>(kSwfAddNamedChildAt, instance, child, 4, 9);
  // Both timelines are put in the same disturbed state, so one loop can later confirm that
  // rewinding reaches the child as well as the parent.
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
  // The push takes the address of the stack field itself, since that field holds the head of the
  // stack and is null when empty.
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kSwfStackPushAt, instance + offsetof(SwfSpriteInstance, stack),
                                             AllocString("5"));
  Call<Thiscall, void(uint32_t)>(kSwfRewindAt, instance);
  for (uint32_t t : {instance, child}) {
    const SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(t);
    EXPECT_EQ(s.currentFrame, 0);
    // Rewinding leaves nextFrame at 0, not 1, so the first advance afterwards enters frame 0 and
    // only then sets nextFrame to 1.
    EXPECT_EQ(s.nextFrame, 0);
    EXPECT_EQ(s.gotoState, 0);
    EXPECT_EQ(s.gotoFlag, 0);
    EXPECT_EQ(s.playing, 1);
  }
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(instance).properties, 0u);
  EXPECT_EQ(memory::Ref<SwfSpriteInstance>(instance).stack, 0u);
  // Clearing the field is not enough: the properties record belongs to the timeline and has to be
  // released too.
  EXPECT_NE(std::find(freed.begin(), freed.end(), properties), freed.end());
  // Both display lists are cleared and their pools trimmed.
  EXPECT_EQ(trimmed, (std::vector<uint32_t>{child + 4, instance + 4}));
}

TEST_F(SpriteRegistriesTest, DestroyReleasesWhatTheTimelineOwns) {
  std::vector<uint32_t> deletedMovies;
  // The fake only logs the movie and frees nothing. The movie's entry in the freed log must
  // therefore come from the destroy call itself, after it has run the movie's own cleanup.
  Fake<Thiscall, void(uint32_t)>(kSwfMovieDeleteAt, [&](uint32_t movie) { deletedMovies.push_back(movie); });
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetNameAt, instance, AllocString("gone"));
  // The address is saved now because destroying sets the field to null.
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
  // A block that was never freed gets the position freed.size(). This bound proves the movie was
  // released, and through the two comparisons above it proves the same for the name and the
  // properties.
  EXPECT_LT(at(movie), std::ptrdiff_t(freed.size()));
}

TEST_F(SpriteRegistriesTest, DrawBuildsTheMatrixAndAlphaFromTheProperties) {
  std::vector<SwfMatrix> matrices;
  std::vector<SwfColorTransform> transforms;
  // The matrix and transform are copied during the call, as their addresses need not stay valid
  // once drawing returns.
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfDisplayListDrawAt, [&](uint32_t self, uint32_t m, uint32_t t) {
    EXPECT_EQ(self, instance);
    matrices.push_back(memory::Ref<SwfMatrix>(m));
    transforms.push_back(memory::Ref<SwfColorTransform>(t));
  });
  const uint32_t properties = Alloc(sizeof(SwfDisplayProperties));
  // Only two properties are supplied; the others stay null and must fall back to neutral values:
  // scale 1, offset 0, multiplier 1, addition 0.
  const uint32_t x = Alloc(4), alpha = Alloc(4);
  PlantF32(x, 30.5f);
  PlantF32(alpha, 0.25f);
  memory::Ref<SwfDisplayProperties>(properties).x = x;
  memory::Ref<SwfDisplayProperties>(properties).alpha = alpha;
  memory::Ref<SwfSpriteInstance>(instance).properties = properties;
  // A hidden timeline must not reach the display list at all, even though its properties are
  // filled in.
  memory::Ref<SwfSpriteInstance>(instance).visible = 0;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDrawAt, instance);
  EXPECT_TRUE(matrices.empty());
  memory::Ref<SwfSpriteInstance>(instance).visible = 1;
  Call<Thiscall, void(uint32_t)>(kSwfInstanceDrawAt, instance);
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0].a, 1.0f);
  // The x property arrives in the matrix as given, 30.5 to 30.5, and alpha becomes the multiplier,
  // not the added term.
  EXPECT_EQ(matrices[0].tx, 30.5f);
  EXPECT_EQ(matrices[0].ty, 0.0f);
  EXPECT_EQ(transforms[0].mulAlpha, 0.25f);
  EXPECT_EQ(transforms[0].mulRed, 1.0f);
  EXPECT_EQ(transforms[0].addAlpha, 0.0f);
}

// Text fields: each added field is a copy of its definition, clipped like the owner, appended in
// order; a field is found by its variable name (any case) and, when given, its id; text, wide
// text and colour go to every field bound to the name.
TEST_F(SpriteRegistriesTest, TextFieldsAreFoundAndFilledByTheirVariableName) {
  // Twenty entries of four bytes reach exactly to slot 19, the one through which a field answers
  // its variable name.
  const uint32_t fieldTable = Alloc(4 * 20);
  memory::Store32(fieldTable + 4 * 19, swf_testing::SwfTestEntry(40));
  Fake<Thiscall, uint32_t(uint32_t)>(swf_testing::SwfTestEntry(40), [](uint32_t f) {
    return memory::Ref<SwfEditText>(f).variableName;
  });
  std::vector<uint32_t> copied;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfEditTextCopyConstructAt, [&](uint32_t self, uint32_t source) {
    copied.push_back(source);
    memory::Ref<SwfEditText>(self) = memory::Ref<SwfEditText>(source);
    // The table is stored after the record is copied, since the copy would overwrite the first
    // word and the name call would miss the fake.
    memory::Store32(self, fieldTable);
    return self;
  });
  std::vector<std::vector<float>> clips;
  Fake<Thiscall, void(uint32_t, float, float, float, float)>(kSwfCharacterSetClipRectAt, [&](uint32_t, float a, float b,
                                                                                             float c2, float d) {
    clips.push_back({a, b, c2, d});
  });
  const auto definition = [&](const char* name, uint16_t id) {
    const uint32_t d = New<SwfEditText>();
    memory::Ref<SwfEditText>(d).base.id = id;
    memory::Ref<SwfEditText>(d).variableName = name ? AllocString(name) : 0;
    return d;
  };
  const uint32_t owner = New<SwfCharacter>();
  memory::Ref<SwfCharacter>(owner).hasClipRect = 1;
  const float rect[4] = {10.0f, 20.0f, 30.0f, 40.0f};  // x0, x1, y0, y1
  for (int i = 0; i < 4; ++i) memory::Ref<SwfCharacter>(owner).clipRect[i] = rect[i];
  memory::Ref<SwfSpriteInstance>(instance).owner = owner;
  const auto add = [&](uint32_t d) { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfAddTextFieldAt, instance, d); };
  // The first two share a name in different case, and the first and third share an id. Neither key
  // alone identifies a field, so a lookup that ignored one of them would be caught.
  const uint32_t d1 = definition("Score", 7), d2 = definition("score", 9), d3 = definition("lives", 7), d4 = definition(nullptr, 3);
  const uint32_t f1 = add(d1), f2 = add(d2), f3 = add(d3), f4 = add(d4);
  EXPECT_EQ(copied, (std::vector<uint32_t>{d1, d2, d3, d4}));
  EXPECT_EQ(clips, std::vector<std::vector<float>>(4, {10.0f, 30.0f, 20.0f, 40.0f}));  // (x0, y0, x1, y1)
  std::vector<uint32_t> order;
  for (uint32_t n = memory::Ref<SwfSpriteInstance>(instance).textFields; n != 0; n = memory::Ref<SwfTextFieldNode>(n).next)
    order.push_back(memory::Ref<SwfTextFieldNode>(n).field);
  EXPECT_EQ(order, (std::vector<uint32_t>{f1, f2, f3, f4}));
  const auto find = [&](const char* name, int32_t id) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindTextFieldAt, instance, name ? AllocString(name) : 0, id);
  };
  // An id of 0 means no id is asked for, and the first field of that name wins.
  EXPECT_EQ(find("SCORE", 0), f1);
  EXPECT_EQ(find("score", 9), f2);
  // Id 3 exists, but on the field without a name. Name and id must match on the same field.
  EXPECT_EQ(find("score", 3), 0u);
  EXPECT_EQ(find("lives", 7), f3);
  // An empty or null name finds nothing, even when the id matches the nameless field, so it cannot
  // be used to search by id alone.
  EXPECT_EQ(find("", 3), 0u);
  EXPECT_EQ(find(nullptr, 3), 0u);
  // filling: every field of the name
  std::vector<std::pair<uint32_t, std::string>> texts;
  Fake<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetTextAt, [&](uint32_t f, uint32_t t, uint8_t keep) {
    EXPECT_EQ(keep, 0);
    texts.push_back({f, Text(t)});
  });
  std::vector<std::pair<uint32_t, uint32_t>> wide;
  Fake<Thiscall, void(uint32_t, uint32_t, uint8_t)>(kSwfEditTextSetWideTextAt, [&](uint32_t f, uint32_t t, uint8_t keep) {
    EXPECT_EQ(keep, 0);
    wide.push_back({f, t});
  });
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldTextAt, instance, AllocString("Score"), AllocString("120"));
  // An empty name and an unknown one are both silently ignored; neither adds an entry to the log.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldTextAt, instance, AllocString(""), AllocString("x"));
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldTextAt, instance, AllocString("none"), AllocString("y"));
  EXPECT_EQ(texts, (std::vector<std::pair<uint32_t, std::string>>{{f1, "120"}, {f2, "120"}}));
  // The wide text is just a number here, which shows that the address is passed on to the field as
  // it is.
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldWideTextAt, instance, AllocString("LIVES"), 0x5150u);
  EXPECT_EQ(wide, (std::vector<std::pair<uint32_t, uint32_t>>{{f3, 0x5150}}));
  for (uint32_t f : {f1, f2, f3, f4}) memory::Ref<SwfEditText>(f).currentColor = 0x11111111;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfSetFieldColorAt, instance, AllocString("score"), 0xFF204060u);
  EXPECT_EQ(memory::Ref<SwfEditText>(f1).currentColor, 0xFF204060u);
  EXPECT_EQ(memory::Ref<SwfEditText>(f2).currentColor, 0xFF204060u);
  EXPECT_EQ(memory::Ref<SwfEditText>(f3).currentColor, 0x11111111u);
  // without an owner's clip rectangle no clip is given
  clips.clear();
  memory::Ref<SwfCharacter>(owner).hasClipRect = 0;
  add(definition("more", 1));
  EXPECT_TRUE(clips.empty());
}

// Named children: the first with the name, of the id when one is given; FindChild asks the
// display list first and answers the instance of what it finds.
TEST_F(SpriteRegistriesTest, NamedChildrenAndFindChild) {
  const auto child = [&](const char* name, int32_t id) {
    const uint32_t sprite = New<SwfSprite>(), timeline = New<SwfSpriteInstance>();
    memory::Ref<SwfSprite>(sprite).instance = timeline;
    memory::Ref<SwfSpriteInstance>(timeline).owner = sprite;
    memory::Ref<SwfSpriteInstance>(timeline).name = name ? AllocString(name) : 0;
    const uint32_t node = New<SwfNamedChild>();
    memory::Ref<SwfNamedChild>(node) = {timeline, id, 0, 0, 0};
    // The walk follows the addresses of links, beginning with the head field, so appending to an
    // empty list needs no special case. Order matters, because the first match wins.
    uint32_t at = instance + offsetof(SwfSpriteInstance, namedChildren);
    while (memory::Load32(at) != 0) at = memory::Load32(at) + offsetof(SwfNamedChild, next);
    memory::Store32(at, node);
    return sprite;
  };
  child(nullptr, 5);  // a child without a name never matches
  const uint32_t a = child("Menu", 5), b = child("menu", 6), shown = New<SwfSprite>();
  const uint32_t shownTimeline = New<SwfSpriteInstance>();
  memory::Ref<SwfSprite>(shown).instance = shownTimeline;
  const auto named = [&](const char* name, int32_t id) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindNamedChildAt, instance, AllocString(name), id);
  };
  // This lookup answers the sprite that owns the matching timeline, whereas FindChild below
  // answers the timeline itself.
  EXPECT_EQ(named("MENU", 0), a);
  EXPECT_EQ(named("menu", 6), b);
  EXPECT_EQ(named("menu", 7), 0u);
  EXPECT_EQ(named("other", 0), 0u);
  uint32_t inList = 0;
  std::vector<std::string> asked;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfDisplayListFindSpriteAt, [&](uint32_t self, uint32_t name) {
    EXPECT_EQ(self, instance);
    asked.push_back(Text(name));
    return inList;
  });
  const auto findChild = [&](uint32_t name, int32_t id) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kSwfFindChildAt, instance, name, id);
  };
  // The display list answers 0 here, so the search falls back to the named children, where id 6
  // picks the second one.
  EXPECT_EQ(findChild(AllocString("menu"), 6), memory::Ref<SwfSprite>(b).instance);
  inList = shown;
  // Now the display list has an answer, and it takes precedence although a named child still
  // matches both name and id.
  EXPECT_EQ(findChild(AllocString("menu"), 6), shownTimeline);
  EXPECT_EQ(asked, (std::vector<std::string>{"menu", "menu"}));
  // A null name gives 0 before the display list is asked, which is why the log stays at two
  // entries.
  EXPECT_EQ(findChild(0, 0), 0u);
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(SpriteRegistriesTest, FindTextListIndexComparesTheTableEntries) {
  // The text database answers its entry count (slot 19) and entry texts (slot 23) for the
  // table whose key record it is given.
  std::vector<std::string> entries = {"alpha", "beta", "gamma"};
  // The fake reads this variable on each call, so changing it later changes what the text database
  // reports.
  int32_t count = 3;
  std::vector<std::string> keys;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [&](uint32_t record, uint32_t name) {
    keys.push_back(Text(name));
    // A recognisable mark is put in the key record. Finding it again in both database calls proves
    // they receive the record built from the table's key.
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
  // An absent name gives 0, the same answer as the first entry, so the result alone cannot tell a
  // caller whether the name was found.
  EXPECT_EQ(find("delta"), 0);
  EXPECT_EQ(keys.back(), Text(kSwfTextListKey));
  // With a negative count no entry is compared, and "beta", otherwise found at 1, gives 0.
  count = -1;
  EXPECT_EQ(find("beta"), 0);
}

// Clearing the display tree clears this instance's display list and, depth first, that of every
// named child and their children.
TEST_F(SpriteRegistriesTest, ClearDisplayTreeReachesEveryNamedChild) {
  std::vector<uint32_t> cleared;
  // The display list sits at the start of the instance, so the logged list addresses can be
  // compared directly with the timelines.
  Fake<Thiscall, void(uint32_t)>(kSwfDisplayListClearAt, [&](uint32_t list) { cleared.push_back(list); });
  const auto child = [&](uint32_t parent) {
    const uint32_t t = Alloc(sizeof(SwfSpriteInstance));
    // The zeroed record has no named children, which is what ends the descent at each leaf.
    memory::Ref<SwfSpriteInstance>(t) = {};
    const uint32_t node = Alloc(sizeof(SwfNamedChild));
    // Each new node takes the old head as its next link, so the child added last is visited first.
    memory::Ref<SwfNamedChild>(node) = {t, 1, 0, 0, memory::Ref<SwfSpriteInstance>(parent).namedChildren};
    memory::Ref<SwfSpriteInstance>(parent).namedChildren = node;
    return t;
  };
  const uint32_t first = child(instance), second = child(instance);  // second is now at the head
  const uint32_t grandchild = child(first);
  Call<Thiscall, void(uint32_t)>(kSwfClearDisplayTreeAt, instance);
  // A timeline's own list is cleared before those below it, hence the grandchild comes after its
  // parent.
  EXPECT_EQ(cleared, (std::vector<uint32_t>{instance, second, first, grandchild}));
}

}  // namespace
}  // namespace frontend
