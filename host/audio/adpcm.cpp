#include "host/audio/adpcm.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "host/audio/voice.h"
#include "host/runtime/memory.h"

namespace dsound {

namespace {

// Each (step index, nibble) pair's signed difference and next step index, worked out once
// with the IMA rules. The difference is kept as two halves of its sign (each within 16 bits):
// a sample plus the first half, clamped to 16 bits, plus the second, clamped again, is the
// sample plus the difference clamped once, which is two saturating 16-bit adds. The next
// indices have a table of their own, small enough to stay in the first-level cache between
// blocks, each kept as the byte offset of its row there: the chain of indices from nibble to
// nibble is then one load, its address the nibble's column plus the row. A difference's row
// is at twice that offset in its table.
struct Halves {
  int16_t first;   // the difference / 2, towards zero
  int16_t second;  // the rest of the difference
};
using DifferenceTable = std::array<std::array<Halves, 16>, 89>;
using NextTable = std::array<std::array<uint16_t, 16>, 89>;
inline constexpr int32_t kNextRowBytes = 16 * sizeof(uint16_t);
static_assert(16 * sizeof(Halves) == 2 * kNextRowBytes);

constexpr int32_t Difference(int index, int nibble) {
  int32_t step = kImaStepTable[index];
  int32_t difference = step >> 3;
  if (nibble & 4) difference += step;
  if (nibble & 2) difference += step >> 1;
  if (nibble & 1) difference += step >> 2;
  return nibble & 8 ? -difference : difference;
}
constexpr DifferenceTable MakeDifferenceTable() {
  DifferenceTable table{};
  for (int index = 0; index < 89; ++index) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      const int32_t difference = Difference(index, nibble);
      table[index][nibble] = {int16_t(difference / 2), int16_t(difference - difference / 2)};
    }
  }
  return table;
}
constexpr NextTable MakeNextTable() {
  NextTable table{};
  for (int index = 0; index < 89; ++index) {
    for (int nibble = 0; nibble < 16; ++nibble) {
      const int32_t next = index + kImaIndexTable[nibble];
      table[index][nibble] = uint16_t((next < 0 ? 0 : (next > 88 ? 88 : next)) * kNextRowBytes);
    }
  }
  return table;
}
alignas(64) constexpr DifferenceTable kDifferences = MakeDifferenceTable();
alignas(64) constexpr NextTable kNextRows = MakeNextTable();

// One nibble of K channels' samples (the 16-bit lanes of `sample`): each plus the first half of
// its difference, saturated, plus the second, saturated again.
template <uint32_t K>
inline __m128i StepSamples(__m128i sample, const __m128i (&halves)[K]) {
  if constexpr (K == 2) {
    const __m128i d = _mm_unpacklo_epi16(halves[0], halves[1]);  // first 0, first 1, second 0, second 1
    return _mm_adds_epi16(_mm_adds_epi16(sample, d), _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 1, 1, 1)));
  } else {
    const __m128i second = _mm_shufflelo_epi16(halves[0], _MM_SHUFFLE(1, 1, 1, 1));
    return _mm_adds_epi16(_mm_adds_epi16(sample, halves[0]), second);
  }
}

// Decodes channels [first, first + K) (K is 1 or 2) together, nibble by nibble, so their
// independent chains of sample and step index overlap in the processor. The samples are the
// 16-bit lanes of one register, stepped by both halves of their differences at once.
template <uint32_t K>
void DecodeChannels(const uint8_t* bytes, uint32_t channels, uint32_t kept, uint32_t first,
                    int16_t* out) {
  const uint8_t* data = bytes + 4 * size_t(channels);
  const uint8_t* const nextRows = reinterpret_cast<const uint8_t*>(kNextRows.data());
  const uint8_t* const differences = reinterpret_cast<const uint8_t*>(kDifferences.data());
  int16_t start[2] = {0, 0};
  size_t row[K];  // the step index's row in the next indices' table, as a byte offset
  for (uint32_t c = 0; c < K; ++c) {
    const uint8_t* header = bytes + 4 * (first + c);
    start[c] = int16_t(uint16_t(header[0] | (header[1] << 8)));
    row[c] = size_t(std::min<int32_t>(header[2], 88)) * kNextRowBytes;
    out[first + c] = start[c];
  }
  __m128i sample = _mm_cvtsi32_si128(int32_t(uint16_t(start[0]) | (uint32_t(uint16_t(start[1])) << 16)));
  int16_t* to = out + first;
  for (uint32_t group = 0; group < 8; ++group) {
    const uint8_t* words = data + 4 * (size_t(group) * channels + first);
    uint32_t word[K];
    for (uint32_t c = 0; c < K; ++c) std::memcpy(&word[c], words + 4 * c, 4);  // little-endian
#pragma GCC unroll 8
    for (uint32_t b = 0; b < 8; ++b) {
      to += kept;
      __m128i halves[K];  // first, second of the channel's difference
      for (uint32_t c = 0; c < K; ++c) {
        const uint32_t nibble = (word[c] >> (4 * b)) & 15;
        // The nibble's columns first, then the row (kept apart, so that the chain's address
        // is one add in the load).
        const uint8_t* nextColumn = nextRows + sizeof(uint16_t) * nibble;
        const uint8_t* differenceColumn = differences + sizeof(Halves) * nibble;
        asm("" : "+r"(nextColumn));
        int32_t both;
        uint16_t next;
        std::memcpy(&both, differenceColumn + 2 * row[c], 4);
        std::memcpy(&next, nextColumn + row[c], 2);
        halves[c] = _mm_cvtsi32_si128(both);
        row[c] = next;
      }
      sample = StepSamples<K>(sample, halves);
      if constexpr (K == 2) {
        const int32_t pair = _mm_cvtsi128_si32(sample);
        std::memcpy(to, &pair, 4);
      } else {
        to[0] = int16_t(_mm_cvtsi128_si32(sample));
      }
    }
  }
}

