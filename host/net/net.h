#pragma once
// The system-link network: host sockets over Winsock 2 for the title's network library.
//
// Every entry point below is a host override of the library routine it replaces: stdcall,
// its 32-bit arguments on the guest stack, its result in eax. This title calls none of
// them, so none is bound in the dispatch table; EntryPoints() lists them for a title that
// would bind them. The layer is Windows-only; the native build has only the portable
// code (addresses.h) and a CloseAllSockets with nothing to close.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/runtime/dispatch.h"

namespace xnet {

// What the network layer needs of the shell, the guest pool and the host, given to it
// before the title's first network call. The defaults reach them; tests install their own.
struct Services {
  // The number after "--instance" (0 for none): 1..8 selects loopback-instance mode.
  std::function<int()> instanceNumber;
  // The join_ip setting, copied under the UI mutex.
  std::function<std::string()> joinSetting;
  // Zero-filled guest pool memory (16-byte aligned), 0 when none is left; and its release.
  std::function<uint32_t(uint32_t size)> allocatePool;
  std::function<void(uint32_t address)> freePool;
  // Host name lookup: the IPv4 addresses of a name in the resolver's order.
  std::function<std::vector<uint32_t>(const std::string& name)> resolve;
  // The address this machine presents in LAN mode (0 when it cannot be found).
  std::function<uint32_t()> lanAddress;
};
Services DefaultServices();
// Installs services; members left empty keep their defaults.
void SetServices(Services services);

// Closes and forgets every socket and drops pending receives without completing them,
// so that a relaunched program can bind the same ports. The rest of the network state and
// the select thread stay.
void CloseAllSockets();

// Returns the network state to that of program start (tests): closes every socket and
// forgets the start-up, the peers, the join address and the address records. Winsock and
// the select thread stay; the services go back to their defaults.
void ResetForTests();

// One entry point as a binding needs it.
struct EntryPoint {
  const char* name;
  HostFunction function;
  uint32_t argumentWords;  // popped with the return address
};
std::span<const EntryPoint> EntryPoints();

// The entry points. Guest addresses are uint32_t; handles are guest socket handles.
uint32_t LibraryStartup(uint32_t parameters);
uint32_t Startup(uint32_t version, uint32_t wsaData);
uint32_t FixedStatus();
uint32_t NoOpA(uint32_t ignored);
uint32_t NoOpB();
uint32_t GetLastError();
uint32_t RandomBytes(uint32_t buffer, uint32_t count);
uint32_t CreateIdPair(uint32_t block8, uint32_t block16);
uint32_t RegisterId(uint32_t identifier, uint32_t ignored);
uint32_t NoOpC(uint32_t ignored);
uint32_t GetOwnAddressRecord(uint32_t record);
uint32_t RecordToAddress(uint32_t record, uint32_t identifier, uint32_t result);
uint32_t AddressToRecord(uint32_t address, uint32_t record, uint32_t identifier);
uint32_t DnsLookup(uint32_t name, uint32_t event, uint32_t resultPointer);
uint32_t DnsRelease(uint32_t result);
uint32_t Socket(int32_t family, int32_t type, int32_t protocol);
int32_t CloseSocket(uint32_t handle);
int32_t Shutdown(uint32_t handle, int32_t how);
int32_t IoctlSocket(uint32_t handle, uint32_t command, uint32_t argument);
int32_t SetSockOpt(uint32_t handle, int32_t level, int32_t option, uint32_t value, int32_t length);
int32_t GetSockOpt(uint32_t handle, int32_t level, int32_t option, uint32_t value, uint32_t length);
int32_t GetSockName(uint32_t handle, uint32_t address, uint32_t length);
int32_t Bind(uint32_t handle, uint32_t address, int32_t length);
int32_t Connect(uint32_t handle, uint32_t address, int32_t length);
int32_t Listen(uint32_t handle, int32_t backlog);
uint32_t Accept(uint32_t handle, uint32_t address, uint32_t length);
int32_t Select(int32_t count, uint32_t readSet, uint32_t writeSet, uint32_t exceptSet,
               uint32_t timeout);
int32_t RecvFrom(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags, uint32_t source,
                 uint32_t sourceLength);
int32_t Recv(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags);
int32_t Send(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags);
int32_t SendTo(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags,
               uint32_t destination, int32_t destinationLength);
int32_t RecvFromOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                           uint32_t flags, uint32_t source, uint32_t sourceLength,
                           uint32_t overlapped, uint32_t completion);
int32_t RecvOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                       uint32_t flags, uint32_t overlapped, uint32_t completion);
int32_t SendToOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                         uint32_t flags, uint32_t destination, int32_t destinationLength,
                         uint32_t overlapped, uint32_t completion);
int32_t SendOverlapped(uint32_t handle, uint32_t descriptors, uint32_t count, uint32_t bytes,
                       uint32_t flags, uint32_t overlapped, uint32_t completion);
uint32_t GetOverlappedResult(uint32_t handle, uint32_t overlapped, uint32_t bytes, uint32_t wait,
                             uint32_t flags);
uint32_t CancelOverlapped(uint32_t handle);

}  // namespace xnet
