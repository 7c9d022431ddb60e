// Every text the generators can produce must compile for its profile. The corpus below
// walks every branch of each generator (instruction fields, conversion codes, lighting
// and texture-coordinate paths, combiner inputs, outputs and mappings, texture-stage
// operations and arguments, texture addressing modes with every texture kind, fog, edge
// fix on and off, the point expansion of every kind of vertex text, both hook sets) and
// compiles each text twice in the native build: with vkd3d-shader, a real HLSL compiler
// that makes the DXBC bytecode the back end takes (and the program's own compiler under
// Wine), and with glslang's HLSL front end (as glslangValidator -D -V would). Wine's
// compiler accepts too little to judge, so under Wine the texts are only generated.
//
// Where the compilers differ, or a text is not meant to compile:
// - vkd3d-shader does not read the vertex programs' infinity literal, which the system's
//   compiler does: it compiles the text with the literal spelt as a bit pattern
//   (TestCompilerText), the only difference between what the tests and the program compile;
// - glslang accepts an ordinary Sample through a comparison sampler (and passes a
//   Texture2D<float> where a Texture2D is declared), which the real compiler rejects; the
//   texts must therefore read a depth-compare stage only through shadow(), which
//   DepthStagesAreOnlyReadByComparison checks on the text itself, in both builds.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/shaders/combiners.h"
#include "host/shaders/declarations.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/fixed_vertex.h"
#include "host/shaders/keys.h"
#include "host/shaders/pixel_shader.h"
#include "host/shaders/test_encoding.h"
#include "host/shaders/test_hooks.h"
#include "host/shaders/vertex_program.h"

#if !defined(_WIN32)
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "host/shaders/test_compiler.h"
#endif

