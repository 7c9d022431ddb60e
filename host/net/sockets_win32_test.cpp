#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>

#include "host/net/net_fixture_win32.h"

namespace xnet {
namespace {

using std::chrono::milliseconds;
using Sig2 = int32_t(uint32_t, int32_t);
using Sig3 = int32_t(uint32_t, uint32_t, uint32_t);
using Sig3i = int32_t(uint32_t, uint32_t, int32_t);
using Sig4 = int32_t(uint32_t, uint32_t, int32_t, int32_t);
using Sig5 = int32_t(uint32_t, int32_t, int32_t, uint32_t, uint32_t);
using SetOptSig = int32_t(uint32_t, int32_t, int32_t, uint32_t, int32_t);
using SelectSig = int32_t(int32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using RecvFromSig = int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t);

// These have the same form as the address field of a guest endpoint record, so a peer address read
// from guest memory can be compared with them directly.
const uint32_t kSocketHost1 = InstanceAddress(1);
const uint32_t kSocketHost2 = InstanceAddress(2);

class SocketsTest : public NetTest {
 protected:
  // A guest socket set of the given handles.
  uint32_t SocketSet(const std::vector<uint32_t>& handles) {
    uint32_t set = Alloc(260, 4);
    // The count word comes first and the 4-byte handles follow, so handle i lies at set + 4 + 4 *
    // i: the third one is at set + 12.
    memory::Store32(set, uint32_t(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i) memory::Store32(set + 4 + 4 * uint32_t(i), handles[i]);
    return set;
  }
  // Select rewrites the sets it is given, so after the call this yields the handles it left in
  // place. A count of 0 gives an empty vector.
  std::vector<uint32_t> SetHandles(uint32_t set) {
    std::vector<uint32_t> out(memory::Load32(set));
    for (size_t i = 0; i < out.size(); ++i) out[i] = memory::Load32(set + 4 + 4 * uint32_t(i));
    return out;
  }
  // Seconds come first and microseconds second, so TimeOut(0, 500000) is half a second. Passing 0
  // to Select instead of such a record is the case of no time-out pointer.
  uint32_t TimeOut(int32_t seconds, int32_t micros) {
    uint32_t t = Alloc(8, 4);
    memory::Store32(t, uint32_t(seconds));
    memory::Store32(t + 4, uint32_t(micros));
    return t;
  }
  // A connected pair of stream sockets: a listener on 127.0.0.2, a client on 127.0.0.1.
  void ConnectedPair(uint32_t& client, uint32_t& server) {
    // Port 0 lets the host pick a free port, which BoundSocket reports back through the pointer
    // for the Connect below.
    uint16_t port = 0;
    uint32_t listener = BoundSocket(kStream, kSocketHost2, 0, &port);
    ASSERT_EQ(0, Net<Sig2>("Listen", listener, 4));
    client = BoundSocket(kStream, 0, 0);
    // The connection completes against the listener's backlog before Accept is called, so one
    // thread can play both sides. The ASSERT macros need a function returning void, which is why
    // both handles come back through references.
    ASSERT_EQ(0, (Net<Sig3i>("Connect", client, GuestEndpoint(kSocketHost2, port), 16))) << LastError();
    server = Net<uint32_t(uint32_t, uint32_t, uint32_t)>("Accept", listener, 0, 0);
    ASSERT_NE(server, kInvalidHandle) << LastError();
  }
};

// Handles go up in steps of 4. Once 256 is closed the next socket gets 264, not 256, so a stale
// handle kept by the guest cannot reach a newer socket.
TEST_F(SocketsTest, HandlesCountFrom256AndAClosedHandleIsNeverReused) {
  uint32_t first = NewSocket(kDatagram);
  uint32_t second = NewSocket(kStream);
  EXPECT_EQ(first, 256u);
  EXPECT_EQ(second, 260u);
  EXPECT_EQ(0, Net<int32_t(uint32_t)>("CloseSocket", first));
  EXPECT_EQ(NewSocket(kDatagram), 264u);

  uint32_t buffer = Alloc(64), word = Alloc(4), name = GuestEndpoint(kSocketHost1, 0);
  uint32_t open = NewSocket(kDatagram);
  struct Case {
    const char* entry;
    // The lambdas let entries with different signatures share one table. Accept returns an
    // unsigned handle, so its failure value 0xFFFFFFFF is cast to compare equal to -1 like the
    // others.
    std::function<int32_t()> call;
  } cases[] = {
      {"CloseSocket", [&] { return Net<int32_t(uint32_t)>("CloseSocket", first); }},
      {"Shutdown", [&] { return Net<Sig2>("Shutdown", first, 2); }},
      {"IoctlSocket", [&] { return Net<Sig3>("IoctlSocket", first, kFionbio, word); }},
      {"SetSockOpt", [&] { return Net<SetOptSig>("SetSockOpt", first, 0xFFFF, 4, word, 4); }},
      {"GetSockOpt", [&] { return Net<Sig5>("GetSockOpt", first, 0xFFFF, 0x1008, buffer, word); }},
      {"GetSockName", [&] { return Net<Sig3>("GetSockName", first, buffer, word); }},
      {"Bind", [&] { return Net<Sig3i>("Bind", first, name, 16); }},
      {"Connect", [&] { return Net<Sig3i>("Connect", first, name, 16); }},
      {"Listen", [&] { return Net<Sig2>("Listen", first, 1); }},
      {"Accept", [&] { return int32_t(Net<uint32_t(uint32_t, uint32_t, uint32_t)>("Accept", first, 0, 0)); }},
      {"Recv", [&] { return Net<Sig4>("Recv", first, buffer, 64, 0); }},
      {"Send", [&] { return Net<Sig4>("Send", first, buffer, 4, 0); }},
      {"RecvFrom", [&] { return Net<RecvFromSig>("RecvFrom", first, buffer, 64, 0, 0, 0); }},
      {"SendTo", [&] { return Net<RecvFromSig>("SendTo", first, buffer, 4, 0, name, 16); }},
  };
  for (const Case& c : cases) {
    // A successful call leaves the last error alone. Without this step, the kNotSocket left by the
    // previous row would satisfy the check for a row that had set no error itself.
    EXPECT_EQ(-1, Net<Sig4>("Recv", open, buffer, -1, 0));  // another error first
    EXPECT_EQ(c.call(), -1) << c.entry;
    EXPECT_EQ(LastError(), kNotSocket) << c.entry;
  }
}

TEST_F(SocketsTest, SocketChecksFamilyAndType) {
  // The bad family comes with a good type, and the bad type below with a good family, so each
  // error has a single cause.
  EXPECT_EQ((Net<uint32_t(int32_t, int32_t, int32_t)>("Socket", 23, kStream, 0)), kInvalidHandle);
  EXPECT_EQ(LastError(), kFamilyNotSupported);
  EXPECT_EQ((Net<uint32_t(int32_t, int32_t, int32_t)>("Socket", 2, 3, 0)), kInvalidHandle);
  EXPECT_EQ(LastError(), kSocketTypeNotSupported);
  // The protocol argument is not looked at: type 2 gives a UDP socket.
  uint32_t handle = Net<uint32_t(int32_t, int32_t, int32_t)>("Socket", 2, kDatagram, 0);
  ASSERT_NE(handle, kInvalidHandle);
  uint32_t value = Alloc(4), length = Alloc(4);
  // The length word works both ways: the caller stores the size of its buffer, and the call leaves
  // the number of bytes it wrote.
  memory::Store32(length, 4);
  ASSERT_EQ(0, (Net<Sig5>("GetSockOpt", handle, 0xFFFF, 0x1008 /* SO_TYPE */, value, length)));
  EXPECT_EQ(memory::Load32(value), 2u);
  EXPECT_EQ(memory::Load32(length), 4u);
}

TEST_F(SocketsTest, StartupFillsTheGuestRecord) {
  // A null record pointer is accepted, and the call still reports success.
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("Startup", 0x0202, 0)));
  uint32_t data = Alloc(400);
  // The 0xCC fill makes bytes that Startup leaves unwritten visible; on memory that happened to be
  // zero, the loop below would prove nothing.
  memory::FillGuest(data, 0xCC, 400);
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("Startup", 0x0202, data)));
  // The requested 0x0202 shows up in both halves of the first word.
  EXPECT_EQ(memory::Load32(data), 0x02020202u);
  for (uint32_t i = 4; i < 400; ++i) ASSERT_EQ(memory::Load8(data + i), 0) << i;
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("LibraryStartup", 0));
  EXPECT_EQ(11u, Net<uint32_t()>("FixedStatus"));
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("NoOpA", 7));
  EXPECT_EQ(0u, Net<uint32_t()>("NoOpB"));
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("NoOpC", 7));
  EXPECT_TRUE(LogContains("xnet: loopback instance address 127.0.0.1"));
}

