/*
 * Checks the order in which CompileHlslText asks its compilers and what it leaves in its outputs.
 * Fake compilers stand in for the real ones: each logs its call, then refuses with a message or
 * returns its own name as bytecode. A table runs them through combinations of order, presence and
 * acceptance, and a second test covers having no compiler and a success without bytes.
 */
#include "host/gpu/shader_compilers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gpu {
namespace {

using testing::HasSubstr;

// A compiler that records what it was asked and accepts or refuses every text.
struct FakeCompiler {
  std::string name;
  bool accepts = true;
  std::vector<std::string> calls;  // "text|entry|profile"
  // Shared by both fakes of a case, so the sequence of calls across them can be seen; null records
  // nothing.
  std::vector<std::string>* order = nullptr;

  HlslCompileFn Fn() {
    // The closure keeps a pointer to this fake, so the fake must stay in place for as long as the
    // returned function may be called.
    return [this](const std::string& text, const char* entry, const char* profile, std::vector<uint8_t>& bytecode,
                  std::string& messages) {
      calls.push_back(text + "|" + entry + "|" + profile);
      if (order) order->push_back(name);
      if (!accepts) {
        messages = name + " refuses: E5017 not implemented";
        return false;
      }
      // The name's characters serve as bytecode, which lets the test tell whose output came back.
      bytecode.assign(name.begin(), name.end());
      return true;
    };
  }
};

TEST(ShaderCompilers, UnderWineTheOwnCompilesFirstElsewhereItTakesWhatTheSystemRefuses) {
  struct Case {
    bool ownFirst, systemThere, ownThere, systemAccepts, ownAccepts;
    CompiledBy by;
    std::vector<std::string> asked;  // in order
  } cases[] = {
      {false, true, true, true, true, CompiledBy::kSystem, {"system"}},
      {false, true, true, false, true, CompiledBy::kOwn, {"system", "own"}},
      {true, true, true, true, true, CompiledBy::kOwn, {"own"}},
      {true, true, true, true, false, CompiledBy::kSystem, {"own", "system"}},
      {true, true, false, true, true, CompiledBy::kSystem, {"system"}},
      {false, false, true, true, true, CompiledBy::kOwn, {"own"}},
      {false, true, true, false, false, CompiledBy::kNone, {"system", "own"}},
      {true, true, true, false, false, CompiledBy::kNone, {"own", "system"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> order;
    FakeCompiler system{"system", c.systemAccepts, {}, &order}, own{"own", c.ownAccepts, {}, &order};
    HlslCompilers compilers;
    // A compiler that is not there stays an empty function, which must be skipped without adding
    // to the order.
    if (c.systemThere) compilers.system = system.Fn();
    if (c.ownThere) compilers.own = own.Fn();
    compilers.ownFirst = c.ownFirst;
    // Both outputs start with stale contents, so the checks below also prove that they are
    // replaced or cleared.
    std::vector<uint8_t> bytecode = {7, 7};
    std::string messages = "left over";
    const CompiledBy by = CompileHlslText(compilers, "float4 main() : SV_Target { return 1; }", "main", "ps_5_0",
                                          bytecode, messages);
    SCOPED_TRACE(testing::Message() << "own first " << c.ownFirst << ", system " << c.systemThere << "/"
                                    << c.systemAccepts << ", own " << c.ownThere << "/" << c.ownAccepts);
    EXPECT_EQ(by, c.by);
    EXPECT_EQ(order, c.asked);
    for (const FakeCompiler* f : {&system, &own})
      for (const std::string& call : f->calls)
        EXPECT_EQ(call, "float4 main() : SV_Target { return 1; }|main|ps_5_0");
    // The kNone rows have both compilers present and refusing, so both refusals must appear in the
    // messages.
    if (c.by == CompiledBy::kNone) {
      EXPECT_TRUE(bytecode.empty());
      // Each refusal is named by its compiler.
      EXPECT_THAT(messages, HasSubstr("the system's compiler: system refuses: E5017"));
      EXPECT_THAT(messages, HasSubstr(std::string(kOwnHlslCompilerFile) + ": own refuses: E5017"));
    } else {
      const std::string made = c.by == CompiledBy::kOwn ? "own" : "system";
      EXPECT_EQ(bytecode, std::vector<uint8_t>(made.begin(), made.end()));
      EXPECT_EQ(messages, "");
    }
  }
}

TEST(ShaderCompilers, NoCompilerAndEmptyBytecodeAreRefusals) {
  HlslCompilers none;
  std::vector<uint8_t> bytecode = {1};
  std::string messages;
  EXPECT_EQ(CompileHlslText(none, "t", "main", "vs_5_0", bytecode, messages), CompiledBy::kNone);
  EXPECT_EQ(messages, "no compiler");
  EXPECT_TRUE(bytecode.empty());

  // A compiler that says yes but makes nothing has not compiled the text; the other one does.
  HlslCompilers compilers;
  // ownFirst is false here, so this one is asked first; its true with an empty vector must pass
  // the text on to the next.
  compilers.system = [](const std::string&, const char*, const char*, std::vector<uint8_t>& out, std::string&) {
    out.clear();
    return true;
  };
  compilers.own = [](const std::string&, const char*, const char*, std::vector<uint8_t>& out, std::string&) {
    out = {0x44, 0x58};
    return true;
  };
  EXPECT_EQ(CompileHlslText(compilers, "t", "main", "vs_5_0", bytecode, messages), CompiledBy::kOwn);
  // The two bytes can only come from the second compiler, as the first made none.
  EXPECT_EQ(bytecode, (std::vector<uint8_t>{0x44, 0x58}));
}

}  // namespace
}  // namespace gpu