namespace gpu {
namespace {

using testing::kConstant;
using testing::kInput;
using testing::kTemporary;
using testing::Program;
using testing::VpInstruction;
using testing::VpOperand;

struct Text {
  std::string name;   // the key, readable
  const char* stage;  // glslang stage: vert or frag
  std::string text;
};

std::string Hex(uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
  return buffer;
}

// ---- vertex programs ----------------------------------------------------------------

// The edge fix adds the same fixed texts to any text: every fourth text of the corpus
// also goes through it, which covers it without compiling everything twice.
bool EdgeFixTurn(const std::vector<Text>& out) { return out.size() % 4 == 1; }

void AddVertex(std::vector<Text>& out, const std::string& name, const std::string& text) {
  out.push_back({name, "vert", text});
  if (EdgeFixTurn(out)) out.push_back({name + " edge fix", "vert", AddUnstretchEdgeFix(text)});
}

void AddVertexProgram(std::vector<Text>& out, const std::string& name, const std::vector<uint32_t>& program,
                      uint16_t mask, uint64_t layout) {
  AddVertex(out, name, GenerateVertexProgramHlsl(program, mask, layout));
}

VpOperand Temp(uint32_t t, bool negate = false, std::array<uint32_t, 4> swizzle = {0, 1, 2, 3}) {
  return {kTemporary, t, negate, swizzle};
}
VpOperand Input() { return {kInput, 0, false, {0, 1, 2, 3}}; }
VpOperand Constant(bool negate = false) { return {kConstant, 0, negate, {3, 2, 1, 0}}; }

void VertexProgramCorpus(std::vector<Text>& out) {
  // Every MAC and ILU operation, alone and paired, every output address from both units:
  // one program a MAC operation, one instruction a ILU operation.
  for (uint32_t mac = 0; mac < 16; ++mac) {
    std::vector<uint32_t> program;
    for (uint32_t ilu = 0; ilu < 8; ++ilu) {
      VpInstruction in;
      in.mac = mac;
      in.ilu = ilu;
      in.a = Temp(2, true);
      in.b = Input();
      in.input = 0;
      in.c = Constant();
      in.constant = 5 + mac;
      in.temporary = (mac + ilu) % 16;
      in.mac_mask = 15;
      in.ilu_mask = (mac + ilu) % 16;
      in.output_register = true;
      in.output_address = (mac * 8 + ilu) % 16;
      in.output_from_ilu = (ilu & 1) != 0;
      in.output_mask = 1 + (mac + ilu) % 15;
      in.final = ilu == 7;
      for (uint32_t w : in.Encode()) program.push_back(w);
    }
    AddVertexProgram(out, "vp mac " + std::to_string(mac) + " with ilu 0..7", program, 0x0001, 0);
  }

  // Every temporary read (13..15 included) and write, every input read with and without
  // a stream, constants absolute, relative and past the end, through every operand.
  for (uint32_t r = 0; r < 16; ++r) {
    VpInstruction move;
    move.mac = 1;
    move.a = Temp(r, r & 1, {r & 3, (r + 1) & 3, (r + 2) & 3, (r + 3) & 3});
    move.temporary = r;
    move.mac_mask = 15 - r;
    VpInstruction scalar;
    scalar.ilu = 2 + r % 6;  // rcp..lit, C read as one component where scalar
    scalar.c = Temp(r, true);
    scalar.temporary = (r + 3) % 16;
    scalar.ilu_mask = r;
    VpInstruction mad;
    mad.mac = 4;
    mad.a = Input();
    mad.input = r;
    mad.b = Constant();
    mad.constant = r * 17;  // up to 255
    mad.relative = (r & 1) != 0;
    mad.c = Temp(r);
    mad.temporary = r;
    mad.mac_mask = 15;
    mad.output_register = true;
    mad.output_address = r;
    mad.output_mask = r;
    VpInstruction arl;
    arl.mac = 13;
    arl.a = Constant();
    arl.constant = r;
    VpInstruction relative;
    relative.mac = 7;
    relative.a = Constant();
    relative.constant = 255 - r;
    relative.relative = true;
    relative.b = Temp(12);
    relative.temporary = 12;
    relative.mac_mask = 8;
    relative.final = true;
    for (uint16_t mask : {uint16_t(0), uint16_t(0xFFFF), uint16_t(1u << r)})
      AddVertexProgram(out, "vp registers " + std::to_string(r) + " mask " + Hex(mask),
                       Program({move, scalar, mad, arl, relative}), mask, 0);
  }

  // Every conversion code, with a varied input set; the empty input set.
  for (uint64_t code = 0; code < 16; ++code) {
    uint16_t mask = uint16_t(0x0E1D | (1u << (code % 16)));
    uint64_t layout = 0;
    for (int i = 0; i < 16; ++i)
      if ((mask >> i) & 1) layout |= ((code + uint64_t(i == 2 ? 4 : 0)) & 15) << (4 * i);
    VpInstruction in;
    in.mac = 3;
    in.a = Input();
    in.input = uint32_t(code);
    in.c = Input();
    in.output_register = true;
    in.output_mask = 15;
    AddVertexProgram(out, "vp layout " + Hex(layout) + " mask " + Hex(mask), Program({in}), mask, layout);
  }
  AddVertexProgram(out, "vp empty, no inputs", {}, 0, 0);
  AddVertexProgram(out, "vp partial instruction", {1, 2, 3, 4, 5, 6}, 0x3, 0);
}

// ---- points -----------------------------------------------------------------------------

// The point expansion of each kind of vertex text: a program's with its inputs as they come,
// with inputs to widen and with none (whose inputs hold the vertex id already), the fixed
// function's, pretransformed or not. Its sprite lines come with the title's hooks.
void PointCorpus(std::vector<Text>& out, const std::string& hooks) {
  FixedVertexKey lit{};
  lit.lighting = 0xF;
  lit.light_types = 0x1B;
  const std::pair<std::string, std::string> texts[] = {
      {"vp", GenerateVertexProgramHlsl({}, 0x9, 0)},
      {"vp widened", GenerateVertexProgramHlsl({}, 0x21, 0x100001)},
      {"vp no inputs", GenerateVertexProgramHlsl({}, 0, 0)},
      {"ff", GenerateFixedVertexHlsl(0x1E3D, false, 0, lit)},
      {"ff pretransformed", GenerateFixedVertexHlsl(0x19, true, 0, FixedVertexKey{})},
  };
  for (const auto& [name, text] : texts) out.push_back({name + " points, " + hooks, "vert", AddPointExpansion(text)});
}

// ---- fixed-function vertex shaders ----------------------------------------------------

void AddFixedVertex(std::vector<Text>& out, uint16_t mask, bool pretransformed, uint64_t layout,
                    const FixedVertexKey& key) {
  std::string name = "ff vertex mask " + Hex(mask) + (pretransformed ? " pretransformed" : "") +
                     " layout " + Hex(layout) + " lighting " + Hex(key.lighting) + " lights " +
                     Hex(key.light_types) + " tc " + Hex(key.texcoords[0]) + "," + Hex(key.texcoords[1]) +
                     "," + Hex(key.texcoords[2]) + "," + Hex(key.texcoords[3]);
  AddVertex(out, name, GenerateFixedVertexHlsl(mask, pretransformed, layout, key));
}

void FixedVertexCorpus(std::vector<Text>& out) {
  const uint16_t kAll = 0x1E3D;  // position, normal, colours, fog, coordinates 0..3
  const uint16_t kPositionOnly = 0x1;
  for (uint16_t mask : {kAll, kPositionOnly}) {
    // Lighting switches with every light type on some lights; material sources 0..3 in
    // every field, with and without vertex colours.
    for (uint32_t switches = 1; switches < 16; switches += 2) {
      FixedVertexKey key{};
      key.lighting = switches | 0xE400;
      key.light_types = 0xE4E4 >> (switches & 6);
      AddFixedVertex(out, mask, false, 0, key);
    }
    for (uint32_t source = 0; source < 4; ++source) {
      FixedVertexKey key{};
      key.lighting = 0xF | source << 8 | ((source + 1) & 3) << 10 | ((source + 2) & 3) << 12 |
                     ((source + 3) & 3) << 14;
      AddFixedVertex(out, mask, false, 0, key);
    }
    // Each light type alone, with and without specular.
    for (uint32_t type = 1; type < 4; ++type) {
      for (uint32_t specular : {0u, kLightingSpecular}) {
        FixedVertexKey key{};
        key.lighting = kLightingOn | specular;
        key.light_types = type << (2 * (type + specular));
        AddFixedVertex(out, mask, false, 0, key);
      }
    }
    // Texture coordinates: every generation mode, transform count and projection, with
    // varied coordinate sets and component counts, four stages a key.
    FixedVertexKey key{};
    int stage = 0;
    for (uint32_t generation = 0; generation < 8; ++generation) {
      for (uint32_t count = 0; count < 8; ++count) {
        for (uint32_t projected = 0; projected < 2; ++projected) {
          uint32_t set = (generation + count) & 3;
          uint32_t components = 1 + (generation + count + projected) % 4;
          key.texcoords[stage] = set | generation << 4 | count << 8 | projected << 11 | components << 12;
          if (++stage == 4) {
            AddFixedVertex(out, mask, false, 0, key);
            // Pretransformed vertices pass everything through, whatever the key holds.
            if (generation % 4 == 0) {
              key.lighting = 0xFFFF;
              key.light_types = 0xFFFF;
              AddFixedVertex(out, mask, true, 0, key);
              key.lighting = key.light_types = 0;
            }
            stage = 0;
          }
        }
      }
    }
  }
  // Converted inputs.
  FixedVertexKey lit{};
  lit.lighting = 0xFFFF;
  lit.light_types = 0x1B;
  for (bool pretransformed : {false, true}) {
    AddFixedVertex(out, 0x1E3D, pretransformed, 0x4444000000543021ull, lit);
    AddFixedVertex(out, 0x1E3D, pretransformed, 0x1111000000144321ull, lit);
  }
  FixedVertexKey none{};
  AddFixedVertex(out, 0, false, 0, none);
  AddFixedVertex(out, 0, true, 0, none);
}

// ---- pixel shaders --------------------------------------------------------------------

std::string KeyName(const PixelShaderKey& key) {
  std::string name = key.programmable ? "ps combiners" : "ps fixed";
  name += " key";
  const uint32_t* words = reinterpret_cast<const uint32_t*>(&key);
  for (size_t i = 0; i < sizeof key / 4; ++i)
    if (words[i] != 0) name += " [" + std::to_string(i) + "]=" + Hex(words[i]);
  return name;
}

void AddPixel(std::vector<Text>& out, PixelShaderKey key) {
  out.push_back({KeyName(key), "frag", GeneratePixelHlsl(key)});
  if (EdgeFixTurn(out)) {
    key.edge_fix = 1;
    out.push_back({KeyName(key), "frag", GeneratePixelHlsl(key)});
  }
}

constexpr StageTextureRecord kTextureVariants[] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, kSpreadSampling},
    {1, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 1, 0}, {3, 0, 2, 0}, {1, 1, 2, kSpreadSampling},
    {3, 1, 0, kSpreadSampling}, {0, 0, 1, 0},
};

