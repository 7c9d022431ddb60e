#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "host/net/net_fixture_win32.h"
#include "host/shell/settings.h"
#include "host/shell/shell.h"

namespace xnet {
namespace {

using std::chrono::milliseconds;
using RecvFromSig = int32_t(uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t);
using RecvFromOvSig = int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint32_t, uint32_t);
using RecvOvSig = int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using SendToOvSig = int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t,
                            uint32_t, uint32_t);
using ResultSig = uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using RecordSig = uint32_t(uint32_t, uint32_t, uint32_t);

const uint32_t kDatagramHost1 = InstanceAddress(1);
const uint32_t kDatagramHost2 = InstanceAddress(2);

// Adds guest-side argument builders and receive helpers to the shared fixture. The builders return
// guest addresses, which the tests pass on as plain 32-bit values.
class DatagramsTest : public NetTest {
 protected:
  // A guest descriptor array of (length, buffer) pairs.
  uint32_t Descriptors(const std::vector<std::pair<int32_t, uint32_t>>& list) {
    // Pair i sits at offset 8 * i, length first and buffer address 4 bytes later. Two pairs fill
    // 16 bytes of a 24-byte block; the spare 8 bytes keep the size above zero for an empty list.
    uint32_t at = Alloc(uint32_t(8 * list.size() + 8), 4);
    for (size_t i = 0; i < list.size(); ++i) {
      memory::Store32(at + 8 * uint32_t(i), uint32_t(list[i].first));
      memory::Store32(at + 8 * uint32_t(i) + 4, list[i].second);
    }
    return at;
  }
  // Builds a 20-byte request block: status at offset 0, byte count at 4, event handle at 16. An
  // event of 0 means that none is signalled.
  uint32_t Overlapped(uint32_t event) {
    uint32_t at = Alloc(20, 4);
    // A filler that is neither pending nor success, so a later check of the status proves that the
    // call wrote it.
    memory::Store32(at, 0xDDDD);
    memory::Store32(at + 16, event);
    return at;
  }
  // Receives a datagram that is expected within two seconds.
  int32_t RecvFrom(uint32_t handle, uint32_t buffer, int32_t length, uint32_t source = 0,
                   uint32_t sourceLength = 0) {
    // The receive itself may block for good on an empty queue, so the time limit has to be applied
    // before it.
    if (!Readable(handle, std::chrono::seconds(2))) {
      ADD_FAILURE() << "no datagram for " << handle;
      // Differs from the -1 of a failed receive, so the two cases can be told apart in the test
      // output.
      return -2;
    }
    return TryRecvFrom(handle, buffer, length, source, sourceLength);
  }
  // Goes straight to the call: it blocks on an empty queue unless the socket was made
  // non-blocking. Source and sourceLength may be 0 when the sender's address is not wanted.
  int32_t TryRecvFrom(uint32_t handle, uint32_t buffer, int32_t length, uint32_t source = 0,
                      uint32_t sourceLength = 0) {
    return Net<RecvFromSig>("RecvFrom", handle, buffer, length, 0, source, sourceLength);
  }
  // A receiver on 127.0.0.2 and a sender on 127.0.0.1 (bound through "any").
  void Pair(uint32_t& receiver, uint16_t& port, uint32_t& sender) {
    // Port 0 asks for a free port, and the one chosen comes back through port, so tests do not
    // depend on a fixed number.
    receiver = BoundSocket(kDatagram, kDatagramHost2, 0, &port);
    sender = BoundSocket(kDatagram, 0, 0);
  }
};

