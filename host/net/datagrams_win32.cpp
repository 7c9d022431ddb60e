// Addresses, address records, datagram receives and sends, overlapped receives and sends,
// and the select thread that completes pending receives.
//
// Every datagram is received into the thread's own 64 KiB buffer first and scattered from
// there into the guest's buffers through bounded copies.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "host/net/network_win32.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"

namespace xnet {
namespace {

using std::chrono::milliseconds;

constexpr uint32_t kOwnRecordResult = 6;
constexpr std::chrono::microseconds kSelectThreadSlice{2000};
constexpr milliseconds kIdleSleep{1};
// Descriptors past this many cannot receive a byte of a datagram (each takes at least one).
constexpr uint32_t kMaxReceiveDescriptors = kReceiveBufferSize;
// The most a gathered send takes out of guest memory; no datagram comes near either.
constexpr uint32_t kMaxSendDescriptors = 65536;
constexpr uint64_t kMaxGatheredSend = 16u << 20;

uint8_t* ThreadReceiveBuffer() {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  if (!buffer) buffer = std::make_unique<uint8_t[]>(kReceiveBufferSize);  // zero-filled
  return buffer.get();
}

// The descriptor array at address: (length, address) pairs. Empty when the array does
// not lie in guest memory.
std::optional<std::vector<GuestBuffer>> ReadBufferList(uint32_t descriptors, uint32_t count,
                                                       uint32_t limit) {
  count = std::min(count, limit);
  if (!memory::Fits(descriptors, uint64_t(count) * 8)) return std::nullopt;
  std::vector<GuestBuffer> list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    GuestBuffer b;
    b.length = int32_t(memory::Load32(descriptors + 8 * i));
    b.address = memory::Load32(descriptors + 8 * i + 4);
    list.push_back(b);
  }
  return list;
}

void LogSendFailure(uint32_t handle, uint32_t error) {
  if (Net().sendFailuresLogged.fetch_add(1) < kSendFailureLogLimit)
    log::Print(log::kDetail, "xnet: send %X failed (%d)", handle, int(error));
}

int SendOne(SOCKET socket, const uint8_t* bytes, int length, const SocketAddress& to) {
  return sendto(socket, reinterpret_cast<const char*>(bytes), length, 0,
                reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Waits for readability, then the caller tries again.
void WaitReadable(const SocketRecord& record) {
  WaitReady(record.socket(), false, kBlockingSlice);
}

// With the network mutex held. Completes p, or returns false while its datagram is not
// there yet.
bool TryCompletePending(const PendingReceive& p) {
  Network& n = Net();
  uint32_t event = memory::Load32(p.overlapped + offsetof(OverlappedRecord, event));
  auto it = n.sockets.find(p.handle);
  if (it == n.sockets.end()) {
    CompleteOverlapped(p.overlapped, kNotSocket, 0);
    SetGuestEvent(event);
    return true;
  }
  uint32_t error = 0;
  int received = ReceiveDatagram(p.handle, it->second.socket(), p.buffers, p.source,
                                 p.sourceLength, error);
  if (received < 0 && error == kWouldBlock) return false;
  CompleteOverlapped(p.overlapped, received < 0 ? error : 0, uint32_t(std::max(received, 0)));
  SetGuestEvent(event);
  return true;
}

void SelectThread() {
  Network& n = Net();
  for (;;) {
    std::vector<std::shared_ptr<HostSocket>> watched;
    {
      std::lock_guard lock(n.mutex);
      for (const PendingReceive& p : n.pending) {
        auto it = n.sockets.find(p.handle);
        if (it == n.sockets.end() || watched.size() == kSelectSetSize) continue;
        if (std::find(watched.begin(), watched.end(), it->second.host) == watched.end())
          watched.push_back(it->second.host);
      }
    }
    if (watched.empty()) {
      std::this_thread::sleep_for(kIdleSleep);
      continue;
    }
    fd_set ready;
    ready.fd_count = 0;
    for (const auto& host : watched) ready.fd_array[ready.fd_count++] = host->get();
    timeval tv{0, long(kSelectThreadSlice.count())};
    if (select(0, &ready, nullptr, nullptr, &tv) <= 0) {
      std::this_thread::sleep_for(kIdleSleep);
      continue;
    }
    std::lock_guard lock(n.mutex);
    for (size_t i = 0; i < n.pending.size();) {
      auto it = n.sockets.find(n.pending[i].handle);
      if (it != n.sockets.end() && !FD_ISSET(it->second.socket(), &ready)) {
        ++i;
        continue;
      }
      if (TryCompletePending(n.pending[i]))
        n.pending.erase(n.pending.begin() + ptrdiff_t(i));
      else
        ++i;
    }
  }
}

int32_t ReceiveOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                          uint32_t flags, uint32_t source, uint32_t sourceLength,
                          uint32_t overlapped) {
  auto buffers = ReadBufferList(descriptors, count, kMaxReceiveDescriptors);
  Network& n = Net();
  for (;;) {
    SocketRecord record = FindSocket(handle);
    if (!record.host) {
      SetLastError(kNotSocket);
      return -1;
    }
    if (!buffers) {
      SetLastError(kFault);
      return -1;
    }
    {
      std::lock_guard lock(n.mutex);
      uint32_t error = 0;
      int received = ReceiveDatagram(handle, record.socket(), *buffers, source, sourceLength, error);
      if (received >= 0) {
        if (bytes != 0) memory::Store32(bytes, uint32_t(received));
        if (flags != 0) memory::Store32(flags, 0);
        if (overlapped != 0) {
          CompleteOverlapped(overlapped, 0, uint32_t(received));
          SetGuestEvent(memory::Load32(overlapped + offsetof(OverlappedRecord, event)));
        }
        return 0;
      }
      if (error != kWouldBlock) {
        SetLastError(error);
        return -1;
      }
      if (overlapped != 0) {
        memory::Store32(overlapped + offsetof(OverlappedRecord, status), kStatusPending);
        ResetGuestEvent(memory::Load32(overlapped + offsetof(OverlappedRecord, event)));
        n.pending.push_back({handle, overlapped, source, sourceLength, std::move(*buffers)});
        SetLastError(kIoPending);
        return -1;
      }
      if (record.nonBlocking) {
        SetLastError(kWouldBlock);
        return -1;
      }
    }
    WaitReadable(record);
  }
}

int32_t SendGathered(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                     uint32_t destination, uint32_t overlapped) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  if (count > kMaxSendDescriptors) {
    SetLastError(kNoBuffers);
    return -1;
  }
  auto buffers = ReadBufferList(descriptors, count, count);
  std::vector<uint8_t> data;
  bool fits = buffers.has_value();
  uint64_t total = 0;
  if (fits) {
    for (const GuestBuffer& b : *buffers) {
      if (b.length < 0 || !memory::Fits(b.address, uint64_t(b.length))) fits = false;
      total += uint64_t(std::max(b.length, 0));
    }
  }
  if (!fits) {
    SetLastError(kFault);
    return -1;
  }
  if (total > kMaxGatheredSend) {
    SetLastError(kNoBuffers);
    return -1;
  }
  data.resize(size_t(total));
  size_t at = 0;
  for (const GuestBuffer& b : *buffers) {
    memory::CopyFromGuest(data.data() + at, b.address, uint64_t(b.length));
    at += size_t(b.length);
  }
  SocketAddress to;
  if (destination != 0) memory::CopyFromGuest(&to, destination, sizeof to);
  uint32_t error = 0;
  int sent = SendDatagram(handle, record.socket(), data.data(), int(data.size()),
                          destination != 0 ? &to : nullptr, error);
  if (sent < 0) {
    SetLastError(TranslateError(error));
    return -1;
  }
  if (bytes != 0) memory::Store32(bytes, uint32_t(sent));
  if (overlapped != 0) {
    CompleteOverlapped(overlapped, 0, uint32_t(sent));
    SetGuestEvent(memory::Load32(overlapped + offsetof(OverlappedRecord, event)));
  }
  return 0;
}

}  // namespace

