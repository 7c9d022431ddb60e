// The socket table, the start-up, the last error and the plain socket entries.
//
// Host sockets are always non-blocking; a socket that is blocking in the guest's view
// waits in short slices and looks itself up again after each, so that closing it from
// another thread ends the wait.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <thread>

#include "host/kernel/allocators.h"
#include "host/kernel/objects.h"
#include "host/net/network_win32.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"

namespace xnet {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Guest constants of the console's Winsock (the same numbers as the host's).
constexpr int32_t kTypeStream = 1;
constexpr int32_t kTypeDatagram = 2;
constexpr uint32_t kFionbio = 0x8004667E;
constexpr int kSolSocket = 0xFFFF;
constexpr int kSoError = 0x1007;
// Switches off the report of an ICMP port-unreachable as a connection reset on a datagram
// socket (not in every SDK's headers).
constexpr DWORD kUdpConnReset = _WSAIOW(IOC_VENDOR, 12);

constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
constexpr uint32_t kWsaDataSize = 400;
constexpr uint32_t kWsaVersion = 0x02020202;  // version 2.2, highest version 2.2
// Limit for the whole of a blocking Connect, which waits it out in slices of kBlockingSlice: about
// 200 slices of 50 ms.
constexpr milliseconds kConnectTimeout{10000};
// How long CloseAllSockets waits for calls still at work on a socket to let it go.
constexpr milliseconds kCloseAllWait{1000};

// A fixed public address whose route tells which local address this machine uses on
// its LAN; the probe only connects a UDP socket to it (port 53), nothing is sent.
constexpr uint32_t kRouteProbeAddress = MakeAddress(8, 8, 8, 8);
constexpr uint16_t kRouteProbePort = 53;

// Copied to guest memory byte for byte, so the layout is fixed: two words and eight addresses, 4 +
// 4 + 32 = 40 bytes. The addresses are in network order and only the first count of them are
// filled.
struct DnsResult {
  int32_t status;
  uint32_t count;
  uint32_t addresses[8];
};
static_assert(sizeof(DnsResult) == 40);
constexpr uint32_t kMaxDnsName = 256;

// Kept per thread, so that a failure on one guest thread cannot replace the code another is about
// to read. Successful calls in the plain socket entries leave the old value in place.
thread_local uint32_t t_lastError = 0;
// Counts HostSocket objects rather than table entries, so a socket already removed from the table
// but still held by a running call is included. CloseAllSockets waits on it.
std::atomic<int> g_liveSockets{0};

// Must be read straight after the failing call, before another Winsock call on the same thread can
// replace the code.
uint32_t HostError() { return uint32_t(WSAGetLastError()); }

// Relies on SocketAddress having the layout of the host's IPv4 socket address, which is why it can
// be passed to host calls and copied to the guest unchanged.
sockaddr* AsHost(SocketAddress& a) { return reinterpret_cast<sockaddr*>(&a); }

// Blocks the calling thread until the resolver answers. A failed lookup gives an empty list, which
// DnsLookup reports as kHostNotFound.
std::vector<uint32_t> HostResolve(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  std::vector<uint32_t> out;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return out;
  for (addrinfo* a = list; a; a = a->ai_next)
    if (a->ai_family == AF_INET && a->ai_addr)
      out.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(list);
  return out;
}

// Connecting fixes the route, and getsockname then shows the local address chosen for it. A
// failure at any step leaves 0, on which EnsureStarted falls back to the first instance address.
// Winsock must be started before this runs.
uint32_t ProbeLanAddress() {
  SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (probe == INVALID_SOCKET) return 0;
  uint32_t found = 0;
  SocketAddress to;
  to.family = kFamilyInet;
  to.port = NetworkPort(kRouteProbePort);
  to.address = kRouteProbeAddress;
  if (connect(probe, AsHost(to), sizeof to) == 0) {
    SocketAddress mine;
    int length = sizeof mine;
    if (getsockname(probe, AsHost(mine), &length) == 0 && mine.address != 0) found = mine.address;
  }
  closesocket(probe);
  return found;
}

// The fd_set of the host, filled without its macros so that the caller decides on
// duplicates and the size limit.
void AddToSet(fd_set& set, SOCKET s) {
  for (u_int i = 0; i < set.fd_count; ++i)
    if (set.fd_array[i] == s) return;
  // A socket beyond the 64th is dropped silently. Select reads at most 64 handles from each guest
  // set, so its lists do not get that far.
  if (set.fd_count < kSelectSetSize) set.fd_array[set.fd_count++] = s;
}

