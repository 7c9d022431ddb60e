/*
 * Turns the state block and the back end's facts about one draw into the DrawConstants the shaders
 * read. FillDrawConstants clears the whole structure, then writes the parts the draw's state calls
 * for, so whatever it skips reads as zero. States that hold floats are stored as raw 32-bit words
 * and go through AsFloat, while packed colours go through ColorToFloats. Nothing is kept between
 * calls.
 */
#include "host/gpu/draw_constants.h"

#include <cmath>
#include <cstring>

namespace gpu {
namespace {

void Identity(float m[16]) {
  // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5) == 0 ? 1.0f : 0.0f;
}
void Set4(float out[4], float x, float y, float z, float w) {
  out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}
// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0, where a cast would
// give 1065353216.
float AsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

void ColorToFloats(uint32_t argb, float out[4]) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

void FillDrawConstants(const StateBlock& s, const DrawConstantInputs& in, DrawConstants& dc) {
  std::memset(&dc, 0, sizeof dc);
  Set4(dc.surf, in.target_width, in.target_height, 1.0f / in.depth_scale,
       in.points ? in.pixels_per_console_pixel : 0.0f);
  if (s.RenderState(kRsFogEnable) != 0) {
    uint32_t mode = s.RenderState(kRsFogTableMode);
    // Mode 0 under a vertex program ignores start, end and density; without a program they are
    // passed on even with mode 0.
    if (in.program && mode == 0)
      Set4(dc.fogp, 1, 0, 0, 3);
    else
      Set4(dc.fogp, AsFloat(s.RenderState(kRsFogStart)), AsFloat(s.RenderState(kRsFogEnd)),
           AsFloat(s.RenderState(kRsFogDensity)), float(mode));
  }
  ColorToFloats(s.RenderState(kRsFogColor), dc.fogcolor);
  uint32_t func = s.Register(kMethodAlphaFunc);
  uint32_t second = s.RenderState(kRsSecondCompareFunction);
  // The reference stays on its 0..255 scale. Functions 0x200..0x207 become 0..7, so 0x204 gives 4;
  // a disabled test or a value out of range gives 7.
  Set4(dc.misc, float(s.Register(kMethodAlphaRef)),
       s.Register(kMethodAlphaTestEnable) != 0 && func >= 0x200 && func <= 0x207 ? float(func - 0x200) : 7.0f,
       second >= 0x200 && second <= 0x207 ? float(second - 0x200) : 7.0f,
       s.RenderState(kRsSpecularEnable) != 0 ? 1.0f : 0.0f);
  for (uint32_t st = 0; st < 8; ++st) {
    // The two factors of a stage sit side by side: stage 1 fills pc[2] and pc[3], stage 7 ends at
    // pc[15], and the final factors follow.
    ColorToFloats(s.Register(kMethodCombinerFactor0 + 4 * st), dc.pc[2 * st]);
    ColorToFloats(s.Register(kMethodCombinerFactor1 + 4 * st), dc.pc[2 * st + 1]);
  }
  ColorToFloats(s.Register(kMethodFinalFactor0), dc.pc[16]);
  ColorToFloats(s.Register(kMethodFinalFactor1), dc.pc[17]);
  ColorToFloats(s.RenderState(kRsTextureFactor), dc.tfactor);
  for (int n = 0; n < kTextureStageCount; ++n) {
    const StageConstantInfo& t = in.stages[n];
    if (!t.bound) continue;
    // Minus half a host texel in texture coordinates; the test on scale also keeps ordinary
    // textures, with scale 0, from dividing by zero.
    float zx = t.scale > 0 ? -0.5f / (t.scale * t.width) : 0.0f;
    float zy = t.scale > 0 ? -0.5f / (t.scale * t.height) : 0.0f;
    Set4(dc.texsize[n], t.width, t.height, zx, zy);
    if (t.spread) {
      // A ratio of 2 gives ceil(3) = 3 samples; at scale 2 and width 256 the step is 3 / (2 * 3 *
      // 256) = 1/512.
      float count = std::ceil(1.5f * t.ratio);
      float scale = t.scale > 0 ? t.scale : 1.0f;
      Set4(dc.spread[n], 3.0f / (scale * count * t.width), 3.0f / (scale * count * t.height), count, 0);
    }
    Set4(dc.bumpmat[n], AsFloat(s.StageState(n, kTssBumpEnvMat00)), AsFloat(s.StageState(n, kTssBumpEnvMat01)),
         AsFloat(s.StageState(n, kTssBumpEnvMat10)), AsFloat(s.StageState(n, kTssBumpEnvMat11)));
    Set4(dc.bumplum[n], AsFloat(s.StageState(n, kTssBumpEnvLScale)), AsFloat(s.StageState(n, kTssBumpEnvLOffset)), 0, 0);
  }
  // The title sets no transforms of its own (it draws with vertex programs), so the
  // fixed-function matrices are identities.
  Identity(dc.wvp);
  Identity(dc.wv);
  Identity(dc.wvn);
  for (auto& m : dc.tm) Identity(m);
  if (!in.program && !in.pretransformed) {
    const Material& m = s.material;
    Set4(dc.mat[0], m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    Set4(dc.mat[1], m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    Set4(dc.mat[2], m.specular.r, m.specular.g, m.specular.b, m.specular.a);
    Set4(dc.mat[3], m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    Set4(dc.mat[4], m.power, 0, 0, 0);
    ColorToFloats(s.RenderState(kRsAmbient), dc.amb);
    for (int i = 0; i < kLightCount; ++i) {
      // Light 2 has its type in bits 4 and 5; a type of 0 leaves the light's seven rows zero.
      if (((in.light_types >> (2 * i)) & 3) == 0) continue;
      const Light& l = s.lights[i];
      float(*e)[4] = &dc.lt[7 * i];
      Set4(e[0], l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a);
      Set4(e[1], l.specular.r, l.specular.g, l.specular.b, l.specular.a);
      Set4(e[2], l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a);
      Set4(e[3], l.position.x, l.position.y, l.position.z, l.range);
      Set4(e[4], l.direction.x, l.direction.y, l.direction.z, l.falloff);
      Set4(e[5], l.attenuation0, l.attenuation1, l.attenuation2, 0);
      // theta and phi are full cone angles in radians, so each is halved before its cosine is
      // taken.
      Set4(e[6], std::cos(l.theta / 2), std::cos(l.phi / 2), 0, 0);
    }
  }
  std::memcpy(dc.ext, in.extension.data(), 16);
}

}  // namespace gpu
