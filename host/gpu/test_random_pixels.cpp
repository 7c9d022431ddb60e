/*
 * Turns a seed into many small draws with random pixel state, and keeps beside each the inputs
 * that a reference evaluation of the same pixels needs. RandomPixelCases writes every choice twice
 * from one drawn number: into the state, textures and vertices of the draw, and into the
 * PixelInputs, ramps and reference textures that describe it. Each case covers its own cell of the
 * target. InputsAt evaluates the ramps at one pixel of the cell, while the other functions derive
 * draw arguments, shader texts and the pixel-shader key from the case. InputsAt and
 * RandomCaseDrawArgs hand out pointers into the case, so it must outlive their results.
 */
#include "host/gpu/test_random_pixels.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/gpu/capture.h"
#include "host/gpu/draw_constants.h"
#include "host/gpu/draw_shader_args.h"
#include "host/shaders/test_encoding.h"

namespace gpu::testing {
namespace {

// splitmix64: the same numbers from every compiler, so the native program that compiles the
// cases' texts and the test under Wine that draws them make the same cases.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be at least 1, because the remainder by zero is undefined.
  uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  // One of the values, each as often as its weight says.
  uint32_t Weighted(std::initializer_list<std::pair<uint32_t, uint32_t>> choices) {
    // With {0, 1}, {1, 2}, {2, 1} the total is 4: a draw of 0 gives value 0, draws of 1 and 2 give
    // value 1, and 3 gives value 2. The draw is below the total, so the loop returns and the last
    // line only satisfies the compiler. At least one weight must be above zero.
    uint32_t total = 0;
    for (auto [value, weight] : choices) total += weight;
    uint32_t at = Below(total);
    for (auto [value, weight] : choices) {
      if (at < weight) return value;
      at -= weight;
    }
    return choices.begin()->first;
  }
  // A byte, with the values where the pipeline turns (0, the sign boundary, the ends) often.
  uint32_t Byte() {
    static constexpr uint32_t kEdges[] = {0, 1, 127, 128, 129, 254, 255};
    return Chance(25) ? kEdges[Below(7)] : Below(256);
  }
  uint32_t Argb() { return Byte() << 24 | Byte() << 16 | Byte() << 8 | Byte(); }
  // A multiple of 1/64 between lo and hi, exact in a float.
  float Step(float lo, float hi) { return lo + float(Below(uint32_t((hi - lo) * 64) + 1)) / 64.0f; }