// The same decoding in 256-bit lanes, for voices of one or two channels, where the
// processor has them. A block's step indices are worked out for all its nibbles at once:
// each nibble maps an index x in [0, 88] to clamp(x + change, 0, 88), and a run of such maps
// in a row is again one, clamp(x + a, lo, hi), where a is the sum of the run's changes and
// [lo, hi] within [0, 88], so that the maps of every first n nibbles are found in four
// doubling steps within each sixteen nibbles and carried from one sixteen to the next. The
// three are signed bytes: a sum of sixteen changes lies in [-16, 128], and 128 (sixteen
// eights), saturated to 127, still takes every index to hi; a sum that runs past 127 in a
// step is clamped to hi right after. With every index known, each nibble's difference is
// loaded from its row and column, and only the samples follow one another, two saturating
// adds a nibble.
namespace wide {

inline constexpr int8_t kTop = 88;
inline constexpr int32_t kRowBytes = 16 * sizeof(Halves);  // a row of differences

// Composes each byte's map with those of the K bytes before it in its 128-bit half (the first
// K bytes' with the identity: a = 0, lo = 0, hi = 88).
template <int K>
[[gnu::target("avx2")]] inline void Compose(__m256i& a, __m256i& lo, __m256i& hi, __m256i top) {
  const __m256i a1 = _mm256_bslli_epi128(a, K);
  const __m256i lo1 = _mm256_bslli_epi128(lo, K);
  const __m256i hi1 = _mm256_alignr_epi8(hi, top, 16 - K);
  const __m256i nlo = _mm256_min_epi8(_mm256_max_epi8(_mm256_adds_epi8(lo1, a), lo), hi);
  const __m256i nhi = _mm256_min_epi8(_mm256_max_epi8(_mm256_adds_epi8(hi1, a), lo), hi);
  a = _mm256_adds_epi8(a1, a);
  lo = nlo;
  hi = nhi;
}

[[gnu::target("avx2")]] inline __m256i Apply(__m256i x, __m256i a, __m256i lo, __m256i hi) {
  return _mm256_min_epi8(_mm256_max_epi8(_mm256_adds_epi8(x, a), lo), hi);
}

// The byte at position 15 of a 128-bit half, in every byte.
[[gnu::target("avx2")]] inline __m256i LastOf(__m128i half) {
  return _mm256_broadcastb_epi8(_mm_srli_si128(half, 15));
}

// One channel's 32 bytes of nibbles, in block order, to the byte offsets of each nibble's
// difference in its table (the row of the step index before the nibble, plus its column),
// 16 bits each. offsets[Position(n)] is nibble n's.
[[gnu::target("avx2")]] inline void Offsets(__m256i bytes, uint32_t index, uint16_t* offsets) {
  const __m256i low = _mm256_set1_epi8(15);
  const __m256i lows = _mm256_and_si256(bytes, low);
  const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low);
  const __m256i n0 = _mm256_unpacklo_epi8(lows, highs);  // nibbles 0-15 | 32-47
  const __m256i n1 = _mm256_unpackhi_epi8(lows, highs);  // 16-31 | 48-63
  __m256i nibbles[2] = {_mm256_permute2x128_si256(n0, n1, 0x20), _mm256_permute2x128_si256(n0, n1, 0x31)};
  const __m256i changes = _mm256_setr_epi8(-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8,  //
                                           -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8);
  const __m256i top = _mm256_set1_epi8(kTop);
  const __m256i zero = _mm256_setzero_si256();
  __m256i a[2], lo[2], hi[2];
  for (int h = 0; h < 2; ++h) {
    a[h] = _mm256_shuffle_epi8(changes, nibbles[h]);
    lo[h] = zero;
    hi[h] = top;
    Compose<1>(a[h], lo[h], hi[h], top);
    Compose<2>(a[h], lo[h], hi[h], top);
    Compose<4>(a[h], lo[h], hi[h], top);
    Compose<8>(a[h], lo[h], hi[h], top);
  }
  // The indices after each nibble, sixteen at a time, each sixteen from the last index of
  // the one before; the index before each nibble is the one after the nibble before it.
  const __m256i x0 = _mm256_set1_epi8(int8_t(index));
  const __m256i e0 = Apply(x0, a[0], lo[0], hi[0]);
  const __m256i x1 = LastOf(_mm256_castsi256_si128(e0));
  const __m256i e1 = Apply(x1, a[0], lo[0], hi[0]);
  const __m256i x2 = LastOf(_mm256_extracti128_si256(e1, 1));
  const __m256i e2 = Apply(x2, a[1], lo[1], hi[1]);
  const __m256i x3 = LastOf(_mm256_castsi256_si128(e2));
  const __m256i e3 = Apply(x3, a[1], lo[1], hi[1]);
  const __m256i before[2] = {
      _mm256_alignr_epi8(_mm256_blend_epi32(e0, e1, 0xF0), _mm256_blend_epi32(x0, x1, 0xF0), 15),
      _mm256_alignr_epi8(_mm256_blend_epi32(e2, e3, 0xF0), _mm256_blend_epi32(x2, x3, 0xF0), 15)};
  // Row and column in one multiply-add of (index, nibble) byte pairs.
  const __m256i scale = _mm256_set1_epi16(int16_t(kRowBytes | (int32_t(sizeof(Halves)) << 8)));
  for (int h = 0; h < 2; ++h) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets + 32 * h),
                        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(before[h], nibbles[h]), scale));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets + 32 * h + 16),
                        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(before[h], nibbles[h]), scale));
  }
}

