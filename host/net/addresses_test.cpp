#include "host/net/addresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/net/errors.h"
#include "host/shell/log.h"
#include "host/testing/guest_test.h"

namespace xnet {
namespace {

class AddressesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    log::SetVerbose(true);
  }
  void TearDown() override {
    log::SetVerbose(false);
    GuestTest::TearDown();
  }
  int CountLines(const std::string& text) const {
    auto lines = LogLines();
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
};

SocketAddress Endpoint(uint32_t address, uint16_t port) {
  SocketAddress a;
  a.family = kFamilyInet;
  a.address = address;
  a.port = NetworkPort(port);
  return a;
}

TEST(Addresses, PrivateAndPublicClasses) {
  struct Case {
    uint32_t address;
    bool isPrivate;
    bool isPeer;
  } cases[] = {
      {MakeAddress(10, 1, 2, 3), true, false},       {MakeAddress(127, 0, 0, 1), true, false},
      {MakeAddress(172, 15, 0, 1), false, true},     {MakeAddress(172, 16, 0, 1), true, false},
      {MakeAddress(172, 20, 0, 1), true, false},     {MakeAddress(172, 31, 255, 1), true, false},
      {MakeAddress(172, 32, 0, 1), false, true},     {MakeAddress(192, 168, 1, 5), true, false},
      {MakeAddress(192, 169, 1, 5), false, true},    {MakeAddress(169, 254, 3, 4), true, false},
      {MakeAddress(169, 253, 3, 4), false, true},    {MakeAddress(8, 8, 4, 4), false, true},
      {MakeAddress(203, 0, 113, 9), false, true},    {MakeAddress(0, 0, 0, 0), false, false},
      {MakeAddress(224, 0, 0, 1), false, false},     {MakeAddress(255, 255, 255, 255), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPrivateAddress(c.address), c.isPrivate) << FormatAddress(c.address);
    EXPECT_EQ(IsPeerAddress(c.address), c.isPeer) << FormatAddress(c.address);
  }
}

TEST(Addresses, TextForms) {
  EXPECT_EQ(FormatAddress(MakeAddress(192, 168, 1, 5)), "192.168.1.5");
  EXPECT_EQ(FormatAddress(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(FormatEndpoint(Endpoint(MakeAddress(127, 0, 0, 3), 5000)), "127.0.0.3:5000");
  // The port stands in network order in a socket address: 5000 is the bytes 13 88.
  SocketAddress raw;
  const uint8_t bytes[16] = {2, 0, 0x13, 0x88, 1, 2, 3, 4};
  std::memcpy(&raw, bytes, sizeof raw);
  EXPECT_EQ(FormatEndpoint(raw), "1.2.3.4:5000");
}

TEST(Addresses, OwnRecordCarriesTheHardwareAddress) {
  AddressRecord r = OwnRecord(MakeAddress(127, 0, 0, 3));
  uint8_t bytes[36];
  std::memcpy(bytes, &r, sizeof bytes);
  const uint8_t expected[36] = {127, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x00, 0x50, 0xF2, 0, 0, 3};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(Addresses, TranslatedErrors) {
  EXPECT_EQ(TranslateError(kConnectionReset), kWouldBlock);
  EXPECT_EQ(TranslateError(kNotSocket), kNotSocket);
  EXPECT_EQ(TranslateError(10061), 10061u);
}

TEST_F(AddressesTest, PrivateSourcesChangeNoPeerState) {
  PeerTable peers;
  const uint32_t local = MakeAddress(192, 168, 1, 20);
  peers.Observe(Endpoint(MakeAddress(192, 168, 1, 5), 7000), NetworkPort(5000), local);
  peers.Observe(Endpoint(MakeAddress(172, 20, 0, 1), 7000), NetworkPort(5000), local);
  peers.Observe(Endpoint(local, 7000), NetworkPort(5000), local);
  EXPECT_EQ(peers.LastPublicPeer(), 0u);
  EXPECT_TRUE(peers.RecentPeers().empty());
  EXPECT_EQ(peers.MapPort(MakeAddress(192, 168, 1, 5), NetworkPort(5000)), NetworkPort(5000));
  EXPECT_FALSE(LogContains("xnet: peer"));
}

TEST_F(AddressesTest, PublicSourceBecomesThePeerAndLogsOnlyOnChange) {
  PeerTable peers;
  const uint32_t a = MakeAddress(203, 0, 113, 7), b = MakeAddress(198, 51, 100, 2);
  peers.Observe(Endpoint(a, 61000), NetworkPort(5000), 0);
  peers.Observe(Endpoint(a, 61000), NetworkPort(5000), 0);
  EXPECT_EQ(peers.LastPublicPeer(), a);
  EXPECT_EQ(CountLines("xnet: peer 203.0.113.7:61000"), 1);
  peers.Observe(Endpoint(b, 4000), NetworkPort(5000), 0);
  peers.Observe(Endpoint(a, 61000), NetworkPort(5000), 0);
  EXPECT_EQ(CountLines("xnet: peer 203.0.113.7:61000"), 2);
  EXPECT_EQ(peers.RecentPeers(), (std::vector<uint32_t>{b, a}));  // heard again: newest
}

TEST_F(AddressesTest, RecentPeersKeepTheLastEight) {
  PeerTable peers;
  std::vector<uint32_t> senders;
  for (uint8_t i = 1; i <= 9; ++i) {
    senders.push_back(MakeAddress(203, 0, 113, i));
    peers.Observe(Endpoint(senders.back(), 6000), NetworkPort(5000), 0);
  }
  EXPECT_EQ(peers.RecentPeers(), std::vector<uint32_t>(senders.begin() + 1, senders.end()));
  // The peer that left the list takes its port mapping with it.
  EXPECT_EQ(peers.MapPort(senders[0], NetworkPort(5000)), NetworkPort(5000));
  EXPECT_EQ(peers.MapPort(senders[1], NetworkPort(5000)), NetworkPort(6000));
}

TEST_F(AddressesTest, SendsToAPeerGoToThePortItsDatagramsCameFrom) {
  PeerTable peers;
  const uint32_t peer = MakeAddress(203, 0, 113, 7);
  peers.Observe(Endpoint(peer, 61000), NetworkPort(5000), 0);
  EXPECT_EQ(peers.MapPort(peer, NetworkPort(5000)), NetworkPort(61000));
  EXPECT_EQ(peers.MapPort(peer, NetworkPort(5001)), NetworkPort(5001));
  // A socket of unknown bound port maps nothing.
  const uint32_t other = MakeAddress(198, 51, 100, 2);
  peers.Observe(Endpoint(other, 62000), 0, 0);
  EXPECT_EQ(peers.MapPort(other, 0), 0);
  EXPECT_EQ(peers.RecentPeers().size(), 2u);
}

TEST_F(AddressesTest, PortMappingsAreBounded) {
  PeerTable peers;
  const uint32_t peer = MakeAddress(203, 0, 113, 7);
  const size_t n = PeerTable::kPortMappings + 6;
  for (uint16_t i = 0; i < n; ++i)
    peers.Observe(Endpoint(peer, uint16_t(40000 + i)), NetworkPort(uint16_t(1000 + i)), 0);
  // The oldest mappings went; the newest stay.
  EXPECT_EQ(peers.MapPort(peer, NetworkPort(1000)), NetworkPort(1000));
  EXPECT_EQ(peers.MapPort(peer, NetworkPort(uint16_t(1000 + n - 1))),
            NetworkPort(uint16_t(40000 + n - 1)));
  EXPECT_EQ(peers.MapPort(peer, NetworkPort(uint16_t(1000 + n - PeerTable::kPortMappings))),
            NetworkPort(uint16_t(40000 + n - PeerTable::kPortMappings)));
}

TEST_F(AddressesTest, LanBroadcastGoesToJoinPeersThenTheBroadcastAddress) {
  PeerTable peers;
  const uint32_t older = MakeAddress(203, 0, 113, 7), newer = MakeAddress(198, 51, 100, 2);
  peers.Observe(Endpoint(older, 61000), NetworkPort(5000), 0);
  peers.Observe(Endpoint(newer, 4000), NetworkPort(6000), 0);
  const uint32_t join = MakeAddress(93, 184, 216, 34);
  BroadcastPlan plan = PlanBroadcast(Endpoint(kBroadcastAddress, 5000), 0, join, peers);
  ASSERT_EQ(plan.extra.size(), 3u);
  EXPECT_EQ(FormatEndpoint(plan.extra[0]), "93.184.216.34:5000");
  EXPECT_EQ(FormatEndpoint(plan.extra[1]), "203.0.113.7:61000");  // its datagrams came from there
  EXPECT_EQ(FormatEndpoint(plan.extra[2]), "198.51.100.2:5000");
  EXPECT_TRUE(plan.toBroadcastAddress);
  EXPECT_TRUE(plan.instances.empty());
  for (const SocketAddress& to : plan.extra) EXPECT_EQ(to.family, kFamilyInet);
}

TEST_F(AddressesTest, InstanceBroadcastGoesToTheOtherSevenInstances) {
  PeerTable peers;
  BroadcastPlan plan = PlanBroadcast(Endpoint(kBroadcastAddress, 5000), 2, 0, peers);
  EXPECT_TRUE(plan.extra.empty());
  EXPECT_FALSE(plan.toBroadcastAddress);
  std::vector<std::string> to;
  for (const SocketAddress& a : plan.instances) to.push_back(FormatEndpoint(a));
  EXPECT_EQ(to, (std::vector<std::string>{"127.0.0.1:5000", "127.0.0.3:5000", "127.0.0.4:5000",
                                          "127.0.0.5:5000", "127.0.0.6:5000", "127.0.0.7:5000",
                                          "127.0.0.8:5000"}));
  // A join address still comes first.
  plan = PlanBroadcast(Endpoint(kBroadcastAddress, 5000), 2, MakeAddress(127, 0, 0, 5), peers);
  ASSERT_EQ(plan.extra.size(), 1u);
  EXPECT_EQ(FormatEndpoint(plan.extra[0]), "127.0.0.5:5000");
}

TEST(Addresses, TrimBlanks) {
  EXPECT_EQ(TrimBlanks(" \thost.example\t "), "host.example");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
}

TEST_F(AddressesTest, JoinAddressIsLookedUpOncePerChangeOfTheSetting) {
  JoinAddress join;
  std::vector<std::string> asked;
  JoinAddress::Resolver resolve = [&](const std::string& name) {
    asked.push_back(name);
    if (name == "host.example") return std::vector<uint32_t>{MakeAddress(203, 0, 113, 9), 1};
    return std::vector<uint32_t>{};
  };
  EXPECT_EQ(join.Resolve(" host.example\t", resolve), MakeAddress(203, 0, 113, 9));
  EXPECT_EQ(join.Resolve("host.example", resolve), MakeAddress(203, 0, 113, 9));
  EXPECT_EQ(asked, std::vector<std::string>{"host.example"});
  EXPECT_EQ(CountLines("xnet: join host.example -> 203.0.113.9"), 1);

  EXPECT_EQ(join.Resolve("", resolve), 0u);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(CountLines("xnet: join"), 1);

  EXPECT_EQ(join.Resolve("nowhere.example", resolve), 0u);
  EXPECT_EQ(join.Resolve("nowhere.example", resolve), 0u);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(CountLines("xnet: join nowhere.example -> not found"), 1);
}

}  // namespace
}  // namespace xnet