// Splits a time into whole seconds and the rest: 50 ms becomes 0 and 50,000. The time must not be
// negative; Connect returns before that can happen and Select clamps to 0.
timeval ToTimeval(microseconds t) {
  timeval tv;
  tv.tv_sec = long(t.count() / 1000000);
  tv.tv_usec = long(t.count() % 1000000);
  return tv;
}

// A guest buffer for a host call that reads or writes it in place: it must lie in guest
// memory, and its pages are committed first (the host call cannot fault them in).
char* GuestBufferForHost(uint32_t address, int32_t length) {
  // A negative length would turn into a huge one in the uint64_t casts below. Callers treat the
  // null result as a bad guest pointer.
  if (length < 0) return nullptr;
  auto span = memory::HostSpan(address, uint64_t(length));
  if (!span || !memory::Commit(address, uint64_t(length))) return nullptr;
  return reinterpret_cast<char*>(span->data());
}

// The emulation of a blocking call: op makes the non-blocking host call on the record and
// returns its result or SOCKET_ERROR.
template <class Op>
int64_t Blocking(uint32_t handle, bool forWrite, bool translate, Op op) {
  // The handle is looked up again in each pass, so a close or a change to non-blocking made by
  // another thread takes effect within one slice. The copied record holds its own reference, which
  // keeps the host socket open while op runs. There is no overall time limit: the loop ends on
  // success, on a real error, or when the handle is gone.
  for (;;) {
    SocketRecord record = FindSocket(handle);
    if (!record.host) {
      SetLastError(kNotSocket);
      return -1;
    }
    int64_t result = op(record);
    if (result != SOCKET_ERROR) return result;
    uint32_t error = HostError();
    // With translate set, a connection reset becomes kWouldBlock and a blocking call goes on
    // waiting. Accept, Recv and Send pass false, so a reset on a stream reaches the guest as an
    // error.
    if (translate) error = TranslateError(error);
    // A guest that asked for non-blocking mode gets kWouldBlock at once; otherwise only that code
    // leads to another wait.
    if (error != kWouldBlock || record.nonBlocking) {
      SetLastError(error);
      return -1;
    }
    WaitReady(record.socket(), forWrite, kBlockingSlice);
  }
}

}  // namespace

HostSocket::HostSocket(SOCKET socket) : socket_(socket) { ++g_liveSockets; }
HostSocket::~HostSocket() {
  // The socket is closed before the count drops, so a count of 0 means that the closing calls have
  // been made and not merely begun.
  closesocket(socket_);
  --g_liveSockets;
}

// The services are filled in while the state is created, so they can be called even if SetServices
// never was.
Network& Net() {
  static Network* network = [] {
    auto* n = new Network;
    n->services = DefaultServices();
    return n;
  }();
  return *network;
}

Services DefaultServices() {
  Services s;
  s.instanceNumber = [] { return shell::InstanceNumber(); };
  s.joinSetting = [] {
    // The setting is copied into the return value before the lock is released. This takes the UI
    // mutex, so it must not be called with the network mutex held.
    std::lock_guard lock(shell::UiMutex());
    return settings::Get().join_ip;
  };
  s.allocatePool = [](uint32_t size) { return memory::AllocatePool(size, 16); };
  s.freePool = [](uint32_t address) { memory::FreePool(address); };
  s.resolve = HostResolve;
  s.lanAddress = ProbeLanAddress;
  return s;
}

// The gaps are filled before the network mutex is taken, and the set is then swapped in whole.
// EnsureStarted reads instanceNumber and lanAddress just once, so replacing those has no effect on
// a layer that is already started; the other services are picked up at their next use.
void SetServices(Services services) {
  Services defaults = DefaultServices();
  auto fill = [](auto& member, auto& fallback) {
    if (!member) member = std::move(fallback);
  };
  fill(services.instanceNumber, defaults.instanceNumber);
  fill(services.joinSetting, defaults.joinSetting);
  fill(services.allocatePool, defaults.allocatePool);
  fill(services.freePool, defaults.freePool);
  fill(services.resolve, defaults.resolve);
  fill(services.lanAddress, defaults.lanAddress);
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  n.services = std::move(services);
}

void SetLastError(uint32_t error) { t_lastError = error; }