void FixedPixelCorpus(std::vector<Text>& out) {
  auto stage = [](uint32_t colorOp, uint32_t arg1, uint32_t arg2, uint32_t arg0, uint32_t alphaOp,
                  uint32_t result) {
    return StageRecord{colorOp, arg1, arg2, arg0, alphaOp, arg1, arg2, arg0, result};
  };
  // Every operation on both channels, on every stage.
  for (uint32_t op = 0; op < 28; ++op) {
    PixelShaderKey key = testing::ZeroKey();
    for (int n = 0; n < 4; ++n) {
      key.textures[n] = {1, 0, 0, 0};
      key.stages[n] = stage(n == 0 ? (op < 2 ? 2 : op) : op, 0x02, 0x00, 0x11, op, n == 2 ? 5 : 1);
    }
    AddPixel(out, key);
  }
  // Every argument code (source, complement, alpha replicate), through operations that
  // read all three arguments and the alpha of argument 1: four codes a key.
  for (uint32_t first = 0; first < 64; first += 4) {
    PixelShaderKey key = testing::ZeroKey();
    const uint32_t ops[4] = {24, 23, 18 + (first / 4) % 4, 22};
    for (int n = 0; n < 4; ++n) {
      uint32_t code = first + uint32_t(n);
      key.textures[n] = {uint8_t(n % 4), 0, 0, 0};
      key.stages[n] = stage(ops[n], code, (code + 7) % 64, (code + 13) % 64, ops[(n + 1) % 4], code & 5);
    }
    AddPixel(out, key);
  }
  // Every texture kind, layout, depth class and spread flag; projective, alpha kill,
  // two-sided, flat.
  int variants = int(sizeof kTextureVariants / sizeof kTextureVariants[0]);
  for (int v = 0; v < variants; ++v) {
    for (uint32_t projective : {0u, 0xFu}) {
      PixelShaderKey key = testing::ZeroKey();
      for (int n = 0; n < 4; ++n) {
        key.textures[n] = kTextureVariants[(v + n) % variants];
        key.stages[n] = stage(4, 0x02, 0x01, 0, 4, 1);
      }
      key.projective = projective;
      key.alpha_kill = projective ? 0xF : 0x5;
      key.two_sided = projective ? 1 : 0;
      key.flat = 1;
      AddPixel(out, key);
    }
  }
  // Chains ending at each stage.
  for (int end = 0; end < 4; ++end) {
    PixelShaderKey key = testing::ZeroKey();
    for (int n = 0; n < 4; ++n) key.stages[n] = stage(n == end ? 1 : 7, 0x02, 0x00, 0, 2, 1);
    AddPixel(out, key);
  }
}

