#include "host/shaders/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gpu {
namespace {

constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t K2 = 0xE7037ED1A0B428DBull;

uint64_t Fold(uint64_t x, uint64_t y) {
  unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
  return uint64_t(p >> 64) ^ uint64_t(p);
}

// Little-endian read of up to eight bytes, one byte at a time.
uint64_t ReadLe(const std::vector<uint8_t>& b, size_t at, size_t count) {
  uint64_t v = 0;
  for (size_t i = 0; i < count; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}

// The hash as its steps describe it, written independently of the product code.
uint64_t Reference(const std::vector<uint8_t>& b, uint64_t seed) {
  size_t n = b.size();
  uint64_t s = seed ^ K1;
  size_t blocks = n / 16;
  for (size_t k = 0; k < blocks; ++k) s = Fold(s ^ ReadLe(b, 16 * k + 8, 8), ReadLe(b, 16 * k, 8) ^ K2);
  size_t r = n % 16, o = n - r;
  if (r > 0) {
    uint64_t a;
    if (r >= 8) {
      s ^= ReadLe(b, n - 8, 8);
      a = ReadLe(b, o, 8);
    } else {
      a = ReadLe(b, o, r);
    }
    s ^= r;
    s = Fold(s, a ^ K2);
  }
  return Fold(s ^ K1, n ^ K2);
}

std::vector<uint8_t> Bytes(size_t n, uint8_t start = 1) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(start + 37 * i);
  return b;
}

TEST(HashKey, KnownVector) {
  EXPECT_EQ(HashKey("abc", 3, KeySeed), 0xEEE34B917F778E7Aull);
}

TEST(HashKey, EmptyStringStillRunsTheFinalFold) {
  EXPECT_EQ(HashKey(nullptr, 0, KeySeed), Fold(KeySeed, K2));
  EXPECT_EQ(HashKey(nullptr, 0, 0), Fold(0, K2));
}

TEST(HashKey, SixteenBytesRunOneBlockAndNoTail) {
  std::vector<uint8_t> b = Bytes(16);
  uint64_t s = Fold((KeySeed ^ K1) ^ ReadLe(b, 8, 8), ReadLe(b, 0, 8) ^ K2);
  EXPECT_EQ(HashKey(b.data(), b.size(), KeySeed), Fold(s ^ K1, 16 ^ K2));
}

TEST(HashKey, EveryTailLengthMatchesTheSteps) {
  for (uint64_t seed : {KeySeed, uint64_t(0), ~uint64_t(0)}) {
    for (size_t n = 0; n <= 80; ++n) {
      std::vector<uint8_t> b = Bytes(n, uint8_t(n));
      EXPECT_EQ(HashKey(b.data(), n, seed), Reference(b, seed)) << "length " << n;
    }
  }
}

TEST(HashKey, OverlappingTailSeesItsLastBytes) {
  // 8..15 tail bytes: the last eight (overlapping the tail's first eight) are mixed in,
  // so changing the final byte changes the hash, and so does changing the tail's first.
  for (size_t n : {24, 27, 31}) {
    std::vector<uint8_t> b = Bytes(n);
    uint64_t h = HashKey(b.data(), n, KeySeed);
    std::vector<uint8_t> last = b, first = b;
    last[n - 1] ^= 1;
    first[16] ^= 1;
    EXPECT_NE(HashKey(last.data(), n, KeySeed), h);
    EXPECT_NE(HashKey(first.data(), n, KeySeed), h);
  }
}

TEST(MemoryFingerprint, SmallRangesAreHashedWhole) {
  for (size_t n : {0, 5, 4096, 65536}) {
    std::vector<uint8_t> b = Bytes(n);
    uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    uint64_t h = HashKey(length, 4, KeySeed);
    EXPECT_EQ(MemoryFingerprint(b), HashKey(b.data(), n, h)) << n;
  }
}

TEST(MemoryFingerprint, LargeRangesUseSixtyFourSpacedSamples) {
  const size_t n = 65536 + 1000;
  std::vector<uint8_t> b = Bytes(n);
  uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  uint64_t h = HashKey(length, 4, KeySeed);
  for (size_t k = 0; k < 64; ++k) h = HashKey(b.data() + k * (n - 64) / 63, 64, h);
  uint64_t fingerprint = MemoryFingerprint(b);
  EXPECT_EQ(fingerprint, h);

  // The first sample starts at 0 and the last ends at the end; bytes between samples
  // are not read.
  std::vector<uint8_t> changed = b;
  changed[0] ^= 1;
  EXPECT_NE(MemoryFingerprint(changed), fingerprint);
  changed = b;
  changed[n - 1] ^= 1;
  EXPECT_NE(MemoryFingerprint(changed), fingerprint);
  changed = b;
  changed[64 + 100] ^= 1;  // the second sample starts at (n - 64) / 63 = 1055
  EXPECT_EQ(MemoryFingerprint(changed), fingerprint);
}

}  // namespace
}  // namespace gpu
