#include "host/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

#include "host/audio/adpcm.h"
#include "host/audio/dsound.h"
#include "host/shell/log.h"

namespace dsound {
namespace {

constexpr float kCentreFactor = 0.707f;
constexpr float kPanDistance = 0.001f;
constexpr auto kReportPeriod = std::chrono::seconds(4);

// The title's music engine: three channel records whose stream word names the stream
// voice that plays the channel; the report prints them beside their stream.
constexpr uint32_t kMusicChannels = 0x42AF00;
constexpr uint32_t kMusicChannelSize = 840;

float BinGain(const Voice& v, uint32_t bin) {
  float g = GainFromVolume(v.binVolumes[bin]);
  g = g * v.volumeGain;
  g = g * v.headroomGain;
  return g * (bin == 2 ? kCentreFactor : 1.0f);
}

// The sample layouts: unsigned 8-bit PCM, signed 16-bit PCM (any other tag too), Xbox ADPCM.
enum class Format { Pcm8, Pcm16, Adpcm };

Format FormatOf(const Voice& v) {
  if (v.IsAdpcm()) return Format::Adpcm;
  return v.bitsPerSample == 8 ? Format::Pcm8 : Format::Pcm16;
}

// Reads channel 0 and channel `second` (0 for a mono voice, else 1) of one frame. The
// voice's fields it needs are copied in, so the loops below keep them in registers.
template <Format F>
struct Reader {
  Voice& v;
  const uint32_t blockAlign;
  const uint32_t second;
  const uint32_t kept;  // ADPCM channels per decoded frame
  const uint32_t blockBytes;
  int64_t key;
  const int16_t* samples;
  const float* values;  // the samples / 32768

  explicit Reader(Voice& voice)
      : v(voice),
        blockAlign(voice.blockAlign),
        second(voice.channels > 1 ? 1 : 0),
        kept(AdpcmCachedChannels(voice.channels)),
        blockBytes(kAdpcmBlockBytes * voice.channels),
        key(voice.decodedBlockKey),
        samples(voice.DecodedSamples()),
        values(voice.DecodedValues()) {}

  static float Pcm16At(uint32_t a) {
    if (!memory::Fits(a, 2)) [[unlikely]]
      return 0.0f;
    return float(int16_t(memory::Load16(a))) / 32768.0f;
  }
  static float Pcm8At(uint32_t a) {
    if (!memory::Fits(a, 1)) [[unlikely]]
      return 0.0f;
    return float(int32_t(memory::Load8(a)) - 128) / 128.0f;
  }

  // Makes the block that holds `frame` the decoded one, as a read of it would.
  void Select(uint32_t base, uint32_t frame) {
    uint32_t block = base + (frame / kAdpcmBlockFrames) * blockBytes;
    if (int64_t(block) != key) [[unlikely]] {
      LoadAdpcmBlock(v, block);
      key = block;
      samples = v.DecodedSamples();
      values = v.DecodedValues();
    }
  }

  // Reads `frame` as Read does, but the first frame of an ADPCM block that is not the decoded
  // one from its header (a block's first sample is its header's), leaving the decoded block
  // in place: the frame after the last of a block, read with it at every block's end.
  void ReadNext(uint32_t base, uint32_t frame, float& a, float& b) {
    if constexpr (F == Format::Adpcm) {
      const uint32_t block = base + (frame / kAdpcmBlockFrames) * blockBytes;
      if (frame % kAdpcmBlockFrames == 0 && int64_t(block) != key) {
        if (!memory::Fits(block, blockBytes)) [[unlikely]] {
          a = b = 0.0f;  // as the block decodes
          return;
        }
        a = float(int16_t(memory::Load16(block))) / 32768.0f;
        b = float(int16_t(memory::Load16(block + 4 * second))) / 32768.0f;
        return;
      }
    }
    Read(base, frame, a, b);
  }

  // A decoded block keeps 65 frames, of which its reads take the first 64: puts the first
  // frame of the block after the decoded one (its header's samples, silence where that block
  // runs past guest memory, as it decodes) into the 65th values.
  void PlaceNextHeader(uint32_t base, uint32_t first) {
    const uint32_t block = base + (first / kAdpcmBlockFrames + 1) * blockBytes;
    float a = 0.0f, b = 0.0f;
    if (memory::Fits(block, blockBytes)) [[likely]] {
      a = float(int16_t(memory::Load16(block))) / 32768.0f;
      b = float(int16_t(memory::Load16(block + 4 * second))) / 32768.0f;
    }
    float* spare = v.decoded[v.currentBlock].values.data() + kAdpcmBlockFrames * kept;
    spare[0] = a;
    if (kept > 1) spare[1] = b;
  }

  void Read(uint32_t base, uint32_t frame, float& a, float& b) {
    if constexpr (F == Format::Adpcm) {
      Select(base, frame);
      const int16_t* at = samples + (frame % kAdpcmBlockFrames) * kept;
      a = float(at[0]) / 32768.0f;
      b = float(at[second]) / 32768.0f;
    } else {
      uint32_t at = base + frame * blockAlign;
      if constexpr (F == Format::Pcm16) {
        a = Pcm16At(at);
        b = second ? Pcm16At(at + 2) : a;
      } else {
        a = Pcm8At(at);
        b = second ? Pcm8At(at + 1) : a;
      }
    }
  }
};

struct Mixed {
  float* out;
  unsigned frames;
  std::array<float, 4> g;
  double step;
  bool report;
  float peak = 0.0f;
};

// Four floats in one SSE register: the samples {K, J, M, L} of a frame, then the two
// interpolated samples against the four gains. Each lane sees the same single-precision
// operations, in the same order, as the scalar formulas.
inline __m128 FromShorts(const void* at) {
  __m128i w = _mm_loadl_epi64(static_cast<const __m128i*>(at));
  __m128i d = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
  return _mm_mul_ps(_mm_cvtepi32_ps(d), _mm_set1_ps(1.0f / 32768.0f));  // exact: 2^-15
}
inline __m128 FromShorts(int16_t k, int16_t j, int16_t m, int16_t l) {
  return _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(k, j, m, l)), _mm_set1_ps(1.0f / 32768.0f));
}

// Adds one output frame: the two source frames around the position, interpolated.
struct Accumulator {
  float* const out;
  const __m128 g;
  const bool report;
  float peak = 0.0f;

  explicit Accumulator(const Mixed& m)
      : out(m.out), g(_mm_setr_ps(m.g[0], m.g[1], m.g[2], m.g[3])), report(m.report) {}

