#pragma once
// The fixture of the title adaptations' tests: fresh guest memory, the adaptations' state
// reset, the environment variables they read cleared, and translated bodies behind the
// overrides that the tests install (the title's own routines are not part of these tests).

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "host/input/fake_gamepads.h"
#include "host/input/gamepads.h"
#include "host/input/services.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/testing/guest_test.h"
#include "host/title/bridges.h"
#include "host/title/controls.h"
#include "host/title/diagnostic_pad.h"
#include "host/title/language.h"
#include "host/title/native_menu.h"

namespace title_test {

inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}
inline void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

inline std::map<uint32_t, std::function<void(X86Context&)>>& Bodies() {
  static std::map<uint32_t, std::function<void(X86Context&)>> bodies;
  return bodies;
}
inline void BodyTrampoline(X86Context& c) {
  auto it = Bodies().find(c.eip);
  if (it == Bodies().end()) runtime::Trap(&c, c.eip, "no test body");
  it->second(c);
}

class AdaptationTest : public testing_guest::GuestTest {
 protected:
  static constexpr const char* kVariables[] = {"HVN_TRACE_CONTROLS", "HVN_TEST_INPUT", "HVN_PAD_COMMAND_FILE",
                                               "HVN_MAX_LEVEL",      "HVN_TRACE_AUDIO", "HVN_CAPTURE_FRAMES"};
  void SetUp() override {
    GuestTest::SetUp();
    for (const char* v : kVariables) UnsetEnv(v);
    log::SetVerbose(true);
    services::Reset();
    sdl = &input::InstallFakeGamepads();
    input::Start();
    Reset();
    settings::Get() = UserSettings{};
  }
  void TearDown() override {
    for (const char* v : kVariables) UnsetEnv(v);
    Reset();
    Bodies().clear();
    input::ResetForTests(nullptr);
    services::Reset();
    settings::Get() = UserSettings{};
    log::SetVerbose(false);
    GuestTest::TearDown();
  }
  // Puts every adaptation back to its start, reading the environment again.
  void Reset() {
    controls::ResetForTests();
    controls::ResetDiagnosticPadForTests();
    title::ResetMenuForTests();
    title::ResetBridgesForTests();
    language::Setting = 0;
    language::FallbackCount = 0;
    language::TextLoadFlag = 0;
    language::ForcedLanguage = 0;
  }
  // The translated routine behind the override at address, for this test.
  void Body(uint32_t address, std::function<void(X86Context&)> body) {
    Bodies()[address] = std::move(body);
    dispatch::Register(address, BodyTrampoline, "test body", dispatch::Kind::Translated);
  }
  // The title has started (in a menu until a hero exists and the front end is closed).
  void StartTitle() { controls::AnnounceLayout(); }
  void EnterGame() {
    StartTitle();
    PlantU32(0x44a88c, 0x01234560);
    PlantU32(0x46a394, 0);
  }
  input::PadState PollPlayerOne() {
    input::PadState p;
    return input::PollGamepad(p, 0);
  }

  input::FakeGamepads* sdl = nullptr;
};

}  // namespace title_test
