/*
 * Checks the stack and the variable list through their guest entry points, and reads head words
 * and nodes straight from memory to see what the calls left there. Both tests pass a fresh
 * four-byte word as the head without setting it, so they count on Alloc handing out zeroed memory.
 */
#include "title/frontend/swf_values.h"

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;

class SwfValuesTest : public swf_testing::SwfTest {
 protected:
  void Set(uint32_t list, const char* name, const char* value) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfVariablesSetAt, list, AllocString(name), AllocString(value));
  }
  uint32_t Get(uint32_t list, const char* name) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfVariablesGetAt, list, AllocString(name));
  }
};

TEST_F(SwfValuesTest, StackPopsInReverseAndGivesTheDefaultWhenEmpty) {
  const uint32_t stack = Alloc(4);
  const uint32_t buffer = Alloc(128);
  for (const char* t : {"abc", "de"}) Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kSwfStackPushAt, stack, AllocString(t));
  Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kSwfStackPushAt, stack, AllocString(""));
  // The blank was pushed last and so comes off first. The address is compared rather than the
  // text, since a blank answers with the shared default and not the buffer.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfStackPopAt, stack, buffer)), kSwfDefaultText);
  EXPECT_EQ(Text(Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfStackPopAt, stack, buffer)), "de");
  EXPECT_EQ(Text(Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfStackPopAt, stack, buffer)), "abc");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfStackPopAt, stack, buffer)), kSwfDefaultText);
  EXPECT_EQ(memory::Load32(stack), 0u);
}

TEST_F(SwfValuesTest, SetMatchesNamesIgnoringCaseAndReusesTheBuffer) {
  const uint32_t list = Alloc(4);
  Set(list, "Score", "10");
  const uint32_t node = memory::Load32(list);
  const uint32_t buffer = memory::Ref<SwfVariableNode>(node).value;
  Set(list, "score", "7");
  // With no second node, "score" must have matched "Score".
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).next, 0u);
  EXPECT_EQ(Text(memory::Ref<SwfVariableNode>(node).name), "Score");
  // One character fits where two were, so the buffer stays; the five characters set next need a
  // new one.
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).value, buffer);
  EXPECT_EQ(Text(Get(list, "SCORE")), "7");
  Set(list, "score", "12345");
  EXPECT_NE(memory::Ref<SwfVariableNode>(node).value, buffer);
  EXPECT_EQ(Text(Get(list, "score")), "12345");
  Set(list, "lives", "3");
  Set(list, "name", "ab");
  // Two steps on from "Score" lies "name": new entries join at the end.
  EXPECT_EQ(Text(memory::Ref<SwfVariableNode>(memory::Ref<SwfVariableNode>(memory::Ref<SwfVariableNode>(node).next).next).name), "name");
  Call<Thiscall, void(uint32_t)>(kSwfVariablesClearAt, list);
  EXPECT_EQ(Get(list, "lives"), 0u);
}

}  // namespace
}  // namespace frontend