// The start-up mutex is held to the end, so a second thread that arrives meanwhile waits until the
// local address is set instead of going on without one. Later calls return at the started check.
void EnsureStarted() {
  static std::once_flag winsock;
  Network& n = Net();
  std::lock_guard start(n.startMutex);
  if (n.started) return;
  // Guarded by its own once_flag because ResetForTests clears started but leaves Winsock running.
  // It must come before lanAddress is called, since the default probe opens a socket.
  std::call_once(winsock, [] {
    WSADATA data;
    WSAStartup(0x0202, &data);
  });
  Services services;
  {
    std::lock_guard lock(n.mutex);
    // Copied so that the services run without the network mutex: they can be slow or take locks of
    // their own.
    services = n.services;
  }
  // A negative number becomes 0, which is LAN mode, and one above kMaxInstance is brought down to
  // it.
  int instance = std::clamp(services.instanceNumber(), 0, kMaxInstance);
  // Instance 3 gets InstanceAddress(3) and the LAN is not probed. Instance 0 gets the LAN address,
  // or InstanceAddress(1) when none is found.
  uint32_t local = InstanceAddress(1);
  if (instance != 0) {
    local = InstanceAddress(instance);
  } else if (uint32_t lan = services.lanAddress()) {
    local = lan;
  }
  n.instance = instance;
  n.localAddress = local;
  log::Print(log::kDetail, "xnet: %s address %s", instance ? "loopback instance" : "LAN",
             FormatAddress(local).c_str());
  static std::once_flag thread;
  // Started once per process, after the instance and local address are stored, so the thread finds
  // them set on the first start.
  std::call_once(thread, StartSelectThread);
  n.started = true;
}

// Hands out a copy, whose reference keeps the host socket open even if the handle is closed right
// after. Changes to the copy do not reach the table; a caller that wants to change the record must
// find it again under the mutex, as Bind does.
SocketRecord FindSocket(uint32_t handle) {
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  auto it = n.sockets.find(handle);
  return it == n.sockets.end() ? SocketRecord{} : it->second;
}

// Compares the host socket and not just the handle, because numbering starts again after
// ResetForTests and the same handle could then name another socket.
bool StillRegistered(uint32_t handle, const std::shared_ptr<HostSocket>& host) {
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  auto it = n.sockets.find(handle);
  return it != n.sockets.end() && it->second.host == host;
}

// Takes ownership of the socket, which the HostSocket made here will close. The socket is fully
// set up before it enters the table, so no other thread can find it while it is still blocking.
uint32_t RegisterSocket(SOCKET socket, bool datagram) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
  if (datagram) {
    // Only datagram sockets are switched. The result is not checked, as a reset that is still
    // reported can be turned into "nothing yet" by TranslateError.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, kUdpConnReset, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
  }
  auto host = std::make_shared<HostSocket>(socket);
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  // Handles run 256, 260, 264 and so on. Closing a socket does not free its number for the next
  // one, so a stale handle is found missing rather than taken for a newer socket.
  uint32_t handle = n.nextHandle;
  n.nextHandle += Network::kHandleStep;
  SocketRecord& record = n.sockets[handle];
  record.host = std::move(host);
  record.datagram = datagram;
  return handle;
}

// A failed select simply returns early; the caller's next attempt finds out what is wrong.
void WaitReady(SOCKET socket, bool forWrite, microseconds timeout) {
  fd_set set;
  set.fd_count = 0;
  AddToSet(set, socket);
  timeval tv = ToTimeval(timeout);
  select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &tv);
}

// Only events are set or reset: a handle of another kind of object is left alone rather
// than have its signal state changed under it.
void SetGuestEvent(uint32_t handle) {
  if (handle == 0) return;
  std::shared_ptr<kernel::Object> event = objects::LookupHandle(handle);
  if (event && event->type() == kernel::Object::Type::Event) objects::SetEvent(*event);
}

void ResetGuestEvent(uint32_t handle) {
  if (handle == 0) return;
  std::shared_ptr<kernel::Object> event = objects::LookupHandle(handle);
  if (event && event->type() == kernel::Object::Type::Event) objects::ResetEvent(*event);
}

void CompleteOverlapped(uint32_t overlapped, uint32_t status, uint32_t bytes) {
  memory::Store32(overlapped + offsetof(OverlappedRecord, bytes), bytes);
  // The status store is relaxed, so without this fence a guest thread could see the new status
  // while the old byte count was still visible.
  std::atomic_thread_fence(std::memory_order_release);
  memory::StoreRelaxed32(overlapped + offsetof(OverlappedRecord, status), status);
}

