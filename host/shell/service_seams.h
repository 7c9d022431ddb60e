#pragma once
// Services of other components that the shell calls at fixed points: the gamepads' start
// (after the main window and Dear ImGui exist) and the network's closing of its sockets
// (before a relaunch, so that the new instance can bind the same ports). Until the gamepads
// are part of the build, input_seam.cpp holds a stand-in; the network's own definition is in
// host/net.

namespace input {
// Starts the gamepad subsystem once.
void Start();
}  // namespace input

namespace xnet {
// Closes every socket the title opened.
void CloseAllSockets();
}  // namespace xnet