PixelShaderKey CorpusCombinerKey() {
  PixelShaderKey key = testing::ZeroKey();
  key.programmable = 1;
  return key;
}

void TextureModeCorpus(std::vector<Text>& out, int variantStep) {
  // Every addressing mode on all four stages, with every texture variant, dot mappings and
  // source stages (earlier, own and later ones), clip-plane comparisons and alpha kill.
  int variants = int(sizeof kTextureVariants / sizeof kTextureVariants[0]);
  for (uint32_t mode = 0; mode < 32; ++mode) {
    for (int v = 0; v < variants; v += variantStep) {
      PixelShaderKey key = CorpusCombinerKey();
      for (int n = 0; n < 4; ++n) {
        key.texture_modes |= mode << (5 * n);
        key.textures[n] = kTextureVariants[(v + n) % variants];
      }
      key.dot_mapping = uint32_t(v * 0x531) & 0xFFF;
      key.input_texture = uint32_t(v % 4) << 16 | uint32_t((v * 3) % 5) << 20;
      key.compare_mode = uint32_t(v) * 0x1357;
      key.alpha_kill = uint32_t(v) & 0xF;
      key.two_sided = v & 1;
      AddPixel(out, key);
    }
  }
}

void CombinerPixelCorpus(std::vector<Text>& out) {
  TextureModeCorpus(out, 1);
  // The dot-product chains as the console runs them, after a normal fetch.
  const uint32_t chains[][4] = {{1, 17, 9, 0},  {1, 17, 17, 13}, {1, 17, 17, 14}, {1, 17, 17, 12},
                                {1, 17, 11, 12}, {1, 6, 7, 15},  {1, 2, 16, 10},  {4, 5, 17, 9},
                                {3, 17, 12, 11}, {0, 9, 13, 14}};
  for (const auto& chain : chains) {
    for (uint32_t mapping = 0; mapping < 16; mapping += 3) {
      PixelShaderKey key = CorpusCombinerKey();
      for (int n = 0; n < 4; ++n) {
        key.texture_modes |= chain[n] << (5 * n);
        key.textures[n] = {uint8_t(chain[n] == 14 || chain[n] == 12 ? 3 : 1), 0, 0, 0};
      }
      key.dot_mapping = mapping | ((mapping + 1) & 15) << 4 | ((mapping + 2) & 15) << 8;
      key.input_texture = 1u << 16 | 2u << 20;
      AddPixel(out, key);
    }
  }

  // Every input byte (register, channel, mapping) in every position of both portions.
  for (uint32_t first = 0; first < 256; first += 64) {
    PixelShaderKey key = CorpusCombinerKey();
    key.combiner_count = 8 | kCombinerUniqueC0;
    for (int s = 0; s < 8; ++s) {
      auto word = [&](uint32_t base) {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= ((base + 4 * s + i) & 0xFF) << (8 * i);
        return w;
      };
      key.rgb_inputs[s] = word(first);
      key.alpha_inputs[s] = word(first + 32);
      key.rgb_outputs[s] = 0xC | 0xD << 4 | 0x8 << 8;
      key.alpha_outputs[s] = 0x4 | 0x5 << 4 | 0x9 << 8;
    }
    key.texture_modes = 1 | 1 << 5 | 1 << 10 | 1 << 15;
    for (int n = 0; n < 4; ++n) key.textures[n] = {1, 0, 0, 0};
    AddPixel(out, key);
  }
  // Every output word feature: destinations, dot products, mux, mappings, blue to alpha.
  for (uint32_t variant = 0; variant < 16; ++variant) {
    PixelShaderKey key = CorpusCombinerKey();
    key.combiner_count = 8 | (variant & 1 ? kCombinerMuxMsb : 0) | (variant & 2 ? kCombinerUniqueC1 : 0);
    for (int s = 0; s < 8; ++s) {
      uint32_t i = variant * 8 + uint32_t(s);
      uint32_t outputs = (i & 15) | ((i + 5) & 15) << 4 | ((i + 9) & 15) << 8 | (i & 7) << 12 |
                         ((i >> 3) & 7) << 15 | ((i >> 1) & 3) << 18;
      key.rgb_outputs[s] = outputs;
      key.alpha_outputs[s] = outputs ^ 0x7000;
      key.rgb_inputs[s] = 0x44C82D13u + i * 0x01010101u;
      key.alpha_inputs[s] = 0x5C9B3E41u + i * 0x01010101u;
    }
    AddPixel(out, key);
  }
  // Stage counts, including the ones past eight.
  for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 255u}) {
    PixelShaderKey key = CorpusCombinerKey();
    key.combiner_count = count;
    for (int s = 0; s < 8; ++s) {
      key.rgb_inputs[s] = 0x04050C0D;
      key.rgb_outputs[s] = 0xC0D;
    }
    AddPixel(out, key);
  }
  // The final combiner: every input byte in each of A..G, with every flag combination.
  for (uint32_t base = 0; base < 256; base += 16) {
    for (uint32_t flags = 0; flags < 8; ++flags) {
      if (flags != 0 && base % 64 != 0) continue;
      PixelShaderKey key = CorpusCombinerKey();
      key.combiner_count = 1;
      key.rgb_inputs[0] = 0x0405080C;
      key.rgb_outputs[0] = 0xC00;
      auto byte = [&](uint32_t k) { return (base + k * 37) & 0xFF; };
      key.final_inputs_abcd = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
      key.final_inputs_efg = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | flags << 5;
      AddPixel(out, key);
    }
  }
  for (uint32_t reg = 0; reg < 16; ++reg) {
    PixelShaderKey key = CorpusCombinerKey();
    key.final_inputs_abcd = (reg | 0x10) << 24 | reg << 16 | (reg | 0xE0) << 8 | 0x0E;
    key.final_inputs_efg = reg << 24 | 0x0F << 16 | (reg | 0x10) << 8 | 0xE0;
    AddPixel(out, key);
  }
}

