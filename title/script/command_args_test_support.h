#pragma once
// A fixture for command handlers with several arguments: a module whose data holds up to
// eight texts of 31 characters, and an argument block written from a list of cells.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/script/script_image_test_support.h"

namespace testing_script {

// A text argument (its data offset) or a number, as the argument block holds them.
struct CommandArg {
  bool isText;
  uint32_t number;
  std::string text;
  CommandArg(int32_t n) : isText(false), number(uint32_t(n)) {}  // NOLINT: an argument list reads best this way
  CommandArg(float f) : isText(false), number(0) { memcpy(&number, &f, 4); }  // NOLINT
  CommandArg(const char* t) : isText(true), number(0), text(t) {}  // NOLINT
};

class MultiArgCommandTest : public testing_guest::GuestTest {
 protected:
  static constexpr uint32_t kTextCells = 32;
  static constexpr uint32_t kTexts = 8;
  void SetUp() override {
    GuestTest::SetUp();
    ScriptImageSpec s;
    s.code = {HALT, 0};
    s.data = std::vector<uint32_t>(kTextCells * kTexts, 0);
    img = BuildScriptImage(*this, s);
    module = InitScriptModule(*this, img);
    args = Alloc(4 * 16);
  }
  // Runs the command with the given arguments; the size word counts them.
  int32_t Run(uint32_t at, const std::vector<CommandArg>& list) {
    memory::Store32(args, 4 * uint32_t(list.size()));
    uint32_t texts = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      uint32_t cell = list[i].number;
      if (list[i].isText) {
        const uint32_t offset = 4 * kTextCells * texts++;
        const std::string& t = list[i].text;
        for (size_t k = 0; k <= t.size() && k < kTextCells; ++k)
          memory::Store32(img.data + offset + 4 * uint32_t(k), k < t.size() ? uint32_t(uint8_t(t[k])) : 0);
        cell = offset;
      }
      memory::Store32(args + 4 + 4 * uint32_t(i), cell);
    }
    return Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(at, module, args);
  }
  static std::string Text(uint32_t address) { return memory::ReadGuestCString(address, 256); }
  ScriptImage img;
  uint32_t module = 0, args = 0;
};

}  // namespace testing_script
