#pragma once
// Test helpers: shader hooks like the title extension's, hooks that answer every slot,
// and a scope that installs hooks for one test.

#include <cstring>
#include <memory>
#include <string>

#include "host/shaders/declarations.h"
#include "host/shaders/keys.h"

namespace gpu::testing {

// Whether a generated text holds the given part, and how many times (overlapping).
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A pixel shader key with every byte zero.
inline PixelShaderKey ZeroKey() {
  PixelShaderKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  return key;
}

// The title's graphics extension declares its point constant in the draw constants.
class TitleHooks : public ShaderHooks {
 public:
  std::string ConstantDeclaration() const override { return "    float4 hvn_point;\n"; }
};

// Hooks that answer every text slot, so the generators' hook paths show in the text.
class AnsweringHooks : public TitleHooks {
 public:
  std::string SpreadScale(const StageTextureRecord&) const override { return "hvn_point.w"; }
  std::string CubeSample(const StageTextureRecord&, int stage, const std::string& coordinate) const override {
    return FormatText("tex%d.SampleLevel(smp%d, %s, 0)", stage, stage, coordinate.c_str());
  }
  std::string AfterFetch(const StageTextureRecord&, int stage) const override {
    return FormatText("t%d.rgb *= 1 + hvn_point.w;\n", stage);
  }
  std::string AfterAlphaTest() const override { return "outc = saturate(outc);\n"; }
};

// Installs hooks for the life of the scope, then goes back to the defaults.
class ScopedHooks {
 public:
  explicit ScopedHooks(std::shared_ptr<const ShaderHooks> hooks) { SetCurrentShaderHooks(std::move(hooks)); }
  ~ScopedHooks() { SetCurrentShaderHooks(nullptr); }
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;
};

}  // namespace gpu::testing