TEST_F(DatagramsTest, DatagramBetweenTwoInstances) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  EXPECT_EQ(5, SendText(sender, "hello", kDatagramHost2, port));
  uint32_t buffer = Alloc(64), source = Alloc(16), sourceLength = Alloc(4);
  EXPECT_EQ(5, RecvFrom(receiver, buffer, 64, source, sourceLength));
  EXPECT_EQ(GuestText(buffer, 5), "hello");
  SocketAddress from;
  memory::CopyFromGuest(&from, source, 16);
  EXPECT_EQ(from.family, kFamilyInet);
  // The sender was bound to address 0, yet the receiver sees the sending instance's own address.
  EXPECT_EQ(from.address, kDatagramHost1);
  EXPECT_EQ(HostPort(from.port), PortOf(sender));
  EXPECT_EQ(memory::Load32(sourceLength), 16u);
  // Loopback sources are private: no peer state.
  EXPECT_FALSE(LogContains("xnet: peer"));

  // A blocking receive waits for the next datagram.
  uint32_t text = AllocString("again"), to = GuestEndpoint(kDatagramHost2, port);
  // The text and the address are allocated before the thread starts, so that thread only sleeps
  // and sends.
  OnGuestThread([&, text, to](X86Context& context) {
    std::this_thread::sleep_for(milliseconds(150));
    NetOn<RecvFromSig>(context, "SendTo", sender, text, 5, 0, to, 16);
  });
  auto start = Clock::now();
  EXPECT_EQ(5, TryRecvFrom(receiver, buffer, 64));
  // The sender sleeps 150 ms, but its thread starts before the clock is read. The bound of 100 ms
  // leaves 50 ms for that gap and still rules out a receive that returned at once.
  EXPECT_GE(Clock::now() - start, milliseconds(100));
  EXPECT_EQ(GuestText(buffer, 5), "again");
  // A non-blocking one does not.
  SetNonBlocking(receiver, true);
  EXPECT_EQ(-1, TryRecvFrom(receiver, buffer, 64));
  EXPECT_EQ(LastError(), kWouldBlock);
}

TEST_F(DatagramsTest, BroadcastReachesTheSevenOtherInstances) {
  LoopbackListener listener;
  uint32_t sender = BoundSocket(kDatagram, 0, 0);
  // The result is the length of one payload, 4, and not the 28 bytes that seven copies add up to.
  EXPECT_EQ(4, SendText(sender, "ping", kBroadcastAddress, listener.port()));  // the full length
  // Asks for eight where seven are expected, so that a surplus copy would show up in the
  // comparison below.
  auto got = listener.Receive(8, milliseconds(500));
  std::vector<std::string> to;
  for (const auto& d : got) {
    to.push_back(FormatAddress(d.destination));
    EXPECT_EQ(d.payload, "ping");
    EXPECT_EQ(FormatEndpoint(d.source), "127.0.0.1:" + std::to_string(PortOf(sender)));
  }
  // Not to the sending instance, and never to the broadcast address itself.
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                          "127.0.0.6", "127.0.0.7", "127.0.0.8"}));

  // The join address gets its own copy first.
  SetJoin("127.0.0.5");
  // The planted answer for the join name has to be in place before the next broadcast needs it.
  names["127.0.0.5"] = {InstanceAddress(5)};
  EXPECT_EQ(4, SendText(sender, "pong", kBroadcastAddress, listener.port()));
  to.clear();
  for (const auto& d : listener.Receive(9, milliseconds(500))) to.push_back(FormatAddress(d.destination));
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.0.5", "127.0.0.2", "127.0.0.3", "127.0.0.4",
                                          "127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8"}));
}

TEST_F(DatagramsTest, TheJoinAddressComesFromTheSettings) {
  Services s;
  s.instanceNumber = [] { return 1; };
  // Only the instance number is supplied here; the join address must now come from the settings
  // and not from SetJoin.
  SetServices(std::move(s));  // the settings' join_ip and the host resolver
  {
    // The settings are shared state, so they are changed under this mutex. The block ends the lock
    // before the broadcast is sent.
    std::lock_guard lock(shell::UiMutex());
    // The space and the tab must be trimmed: the log line checked at the end shows the bare
    // address.
    settings::Get().join_ip = " 127.0.0.6\t";
  }
  LoopbackListener listener;
  uint32_t sender = BoundSocket(kDatagram, 0, 0);
  EXPECT_EQ(2, SendText(sender, "hi", kBroadcastAddress, listener.port()));
  {
    std::lock_guard lock(shell::UiMutex());
    // Puts the shared setting back to empty so that it does not carry over into other tests. The
    // broadcast has already been sent, so its destinations are unaffected.
    settings::Get().join_ip.clear();
  }
  std::vector<std::string> to;
  for (const auto& d : listener.Receive(9, milliseconds(500))) to.push_back(FormatAddress(d.destination));
  // Stops the test here on a wrong count, since to[0] would be invalid on an empty list. Eight is
  // the join copy plus the seven other instances.
  ASSERT_EQ(to.size(), 8u);
  EXPECT_EQ(to[0], "127.0.0.6");
  EXPECT_TRUE(LogContains("xnet: join 127.0.0.6 -> 127.0.0.6"));
}