// Where Offsets puts nibble n's offset: each 32 nibbles' 128-bit halves of sixteen are
// unpacked in eights.
constexpr uint32_t Position(uint32_t n) {
  const uint32_t h = n / 32, half = (n / 16) % 2, eighth = (n / 8) % 2;
  return 32 * h + 16 * eighth + 8 * half + n % 8;
}

template <uint32_t K>
[[gnu::target("avx2")]] void Decode(const uint8_t* bytes, int16_t* out) {
  const uint8_t* data = bytes + 4 * K;
  uint16_t offsets[K][64];
  uint32_t start[2] = {0, 0};
  __m256i nibbles[K];
  if constexpr (K == 1) {
    nibbles[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  } else {
    // The channels' words alternate: each 32 bytes' first channel's words to the low half.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i* words = reinterpret_cast<const __m256i*>(data);
    const __m256i w0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(words), split);
    const __m256i w1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(words + 1), split);
    nibbles[0] = _mm256_permute2x128_si256(w0, w1, 0x20);
    nibbles[1] = _mm256_permute2x128_si256(w0, w1, 0x31);
  }
  for (uint32_t c = 0; c < K; ++c) {
    const uint8_t* header = bytes + 4 * c;
    start[c] = uint32_t(header[0] | (header[1] << 8));
    out[c] = int16_t(uint16_t(start[c]));
    Offsets(nibbles[c], std::min<uint32_t>(header[2], 88), offsets[c]);
  }
  const uint8_t* const differences = reinterpret_cast<const uint8_t*>(kDifferences.data());
  __m128i sample = _mm_cvtsi32_si128(int32_t(start[0] | (start[1] << 16)));
  const int16_t past = K == 1 ? out[65] : 0;
  int16_t* to = out;
#pragma GCC unroll 64
  for (uint32_t n = 0; n < 64; ++n) {
    to += K;
    __m128i halves[K];
    for (uint32_t c = 0; c < K; ++c) {
      int32_t both;
      std::memcpy(&both, differences + offsets[c][Position(n)], 4);
      halves[c] = _mm_cvtsi32_si128(both);
    }
    sample = StepSamples<K>(sample, halves);
    // A word a frame: with one channel its second half is the next frame's, written again by
    // the next nibble (the last frame's is put back below).
    const int32_t pair = _mm_cvtsi128_si32(sample);
    std::memcpy(to, &pair, 4);
  }
  if constexpr (K == 1) out[65] = past;
}

}  // namespace wide

