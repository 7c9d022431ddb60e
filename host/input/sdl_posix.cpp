// Builds other than Windows have no SDL: the gamepads' start fails with one error line and
// every port reads as not connected (the native build runs the portable logic's tests).
#include "host/input/gamepad_api.h"

namespace input {
namespace {

class NoSdl final : public GamepadApi {
 public:
  void SetHint(const char*, const char*) override {}
  bool Init(uint32_t) override { return false; }
  int Version() override { return 0; }
  std::string Error() override { return "this build has no SDL"; }
  std::vector<uint32_t> Gamepads() override { return {}; }
  Gamepad Open(uint32_t) override { return nullptr; }
  void Close(Gamepad) override {}
  uint32_t Id(Gamepad) override { return 0; }
  std::string Name(Gamepad) override { return {}; }
  int Type(Gamepad) override { return 0; }
  bool Button(Gamepad, SdlButton) override { return false; }
  int16_t Axis(Gamepad, SdlAxis) override { return 0; }
  bool Rumble(Gamepad, uint16_t, uint16_t, uint32_t) override { return false; }
  uint64_t Ticks() override { return 0; }
  void PumpEvents() override {}
  std::optional<SdlEvent> NextEvent() override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<GamepadApi> MakeSdlApi() { return std::make_unique<NoSdl>(); }

}  // namespace input