TEST_F(SocketsTest, LastErrorBelongsToTheThread) {
  // Handles begin at 256, so 4 names no socket and the call is sure to set an error on this
  // thread.
  Net<int32_t(uint32_t)>("CloseSocket", 4);
  EXPECT_EQ(LastError(), kNotSocket);
  // Starting from 1 makes the check for 0 fail if the thread never stores its result.
  uint32_t seen = 1;
  OnGuestThread([&](X86Context& context) { seen = NetOn<uint32_t()>(context, "GetLastError"); });
  JoinThreads();
  EXPECT_EQ(seen, 0u);
  NewSocket(kDatagram);
  EXPECT_EQ(LastError(), kNotSocket);  // a success leaves it
}

TEST_F(SocketsTest, StreamBetweenTwoInstances) {
  uint16_t port = 0;
  uint32_t listener = BoundSocket(kStream, kSocketHost2, 0, &port);
  ASSERT_EQ(0, Net<Sig2>("Listen", listener, 4));
  uint32_t peer = Alloc(16), peerLength = Alloc(4);
  std::atomic<uint32_t> accepted{0};
  // Accept blocks until a client connects, so it runs on a second guest thread while this one goes
  // on to make the connection.
  OnGuestThread([&](X86Context& context) {
    accepted = NetOn<uint32_t(uint32_t, uint32_t, uint32_t)>(context, "Accept", listener, peer, peerLength);
  });
  std::this_thread::sleep_for(milliseconds(100));  // the accept waits for a caller
  uint32_t client = BoundSocket(kStream, 0, 0);  // instance 1: any address is 127.0.0.1
  ASSERT_EQ(0, (Net<Sig3i>("Connect", client, GuestEndpoint(kSocketHost2, port), 16))) << LastError();
  JoinThreads();
  ASSERT_NE(accepted.load(), kInvalidHandle);
  // The test stored nothing in the length word, so the 16 was written by Accept along with the
  // peer's address.
  EXPECT_EQ(memory::Load32(peerLength), 16u);
  SocketAddress from;
  memory::CopyFromGuest(&from, peer, 16);
  EXPECT_EQ(from.address, kSocketHost1);
  EXPECT_EQ(HostPort(from.port), PortOf(client));
  char line[64];
  std::snprintf(line, sizeof line, "xnet: accept %X from 127.0.0.1:%u", listener, PortOf(client));
  EXPECT_TRUE(LogContains(line)) << line;

  uint32_t out = AllocString("hello");
  EXPECT_EQ(5, Net<Sig4>("Send", client, out, 5, 0));
  uint32_t in = Alloc(64);
  EXPECT_EQ(5, Net<Sig4>("Recv", accepted.load(), in, 64, 0));
  EXPECT_EQ(GuestText(in, 5), "hello");
  EXPECT_EQ(5, Net<Sig4>("Send", accepted.load(), out, 5, 0));
  EXPECT_EQ(5, Net<Sig4>("Recv", client, in, 64, 0));
  // Shutting down the client's sending side ends the stream in that direction. The peer's next
  // Recv then returns 0, which means end of data and differs from the -1 of an error.
  EXPECT_EQ(0, Net<Sig2>("Shutdown", client, 1));
  EXPECT_EQ(0, Net<Sig4>("Recv", accepted.load(), in, 64, 0));
}

