#pragma once
// SHA-1, HMAC-SHA1 and RC4: the published algorithms, used by the release check, the
// save data signatures and the kernel's crypto exports.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace crypto {

using Sha1Digest = std::array<uint8_t, 20>;

class Sha1 {
 public:
  Sha1();
  void Update(const void* data, size_t size);
  void Update(std::span<const uint8_t> data) { Update(data.data(), data.size()); }
  Sha1Digest Final();

  // The running state, for callers that keep it in their own records.
  static constexpr size_t kBlockSize = 64;

 private:
  void Block(const uint8_t* block);
  uint32_t h_[5];
  uint64_t length_ = 0;
  uint8_t buffer_[kBlockSize];
  size_t used_ = 0;
};

Sha1Digest Sha1Of(std::span<const uint8_t> data);
std::string ToHex(std::span<const uint8_t> bytes);

class HmacSha1 {
 public:
  explicit HmacSha1(std::span<const uint8_t> key);
  void Update(const void* data, size_t size) { inner_.Update(data, size); }
  Sha1Digest Final();

 private:
  Sha1 inner_;
  std::array<uint8_t, Sha1::kBlockSize> outerKey_{};
};

Sha1Digest HmacSha1Of(std::span<const uint8_t> key, std::span<const uint8_t> data);

class Rc4 {
 public:
  // The key schedule takes 1 to 256 key bytes.
  static constexpr size_t kMaxKeySize = 256;
  explicit Rc4(std::span<const uint8_t> key);
  // Encrypts or decrypts in place.
  void Apply(uint8_t* data, size_t size);

 private:
  uint8_t s_[256];
  uint8_t i_ = 0, j_ = 0;
};

}  // namespace crypto
