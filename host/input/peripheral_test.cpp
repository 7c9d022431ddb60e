/*
 * Calls the controller entry points by guest address, with fake pads in place of SDL, and checks
 * the answers, the guest records and the stack pointer. SetUp clears handles, allocators and
 * services and keeps the polling thread off, so a test steps the ports itself: plug or unplug a
 * pad, advance the fake clock, call UpdatePorts. The device record is read straight from guest
 * memory: connected at 0x1abf54, changes at 0x1abf58, reported at 0x1abf5c. The one case that
 * allows the polling thread has to take the input mutex before it touches the fake pads.
 */
#include "host/input/peripheral.h"

#include <chrono>
#include <thread>

#include "host/input/fake_gamepads.h"
#include "host/input/services.h"
#include "host/shell/title_profile.h"
#include "host/kernel/allocators.h"
#include "host/kernel/objects.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace xapi {
namespace {

using Std1 = uint32_t(uint32_t);
using Std2 = uint32_t(uint32_t, uint32_t);
using Std4 = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t);

class PeripheralTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    log::SetVerbose(true);  // the detail lines are part of what is checked
    services::Reset();
    objects::ResetForTests();
    memory::ResetAllocatorsForTests();
    // Installed before input::Start, so that the start runs on the fakes and not on the real SDL.
    sdl = &input::InstallFakeGamepads();
    input::Start();
    // false keeps the host thread from changing the device record between a test's steps.
    ResetForTests(false);
  }
  void TearDown() override {
    ResetForTests(false);
    input::ResetForTests(nullptr);
    objects::ResetForTests();
    services::Reset();
    // The hooks live in the shared profile and one case's rumble hook captures that case's locals
    // by reference, so neither may outlive its case.
    shell::Profile().controllerState = nullptr;
    shell::Profile().rumble = nullptr;
    log::SetVerbose(false);
    GuestTest::TearDown();
  }
  // Under stdcall the callee pops its arguments, so a handler that takes the wrong number of them
  // shows up as a changed c.esp.
  uint32_t Init() { return Call<guest::Stdcall, Std2>(0x1ac18c, 0u, 0u); }
  uint32_t Open(uint32_t type, uint32_t port) {
    return Call<guest::Stdcall, Std4>(0x1ad37f, type, port, 0u, 0u);
  }
  uint32_t Read(uint32_t handle, uint32_t state) { return Call<guest::Stdcall, Std2>(0x1ad3e1, handle, state); }
  uint32_t Close(uint32_t handle) { return Call<guest::Stdcall, Std1>(0x1ad3d5, handle); }
  uint32_t Rumble(uint32_t handle, uint32_t feedback) {
    return Call<guest::Stdcall, Std2>(0x1ad454, handle, feedback);
  }
  // The packet number is the first word of the state record, so it sits at the record's own
  // address.
  uint32_t Packet(uint32_t state) { return memory::Load32(state); }

  input::FakeGamepads* sdl = nullptr;
};

TEST_F(PeripheralTest, InitClearsDeviceRecordsAndReportsConnectedPortsAsChanged) {
  // Stale values in the reported word and in the second device type: the zeros expected below then
  // prove clearing, not just untouched memory.
  PlantU32(0x1abf54 + 8, 0x55);
  PlantU32(0x1abed8, 7);
  sdl->Plug(1);
  sdl->Plug(2);
  const uint32_t esp = c.esp;
  EXPECT_EQ(Init(), 0u);
  EXPECT_EQ(c.esp, esp);  // both arguments popped
  EXPECT_EQ(memory::Load32(0x1abf54), 0b11u);
  EXPECT_EQ(memory::Load32(0x1abf58), 0b11u);
  EXPECT_EQ(memory::Load32(0x1abf5c), 0u);
  EXPECT_EQ(memory::Load32(0x1abed8), 0u);
  EXPECT_TRUE(LogContains("xapi: controller ports now 3"));
}

TEST_F(PeripheralTest, PortUpdateOrsChangeBitsAndKeepsOldOnes) {
  Init();
  // Bit 8 lies outside the four port bits, so it survives only if the update ORs: 0x100 | 0b111 =
  // 0x107.
  memory::Store32(0x1abf58, 0x100);  // a bit the library has not collected yet
  sdl->Plug(5);
  sdl->Plug(6);
  sdl->Plug(7);
  ++sdl->ticks;
  UpdatePorts();
  EXPECT_EQ(memory::Load32(0x1abf54), 0b111u);
  EXPECT_EQ(memory::Load32(0x1abf58), 0x107u);
  // Pad 6 held port 1. Connected drops to 0b101 and pad 7 stays in port 2, while the change word
  // keeps 0x107 because port 1's bit was already set.
  sdl->Unplug(6);
  ++sdl->ticks;
  UpdatePorts();
  EXPECT_EQ(memory::Load32(0x1abf54), 0b101u);
  EXPECT_EQ(memory::Load32(0x1abf58), 0x107u);
}