void DecodeBytes(const uint8_t* bytes, uint32_t channels, std::span<int16_t, 65 * 8> out) {
  if (channels == 1 && WideLanes()) return wide::Decode<1>(bytes, out.data());
  if (channels == 2 && WideLanes()) return wide::Decode<2>(bytes, out.data());
  const uint32_t kept = AdpcmCachedChannels(channels);
  uint32_t c = 0;
  for (; c + 2 <= kept; c += 2) DecodeChannels<2>(bytes, channels, kept, c, out.data());
  if (c < kept) DecodeChannels<1>(bytes, channels, kept, c, out.data());
}

}  // namespace

void DecodeAdpcmBlock(uint32_t block, uint32_t channels, std::span<int16_t, 65 * 8> out) {
  if (!memory::Fits(block, uint64_t(kAdpcmBlockBytes) * channels)) {
    std::fill(out.begin(), out.end(), int16_t(0));
    return;
  }
  DecodeBytes(memory::Host(block), channels, out);
}

bool WideLanesAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

namespace {

std::atomic<bool>& Wide() {
  static std::atomic<bool> wide{WideLanesAvailable()};
  return wide;
}

// The samples as the mixer reads them, each / 32768 (exact: a multiple of 2^-15), eight at a
// time over the kept channels' frames (65 x 8 is a multiple of eight).
constexpr size_t kSamples = std::tuple_size_v<decltype(Voice::DecodedBlock::samples)>;
static_assert(kSamples % 8 == 0 && std::tuple_size_v<decltype(Voice::DecodedBlock::values)> == kSamples);

[[gnu::target("avx2")]] void ToValuesWide(Voice::DecodedBlock& slot, uint32_t count) {
  const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
  for (uint32_t i = 0; i < count; i += 8) {
    const __m256i w = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slot.samples.data() + i)));
    _mm256_storeu_ps(slot.values.data() + i, _mm256_mul_ps(_mm256_cvtepi32_ps(w), scale));
  }
}

void ToValues(Voice::DecodedBlock& slot, uint32_t channels) {
  const uint32_t count = (65 * AdpcmCachedChannels(channels) + 7) & ~7u;
  if (WideLanes()) {
    ToValuesWide(slot, count);
    return;
  }
  const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
  for (uint32_t i = 0; i < count; i += 8) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot.samples.data() + i));
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16);
    _mm_storeu_ps(slot.values.data() + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
    _mm_storeu_ps(slot.values.data() + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
  }
}

// A block's bytes copied beside its frames: for one and two channels, the usual, in moves of
// a constant size rather than a string move of the voice's.
void KeepBytes(uint8_t* to, const uint8_t* from, uint32_t size) {
  if (size == kAdpcmBlockBytes) {
    std::memcpy(to, from, kAdpcmBlockBytes);
  } else if (size == 2 * kAdpcmBlockBytes) {
    std::memcpy(to, from, 2 * kAdpcmBlockBytes);
  } else {
    std::memcpy(to, from, size);
  }
}

}  // namespace

bool WideLanes() { return Wide().load(std::memory_order_relaxed); }

void SetWideLanes(bool wide) { Wide().store(wide && WideLanesAvailable()); }

void LoadAdpcmBlock(Voice& voice, uint32_t block) {
  const uint8_t other = voice.currentBlock ^ 1;
  Voice::DecodedBlock& slot = voice.decoded[other];
  const uint32_t size = kAdpcmBlockBytes * voice.channels;
  if (voice.channels <= kAdpcmCacheChannels && memory::Fits(block, size)) {
    // Decoded from a copy, so the bytes kept are exactly those the frames came from.
    const uint8_t* now = memory::Host(block);
    if (slot.key != int64_t(block) || std::memcmp(slot.bytes.data(), now, size) != 0) {
      KeepBytes(slot.bytes.data(), now, size);
      DecodeBytes(slot.bytes.data(), voice.channels, slot.samples);
      ToValues(slot, voice.channels);
      slot.key = block;
    }
  } else {
    DecodeAdpcmBlock(block, voice.channels, slot.samples);
    ToValues(slot, voice.channels);
    slot.key = -1;  // nothing to compare with later
  }
  voice.currentBlock = other;
  voice.decodedBlockKey = block;
}

}  // namespace dsound