  // s = {K, J, M, L}: channels 0 and 1 at the position's frame and at the next.
  void Add(unsigned i, double f, int64_t whole, __m128 s) {
    __m128 t = _mm_set1_ps(float(f - double(whole)));
    __m128 a = _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 0, 0));  // K, K, J, J
    __m128 b = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 2, 2));  // M, M, L, L
    __m128 x = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t));  // s0, s0, s1, s1
    __m128 p = _mm_mul_ps(x, g);                                 // s0 g0, s0 g1, s1 g2, s1 g3
    __m128 sum = _mm_add_ps(p, _mm_movehl_ps(p, p));             // s0 g0 + s1 g2, s0 g1 + s1 g3
    float* o = out + 2 * size_t(i);
    __m128 old = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_castps_si128(_mm_add_ps(old, sum)));
    if (report) {
      float v[4];
      _mm_storeu_ps(v, x);
      peak = std::max({peak, std::fabs(v[0]), std::fabs(v[2])});
    }
  }
  void Add(unsigned i, double f, int64_t whole, float k, float j, float m, float l) {
    Add(i, f, whole, _mm_setr_ps(k, j, m, l));
  }

  // The fractions of four positions within [0, 2^31), float(f - double(whole)) in each lane:
  // there the 32-bit truncation is the whole part, and the difference is taken two at a time.
  static __m128 Fractions4(const double (&f)[4]) {
    const __m128d f01 = _mm_loadu_pd(&f[0]), f23 = _mm_loadu_pd(&f[2]);
    const __m128d w01 = _mm_cvtepi32_pd(_mm_cvttpd_epi32(f01)), w23 = _mm_cvtepi32_pd(_mm_cvttpd_epi32(f23));
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(f01, w01)), _mm_cvtpd_ps(_mm_sub_pd(f23, w23)));
  }

  // Output frames i to i + 3 at once, lane n for frame n: its position's fraction and its
  // samples K, J, M and L. Each lane takes the steps Add takes, in the same order. The
  // positions lie within [0, 2^31).
  void Add4(unsigned i, const double (&f)[4], __m128 k, __m128 j, __m128 m, __m128 l) {
    const __m128 t = Fractions4(f);
    const __m128 s0 = _mm_add_ps(k, _mm_mul_ps(_mm_sub_ps(m, k), t));
    const __m128 s1 = _mm_add_ps(j, _mm_mul_ps(_mm_sub_ps(l, j), t));
    Sum4(i, s0, s1);
  }
  // The same where channel 1 is channel 0 (s1 is then s0, bit for bit).
  void Add4(unsigned i, const double (&f)[4], __m128 k, __m128 m) {
    const __m128 t = Fractions4(f);
    const __m128 s0 = _mm_add_ps(k, _mm_mul_ps(_mm_sub_ps(m, k), t));
    Sum4(i, s0, s0);
  }
  void Sum4(unsigned i, __m128 s0, __m128 s1) {
    const __m128 left = _mm_add_ps(_mm_mul_ps(s0, _mm_shuffle_ps(g, g, _MM_SHUFFLE(0, 0, 0, 0))),
                                   _mm_mul_ps(s1, _mm_shuffle_ps(g, g, _MM_SHUFFLE(2, 2, 2, 2))));
    const __m128 right = _mm_add_ps(_mm_mul_ps(s0, _mm_shuffle_ps(g, g, _MM_SHUFFLE(1, 1, 1, 1))),
                                    _mm_mul_ps(s1, _mm_shuffle_ps(g, g, _MM_SHUFFLE(3, 3, 3, 3))));
    float* o = out + 2 * size_t(i);
    _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(left, right)));
    _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(left, right)));
    if (report) {
      const __m128 magnitude = _mm_and_ps(_mm_max_ps(_mm_and_ps(s0, kMagnitude()), _mm_and_ps(s1, kMagnitude())),
                                          kMagnitude());
      float v[4];
      _mm_storeu_ps(v, magnitude);
      peak = std::max({peak, v[0], v[1], v[2], v[3]});
    }
  }
  static __m128 kMagnitude() { return _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)); }
  // Whether channel 1's gains are zeros (a mono voice's are).
  bool Single() const {
    return _mm_movemask_ps(_mm_cmpeq_ps(g, _mm_setzero_ps())) >> 2 == 3;
  }
};

// Samples as floats, lanes of four frames. Stereo: each frame's K, J, M, L as four shorts in a
// row (8 bytes at each of p0..p3). Mono: K and M as two shorts in a row (4 bytes at each).
inline void Stereo4(const void* p0, const void* p1, const void* p2, const void* p3, __m128& k, __m128& j, __m128& m,
                    __m128& l) {
  const __m128i r01 = _mm_unpacklo_epi64(_mm_loadl_epi64(static_cast<const __m128i*>(p0)),
                                         _mm_loadl_epi64(static_cast<const __m128i*>(p1)));
  const __m128i r23 = _mm_unpacklo_epi64(_mm_loadl_epi64(static_cast<const __m128i*>(p2)),
                                         _mm_loadl_epi64(static_cast<const __m128i*>(p3)));
  const __m128i a = _mm_unpacklo_epi16(r01, r23);  // K0 K2 J0 J2 M0 M2 L0 L2
  const __m128i b = _mm_unpackhi_epi16(r01, r23);  // K1 K3 J1 J3 M1 M3 L1 L3
  const __m128i kj = _mm_unpacklo_epi16(a, b);     // K0 K1 K2 K3 J0 J1 J2 J3
  const __m128i ml = _mm_unpackhi_epi16(a, b);     // M0 M1 M2 M3 L0 L1 L2 L3
  const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
  k = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(kj, kj), 16)), scale);
  j = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(kj, kj), 16)), scale);
  m = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(ml, ml), 16)), scale);
  l = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(ml, ml), 16)), scale);
}
// The same from decoded values, already floats. Stereo: K, J, M, L as four floats in a row at
// each of p0..p3. Mono: K and M as two floats in a row.
inline void StereoValues4(const float* p0, const float* p1, const float* p2, const float* p3, __m128& k, __m128& j,
                          __m128& m, __m128& l) {
  const __m128 r0 = _mm_loadu_ps(p0), r1 = _mm_loadu_ps(p1), r2 = _mm_loadu_ps(p2), r3 = _mm_loadu_ps(p3);
  const __m128 kj01 = _mm_unpacklo_ps(r0, r1), kj23 = _mm_unpacklo_ps(r2, r3);  // K0 K1 J0 J1, K2 K3 J2 J3
  const __m128 ml01 = _mm_unpackhi_ps(r0, r1), ml23 = _mm_unpackhi_ps(r2, r3);  // M0 M1 L0 L1, M2 M3 L2 L3
  k = _mm_movelh_ps(kj01, kj23);
  j = _mm_movehl_ps(kj23, kj01);
  m = _mm_movelh_ps(ml01, ml23);
  l = _mm_movehl_ps(ml23, ml01);
}
inline __m128 TwoValues(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline void MonoValues4(const float* p0, const float* p1, const float* p2, const float* p3, __m128& k, __m128& m) {
  const __m128 km01 = _mm_unpacklo_ps(TwoValues(p0), TwoValues(p1));  // K0 K1 M0 M1
  const __m128 km23 = _mm_unpacklo_ps(TwoValues(p2), TwoValues(p3));  // K2 K3 M2 M3
  k = _mm_movelh_ps(km01, km23);
  m = _mm_movehl_ps(km23, km01);
}
inline __m128i Word(const void* p) {
  int32_t w;
  std::memcpy(&w, p, 4);
  return _mm_cvtsi32_si128(w);
}
inline void Mono4(const void* p0, const void* p1, const void* p2, const void* p3, __m128& k, __m128& m) {
  const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(Word(p0), Word(p1)), _mm_unpacklo_epi32(Word(p2), Word(p3)));
  const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
  k = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)), scale);
  m = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(v, 16)), scale);
}

