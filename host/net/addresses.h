#pragma once
// IPv4 addresses as the system-link layer sees them: address classes, text forms, the
// library's 36-byte address records, the peers heard from, the join address from the
// settings and the destinations of a broadcast.
//
// Addresses are u32 values as they stand in memory (network byte order): the first octet
// is the lowest byte. Ports in a socket address are likewise in network order.
//
// Lock order: the peer table's mutex and the join mutex are each taken alone, or the peer
// mutex under the network mutex; neither is held while another lock is taken.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xnet {

inline constexpr uint16_t kFamilyInet = 2;  // AF_INET
inline constexpr uint32_t kBroadcastAddress = 0xFFFFFFFF;
inline constexpr int kMaxInstance = 8;

// The address whose octets in memory are a.b.c.d.
constexpr uint32_t MakeAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}
constexpr uint8_t Octet(uint32_t address, int i) { return uint8_t(address >> (8 * i)); }
// Ports between host order and the order they stand in a socket address.
constexpr uint16_t NetworkPort(uint16_t port) { return uint16_t(port << 8 | port >> 8); }
constexpr uint16_t HostPort(uint16_t port) { return NetworkPort(port); }

// The loopback address of instance n (127.0.0.n).
constexpr uint32_t InstanceAddress(int n) { return MakeAddress(127, 0, 0, uint8_t(n)); }

// A socket address (16 bytes), as the guest and the host both lay it out.
struct SocketAddress {
  uint16_t family = 0;
  uint16_t port = 0;     // network order
  uint32_t address = 0;  // network order
  uint8_t zero[8] = {};
};
static_assert(sizeof(SocketAddress) == 16);

// The library's address record (36 bytes). Records made here carry the address and a
// hardware address built from it; records the title hands in are kept as opaque bytes.
struct AddressRecord {
  uint32_t address = 0;
  uint8_t reserved[6] = {};
  uint8_t hardware[6] = {};
  uint8_t rest[20] = {};
};
static_assert(sizeof(AddressRecord) == 36);
static_assert(offsetof(AddressRecord, hardware) == 10);

// The record this machine presents: its address, and the hardware address 00 50 F2
// followed by the address's second, third and fourth octet.
AddressRecord OwnRecord(uint32_t localAddress);

// "a.b.c.d" of the octets in memory order.
std::string FormatAddress(uint32_t address);
// "a.b.c.d:port" with the port in host order.
std::string FormatEndpoint(const SocketAddress& address);

// 10/8, 127/8, 172.16/12, 192.168/16 and the link-local 169.254/16.
bool IsPrivateAddress(uint32_t address);
// A source that may become a peer: public, and a unicast address a datagram can really
// come from (not 0/8, not multicast, reserved or broadcast).
bool IsPeerAddress(uint32_t address);

// The public peers heard from: the last one, the eight most recent (oldest first), and the
// ports their datagrams came from, per local bound port, for sends back through their NAT.
class PeerTable {
 public:
  static constexpr size_t kRecentPeers = 8;
  // Port mappings kept at most; those of peers that leave the recent list go with them.
  static constexpr size_t kPortMappings = 64;

  // A datagram from source arrived at a socket bound at boundPort (network order, 0 when
  // unknown). Sources that are the local address or not public peers change nothing.
  void Observe(const SocketAddress& source, uint16_t boundPort, uint32_t localAddress);

  uint32_t LastPublicPeer() const { return lastPublic_.load(); }
  std::vector<uint32_t> RecentPeers() const;
  // The port to send to for (address, port): the source port of the peer's datagrams to
  // our socket bound at that port, or port itself.
  uint16_t MapPort(uint32_t address, uint16_t port) const;
  // The destination, once for each recent peer from oldest to newest, with the peer's
  // address and its port mapped.
  std::vector<SocketAddress> PeerDestinations(const SocketAddress& destination) const;

  void Clear();

 private:
  struct Mapping {
    uint64_t key;  // (address << 16) | bound port
    uint16_t port;
  };
  static uint64_t Key(uint32_t address, uint16_t port) { return uint64_t(address) << 16 | port; }
  uint16_t MapPortLocked(uint32_t address, uint16_t port) const;

  std::atomic<uint32_t> lastPublic_{0};
  mutable std::mutex mutex_;
  std::vector<uint32_t> recent_;    // oldest first
  std::vector<Mapping> mappings_;   // oldest first
};

// Where a datagram to the broadcast address goes, in sending order: the extra
// destinations (join address, recent peers), then either the broadcast address itself
// (LAN mode; its result is the send's result) or the other loopback instances.
struct BroadcastPlan {
  std::vector<SocketAddress> extra;
  bool toBroadcastAddress = false;
  std::vector<SocketAddress> instances;
};
BroadcastPlan PlanBroadcast(const SocketAddress& destination, int instance, uint32_t joinAddress,
                            const PeerTable& peers);

// Spaces and tabs stripped from both ends.
std::string TrimBlanks(std::string_view text);

// The address of the machine to join, from the join_ip setting; looked up only when the
// setting changes.
class JoinAddress {
 public:
  // Host name lookup: the IPv4 addresses of a name, in the resolver's order.
  using Resolver = std::function<std::vector<uint32_t>(const std::string& name)>;
  uint32_t Resolve(const std::string& setting, const Resolver& resolve);
  void Clear();

 private:
  std::mutex mutex_;  // the join mutex
  std::string cached_;
  uint32_t address_ = 0;
};

}  // namespace xnet