// Clearing the table closes the sockets that no call is using; a call still at work finds its
// handle gone at its next lookup. The wait happens outside the network mutex because those calls
// need that mutex for the lookup. After one second it gives up and returns even if sockets are
// still held.
void CloseAllSockets() {
  Network& n = Net();
  {
    std::lock_guard lock(n.mutex);
    n.sockets.clear();
    n.pending.clear();
  }
  // A call still at work on a socket holds it for at most one blocking slice; the ports
  // are free once it lets go.
  auto until = Clock::now() + kCloseAllWait;
  while (g_liveSockets.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(milliseconds(1));
}

void ResetForTests() {
  // Comes first, so that calls still running have a chance to end before the state under them is
  // cleared. The two mutexes below are taken one after the other, never nested.
  CloseAllSockets();
  Network& n = Net();
  {
    std::lock_guard start(n.startMutex);
    // Makes the next EnsureStarted read the services and choose the address again.
    n.started = false;
    n.instance = 0;
    n.localAddress = 0;
  }
  {
    std::lock_guard lock(n.mutex);
    n.nextHandle = Network::kFirstHandle;
    n.registeredId = {};
    n.records.clear();
    n.services = DefaultServices();
  }
  n.peers.Clear();
  n.join.Clear();
  // The log caps count for the whole process, so without this an earlier test could use them up
  // and a later one would miss its lines.
  n.receiveFailuresLogged = 0;
  n.cutsLogged = 0;
  n.sendFailuresLogged = 0;
  n.ignoredOptionsLogged = 0;
}

// ---- Service entries ----

uint32_t LibraryStartup(uint32_t) {
  EnsureStarted();
  return 0;
}

uint32_t Startup(uint32_t, uint32_t wsaData) {
  EnsureStarted();
  // Clears all 400 bytes and then sets the first word, so fields other than the versions read as
  // 0. A null pointer, or a range that cannot be filled, is skipped and the call still returns 0.
  if (wsaData != 0 && memory::FillGuest(wsaData, 0, kWsaDataSize)) memory::Store32(wsaData, kWsaVersion);
  return 0;
}

uint32_t FixedStatus() { return 11; }
uint32_t NoOpA(uint32_t) { return 0; }
uint32_t NoOpB() { return 0; }
uint32_t NoOpC(uint32_t) { return 0; }

uint32_t GetLastError() { return t_lastError; }

// Random bytes come from the system's random source: identifiers drawn here must not be
// predictable from one another.
void FillRandom(uint32_t address, uint32_t count) {
  // The whole range is checked before the first write, so a request that does not fit leaves guest
  // memory untouched rather than half filled.
  if (!memory::Fits(address, count)) {
    log::Print(log::kError, "xnet: random bytes for %08X+%u lie outside guest memory", address,
               count);
    return;
  }
  uint8_t chunk[256];
  // Works through a small host buffer: 600 bytes go out as 256, 256 and 88.
  while (count > 0) {
    uint32_t n = std::min<uint32_t>(count, sizeof chunk);
    // The system-preferred flag requires the algorithm handle to be null.
    BCryptGenRandom(nullptr, chunk, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    memory::CopyToGuest(address, chunk, n);
    address += n;
    count -= n;
  }
}

// Returns 0 even when the range is rejected; the log line is then the only sign.
uint32_t RandomBytes(uint32_t buffer, uint32_t count) {
  FillRandom(buffer, count);
  return 0;
}

uint32_t CreateIdPair(uint32_t block8, uint32_t block16) {
  FillRandom(block8, 8);
  FillRandom(block16, 16);
  // Keeps the low four bits of the first byte, so 0xA7 becomes 0x07. It has to follow the fill,
  // which would overwrite it.
  memory::Store8(block8, memory::Load8(block8) & 0x0F);
  return 0;
}

// The identifier is read from the guest before the mutex is taken and then stored whole, so a
// reader that holds the mutex never sees half of the old value and half of the new.
uint32_t RegisterId(uint32_t identifier, uint32_t) {
  std::array<uint8_t, 8> id{};
  memory::CopyFromGuest(id.data(), identifier, id.size());
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  n.registeredId = id;
  return 0;
}

// The lookup runs on the calling thread, so the event is already set when this returns. The return
// value only says whether a record was made; whether the name was found is in the record's status.
uint32_t DnsLookup(uint32_t name, uint32_t event, uint32_t resultPointer) {
  Network& n = Net();
  std::string text = memory::ReadGuestCString(name, kMaxDnsName);
  Services services;
  {
    std::lock_guard lock(n.mutex);
    services = n.services;
  }
  // Allocated before the name is resolved, so a full pool is reported without waiting for the
  // resolver.
  uint32_t result = services.allocatePool(sizeof(DnsResult));
  if (result == 0) {
    // No guest pool left for the record: the caller gets no record and an error code it
    // can act on, and a thread waiting on the event is still woken.
    log::Print(log::kError, "xnet: no guest memory for the lookup of %s", text.c_str());
    memory::Store32(resultPointer, 0);
    SetGuestEvent(event);
    return kNoBuffers;
  }
  DnsResult record{};
  std::vector<uint32_t> found = services.resolve(text);
  for (uint32_t address : found) {
    // The record has room for eight: of ten addresses the first eight are kept, in the resolver's
    // order.
    if (record.count == 8) break;
    record.addresses[record.count++] = address;
  }
  record.status = record.count ? 0 : int32_t(kHostNotFound);
  memory::CopyToGuest(result, &record, sizeof record);
  // The record and the pointer to it are written before the event is set, since a thread waiting
  // on the event may read both as soon as it wakes.
  memory::Store32(resultPointer, result);
  log::Print(log::kDetail, "xnet: dns %s -> %u addresses", text.c_str(), record.count);
  SetGuestEvent(event);
  return 0;
}

// Gives back a record made by DnsLookup, through the matching freePool service. The function is
// copied out first so that it runs without the network mutex, and a null record is ignored.
uint32_t DnsRelease(uint32_t result) {
  if (result != 0) {
    Network& n = Net();
    std::function<void(uint32_t)> free;
    {
      std::lock_guard lock(n.mutex);
      free = n.services.freePool;
    }
    free(result);
  }
  return 0;
}

// ---- Socket entries ----

uint32_t Socket(int32_t family, int32_t type, int32_t) {
  // This may be the first network call of the program, and socket fails until Winsock is started.
  // Entries that take a handle can skip this step, as a valid handle comes from here or from
  // Accept.
  EnsureStarted();
  if (family != kFamilyInet) {
    SetLastError(kFamilyNotSupported);
    return kInvalidHandle;
  }
  if (type != kTypeStream && type != kTypeDatagram) {
    SetLastError(kSocketTypeNotSupported);
    return kInvalidHandle;
  }
  // The guest's protocol argument is ignored and the type alone decides: a datagram socket uses
  // UDP, a stream socket TCP.
  bool datagram = type == kTypeDatagram;
  SOCKET s = socket(AF_INET, type, datagram ? IPPROTO_UDP : IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    SetLastError(TranslateError(HostError()));
    return kInvalidHandle;
  }
  return RegisterSocket(s, datagram);
}

int32_t CloseSocket(uint32_t handle) {
  Network& n = Net();
  std::shared_ptr<HostSocket> host;  // let go after the mutex
  std::lock_guard lock(n.mutex);
  auto it = n.sockets.find(handle);
  if (it == n.sockets.end()) {
    SetLastError(kNotSocket);
    return -1;
  }
  // Receives still pending on the handle are dropped without a status or an event. This is done
  // under the same lock as the erase, so nobody holding the mutex can find a pending receive whose
  // socket is gone.
  std::erase_if(n.pending, [handle](const PendingReceive& p) { return p.handle == handle; });
  // The host socket closes once the last reference goes. If a blocking call on another thread
  // still holds one, it closes after that call's current slice, and the call then fails with
  // kNotSocket.
  host = std::move(it->second.host);
  n.sockets.erase(it);
  return 0;
}

int32_t Shutdown(uint32_t handle, int32_t how) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  if (shutdown(record.socket(), how) == SOCKET_ERROR) {
    SetLastError(TranslateError(HostError()));
    return -1;
  }
  return 0;
}

// The network mutex is held throughout because the record in the table itself may change, not a
// copy of it.
int32_t IoctlSocket(uint32_t handle, uint32_t command, uint32_t argument) {
  Network& n = Net();
  std::lock_guard lock(n.mutex);
  auto it = n.sockets.find(handle);
  if (it == n.sockets.end()) {
    SetLastError(kNotSocket);
    return -1;
  }
  if (command == kFionbio) {
    // Only the guest's view changes. The host socket stays non-blocking in either mode; a host
    // call that really blocked would not notice a close from another thread.
    it->second.nonBlocking = memory::Load32(argument) != 0;
    return 0;
  }
  // The word goes both ways: the guest's value is passed in and whatever the host leaves in it is
  // written back, such as a count of readable bytes.
  u_long word = memory::Load32(argument);
  if (ioctlsocket(it->second.socket(), long(command), &word) == SOCKET_ERROR) {
    SetLastError(TranslateError(HostError()));
    return -1;
  }
  memory::Store32(argument, uint32_t(word));
  return 0;
}

// Fails only for an unknown handle. A bad buffer or an option the host refuses is logged, up to
// the cap, and still reported as success.
int32_t SetSockOpt(uint32_t handle, int32_t level, int32_t option, uint32_t value, int32_t length) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  const char* data = GuestBufferForHost(value, length);
  int failed = data ? setsockopt(record.socket(), level, option, data, length) : SOCKET_ERROR;
  // Read before anything else can change the host's error. After a success the value means
  // nothing, and it is used only in the failure line below.
  uint32_t error = data ? HostError() : kFault;
  // Options of the console that the host does not know are accepted and have no effect.
  if (failed == SOCKET_ERROR && Net().ignoredOptionsLogged.fetch_add(1) < kIgnoredOptionLogLimit)
    log::Print(log::kDetail, "xnet: setsockopt %X level %X option %X ignored (%d)", handle,
               uint32_t(level), uint32_t(option), int(error));
  return 0;
}