// The wide steps: eight output frames a step in 256-bit lanes, on processors with AVX2 (the
// builds target SSE2; these functions alone are compiled for AVX2 and run only where the
// processor has it). No fused multiply-add: each lane takes the products and sums of Add, in
// its order, so that every result is the frame-by-frame path's bit for bit.
// The choice is the decoder's (WideLanes).

#define HVN_WIDE [[gnu::target("avx2")]]

// The positions of eight frames from `position` on, each the one before plus the step as the
// frame-by-frame path takes them, their fractions (float(f - double(whole))) and whole parts.
// The positions lie within [0, 2^31), where the 32-bit truncation is the whole part.
//
// Within one binade of positions at or above 1 (one exponent, one unit in the last place),
// a position plus the step rounds to the position plus the same number of units, unless the
// step's remainder is half a unit (a tie, rounded to even: then it depends on the position)
// or the sum leaves the binade. There the n-th position's bits are the first one's plus n
// times that number, so that eight positions are two integer adds away, not eight adds in a
// row. Elsewhere the adds are taken one by one.
class Positions8 {
 public:
  explicit Positions8(double step) : step_(step) {}

  HVN_WIDE void Take(double position) {
    int64_t first;
    std::memcpy(&first, &position, 8);
    int64_t after = first + eight_;
    if (after > closedTop_) [[unlikely]] {
      if (after > foundTop_) Find(position, first);
      after = first + eight_;
    }
    if (after <= closedTop_) [[likely]] {
      const __m256i base = _mm256_set1_epi64x(first);
      const __m256i* multiples = reinterpret_cast<const __m256i*>(multiples_);
      a = _mm256_castsi256_pd(_mm256_add_epi64(base, _mm256_loadu_si256(multiples)));
      b = _mm256_castsi256_pd(_mm256_add_epi64(base, _mm256_loadu_si256(multiples + 1)));
      std::memcpy(&next, &after, 8);
    } else {
      double f[8];
      f[0] = position;
      for (int n = 1; n < 8; ++n) f[n] = f[n - 1] + step_;
      a = _mm256_setr_pd(f[0], f[1], f[2], f[3]);
      b = _mm256_setr_pd(f[4], f[5], f[6], f[7]);
      next = f[7] + step_;
    }
    const __m128i wa = _mm256_cvttpd_epi32(a), wb = _mm256_cvttpd_epi32(b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&whole[0]), wa);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&whole[4]), wb);
    fractions = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(b, _mm256_cvtepi32_pd(wb))),
                                _mm256_cvtpd_ps(_mm256_sub_pd(a, _mm256_cvtepi32_pd(wa))));
  }

  __m256d a, b;  // the positions of frames 0..3 and 4..7
  __m256 fractions;
  // The whole parts; 2^31 for a position at or above 2^31 (the truncation's out-of-range
  // value), which every caller's end is at or below.
  uint32_t whole[8];
  double next;  // the position after the eighth

 private:
  static int64_t Bits(double d) {
    int64_t v;
    std::memcpy(&v, &d, 8);
    return v;
  }
  // The binade of `position` (bits `first`): its number of units per step, the highest bits
  // the first of eight positions may have for the ninth to stay inside it (-1: none), and
  // the highest for which that answer holds.
  void Find(double position, int64_t first) {
    eight_ = 0;
    closedTop_ = foundTop_ = -1;  // look again at the next eight
    if (!(position >= 1.0) || !(position < 0x1p31)) return;
    constexpr int64_t kMantissa = (int64_t(1) << 52) - 1;
    const int64_t end = (first | kMantissa) + 1;  // the next binade's first position
    const int64_t units = Bits(position + step_) - first;
    double neighbour;
    const int64_t second = first + 1;
    std::memcpy(&neighbour, &second, 8);
    if (units <= 0 || Bits(neighbour + step_) - second != units) {
      foundTop_ = end - 1;  // a tie (or no move): one by one for the rest of the binade
      return;
    }
    for (int n = 0; n < 8; ++n) multiples_[n] = n * units;
    eight_ = 8 * units;
    // The sums then lie below the binade's end by 1.5 units or more. Past that, within the
    // binade, the first eight positions go one by one, and then the next binade is found.
    closedTop_ = foundTop_ = end - 2;
  }

  const double step_;
  int64_t eight_ = 0;  // eight steps' units in the binade found
  int64_t closedTop_ = -1;
  int64_t foundTop_ = -1;
  int64_t multiples_[8] = {};  // 0 to 7 steps' units
};

// The four gains, each in all eight lanes.
struct Gains8 {
  __m256 g0, g1, g2, g3;
};
HVN_WIDE inline Gains8 WideGains(__m128 g) {
  const __m256 gains = _mm256_castps128_ps256(g);
  return {_mm256_broadcastss_ps(g), _mm256_permutevar8x32_ps(gains, _mm256_set1_epi32(1)),
          _mm256_permutevar8x32_ps(gains, _mm256_set1_epi32(2)), _mm256_permutevar8x32_ps(gains, _mm256_set1_epi32(3))};
}

