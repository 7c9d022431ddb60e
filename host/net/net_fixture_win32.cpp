/*
 * Drives the network layer from tests the way a guest program would, by calling entry points at
 * guest addresses with arguments placed in guest memory. Each test starts the layer afresh with
 * services that answer from the fixture's own fields, and tears it down before those fields go
 * away. The small helpers build on one another: they lay out guest structures, call an entry by
 * name and read the result back. Extra guest threads get their own context and a stack carved
 * downward from a shared region, and they must be joined before the layer is reset. A separate
 * host listener receives what the layer sends and notes which address it was sent to.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#include "host/net/net_fixture_win32.h"

#include <algorithm>

#include "host/kernel/objects.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace xnet {
namespace {

// Guest stacks of the extra test threads, below the fixture's own.
constexpr uint32_t kThreadStacksTop = testing_guest::GuestTest::kStackTop - testing_guest::GuestTest::kStackSize;
// 256 KiB for each thread; the first stack starts at kThreadStacksTop and the second 0x40000 below
// it.
constexpr uint32_t kThreadStackSize = 0x40000;

}  // namespace

// Winsock must already be running, which the layer's own start-up sees to; nothing here starts it.
// Binding to port 0 lets the system choose a free port, and getsockname then reads the choice back
// for port(). The EXPECT checks record a failure but do not stop the constructor.
LoopbackListener::LoopbackListener() {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  socket_ = s;
  EXPECT_NE(s, INVALID_SOCKET);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any));
  int length = sizeof any;
  getsockname(s, reinterpret_cast<sockaddr*>(&any), &length);
  port_ = ntohs(any.sin_port);
  DWORD on = 1;
  EXPECT_EQ(0, setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on));
  // WSARecvMsg is an extension that has to be asked for through a socket at run time. Unlike
  // recvfrom it also delivers the packet information switched on above, the only source of a
  // datagram's destination address here.
  GUID id = WSAID_WSARECVMSG;
  DWORD returned = 0;
  EXPECT_EQ(0, WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &receiveMessage_,
                        sizeof receiveMessage_, &returned, nullptr, nullptr));
}

LoopbackListener::~LoopbackListener() { closesocket(SOCKET(socket_)); }

// Collects until count datagrams are in or the time is up. The end point is fixed once and the
// remainder worked out anew in each pass, so a steady trickle of datagrams cannot stretch the
// wait. A failed call ends the loop early, and what has arrived so far is returned.
std::vector<LoopbackListener::Datagram> LoopbackListener::Receive(size_t count,
                                                                  std::chrono::milliseconds within) {
  std::vector<Datagram> out;
  auto until = std::chrono::steady_clock::now() + within;
  auto receive = reinterpret_cast<LPFN_WSARECVMSG>(receiveMessage_);
  while (out.size() < count && receive) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    fd_set set;
    set.fd_count = 1;
    set.fd_array[0] = SOCKET(socket_);
    timeval tv{long(left.count() / 1000000), long(left.count() % 1000000)};
    // The socket is a blocking one, so the receive is made only after select reports data;
    // otherwise it could outlast the time limit. With 1,500,000 microseconds left, tv is 1 second
    // and 500,000 microseconds.
    if (select(0, &set, nullptr, nullptr, &tv) <= 0) break;
    char payload[2048], control[256];
    WSABUF buffer{sizeof payload, payload};
    Datagram d{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&d.source);
    message.namelen = sizeof d.source;
    message.lpBuffers = &buffer;
    message.dwBufferCount = 1;
    message.Control.buf = control;
    message.Control.len = sizeof control;
    DWORD got = 0;
    if (receive(SOCKET(socket_), &message, &got, nullptr, nullptr) != 0) break;
    // The destination travels in a control message. If none of that kind is present, it keeps the
    // 0 that d was initialised with.
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message); c; c = WSA_CMSG_NXTHDR(&message, c))
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
        d.destination = reinterpret_cast<IN_PKTINFO*>(WSA_CMSG_DATA(c))->ipi_addr.s_addr;
    d.payload.assign(payload, got);
    out.push_back(d);
  }
  return out;
}

// The base fixture comes first because the rest needs its guest memory. Verbose logging lets
// CountLines see the detail lines too. Each test begins as instance 1 and may call StartAs again
// for another mode.
void NetTest::SetUp() {
  GuestTest::SetUp();
  objects::ResetForTests();
  log::SetVerbose(true);
  nextStackTop_ = kThreadStacksTop;
  StartAs(1);
}

// Threads are joined first, since their bodies may still use sockets, guest memory and the
// fixture. ResetForTests then puts the default services back, which drops the lambdas that hold
// this before the fixture is destroyed.
void NetTest::TearDown() {
  JoinThreads();
  ResetForTests();
  objects::ResetForTests();
  log::SetVerbose(false);
  GuestTest::TearDown();
}

// The reset closes the sockets and clears the started flag, so the next entry that starts the
// layer reads the instance number and LAN address installed here. All six services are set, so no
// default, such as the LAN probe or the real resolver, is used. The lambdas read the fixture's
// fields when they are called, so a test can change names or poolExhausted after this.
void NetTest::StartAs(int instance, uint32_t lanAddress) {
  ResetForTests();
  Services s;
  s.instanceNumber = [instance] { return instance; };
  s.lanAddress = [lanAddress] { return lanAddress; };
  s.joinSetting = [this] {
    std::lock_guard lock(mutex_);
    return join_;
  };
  s.allocatePool = [this](uint32_t size) { return poolExhausted ? 0 : Alloc(size, 16); };
  // Only notes the address, so that a test can check what was released; the memory itself is not
  // given back.
  s.freePool = [this](uint32_t address) { freed.push_back(address); };
  s.resolve = [this](const std::string& name) {
    ++lookups;
    auto it = names.find(name);
    return it == names.end() ? std::vector<uint32_t>{} : it->second;
  };
  SetServices(std::move(s));
}

// The entry points are registered once per process, on the first call, and later tests reuse the
// same addresses. Initialisation of a local static is thread-safe, so guest threads may look names
// up at the same time. An unknown name fails the test and returns 0.
uint32_t NetTest::EntryAddress(const std::string& name) {
  static std::map<std::string, uint32_t>* addresses = [] {
    auto* map = new std::map<std::string, uint32_t>;
    for (const EntryPoint& e : EntryPoints())
      (*map)[e.name] = dispatch::RegisterHostCallback(e.function, e.name);
    return map;
  }();
  auto it = addresses->find(name);
  if (it == addresses->end()) ADD_FAILURE() << "no entry point " << name;
  return it == addresses->end() ? 0 : it->second;
}

// The stack is reserved before the thread starts, on the calling thread and without a lock, so
// only the test's main thread should call this. The context lives on the new thread's host stack,
// hence the current-context pointer is cleared before it goes out of scope. Stacks are not handed
// out again until the next SetUp.
void NetTest::OnGuestThread(std::function<void(X86Context&)> body) {
  uint32_t top = nextStackTop_;
  nextStackTop_ -= kThreadStackSize;
  threads_.emplace_back([top, body = std::move(body)] {
    X86Context context;
    context.esp = top;
    runtime::SetCurrentContext(&context);
    body(context);
    runtime::SetCurrentContext(nullptr);
  });
}

// Destroying a std::thread that is still joinable would end the process, so each is joined before
// the clear. A body that never returns would hang here.
void NetTest::JoinThreads() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

// The address is stored as given, in network order, while the port comes in host order and is
// swapped: 1000 (0x03E8) lies in guest memory as the bytes 03 E8.
uint32_t NetTest::GuestEndpoint(uint32_t address, uint16_t port) {
  uint32_t at = Alloc(16, 4);
  SocketAddress a;
  a.family = kFamilyInet;
  a.port = NetworkPort(port);
  a.address = address;
  memory::CopyToGuest(at, &a, sizeof a);
  return at;
}

uint32_t NetTest::NewSocket(int32_t type) {
  uint32_t handle = Net<uint32_t(int32_t, int32_t, int32_t)>("Socket", kFamilyInet, type, 0);
  EXPECT_NE(handle, kInvalidHandle) << LastError();
  return handle;
}

uint32_t NetTest::BoundSocket(int32_t type, uint32_t address, uint16_t port, uint16_t* boundPort) {
  uint32_t handle = NewSocket(type);
  EXPECT_EQ(0, (Net<int32_t(uint32_t, uint32_t, int32_t)>("Bind", handle, GuestEndpoint(address, port), 16)))
      << FormatAddress(address) << ":" << port << " error " << LastError();
  if (boundPort) *boundPort = PortOf(handle);
  return handle;
}

// The port is at offset 2 of the address, after the family word. The length word need not be set
// beforehand, since GetSockName writes it without reading it.
uint16_t NetTest::PortOf(uint32_t handle) {
  uint32_t name = Alloc(16, 4), length = Alloc(4, 4);
  EXPECT_EQ(0, (Net<int32_t(uint32_t, uint32_t, uint32_t)>("GetSockName", handle, name, length)));
  return HostPort(memory::Load16(name + 2));
}

// The 260 bytes are a full guest set: a count word and room for 64 handles. A time of 1500 ms is
// stored as 1 second and 500,000 microseconds. Both a time-out (0) and an error (-1) come back as
// false.
bool NetTest::Readable(uint32_t handle, std::chrono::milliseconds within) {
  uint32_t set = Alloc(260, 4), timeout = Alloc(8, 4);
  memory::Store32(set, 1);
  memory::Store32(set + 4, handle);
  memory::Store32(timeout, uint32_t(within.count() / 1000));
  memory::Store32(timeout + 4, uint32_t(within.count() % 1000 * 1000));
  return Net<int32_t(int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>("Select", 0, set, 0, 0, timeout) == 1;
}

void NetTest::SetNonBlocking(uint32_t handle, bool on) {
  uint32_t word = Alloc(4, 4);
  memory::Store32(word, on ? 1 : 0);
  EXPECT_EQ(0, (Net<int32_t(uint32_t, uint32_t, uint32_t)>("IoctlSocket", handle, kFionbio, word)));
}

int32_t NetTest::SendText(uint32_t handle, const std::string& text, uint32_t address, uint16_t port) {
  uint32_t buffer = AllocString(text);
  return Net<int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t, int32_t)>(
      "SendTo", handle, buffer, int32_t(text.size()), 0, GuestEndpoint(address, port), 16);
}

std::string NetTest::GuestText(uint32_t address, uint32_t length) {
  std::string text(length, '\0');
  memory::CopyFromGuest(text.data(), address, length);
  return text;
}

uint32_t NetTest::NewEvent(bool signalled) {
  return objects::CreateHandle(std::make_shared<kernel::Event>(true, signalled));
}

// Looks at the state without waiting, under the wait mutex that guards it; an unknown handle
// counts as not signalled.
bool NetTest::Signalled(uint32_t handle) {
  auto event = objects::LookupHandle(handle);
  std::lock_guard lock(objects::WaitMutex());
  return event && event->signalState() > 0;
}

bool NetTest::WaitForEvent(uint32_t handle, std::chrono::milliseconds timeout) {
  auto event = objects::LookupHandle(handle);
  return event && objects::Wait(event, timeout, false) == kernel::kStatusSuccess;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int NetTest::CountLines(const std::string& text) const {
  auto lines = LogLines();
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

// Locked because the joinSetting service may read the text from another thread.
void NetTest::SetJoin(const std::string& text) {
  std::lock_guard lock(mutex_);
  join_ = text;
}

}  // namespace xnet
