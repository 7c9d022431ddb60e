/*
 * Builds the HLSL text of one pixel shader by appending strings in the order the shader needs
 * them: helper functions, texture and sampler declarations, then main. The key's programmable
 * field picks one of two bodies, fixed-function stage blending or texture modes followed by
 * combiners, and both leave the colour in outc for the shared ending. Stages are written in
 * ascending order because later lines name the tN and dpN variables that earlier ones declared.
 * The hooks can replace or add text at set points along the way, and the edge fix, if the key asks
 * for it, edits the finished text.
 */
#include "host/shaders/pixel_shader.h"

#include "host/shaders/combiners.h"
#include "host/shaders/declarations.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/texture_stages.h"

namespace gpu {
namespace {

// Opaque black, written as an expression so that a swizzle such as .bgr can follow it wherever a
// variable name would otherwise stand.
constexpr const char kNeutral[] = "float4(0,0,0,1)";

// The 128 test is made per component. With lo 0, hi 256 and d 127, byte 127 gives 1 and byte 255
// gives (255 - 256) / 127, about -0.008, which is a two's complement reading.
constexpr const char kByteHelper[] =
    "\n// unorm to byte b, less lo under 128 or hi from 128, over d\n"
    "float3 sbyte(float3 u, float lo, float hi, float d) { float3 b = u * 255; return (b - (b >= "
    "128 ? hi : lo)) / d; }\n";

// With n = 2 the taps sit at -0.5 and +0.5 times w.xy, with n = 3 at -1, 0 and 1. Each tap's rgb
// is scaled and clamped before averaging, while alpha is averaged unscaled. w.z must be at least 1
// because the sum is divided by n * n. The alpha test compares whole bytes, so an alpha of 1 is
// compared as 255.
constexpr const char kSpreadAndAlphaTest[] =
    "// n by n taps centred on uv, w.xy apart, averaged\n"
    "float4 spreadtap(Texture2D t, SamplerState s, float2 uv, float4 w, float m) {\n"
    "    int n = (int)w.z;\n"
    "    float4 sum = 0;\n"
    "    for (int y = 0; y < n; y++) {\n"
    "        for (int x = 0; x < n; x++) {\n"
    "            float4 v = t.SampleLevel(s, uv + w.xy * (float2(x, y) - (n - 1) * 0.5), 0);\n"
    "            sum += float4(saturate(v.rgb * m), v.a);\n"
    "        }\n"
    "    }\n"
    "    return sum / (n * n);\n"
    "}\n"
    "// misc.y: 0 never, 1 less, 2 equal, 3 less or equal, 4 greater, 5 not equal,\n"
    "// 6 greater or equal, anything else always; misc.x the reference byte\n"
    "void alphatest(float a) {\n"
    "    int f = (int)misc.y, v = (int)round(a * 255), r = (int)misc.x;\n"
    "    bool passed = f == 1 ? v < r : f == 2 ? v == r : f == 3 ? v <= r : f == 4 ? v > r :\n"
    "                f == 5 ? v != r : f == 6 ? v >= r : f != 0;\n"
    "    if (!passed) discard;\n"
    "}\n";

// These are exactly the modes for which Emit writes a dpN line. Dp relies on the match: an extra
// mode here would make a later stage name an undeclared variable, and a missing one would turn a
// real dot product into 0.
bool IsDotMode(uint32_t mode) { return (mode >= 9 && mode <= 14) || mode == 17; }

// Modes that read no texture, for which alpha kill means nothing.
bool ReadsNoTexture(uint32_t mode) {
  return mode == 0 || mode == 4 || mode == 5 || mode == 10 || mode == 17;
}

// The text is meant to follow a coordinate expression. Division binds tighter than addition, so a
// caller passing a sum must put it in parentheses first, or only its last term would be divided by
// the texture size.
std::string Suffix(const StageTextureRecord& texture, int stage) {
  std::string s;
  if (texture.linear) s = FormatText(" / texsize[%d].xy", stage);
  return s + FormatText(" + texsize[%d].zw", stage);
}

// One stage's texture fetch on the combiner path, with what it may read.
class TextureModeWriter {
 public:
  TextureModeWriter(const PixelShaderKey& key, int stage, const ShaderHooks& hooks)
      : key_(key), n_(stage), texture_(key.textures[stage]), hooks_(hooks) {
    suffix_ = Suffix(texture_, stage);
    coordinate_ = FormatText("tc%d", stage);
    // Stage 1 always reads stage 0, while stages 2 and 3 have their own four-bit fields. Stage 0
    // keeps source 0, which is itself, so Result gives it the neutral value.
    if (stage == 1) source_ = 0;
    if (stage == 2) source_ = (key.input_texture >> 16) & 15;
    if (stage == 3) source_ = (key.input_texture >> 20) & 15;
    // Stages 1 to 3 use successive nibbles: a dot_mapping of 0x321 gives them 1, 2 and 3. Stage 0
    // has no nibble and is tested first, since its shift count would be negative.
    mapping_ = stage == 0 ? 0 : (key.dot_mapping >> (4 * (stage - 1))) & 15;
  }