// Adds eight output frames from s0 and s1 (channel 0 and 1, interpolated, lane n for frame n)
// against the gains g0..g3 to the output at o. Single: g2 and g3 are zeros, and channel 1's
// products are left out. They are zeros of either sign (s1 is finite), which added to channel
// 0's product leave it as it is, or make a zero of one sign a zero of the other, which added to
// the output changes nothing: the output never holds -0.
template <bool Single = false>
HVN_WIDE inline void Sum8(float* o, __m256 s0, __m256 s1, __m256 g0, __m256 g1, __m256 g2, __m256 g3, bool report,
                          float& peak) {
  __m256 left, right;
  if constexpr (Single) {
    left = _mm256_mul_ps(s0, g0);
    right = _mm256_mul_ps(s0, g1);
  } else {
    left = _mm256_add_ps(_mm256_mul_ps(s0, g0), _mm256_mul_ps(s1, g2));
    right = _mm256_add_ps(_mm256_mul_ps(s0, g1), _mm256_mul_ps(s1, g3));
  }
  const __m256 low = _mm256_unpacklo_ps(left, right);   // frames 0, 1 | 4, 5
  const __m256 high = _mm256_unpackhi_ps(left, right);  // frames 2, 3 | 6, 7
  _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_permute2f128_ps(low, high, 0x20)));
  _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_permute2f128_ps(low, high, 0x31)));
  if (report) [[unlikely]] {
    const __m256 mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 magnitude = _mm256_max_ps(_mm256_and_ps(s0, mask), _mm256_and_ps(s1, mask));
    float v[8];
    _mm256_storeu_ps(v, magnitude);
    for (float x : v) peak = std::max(peak, x);
  }
}

// Channel 0 and 1 interpolated: k + (m - k) t and j + (l - j) t.
HVN_WIDE inline __m256 Between(__m256 k, __m256 m, __m256 t) {
  return _mm256_add_ps(k, _mm256_mul_ps(_mm256_sub_ps(m, k), t));
}

// Shorts to floats / 32768 (exact: 2^-15), the low or high short of each 32-bit lane.
HVN_WIDE inline __m256 LowShorts(__m256i v) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16)),
                       _mm256_set1_ps(1.0f / 32768.0f));
}
HVN_WIDE inline __m256 HighShorts(__m256i v) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(v, 16)), _mm256_set1_ps(1.0f / 32768.0f));
}

// Eight bytes from a, then eight from b (the second loaded straight into the high half).
HVN_WIDE inline __m128i Two64(const void* a, const void* b) {
  const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i*>(a)));
  return _mm_castps_si128(_mm_loadh_pi(low, static_cast<const __m64*>(b)));
}

// Whether a 16-bit stereo voice's products may take the frames' scaling by 2^-15 into its
// gains: every interpolated value x scales exactly, so (x 2^-15) g is x g 2^-15 rounded once,
// and so is x (g 2^-15) wherever g 2^-15 is exact, g being a zero, an infinity, a NaN or at
// least 2^-111 in size. Not while the peak is reported, which is taken of the scaled values.
inline bool GainsTakeTheScale(const Accumulator& acc) {
  if (acc.report) return false;
  float g[4];
  _mm_storeu_ps(g, acc.g);
  for (float x : g)
    if (x != 0.0f && std::fabs(x) < 0x1p-111f) return false;
  return true;
}

// One run of the 16-bit layouts (1: stereo, 2: mono) eight frames a step while the eighth
// frame's pair lies inside [0, end). Returns the next output frame; `position` follows.
template <int Layout, bool Single, bool Folded = false>
HVN_WIDE unsigned PcmRun8(Accumulator& acc, const uint8_t* data, int64_t end, double& sharedPosition, double step,
                          unsigned i, unsigned frames) {
  constexpr size_t stride = Layout == 1 ? 4 : 2;
  // Folded: the 16-bit stereo frames' scaling by 2^-15 is taken into the gains (see
  // GainsTakeTheScale).
  const auto [g0, g1, g2, g3] = WideGains(Folded ? _mm_mul_ps(acc.g, _mm_set1_ps(1.0f / 32768.0f)) : acc.g);
  float* const out = acc.out;
  const bool report = acc.report;
  float peak = acc.peak;
  double position = sharedPosition;
  Positions8 p(step);
  // The samples are read once, in order, straight from guest memory: ask for them a few lines
  // ahead of the reads.
  constexpr size_t kAhead = 512;
  if (i + 8 <= frames && position < double(end)) {
    const uint8_t* from = data + size_t(position) * stride;
    for (size_t line = 0; line < kAhead; line += 64)
      _mm_prefetch(reinterpret_cast<const char*>(from + line), _MM_HINT_T0);
  }
  if (i + 8 <= frames) p.Take(position);
  while (i + 8 <= frames) {
    if (int64_t(p.whole[7]) + 1 >= end) break;
    const uint8_t* at[8];
    for (int n = 0; n < 8; ++n) at[n] = data + size_t(p.whole[n]) * stride;
    _mm_prefetch(reinterpret_cast<const char*>(at[7] + kAhead), _MM_HINT_T0);
    const __m256 t = p.fractions;
    const double next = p.next;
    if constexpr (Layout == 1) {
      // Each frame's K, J, M, L as four shorts, taken as whole numbers in floats, frames n and
      // n + 4 in the halves of one register; interpolated as they are and scaled after: each
      // step's result there is the scaled step's times 2^15 exactly (every value stays in
      // float's normal range), and the scaling is exact.
      const __m256 r0 = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Two64(at[0], at[4])));
      const __m256 r1 = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Two64(at[1], at[5])));
      const __m256 r2 = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Two64(at[2], at[6])));
      const __m256 r3 = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(Two64(at[3], at[7])));
      if (i + 16 <= frames) p.Take(next);  // the next step's positions, ahead of this one's sums
      const __m256 kj01 = _mm256_unpacklo_ps(r0, r1), kj23 = _mm256_unpacklo_ps(r2, r3);  // K0 K1 J0 J1 | 4, 5
      const __m256 ml01 = _mm256_unpackhi_ps(r0, r1), ml23 = _mm256_unpackhi_ps(r2, r3);  // M0 M1 L0 L1 | 4, 5
      const __m256 k = _mm256_shuffle_ps(kj01, kj23, _MM_SHUFFLE(1, 0, 1, 0));
      const __m256 j = _mm256_shuffle_ps(kj01, kj23, _MM_SHUFFLE(3, 2, 3, 2));
      const __m256 m = _mm256_shuffle_ps(ml01, ml23, _MM_SHUFFLE(1, 0, 1, 0));
      const __m256 l = _mm256_shuffle_ps(ml01, ml23, _MM_SHUFFLE(3, 2, 3, 2));
      if constexpr (Folded) {
        Sum8(out + 2 * size_t(i), Between(k, m, t), Between(j, l, t), g0, g1, g2, g3, false, peak);
      } else {
        const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
        Sum8(out + 2 * size_t(i), _mm256_mul_ps(Between(k, m, t), scale), _mm256_mul_ps(Between(j, l, t), scale),
             g0, g1, g2, g3, report, peak);
      }
    } else {
      // Each frame's K and M as two shorts in one 32-bit word.
      int32_t w[8];
      for (int n = 0; n < 8; ++n) std::memcpy(&w[n], at[n], 4);
      const __m256i v = _mm256_setr_epi32(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
      if (i + 16 <= frames) p.Take(next);
      const __m256 s0 = Between(LowShorts(v), HighShorts(v), t);
      Sum8<Single>(out + 2 * size_t(i), s0, s0, g0, g1, g2, g3, report, peak);
    }
    position = next;
    i += 8;
  }
  acc.peak = peak;
  sharedPosition = position;
  return i;
}