TEST_F(SocketsTest, NonBlockingRecvFailsAtOnceAndBlockingRecvWaitsForData) {
  uint32_t client = 0, server = 0;
  ConnectedPair(client, server);
  uint32_t in = Alloc(64);
  // No data has been sent yet, so the mode alone decides whether Recv fails at once or waits.
  SetNonBlocking(server, true);
  auto start = Clock::now();
  EXPECT_EQ(-1, Net<Sig4>("Recv", server, in, 64, 0));
  EXPECT_EQ(LastError(), kWouldBlock);
  EXPECT_LT(Clock::now() - start, milliseconds(40));

  SetNonBlocking(server, false);
  uint32_t out = AllocString("late");
  OnGuestThread([&](X86Context& context) {
    std::this_thread::sleep_for(milliseconds(200));
    NetOn<Sig4>(context, "Send", client, out, 4, 0);
  });
  start = Clock::now();
  EXPECT_EQ(4, Net<Sig4>("Recv", server, in, 64, 0));
  // The bound is below the sender's 200 ms delay because that thread may begin its sleep before
  // start is read. If it is 30 ms ahead, Recv waits only about 170 ms.
  EXPECT_GE(Clock::now() - start, milliseconds(150));
  EXPECT_EQ(GuestText(in, 4), "late");
}

