#pragma once
// The Winsock error codes and status words the system-link layer hands to the title.

#include <cstdint>

namespace xnet {

inline constexpr uint32_t kOperationAborted = 995;  // WSA_OPERATION_ABORTED
inline constexpr uint32_t kIoIncomplete = 996;      // WSA_IO_INCOMPLETE
inline constexpr uint32_t kIoPending = 997;         // WSA_IO_PENDING
inline constexpr uint32_t kFault = 10014;           // WSAEFAULT
inline constexpr uint32_t kInvalid = 10022;         // WSAEINVAL
inline constexpr uint32_t kWouldBlock = 10035;      // WSAEWOULDBLOCK
inline constexpr uint32_t kNotSocket = 10038;       // WSAENOTSOCK
inline constexpr uint32_t kSocketTypeNotSupported = 10044;  // WSAESOCKTNOSUPPORT
inline constexpr uint32_t kFamilyNotSupported = 10047;      // WSAEAFNOSUPPORT
inline constexpr uint32_t kConnectionReset = 10054;         // WSAECONNRESET
inline constexpr uint32_t kNoBuffers = 10055;               // WSAENOBUFS
inline constexpr uint32_t kTimedOut = 10060;                // WSAETIMEDOUT
inline constexpr uint32_t kHostNotFound = 11001;            // WSAHOST_NOT_FOUND

// Status word of an overlapped record whose operation has not finished.
inline constexpr uint32_t kStatusPending = 259;

// The console's library has no use for a connection reset on a datagram socket (an ICMP
// port-unreachable from a peer that went away): it reads it as "nothing yet".
constexpr uint32_t TranslateError(uint32_t error) {
  return error == kConnectionReset ? kWouldBlock : error;
}

}  // namespace xnet