// Eight frames of decoded ADPCM values at `at` (Kept 2: K, J, M, L as four floats at each;
// 1: K and M as two, which are then J and L too), lane n for frame n.
template <uint32_t Kept>
HVN_WIDE inline void AdpcmLoad(const float* const (&at)[8], __m256& k, __m256& j, __m256& m, __m256& l) {
  if constexpr (Kept == 2) {
    const __m256 r0 = _mm256_setr_m128(_mm_loadu_ps(at[0]), _mm_loadu_ps(at[4]));
    const __m256 r1 = _mm256_setr_m128(_mm_loadu_ps(at[1]), _mm_loadu_ps(at[5]));
    const __m256 r2 = _mm256_setr_m128(_mm_loadu_ps(at[2]), _mm_loadu_ps(at[6]));
    const __m256 r3 = _mm256_setr_m128(_mm_loadu_ps(at[3]), _mm_loadu_ps(at[7]));
    const __m256 kj01 = _mm256_unpacklo_ps(r0, r1), kj23 = _mm256_unpacklo_ps(r2, r3);  // K0 K1 J0 J1 | 4, 5
    const __m256 ml01 = _mm256_unpackhi_ps(r0, r1), ml23 = _mm256_unpackhi_ps(r2, r3);  // M0 M1 L0 L1 | 4, 5
    k = _mm256_shuffle_ps(kj01, kj23, _MM_SHUFFLE(1, 0, 1, 0));
    j = _mm256_shuffle_ps(kj01, kj23, _MM_SHUFFLE(3, 2, 3, 2));
    m = _mm256_shuffle_ps(ml01, ml23, _MM_SHUFFLE(1, 0, 1, 0));
    l = _mm256_shuffle_ps(ml01, ml23, _MM_SHUFFLE(3, 2, 3, 2));
  } else {
    const __m256 r0 = _mm256_castsi256_ps(_mm256_setr_m128i(Two64(at[0], at[1]), Two64(at[4], at[5])));
    const __m256 r1 = _mm256_castsi256_ps(_mm256_setr_m128i(Two64(at[2], at[3]), Two64(at[6], at[7])));
    k = _mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0));  // K0 K1 K2 K3 | 4..7
    m = _mm256_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1));
    j = k;
    l = m;
  }
}

// One step of eight whose frames past the block's last are left out: they read the first's
// samples, and their lanes (clear in `mask`) add zeros, which change nothing since the output
// never holds -0.
template <uint32_t Kept>
HVN_WIDE inline void AdpcmLastGroup(const float* const (&at)[8], __m256 t, float* o, __m256 g0, __m256 g1, __m256 g2,
                                    __m256 g3, __m256 mask, bool report, float& peak) {
  __m256 k, j, m, l;
  AdpcmLoad<Kept>(at, k, j, m, l);
  const __m256 s0 = _mm256_and_ps(Between(k, m, t), mask);
  const __m256 s1 = Kept == 2 ? _mm256_and_ps(Between(j, l, t), mask) : s0;
  Sum8(o, s0, s1, g0, g1, g2, g3, report, peak);
}

// A run as PcmRun8's for decoded ADPCM values while the frames' pairs lie inside the block
// and below `limit`; the last frames of a block (fewer than eight) take one step with the
// lanes of the frames past them left out, where eight output frames remain.
template <uint32_t Kept, bool Single>
HVN_WIDE unsigned AdpcmRun8(Accumulator& acc, const float* values, int64_t limit, double& sharedPosition,
                            double step, unsigned i, unsigned frames) {
  const auto [g0, g1, g2, g3] = WideGains(acc.g);
  float* const out = acc.out;
  const bool report = acc.report;
  float peak = acc.peak;
  double position = sharedPosition;
  Positions8 p(step);
  if (i + 8 <= frames) p.Take(position);
  while (i + 8 <= frames) {
    const float* at[8];
    if (int64_t(p.whole[7]) < limit) [[likely]] {
      for (int n = 0; n < 8; ++n) at[n] = values + size_t(p.whole[n]) * Kept;
      const __m256 t = p.fractions;
      const double next = p.next;
      __m256 k, j, m, l;
      AdpcmLoad<Kept>(at, k, j, m, l);
      if (i + 16 <= frames) p.Take(next);  // the next step's positions, ahead of this one's sums
      const __m256 s0 = Between(k, m, t);
      Sum8<Single>(out + 2 * size_t(i), s0, Kept == 2 ? Between(j, l, t) : s0, g0, g1, g2, g3, report, peak);
      position = next;
      i += 8;
      continue;
    }
    // The positions grow: the frames to mix are the first `count`. The rest read the first's
    // samples, which lie inside the block, and add zeros to output frames that are there.
    unsigned count = 0;
    while (count < 8 && int64_t(p.whole[count]) < limit) ++count;
    if (count == 0) break;
    for (unsigned n = 0; n < 8; ++n) at[n] = values + size_t(p.whole[n < count ? n : 0]) * Kept;
    const __m256 mask = _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    AdpcmLastGroup<Kept>(at, p.fractions, out + 2 * size_t(i), g0, g1, g2, g3, mask, report, peak);
    double f[8];
    _mm256_storeu_pd(&f[0], p.a);
    _mm256_storeu_pd(&f[4], p.b);
    position = f[count];  // the first frame left out's
    i += count;
    break;
  }
  acc.peak = peak;
  sharedPosition = position;
  return i;
}

#undef HVN_WIDE