int32_t GetSockOpt(uint32_t handle, int32_t level, int32_t option, uint32_t value, uint32_t length) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  // The length word works both ways: it first gives the room at value, which is checked as guest
  // memory, and after the call the size the host wrote.
  int size = int(memory::Load32(length));
  char* data = GuestBufferForHost(value, size);
  if (!data) {
    SetLastError(kFault);
    return -1;
  }
  if (getsockopt(record.socket(), level, option, data, &size) == SOCKET_ERROR) {
    SetLastError(HostError());
    return -1;
  }
  memory::Store32(length, uint32_t(size));
  return 0;
}

// Writes a full 16-byte address and sets the length word to 16. That word is not read first, so
// the caller must provide room for all 16 bytes.
int32_t GetSockName(uint32_t handle, uint32_t address, uint32_t length) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  SocketAddress name;
  int size = sizeof name;
  if (getsockname(record.socket(), AsHost(name), &size) == SOCKET_ERROR) {
    SetLastError(TranslateError(HostError()));
    return -1;
  }
  memory::CopyToGuest(address, &name, sizeof name);
  memory::Store32(length, sizeof name);
  return 0;
}

int32_t Bind(uint32_t handle, uint32_t address, int32_t) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  Network& n = Net();
  SocketAddress to;
  memory::CopyFromGuest(&to, address, sizeof to);
  // In instance mode the "any address" bind is narrowed to the instance's own loopback address.
  // Instances 2 and 3 can then both bind port 1000 on one machine, where two binds to every
  // address would clash. In LAN mode the address is left alone.
  if (n.instance != 0 && to.address == 0) to.address = n.localAddress;
  if (bind(record.socket(), AsHost(to), sizeof to) == SOCKET_ERROR) {
    uint32_t error = TranslateError(HostError());
    log::Print(log::kDetail2, "xnet: bind %X to %s failed (%d)", handle, FormatEndpoint(to).c_str(),
               int(error));
    SetLastError(error);
    return -1;
  }
  log::Print(log::kDetail, "xnet: bind %X to %s", handle, FormatEndpoint(to).c_str());
  // Binding to port 0 lets the host choose, so the real port is read back. If that fails, 0 is
  // stored, which stands for unbound.
  SocketAddress bound;
  int size = sizeof bound;
  if (getsockname(record.socket(), AsHost(bound), &size) == SOCKET_ERROR) bound.port = 0;
  std::lock_guard lock(n.mutex);
  // record is only a copy, and the handle may have been closed since it was made, so the entry is
  // looked up again and updated only if it still exists.
  auto it = n.sockets.find(handle);
  if (it != n.sockets.end()) it->second.boundPort = bound.port;
  return 0;
}

