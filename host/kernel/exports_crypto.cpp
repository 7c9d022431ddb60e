// Kernel crypto exports. The running state of a hash or cipher lives in the caller's guest
// record: the host state is copied in and out whole (it fits the record the console's
// callers reserve).
#include <span>
#include <type_traits>
#include <vector>

#include "host/kernel/crypto.h"
#include "host/runtime/bind.h"
#include "host/runtime/trap.h"
#include "host/shell/log.h"

namespace kernel {
namespace {

constexpr uint32_t kShaContextSize = 116;  // the record callers reserve for a hash in progress
constexpr uint32_t kRc4StateSize = 258;    // the record callers reserve for a cipher state
static_assert(std::is_trivially_copyable_v<crypto::Sha1> && sizeof(crypto::Sha1) <= kShaContextSize);
static_assert(std::is_trivially_copyable_v<crypto::Rc4> && sizeof(crypto::Rc4) <= kRc4StateSize);

// A record or buffer the caller hands over that does not lie in guest memory, or a key
// longer than the algorithm takes, is a fault in the calling code: keying or hashing with
// anything but what it asked for would hide it.
[[noreturn]] void Refuse(X86Context& c, const char* routine, const char* what) {
  runtime::Trap(&c, c.eip, "%s: %s", routine, what);
}

template <class T>
T LoadState(X86Context& c, const char* routine, uint32_t address) {
  alignas(T) unsigned char bytes[sizeof(T)];
  if (!memory::CopyFromGuest(bytes, address, sizeof(T))) Refuse(c, routine, "state record outside guest memory");
  T state = *reinterpret_cast<T*>(bytes);
  return state;
}
template <class T>
void StoreState(X86Context& c, const char* routine, uint32_t address, const T& state) {
  if (!memory::CopyToGuest(address, &state, sizeof(T))) Refuse(c, routine, "state record outside guest memory");
}

std::span<uint8_t> GuestSpan(X86Context& c, const char* routine, uint32_t address, uint32_t length) {
  auto span = memory::HostSpan(address, length);
  if (!span) Refuse(c, routine, "buffer outside guest memory");
  return *span;
}

// A cipher key, checked against the longest the algorithm takes before any host copy is made.
std::vector<uint8_t> GuestKey(X86Context& c, const char* routine, uint32_t address, uint32_t length,
                              size_t maxLength) {
  if (length > maxLength) {
    log::Print(log::kError, "%s: key of %u bytes, longer than the %zu the algorithm takes", routine, length, maxLength);
    Refuse(c, routine, "key too long");
  }
  std::vector<uint8_t> key(length);
  if (!memory::CopyFromGuest(key.data(), address, length)) Refuse(c, routine, "key outside guest memory");
  return key;
}

void XcSHAInit(X86Context& c, uint32_t context) { StoreState(c, "XcSHAInit", context, crypto::Sha1()); }
KERNEL_EXPORT(335, XcSHAInit, guest::Stdcall);

void XcSHAUpdate(X86Context& c, uint32_t context, uint32_t input, uint32_t length) {
  auto sha = LoadState<crypto::Sha1>(c, "XcSHAUpdate", context);
  const std::span<uint8_t> data = GuestSpan(c, "XcSHAUpdate", input, length);
  sha.Update(data.data(), data.size());
  StoreState(c, "XcSHAUpdate", context, sha);
}
KERNEL_EXPORT(336, XcSHAUpdate, guest::Stdcall);

void XcSHAFinal(X86Context& c, uint32_t context, uint32_t digestOut) {
  auto sha = LoadState<crypto::Sha1>(c, "XcSHAFinal", context);
  crypto::Sha1Digest digest = sha.Final();
  if (!memory::CopyToGuest(digestOut, digest.data(), digest.size())) Refuse(c, "XcSHAFinal", "digest outside guest memory");
}
KERNEL_EXPORT(337, XcSHAFinal, guest::Stdcall);

void XcRC4Key(X86Context& c, uint32_t state, uint32_t keyLength, uint32_t key) {
  StoreState(c, "XcRC4Key", state, crypto::Rc4(GuestKey(c, "XcRC4Key", key, keyLength, crypto::Rc4::kMaxKeySize)));
}
KERNEL_EXPORT(338, XcRC4Key, guest::Stdcall);

void XcRC4Crypt(X86Context& c, uint32_t state, uint32_t length, uint32_t data) {
  auto rc4 = LoadState<crypto::Rc4>(c, "XcRC4Crypt", state);
  const std::span<uint8_t> bytes = GuestSpan(c, "XcRC4Crypt", data, length);
  rc4.Apply(bytes.data(), bytes.size());
  StoreState(c, "XcRC4Crypt", state, rc4);
}
KERNEL_EXPORT(339, XcRC4Crypt, guest::Stdcall);

void XcHMAC(X86Context& c, uint32_t key, uint32_t keyLength, uint32_t data1, uint32_t length1, uint32_t data2,
            uint32_t length2, uint32_t digestOut) {
  // Any length is an HMAC key (a long one is hashed first), so it is read in place.
  crypto::HmacSha1 hmac(GuestSpan(c, "XcHMAC", key, keyLength));
  const std::span<uint8_t> first = GuestSpan(c, "XcHMAC", data1, length1);
  const std::span<uint8_t> second = GuestSpan(c, "XcHMAC", data2, length2);
  hmac.Update(first.data(), first.size());
  hmac.Update(second.data(), second.size());
  crypto::Sha1Digest digest = hmac.Final();
  if (!memory::CopyToGuest(digestOut, digest.data(), digest.size())) Refuse(c, "XcHMAC", "digest outside guest memory");
}
KERNEL_EXPORT(340, XcHMAC, guest::Stdcall);

}  // namespace
}  // namespace kernel
