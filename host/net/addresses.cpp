#include "host/net/addresses.h"

#include <algorithm>
#include <cstdio>

#include "host/shell/log.h"

namespace xnet {

AddressRecord OwnRecord(uint32_t localAddress) {
  AddressRecord record;
  record.address = localAddress;
  record.hardware[0] = 0x00;
  record.hardware[1] = 0x50;
  record.hardware[2] = 0xF2;
  record.hardware[3] = Octet(localAddress, 1);
  record.hardware[4] = Octet(localAddress, 2);
  record.hardware[5] = Octet(localAddress, 3);
  return record;
}

std::string FormatAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", Octet(address, 0), Octet(address, 1),
                Octet(address, 2), Octet(address, 3));
  return text;
}

std::string FormatEndpoint(const SocketAddress& address) {
  return FormatAddress(address.address) + ":" + std::to_string(HostPort(address.port));
}

bool IsPrivateAddress(uint32_t address) {
  uint8_t a = Octet(address, 0), b = Octet(address, 1);
  return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
         (a == 169 && b == 254);
}

bool IsPeerAddress(uint32_t address) {
  uint8_t a = Octet(address, 0);
  return !IsPrivateAddress(address) && a != 0 && a < 224;
}

void PeerTable::Observe(const SocketAddress& source, uint16_t boundPort, uint32_t localAddress) {
  if (source.address == localAddress || !IsPeerAddress(source.address)) return;
  if (lastPublic_.exchange(source.address) != source.address)
    log::Print(log::kDetail, "xnet: peer %s", FormatEndpoint(source).c_str());

  std::lock_guard lock(mutex_);
  if (boundPort != 0) {
    uint64_t key = Key(source.address, boundPort);
    auto it = std::find_if(mappings_.begin(), mappings_.end(),
                           [key](const Mapping& m) { return m.key == key; });
    if (it != mappings_.end()) {
      it->port = source.port;
    } else {
      if (mappings_.size() >= kPortMappings) mappings_.erase(mappings_.begin());
      mappings_.push_back({key, source.port});
    }
  }
  std::erase(recent_, source.address);
  recent_.push_back(source.address);
  if (recent_.size() > kRecentPeers) {
    uint32_t gone = recent_.front();
    recent_.erase(recent_.begin());
    std::erase_if(mappings_, [gone](const Mapping& m) { return uint32_t(m.key >> 16) == gone; });
  }
}

std::vector<uint32_t> PeerTable::RecentPeers() const {
  std::lock_guard lock(mutex_);
  return recent_;
}

uint16_t PeerTable::MapPortLocked(uint32_t address, uint16_t port) const {
  uint64_t key = Key(address, port);
  for (const Mapping& m : mappings_)
    if (m.key == key) return m.port;
  return port;
}

uint16_t PeerTable::MapPort(uint32_t address, uint16_t port) const {
  std::lock_guard lock(mutex_);
  return MapPortLocked(address, port);
}

std::vector<SocketAddress> PeerTable::PeerDestinations(const SocketAddress& destination) const {
  std::lock_guard lock(mutex_);
  std::vector<SocketAddress> out;
  for (uint32_t peer : recent_) {
    SocketAddress to = destination;
    to.address = peer;
    to.port = MapPortLocked(peer, destination.port);
    out.push_back(to);
  }
  return out;
}

void PeerTable::Clear() {
  lastPublic_ = 0;
  std::lock_guard lock(mutex_);
  recent_.clear();
  mappings_.clear();
}

BroadcastPlan PlanBroadcast(const SocketAddress& destination, int instance, uint32_t joinAddress,
                            const PeerTable& peers) {
  BroadcastPlan plan;
  if (joinAddress != 0) {
    SocketAddress to = destination;
    to.address = joinAddress;
    plan.extra.push_back(to);
  }
  for (const SocketAddress& to : peers.PeerDestinations(destination)) plan.extra.push_back(to);
  if (instance == 0) {
    plan.toBroadcastAddress = true;
    return plan;
  }
  for (int i = 1; i <= kMaxInstance; ++i) {
    if (i == instance) continue;
    SocketAddress to = destination;
    to.address = InstanceAddress(i);
    plan.instances.push_back(to);
  }
  return plan;
}

std::string TrimBlanks(std::string_view text) {
  auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

uint32_t JoinAddress::Resolve(const std::string& setting, const Resolver& resolve) {
  std::string text = TrimBlanks(setting);
  std::lock_guard lock(mutex_);
  if (text == cached_) return address_;
  cached_ = text;
  address_ = 0;
  if (text.empty()) return 0;
  std::vector<uint32_t> found = resolve ? resolve(text) : std::vector<uint32_t>{};
  if (!found.empty()) address_ = found.front();
  log::Print(log::kDetail, "xnet: join %s -> %s", text.c_str(),
             address_ ? FormatAddress(address_).c_str() : "not found");
  return address_;
}

void JoinAddress::Clear() {
  std::lock_guard lock(mutex_);
  cached_.clear();
  address_ = 0;
}

}  // namespace xnet