TEST_F(SocketsTest, GuestBuffersMustLieInGuestMemory) {
  uint32_t client = 0, server = 0;
  ConnectedPair(client, server);
  // The range ends beyond the 32-bit address space: 0xFFFFFF00 + 0x200 wraps to 0x100 in 32 bits,
  // so a check on the wrapped sum alone would see a small, valid-looking end.
  EXPECT_EQ(-1, Net<Sig4>("Recv", server, 0xFFFFFF00u, 0x200, 0));
  EXPECT_EQ(LastError(), kFault);
  // The buffer is good here; the negative length alone has to be refused, not taken as a huge
  // unsigned size.
  EXPECT_EQ(-1, Net<Sig4>("Recv", server, Alloc(16), -1, 0));
  EXPECT_EQ(LastError(), kFault);
  EXPECT_EQ(-1, Net<Sig4>("Send", client, 0xFFFFFFF0u, 0x20, 0));
  EXPECT_EQ(LastError(), kFault);
  uint32_t value = Alloc(4), length = Alloc(4);
  memory::Store32(length, 0x7FFFFFFF);
  EXPECT_EQ(-1, (Net<Sig5>("GetSockOpt", client, 0xFFFF, 0x1008, 0xFFFFFFF0u, length)));
  EXPECT_EQ(LastError(), kFault);
  // Pages the title never touched are made ready for the host's own copy.
  uint32_t untouched = 0x09000000;
  // The word was last set to 0x7FFFFFFF for the failing call, so it needs the real buffer size
  // again before a query that should succeed.
  memory::Store32(length, 4);
  EXPECT_EQ(0, (Net<Sig5>("GetSockOpt", client, 0xFFFF, 0x1008, untouched, length)));
  EXPECT_EQ(memory::Load32(untouched), 1u);  // SOCK_STREAM
  EXPECT_EQ(0, (Net<Sig5>("GetSockOpt", client, 0xFFFF, 0x1008, value, length)));
}