std::vector<Text> Corpus() {
  std::vector<Text> out;
  VertexProgramCorpus(out);
  FixedVertexCorpus(out);
  PointCorpus(out, "default hooks");
  FixedPixelCorpus(out);
  CombinerPixelCorpus(out);
  return out;
}

// glslang accepts a comparison sampler (and its Texture2D<float>) in an ordinary sample,
// which the real compiler rejects: a depth-compare stage may only be read by shadow().
std::string ComparisonMisuse(const std::string& text) {
  for (int n = 0; n < 4; ++n) {
    std::string sampler = "smp" + std::to_string(n), texture = "tex" + std::to_string(n);
    if (text.find("SamplerComparisonState " + sampler) == std::string::npos) continue;
    std::string shadowCall = "shadow(" + texture + ", " + sampler;
    for (const std::string& name : {sampler, texture}) {
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool declaration = text.compare(at + name.size(), 12, " : register(") == 0;
        size_t callAt = text.rfind(shadowCall, at);
        bool inShadow = callAt != std::string::npos && at <= callAt + shadowCall.size();
        if (!declaration && !inShadow) return name + " read outside shadow() at offset " + std::to_string(at);
      }
    }
  }
  return std::string();
}

TEST(HlslCorpusShape, DepthStagesAreOnlyReadByComparison) {
  std::vector<Text> texts;
  FixedPixelCorpus(texts);
  CombinerPixelCorpus(texts);
  {
    testing::ScopedHooks scope(std::make_shared<testing::AnsweringHooks>());
    FixedPixelCorpus(texts);
    TextureModeCorpus(texts, 1);
  }
  int failures = 0;
  for (const Text& t : texts) {
    std::string misuse = ComparisonMisuse(t.text);
    if (!misuse.empty() && ++failures <= 10) ADD_FAILURE() << t.name << ": " << misuse;
  }
  EXPECT_EQ(failures, 0);
}