// Mixes output frames from frame i on while the position's frame and the one after it lie
// inside the region [0, end) of the data at base and, for ADPCM, inside one block: the
// reads then need no end, block or bounds checks of their own. Gives the values the
// frame-by-frame path gives, and leaves the decode cache as its reads would. Returns the
// next output frame; the caller takes the frames at the edges one at a time.
template <Format F>
unsigned MixRun(Reader<F>& r, Accumulator& sharedAcc, uint32_t base, int64_t end,
                double& sharedPosition, double step, unsigned i, unsigned frames, bool inside) {
  if (!inside && F != Format::Adpcm) return i;
  // Local copies: stores into the output may alias anything reached through a reference.
  Accumulator acc = sharedAcc;
  double position = sharedPosition;
  const bool wide = WideLanes();
  if constexpr (F == Format::Adpcm) {
    // Kept 2 and 1: the frame's and the next one's values in one load; 0: any other count,
    // from the samples.
    auto loop = [&]<uint32_t Kept>() {
      const uint32_t kept = Kept ? Kept : r.kept, second = r.second;
      while (i < frames) {
        double f = position;
        int64_t whole = int64_t(f);
        int64_t first = whole / kAdpcmBlockFrames * kAdpcmBlockFrames;
        // Kept 2 and 1: where the next block starts inside the region, the block's last frame
        // is read with the next one's first too, from the decoded block's spare frame.
        const bool joined = (Kept == 2 || Kept == 1) && first + kAdpcmBlockFrames < end;
        int64_t limit =
            joined ? first + kAdpcmBlockFrames : std::min<int64_t>(first + kAdpcmBlockFrames - 1, end - 1);
        if (whole >= limit) break;
        r.Select(base, uint32_t(whole));
        if (joined) r.PlaceNextHeader(base, uint32_t(first));
        [[maybe_unused]] const int16_t* block = r.samples - first * kept;
        [[maybe_unused]] const float* values = r.values - first * kept;
        if constexpr (Kept == 2 || Kept == 1) {
          // Four frames a step while the fourth's pair lies inside the block (the positions
          // only grow, so the first three's do too) and below 2^31.
          const int64_t limit4 = std::min<int64_t>(limit, INT32_MAX);
          if (wide) {
            i = Kept == 1 && acc.Single() ? AdpcmRun8<Kept, true>(acc, values, limit4, position, step, i, frames)
                                          : AdpcmRun8<Kept, false>(acc, values, limit4, position, step, i, frames);
            if (i == frames) return;
            f = position;
            whole = int64_t(f);
            if (whole >= limit) continue;
          }
          for (;;) {
            double fs[4] = {f, 0, 0, 0};
            for (int n = 1; n < 4; ++n) fs[n] = fs[n - 1] + step;
            const int64_t last = int64_t(fs[3]);
            if (i + 4 > frames || last >= limit4) break;
            const float* at[4] = {values + whole * kept, values + int64_t(fs[1]) * kept,
                                  values + int64_t(fs[2]) * kept, values + last * kept};
            if constexpr (Kept == 2) {
              __m128 k, j, m, l;
              StereoValues4(at[0], at[1], at[2], at[3], k, j, m, l);
              acc.Add4(i, fs, k, j, m, l);
            } else {
              __m128 k, m;
              MonoValues4(at[0], at[1], at[2], at[3], k, m);
              acc.Add4(i, fs, k, m);
            }
            position = fs[3] + step;
            i += 4;
            if (i == frames) return;
            f = position;
            whole = int64_t(f);
            if (whole >= limit) break;
          }
          if (whole >= limit) continue;
        }
        do {
          __m128 s;
          if constexpr (Kept == 2) {
            s = _mm_loadu_ps(values + whole * 2);
          } else if constexpr (Kept == 1) {
            s = TwoValues(values + whole);
            s = _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 0, 0));
          } else {
            const int16_t* at = block + whole * kept;
            s = FromShorts(at[0], at[second], at[kept], at[kept + second]);
          }
          acc.Add(i, f, whole, s);
          position = f + step;
          if (++i == frames) return;
          f = position;
          whole = int64_t(f);
        } while (whole < limit);
      }
    };
    if (r.kept == 2)
      loop.template operator()<2>();
    else if (r.kept == 1)
      loop.template operator()<1>();
    else
      loop.template operator()<0>();
  } else {
    const uint8_t* data = memory::Host(base);
    const size_t stride = r.blockAlign;
    const size_t second = r.second * (F == Format::Pcm16 ? 2 : 1);
    auto sample = [](const uint8_t* p) {
      if constexpr (F == Format::Pcm16) {
        int16_t v;
        std::memcpy(&v, p, 2);
        return float(v) / 32768.0f;
      } else {
        return float(int32_t(*p) - 128) / 128.0f;
      }
    };
    // Layout 1: stereo 16-bit, 2: mono 16-bit (both read their two frames with one load;
    // a mono load takes four samples, two beyond the pair, which `inside` allows for);
    // 0: any other.
    auto loop = [&]<int Layout>() {
      if constexpr (Layout == 1 || Layout == 2) {
        // Four frames a step while the fourth's pair lies inside (the positions only grow; a
        // region of frames of 2 or 4 bytes ends below 2^31); eight at a time first in wide lanes.
        if (wide) {
          if (Layout == 2 && acc.Single())
            i = PcmRun8<Layout, true>(acc, data, end, position, step, i, frames);
          else if (Layout == 1 && GainsTakeTheScale(acc))
            i = PcmRun8<Layout, false, true>(acc, data, end, position, step, i, frames);
          else
            i = PcmRun8<Layout, false>(acc, data, end, position, step, i, frames);
        }
        while (i + 4 <= frames) {
          double fs[4] = {position, 0, 0, 0};
          for (int n = 1; n < 4; ++n) fs[n] = fs[n - 1] + step;
          const int64_t last = int64_t(fs[3]);
          if (last + 1 >= end) break;
          const int64_t ws[4] = {int64_t(fs[0]), int64_t(fs[1]), int64_t(fs[2]), last};
          const uint8_t* at[4] = {data + size_t(ws[0]) * stride, data + size_t(ws[1]) * stride,
                                  data + size_t(ws[2]) * stride, data + size_t(ws[3]) * stride};
          if constexpr (Layout == 1) {
            __m128 k, j, m, l;
            Stereo4(at[0], at[1], at[2], at[3], k, j, m, l);
            acc.Add4(i, fs, k, j, m, l);
          } else {
            __m128 k, m;
            Mono4(at[0], at[1], at[2], at[3], k, m);
            acc.Add4(i, fs, k, m);
          }
          position = fs[3] + step;
          i += 4;
        }
      }
      while (i < frames) {
        double f = position;
        int64_t whole = int64_t(f);
        if (whole + 1 >= end) break;
        const uint8_t* at = data + size_t(whole) * stride;
        if constexpr (Layout == 1) {
          acc.Add(i, f, whole, FromShorts(at));
        } else if constexpr (Layout == 2) {
          __m128 s = FromShorts(at);
          acc.Add(i, f, whole, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 0, 0)));
        } else {
          acc.Add(i, f, whole, sample(at), sample(at + second), sample(at + stride),
                  sample(at + stride + second));
        }
        position = f + step;
        ++i;
      }
    };
    if (F == Format::Pcm16 && stride == 4 && second == 2)
      loop.template operator()<1>();
    else if (F == Format::Pcm16 && stride == 2 && second == 0)
      loop.template operator()<2>();
    else
      loop.template operator()<0>();
  }
  sharedAcc.peak = acc.peak;
  sharedPosition = position;
  return i;
}