TEST_F(SocketsTest, BlockingConnectToAPortNobodyListensOnIsRefused) {
  uint16_t port = 0;
  // Binding to port 0 and closing again yields a port number that was free a moment ago, without
  // relying on a fixed one.
  uint32_t probe = BoundSocket(kStream, kSocketHost2, 0, &port);
  Net<int32_t(uint32_t)>("CloseSocket", probe);  // the port is now closed
  uint32_t client = NewSocket(kStream);
  auto start = Clock::now();
  EXPECT_EQ(-1, (Net<Sig3i>("Connect", client, GuestEndpoint(kSocketHost2, port), 16)));
  EXPECT_EQ(LastError(), 10061u);  // WSAECONNREFUSED
  // Windows repeats a refused connection attempt for a short while before reporting it, so this
  // limit is in seconds where other checks use milliseconds.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SocketsTest, RejectedOptionsAreAcceptedAndLoggedTenTimes) {
  uint32_t handle = NewSocket(kDatagram);
  uint32_t value = Alloc(4);
  // Eleven calls are one more than the log limit. The guest sees success from all of them, while
  // the log gets ten lines.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(0, (Net<SetOptSig>("SetSockOpt", handle, 0x7FFF, 0x7FFF, value, 4)));
  char line[96];
  std::snprintf(line, sizeof line, "xnet: setsockopt %X level 7FFF option 7FFF ignored", handle);
  EXPECT_EQ(CountLines(line), 10);
  // An option the host knows takes effect.
  memory::Store32(value, 1);
  EXPECT_EQ(0, (Net<SetOptSig>("SetSockOpt", handle, 0xFFFF, 0x20 /* SO_BROADCAST */, value, 4)));
  uint32_t length = Alloc(4);
  memory::Store32(length, 4);
  // Clearing the word after SetSockOpt means a non-zero value can only come from GetSockOpt.
  memory::Store32(value, 0);
  EXPECT_EQ(0, (Net<Sig5>("GetSockOpt", handle, 0xFFFF, 0x20, value, length)));
  EXPECT_NE(memory::Load32(value), 0u);
}

TEST_F(SocketsTest, SelectOverUnregisteredHandlesSleepsOutTheTimeOut) {
  // All four numbers lie below 256, the first handle given out, so none names a socket. The select
  // of Windows fails when it gets no sockets at all, so the time-out cannot simply be left to it.
  uint32_t read = SocketSet({4, 8, 12}), write = SocketSet({16});
  auto start = Clock::now();
  EXPECT_EQ(0, (Net<SelectSig>("Select", 0, read, write, 0, TimeOut(0, 500000))));
  auto took = Clock::now() - start;
  // The lower limit is a little under the 500 ms asked for, which leaves room for timer
  // granularity.
  EXPECT_GE(took, milliseconds(480));
  EXPECT_LT(took, milliseconds(1500));
  EXPECT_EQ(memory::Load32(read), 0u);
  EXPECT_EQ(memory::Load32(write), 0u);

  read = SocketSet({4});
  start = Clock::now();
  // With no time-out pointer and no registered handle there is nothing to wait for. The call
  // returns at once, where the select of Windows would take a null time-out as waiting without
  // limit.
  EXPECT_EQ(0, (Net<SelectSig>("Select", 0, read, 0, 0, 0)));
  EXPECT_LT(Clock::now() - start, milliseconds(40));
  EXPECT_EQ(memory::Load32(read), 0u);
}

TEST_F(SocketsTest, SelectReportsReadyHandlesAndTimesOut) {
  uint16_t port = 0;
  uint32_t receiver = BoundSocket(kDatagram, kSocketHost2, 0, &port);
  uint32_t sender = BoundSocket(kDatagram, 0, 0);
  // Nothing to read: the time-out passes and the sets come back empty.
  uint32_t read = SocketSet({receiver}), write = SocketSet({sender, receiver, sender});
  auto start = Clock::now();
  EXPECT_EQ(0, (Net<SelectSig>("Select", 0, read, 0, 0, TimeOut(0, 200000))));
  EXPECT_GE(Clock::now() - start, milliseconds(180));
  EXPECT_EQ(memory::Load32(read), 0u);

  // Writable sockets come back in order, a handle named twice twice.
  read = SocketSet({receiver});
  // The result counts distinct sockets while the set keeps its duplicates: sender, receiver,
  // sender gives 2, yet three entries remain. Nothing has been sent, so the read set comes back
  // empty.
  EXPECT_EQ(2, (Net<SelectSig>("Select", 0, read, write, 0, TimeOut(1, 0))));
  EXPECT_EQ(SetHandles(write), (std::vector<uint32_t>{sender, receiver, sender}));
  EXPECT_TRUE(SetHandles(read).empty());

  ASSERT_EQ(2, SendText(sender, "hi", kSocketHost2, port));
  // Two of the three handles must drop out: 4 names no socket, and sender has nothing to read.
  read = SocketSet({4, receiver, sender});
  // The Select below has no time-out to wait with, so the datagram has to have arrived before it
  // is called.
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));
  EXPECT_EQ(1, (Net<SelectSig>("Select", 0, read, 0, 0, 0)));
  EXPECT_EQ(SetHandles(read), std::vector<uint32_t>{receiver});
}