int32_t Connect(uint32_t handle, uint32_t address, int32_t) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  SocketAddress to;
  memory::CopyFromGuest(&to, address, sizeof to);
  // The host socket is non-blocking, so a connection that takes time comes back as kWouldBlock,
  // meaning it is under way. A guest in non-blocking mode receives that code; for a blocking one
  // the loop below does the waiting.
  if (connect(record.socket(), AsHost(to), sizeof to) == 0) return 0;
  uint32_t error = TranslateError(HostError());
  if (error != kWouldBlock || record.nonBlocking) {
    SetLastError(error);
    return -1;
  }
  // The host reports a refused connection in the exception set, a made one in the write
  // set; either ends the wait, and SO_ERROR tells which it was.
  auto deadline = Clock::now() + kConnectTimeout;
  for (;;) {
    auto left = std::chrono::duration_cast<microseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      SetLastError(kTimedOut);
      return -1;
    }
    fd_set writable, failed;
    writable.fd_count = failed.fd_count = 0;
    AddToSet(writable, record.socket());
    AddToSet(failed, record.socket());
    // Never waits past the deadline: with 20 ms left the slice is 20 ms instead of 50.
    timeval tv = ToTimeval(std::min<microseconds>(left, kBlockingSlice));
    int ready = select(0, nullptr, &writable, &failed, &tv);
    if (ready < 0) {
      SetLastError(kTimedOut);
      return -1;
    }
    if (ready > 0) break;
    // Checked after each slice without a result, so that closing the handle from another thread
    // ends the wait. The reference in record keeps the socket value valid until then.
    if (!StillRegistered(handle, record.host)) {
      SetLastError(kNotSocket);
      return -1;
    }
  }
  int soError = 0;
  int size = sizeof soError;
  // A writable or failed socket only shows that the attempt is over. The pending error is 0 for a
  // made connection and otherwise the reason for the failure, which becomes the last error.
  getsockopt(record.socket(), kSolSocket, kSoError, reinterpret_cast<char*>(&soError), &size);
  if (soError == 0) return 0;
  SetLastError(uint32_t(soError));
  return -1;
}