TEST_F(DatagramsTest, BroadcastFromInstanceTwo) {
  StartAs(2);
  LoopbackListener listener;
  // This socket is never bound explicitly; the broadcast must work all the same.
  uint32_t sender = NewSocket(kDatagram);
  EXPECT_EQ(3, SendText(sender, "hey", kBroadcastAddress, listener.port()));
  std::vector<std::string> to;
  for (const auto& d : listener.Receive(8, milliseconds(500))) to.push_back(FormatAddress(d.destination));
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.0.1", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                          "127.0.0.6", "127.0.0.7", "127.0.0.8"}));
}

TEST_F(DatagramsTest, ALongDatagramIsCutAndTheCutLoggedTenTimes) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  std::string big(1500, 'x');
  // Twelve cuts against a limit of ten log lines: the last two must still be cut, but without a
  // message.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(1500, SendText(sender, big, kDatagramHost2, port));
    uint32_t buffer = Alloc(1000);
    // A cut datagram returns the 1000 bytes that fit and not an error. The other 500 are dropped;
    // if they stayed queued, the next round would receive 500 instead of 1000.
    EXPECT_EQ(1000, RecvFrom(receiver, buffer, 1000));
  }
  EXPECT_EQ(CountLines("xnet: 1500 byte datagram cut to 1000"), 10);
}

TEST_F(DatagramsTest, ScatterIntoSeveralBuffers) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  std::string text(300, '\0');
  // The pattern repeats every 26 bytes, so offset 100 holds 'w' (100 % 26 = 22) while offset 0
  // holds 'a'. A second buffer filled from the wrong offset would therefore be noticed.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  ASSERT_EQ(300, SendText(sender, text, kDatagramHost2, port));
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));

  uint32_t first = Alloc(100), second = Alloc(2000), bytes = Alloc(4), flags = Alloc(4);
  // A nonzero start value, so that the 0 read back shows the call stored the flags.
  memory::Store32(flags, 0x55);
  uint32_t source = Alloc(16), sourceLength = Alloc(4);
  // With no overlapped block the call finishes before it returns: 0 means success and the length
  // goes to bytes. The 300 bytes fill the first buffer with 100 and put 200 in the second, whose
  // remaining 1800 go unused.
  EXPECT_EQ(0, (Net<RecvFromOvSig>("RecvFromOverlapped", receiver,
                                   Descriptors({{100, first}, {2000, second}}), 2, bytes, flags,
                                   source, sourceLength, 0, 0)));
  EXPECT_EQ(memory::Load32(bytes), 300u);
  EXPECT_EQ(memory::Load32(flags), 0u);
  EXPECT_EQ(GuestText(first, 100), text.substr(0, 100));
  EXPECT_EQ(GuestText(second, 200), text.substr(100));
  EXPECT_EQ(memory::Load32(source + 4), kDatagramHost1);
  EXPECT_EQ(memory::Load32(sourceLength), 16u);

  // A first buffer of length 0 takes nothing; the datagram is gone.
  ASSERT_EQ(300, SendText(sender, text, kDatagramHost2, port));
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));
  // The 2000 bytes of the second buffer do not help: a leading length of 0 ends the receive with a
  // count of 0, though the datagram is still taken off the queue.
  EXPECT_EQ(0, (Net<RecvOvSig>("RecvOverlapped", receiver, Descriptors({{0, first}, {2000, second}}),
                               2, bytes, 0, 0, 0)));
  EXPECT_EQ(memory::Load32(bytes), 0u);
  // The queue should be empty by now, so a blocking receive would hang instead of returning the -1
  // that proves it.
  SetNonBlocking(receiver, true);
  EXPECT_EQ(-1, TryRecvFrom(receiver, first, 100));
}