TEST_F(PeripheralTest, PollingThreadNoticesAPadWithinAQuarterSecond) {
  // Replaces SetUp's false before Init, so that the thread may start.
  ResetForTests(true);
  Init();
  EXPECT_EQ(memory::Load32(0x1abf54), 0u);
  input::UnderInputMutexForTests([&] {  // the thread may be polling the stand-in right now
    sdl->ticks = 100;                    // a new SDL millisecond for the thread's poll
    sdl->Plug(8);
    sdl->Plug(9);
    sdl->Plug(10);
  });
  // Two seconds is far beyond the 250 ms poll period, so a slow machine does not fail the test.
  // The loads are the relaxed kind because the thread may be writing the word meanwhile.
  auto start = std::chrono::steady_clock::now();
  while (memory::LoadRelaxed32(0x1abf54) != 0b111u &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(memory::LoadRelaxed32(0x1abf54), 0b111u);
  EXPECT_EQ(memory::LoadRelaxed32(0x1abf58) & 0b100u, 0b100u);
  // The thread has to end before TearDown takes away the fake pads it polls.
  StopPollThreadForTests();
}

TEST_F(PeripheralTest, MemoryUnitsAreNeverThere) {
  struct Case {
    uint32_t port, slot;
  } cases[] = {{0, 0}, {3, 1}, {0xFF, 0xFF}};
  uint32_t drive = Alloc(4);
  for (const Case& k : cases) {
    // A nonzero marker, so that even a cleared drive letter would be noticed.
    memory::Store8(drive, 0x55);
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(kMountMemoryUnitAt, k.port, k.slot, drive)),
              kErrorDeviceNotConnected);
    EXPECT_EQ(c.esp, esp) << "pops its three arguments";
    EXPECT_EQ(memory::Load8(drive), 0x55) << "no drive letter";
    EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(kUnmountMemoryUnitAt, k.port, k.slot)),
              kErrorDeviceNotConnected);
    EXPECT_EQ(c.esp, esp);
  }
  // Pins the number itself, since the checks above only compare the constant with what the
  // handlers return.
  EXPECT_EQ(kErrorDeviceNotConnected, 1167u);
}

TEST_F(PeripheralTest, DeviceChangesAreSeenOnceEach) {
  uint32_t in = Alloc(4), out = Alloc(4);
  auto changes = [&](uint32_t type = 0x1abf54) {
    return Call<guest::Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(kGetDeviceChangesAt, type, in, out);
  };
  sdl->Plug(1);
  Init();
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(memory::Load32(in), 1u);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(changes(), 0u);  // only the first call after a change sees it
  // Two updates pass before the next query, which has to answer for both at once: insertion mask
  // 0b10 for port 1, removal mask 0b01 for port 0.
  sdl->Plug(2);
  ++sdl->ticks;
  UpdatePorts();
  sdl->Unplug(1);
  ++sdl->ticks;
  UpdatePorts();
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(memory::Load32(in), 2u);  // the second pad in port 1, the first gone from port 0
  EXPECT_EQ(memory::Load32(out), 1u);
  // Collecting the changes also clears the change bits in the record.
  EXPECT_EQ(memory::Load32(0x1abf58), 0u);
  EXPECT_EQ(changes(0x1abed8), 0u);  // no other device type is ever reported
  sdl->Plug(3);  // into port 0
  ++sdl->ticks;
  UpdatePorts();
  EXPECT_EQ(changes(), 1u);
  sdl->Unplug(3);
  ++sdl->ticks;
  UpdatePorts();
  sdl->Plug(4);  // port 0 again, before the title asked
  ++sdl->ticks;
  UpdatePorts();
  // The connected word is the same as at the last query; only port 0's change bit tells that its
  // pad was swapped in between.
  EXPECT_EQ(memory::Load32(0x1abf54), 0b11u);
  EXPECT_EQ(changes(), 1u);
  EXPECT_EQ(memory::Load32(in), 1u);  // reported as removed and inserted
  EXPECT_EQ(memory::Load32(out), 1u);
}

TEST_F(PeripheralTest, OpenRefusesOtherDeviceTypesAndPorts) {
  EXPECT_EQ(Open(0x1abed8, 0), 0u);
  // Ports run from 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(Open(0x1abf54, 4), 0u);
  const uint32_t esp = c.esp;
  // No pad is plugged in, yet the open succeeds: a handle stands for a port, not for a pad.
  uint32_t h = Open(0x1abf54, 3);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(c.esp, esp);
}