int32_t Listen(uint32_t handle, int32_t backlog) {
  SocketRecord record = FindSocket(handle);
  if (!record.host) {
    SetLastError(kNotSocket);
    return -1;
  }
  if (listen(record.socket(), backlog) == SOCKET_ERROR) {
    SetLastError(HostError());
    return -1;
  }
  return 0;
}

uint32_t Accept(uint32_t handle, uint32_t address, uint32_t length) {
  SocketAddress peer;
  SOCKET accepted = INVALID_SOCKET;
  int64_t result = Blocking(handle, false, false, [&](const SocketRecord& record) -> int64_t {
    peer = SocketAddress{};
    int size = sizeof peer;
    accepted = accept(record.socket(), AsHost(peer), &size);
    // INVALID_SOCKET is unsigned, so on a 32-bit host it would widen to 4294967295 and Blocking
    // would take it for a success; it is mapped to SOCKET_ERROR here.
    return accepted == INVALID_SOCKET ? SOCKET_ERROR : 0;
  });
  if (result < 0) return kInvalidHandle;
  // Both outputs are optional, and a null guest pointer skips that one.
  if (address != 0) memory::CopyToGuest(address, &peer, sizeof peer);
  if (length != 0) memory::Store32(length, sizeof peer);
  log::Print(log::kDetail, "xnet: accept %X from %s", handle, FormatEndpoint(peer).c_str());
  // The new socket gets a handle of its own and starts out blocking in the guest's view, whatever
  // the mode of the listening one.
  return RegisterSocket(accepted, false);
}