TEST_F(DatagramsTest, ReceiveBuffersMustLieInGuestMemory) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  ASSERT_EQ(4, SendText(sender, "data", kDatagramHost2, port));
  // With a datagram already waiting, the failure below can only come from the buffer address, and
  // the call has no reason to block.
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));
  // Just 2 bytes remain between this address and the end of the 32-bit range, so a 64-byte buffer
  // would wrap round.
  EXPECT_EQ(-1, TryRecvFrom(receiver, 0xFFFFFFFEu, 64));
  EXPECT_EQ(LastError(), kFault);
  // A descriptor array that runs off the end of guest memory.
  EXPECT_EQ(-1, (Net<RecvOvSig>("RecvOverlapped", receiver, 0xFFFFFFF8u, 2, 0, 0, 0, 0)));
  EXPECT_EQ(LastError(), kFault);
  // Sends likewise.
  EXPECT_EQ(-1, (Net<RecvFromSig>("SendTo", sender, 0xFFFFFF00u, 0x200, 0, GuestEndpoint(kDatagramHost2, port), 16)));
  EXPECT_EQ(LastError(), kFault);
  // Here the descriptor array itself is valid and the buffer it names is not, so the ranges inside
  // the pairs have to be checked as well.
  EXPECT_EQ(-1, (Net<SendToOvSig>("SendToOverlapped", sender, Descriptors({{0x200, 0xFFFFFF00u}}), 1, 0,
                                  0, GuestEndpoint(kDatagramHost2, port), 16, 0, 0)));
  EXPECT_EQ(LastError(), kFault);
}

TEST_F(DatagramsTest, AnOverlappedReceiveCompletesWhenTheDatagramArrives) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  // The event starts out set, so the later check that it is not signalled shows that issuing the
  // request resets it.
  uint32_t event = NewEvent(true), overlapped = Overlapped(event);
  uint32_t buffer = Alloc(64), source = Alloc(16), sourceLength = Alloc(4);
  EXPECT_EQ(-1, (Net<RecvFromOvSig>("RecvFromOverlapped", receiver, Descriptors({{64, buffer}}), 1, 0,
                                    0, source, sourceLength, overlapped, 0)));
  // The -1 is not a failure here: kIoPending says the request was queued and will finish later.
  EXPECT_EQ(LastError(), kIoPending);
  EXPECT_EQ(memory::Load32(overlapped), kStatusPending);
  EXPECT_FALSE(Signalled(event));  // reset: it was set before

  auto start = Clock::now();
  ASSERT_EQ(6, SendText(sender, "queued", kDatagramHost2, port));
  ASSERT_TRUE(WaitForEvent(event, milliseconds(1000)));
  // The wait allows a full second, but completion has to come within 200 ms, so a slow delivery
  // fails even though the event does get set.
  EXPECT_LT(Clock::now() - start, milliseconds(200));
  EXPECT_EQ(memory::LoadRelaxed32(overlapped), 0u);
  // The count, the data and the source address are read after the event has fired; until then the
  // request may still be writing them.
  EXPECT_EQ(memory::Load32(overlapped + 4), 6u);
  EXPECT_EQ(GuestText(buffer, 6), "queued");
  EXPECT_EQ(memory::Load32(source + 4), kDatagramHost1);
  EXPECT_EQ(memory::Load32(sourceLength), 16u);

  uint32_t bytes = Alloc(4), flags = Alloc(4);
  memory::Store32(flags, 9);
  // The fourth argument, 0, asks for no waiting. The request is already complete, so the call
  // returns 1 and replaces the 9 in flags with 0.
  EXPECT_EQ(1u, (Net<ResultSig>("GetOverlappedResult", receiver, overlapped, bytes, 0, flags)));
  EXPECT_EQ(memory::Load32(bytes), 6u);
  EXPECT_EQ(memory::Load32(flags), 0u);

  // A datagram already there completes the receive at once.
  ASSERT_EQ(3, SendText(sender, "now", kDatagramHost2, port));
  ASSERT_TRUE(Readable(receiver, std::chrono::seconds(2)));
  // Starts unset, so finding it signalled afterwards shows that an immediate completion sets the
  // event too, besides filling in the status and the count.
  uint32_t again = NewEvent(false), second = Overlapped(again);
  EXPECT_EQ(0, (Net<RecvOvSig>("RecvOverlapped", receiver, Descriptors({{64, buffer}}), 1, bytes, 0,
                               second, 0)));
  EXPECT_EQ(memory::Load32(bytes), 3u);
  EXPECT_EQ(memory::Load32(second), 0u);
  EXPECT_EQ(memory::Load32(second + 4), 3u);
  EXPECT_TRUE(Signalled(again));
}

