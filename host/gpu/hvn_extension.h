#pragma once
// This title's graphics extension: point sprites for its particle drawing, and the texture
// hooks through which the control layouts re-key and patch the button-prompt textures.

#include <array>
#include <functional>

#include "host/gpu/backend.h"
#include "host/shaders/declarations.h"

namespace d3d {

class HvnParticleExtension : public gpu::Extension {
 public:
  // The shader texts it adds: the hvn_point constant after wvp.
  class Hooks : public gpu::ShaderHooks {
   public:
    ~Hooks() override;
    std::string ConstantDeclaration() const override;
  };
  std::shared_ptr<const Hooks> hooks() const { return hooks_; }

  // hvn_point: (sprites on, minimum size, maximum size, 0) from render states 118, 117, 123.
  void PerDraw(const gpu::StateBlock& state) override;
  uint64_t TextureKeySalt(const gpu::TextureDesc& desc) override;
  void TextureUploaded(const gpu::TextureUpload& upload) override;
  std::array<float, 4> DrawConstants() const override { return point_; }

  // The control layouts' texture hooks (filled by the controls module).
  static void SetTextureHooks(std::function<uint64_t(const gpu::TextureDesc&)> salt,
                              std::function<void(const gpu::TextureUpload&)> patch);

 private:
  std::array<float, 4> point_{};
  std::shared_ptr<const Hooks> hooks_ = std::make_shared<Hooks>();
};

}  // namespace d3d