  // Appends to text_ and returns all of it, so a writer is good for one call; a second would
  // repeat the declarations. Whatever the mode, the text declares tN once, which the hooks, the
  // alpha kill and later stages can then name.
  std::string Emit() {
    uint32_t mode = StageTextureMode(key_, n_);
    const char* x = coordinate_.c_str();
    switch (mode) {
      case 0: Fetch(kNeutral); break;
      case 1:
        // In this mode the shadow comparison gets a constant 0 as its depth, where mode 2 passes
        // the projected z.
        if (texture_.depth_class != 0)
          Fetch(ShadowFetch("0"));
        else
          Fetch(Sample2(FormatText("%s.xy / %s.w", x, x)));
        break;
      case 2:
        if (texture_.depth_class != 0)
          Fetch(ShadowFetch(FormatText("%s.z / %s.w", x, x)));
        else
          Fetch(Sample3(FormatText("%s.xyz / %s.w", x, x)));
        break;
      case 3: Fetch(Sample3(coordinate_ + ".xyz")); break;
      case 4: Fetch(coordinate_); break;
      case 5:
        Fetch("0");
        // Each stage owns four bits, x lowest. For stage 2 a compare_mode of 0xA00 gives the
        // nibble 1010, so y and w discard when at or above 0, and x and z when below 0.
        for (int c = 0; c < 4; ++c) {
          bool greaterEqual = (key_.compare_mode >> (4 * n_ + c)) & 1;
          text_ += FormatText("if (%s.%c %s 0) discard;\n", x, "xyzw"[c], greaterEqual ? ">=" : "<");
        }
        break;
      case 6:
      case 7:
        // Blue and green of the source, read as signed bytes, become the offset that the 2x2 bump
        // matrix transforms. The line comes before the fetch because the fetch's coordinates name
        // duvN.
        text_ += FormatText("float2 duv%d = sbyte(%s.bgr, 0, 256, 127).xy;\n", n_, Source().c_str());
        Fetch(Sample2(FormatText(
            "%s.xy + float2(dot(bumpmat[%d].xz, duv%d), dot(bumpmat[%d].yw, duv%d))", x, n_, n_, n_, n_)));
        // The luminance factor comes from the source's red and scales all four components, alpha
        // included, so it also affects a later alpha kill.
        if (mode == 7)
          text_ += FormatText("t%d *= bumplum[%d].x * %s.r + bumplum[%d].y;\n", n_, n_,
                              Source().c_str(), n_);
        break;
      case 9:
        // The dot line has to precede the fetch, whose coordinates name dpN.
        DotLine(n_, n_, mapping_, source_);
        Fetch(Sample2(FormatText("float2(%s, %s)", Dp(n_ - 1).c_str(), Dp(n_).c_str())));
        break;
      case 10:
      case 17:
        DotLine(n_, n_, mapping_, source_);
        Fetch("0");
        break;
      case 11:
        DotLine(n_, n_, mapping_, source_);
        // The third component is the next stage's dot product, made early from that stage's
        // coordinates with stage 3's mapping and source fields. The trailing n in dpNn keeps it
        // apart from the dpN the next stage may declare itself.
        DotLine(n_, n_ + 1, (key_.dot_mapping >> 8) & 15, (key_.input_texture >> 20) & 15);
        Fetch(Sample3(FormatText("float3(%s, %s, dp%dn)", Dp(n_ - 1).c_str(), Dp(n_).c_str(), n_)));
        break;
      // Reflects the eye vector, kept in the w of three coordinate sets, about the normal made of
      // three dot products. Dividing by dot(nrm, nrm) means the normal need not have unit length:
      // normal (0,0,2) and eye (1,0,1) give (0,0,2) - (1,0,1) = (-1,0,1).
      case 12: {
        DotLine(n_, n_, mapping_, source_);
        std::string c2 = Coordinate(n_ - 2), c1 = Coordinate(n_ - 1), c0 = Coordinate(n_);
        text_ += FormatText("float3 nrm%d = float3(%s, %s, %s), eye%d = float3(%s.w, %s.w, %s.w);\n", n_,
                            Dp(n_ - 2).c_str(), Dp(n_ - 1).c_str(), Dp(n_).c_str(), n_, c2.c_str(),
                            c1.c_str(), c0.c_str());
        text_ += FormatText(
            "float3 refl%d = 2 * nrm%d * dot(nrm%d, eye%d) / dot(nrm%d, nrm%d) - eye%d;\n", n_, n_, n_,
            n_, n_, n_, n_);
        Fetch(Sample3(FormatText("refl%d", n_)));
        break;
      }
      // Both modes write the same text; the kind of the bound texture decides in Sample3 whether
      // it is read as 2D, volume or cube.
      case 13:
      case 14:
        DotLine(n_, n_, mapping_, source_);
        Fetch(Sample3(FormatText("float3(%s, %s, %s)", Dp(n_ - 2).c_str(), Dp(n_ - 1).c_str(),
                                 Dp(n_).c_str())));
        break;
      case 15: Fetch(Sample2(Source() + ".ar")); break;
      case 16: Fetch(Sample2(Source() + ".gb")); break;
      default: Fetch("0"); break;  // 8 and 18 up are not supported
    }
    return text_;
  }