TEST_F(SocketsTest, OtherIoctlCommandsReachTheHost) {
  uint16_t port = 0;
  uint32_t receiver = BoundSocket(kDatagram, kSocketHost2, 0, &port);
  uint32_t sender = BoundSocket(kDatagram, 0, 0);
  ASSERT_EQ(5, SendText(sender, "bytes", kSocketHost2, port));
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));
  uint32_t word = Alloc(4);
  // The preset differs from the expected 5, the size of the datagram "bytes", so the match shows
  // that the command wrote its result.
  memory::Store32(word, 0xFFFF);
  EXPECT_EQ(0, (Net<Sig3>("IoctlSocket", receiver, 0x4004667F /* FIONREAD */, word)));
  EXPECT_EQ(memory::Load32(word), 5u);
  // FIONBIO changes only the guest's view: the host socket stays non-blocking.
  memory::Store32(word, 0);
  EXPECT_EQ(0, (Net<Sig3>("IoctlSocket", receiver, kFionbio, word)));
  // An unknown command is left to the host to refuse, so the test asks only for some error, not
  // for a particular code.
  EXPECT_EQ(-1, (Net<Sig3>("IoctlSocket", receiver, 0x7FFF, word)));
  EXPECT_NE(LastError(), 0u);
}

TEST_F(SocketsTest, SelectConsidersTheFirst64Handles) {
  uint16_t port = 0;
  uint32_t receiver = BoundSocket(kDatagram, kSocketHost2, 0, &port);
  uint32_t sender = BoundSocket(kDatagram, 0, 0);
  ASSERT_EQ(2, SendText(sender, "hi", kSocketHost2, port));
  std::vector<uint32_t> handles(70, 4);  // 4 names no socket
  // Index 65 is past the first 64 entries, so Select ignores it although the socket has a datagram
  // waiting, and the call times out with 0.
  handles[65] = receiver;
  uint32_t read = SocketSet(handles);
  EXPECT_EQ(0, (Net<SelectSig>("Select", 0, read, 0, 0, TimeOut(0, 100000))));
  // Index 63 is the last entry that counts. Entry 65 still names receiver too, yet the returned
  // set holds it once, because only the entry at 63 is looked at.
  handles[63] = receiver;
  read = SocketSet(handles);
  EXPECT_EQ(1, (Net<SelectSig>("Select", 0, read, 0, 0, TimeOut(0, 100000))));
  EXPECT_EQ(SetHandles(read), std::vector<uint32_t>{receiver});
}

TEST_F(SocketsTest, BindToAnyAddressInInstanceThreeBindsItsLoopbackAddress) {
  // The any address stands for the instance's own loopback address, so after this call a bind to
  // address 0 lands on 127.0.0.3.
  StartAs(3);
  uint32_t handle = NewSocket(kDatagram);
  ASSERT_EQ(0, (Net<Sig3i>("Bind", handle, GuestEndpoint(0, 5000), 16))) << LastError();
  uint32_t name = Alloc(16), length = Alloc(4);
  ASSERT_EQ(0, (Net<Sig3>("GetSockName", handle, name, length)));
  SocketAddress bound;
  memory::CopyFromGuest(&bound, name, 16);
  EXPECT_EQ(FormatEndpoint(bound), "127.0.0.3:5000");
  EXPECT_EQ(memory::Load32(length), 16u);
  // The log prints handles in hexadecimal: 100 is handle 256, and the 104 further down is 260.
  EXPECT_TRUE(LogContains("xnet: bind 100 to 127.0.0.3:5000"));

  // A second bind of the same endpoint fails with the host's reason.
  uint32_t again = NewSocket(kDatagram);
  EXPECT_EQ(-1, (Net<Sig3i>("Bind", again, GuestEndpoint(0, 5000), 16)));
  EXPECT_EQ(LastError(), 10048u);  // WSAEADDRINUSE
  EXPECT_TRUE(LogContains("xnet: bind 104 to 127.0.0.3:5000 failed (10048)"));
}