void StartSelectThread() { std::thread(SelectThread).detach(); }

uint32_t ResolveJoinAddress() {
  Network& n = Net();
  Services services;
  {
    std::lock_guard lock(n.mutex);
    services = n.services;
  }
  return n.join.Resolve(services.joinSetting(), services.resolve);
}

int ReceiveDatagram(uint32_t handle, SOCKET socket, const std::vector<GuestBuffer>& buffers,
                    uint32_t source, uint32_t sourceLength, uint32_t& error) {
  Network& n = Net();
  uint8_t* buffer = ThreadReceiveBuffer();
  SocketAddress from;
  int fromLength = sizeof from;
  int received = recvfrom(socket, reinterpret_cast<char*>(buffer), int(kReceiveBufferSize), 0,
                          reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (received < 0) {
    error = TranslateError(uint32_t(WSAGetLastError()));
    if (error != kWouldBlock && n.receiveFailuresLogged.fetch_add(1) < kReceiveFailureLogLimit)
      log::Print(log::kDetail, "xnet: recv %X failed (%d)", handle, int(error));
    return -1;
  }
  int copied = 0;
  for (const GuestBuffer& b : buffers) {
    int count = std::min(b.length, received - copied);
    if (count <= 0) break;
    if (!memory::CopyToGuest(b.address, buffer + copied, uint32_t(count))) {
      error = kFault;
      return -1;
    }
    copied += count;
  }
  if (copied < received && n.cutsLogged.fetch_add(1) < kCutLogLimit)
    log::Print(log::kDetail, "xnet: %d byte datagram cut to %d", received, copied);
  auto it = n.sockets.find(handle);
  n.peers.Observe(from, it != n.sockets.end() ? it->second.boundPort : 0, n.localAddress);
  if (source != 0) memory::CopyToGuest(source, &from, sizeof from);
  if (sourceLength != 0) memory::Store32(sourceLength, sizeof from);
  return copied;
}

int SendDatagram(uint32_t handle, SOCKET socket, const uint8_t* bytes, int length,
                 const SocketAddress* destination, uint32_t& error) {
  Network& n = Net();
  int result;
  if (!destination) {
    result = send(socket, reinterpret_cast<const char*>(bytes), length, 0);
  } else if (destination->address == kBroadcastAddress) {
    uint32_t join = ResolveJoinAddress();
    BroadcastPlan plan = PlanBroadcast(*destination, n.instance, join, n.peers);
    for (const SocketAddress& to : plan.extra) SendOne(socket, bytes, length, to);
    if (plan.toBroadcastAddress) {
      result = SendOne(socket, bytes, length, *destination);
    } else {
      // Nothing goes to the broadcast address itself: the loopback instances stand for the LAN.
      for (const SocketAddress& to : plan.instances) SendOne(socket, bytes, length, to);
      result = length;
    }
  } else {
    SocketAddress to = *destination;
    to.port = n.peers.MapPort(to.address, to.port);
    result = SendOne(socket, bytes, length, to);
  }
  if (result < 0) {
    error = uint32_t(WSAGetLastError());
    LogSendFailure(handle, error);
  }
  return result;
}

// ---- Address entries ----

uint32_t GetOwnAddressRecord(uint32_t record) {
  EnsureStarted();
  AddressRecord own = OwnRecord(Net().localAddress);
  memory::CopyToGuest(record, &own, sizeof own);
  return kOwnRecordResult;
}

uint32_t RecordToAddress(uint32_t record, uint32_t, uint32_t result) {
  Network& n = Net();
  uint32_t address = memory::Load32(record);
  if (address == 0) return kInvalid;
  uint32_t chosen = address;
  if (address != n.localAddress && IsPrivateAddress(address) && n.instance == 0) {
    uint32_t join = ResolveJoinAddress();
    uint32_t peer = n.peers.LastPublicPeer();
    if (join != 0 && !IsPrivateAddress(join))
      chosen = join;
    else if (peer != 0)
      chosen = peer;
  }
  AddressRecord stored;
  memory::CopyFromGuest(&stored, record, sizeof stored);
  {
    std::lock_guard lock(n.mutex);
    n.records[chosen] = stored;
  }
  memory::Store32(result, chosen);
  return 0;
}

uint32_t AddressToRecord(uint32_t address, uint32_t record, uint32_t identifier) {
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  AddressRecord out;
  if (address == 0 || address == n.localAddress) {
    out = OwnRecord(n.localAddress);
  } else if (auto it = n.records.find(address); it != n.records.end()) {
    out = it->second;
  } else {
    out.address = address;
  }
  if (record != 0) memory::CopyToGuest(record, &out, sizeof out);
  if (identifier != 0) memory::CopyToGuest(identifier, n.registeredId.data(), n.registeredId.size());
  return 0;
}

// ---- Datagram entries ----

int32_t RecvFrom(uint32_t handle, uint32_t buffer, int32_t length, int32_t, uint32_t source,
                 uint32_t sourceLength) {
  Network& n = Net();
  const std::vector<GuestBuffer> buffers = {{buffer, length}};
  for (;;) {
    SocketRecord record = FindSocket(handle);
    if (!record.host) {
      SetLastError(kNotSocket);
      return -1;
    }
    uint32_t error = 0;
    int received;
    {
      std::lock_guard lock(n.mutex);
      received = ReceiveDatagram(handle, record.socket(), buffers, source, sourceLength, error);
    }
    if (received >= 0) return received;
    if (error != kWouldBlock || record.nonBlocking) {
      SetLastError(error);
      return -1;
    }
    WaitReadable(record);
  }
}

int32_t SendTo(uint32_t handle, uint32_t buffer, int32_t length, int32_t, uint32_t destination,
               int32_t) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  auto data = length >= 0 ? memory::HostSpan(buffer, uint64_t(length)) : std::nullopt;
  if (!data) {
    SetLastError(kFault);
    return -1;
  }
  memory::Commit(buffer, uint64_t(length));
  SocketAddress to;
  if (destination != 0) memory::CopyFromGuest(&to, destination, sizeof to);
  uint32_t error = 0;
  int sent = SendDatagram(handle, record.socket(), data->data(), length,
                          destination != 0 ? &to : nullptr, error);
  if (sent < 0) {
    SetLastError(TranslateError(error));
    return -1;
  }
  return sent;
}