 private:
  void Fetch(const std::string& value) { text_ += FormatText("float4 t%d = %s;\n", n_, value.c_str()); }

  // An earlier stage's result; a stage cannot read its own or a later one, which does
  // not exist yet, and reads the neutral value instead.
  std::string Result(uint32_t stage) const {
    return stage < uint32_t(n_) ? FormatText("t%u", stage) : std::string(kNeutral);
  }
  std::string Source() const { return Result(source_); }

  // Stage k's coordinates; outside stages 0..3 there are none.
  static std::string Coordinate(int k) {
    return (k >= 0 && k < kTextureStageCount) ? FormatText("tc%d", k) : std::string("float4(0,0,0,0)");
  }

  // A dot product defined by this or an earlier stage's dot line, else 0.
  std::string Dp(int k) const {
    // For k equal to the own stage the caller must already have written its DotLine. Indices below
    // 0 occur when a low stage uses a mode that looks back one or two stages, and they give 0.
    bool defined = k == n_ || (k >= 0 && k < n_ && IsDotMode(StageTextureMode(key_, k)));
    return defined ? FormatText("dp%d", k) : std::string("0");
  }

  // Stage a names the variable and stage b supplies the coordinates; when they differ the name
  // gets the suffix n.
  void DotLine(int a, int b, uint32_t mapping, uint32_t source) {
    std::string t = Result(source);
    std::string mapped;
    // Mapping 1 takes byte 128 to 0 and 255 to 1. Mapping 2 takes 127 to 1 and 128 to -1, with no
    // byte giving 0. Mapping 3 is two's complement. Any other value leaves the colour in 0 to 1.
    switch (mapping) {
      case 1: mapped = "sbyte(" + t + ".rgb, 128, 128, 127)"; break;
      case 2: mapped = "sbyte(" + t + ".rgb, -0.5, 255.5, 127.5)"; break;
      case 3: mapped = "sbyte(" + t + ".rgb, 0, 256, 127)"; break;
      default: mapped = t + ".rgb"; break;
    }
    text_ += FormatText("float dp%d%s = dot(%s.xyz, %s);\n", a, b != a ? "n" : "",
                        Coordinate(b).c_str(), mapped.c_str());
  }

  std::string ShadowFetch(const std::string& z) const {
    const char* x = coordinate_.c_str();
    return FormatText("shadow(tex%d, smp%d, (%s.xy / %s.w)%s, %s, %d, i.pos.xy, texsize[%d].xy)", n_, n_, x,
                      x, suffix_.c_str(), z.c_str(), texture_.depth_class, n_);
  }

  std::string Sample2D(const std::string& y) const {
    if (texture_.flags & kSpreadSampling)
      return FormatText("spreadtap(tex%d, smp%d, %s, spread[%d], %s)", n_, n_, y.c_str(), n_,
                        hooks_.SpreadScale(texture_).c_str());
    return FormatText("tex%d.Sample(smp%d, %s)", n_, n_, y.c_str());
  }

  std::string SampleCube(const std::string& y) const {
    // An empty answer from the hook means it has no replacement, and the ordinary sample is
    // written.
    std::string replaced = hooks_.CubeSample(texture_, n_, y);
    if (!replaced.empty()) return replaced;
    return FormatText("tex%d.Sample(smp%d, %s)", n_, n_, y.c_str());
  }

  // A depth texture is declared for comparison and can only be read by the shadow fetch;
  // any other read of it gives the neutral value, as no texture does.
  uint8_t SampledKind() const { return texture_.depth_class != 0 ? kTextureNone : texture_.kind; }

