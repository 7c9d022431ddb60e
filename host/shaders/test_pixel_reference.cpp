#include "host/shaders/test_pixel_reference.h"

#include <algorithm>
#include <cmath>

namespace gpu::testing {
namespace {

constexpr Vec4 kNeutral = {0, 0, 0, 1};
constexpr Vec4 kWhite = {1, 1, 1, 1};
// A value this near a threshold is taken to lie on it: the exact result of the maths, which
// double precision reproduces to about this much.
constexpr double kOnThreshold = 1e-9;
// Off the threshold, but nearer than this: a GPU's float rounding may decide either way.
constexpr double kNearThreshold = 1e-4;
// A coordinate nearer than this to a texel's edge (in texels), but not on it, may sample
// either texel: GPUs keep 8 bits of a texel's fraction.
constexpr double kTexelMargin = 1.0 / 256;

double Saturate(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double Lerp(double from, double to, double t) { return from + t * (to - from); }
Vec4 Replicate(double v) { return {v, v, v, v}; }

bool IsDotMode(uint32_t mode) { return (mode >= 9 && mode <= 14) || mode == 17; }

// One pixel through the pipeline the key describes.
class Pipeline {
 public:
  Pipeline(const PixelShaderKey& key, const PixelInputs& in) : key_(key), in_(in) {}

  ReferencePixel Run() {
    for (int n = 0; n < 4; ++n) coordinate_[n] = in_.coordinates[n];
    const bool back = key_.two_sided != 0 && !in_.front;
    v0_ = back ? in_.back_diffuse : in_.diffuse;
    v1_ = back ? in_.back_specular : in_.specular;
    if (!in_.specular_enable) v1_ = kNeutral;
    fog_ = {in_.fog_color[0], in_.fog_color[1], in_.fog_color[2], Saturate(in_.fog_factor)};

    Vec4 out = key_.programmable == 0 ? FixedFunction() : Combiners();

    AlphaTest(out[3]);
    for (int c = 0; c < 3; ++c) out[c] = Saturate(out[c]);
    for (double v : out)
      if (!std::isfinite(v)) Uncertain("a colour that is not a number");
    result_.color = out;
    return result_;
  }

 private:
  void Uncertain(const std::string& what) {
    if (result_.uncertain.empty()) result_.uncertain = what;
  }

  // v >= threshold, where v lying on the threshold counts as reaching it.
  bool AtLeast(double v, double threshold, const char* what) {
    double d = v - threshold;
    if (std::fabs(d) < kOnThreshold) return true;
    if (std::fabs(d) < kNearThreshold || !std::isfinite(d)) Uncertain(what);
    return d > 0;
  }

  // Whether a value is zero, where the maths makes it exactly zero.
  bool IsZero(double v, const char* what) {
    if (std::fabs(v) < kOnThreshold) return true;
    if (std::fabs(v) < kNearThreshold) Uncertain(what);
    return false;
  }

  // ---- Textures.

  // Stage n's texture at a coordinate (texel units for a linear texture, else 0..1), after
  // the stage's divisor and offset: the nearest texel, coordinates wrapped.
  Vec4 Texel(int n, double x, double y) {
    const ReferenceStage& stage = in_.stages[n];
    const ReferenceTexture* t = stage.texture;
    if (t == nullptr || t->width == 0 || t->height == 0 || t->texels.size() < size_t(t->width) * t->height) {
      Uncertain("a stage that samples without texels");
      return kNeutral;
    }
    if (key_.textures[n].linear) x /= stage.texsize[0], y /= stage.texsize[1];
    x += stage.texsize[2], y += stage.texsize[3];
    auto index = [&](double coordinate, uint32_t size) {
      double at = coordinate * size;
      if (!std::isfinite(at) || std::fabs(at) > 1e6) {
        Uncertain("a texture coordinate out of a float's reach");
        return 0u;
      }
      double whole = std::floor(at), part = at - whole;
      double edge = std::round(at);
      if (std::fabs(at - edge) < kOnThreshold)
        whole = edge;  // on the edge: the texel after it
      else if (part < kTexelMargin || part > 1 - kTexelMargin)
        Uncertain("a coordinate near a texel's edge");
      double wrapped = std::fmod(whole, double(size));
      if (wrapped < 0) wrapped += size;
      return uint32_t(wrapped);
    };
    uint32_t ix = index(x, t->width), iy = index(y, t->height);
    return ColorFromArgb(t->texels[size_t(iy) * t->width + ix]);
  }

  // A read with two or three coordinates on the combiner path: a two-dimensional texture
  // takes the first two; a stage with none reads the neutral value.
  Vec4 Sample(int n, double x, double y) {
    return key_.textures[n].kind == kTexture2D ? Texel(n, x, y) : kNeutral;
  }

  // ---- Fixed-function stages.

  Vec4 Argument(uint32_t code, int n) const {
    Vec4 x;
    switch (code & 15) {
      case 0: x = v0_; break;
      case 2: x = t_[n]; break;
      case 3: x = in_.texture_factor; break;
      case 4: x = v1_; break;
      case 5: x = tmp_; break;
      default: x = cur_; break;  // the current register, and what has no other meaning
    }
    if (code & 0x20) x = Replicate(x[3]);
    if (code & 0x10)
      for (double& v : x) v = 1 - v;
    return x;
  }

  // Component c (0..2 colour, 3 alpha) of an operation over arguments 1, 2 and 0.
  double Operation(uint32_t op, const Vec4& a1, const Vec4& a2, const Vec4& a0, int c, int n) const {
    const bool alpha = c == 3;
    const double x1 = a1[c], x2 = a2[c], x0 = a0[c];
    const double alpha1 = a1[3];  // argument 1's alpha, with its modifiers
    switch (op) {
      case 2: return x1;
      case 3: return x2;
      case 4: return x1 * x2;
      case 5: return x1 * x2 * 2;
      case 6: return x1 * x2 * 4;
      case 7: return x1 + x2;
      case 8: return x1 + x2 - 0.5;
      case 9: return (x1 + x2 - 0.5) * 2;
      case 10: return x1 - x2;
      case 11: return x1 + x2 * (1 - x1);
      case 12: return Lerp(x2, x1, v0_[3]);
      case 13: return Lerp(x2, x1, cur_[3]);
      case 14: return Lerp(x2, x1, t_[n][3]);
      case 15: return Lerp(x2, x1, in_.texture_factor[3]);
      case 16: return x1 + x2 * (1 - t_[n][3]);
      case 18: return alpha ? x1 : x1 + x2 * alpha1;
      case 19: return alpha ? x1 : x1 * x2 + alpha1;
      case 20: return alpha ? x1 : x1 + x2 * (1 - alpha1);
      case 21: return alpha ? x1 : (1 - x1) * x2 + alpha1;
      case 22: {
        // Colour: the dot product of the two arguments expanded to -1..1, one value for all
        // three components. Alpha (the generator's choice): the product of the two.
        if (alpha) return ((x1 - 0.5) * 2) * ((x2 - 0.5) * 2);
        double dot = 0;
        for (int k = 0; k < 3; ++k) dot += ((a1[k] - 0.5) * 2) * ((a2[k] - 0.5) * 2);
        return Saturate(dot);
      }
      case 23: return x0 + x1 * x2;
      case 24: return Lerp(x2, x1, x0);
      default: return cur_[c];  // disable, premodulate, bump mapping and unknown codes
    }
  }

  Vec4 FixedFunction() {
    cur_ = v0_;
    tmp_ = {};
    for (int n = 0; n < 4; ++n) {
      const StageRecord& stage = key_.stages[n];
      if (stage.color_op < 2) break;
      const StageTextureRecord& texture = key_.textures[n];
      if (texture.kind == kTexture2D) {
        Vec4 tc = coordinate_[n];
        double x = tc[0], y = tc[1];
        if ((key_.projective >> n) & 1) x /= tc[3], y /= tc[3];
        t_[n] = Texel(n, x, y);
      } else {
        t_[n] = kWhite;
      }
      if ((key_.alpha_kill >> n) & 1 && IsZero(t_[n][3], "alpha kill of a texel near zero")) result_.discarded = true;

      Vec4 c1 = Argument(stage.color_arg1, n), c2 = Argument(stage.color_arg2, n), c0 = Argument(stage.color_arg0, n);
      Vec4 a1 = Argument(stage.alpha_arg1, n), a2 = Argument(stage.alpha_arg2, n), a0 = Argument(stage.alpha_arg0, n);
      Vec4 value;
      for (int c = 0; c < 3; ++c) value[c] = Saturate(Operation(stage.color_op, c1, c2, c0, c, n));
      value[3] = Saturate(stage.alpha_op < 2 ? cur_[3] : Operation(stage.alpha_op, a1, a2, a0, 3, n));
      (stage.result_arg == 5 ? tmp_ : cur_) = value;
    }
    for (int c = 0; c < 3; ++c) cur_[c] = Saturate(cur_[c] + v1_[c]);
    return {Lerp(fog_[0], cur_[0], fog_[3]), Lerp(fog_[1], cur_[1], fog_[3]), Lerp(fog_[2], cur_[2], fog_[3]),
            cur_[3]};
  }

  // ---- Texture addressing modes.

  uint32_t Mode(int n) const { return (key_.texture_modes >> (5 * n)) & 31; }

  // Stage n's coordinates; outside stages 0..3 there are none (zero).
  Vec4 Coordinate(int n) const { return n >= 0 && n < 4 ? coordinate_[n] : Vec4{}; }

  // An earlier stage's result; a stage reading itself or a later one reads the neutral value.
  Vec4 Result(uint32_t stage, int n) const { return stage < uint32_t(n) ? t_[stage] : kNeutral; }

  // A byte's signed reading: b = 255 u, then (b - lo) / d below 128, (b - hi) / d from 128.
  double SignedByte(double u, double lo, double hi, double d) {
    double b = u * 255;
    return (b - (AtLeast(b, 128, "a byte on the sign boundary") ? hi : lo)) / d;
  }

  double MappedChannel(double u, uint32_t mapping) {
    switch (mapping) {
      case 1: return SignedByte(u, 128, 128, 127);
      case 2: return SignedByte(u, -0.5, 255.5, 127.5);
      case 3: return SignedByte(u, 0, 256, 127);
      default: return u;
    }
  }

  // The dot product of stage b's coordinates with a source's mapped colour.
  double DotLine(int b, uint32_t mapping, const Vec4& source) {
    Vec4 tc = Coordinate(b);
    double dot = 0;
    for (int k = 0; k < 3; ++k) dot += tc[k] * MappedChannel(source[k], mapping);
    return dot;
  }

  // The dot product stage k made, as stage n reads it: its own, or an earlier dot stage's;
  // any other reads 0.
  double Dp(int k, int n) const {
    bool defined = k == n || (k >= 0 && k < n && IsDotMode(Mode(k)));
    return defined ? dp_[k] : 0;
  }

  Vec4 TextureMode(int n) {
    const uint32_t mode = Mode(n);
    const Vec4 x = coordinate_[n];
    uint32_t source = 0;
    if (n == 2) source = (key_.input_texture >> 16) & 15;
    if (n == 3) source = (key_.input_texture >> 20) & 15;
    const uint32_t mapping = n == 0 ? 0 : (key_.dot_mapping >> (4 * (n - 1))) & 15;
    const Vec4 src = Result(source, n);
    switch (mode) {
      case 0: return kNeutral;
      case 1: return Sample(n, x[0] / x[3], x[1] / x[3]);
      case 2: return Sample(n, x[0] / x[3], x[1] / x[3]);
      case 3: return Sample(n, x[0], x[1]);
      case 4: return x;
      case 5:
        for (int c = 0; c < 4; ++c) {
          bool atLeastZero = AtLeast(x[c], 0, "a clip-plane coordinate near zero");
          bool discardWhenAtLeast = (key_.compare_mode >> (4 * n + c)) & 1;
          if (atLeastZero == discardWhenAtLeast) result_.discarded = true;
        }
        return {};
      case 6:
      case 7: {
        double du = SignedByte(src[2], 0, 256, 127), dv = SignedByte(src[1], 0, 256, 127);
        const Vec4& m = in_.stages[n].bumpmat;
        Vec4 t = Sample(n, x[0] + m[0] * du + m[2] * dv, x[1] + m[1] * du + m[3] * dv);
        if (mode == 7) {
          const Vec4& lum = in_.stages[n].bumplum;
          double scale = lum[0] * src[0] + lum[1];
          for (double& v : t) v *= scale;
        }
        return t;
      }
      case 9:
        dp_[n] = DotLine(n, mapping, src);
        return Sample(n, Dp(n - 1, n), Dp(n, n));
      case 10:
      case 17:
        dp_[n] = DotLine(n, mapping, src);
        return {};
      case 11: {
        dp_[n] = DotLine(n, mapping, src);
        // The second product reads the next stage's coordinates, with stage 3's source and
        // mapping; its third component is not read by a two-dimensional texture.
        (void)DotLine(n + 1, (key_.dot_mapping >> 8) & 15, Result((key_.input_texture >> 20) & 15, n));
        return Sample(n, Dp(n - 1, n), Dp(n, n));
      }
      case 12: {
        dp_[n] = DotLine(n, mapping, src);
        double normal[3] = {Dp(n - 2, n), Dp(n - 1, n), Dp(n, n)};
        double eye[3] = {Coordinate(n - 2)[3], Coordinate(n - 1)[3], Coordinate(n)[3]};
        double ne = 0, nn = 0;
        for (int k = 0; k < 3; ++k) ne += normal[k] * eye[k], nn += normal[k] * normal[k];
        double reflected[3];
        for (int k = 0; k < 3; ++k) reflected[k] = 2 * normal[k] * ne / nn - eye[k];
        return Sample(n, reflected[0], reflected[1]);
      }
      case 13:
      case 14:
        dp_[n] = DotLine(n, mapping, src);
        return Sample(n, Dp(n - 2, n), Dp(n - 1, n));
      case 15: return Sample(n, src[3], src[0]);
      case 16: return Sample(n, src[1], src[2]);
      default: return {};  // 8 and 18 up
    }
  }

  // ---- Register combiners.

  struct Registers {
    Vec4 v0, v1, t[4], r0, r1;
    Vec4* Writable(uint32_t code) {
      switch (code) {
        case 4: return &v0;
        case 5: return &v1;
        case 8: case 9: case 10: case 11: return &t[code - 8];
        case 12: return &r0;
        case 13: return &r1;
        default: return nullptr;
      }
    }
  };

  // What register code reg reads in general stage `stage` (8: the final combiner).
  Vec4 Read(const Registers& r, uint32_t reg, int stage) const {
    const bool final = stage == 8;
    switch (reg) {
      case 1: return in_.combiner_constants[final ? 16 : (key_.combiner_count & 0x1000) ? 2 * stage : 0];
      case 2: return in_.combiner_constants[final ? 17 : (key_.combiner_count & 0x10000) ? 2 * stage + 1 : 1];
      case 3: return fog_;
      case 4: return r.v0;
      case 5: return r.v1;
      case 8: case 9: case 10: case 11: return r.t[reg - 8];
      case 12: return r.r0;
      case 13: return r.r1;
      case 14: {
        Vec4 sum{};
        for (int c = 0; c < 3; ++c) {
          double v1 = invert_v1_ ? 1 - r.v1[c] : r.v1[c];
          double r0 = invert_r0_ ? 1 - r.r0[c] : r.r0[c];
          sum[c] = clamp_sum_ ? Saturate(v1 + r0) : v1 + r0;
        }
        return sum;
      }
      case 15: return final_ef_;
      default: return {};  // zero, and the codes without a register
    }
  }

  // An input field's value: on the colour portion three channels (rgb or alpha replicated),
  // on the alpha portion one (alpha or blue) in component 0; then the input mapping.
  Vec4 Input(const Registers& r, uint32_t field, int stage, bool alphaPortion) const {
    const uint32_t reg = field & 15, mapping = (field >> 5) & 7;
    const bool alphaChannel = (field >> 4) & 1;
    Vec4 value = Read(r, reg, stage);
    Vec4 x{};
    if (alphaPortion)
      x[0] = alphaChannel ? value[3] : value[2];
    else
      for (int c = 0; c < 3; ++c) x[c] = alphaChannel ? value[3] : value[c];
    for (double& v : x) {
      switch (mapping) {
        case 0: v = std::max(v, 0.0); break;
        case 1: v = 1 - Saturate(v); break;
        case 2: v = 2 * std::max(v, 0.0) - 1; break;
        case 3: v = -2 * std::max(v, 0.0) + 1; break;
        case 4: v = std::max(v, 0.0) - 0.5; break;
        case 5: v = -std::max(v, 0.0) + 0.5; break;
        case 6: break;
        default: v = -v; break;
      }
    }
    return x;
  }

  static double OutputMapping(double v, uint32_t code) {
    switch (code) {
      case 8: return v - 0.5;
      case 16: return v * 2;
      case 24: return (v - 0.5) * 2;
      case 32: return v * 4;
      case 48: return v / 2;
      default: return v;
    }
  }

  struct Portion {
    Vec4 ab{}, cd{}, sum{};
  };

  // One portion of a general stage over the registers as they were before the stage.
  Portion GeneralPortion(const Registers& r, uint32_t inputs, uint32_t outputs, int stage, bool alphaPortion) {
    const int channels = alphaPortion ? 1 : 3;
    Vec4 a = Input(r, inputs >> 24 & 0xFF, stage, alphaPortion), b = Input(r, inputs >> 16 & 0xFF, stage, alphaPortion);
    Vec4 c = Input(r, inputs >> 8 & 0xFF, stage, alphaPortion), d = Input(r, inputs & 0xFF, stage, alphaPortion);
    auto product = [&](const Vec4& x, const Vec4& y, bool dot) {
      Vec4 p{};
      double sum = 0;
      for (int k = 0; k < channels; ++k) sum += x[k] * y[k];
      for (int k = 0; k < channels; ++k) p[k] = dot ? sum : x[k] * y[k];
      return p;
    };
    const Vec4 ab = product(a, b, outputs & 0x2000), cd = product(c, d, outputs & 0x1000);
    const uint32_t mapping = (outputs >> 12) & 0x38;
    bool mux = outputs & 0x4000;
    bool pickCd = false;
    if (mux) {
      if (key_.combiner_count & 0x100) {
        pickCd = AtLeast(r.r0[3], 0.5, "the mux's r0.a near one half");
      } else {
        // The low bit of r0.a's byte (negative values convert to 0).
        double y = r.r0[3] * 255, nearest = std::round(y);
        double whole = std::fabs(y - nearest) < kOnThreshold ? nearest : std::floor(y);
        if (std::fabs(y - nearest) >= kOnThreshold && std::fabs(y - nearest) < kNearThreshold)
          Uncertain("the mux's r0.a byte near a whole number");
        uint32_t byte = whole <= 0 ? 0 : uint32_t(std::min(whole, 4294967295.0));
        pickCd = (byte & 1) == 1;
      }
    }
    Portion p;
    for (int k = 0; k < channels; ++k) {
      p.ab[k] = std::clamp(OutputMapping(ab[k], mapping), -1.0, 1.0);
      p.cd[k] = std::clamp(OutputMapping(cd[k], mapping), -1.0, 1.0);
      double sum = mux ? (pickCd ? cd[k] : ab[k]) : ab[k] + cd[k];
      p.sum[k] = std::clamp(OutputMapping(sum, mapping), -1.0, 1.0);
    }
    return p;
  }

  static void WriteColour(Registers& r, uint32_t code, const Vec4& v, bool blueToAlpha) {
    if (Vec4* to = r.Writable(code)) {
      for (int c = 0; c < 3; ++c) (*to)[c] = v[c];
      if (blueToAlpha) (*to)[3] = v[2];
    }
  }
  static void WriteAlpha(Registers& r, uint32_t code, double v) {
    if (Vec4* to = r.Writable(code)) (*to)[3] = v;
  }

  Vec4 Combiners() {
    for (int n = 0; n < 4; ++n) t_[n] = TextureMode(n);
    for (int n = 0; n < 4; ++n) {
      uint32_t m = Mode(n);
      bool readsTexture = !(m == 0 || m == 4 || m == 5 || m == 10 || m == 17);
      if (readsTexture && ((key_.alpha_kill >> n) & 1) && IsZero(t_[n][3], "alpha kill of a value near zero"))
        result_.discarded = true;
    }
    Registers r;
    r.v0 = v0_, r.v1 = v1_;
    for (int n = 0; n < 4; ++n) r.t[n] = t_[n];
    r.r0 = {0, 0, 0, Mode(0) != 0 ? t_[0][3] : 1};
    r.r1 = {};

    const uint32_t count = std::min<uint32_t>(key_.combiner_count & 0xFF, 8);
    for (uint32_t s = 0; s < count; ++s) {
      const Registers before = r;
      const uint32_t rgbOut = key_.rgb_outputs[s], alphaOut = key_.alpha_outputs[s];
      Portion rgb = GeneralPortion(before, key_.rgb_inputs[s], rgbOut, int(s), false);
      Portion alpha = GeneralPortion(before, key_.alpha_inputs[s], alphaOut, int(s), true);
      WriteColour(r, (rgbOut >> 4) & 15, rgb.ab, rgbOut & 0x80000);
      WriteColour(r, rgbOut & 15, rgb.cd, rgbOut & 0x40000);
      WriteColour(r, (rgbOut >> 8) & 15, rgb.sum, false);
      WriteAlpha(r, (alphaOut >> 4) & 15, alpha.ab[0]);
      WriteAlpha(r, alphaOut & 15, alpha.cd[0]);
      WriteAlpha(r, (alphaOut >> 8) & 15, alpha.sum[0]);
    }

    const uint32_t abcd = key_.final_inputs_abcd, efg = key_.final_inputs_efg;
    if (abcd == 0 && efg == 0)
      return {Lerp(fog_[0], r.r0[0], fog_[3]), Lerp(fog_[1], r.r0[1], fog_[3]), Lerp(fog_[2], r.r0[2], fog_[3]),
              r.r0[3]};

    // The final combiner: its flags first, then E and F (which read no E times F yet), then
    // A, B, C, D and G. Colour: A B + (1 - A) C + D; alpha: G.
    clamp_sum_ = efg & 0x80, invert_v1_ = efg & 0x40, invert_r0_ = efg & 0x20;
    final_ef_ = {};
    Vec4 e = Input(r, efg >> 24 & 0xFF, 8, false), f = Input(r, efg >> 16 & 0xFF, 8, false);
    for (int c = 0; c < 3; ++c) final_ef_[c] = e[c] * f[c];
    Vec4 a = Input(r, abcd >> 24 & 0xFF, 8, false), b = Input(r, abcd >> 16 & 0xFF, 8, false);
    Vec4 c = Input(r, abcd >> 8 & 0xFF, 8, false), d = Input(r, abcd & 0xFF, 8, false);
    Vec4 g = Input(r, efg >> 8 & 0xFF, 8, true);
    Vec4 out;
    for (int k = 0; k < 3; ++k) out[k] = a[k] * b[k] + (1 - a[k]) * c[k] + d[k];
    out[3] = g[0];
    return out;
  }

  // ---- Alpha test.

  void AlphaTest(double alpha) {
    double y = alpha * 255;
    if (!std::isfinite(y)) {
      Uncertain("an alpha that is not a number");
      return;
    }
    // Rounded to the nearest whole number, halves to the even one.
    double below = std::floor(y), part = y - below;
    double v = part > 0.5 ? below + 1 : below;
    if (std::fabs(part - 0.5) < kOnThreshold)
      v = std::fmod(below, 2) == 0 ? below : below + 1;
    else if (std::fabs(part - 0.5) < kNearThreshold)
      Uncertain("the alpha test's byte near one half");
    const double ref = in_.alpha_reference;
    bool passed;
    switch (in_.alpha_function) {
      case 0: passed = false; break;
      case 1: passed = v < ref; break;
      case 2: passed = v == ref; break;
      case 3: passed = v <= ref; break;
      case 4: passed = v > ref; break;
      case 5: passed = v != ref; break;
      case 6: passed = v >= ref; break;
      default: passed = true; break;
    }
    if (!passed) result_.discarded = true;
  }

  const PixelShaderKey& key_;
  const PixelInputs& in_;
  ReferencePixel result_;
  std::array<Vec4, 4> coordinate_{};
  Vec4 v0_{}, v1_{}, fog_{};
  Vec4 cur_{}, tmp_{};
  std::array<Vec4, 4> t_{};
  std::array<double, 4> dp_{};
  bool clamp_sum_ = false, invert_v1_ = false, invert_r0_ = false;
  Vec4 final_ef_{};
};

}  // namespace

Vec4 ColorFromArgb(uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, (argb >> 24) / 255.0};
}

ReferencePixel ShadePixel(const PixelShaderKey& key, const PixelInputs& in) {
  std::string gaps = ReferenceGaps(key);
  if (!gaps.empty()) {
    ReferencePixel p;
    p.uncertain = "not modelled: " + gaps;
    return p;
  }
  return Pipeline(key, in).Run();
}

std::string ReferenceGaps(const PixelShaderKey& key) {
  std::string gaps;
  auto add = [&](const std::string& what) { gaps += (gaps.empty() ? "" : "; ") + what; };
  for (int n = 0; n < 4; ++n) {
    const StageTextureRecord& t = key.textures[n];
    std::string stage = "stage " + std::to_string(n);
    if (t.depth_class != 0) add(stage + " compares depth");
    else if (t.kind == kTextureVolume) add(stage + " samples a volume");
    else if (t.kind == kTextureCube) add(stage + " samples a cube");
    else if (t.kind > kTextureCube) add(stage + " has an unknown texture kind");
    if (t.flags & kSpreadSampling) add(stage + " spreads its samples");
  }
  return gaps;
}

uint32_t ReferenceByte(double v) { return uint32_t(std::lround(Saturate(v) * 255)); }

uint32_t ReferenceArgb(const Vec4& color) {
  return ReferenceByte(color[3]) << 24 | ReferenceByte(color[0]) << 16 | ReferenceByte(color[1]) << 8 |
         ReferenceByte(color[2]);
}

}  // namespace gpu::testing