TEST_F(DatagramsTest, GetOverlappedResultWaitsOnlyWhenAsked) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  // No event is attached, so waiting for the result below has to work without one.
  uint32_t overlapped = Overlapped(0), buffer = Alloc(64), bytes = Alloc(4);
  EXPECT_EQ(-1, (Net<RecvOvSig>("RecvOverlapped", receiver, Descriptors({{64, buffer}}), 1, 0, 0,
                                overlapped, 0)));
  // Not complete and not asked to wait: the result is 0 with kIoIncomplete, and the request stays
  // queued for the second attempt.
  EXPECT_EQ(0u, (Net<ResultSig>("GetOverlappedResult", receiver, overlapped, bytes, 0, 0)));
  EXPECT_EQ(LastError(), kIoIncomplete);

  uint32_t text = AllocString("waited"), to = GuestEndpoint(kDatagramHost2, port);
  OnGuestThread([&, text, to](X86Context& context) {
    std::this_thread::sleep_for(milliseconds(100));
    NetOn<RecvFromSig>(context, "SendTo", sender, text, 6, 0, to, 16);
  });
  // The fourth argument is now 1, so the call blocks until the other thread's datagram, sent after
  // about 100 ms, completes the request.
  EXPECT_EQ(1u, (Net<ResultSig>("GetOverlappedResult", receiver, overlapped, bytes, 1, 0)));
  EXPECT_EQ(memory::Load32(bytes), 6u);
  EXPECT_EQ(GuestText(buffer, 6), "waited");
}

TEST_F(DatagramsTest, CancelAbortsThePendingReceivesOfAHandle) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  // Bound to the same address but with its own port and its own request, which the cancel must
  // leave alone.
  uint32_t other = BoundSocket(kDatagram, kDatagramHost2, 0);
  uint32_t event = NewEvent(false), overlapped = Overlapped(event);
  uint32_t otherOverlapped = Overlapped(0), buffer = Alloc(64);
  // A nonzero count, so that the 0 found after the cancel shows it was cleared and not merely left
  // untouched.
  memory::Store32(overlapped + 4, 77);
  Net<RecvOvSig>("RecvOverlapped", receiver, Descriptors({{64, buffer}}), 1, 0, 0, overlapped, 0);
  Net<RecvOvSig>("RecvOverlapped", other, Descriptors({{64, buffer}}), 1, 0, 0, otherOverlapped, 0);
  EXPECT_EQ(0u, Net<uint32_t(uint32_t)>("CancelOverlapped", receiver));
  EXPECT_EQ(memory::Load32(overlapped), kOperationAborted);
  EXPECT_EQ(memory::Load32(overlapped + 4), 0u);
  EXPECT_TRUE(Signalled(event));
  EXPECT_EQ(memory::Load32(otherOverlapped), kStatusPending);
  uint32_t bytes = Alloc(4);
  // Waiting is requested, but an aborted request counts as finished: the call returns 0 with the
  // abort status as the last error.
  EXPECT_EQ(0u, (Net<ResultSig>("GetOverlappedResult", receiver, overlapped, bytes, 1, 0)));
  EXPECT_EQ(LastError(), kOperationAborted);
}

TEST_F(DatagramsTest, ClosingASocketLeavesItsPendingReceiveUncompleted) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  uint32_t event = NewEvent(false), overlapped = Overlapped(event), buffer = Alloc(64);
  Net<RecvOvSig>("RecvOverlapped", receiver, Descriptors({{64, buffer}}), 1, 0, 0, overlapped, 0);
  EXPECT_EQ(0, Net<int32_t(uint32_t)>("CloseSocket", receiver));
  // The result is ignored, since the receiving socket is already closed and what counts is that
  // nothing reaches its old request.
  SendText(sender, "late", kDatagramHost2, port);
  // Gives a stray completion time to show itself before the status and the event are checked.
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(memory::Load32(overlapped), kStatusPending);
  EXPECT_FALSE(Signalled(event));
  // The result never waits for it.
  auto start = Clock::now();
  // Waiting is requested, yet the call must return at once: with the socket closed, nothing would
  // ever complete this request. A bytes address of 0 is accepted.
  EXPECT_EQ(0u, (Net<ResultSig>("GetOverlappedResult", receiver, overlapped, 0, 1, 0)));
  EXPECT_EQ(LastError(), kIoIncomplete);
  EXPECT_LT(Clock::now() - start, milliseconds(50));
}