  std::string Sample2(const std::string& x) const {
    // A two-component coordinate is widened to suit the texture: z is 0 for a volume and 1 for a
    // cube. The parentheses in the 2D case keep the suffix's division applied to the whole
    // expression.
    switch (SampledKind()) {
      case kTexture2D: return Sample2D(FormatText("(%s)%s", x.c_str(), suffix_.c_str()));
      case kTextureVolume: return FormatText("tex%d.Sample(smp%d, float3(%s, 0))", n_, n_, x.c_str());
      case kTextureCube: return SampleCube("float3(" + x + ", 1)");
      default: return kNeutral;
    }
  }

  std::string Sample3(const std::string& x) const {
    switch (SampledKind()) {
      case kTexture2D: return Sample2D(FormatText("(%s).xy%s", x.c_str(), suffix_.c_str()));
      case kTextureVolume: return FormatText("tex%d.Sample(smp%d, %s)", n_, n_, x.c_str());
      case kTextureCube: return SampleCube(x);
      default: return kNeutral;
    }
  }

  // The key and the hooks are held by reference, so a writer must not outlive either.
  const PixelShaderKey& key_;
  int n_;
  StageTextureRecord texture_;
  const ShaderHooks& hooks_;
  std::string suffix_, coordinate_;
  uint32_t source_ = 0;
  uint32_t mapping_ = 0;
  std::string text_;
};

std::string FixedFunctionFetch(const PixelShaderKey& key, int n, const ShaderHooks& hooks) {
  const StageTextureRecord& texture = key.textures[n];
  std::string suffix = Suffix(texture, n);
  std::string coordinate = ((key.projective >> n) & 1)
                               ? FormatText("(tc%d.xy / tc%d.w)%s", n, n, suffix.c_str())
                               : FormatText("tc%d.xy%s", n, suffix.c_str());
  // Depth is tested before kind because a depth stage is declared with a comparison sampler
  // whatever its kind. It divides by w even when the projective bit is clear.
  if (texture.depth_class != 0)
    return FormatText(
        "float4 t%d = shadow(tex%d, smp%d, (tc%d.xy / tc%d.w)%s, tc%d.z / tc%d.w, %d, i.pos.xy, "
        "texsize[%d].xy);\n",
        n, n, n, n, n, suffix.c_str(), n, n, texture.depth_class, n);
  if (texture.kind == kTextureCube) {
    std::string replaced = hooks.CubeSample(texture, n, FormatText("tc%d.xyz", n));
    if (!replaced.empty()) return FormatText("float4 t%d = %s;\n", n, replaced.c_str());
  }
  if (texture.kind == kTexture2D && (texture.flags & kSpreadSampling))
    return FormatText("float4 t%d = spreadtap(tex%d, smp%d, %s, spread[%d], %s);\n", n, n, n,
                      coordinate.c_str(), n, hooks.SpreadScale(texture).c_str());
  if (texture.kind == kTexture2D)
    return FormatText("float4 t%d = tex%d.Sample(smp%d, %s);\n", n, n, n, coordinate.c_str());
  if (texture.kind == kTextureVolume || texture.kind == kTextureCube)
    return FormatText("float4 t%d = tex%d.Sample(smp%d, tc%d.xyz);\n", n, n, n, n);
  // White, unlike the combiner path's opaque black, so multiplying by a missing texture leaves the
  // other argument unchanged.
  return FormatText("float4 t%d = float4(1,1,1,1);\n", n);  // no texture (or an unknown kind)
}

void EmitFixedFunctionBody(std::string& text, const PixelShaderKey& key, const ShaderHooks& hooks) {
  text += "float4 cur = v0, tmp = 0;\n";
  for (int n = 0; n < kTextureStageCount; ++n) {
    const StageRecord& stage = key.stages[n];
    // The first disabled stage ends the chain; later stages are ignored even if they are enabled.
    if (stage.color_op < 2) break;
    text += FixedFunctionFetch(key, n, hooks);
    // The hook's lines go before the kill, so the kill tests the texture alpha as the hook left
    // it.
    text += hooks.AfterFetch(key.textures[n], n);
    if ((key.alpha_kill >> n) & 1) text += FormatText("if (t%d.a == 0) discard;\n", n);

    std::string color = EmitStageOperation(stage.color_op, StageArgument(stage.color_arg1, n, false),
                                           StageArgument(stage.color_arg2, n, false),
                                           StageArgument(stage.color_arg0, n, false), n, false);
    std::string alpha = stage.alpha_op < 2
                            ? std::string("cur.a")
                            : EmitStageOperation(stage.alpha_op, StageArgument(stage.alpha_arg1, n, true),
                                                 StageArgument(stage.alpha_arg2, n, true),
                                                 StageArgument(stage.alpha_arg0, n, true), n, true);
    // Colour and alpha are both worked out into locals before the target is written, so the alpha
    // expression still sees the old cur. The braces let every stage reuse the names c3 and c1.
    text += FormatText("{ float3 c3 = saturate(%s); float c1 = saturate(%s); %s = float4(c3, c1); }\n",
                       color.c_str(), alpha.c_str(), stage.result_arg == 5 ? "tmp" : "cur");
  }
  text += "cur.rgb = saturate(cur.rgb + v1.rgb);\n";
  // A fogin.a of 1 keeps the shaded colour and 0 gives pure fog colour; alpha is not fogged.
  text += "float4 outc = float4(lerp(fogin.rgb, cur.rgb, fogin.a), cur.a);\n";
}

void EmitCombinerBody(std::string& text, const PixelShaderKey& key, const ShaderHooks& hooks) {
  for (int n = 0; n < kTextureStageCount; ++n) {
    text += TextureModeWriter(key, n, hooks).Emit();
    text += hooks.AfterFetch(key.textures[n], n);
  }
  // The kills wait until all four stages are written, so they follow every tN declaration and
  // every hook edit.
  for (int n = 0; n < kTextureStageCount; ++n)
    if (!ReadsNoTexture(StageTextureMode(key, n)) && ((key.alpha_kill >> n) & 1))
      text += FormatText("if (t%d.a == 0) discard;\n", n);
  text += FormatText("float4 r0 = float4(0, 0, 0, %s), r1 = 0;\n",
                     StageTextureMode(key, 0) != 0 ? "t0.a" : "1");
  text += EmitCombiners(key);
}

}  // namespace

std::string EmitTextureMode(const PixelShaderKey& key, int stage) {
  // The temporary shared_ptr lasts until the end of this statement, which covers the Emit call; a
  // writer kept in a variable would need the pointer kept as well.
  return TextureModeWriter(key, stage, *CurrentShaderHooks()).Emit();
}

std::string GeneratePixelHlsl(const PixelShaderKey& key) {
  // Fetched once and held to the end, so every piece of this text comes from the same hooks
  // object.
  std::shared_ptr<const ShaderHooks> hooks = CurrentShaderHooks();
  std::string text = SharedDeclarationsHlsl(*hooks);
  text.reserve(8192);
  text += kByteHelper;
  text += hooks->ShadowFunction();
  text += kSpreadAndAlphaTest;

  for (int n = 0; n < kTextureStageCount; ++n) {
    const StageTextureRecord& texture = key.textures[n];
    const char* textureType = "Texture2D";
    const char* samplerType = "SamplerState";
    // All four slots are declared, even for stages without a texture. The depth class outranks the
    // kind here just as it does in the fetch code, and the two must agree for the shader to
    // compile.
    if (texture.depth_class != 0) {
      textureType = "Texture2D<float>";
      samplerType = "SamplerComparisonState";
    } else if (texture.kind == kTextureVolume) {
      textureType = "Texture3D";
    } else if (texture.kind == kTextureCube) {
      textureType = "TextureCube";
    }
    text += FormatText("%s tex%d : register(t%d);\n%s smp%d : register(s%d);\n", textureType, n, n,
                       samplerType, n, n);
  }

  text += "float4 main(VOut i, bool front : SV_IsFrontFace) : SV_Target {\n";
  text += "    float4 tc0 = i.tc0, tc1 = i.tc1, tc2 = i.tc2, tc3 = i.tc3;\n";
  if (key.two_sided == 0)
    text += "    float4 v0 = i.d0, v1 = i.d1;\n";
  else
    text += "    float4 v0 = front ? i.d0 : i.b0, v1 = front ? i.d1 : i.b1;\n";
  text += "    if (misc.w == 0) v1 = float4(0, 0, 0, 1);\n";
  text += "    float4 fogin = float4(fogcolor.rgb, saturate(i.fogamt));\n";

  if (key.programmable == 0)
    EmitFixedFunctionBody(text, key, *hooks);
  else
    EmitCombinerBody(text, key, *hooks);

  // The test sees alpha as the body left it; the hook's statements come afterwards and may change
  // outc without affecting the discard.
  text += "alphatest(outc.a);\n";
  text += hooks->AfterAlphaTest();
  text += "return outc;\n}\n";
  return key.edge_fix != 0 ? AddUnstretchEdgeFix(text) : text;
}

}  // namespace gpu
