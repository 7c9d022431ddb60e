/*
 * Hashes, authenticates and enciphers byte strings held in host memory. Sha1 gathers input into
 * 64-byte blocks and folds each full one into five state words; HmacSha1 runs two such hashes, one
 * over the message and one over the first digest. Rc4 stands apart and keeps a permutation that
 * changes with every byte it processes. Sha1 and HmacSha1 objects give one digest each, since
 * Final pads the running state and does not reset it.
 */
#include "host/kernel/crypto.h"

#include <cstring>

namespace crypto {
namespace {

// The count must lie in 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

Sha1::Sha1() : h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::Block(const uint8_t* p) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
           p[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d, d = c, c = Rotl(b, 30), b = a, a = t;
  }
  h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e;
}

void Sha1::Update(const void* data, size_t size) {
  auto* p = static_cast<const uint8_t*>(data);
  length_ += size;
  // A full buffer is hashed at once, so used_ is below 64 between calls, and Final relies on that
  // room. From empty, 100 bytes hash one block and leave 36 waiting.
  while (size) {
    size_t n = std::min(size, kBlockSize - used_);
    std::memcpy(buffer_ + used_, p, n);
    used_ += n, p += n, size -= n;
    if (used_ == kBlockSize) {
      Block(buffer_);
      used_ = 0;
    }
  }
}

Sha1Digest Sha1::Final() {
  // Taken before padding, because the Update calls below also add to length_.
  uint64_t bits = length_ * 8;
  uint8_t pad = 0x80;
  Update(&pad, 1);
  // Zeros run until 8 bytes remain for the length. A 55-byte message needs none, since 0x80 brings
  // used_ to 56; a 56-byte message fills out its block and 56 bytes of a second.
  pad = 0;
  while (used_ != 56) Update(&pad, 1);
  uint8_t size[8];
  for (int i = 0; i < 8; ++i) size[i] = uint8_t(bits >> (56 - 8 * i));
  Update(size, 8);
  Sha1Digest out;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(h_[i] >> (24 - 8 * j));
  return out;
}

Sha1Digest Sha1Of(std::span<const uint8_t> data) {
  Sha1 s;
  s.Update(data);
  return s.Final();
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

HmacSha1::HmacSha1(std::span<const uint8_t> key) {
  // Zero-filled, so a key or key digest shorter than 64 bytes is already padded.
  std::array<uint8_t, Sha1::kBlockSize> k{};
  if (key.size() > Sha1::kBlockSize) {
    Sha1Digest d = Sha1Of(key);
    std::memcpy(k.data(), d.data(), d.size());
  } else if (!key.empty()) {
    std::memcpy(k.data(), key.data(), key.size());
  }
  std::array<uint8_t, Sha1::kBlockSize> innerKey;
  for (size_t i = 0; i < k.size(); ++i) {
    innerKey[i] = k[i] ^ 0x36;
    outerKey_[i] = k[i] ^ 0x5C;
  }
  inner_.Update(innerKey.data(), innerKey.size());
}

Sha1Digest HmacSha1::Final() {
  Sha1Digest innerDigest = inner_.Final();
  Sha1 outer;
  outer.Update(outerKey_.data(), outerKey_.size());
  outer.Update(innerDigest.data(), innerDigest.size());
  return outer.Final();
}

Sha1Digest HmacSha1Of(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  HmacSha1 h(key);
  h.Update(data.data(), data.size());
  return h.Final();
}

Rc4::Rc4(std::span<const uint8_t> key) {
  for (int i = 0; i < 256; ++i) s_[i] = uint8_t(i);
  // Leaves the identity permutation; the loop below would otherwise take a remainder by zero.
  if (key.empty()) return;
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = uint8_t(j + s_[i] + key[i % key.size()]);
    std::swap(s_[i], s_[j]);
  }
}

void Rc4::Apply(uint8_t* data, size_t size) {
  for (size_t n = 0; n < size; ++n) {
    // The indices wrap at 256 and persist between calls, so data may be processed in pieces, while
    // decrypting needs a new object with the same key.
    i_ = uint8_t(i_ + 1);
    j_ = uint8_t(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    data[n] ^= s_[uint8_t(s_[i_] + s_[j_])];
  }
}

}  // namespace crypto