TEST_F(DatagramsTest, GatheredSendsMakeOneDatagram) {
  uint32_t receiver = 0, sender = 0;
  uint16_t port = 0;
  Pair(receiver, port, sender);
  uint32_t event = NewEvent(false), overlapped = Overlapped(event), bytes = Alloc(4);
  // The middle pair has length 0 and buffer address 0: it must be skipped without a fault, giving
  // 3 + 0 + 4 = 7 bytes.
  uint32_t descriptors = Descriptors({{3, AllocString("abc")}, {0, 0}, {4, AllocString("defg")}});
  // A send finishes at once even with an overlapped block, so the result is 0 and not a pending
  // error. The block and the event are still updated as for a completed request.
  EXPECT_EQ(0, (Net<SendToOvSig>("SendToOverlapped", sender, descriptors, 3, bytes, 0,
                                 GuestEndpoint(kDatagramHost2, port), 16, overlapped, 0)));
  EXPECT_EQ(memory::Load32(bytes), 7u);
  EXPECT_EQ(memory::Load32(overlapped), 0u);
  EXPECT_EQ(memory::Load32(overlapped + 4), 7u);
  EXPECT_TRUE(Signalled(event));
  uint32_t buffer = Alloc(64);
  EXPECT_EQ(7, RecvFrom(receiver, buffer, 64));
  EXPECT_EQ(GuestText(buffer, 7), "abcdefg");

  // Without a destination, on a connected socket.
  ASSERT_EQ(0, (Net<int32_t(uint32_t, uint32_t, int32_t)>("Connect", sender, GuestEndpoint(kDatagramHost2, port), 16)));
  using SendOvSig = int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  EXPECT_EQ(0, (Net<SendOvSig>("SendOverlapped", sender, Descriptors({{2, AllocString("xy")}}), 1,
                               bytes, 0, 0, 0)));
  EXPECT_EQ(2, RecvFrom(receiver, buffer, 64));
  EXPECT_EQ(GuestText(buffer, 2), "xy");
}

TEST_F(DatagramsTest, RecordsInLoopbackInstanceMode) {
  StartAs(3);
  uint32_t record = Alloc(36), result = Alloc(4);
  EXPECT_EQ(6u, Net<uint32_t(uint32_t)>("GetOwnAddressRecord", record));
  // The address fills bytes 0 to 3, and bytes 10 to 15 are 00 50 F2 followed by the last three
  // bytes of the address, here 0, 0, 3.
  const uint8_t own[16] = {127, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x00, 0x50, 0xF2, 0, 0, 3};
  EXPECT_EQ(GuestText(record, 16), std::string(reinterpret_cast<const char*>(own), 16));
  EXPECT_EQ(GuestText(record + 16, 20), std::string(20, '\0'));

  // Address 0: an error, nothing written.
  uint32_t zero = Alloc(36);
  // A marker value: finding it again after the error shows that the result was not written.
  memory::Store32(result, 0x1234);
  EXPECT_EQ(kInvalid, Net<RecordSig>("RecordToAddress", zero, 0, result));
  EXPECT_EQ(memory::Load32(result), 0x1234u);

  // A private address comes back unchanged, and its record is kept for it.
  uint32_t theirs = Alloc(36);
  // Fills the record with 1 to 36 so that a lost or moved byte would show, then the next line
  // replaces the first four with the address.
  for (uint32_t i = 0; i < 36; ++i) memory::Store8(theirs + i, uint8_t(i + 1));
  memory::Store32(theirs, MakeAddress(192, 168, 1, 5));
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  EXPECT_EQ(memory::Load32(result), MakeAddress(192, 168, 1, 5));
  uint32_t back = Alloc(36), identifier = Alloc(8);
  EXPECT_EQ(0u, Net<RecordSig>("AddressToRecord", MakeAddress(192, 168, 1, 5), back, 0));
  // The record comes back whole, including the bytes beyond the address, so it is stored as given
  // and not rebuilt.
  EXPECT_EQ(GuestText(back, 36), GuestText(theirs, 36));

  // An address never seen: itself and 32 zero bytes; the registered identifier alongside.
  uint32_t id = AllocString("ABCDEFGH");
  EXPECT_EQ(0u, (Net<uint32_t(uint32_t, uint32_t)>("RegisterId", id, 0)));
  // The earlier lookup passed 0 as the third argument to leave the identifier out; a nonzero
  // address there receives its 8 bytes.
  EXPECT_EQ(0u, Net<RecordSig>("AddressToRecord", MakeAddress(127, 0, 0, 6), back, identifier));
  EXPECT_EQ(memory::Load32(back), MakeAddress(127, 0, 0, 6));
  EXPECT_EQ(GuestText(back + 4, 32), std::string(32, '\0'));
  EXPECT_EQ(GuestText(identifier, 8), "ABCDEFGH");
  // The local address and 0 give the own record.
  EXPECT_EQ(0u, Net<RecordSig>("AddressToRecord", 0, back, 0));
  EXPECT_EQ(GuestText(back, 16), std::string(reinterpret_cast<const char*>(own), 16));
  EXPECT_EQ(0u, Net<RecordSig>("AddressToRecord", InstanceAddress(3), back, 0));
  EXPECT_EQ(GuestText(back, 16), std::string(reinterpret_cast<const char*>(own), 16));
}