// Translates the guest's sets into lists of host sockets, waits in slices and writes the ready
// handles back in place. Each list entry holds a reference, so a socket value cannot be closed and
// reused while select is watching it. On an error the guest's sets are left as they were; on
// success or time-out they are rewritten.
int32_t Select(int32_t, uint32_t readSet, uint32_t writeSet, uint32_t exceptSet, uint32_t timeout) {
  struct Pair {
    uint32_t handle;
    std::shared_ptr<HostSocket> host;
  };
  const std::array<uint32_t, 3> guestSets = {readSet, writeSet, exceptSet};
  std::array<std::vector<Pair>, 3> lists;
  for (size_t k = 0; k < 3; ++k) {
    if (guestSets[k] == 0) continue;
    // A guest set is a count followed by the handles from offset 4, so the third handle is at +12.
    // A count above 64 is cut to 64.
    uint32_t count = std::min<uint32_t>(memory::Load32(guestSets[k]), kSelectSetSize);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t handle = memory::Load32(guestSets[k] + 4 + 4 * i);
      SocketRecord record = FindSocket(handle);
      // A handle that names no socket is left out rather than failing the whole call.
      if (record.host && record.socket() != INVALID_SOCKET) lists[k].push_back({handle, record.host});
    }
  }
  std::optional<Clock::time_point> deadline;
  microseconds limit{0};
  if (timeout != 0) {
    // Both words are signed and widened to 64 bits before the multiplication: 3000 seconds are
    // 3,000,000,000 microseconds, too many for 32 bits. A negative total counts as 0. A null
    // timeout leaves deadline empty, which means waiting without limit.
    int64_t seconds = int32_t(memory::Load32(timeout));
    int64_t micros = int32_t(memory::Load32(timeout + 4));
    limit = microseconds(std::max<int64_t>(0, seconds * 1000000 + micros));
    deadline = Clock::now() + limit;
  }
  // Packs the ready handles at the front of each guest set. If 256, 260 and 264 were asked for and
  // the last two are ready, the set becomes count 2 with 260 and 264. The handles come from the
  // lists, so overwriting the guest's array in place loses nothing. With a null argument every
  // given set is emptied.
  auto rewrite = [&](std::array<fd_set, 3>* ready) {
    for (size_t k = 0; k < 3; ++k) {
      if (guestSets[k] == 0) continue;
      uint32_t written = 0;
      if (ready)
        for (const Pair& p : lists[k])
          if (FD_ISSET(p.host->get(), &(*ready)[k]))
            memory::Store32(guestSets[k] + 4 + 4 * written++, p.handle);
      memory::Store32(guestSets[k], written);
    }
  };
  // The host select runs in slices, so that a socket closed meanwhile leaves the sets
  // and its host socket is let go.
  for (bool first = true;; first = false) {
    // The first pass can skip this, as the lists were filled from the table just before.
    if (!first)
      for (auto& list : lists)
        std::erase_if(list, [](const Pair& p) { return !StillRegistered(p.handle, p.host); });
    // Winsock's select refuses a call with no sockets at all, so this case never reaches it.
    // Without a deadline it returns 0 at once instead of waiting forever.
    if (lists[0].empty() && lists[1].empty() && lists[2].empty()) {
      // Nothing to watch: the time-out passes as a sleep, which the console's library uses.
      if (deadline) std::this_thread::sleep_until(*deadline);
      rewrite(nullptr);
      return 0;
    }
    std::array<fd_set, 3> sets;
    // select overwrites its sets with the ready sockets, so they are built again for each slice.
    for (size_t k = 0; k < 3; ++k) {
      sets[k].fd_count = 0;
      for (const Pair& p : lists[k]) AddToSet(sets[k], p.host->get());
    }
    microseconds slice = kBlockingSlice;
    // With 20 ms left the slice is 20 ms. Once the deadline has passed it is 0, which makes the
    // call a plain poll.
    if (deadline)
      slice = std::clamp(std::chrono::duration_cast<microseconds>(*deadline - Clock::now()),
                         microseconds(0), microseconds(kBlockingSlice));
    timeval tv = ToTimeval(slice);
    int result = select(0, guestSets[0] ? &sets[0] : nullptr, guestSets[1] ? &sets[1] : nullptr,
                        guestSets[2] ? &sets[2] : nullptr, &tv);
    if (result < 0) {
      SetLastError(TranslateError(HostError()));
      return -1;
    }
    if (result > 0) {
      rewrite(&sets);
      return result;
    }
    // Tested after the host call, so even a time-out of 0 looks at the sockets once.
    if (deadline && Clock::now() >= *deadline) {
      rewrite(nullptr);
      return 0;
    }
  }
}

int32_t Recv(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags) {
  char* data = GuestBufferForHost(buffer, length);
  if (!data) {
    // An unknown handle takes precedence over a bad buffer, so the guest sees kNotSocket when both
    // are wrong.
    if (!FindSocket(handle).host) {
      SetLastError(kNotSocket);
      return -1;
    }
    SetLastError(kFault);
    return -1;
  }
  // A result of 0, meaning the peer has closed its side, is not an error and is returned at once
  // even in blocking mode.
  return int32_t(Blocking(handle, false, false, [&](const SocketRecord& record) -> int64_t {
    return recv(record.socket(), data, length, flags);
  }));
}

int32_t Send(uint32_t handle, uint32_t buffer, int32_t length, int32_t flags) {
  const char* data = GuestBufferForHost(buffer, length);
  if (!data) {
    if (!FindSocket(handle).host) {
      SetLastError(kNotSocket);
      return -1;
    }
    SetLastError(kFault);
    return -1;
  }
  // Waits for room to write rather than for data. The host may take only part of the bytes; that
  // smaller count is returned, and sending the rest is left to the caller.
  return int32_t(Blocking(handle, true, false, [&](const SocketRecord& record) -> int64_t {
    return send(record.socket(), data, length, flags);
  }));
}

}  // namespace xnet
