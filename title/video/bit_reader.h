#pragma once
// The kit's bit reader over a plane's stream of little-endian 32-bit words: bits are taken
// from bit 0 of each word upwards, and a word is loaded only when a bit of it is taken, so
// the word pointer after a plane marks the end of the plane's data. A reader may be bounded
// by the end of its packet; past that end it reads zeros.

#include <cstddef>
#include <cstdint>

#include "host/runtime/memory.h"

namespace video {

// The guest record the block routines are handed.
struct VideoKitBitReader {
  uint32_t cache;
  uint32_t word;
  uint32_t left;
};
static_assert(sizeof(VideoKitBitReader) == 12 && offsetof(VideoKitBitReader, left) == 8);

inline constexpr uint32_t BitMask(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

struct BitReader {
  static constexpr uint64_t kUnbounded = uint64_t(1) << 33;

  uint32_t cache = 0;
  uint32_t word = 0;
  uint32_t left = 0;
  uint64_t end = kUnbounded;  // address past the packet's last byte

  static BitReader At(uint32_t data, uint64_t end = kUnbounded) {
    BitReader r;
    r.word = data;
    r.end = end;
    return r;
  }
  static BitReader Load(uint32_t record) {
    const VideoKitBitReader v = memory::Load<VideoKitBitReader>(record);
    BitReader r;
    r.cache = v.cache;
    r.word = v.word;
    r.left = v.left > 32 ? 32 : v.left;
    return r;
  }
  void Store(uint32_t record) const { memory::Store<VideoKitBitReader>(record, {cache, word, left}); }

  // The word at the pointer, with the bytes at or past the end read as zeros.
  uint32_t Next() const {
    if (end == kUnbounded || uint64_t(word) + 4 <= end) return memory::Load32(word);
    uint32_t w = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      if (uint64_t(word) + i < end) w |= uint32_t(memory::Load8(word + i)) << (8 * i);
    }
    return w;
  }

  uint32_t Read(uint32_t n) {
    if (n == 0) return 0;
    if (n > 31) n = 31;
    if (left >= n) {
      uint32_t v = cache & BitMask(n);
      cache >>= n;
      left -= n;
      return v;
    }
    uint32_t w = Next();
    word += 4;
    uint32_t v = (cache | w << left) & BitMask(n);
    cache = w >> (n - left);
    left = left + 32 - n;
    return v;
  }
  uint32_t Bit() { return Read(1); }

  uint32_t Peek(uint32_t m) const {
    if (m > 31) m = 31;
    if (left >= m) return cache & BitMask(m);
    return (cache | Next() << left) & BitMask(m);
  }
  void Consume(uint32_t n) {
    if (n > 31) n = 31;
    if (n <= left) {
      cache = n == 32 ? 0 : cache >> n;
      left -= n;
      return;
    }
    cache = Next() >> (n - left);
    left = left + 32 - n;
    word += 4;
  }
};

}  // namespace video
