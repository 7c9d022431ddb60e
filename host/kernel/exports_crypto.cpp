// Kernel crypto exports. The running state of a hash or cipher lives in the caller's guest
// record: the host state is copied in and out whole (it fits the record the console's
// callers reserve).
#include <type_traits>

#include "host/kernel/crypto.h"
#include "host/runtime/bind.h"

namespace kernel {
namespace {

constexpr uint32_t kShaContextSize = 116;  // the record callers reserve for a hash in progress
constexpr uint32_t kRc4StateSize = 258;    // the record callers reserve for a cipher state
static_assert(std::is_trivially_copyable_v<crypto::Sha1> && sizeof(crypto::Sha1) <= kShaContextSize);
static_assert(std::is_trivially_copyable_v<crypto::Rc4> && sizeof(crypto::Rc4) <= kRc4StateSize);

template <class T>
T LoadState(uint32_t address) {
  alignas(T) unsigned char bytes[sizeof(T)];
  memory::CopyFromGuest(bytes, address, sizeof(T));
  T state = *reinterpret_cast<T*>(bytes);
  return state;
}
template <class T>
void StoreState(uint32_t address, const T& state) {
  memory::CopyToGuest(address, &state, sizeof(T));
}

std::vector<uint8_t> GuestBytes(uint32_t address, uint32_t length) {
  std::vector<uint8_t> bytes(length);
  memory::CopyFromGuest(bytes.data(), address, length);
  return bytes;
}

void XcSHAInit(uint32_t context) { StoreState(context, crypto::Sha1()); }
KERNEL_EXPORT(335, XcSHAInit, guest::Stdcall);

void XcSHAUpdate(uint32_t context, uint32_t input, uint32_t length) {
  auto sha = LoadState<crypto::Sha1>(context);
  if (auto span = memory::HostSpan(input, length)) sha.Update(span->data(), span->size());
  StoreState(context, sha);
}
KERNEL_EXPORT(336, XcSHAUpdate, guest::Stdcall);

void XcSHAFinal(uint32_t context, uint32_t digestOut) {
  auto sha = LoadState<crypto::Sha1>(context);
  crypto::Sha1Digest digest = sha.Final();
  memory::CopyToGuest(digestOut, digest.data(), digest.size());
}
KERNEL_EXPORT(337, XcSHAFinal, guest::Stdcall);

void XcRC4Key(uint32_t state, uint32_t keyLength, uint32_t key) {
  StoreState(state, crypto::Rc4(GuestBytes(key, keyLength)));
}
KERNEL_EXPORT(338, XcRC4Key, guest::Stdcall);

void XcRC4Crypt(uint32_t state, uint32_t length, uint32_t data) {
  auto rc4 = LoadState<crypto::Rc4>(state);
  if (auto span = memory::HostSpan(data, length)) rc4.Apply(span->data(), span->size());
  StoreState(state, rc4);
}
KERNEL_EXPORT(339, XcRC4Crypt, guest::Stdcall);

void XcHMAC(uint32_t key, uint32_t keyLength, uint32_t data1, uint32_t length1, uint32_t data2,
            uint32_t length2, uint32_t digestOut) {
  crypto::HmacSha1 hmac(GuestBytes(key, keyLength));
  if (auto span = memory::HostSpan(data1, length1)) hmac.Update(span->data(), span->size());
  if (auto span = memory::HostSpan(data2, length2)) hmac.Update(span->data(), span->size());
  crypto::Sha1Digest digest = hmac.Final();
  memory::CopyToGuest(digestOut, digest.data(), digest.size());
}
KERNEL_EXPORT(340, XcHMAC, guest::Stdcall);

}  // namespace
}  // namespace kernel
