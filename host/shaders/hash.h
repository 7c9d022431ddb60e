#pragma once
// The one hash every cache of the back end is keyed with: shader texts and blobs,
// textures and fingerprints of guest memory.

#include <cstddef>
#include <cstdint>
#include <span>

namespace gpu {

// Seed of every key chain that does not continue an earlier hash.
inline constexpr uint64_t KeySeed = 0x14650FB0739D0383ull;

// 64-bit multiply-fold hash: 16 bytes a round, each 128-bit product folded by XOR.
// A pure function of the bytes and the seed; length 0 is allowed.
uint64_t HashKey(const void* data, size_t length, uint64_t seed);

inline uint64_t HashKey(std::span<const uint8_t> bytes, uint64_t seed) {
  return HashKey(bytes.data(), bytes.size(), seed);
}

// Fingerprint of a guest range: hashed whole up to 64 KiB, above that from 64 evenly
// spaced samples of 64 bytes (the first at the start, the last ending at the end).
uint64_t MemoryFingerprint(std::span<const uint8_t> range);

}  // namespace gpu