// ---- the compile step -------------------------------------------------------------------

#if !defined(_WIN32)

// Compiles every text with glslang on a few threads; one message per failing text, which
// names the file the text was written to.
std::vector<std::string> CompileAll(const std::vector<Text>& texts, const std::string& directory) {
  std::vector<std::string> failures;
  std::mutex mutex;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < texts.size(); i = next++) {
      std::string messages;
      if (testing::CompileWithGlslang(texts[i].text, texts[i].stage, messages)) continue;
      const std::string path = directory + "/" + std::to_string(i) + ".hlsl";
      std::ofstream(path) << texts[i].text;
      std::lock_guard lock(mutex);
      failures.push_back(texts[i].name + " (" + path + "):\n" + messages);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned n = 0; n < threads; ++n) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  return failures;
}

class HlslCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hvn-hlsl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    // Kept when something failed, so the texts can be read.
    if (!directory_.empty() && !HasFailure()) {
      std::error_code ignored;
      std::filesystem::remove_all(directory_, ignored);
    }
  }
  void ExpectAllCompile(const std::vector<Text>& texts) {
    std::vector<std::string> failures = CompileAll(texts, directory_);
    for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
    EXPECT_EQ(failures.size(), 0u) << "of " << texts.size() << " texts";
  }
  std::string directory_;
};