TEST_F(PeripheralTest, ReadsCountPacketsPerHandle) {
  Init();
  input::FakeGamepads::Pad& pad = sdl->Plug(1);
  ++sdl->ticks;
  // Both handles name port 0, but each keeps its own last state and packet number.
  uint32_t a = Open(0x1abf54, 0), b = Open(0x1abf54, 0);
  uint32_t state = Alloc(22);
  EXPECT_EQ(Read(a, state), 0u);
  EXPECT_EQ(Packet(state), 1u);  // the first read differs from the cleared last state
  EXPECT_EQ(Read(a, state), 0u);
  EXPECT_EQ(Packet(state), 1u);  // unchanged pad
  // Four inputs change between two reads and count as one new packet, so the number goes from 1 to
  // 2.
  pad.axes[input::SdlAxis::LeftX] = 1;
  pad.buttons[input::SdlButton::Start] = true;
  pad.buttons[input::SdlButton::East] = true;
  pad.axes[input::SdlAxis::RightY] = 99;
  EXPECT_EQ(Read(a, state), 0u);
  EXPECT_EQ(Packet(state), 2u);
  EXPECT_EQ(memory::Load16(state + 4), 0x10u);
  EXPECT_EQ(memory::Load8(state + 6), 0u);
  // East arrives as the second analog byte at full pressure, and the first one stays 0.
  EXPECT_EQ(memory::Load8(state + 7), 255u);
  EXPECT_EQ(int16_t(memory::Load16(state + 14)), 1);
  EXPECT_EQ(int16_t(memory::Load16(state + 16)), -1);  // complement of a centred SDL axis
  // The vertical axis is complemented, not negated: ~99 = -100. That way -32768 maps to 32767
  // without overflow.
  EXPECT_EQ(int16_t(memory::Load16(state + 20)), -100);
  EXPECT_EQ(Read(b, state), 0u);
  EXPECT_EQ(Packet(state), 1u);  // counted apart from handle a
}

TEST_F(PeripheralTest, ReadOfEmptyPortOrUnknownHandle) {
  Init();
  uint32_t h = Open(0x1abf54, 2);
  uint32_t state = Alloc(22);
  PlantU32(state, 0xAAAA);
  EXPECT_EQ(Read(h, state), 1167u);
  EXPECT_EQ(Packet(state), 0xAAAAu);  // nothing written
  // A handle that was never given out and one already closed both answer 6, apart from the 1167 of
  // a valid handle whose port is empty.
  EXPECT_EQ(Read(0x1234, state), 6u);
  EXPECT_EQ(Close(h), 0u);
  EXPECT_EQ(Read(h, state), 6u);
}

TEST_F(PeripheralTest, PlayerOneReadsTheControllerHooksInputWithoutAGamepad) {
  // The hook reports a controller in slot 0 only. Init must consult it too, since bit 0 is set
  // below with no pad plugged in.
  shell::Profile().controllerState = [](int slot, input::PadState& p) {
    if (slot == 0) p.connected = 1, p.buttons = 0x01;
  };
  Init();
  EXPECT_EQ(memory::Load32(0x1abf54), 1u);
  uint32_t h = Open(0x1abf54, 0);
  uint32_t state = Alloc(22);
  EXPECT_EQ(Read(h, state), 0u);
  EXPECT_EQ(memory::Load16(state + 4), 1u);
}

TEST_F(PeripheralTest, RumbleSignalsTheEventAndAnswersPendingEvenWithoutAPad) {
  Init();
  uint32_t h = Open(0x1abf54, 1);
  auto event = std::make_shared<kernel::Event>(true, false);
  uint32_t eventHandle = objects::CreateHandle(event);
  uint32_t feedback = Alloc(70);
  // A status of all ones, so that the 0 written by the call can be seen.
  PlantU32(feedback, 0xFFFFFFFF);
  PlantU32(feedback + 4, eventHandle);
  PlantU16(feedback + 66, 0x1234);
  PlantU16(feedback + 68, 0x5678);
  uint16_t low = 0, high = 0;
  shell::Profile().rumble = [&](int slot, uint16_t& l, uint16_t& hi) { low = l, high = hi; };
  const uint32_t esp = c.esp;
  // The answer says pending, but the work is done by the time the call returns: the status is 0
  // and the event is signalled.
  EXPECT_EQ(Rumble(h, feedback), 997u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(low, 0x1234);
  EXPECT_EQ(high, 0x5678);
  EXPECT_EQ(memory::Load32(feedback), 0u);
  EXPECT_EQ(event->signalState(), 1);
  // An event handle that names nothing: status still written.
  PlantU32(feedback, 0xFFFFFFFF);
  PlantU32(feedback + 4, 0x7777770);
  EXPECT_EQ(Rumble(h, feedback), 997u);
  EXPECT_EQ(memory::Load32(feedback), 0u);
  EXPECT_EQ(Rumble(0x999u, feedback), 6u);
}

TEST_F(PeripheralTest, RumbleDrivesThePadOfTheHandlesPort) {
  Init();
  sdl->Plug(3);
  ++sdl->ticks;
  input::PadState p;
  // Init ran before the pad was plugged in, so this poll lets slot 0 pick up pad 3 ahead of the
  // rumble.
  input::PollGamepad(p, 0);
  uint32_t h = Open(0x1abf54, 0);
  uint32_t feedback = Alloc(70);
  PlantU16(feedback + 66, 300);
  PlantU16(feedback + 68, 400);
  Rumble(h, feedback);
  EXPECT_EQ(sdl->pads[3].low, 300);
  EXPECT_EQ(sdl->pads[3].high, 400);
}

}  // namespace
}  // namespace xapi
