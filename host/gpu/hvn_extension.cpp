/*
 * Turns the point-sprite render states into the extension's four floats, and passes texture keys
 * and uploads to two hooks shared by the whole process. The hooks run while the mutex is held, so
 * they must not call SetTextureHooks or the texture methods here.
 */
#include "host/gpu/hvn_extension.h"

#include <mutex>

namespace d3d {
namespace {

struct Hooks {
  std::mutex mutex;
  std::function<uint64_t(const gpu::TextureDesc&)> salt;
  std::function<void(const gpu::TextureUpload&)> patch;
};
Hooks& TheHooks() {
  // Never deleted, so the hooks stay usable while other statics are destroyed at exit.
  static Hooks* h = new Hooks;
  return *h;
}

}  // namespace

HvnParticleExtension::Hooks::~Hooks() = default;
std::string HvnParticleExtension::Hooks::ConstantDeclaration() const { return "    float4 hvn_point;\n"; }

void HvnParticleExtension::SetTextureHooks(std::function<uint64_t(const gpu::TextureDesc&)> salt,
                                           std::function<void(const gpu::TextureUpload&)> patch) {
  std::lock_guard lock(TheHooks().mutex);
  TheHooks().salt = std::move(salt);
  TheHooks().patch = std::move(patch);
}

void HvnParticleExtension::PerDraw(const gpu::StateBlock& state) {
  int32_t minimum = int32_t(state.RenderState(gpu::kRsPointSizeMin));
  int32_t maximum = int32_t(state.RenderState(gpu::kRsPointSizeMax));
  float y = minimum >= 0 && minimum <= 64 ? float(minimum) : 0.0f;
  // A maximum below the accepted minimum is rejected too: minimum 32 with maximum 16 gives 32 and
  // 64.
  float z = maximum > 0 && maximum <= 2048 && float(maximum) >= y ? float(maximum) : 64.0f;
  point_ = {state.RenderState(gpu::kRsPointSpriteEnable) != 0 ? 1.0f : 0.0f, y, z, 0.0f};
}

uint64_t HvnParticleExtension::TextureKeySalt(const gpu::TextureDesc& desc) {
  std::lock_guard lock(TheHooks().mutex);
  // With no hook set the salt is 0.
  return TheHooks().salt ? TheHooks().salt(desc) : 0;
}

void HvnParticleExtension::TextureUploaded(const gpu::TextureUpload& upload) {
  std::lock_guard lock(TheHooks().mutex);
  if (TheHooks().patch) TheHooks().patch(upload);
}

}  // namespace d3d