TEST_F(HlslCorpus, EveryTextCompilesWithTheDefaultHooks) {
  ExpectAllCompile(Corpus());
}

// The title's hooks change only the declaration after wvp, which no text but the point
// expansion's reads: a few texts of each generator show the declarations still compile.
std::vector<Text> TitleHookTexts() {
  testing::ScopedHooks scope(std::make_shared<testing::TitleHooks>());
  std::vector<Text> texts;
  PointCorpus(texts, "title hooks");
  PixelShaderKey fixed = testing::ZeroKey();
  fixed.stages[0] = {4, 2, 0, 0, 2, 2, 0, 0, 1};
  fixed.textures[0] = {1, 0, 0, 0};
  fixed.edge_fix = 1;
  PixelShaderKey combiners = fixed;
  combiners.programmable = 1;
  combiners.texture_modes = 1;
  FixedVertexKey lit{};
  lit.lighting = 0xF;
  lit.light_types = 0x1B;
  texts.push_back({"ps fixed", "frag", GeneratePixelHlsl(fixed)});
  texts.push_back({"ps combiners", "frag", GeneratePixelHlsl(combiners)});
  texts.push_back({"vp", "vert", AddUnstretchEdgeFix(GenerateVertexProgramHlsl({}, 0x1, 0))});
  texts.push_back({"ff", "vert", AddUnstretchEdgeFix(GenerateFixedVertexHlsl(0x1E3D, false, 0, lit))});
  return texts;
}

std::vector<Text> HookAnswerTexts() {
  testing::ScopedHooks scope(std::make_shared<testing::AnsweringHooks>());
  std::vector<Text> texts;
  FixedPixelCorpus(texts);
  TextureModeCorpus(texts, 3);
  return texts;
}

TEST_F(HlslCorpus, TextsCompileWithTheTitleHooks) {
  ExpectAllCompile(TitleHookTexts());
}

// Hooks that answer every slot: the cube replacement, the spread scale and the text after
// each fetch land in every texture path.
TEST_F(HlslCorpus, HookAnswersCompile) {
  ExpectAllCompile(HookAnswerTexts());
}

// ---- the test compiler ---------------------------------------------------------------

const char* Profile(const char* stage) { return std::strcmp(stage, "vert") == 0 ? "vs_5_0" : "ps_5_0"; }

// Compiles every text with the test compiler on a few threads; one message per text that
// fails.
std::vector<std::string> CompileAllToBytecode(const std::vector<Text>& texts) {
  std::vector<std::string> failures;
  std::mutex mutex;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < texts.size(); i = next++) {
      const Text& t = texts[i];
      std::vector<uint8_t> bytecode;
      std::string messages;
      const bool ok = testing::CompileForTests(t.text, "main", Profile(t.stage), bytecode, messages);
      std::string failure;
      if (!ok) failure = t.name + ":\n" + messages + "\n" + testing::TestCompilerText(t.text);
      if (ok && bytecode.size() < 32) failure = t.name + ": no bytecode";
      if (failure.empty()) continue;
      std::lock_guard lock(mutex);
      failures.push_back(failure);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned n = 0; n < threads; ++n) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  return failures;
}

