#pragma once
// The fixture of the network tests: the entry points reached through guest addresses as a
// title would call them, the layer started as a loopback instance (or in LAN mode with a
// planted address, which opens no socket), kernel events, a fake resolver and guest pool.
//
// Traffic stays on 127.0.0.1..127.0.0.8; nothing here sends elsewhere.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/addresses.h"
#include "host/net/errors.h"
#include "host/net/net.h"
#include "host/testing/guest_test.h"

namespace xnet {

// A host UDP socket on every loopback address at one port, which tells the address each
// datagram was sent to. (Under Wine a UDP socket bound to 127.0.0.2..8 is really bound to
// every address, so separate sockets per instance address cannot share a port there.)
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  uint16_t port() const { return port_; }
  struct Datagram {
    uint32_t destination;  // network order
    SocketAddress source;
    std::string payload;
  };
  // The datagrams that arrive within the time, at most count.
  std::vector<Datagram> Receive(size_t count, std::chrono::milliseconds within);

 private:
  uintptr_t socket_;
  uint16_t port_ = 0;
  void* receiveMessage_ = nullptr;
};

class NetTest : public testing_guest::GuestTest {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
  static constexpr int32_t kStream = 1;
  static constexpr int32_t kDatagram = 2;
  static constexpr uint32_t kFionbio = 0x8004667E;

  void SetUp() override;
  void TearDown() override;

  // Restarts the layer as instance n; n = 0 is LAN mode presenting lanAddress.
  void StartAs(int instance, uint32_t lanAddress = 0);

  // The guest address at which an entry point can be called.
  static uint32_t EntryAddress(const std::string& name);
  // Calls an entry point on the test's guest thread, as the title would.
  template <class Sig, class... T>
  auto Net(const char* name, T... args) {
    return Call<guest::Stdcall, Sig>(EntryAddress(name), args...);
  }
  // Calls an entry point on another guest context (another thread's).
  template <class Sig, class... T>
  static auto NetOn(X86Context& context, const char* name, T... args) {
    return guest::CallAt<guest::Stdcall, Sig>(context, EntryAddress(name), args...);
  }

  // Runs body on a new host thread with its own guest context and stack; joined at the
  // end of the test (or by Join).
  void OnGuestThread(std::function<void(X86Context&)> body);
  void JoinThreads();

  // A 16-byte guest socket address.
  uint32_t GuestEndpoint(uint32_t address, uint16_t port);
  uint32_t NewSocket(int32_t type);
  // A socket bound to address:port; the port is read back when 0 was asked.
  uint32_t BoundSocket(int32_t type, uint32_t address, uint16_t port, uint16_t* boundPort = nullptr);
  uint16_t PortOf(uint32_t handle);
  void SetNonBlocking(uint32_t handle, bool on);
  int32_t SendText(uint32_t handle, const std::string& text, uint32_t address, uint16_t port);
  uint32_t LastError() { return Net<uint32_t()>("GetLastError"); }
  // Whether the guest socket becomes readable within the time (through the guest's select).
  bool Readable(uint32_t handle, std::chrono::milliseconds within);
  std::string GuestText(uint32_t address, uint32_t length);

  // A manual-reset kernel event behind a guest handle.
  uint32_t NewEvent(bool signalled);
  bool Signalled(uint32_t handle);
  // Waits until the event is set or the time passes; returns whether it was set.
  bool WaitForEvent(uint32_t handle, std::chrono::milliseconds timeout);

  int CountLines(const std::string& text) const;

  // What the fake services answer.
  void SetJoin(const std::string& text);
  std::map<std::string, std::vector<uint32_t>> names;  // the fake resolver's table
  int lookups = 0;
  bool poolExhausted = false;
  std::vector<uint32_t> freed;

 private:
  std::mutex mutex_;
  std::string join_;
  std::vector<std::thread> threads_;
  uint32_t nextStackTop_ = 0;
};

}  // namespace xnet