TEST_F(SocketsTest, NameLookupsFillAGuestRecord) {
  using LookupSig = uint32_t(uint32_t, uint32_t, uint32_t);
  for (uint8_t i = 1; i <= 10; ++i) names["many.example"].push_back(MakeAddress(10, 0, 0, i));
  uint32_t event = NewEvent(false), result = Alloc(4);
  EXPECT_EQ(0u, Net<LookupSig>("DnsLookup", AllocString("many.example"), event, result));
  uint32_t record = memory::Load32(result);
  ASSERT_NE(record, 0u);
  // The record starts with a status word, 0 for success. The address count follows at offset 4 and
  // the addresses from offset 8, 4 bytes each, in the order the lookup gave them.
  EXPECT_EQ(memory::Load32(record), 0u);
  EXPECT_EQ(memory::Load32(record + 4), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(memory::Load32(record + 8 + 4 * i), MakeAddress(10, 0, 0, uint8_t(i + 1)));
  EXPECT_TRUE(Signalled(event));
  EXPECT_TRUE(LogContains("xnet: dns many.example -> 8 addresses"));
  // The record belongs to the guest until it is released, and DnsRelease hands back that same
  // pointer. Releasing 0 succeeds and frees nothing, so the freed list stays at one entry.
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("DnsRelease", record));
  EXPECT_EQ(freed, std::vector<uint32_t>{record});
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("DnsRelease", 0));
  EXPECT_EQ(freed.size(), 1u);

  event = NewEvent(false);
  // An unknown name is not a failure of the call: it returns 0 and still makes a record, whose
  // status word carries kHostNotFound and whose count is 0.
  EXPECT_EQ(0u, Net<LookupSig>("DnsLookup", AllocString("nowhere.example"), event, result));
  record = memory::Load32(result);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(memory::Load32(record), kHostNotFound);
  EXPECT_EQ(memory::Load32(record + 4), 0u);
  EXPECT_TRUE(Signalled(event));

  // No guest pool left: no record, an error the caller can act on, the waiter still woken.
  poolExhausted = true;
  event = NewEvent(false);
  // The non-zero preset shows that the call itself clears the result when it cannot make a record,
  // so the caller is not left with an old pointer.
  memory::Store32(result, 0xAAAA);
  EXPECT_EQ(kNoBuffers, Net<LookupSig>("DnsLookup", AllocString("many.example"), event, result));
  EXPECT_EQ(memory::Load32(result), 0u);
  EXPECT_TRUE(Signalled(event));
}

TEST_F(SocketsTest, HostResolverAnswersNumericNames) {
  // Replaces the services used by the previous tests with a set that holds just an instance number
  // and a pool allocator, so no table of names answers the lookup.
  Services s;
  s.instanceNumber = [] { return 1; };
  s.allocatePool = [this](uint32_t size) { return Alloc(size, 16); };
  SetServices(std::move(s));  // the host resolver; a numeric name needs no name server
  uint32_t result = Alloc(4);
  // The event argument is 0 here, so a lookup works without anything to signal.
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t, uint32_t)>("DnsLookup", AllocString("127.0.0.7"), 0, result)));
  uint32_t record = memory::Load32(result);
  EXPECT_EQ(memory::Load32(record), 0u);
  EXPECT_EQ(memory::Load32(record + 4), 1u);
  EXPECT_EQ(memory::Load32(record + 8), InstanceAddress(7));
}

