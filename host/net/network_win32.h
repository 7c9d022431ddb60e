#pragma once
// The network state shared by the socket entries (sockets_win32.cpp) and the datagram,
// address and overlapped entries (datagrams_win32.cpp).
//
// Lock order: the network mutex, then the peer table's mutex or the kernel's handle and
// wait mutexes (setting an overlapped record's event). The join mutex and the UI mutex are taken alone, never
// with the network or peer mutex held. The start-up mutex comes before all of them.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/net/addresses.h"
#include "host/net/errors.h"
#include "host/net/net.h"

namespace xnet {

// A host socket, closed when the last holder lets go: the socket table holds one
// reference, and a call that works on the socket outside the network mutex holds its own,
// so a concurrent close can never leave it working on a reused socket value.
class HostSocket {
 public:
  explicit HostSocket(SOCKET socket);
  ~HostSocket();
  HostSocket(const HostSocket&) = delete;
  HostSocket& operator=(const HostSocket&) = delete;
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_;
};

struct SocketRecord {
  std::shared_ptr<HostSocket> host;  // empty for a handle that names no socket
  bool datagram = false;
  bool nonBlocking = false;  // the guest's view; the host socket is always non-blocking
  uint16_t boundPort = 0;    // network order, 0 until bound

  SOCKET socket() const { return host ? host->get() : INVALID_SOCKET; }
};

// One guest buffer descriptor: +0 length, +4 address.
struct GuestBuffer {
  uint32_t address = 0;
  int32_t length = 0;
};

struct PendingReceive {
  uint32_t handle = 0;
  uint32_t overlapped = 0;
  uint32_t source = 0;        // 16-byte source address, 0 for none
  uint32_t sourceLength = 0;  // its length word, 0 for none
  std::vector<GuestBuffer> buffers;
};

// The guest overlapped record: +0 status, +4 bytes transferred, +16 event handle.
struct OverlappedRecord {
  uint32_t status;
  uint32_t bytes;
  uint32_t unused[2];
  uint32_t event;
};
static_assert(sizeof(OverlappedRecord) == 20);
static_assert(offsetof(OverlappedRecord, event) == 16);

struct Network {
  std::mutex mutex;  // the network mutex
  std::unordered_map<uint32_t, SocketRecord> sockets;
  uint32_t nextHandle = kFirstHandle;
  std::array<uint8_t, 8> registeredId{};
  std::vector<PendingReceive> pending;  // in the order they were added
  std::unordered_map<uint32_t, AddressRecord> records;
  Services services;

  // Fixed by the start-up.
  std::mutex startMutex;
  bool started = false;
  std::atomic<int> instance{0};
  std::atomic<uint32_t> localAddress{0};

  PeerTable peers;
  JoinAddress join;

  // Per-process caps on lines that could repeat for every packet.
  std::atomic<int> receiveFailuresLogged{0};
  std::atomic<int> cutsLogged{0};
  std::atomic<int> sendFailuresLogged{0};
  std::atomic<int> ignoredOptionsLogged{0};

  static constexpr uint32_t kFirstHandle = 256;
  static constexpr uint32_t kHandleStep = 4;
};

// The one network state; never destroyed, since the select thread runs until the process ends.
Network& Net();

inline constexpr int kReceiveFailureLogLimit = 20;
inline constexpr int kCutLogLimit = 10;
inline constexpr int kSendFailureLogLimit = 20;
inline constexpr int kIgnoredOptionLogLimit = 10;
// Blocking calls wait for readiness in slices this long and look their socket up again.
inline constexpr std::chrono::milliseconds kBlockingSlice{50};
inline constexpr size_t kSelectSetSize = 64;
inline constexpr uint32_t kReceiveBufferSize = 65536;

void EnsureStarted();
// A copy of the record behind a guest handle (an empty host for a handle that names none).
SocketRecord FindSocket(uint32_t handle);
// Whether handle still names the host socket a caller holds.
bool StillRegistered(uint32_t handle, const std::shared_ptr<HostSocket>& host);
uint32_t RegisterSocket(SOCKET socket, bool datagram);

// The calling thread's last error.
void SetLastError(uint32_t error);

// Waits until the socket is readable (or writable) or the time passes; the outcome is
// not reported, the caller tries again.
void WaitReady(SOCKET socket, bool forWrite, std::chrono::microseconds timeout);

// Sets or resets the guest event behind a kernel handle (0: none).
void SetGuestEvent(uint32_t handle);
void ResetGuestEvent(uint32_t handle);

// Writes an overlapped record's byte count and then its status, so that a guest thread
// that polls the status finds the count already there.
void CompleteOverlapped(uint32_t overlapped, uint32_t status, uint32_t bytes);

// Datagram side (datagrams_win32.cpp).
uint32_t ResolveJoinAddress();
// With the network mutex held.
int ReceiveDatagram(uint32_t handle, SOCKET socket, const std::vector<GuestBuffer>& buffers,
                    uint32_t source, uint32_t sourceLength, uint32_t& error);
// Without the network mutex. Returns the host result; error holds the host code when negative.
int SendDatagram(uint32_t handle, SOCKET socket, const uint8_t* bytes, int length,
                 const SocketAddress* destination, uint32_t& error);
void StartSelectThread();

}  // namespace xnet
