#pragma once
// What every generated shader shares: the declarations block at its top, the hooks by
// which the title's graphics extension adds text, and the formatting helper for lines
// with numbers in them.

#include <memory>
#include <string>

#include "host/shaders/keys.h"

namespace gpu {

// printf-style formatting into a new string through a 1024-byte buffer: at most 1023
// characters are kept, longer output is cut there.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Texts a graphics extension adds to generated shaders. Each operation returns a new
// string; the defaults are the texts every shader gets without an extension.
class ShaderHooks {
 public:
  virtual ~ShaderHooks();
  // Declaration spliced into the draw constants after wvp (16 bytes).
  virtual std::string ConstantDeclaration() const;
  // The shadow(...) helper placed once near the top of every pixel shader.
  virtual std::string ShadowFunction() const;
  // Colour scale expression (a float factor) of a spread sample.
  virtual std::string SpreadScale(const StageTextureRecord& texture) const;
  // A complete cube-sample expression, or empty to keep the generated sample.
  virtual std::string CubeSample(const StageTextureRecord& texture, int stage,
                                 const std::string& coordinate) const;
  // Text placed after a stage's texture fetch.
  virtual std::string AfterFetch(const StageTextureRecord& texture, int stage) const;
  // Statements placed after the alpha test of every pixel shader.
  virtual std::string AfterAlphaTest() const;
};

// The hooks the generators use: the ones device creation installed, else the defaults.
// A generator takes its reference once and keeps it for the whole text.
std::shared_ptr<const ShaderHooks> CurrentShaderHooks();
// Installs the graphics extension's hooks (empty: back to the defaults). Device creation
// calls it before the render thread starts generating.
void SetCurrentShaderHooks(std::shared_ptr<const ShaderHooks> hooks);

// The declarations block (VOut, constant buffers VC and DC) with the hooks' constant.
std::string SharedDeclarationsHlsl(const ShaderHooks& hooks);
std::string SharedDeclarationsHlsl();

}  // namespace gpu