 private:
  uint64_t state_;
};

// Render states and stage words are 32-bit integers, so float settings are stored in them by bit
// pattern, not by value.
uint32_t BitsOfFloat(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

constexpr uint32_t kColorMaskMethod = 0x358;
constexpr uint32_t kFormatXyz = 0x2, kFormatDiffuse = 0x40, kFormatSpecular = 0x80, kFormatFourSets = 0x400;
// Two bits a coordinate set from bit 16 up, with 2 in each for four floats, which has to agree
// with coordinates[4][4] in FormatVertex.
constexpr uint32_t kFormatFloat4Sets = 2u << 16 | 2u << 18 | 2u << 20 | 2u << 22;
constexpr uint32_t kTextureSize = 4;

// The program's vertex: position in console pixels, four colours, fog and four coordinates.
struct ProgramVertex {
  float position[4];
  uint32_t diffuse, specular, back_diffuse, back_specular;
  float fog[4];
  float coordinates[4][4];
};
// The vertices are copied as raw bytes and the stride is sizeof, so padding would reach the draw:
// 16 for position, 4 * 4 for colours, 16 for fog and 64 for coordinates make 112.
static_assert(sizeof(ProgramVertex) == 112);

// The vertex format's vertex: position in clip space, two colours, four coordinates.
struct FormatVertex {
  float position[3];
  uint32_t diffuse, specular;
  float coordinates[4][4];
};
// 12 + 8 + 64 bytes. A vertex format carries no offsets, so the members must also stay in the
// order it implies: position, diffuse, specular, coordinates.
static_assert(sizeof(FormatVertex) == 84);

// Moves position, colours, fog and coordinates to the outputs of the same number.
std::shared_ptr<VertexShader> PassThroughProgram() {
  auto shader = std::make_shared<VertexShader>();
  static constexpr uint32_t kRegisters[] = {0, 3, 4, 5, 7, 8, 9, 10, 11, 12};
  std::vector<uint32_t> words;
  for (uint32_t r : kRegisters) {
    VpInstruction move;
    move.mac = 1, move.a.select = kInput, move.input = r;
    move.output_register = true, move.output_address = r, move.output_mask = 15;
    // Marks the end of the program, so 12 has to stay the last entry of kRegisters.
    move.final = r == 12;
    for (uint32_t w : move.Encode()) words.push_back(w);
  }
  shader->program = std::move(words);
  // Every slot starts out with -1; the ten registers the program reads then get stream 0, the one
  // RandomCaseDrawArgs fills, and their offset in ProgramVertex.
  for (auto& in : shader->inputs) in = {-1, 0, 0};
  shader->inputs[0] = {0, offsetof(ProgramVertex, position), 0x42};
  shader->inputs[3] = {0, offsetof(ProgramVertex, diffuse), 0x40};
  shader->inputs[4] = {0, offsetof(ProgramVertex, specular), 0x40};
  shader->inputs[7] = {0, offsetof(ProgramVertex, back_diffuse), 0x40};
  shader->inputs[8] = {0, offsetof(ProgramVertex, back_specular), 0x40};
  shader->inputs[5] = {0, offsetof(ProgramVertex, fog), 0x42};
  // Coordinates begin at byte 48 and take 16 bytes a set, so set 0 goes to register 9 from offset
  // 48 and set 3 to register 12 from offset 96.
  for (uint32_t s = 0; s < 4; ++s)
    shader->inputs[9 + s] = {0, uint32_t(offsetof(ProgramVertex, coordinates) + 16 * s), 0x42};
  return shader;
}

// One byte: the register in the low four bits, the alpha flag in bit 4 and the mapping in the top
// three. Register 12 with alpha and mapping 1 is 12 | 0x10 | 0x20 = 0x3C. Half the fields take
// mapping 0 outright, and the rest draw from all eight.
uint32_t RandomInputField(Random& rng) {
  uint32_t reg = rng.Weighted({{0, 2}, {1, 4}, {2, 3}, {3, 2}, {4, 5}, {5, 3}, {6, 1}, {7, 1}, {8, 8},
                               {9, 7}, {10, 6}, {11, 6}, {12, 8}, {13, 4}, {14, 2}, {15, 2}});
  uint32_t alpha = rng.Chance(30) ? 0x10 : 0;
  uint32_t mapping = rng.Chance(50) ? 0 : rng.Below(8);
  return reg | alpha | mapping << 5;
}

uint32_t RandomInputWord(Random& rng) {
  return RandomInputField(rng) << 24 | RandomInputField(rng) << 16 | RandomInputField(rng) << 8 |
         RandomInputField(rng);
}

// 12 and 13 come up in 12 of 28 draws, and RandomInputField favours 12 too, so results often feed
// a later stage. 0 takes another 6. Codes 2, 6 and 7 are never written.
uint32_t RandomDestination(Random& rng) {
  return rng.Weighted({{0, 6}, {12, 8}, {13, 4}, {4, 1}, {5, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {1, 1},
                       {3, 1}, {14, 1}, {15, 1}});
}

uint32_t RandomOutputWord(Random& rng) {
  // Three four-bit destinations, then flags from bit 12 up. The three-bit field at bit 15 ends at
  // bit 17, just below the flags at 18 and 19. The destinations are drawn independently, so one
  // word may name the same register twice.
  uint32_t w = RandomDestination(rng) | RandomDestination(rng) << 4 | RandomDestination(rng) << 8;
  if (rng.Chance(20)) w |= 0x1000;
  if (rng.Chance(20)) w |= 0x2000;
  if (rng.Chance(25)) w |= 0x4000;
  w |= rng.Weighted({{0, 8}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}) << 15;
  if (rng.Chance(15)) w |= 0x40000;
  if (rng.Chance(15)) w |= 0x80000;
  return w;
}

void SetDefinitionWord(PixelShader& ps, int offset, uint32_t value) { std::memcpy(&ps.definition[offset], &value, 4); }

// A pixel-shader definition: texture modes, general stages and mostly a final combiner.
void RandomCombiners(Random& rng, StateBlock& s) {
  auto ps = std::make_shared<PixelShader>();
  ps->handle = 1;
  // Counts of 1 to 4 make up 19 of the 25 weights; 0 and 9 lie outside the 1 to 8 stages a
  // definition has room for and are drawn on purpose as rare cases.
  uint32_t count = rng.Weighted({{0, 1}, {1, 6}, {2, 6}, {3, 4}, {4, 3}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}});
  if (rng.Chance(50)) count |= 0x100;
  if (rng.Chance(40)) count |= 0x1000;
  if (rng.Chance(40)) count |= 0x10000;
  SetDefinitionWord(*ps, definition::kCombinerCount, count);
  // All eight stages are filled whatever the count, so stages beyond it hold random words as well.
  for (int st = 0; st < 8; ++st) {
    SetDefinitionWord(*ps, definition::kRgbInputs + 4 * st, RandomInputWord(rng));
    SetDefinitionWord(*ps, definition::kRgbOutputs + 4 * st, RandomOutputWord(rng));
    SetDefinitionWord(*ps, definition::kAlphaInputs + 4 * st, RandomInputWord(rng));
    SetDefinitionWord(*ps, definition::kAlphaOutputs + 4 * st, RandomOutputWord(rng));
  }
  // In the other fifth of the cases the two final words keep the value the new PixelShader has.
  if (rng.Chance(80)) {
    SetDefinitionWord(*ps, definition::kFinalInputsAbcd, RandomInputWord(rng));
    // Three input fields fill the upper bytes; the low byte takes no field, just three flag bits
    // at 5 to 7.
    uint32_t efg = RandomInputField(rng) << 24 | RandomInputField(rng) << 16 | RandomInputField(rng) << 8;
    SetDefinitionWord(*ps, definition::kFinalInputsEfg, efg | rng.Below(8) << 5);
  }
  // Stage 0 mostly samples, so that the later stages' dependent reads have a source.
  uint32_t modes = rng.Weighted({{0, 2}, {1, 10}, {3, 1}, {4, 2}, {5, 1}, {8, 1}, {17, 1}});
  // Five bits a stage: mode 1 in stage 0 and mode 6 in stage 1 give 1 | 6 << 5 = 0xC1. The largest
  // code, 20, fits below 32, so stages cannot spill into each other. DescribeKey unpacks with the
  // same shifts.
  for (int st = 1; st < 4; ++st)
    modes |= rng.Weighted({{0, 10}, {1, 12}, {2, 3}, {3, 3}, {4, 5}, {5, 3}, {6, 7}, {7, 7}, {8, 1}, {9, 4},
                           {10, 3}, {11, 3}, {12, 3}, {13, 3}, {14, 2}, {15, 6}, {16, 6}, {17, 4}, {20, 1}})
             << (5 * st);
  // The modes travel in a render state, unlike the other words here, which go into the definition.
  s.render_states[kRsTextureModes] = modes;
  SetDefinitionWord(*ps, definition::kDotMapping, rng.Below(5) | rng.Below(5) << 4 | rng.Below(5) << 8);
  SetDefinitionWord(*ps, definition::kInputTexture, rng.Below(3) << 16 | rng.Below(4) << 20);
  SetDefinitionWord(*ps, definition::kCompareMode, rng.Below(0x10000));
  s.pixel_shader = ps;
}

uint32_t StageArgumentCode(Random& rng) {
  // The texture argument, 2, has 6 of 24 weights and is the commonest source. The two flags are
  // drawn separately, so a code can carry both: 2 | 0x10 | 0x20 = 0x32.
  uint32_t source = rng.Weighted({{0, 4}, {1, 4}, {2, 6}, {3, 3}, {4, 3}, {5, 3}, {9, 1}});
  if (rng.Chance(20)) source |= 0x10;
  if (rng.Chance(20)) source |= 0x20;
  return source;
}

// Fixed-function stages: up to four enabled, then one that ends the chain (and more after
// it, which count for nothing).
void RandomStages(Random& rng, StateBlock& s) {
  uint32_t enabled = rng.Weighted({{0, 1}, {1, 4}, {2, 4}, {3, 3}, {4, 3}});
  for (uint32_t n = 0; n < 4; ++n) {
    auto& t = s.texture_stages[n];
    // Only the stage numbered enabled gets an operation of 0 or 1; the others get 2 to 26. With
    // enabled at 2, stages 0 and 1 run, stage 2 ends the chain and stage 3 is ignored. With 4 no
    // stage matches and all four run.
    t[kTssColorOp] = n == enabled ? rng.Below(2) : 2 + rng.Below(25);
    // An alpha operation of 0 or 1 is drawn apart from the colour operation, so it also turns up
    // in stages whose colour operation is running.
    t[kTssAlphaOp] = rng.Chance(15) ? rng.Below(2) : 2 + rng.Below(25);
    for (int word : {kTssColorArg0, kTssColorArg1, kTssColorArg2, kTssAlphaArg0, kTssAlphaArg1, kTssAlphaArg2})
      t[word] = StageArgumentCode(rng);
    // 5 is also a source StageArgumentCode can pick, so a later stage may read back what was put
    // aside here.
    t[kTssResultArg] = rng.Chance(20) ? 5 : 1;
  }
}

}  // namespace

std::vector<RandomPixelCase> RandomPixelCases(uint64_t seed, uint32_t count) {
  std::vector<RandomPixelCase> cases(count);
  const uint32_t columns = kRandomTargetWidth / kCellSize;
  for (uint32_t index = 0; index < count; ++index) {
    RandomPixelCase& c = cases[index];
    // Each case has its own generator, so a larger count leaves the earlier cases as they were,
    // and an extra draw inside one case shifts nothing in the next. index + 1 keeps case 0 off the
    // bare seed.
    Random rng(seed + 0x632BE59BD9B4E019ull * (index + 1));
    c.index = index;
    // Cells run left to right, then down. The rows grow with count, so the cells stay on the
    // target only while count is at most columns times the rows that fit.
    c.cell_x = index % columns * kCellSize;
    c.cell_y = index / columns * kCellSize;
    StateBlock& s = c.state;
    PixelInputs& in = c.inputs;
    s.SetRegister(kColorMaskMethod, 0x01010101);
    const bool programmable = rng.Chance(60);
    // Random combiners always come with the vertex program; fixed-function stages get it half the
    // time. About 80 cases in 100 therefore use the program and 20 the vertex format.
    c.program = programmable || rng.Chance(50);
    if (programmable)
      RandomCombiners(rng, s);
    else
      RandomStages(rng, s);

    // Textures: none, swizzled or linear, 4 x 4 texels; coordinates that cross the texture
    // once along the cell, from a whole texel, either way, either axis.
    for (int n = 0; n < kTextureStageCount; ++n) {
      auto& words = s.texture_stages[n];
      if (rng.Chance(15)) words[kTssAlphaKill] = 4;
      // Stage n reads coordinate set n, which InputsAt relies on when it fills coordinates[n] from
      // ramps[n].
      words[kTssTexCoordIndex] = uint32_t(n);
      uint32_t kind = rng.Weighted({{0, 1}, {1, 2}, {2, 1}});
      const bool linear = kind == 2;
      if (kind != 0) {
        TableTexture t;
        t.format = linear ? kFmtLinA8R8G8B8 : kFmtA8R8G8B8;
        t.width = t.height = kTextureSize;
        for (uint32_t i = 0; i < kTextureSize * kTextureSize; ++i) t.texels.push_back(rng.Argb());
        auto reference = std::make_shared<ReferenceTexture>();
        // The texels are copied before t is moved into the case; after the move t.texels could no
        // longer be relied on.
        reference->width = t.width, reference->height = t.height, reference->texels = t.texels;
        c.textures[n] = std::move(t);
        c.reference_textures[n] = std::move(reference);
        ReferenceStage& stage = in.stages[n];
        stage.texsize = {double(kTextureSize), double(kTextureSize), 0, 0};
        float m[4] = {rng.Step(-0.5f, 0.5f), rng.Step(-0.5f, 0.5f), rng.Step(-0.5f, 0.5f), rng.Step(-0.5f, 0.5f)};
        // The stage words and the reference get the same four numbers in the same order. As
        // multiples of 1/64 they are exact in both float and double.
        words[kTssBumpEnvMat00] = BitsOfFloat(m[0]), words[kTssBumpEnvMat01] = BitsOfFloat(m[1]);
        words[kTssBumpEnvMat10] = BitsOfFloat(m[2]), words[kTssBumpEnvMat11] = BitsOfFloat(m[3]);
        stage.bumpmat = {m[0], m[1], m[2], m[3]};
        float scale = rng.Step(0, 1.5f), offset = rng.Step(-0.25f, 0.5f);
        words[kTssBumpEnvLScale] = BitsOfFloat(scale), words[kTssBumpEnvLOffset] = BitsOfFloat(offset);
        stage.bumplum = {scale, offset, 0, 0};
      }
      RandomPixelCase::Ramp& ramp = c.ramps[n];
      // A linear texture is addressed in texels, a swizzled one from 0 to 1, so the same walk
      // spans 4 or 1.
      const double across = linear ? kTextureSize : 1.0;
      const double step = (rng.Chance(50) ? 1 : -1) * across / kCellSize;
      const bool swap = rng.Chance(30);
      // Starts are 0, 0.25, 0.5 or 0.75 for a swizzled texture and 0 to 3 for a linear one. A
      // start of 0.75 with a rising step ends at 1.75, so addressing beyond the edge is exercised
      // too.
      ramp.c[0] = across * rng.Below(kTextureSize) / kTextureSize;
      ramp.c[1] = across * rng.Below(kTextureSize) / kTextureSize;
      (swap ? ramp.dy : ramp.dx)[0] = step;
      (swap ? ramp.dx : ramp.dy)[1] = (rng.Chance(50) ? 1 : -1) * across / kCellSize;
      ramp.c[2] = rng.Step(-1, 1);
      // Half the entries are 1. The others are powers of two or -1, so multiplying by w and
      // dividing again loses no precision: 0.25 at w = 2 is passed as 0.5 and comes back as 0.25.
      static constexpr double kW[] = {1, 1, 1, 1, 0.5, 2, 0.25, -1};
      ramp.c[3] = c.program ? kW[rng.Below(8)] : rng.Step(-1, 2);
      // A projective draw divides by w: scaled by w, x and y come out as above.
      if (c.program)
        for (Vec4* v : {&ramp.c, &ramp.dx, &ramp.dy}) (*v)[0] *= ramp.c[3], (*v)[1] *= ramp.c[3];
    }

    // Colours, constants and the per-pixel tests.
    const uint32_t diffuse = rng.Argb(), specular = rng.Argb();
    // The vertex format has no room for back colours, so without a program they equal the front
    // ones.
    uint32_t backDiffuse = diffuse, backSpecular = specular;
    if (c.program) {
      backDiffuse = rng.Argb(), backSpecular = rng.Argb();
      if (rng.Chance(40)) s.render_states[kRsTwoSidedLighting] = 1;
    }
    in.diffuse = ColorFromArgb(diffuse), in.specular = ColorFromArgb(specular);
    in.back_diffuse = ColorFromArgb(backDiffuse), in.back_specular = ColorFromArgb(backSpecular);
    in.front = rng.Chance(60);
    if (rng.Chance(50)) {
      s.render_states[kRsSpecularEnable] = 1;
      in.specular_enable = true;
    }
    const uint32_t fogColor = rng.Argb(), factor = rng.Argb();
    s.render_states[kRsFogColor] = fogColor;
    s.render_states[kRsTextureFactor] = factor;
    in.fog_color = ColorFromArgb(fogColor), in.texture_factor = ColorFromArgb(factor);
    // Stage st keeps its two constants at 2 * st and 2 * st + 1, so stage 3 uses 6 and 7, and the
    // final combiner's pair follows at 16 and 17. They are set for fixed-function cases as well.
    for (uint32_t st = 0; st < 8; ++st) {
      uint32_t c0 = rng.Argb(), c1 = rng.Argb();
      s.SetRegister(kMethodCombinerFactor0 + 4 * st, c0);
      s.SetRegister(kMethodCombinerFactor1 + 4 * st, c1);
      in.combiner_constants[2 * st] = ColorFromArgb(c0), in.combiner_constants[2 * st + 1] = ColorFromArgb(c1);
    }
    const uint32_t final0 = rng.Argb(), final1 = rng.Argb();
    s.SetRegister(kMethodFinalFactor0, final0), s.SetRegister(kMethodFinalFactor1, final1);
    in.combiner_constants[16] = ColorFromArgb(final0), in.combiner_constants[17] = ColorFromArgb(final1);
    if (rng.Chance(35)) {
      uint32_t function = rng.Below(8);
      s.SetRegister(kMethodAlphaTestEnable, 1);
      // The register takes 0x200 to 0x207 and the reference the bare 0 to 7; 4 is the greater-than
      // test, 0x204.
      s.SetRegister(kMethodAlphaFunc, 0x200 + function);
      in.alpha_function = function;
    }
    in.alpha_reference = rng.Byte();
    s.SetRegister(kMethodAlphaRef, in.alpha_reference);

    // Fog: a vertex program's fog output is the factor itself; the fixed-function vertex
    // shader works it out from the depth by the table mode.
    const bool fog = rng.Chance(50);
    if (fog) s.render_states[kRsFogEnable] = 1;
    // The range passes 0 and 1 on both sides, so factors that need clamping occur.
    float depth = 0.5f, fogValue = rng.Step(-0.25f, 1.25f);
    if (!c.program) {
      depth = rng.Step(0, 1);
      uint32_t mode = rng.Below(4);
      // end lies at least 0.25 above start, so the linear factor below never divides by zero.
      float start = rng.Step(0, 0.5f), end = start + rng.Step(0.25f, 1), density = rng.Step(0, 2);
      s.render_states[kRsFogTableMode] = mode;
      s.render_states[kRsFogStart] = BitsOfFloat(start);
      s.render_states[kRsFogEnd] = BitsOfFloat(end);
      s.render_states[kRsFogDensity] = BitsOfFloat(density);
      double d = depth;
      // The factor is left unclamped: in mode 3, depth 1 with start 0 and end 0.25 gives (0.25 -
      // 1) / 0.25 = -3. Mode 1 is exponential, and mode 2 squares the exponent.
      in.fog_factor = !fog || mode == 0 ? 1
                      : mode == 3      ? (double(end) - d) / (double(end) - start)
                      : mode == 1      ? std::exp(-d * density)
                                       : std::exp(-(d * density) * (d * density));
    } else {
      in.fog_factor = fog ? fogValue : 1;
    }

    // The quad over the cell, wound front or back as chosen (clockwise is the front).
    const float x0 = float(c.cell_x), y0 = float(c.cell_y);
    const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Swapping left and right in each row reverses the winding but covers the same cell. Position
    // and coordinates are both taken from the corner, so the ramps do not change with the facing.
    const int backOrder[4] = {1, 0, 3, 2};
    auto coordinateAt = [&](int n, int cx, int cy, int k) {
      const auto& r = c.ramps[n];
      // This is the ramp InputsAt evaluates, taken at the cell's corners, so interpolating between
      // them meets it at the pixel centres. The sum is made in double and rounded once.
      return float(r.c[k] + r.dx[k] * (cx * double(kCellSize)) + r.dy[k] * (cy * double(kCellSize)));
    };
    c.vertex_count = 4;
    if (c.program) {
      s.vertex_shader = PassThroughProgram();
      s.vertex_shader_handle = 1;
      std::vector<ProgramVertex> v(4);
      for (int i = 0; i < 4; ++i) {
        const int* corner = corners[in.front ? i : backOrder[i]];
        ProgramVertex& p = v[i];
        p = {{x0 + corner[0] * float(kCellSize), y0 + corner[1] * float(kCellSize), depth, 1},
             diffuse, specular, backDiffuse, backSpecular, {fogValue, 0, 0, 1}, {}};
        for (int n = 0; n < 4; ++n)
          for (int k = 0; k < 4; ++k) p.coordinates[n][k] = coordinateAt(n, corner[0], corner[1], k);
      }
      c.stride = sizeof(ProgramVertex);
      c.vertices.resize(sizeof(ProgramVertex) * 4);
      std::memcpy(c.vertices.data(), v.data(), c.vertices.size());
    } else {
      s.vertex_shader_handle = kFormatXyz | kFormatDiffuse | kFormatSpecular | kFormatFourSets | kFormatFloat4Sets;
      std::vector<FormatVertex> v(4);
      for (int i = 0; i < 4; ++i) {
        const int* corner = corners[in.front ? i : backOrder[i]];
        float px = x0 + corner[0] * float(kCellSize), py = y0 + corner[1] * float(kCellSize);
        FormatVertex& f = v[i];
        // Pixels to clip space: x runs from -1 at the left edge to 1 at the right, and y is
        // flipped, with row 0 at 1 and the bottom edge at -1.
        f = {{px * 2 / float(kRandomTargetWidth) - 1, 1 - py * 2 / float(kRandomTargetHeight), depth},
             diffuse, specular, {}};
        for (int n = 0; n < 4; ++n)
          for (int k = 0; k < 4; ++k) f.coordinates[n][k] = coordinateAt(n, corner[0], corner[1], k);
      }
      c.stride = sizeof(FormatVertex);
      c.vertices.resize(sizeof(FormatVertex) * 4);
      std::memcpy(c.vertices.data(), v.data(), c.vertices.size());
    }
  }
  return cases;
}

PixelInputs InputsAt(const RandomPixelCase& c, uint32_t px, uint32_t py) {
  PixelInputs in = c.inputs;
  for (int n = 0; n < kTextureStageCount; ++n) {
    const auto& r = c.ramps[n];
    // px and py count from the cell's corner, not the target's, because the ramps start there; 0.5
    // moves to the pixel centre.
    for (int k = 0; k < 4; ++k) in.coordinates[n][k] = r.c[k] + r.dx[k] * (px + 0.5) + r.dy[k] * (py + 0.5);
    // A borrowed pointer, null for a stage without a texture; the case keeps ownership.
    in.stages[n].texture = c.reference_textures[n].get();
  }
  return in;
}

StageTextureRecords RandomCaseRecords(const RandomPixelCase& c) {
  // Stages without a texture keep a zeroed record. The addresses follow the same formula as in
  // RandomCaseTexts, and the two must agree for the records to match the bound textures. A 4 x 4
  // texture takes 64 bytes, so steps of 0x1000 keep them apart.
  StageTextureRecords records{};
  for (int n = 0; n < kTextureStageCount; ++n)
    if (c.textures[n]) records[n] = TextureRecord(TableTextureDesc(*c.textures[n], 0x10000 + 0x1000 * n));
  return records;
}

DrawArgs RandomCaseDrawArgs(const RandomPixelCase& c,
                            const std::array<std::optional<TextureDesc>, kTextureStageCount>& textures) {
  DrawArgs a;
  a.state = &c.state;
  a.primitive = c.primitive;
  a.vertex_count = c.vertex_count;
  a.streams[0] = {{c.vertices.data(), c.vertices.size()}, c.stride, true};
  a.textures = textures;
  return a;
}

std::pair<std::string, std::string> RandomCaseTexts(const RandomPixelCase& c) {
  std::array<std::optional<TextureDesc>, kTextureStageCount> textures;
  for (int n = 0; n < kTextureStageCount; ++n)
    if (c.textures[n]) textures[n] = TableTextureDesc(*c.textures[n], 0x10000 + 0x1000 * n);
  DrawArgs a = RandomCaseDrawArgs(c, textures);
  // The order matters: the setup is made from the draw arguments, and the edge-fix choice needs
  // both before the shader arguments can be built.
  VertexSetup setup = PrepareDrawVertices(a);
  DrawShaderArgs args = BuildDrawShaderArgs(c.state, setup, RandomCaseRecords(c), DrawUsesEdgeFix(a, setup));
  return {DrawVertexText(args), DrawPixelText(args)};
}

PixelShaderKey RandomCaseKey(const RandomPixelCase& c) { return BuildPixelShaderKey(c.state, RandomCaseRecords(c)); }

std::string DescribeKey(const PixelShaderKey& key) {
  std::string s;
  char line[256];
  auto add = [&](const char* format, auto... v) {
    // snprintf cuts a piece at 255 characters, so longer text has to be split over several calls.
    // The arguments must match the format's conversions one for one.
    std::snprintf(line, sizeof line, format, v...);
    s += line;
  };
  if (key.programmable) {
    add("combiners: count %08X, final %08X %08X, modes %u %u %u %u, dot mapping %03X, input texture %08X, "
        "compare %04X\n",
        key.combiner_count, key.final_inputs_abcd, key.final_inputs_efg, key.texture_modes & 31,
        key.texture_modes >> 5 & 31, key.texture_modes >> 10 & 31, key.texture_modes >> 15 & 31, key.dot_mapping,
        key.input_texture, key.compare_mode);
    for (int st = 0; st < 8; ++st)
      add("  stage %d: rgb %08X -> %08X, alpha %08X -> %08X\n", st, key.rgb_inputs[st], key.rgb_outputs[st],
          key.alpha_inputs[st], key.alpha_outputs[st]);
  } else {
    for (int n = 0; n < 4; ++n) {
      const StageRecord& r = key.stages[n];
      // In each bracket argument 0 comes last, after arguments 1 and 2.
      add("stage %d: colour op %u (%02X, %02X, %02X), alpha op %u (%02X, %02X, %02X), result %u\n", n, r.color_op,
          r.color_arg1, r.color_arg2, r.color_arg0, r.alpha_op, r.alpha_arg1, r.alpha_arg2, r.alpha_arg0,
          r.result_arg);
    }
  }
  for (int n = 0; n < 4; ++n) {
    const StageTextureRecord& t = key.textures[n];
    add("texture %d: kind %u, linear %u, depth %u, flags %u\n", n, t.kind, t.linear, t.depth_class, t.flags);
  }
  add("alpha kill %X, flat %u, two-sided %u, projective %X, edge fix %u\n", key.alpha_kill, key.flat, key.two_sided,
      key.projective, key.edge_fix);
  return s;
}

}  // namespace gpu::testing
