#pragma once
// What the HUD families' tests share: the image constants the elements read, recording fakes
// of the text, screen and 2D-queue services, and fake addresses for planted tables.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hud/hud_element.h"

namespace hud::testing_hud {

using guest::Cdecl;
using guest::Thiscall;

// Addresses for fakes of table slots that no routine of the title stands at.
inline constexpr uint32_t HudTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xE00 + k); }

inline constexpr float kTestUnset = -1.0f;          // 0x1B47FC
inline constexpr float kTestDisplayTime = 5.0f;     // 0x1B4FD4
inline constexpr float kTestAlphaGone = 0.5f;       // 0x1B9604
inline constexpr float kTestStepSeconds = 0.25f;    // 0x1B479C
inline constexpr float kTestStepsPerSecond = 4.0f;  // 0x1B4948
inline constexpr float kTestFullAlpha = 128.0f;     // 0x1B4E60
inline constexpr float kTestZero = 0.0f;            // 0x1B3D48
inline constexpr float kTestCloseDelay = 1.5f;      // 0x1B959C
inline constexpr int32_t kTestFadeTarget = 100;     // 0x1DE8CC
inline constexpr uint32_t kTestListPointer = 0x2C4B78;

class HudTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override;

  // A UTF-16 text in scratch memory, and one read back.
  uint32_t Wide(const std::u16string& t);
  static std::u16string ReadWide(uint32_t a, uint32_t max = 600);
  static std::string Narrow(uint32_t a, uint32_t max = 300) { return memory::ReadGuestCString(a, max); }

  // Recording fakes of the text services: every call lands in `calls` as one line.
  void FakeTextServices();
  // Fakes of the screen measures: display 1280 x 720, safe area 64..1216 x 36..684, units
  // doubled, literal lengths unchanged (FloatToIntSaturated records them in `lengths`).
  void FakeScreen();
  // The shared HUD script: a script object whose slot 4 records the entry names it runs.
  void FakeSharedScript();
  // The element pack at `pack`: its directory finds the entries of packTextures and records the
  // names it is asked for in packLooked.
  void FakeElementPack(uint32_t pack);
  // A pack of the title's pack table named `name` whose directory is at `directory` (the
  // element pack is "hud_elements").
  void LoadPackNamed(uint32_t directory, const char* name);
  // The framed box (its arguments into `framed`, the frame set checked against `frameSet`) and the
  // colour scaling (recorded in `calls`, answering 0x11223344).
  void FakeFramedBox(uint32_t frameSet);
  // The per-player pad test (asked players into `asked`, pressed for the players in `pressedBy`,
  // the button `mask` and no any-state checked) and the activation (its values into `activated`).
  void FakeButtonPresses(uint32_t mask);
  // The recorded calls that start with `prefix`.
  std::vector<std::string> Filtered(const std::string& prefix) const;

  std::vector<std::string> calls;
  std::vector<int32_t> lengths;
  std::vector<std::string> scriptEntries;
  uint32_t sharedSlot = 0, sharedScript = 0;
  std::map<std::string, uint32_t> packTextures;
  std::vector<std::string> packLooked;
  std::vector<int32_t> framed;
  std::set<int32_t> pressedBy;
  std::vector<int32_t> asked;
  std::vector<uint32_t> activated;
  int32_t measure = 40;          // what MeasureWText answers
  int32_t measureNarrow = 12;    // MeasureNarrowText
  int32_t textHeight = 20;       // DrawWText and DrawWTextAligned
};

}  // namespace hud::testing_hud