int32_t RecvFromOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                           uint32_t flags, uint32_t source, uint32_t sourceLength,
                           uint32_t overlapped, uint32_t) {
  return ReceiveOverlapped(handle, descriptors, count, bytes, flags, source, sourceLength,
                           overlapped);
}

int32_t RecvOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                       uint32_t flags, uint32_t overlapped, uint32_t) {
  return ReceiveOverlapped(handle, descriptors, count, bytes, flags, 0, 0, overlapped);
}

int32_t SendToOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                         uint32_t, uint32_t destination, int32_t, uint32_t overlapped, uint32_t) {
  return SendGathered(handle, descriptors, count, bytes, destination, overlapped);
}

int32_t SendOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                       uint32_t, uint32_t overlapped, uint32_t) {
  return SendGathered(handle, descriptors, count, bytes, 0, overlapped);
}

uint32_t GetOverlappedResult(uint32_t, uint32_t overlapped, uint32_t bytes, uint32_t wait,
                             uint32_t flags) {
  Network& n = Net();
  std::unique_lock lock(n.mutex);
  for (;;) {
    auto it = std::find_if(n.pending.begin(), n.pending.end(),
                           [overlapped](const PendingReceive& p) { return p.overlapped == overlapped; });
    if (it == n.pending.end()) break;
    if (TryCompletePending(*it)) {
      n.pending.erase(it);
      break;
    }
    lock.unlock();
    if (wait == 0) {
      SetLastError(kIoIncomplete);
      return 0;
    }
    std::this_thread::sleep_for(kIdleSleep);
    lock.lock();
  }
  uint32_t status = memory::LoadRelaxed32(overlapped + offsetof(OverlappedRecord, status));
  if (status == kStatusPending) {
    SetLastError(kIoIncomplete);
    return 0;
  }
  if (bytes != 0) memory::Store32(bytes, memory::Load32(overlapped + offsetof(OverlappedRecord, bytes)));
  if (flags != 0) memory::Store32(flags, 0);
  if (status == 0) return 1;
  SetLastError(status);
  return 0;
}

uint32_t CancelOverlapped(uint32_t handle) {
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  std::erase_if(n.pending, [handle](const PendingReceive& p) {
    if (p.handle != handle) return false;
    CompleteOverlapped(p.overlapped, kOperationAborted, 0);
    SetGuestEvent(memory::Load32(p.overlapped + offsetof(OverlappedRecord, event)));
    return true;
  });
  return 0;
}

}  // namespace xnet