TEST(HlslCorpusBytecode, EveryTextCompilesWithTheTestCompiler) {
  std::vector<Text> texts = Corpus();
  for (std::vector<Text> more : {TitleHookTexts(), HookAnswerTexts()})
    texts.insert(texts.end(), more.begin(), more.end());
  std::vector<std::string> failures = CompileAllToBytecode(texts);
  for (size_t i = 0; i < failures.size() && i < 10; ++i) ADD_FAILURE() << failures[i];
  EXPECT_EQ(failures.size(), 0u) << "of " << texts.size() << " texts, with " << testing::TestCompilerName();
}

TEST(HlslCorpusBytecode, TheInfinityLiteralIsTheOnlyChange) {
  struct Case {
    const char* text;
    const char* compiled;
  } cases[] = {
      {"return v == 0 ? (1.#INF).xxxx : x;", "return v == 0 ? (asfloat(0x7f800000)).xxxx : x;"},
      {"float4(-1.#INF, 1, -1.#INF, 1)", "float4(-asfloat(0x7f800000), 1, -asfloat(0x7f800000), 1)"},
      {"float4 a = 1.5; // no literal", "float4 a = 1.5; // no literal"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::TestCompilerText(c.text), c.compiled) << c.text;
}

// A move between registers that writes part of its destination with the source swizzle
// x, y, z, w gets the left-out components set to the first kept one; every other
// instruction, and the data a custom-data block carries, stays as it was.
TEST(HlslCorpusBytecode, PartialMovesGetASwizzleWineTranslatesAsWritten) {
  auto operand = [](uint32_t mode, uint32_t bits, uint32_t type = 0) {
    return 2u | mode << 2 | bits << 4 | type << 12 | 1u << 20;
  };
  constexpr uint32_t kMov = 0x36 | 5u << 24, kAdd = 0x00 | 7u << 24, kXyzw = 0xE4;
  std::vector<uint32_t> program = {
      0x50, 0,
      kMov, operand(0, 0xE), 0, operand(1, kXyzw), 1,               // mov r0.yzw, r1.xyzw
      kMov, operand(0, 0xF), 2, operand(1, kXyzw), 3,               // mov r2.xyzw, r3.xyzw
      kMov, operand(0, 0x1, 2), 0, operand(1, kXyzw), 5,            // mov o0.x, r5.xyzw
      kMov, operand(0, 0x6), 6, operand(1, 0x1B), 7,                // mov r6.yz, r7.wzyx
      kAdd, operand(0, 0xE), 0, operand(1, kXyzw), 1, operand(1, kXyzw), 1,
      0x35, 7, 3, kMov, operand(0, 0xE), 0, operand(1, kXyzw),      // custom data
      kMov, operand(0, 0xB), 8, operand(1, kXyzw), 9,               // mov r8.xyw, r9.xyzw
  };
  program[1] = uint32_t(program.size());
  std::vector<uint32_t> want = program;
  want[5] = operand(1, 1 | 1 << 2 | 2 << 4 | 3 << 6);   // r1.yyzw
  want[15] = operand(1, 0);                             // r5.xxxx
  want[39] = operand(1, 0 | 1 << 2 | 0 << 4 | 3 << 6);  // r9.xyxw
  EXPECT_EQ(testing::RewriteWholeRegisterMoves(program), 3u);
  EXPECT_EQ(program, want);
}

#else

TEST(HlslCorpus, GeneratesEveryText) {
  // No HLSL checker runs under Wine; the texts are still generated, each a whole shader.
  for (const Text& t : Corpus()) {
    ASSERT_GE(t.text.size(), 2u) << t.name;
    EXPECT_EQ(t.text.substr(t.text.size() - 2), "}\n") << t.name;
  }
}

#endif

}  // namespace
}  // namespace gpu