// Whether every byte the reads of frames 0..end of a PCM voice touch lies in guest memory.
bool PcmInside(uint32_t base, int64_t end, uint32_t blockAlign) {
  return memory::Fits(base, uint64_t(end + 1) * blockAlign + 4);
}

template <Format F>
void MixBuffer(Voice& v, Mixed& m) {
  Reader<F> reader(v);
  Accumulator acc(m);
  const uint32_t base = v.data + v.playStart;
  const bool looping = v.looping;
  const bool hasData = v.data != 0;
  const double step = m.step;
  int64_t restart = 0, end;
  if (looping) {
    restart = v.BytesToFrames(v.loopStart);
    end = v.BytesToFrames(v.loopStart + v.loopLength);
  } else {
    end = v.BytesToFrames(v.playLength);
  }
  const bool inside = PcmInside(base, end, reader.blockAlign);
  double position = v.position;
  for (unsigned i = 0; i < m.frames; ++i) {
    double f = position;
    int64_t whole = int64_t(f);
    if (whole >= end) [[unlikely]] {
      if (!looping || end <= restart) {
        v.playing = 0;
        position = 0.0;
        break;
      }
      f = double(restart) + std::fmod(f - double(restart), double(end - restart));
      position = f;
      whole = int64_t(f);
    }
    if (!hasData) [[unlikely]]
      break;
    if (unsigned next = MixRun(reader, acc, base, end, position, step, i, m.frames, inside); next > i) {
      i = next - 1;
      continue;
    }
    float k, j, mm, l;
    reader.Read(base, uint32_t(whole), k, j);
    int64_t next = whole + 1;
    if (next >= end) [[unlikely]]
      next = looping ? restart : whole;
    reader.ReadNext(base, uint32_t(next), mm, l);
    acc.Add(i, f, whole, k, j, mm, l);
    position = f + step;
  }
  v.position = position;
  m.peak = acc.peak;
}

// Frames of a packet, counting only the bytes that lie inside guest memory.
uint32_t PacketFrames(const Voice& v, const Packet& p) {
  return v.BytesToFrames(ClipToGuest(p.buffer, p.size));
}

template <Format F>
void MixStream(Voice& v, Mixed& m) {
  Reader<F> reader(v);
  Accumulator acc(m);
  const double step = m.step;
  double position = v.position;
  uint32_t front = 0, n = 0;
  bool fresh = false;  // front, n and inside describe the queue's front packet
  bool inside = false;
  for (unsigned i = 0; i < m.frames; ++i) {
    int64_t whole;
    for (;;) {
      if (v.packets.empty()) {
        position = 0.0;
        if (v.discontinuity) {
          // Played out after the end of data was announced: idle again.
          v.held = v.paused = v.started = v.discontinuity = 0;
        }
        v.position = position;
        m.peak = acc.peak;
        return;
      }
      if (!fresh) {
        front = v.packets.front().buffer;
        n = PacketFrames(v, v.packets.front());
        inside = PcmInside(front, n, reader.blockAlign);
        fresh = true;
      }
      whole = int64_t(position);
      if (whole < int64_t(n)) break;
      Packet done = v.packets.front();
      v.packets.pop_front();
      fresh = false;
      CompletePacket(v, done, 0);
      position -= double(n);
    }
    if (unsigned next = MixRun(reader, acc, front, n, position, step, i, m.frames, inside); next > i) {
      i = next - 1;
      continue;
    }
    const double f = position;
    float k, j, mm, l;
    reader.Read(front, uint32_t(whole), k, j);
    if (whole + 1 < int64_t(n)) [[likely]] {
      reader.ReadNext(front, uint32_t(whole + 1), mm, l);
    } else if (v.packets.size() >= 2) {
      reader.ReadNext(v.packets[1].buffer, 0, mm, l);
    } else {
      mm = k;
      l = j;
    }
    acc.Add(i, f, whole, k, j, mm, l);
    position = f + step;
  }
  v.position = position;
  m.peak = acc.peak;
}

void MixVoice(Voice& v, Mixed& m) {
  switch (FormatOf(v)) {
    case Format::Pcm8:
      v.isStream ? MixStream<Format::Pcm8>(v, m) : MixBuffer<Format::Pcm8>(v, m);
      break;
    case Format::Pcm16:
      v.isStream ? MixStream<Format::Pcm16>(v, m) : MixBuffer<Format::Pcm16>(v, m);
      break;
    case Format::Adpcm:
      v.isStream ? MixStream<Format::Adpcm>(v, m) : MixBuffer<Format::Adpcm>(v, m);
      break;
  }
}

void WriteStreamLines(const Voice& v) {
  log::Print(log::kInfo,
             "HVN audio stream %08X fmt %X ch %u rate %u freq %u packets %u submitted %llu "
             "completed %llu paused %u sync %u volume %.4f headroom %.4f",
             v.object, v.formatTag, v.channels, v.sampleRate, v.frequency, unsigned(v.packets.size()),
             static_cast<unsigned long long>(v.submitted),
             static_cast<unsigned long long>(v.completed), v.paused, v.held,
             double(v.volumeGain), double(v.headroomGain));
  for (uint32_t channel = 0; channel < 3; ++channel) {
    uint32_t record = kMusicChannels + kMusicChannelSize * channel;
    if (memory::Load32(record + 64) != v.object) continue;
    uint32_t states[4] = {};
    for (uint32_t slot = 0; slot < 16; ++slot) {
      uint8_t state = memory::Load8(record + 100 + 20 * slot + 4);
      ++states[std::min<uint32_t>(state, 3)];
    }
    log::Print(log::kInfo,
               "HVN music engine channel %u enabled %u remaining %u end %u cues %u slots "
               "%u/%u/%u/%u",
               channel, memory::Load8(record), memory::Load32(record + 24),
               memory::Load32(record + 28), memory::Load32(record + 836), states[0], states[1],
               states[2], states[3]);
  }
}

}  // namespace

bool SetWideMixForTesting(bool wide) {
  if (wide && !WideLanesAvailable()) return false;
  SetWideLanes(wide);
  return true;
}

