#pragma once
// The frames the title draws, as the graphics layer hands them to its back end: a back end that
// draws nothing and keeps, for the last frame presented, each draw's primitive, counts, vertex
// program, first texture with its palette, pixel-shader definition, vertex constants and its
// vertices, and the surface it draws into. The native whole-program test and the benchmark run
// the program on it.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/gpu/backend.h"
#include "host/gpu/null_backend.h"

namespace recorded {

struct Draw {
  uint32_t primitive = 0;
  uint32_t vertexCount = 0, indexCount = 0;
  std::vector<uint32_t> program;    // the vertex program's words; empty for the fixed pipeline
  uint32_t texture = 0;             // guest header of stage 0's texture, 0 = none
  std::optional<gpu::TextureDesc> textureDesc;
  std::vector<uint32_t> palette;    // stage 0's palette (format 11), 0xAARRGGBB
  std::vector<uint8_t> pixelShader;  // the definition record, empty when none is set
  std::array<std::array<float, 4>, gpu::kVertexConstantCount> constants{};
  std::vector<uint8_t> vertices;    // stream 0
  uint32_t stride = 0;
  uint32_t target = 0;              // guest header of the colour surface drawn into
};

// What the back end kept, shared with the test that reads it while the render thread writes.
struct Frames {
  std::mutex lock;
  uint32_t presented = 0;       // frames presented so far
  std::vector<Draw> drawing;    // the draws of the frame being drawn
  std::vector<Draw> last;       // the draws of the last frame presented

  uint32_t Presented() {
    std::lock_guard hold(lock);
    return presented;
  }
  // The last presented frame's draws, once more than `after` frames have been presented.
  std::optional<std::vector<Draw>> LastAfter(uint32_t after) {
    std::lock_guard hold(lock);
    if (presented <= after) return std::nullopt;
    return last;
  }
};

class Recorder : public gpu::NullBackend {
 public:
  explicit Recorder(std::shared_ptr<Frames> frames) : frames_(std::move(frames)) {}

  void Draw(const gpu::TargetArgs& target, const gpu::DrawArgs& args) override {
    recorded::Draw d;
    d.target = target.color;
    d.primitive = args.primitive;
    d.vertexCount = args.vertex_count;
    d.indexCount = uint32_t(args.indices.size());
    if (args.state) {
      if (args.state->RunsVertexProgram()) d.program = args.state->vertex_shader->program;
      if (args.state->pixel_shader)
        d.pixelShader.assign(args.state->pixel_shader->definition.begin(), args.state->pixel_shader->definition.end());
      d.constants = args.state->vertex_constants;
    }
    d.texture = args.texture_headers[0];
    d.textureDesc = args.textures[0];
    d.palette.assign(args.palettes[0].begin(), args.palettes[0].end());
    d.vertices.assign(args.streams[0].bytes.begin(), args.streams[0].bytes.end());
    d.stride = args.streams[0].stride;
    std::lock_guard hold(frames_->lock);
    frames_->drawing.push_back(std::move(d));
  }
  void Present(const gpu::PresentArgs& args) override {
    gpu::NullBackend::Present(args);
    std::lock_guard hold(frames_->lock);
    frames_->last = std::move(frames_->drawing);
    frames_->drawing.clear();
    ++frames_->presented;
  }

 private:
  std::shared_ptr<Frames> frames_;
};

}  // namespace recorded