// LAN mode with a planted local address: the start-up opens no socket, and nothing here
// sends a datagram.
TEST_F(DatagramsTest, RecordsInLanMode) {
  StartAs(0, MakeAddress(192, 168, 1, 20));
  uint32_t record = Alloc(36), result = Alloc(4);
  EXPECT_EQ(6u, Net<uint32_t(uint32_t)>("GetOwnAddressRecord", record));
  // The last three bytes, A8 01 14, are 168, 1 and 20 from the local address. The explicit length
  // of 6 is needed because the text begins with a zero byte, which would otherwise end it.
  EXPECT_EQ(GuestText(record + 10, 6), std::string("\x00\x50\xF2\xA8\x01\x14", 6));
  EXPECT_TRUE(LogContains("xnet: LAN address 192.168.1.20"));

  uint32_t theirs = Alloc(36);
  memory::Store32(theirs, MakeAddress(10, 0, 0, 9));
  // No join address and no public peer: unchanged.
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  EXPECT_EQ(memory::Load32(result), MakeAddress(10, 0, 0, 9));
  // A private join address is not taken either.
  SetJoin("lan-host");
  names["lan-host"] = {MakeAddress(192, 168, 1, 30)};
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  EXPECT_EQ(memory::Load32(result), MakeAddress(10, 0, 0, 9));
  // A public join address stands for the private one, and keeps its record.
  SetJoin(" far-host\t");
  names["far-host"] = {MakeAddress(203, 0, 113, 9)};
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  EXPECT_EQ(memory::Load32(result), MakeAddress(203, 0, 113, 9));
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  // Three translations ran with a join name set, but there were two lookups, one for lan-host and
  // one for far-host: the repeated call reuses the earlier answer.
  EXPECT_EQ(lookups, 2);  // once per change of the setting
  // The name is logged without the space and tab around it, and once for the two translations that
  // used it.
  EXPECT_EQ(CountLines("xnet: join far-host -> 203.0.113.9"), 1);
  uint32_t back = Alloc(36);
  EXPECT_EQ(0u, Net<RecordSig>("AddressToRecord", MakeAddress(203, 0, 113, 9), back, 0));
  // The record is filed under the public address but its content is unchanged, so its first four
  // bytes still hold the private 10.0.0.9.
  EXPECT_EQ(memory::Load32(back), MakeAddress(10, 0, 0, 9));
  // The own address is never replaced.
  memory::Store32(theirs, MakeAddress(192, 168, 1, 20));
  EXPECT_EQ(0u, Net<RecordSig>("RecordToAddress", theirs, 0, result));
  // The public join address is still in force here, so this shows that the check for the own
  // address takes precedence over the replacement.
  EXPECT_EQ(memory::Load32(result), MakeAddress(192, 168, 1, 20));
}

}  // namespace
}  // namespace xnet
