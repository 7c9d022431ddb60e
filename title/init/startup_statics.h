#pragma once
// The statics that start-up builds besides the effect templates, as tables the tests and the
// start-up checks read: the script command registrations and the hero-power descriptors.

#include <cstdint>
#include <span>
#include <vector>

namespace init {

// A registration: its initialiser, the registrar object, the command name's text and the
// handler. In initialiser order.
struct ScriptRegistrationStatic {
  uint32_t initialiser, registrar, name, handler;
};
std::span<const ScriptRegistrationStatic> ScriptRegistrationStatics();

// A descriptor: its initialiser, the descriptor and its exit thunk. In initialiser order.
inline constexpr uint32_t kPowerDescriptorBaseVtable = 0x1BA914;
inline constexpr uint32_t kPowerDescriptorStatTable = 780;  // the StatTableRef member
struct PowerDescriptorStatic {
  uint32_t initialiser, descriptor, exitThunk;
};
std::vector<PowerDescriptorStatic> PowerDescriptorStatics();

}  // namespace init
