#include "host/shaders/hash.h"

#include <cstring>

namespace gpu {
namespace {

constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t K2 = 0xE7037ED1A0B428DBull;

inline uint64_t Fold(uint64_t x, uint64_t y) {
  unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
  return uint64_t(product >> 64) ^ uint64_t(product);
}

inline uint64_t Read64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);  // little-endian hosts only, as the keys are
  return v;
}

}  // namespace

uint64_t HashKey(const void* data, size_t length, uint64_t seed) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint64_t s = seed ^ K1;
  size_t i = 0;
  // One chain of dependent multiplications: each round needs the previous state, so
  // the rate is bound by the multiplier's latency rather than by memory.
  for (; i + 16 <= length; i += 16) s = Fold(s ^ Read64(bytes + i + 8), Read64(bytes + i) ^ K2);

  size_t rest = length % 16;
  if (rest > 0) {
    uint64_t a = 0;
    if (rest >= 8) {
      // The last eight bytes overlap the tail's first eight.
      s ^= Read64(bytes + length - 8);
      a = Read64(bytes + i);
    } else {
      std::memcpy(&a, bytes + i, rest);
    }
    s ^= rest;
    s = Fold(s, a ^ K2);
  }
  return Fold(s ^ K1, uint64_t(length) ^ K2);
}

uint64_t MemoryFingerprint(std::span<const uint8_t> range) {
  constexpr uint64_t kWholeLimit = 65536;
  constexpr uint64_t kSamples = 64;
  constexpr uint64_t kSampleSize = 64;
  uint64_t n = range.size();
  uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  uint64_t h = HashKey(length, sizeof length, KeySeed);
  if (n > kWholeLimit) {
    for (uint64_t k = 0; k < kSamples; ++k)
      h = HashKey(range.data() + k * (n - kSampleSize) / (kSamples - 1), kSampleSize, h);
  } else {
    h = HashKey(range.data(), n, h);
  }
  return h;
}

}  // namespace gpu