TEST_F(SocketsTest, RandomIdentifiers) {
  uint32_t block8 = Alloc(8), block16 = Alloc(16);
  std::set<uint64_t> seen;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("CreateIdPair", block8, block16)));
    // The first byte stays below 16, so its upper four bits are zero. That leaves at most 60
    // varying bits, still far too many for 64 draws to repeat by chance.
    EXPECT_LT(memory::Load8(block8), 16);
    seen.insert(memory::Load64(block8));
  }
  EXPECT_EQ(seen.size(), 64u);
  uint32_t a = Alloc(32), b = Alloc(32);
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("RandomBytes", a, 32)));
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("RandomBytes", b, 32)));
  EXPECT_NE(GuestText(a, 32), GuestText(b, 32));
  // Two different buffers could still mean that one was never filled, so the first is also checked
  // against 32 zero bytes.
  EXPECT_NE(GuestText(a, 32), std::string(32, '\0'));
  // A range past the end of guest memory is refused as a whole.
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("RandomBytes", 0xFFFFFFF0u, 0x20)));
}

TEST_F(SocketsTest, CloseEndsABlockingReceiveOnAnotherThread) {
  uint16_t port = 0;
  uint32_t receiver = BoundSocket(kDatagram, kSocketHost2, 0, &port);
  std::atomic<int32_t> result{0};
  std::atomic<uint32_t> error{0};
  uint32_t buffer = Alloc(64);
  OnGuestThread([&](X86Context& context) {
    result = NetOn<RecvFromSig>(context, "RecvFrom", receiver, buffer, 64, 0, 0, 0);
    error = NetOn<uint32_t()>(context, "GetLastError");
  });
  // Gives the other thread time to enter RecvFrom, so that the close meets a receive already
  // waiting instead of one that starts afterwards.
  std::this_thread::sleep_for(milliseconds(120));
  EXPECT_EQ(0, Net<int32_t(uint32_t)>("CloseSocket", receiver));
  auto start = Clock::now();
  JoinThreads();
  EXPECT_LT(Clock::now() - start, milliseconds(500));
  EXPECT_EQ(result.load(), -1);
  // The woken receive reports the error that a call on a closed handle gets, and it is read on the
  // receiving thread because the last error is kept per thread.
  EXPECT_EQ(error.load(), kNotSocket);
  // The port is free again.
  BoundSocket(kDatagram, kSocketHost2, port);
}

TEST_F(SocketsTest, CloseAllSocketsFreesThePortsAndLeavesPendingReceives) {
  uint16_t port = 0;
  uint32_t receiver = BoundSocket(kDatagram, kSocketHost2, 0, &port);
  // UDP and TCP number their ports separately, so the datagram socket and the listener can hold
  // the same address and port together.
  uint32_t listener = BoundSocket(kStream, kSocketHost2, port);
  ASSERT_EQ(0, Net<Sig2>("Listen", listener, 4));
  uint32_t event = NewEvent(false), overlapped = Alloc(20), descriptors = Alloc(8), buffer = Alloc(64);
  // The event handle sits at offset 16 of the 20-byte overlapped record, and the status word read
  // further down is at offset 0.
  memory::Store32(overlapped + 16, event);
  // A buffer descriptor is a length followed by a guest pointer.
  memory::Store32(descriptors, 64);
  memory::Store32(descriptors + 4, buffer);
  using RecvOvSig = int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  EXPECT_EQ(-1, (Net<RecvOvSig>("RecvOverlapped", receiver, descriptors, 1, 0, 0, overlapped, 0)));
  EXPECT_EQ(LastError(), kIoPending);

  CloseAllSockets();
  // Closing the sockets this way does not complete the receive: its status stays pending and its
  // event unsignalled, so a waiter on that event is not woken.
  EXPECT_EQ(memory::Load32(overlapped), kStatusPending);
  EXPECT_FALSE(Signalled(event));
  EXPECT_EQ(-1, Net<int32_t(uint32_t)>("CloseSocket", receiver));
  EXPECT_EQ(LastError(), kNotSocket);
  // A relaunched program could bind both ports now; handles go on counting.
  uint32_t again = BoundSocket(kDatagram, kSocketHost2, port);
  // CloseAllSockets does not restart the numbering, so handles from before the call stay invalid
  // instead of naming new sockets.
  EXPECT_GT(again, listener);
  uint32_t listenerAgain = BoundSocket(kStream, kSocketHost2, port);
  EXPECT_EQ(0, Net<Sig2>("Listen", listenerAgain, 4));
}

}  // namespace
}  // namespace xnet