float ReadSample(Voice& voice, uint32_t address, uint32_t frame, uint32_t channel) {
  if (channel >= voice.channels) channel = voice.channels - 1u;
  if (voice.IsAdpcm()) {
    uint32_t block = address + (frame / kAdpcmBlockFrames) * kAdpcmBlockBytes * voice.channels;
    if (int64_t(block) != voice.decodedBlockKey) LoadAdpcmBlock(voice, block);
    // Only the first eight channels are kept; the mixer never asks beyond channel 1.
    uint32_t kept = AdpcmCachedChannels(voice.channels);
    if (channel >= kept) return 0.0f;
    return float(voice.DecodedSamples()[(frame % kAdpcmBlockFrames) * kept + channel]) / 32768.0f;
  }
  uint32_t offset = frame * uint32_t(voice.blockAlign);
  if (voice.bitsPerSample == 8) {
    uint32_t at = address + offset + channel;
    if (!memory::Fits(at, 1)) return 0.0f;
    return float(int32_t(memory::Load8(at)) - 128) / 128.0f;
  }
  uint32_t at = address + offset + 2 * channel;
  if (!memory::Fits(at, 2)) return 0.0f;
  return float(int16_t(memory::Load16(at))) / 32768.0f;
}

std::array<float, 4> VoiceGains(const Voice& v) {
  static constexpr uint8_t kDefaultBins[2] = {0, 1};
  const uint8_t* bins = v.binCount ? v.bins.data() : kDefaultBins;
  const uint32_t count = v.binCount ? v.binCount : 2;

  bool routed = false;
  for (uint32_t i = 0; i < count; ++i)
    if (bins[i] < 10 && bins[i] != 3) routed = true;

  const uint32_t channels = v.channels;
  const uint32_t stride = channels == 1 ? 1 : 2;
  const uint32_t per = (channels - 1) / 2 + 1;
  const uint32_t limit = count / per >= 3 ? count / per : 2;

  std::array<float, 4> g = {0.0f, 0.0f, 0.0f, 0.0f};
  auto pass = [&](uint32_t first, float& left, float& right) {
    for (uint32_t at = first; at < limit && at < count; at += stride) {
      uint32_t b = bins[at];
      float gain = BinGain(v, b);
      if (!routed) {
        left = std::max(left, gain);
        right = std::max(right, gain);
      } else if (b < 10 && b != 3) {
        if (b == 2) {
          left = std::max(left, gain);
          right = std::max(right, gain);
        } else if (b % 2 == 0) {
          left = std::max(left, gain);
        } else {
          right = std::max(right, gain);
        }
      }
    }
  };
  pass(0, g[0], g[1]);
  if (channels >= 2 && count >= 2) pass(1, g[2], g[3]);
  return g;
}

void Apply3D(const Voice& v, const Listener& listener, std::array<float, 4>& g) {
  float x = v.sourceX, y = v.sourceY, z = v.sourceZ;
  if (v.mode3D == 0) {
    x -= listener.x;
    y -= listener.y;
    z -= listener.z;
  }
  float d = std::sqrt(x * x + y * y + z * z);
  float a = 1.0f;
  if (d > v.minDistance) {
    const size_t n = v.distanceCurve.size();
    if (n == 0) {
      a = v.minDistance / std::min(v.maxDistance, d);
    } else if (v.maxDistance > v.minDistance) {
      float u = (std::min(v.maxDistance, d) - v.minDistance) / (v.maxDistance - v.minDistance) *
                float(n);
      size_t k = std::min(size_t(u), n - 1);
      float previous = k == 0 ? 1.0f : v.distanceCurve[k - 1];
      a = previous + (v.distanceCurve[k] - previous) * (u - float(k));
    }
  }
  float p;
  if (v.mode3D == 0) {
    const Listener& l = listener;
    float cx = l.topY * l.frontZ - l.topZ * l.frontY;
    float cy = l.topZ * l.frontX - l.topX * l.frontZ;
    float cz = l.topX * l.frontY - l.topY * l.frontX;
    p = x * cx + y * cy + z * cz;
  } else {
    p = x;
  }
  float pan = d > kPanDistance ? p / d : 0.0f;
  float left = a * std::min(1.0f, 1.0f - pan);
  float right = a * std::min(1.0f, 1.0f + pan);
  g[0] *= left;
  g[2] *= left;
  g[1] *= right;
  g[3] *= right;
}

void Mix(float* out, unsigned frames) {
  std::fill(out, out + 2 * size_t(frames), 0.0f);
  std::lock_guard lock(SoundMutex());

  bool report = false;
  if (TraceEnabled()) {
    auto now = std::chrono::steady_clock::now();
    auto& next = NextReportTime();
    if (!next || now >= *next) {
      report = true;
      next = now + kReportPeriod;
    }
  }
  uint32_t buffers = 0, playing = 0, paused = 0, held = 0;
  float effectsPeak = 0.0f;
  MixObserver* const observer = MixObserverSlot();

  for (auto& [object, v] : Voices()) {
    if (report) {
      if (v.isStream) {
        WriteStreamLines(v);
      } else {
        ++buffers;
        playing += v.playing;
        paused += v.paused;
        held += v.held;
      }
    }
    if (v.paused || v.held) continue;
    if (!v.isStream && v.playing != 1) continue;

    Mixed m{out, frames, VoiceGains(v), 0.0, report};
    if (v.is3D && v.mode3D != 2) Apply3D(v, ListenerState(), m.g);
    m.step = double(v.frequency ? v.frequency : v.sampleRate) / double(kOutputRate);
    const double from = v.position;
    MixVoice(v, m);
    if (observer) [[unlikely]]
      observer->VoiceMixed({v.object, v.isStream ? 0 : v.data, from, v.position, !v.isStream && v.playing == 1, m.g,
                            m.step});

    if (report) {
      if (v.isStream) {
        log::Print(log::kInfo, "HVN audio signal %08X peak %.6f gains %.6f %.6f %.6f %.6f bins %u",
                   v.object, double(m.peak), double(m.g[0]), double(m.g[1]), double(m.g[2]),
                   double(m.g[3]), v.binCount);
      } else {
        float loudest = std::max({m.g[0], m.g[1], m.g[2], m.g[3]});
        effectsPeak = std::max(effectsPeak, loudest * m.peak);
      }
    }
  }
  if (report)
    log::Print(log::kInfo, "HVN effects buffers %u playing %u paused %u sync %u peak %.6f", buffers,
               playing, paused, held, double(effectsPeak));

  for (size_t i = 0; i < 2 * size_t(frames); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  if (observer) [[unlikely]]
    observer->BlockMixed(out, frames);
  if (TraceEnabled()) {
    OutputSinceReport& output = OutputSinceLastReport();
    ++output.blocks;
    for (size_t i = 0; i < 2 * size_t(frames); ++i) output.peak = std::max(output.peak, std::fabs(out[i]));
    if (report) {
      log::Print(log::kInfo, "HVN audio output blocks %u peak %.6f", output.blocks, double(output.peak));
      output = OutputSinceReport{};
    }
  }
}

void SetMixObserverForTesting(MixObserver* observer) {
  std::lock_guard lock(SoundMutex());
  MixObserverSlot() = observer;
}

}  // namespace dsound
