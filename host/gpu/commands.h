#pragma once
// The records the Direct3D 8 layer's calls become on the title's thread, replayed in order
// on the render thread. Everything read from guest memory at record time is copied into the
// batch's payload, so the title may overwrite its memory as soon as a call returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/gpu/state.h"

namespace gpu {

class Backend;

enum class CommandType : uint16_t {
  kStateWords,       // payload: (slot, value) pairs, slots as below
  kVertexConstants,  // args: first register, count; payload: count x 4 floats
  kShaders,          // args: vertex-shader handle, vertex shader index, pixel shader index
  kTextures,         // payload: per stage: header address, header copy, palette copy
  kTargets,          // args: colour and depth header addresses; payload: the two headers
  kScissors,         // args: count, exclusive; payload: rectangles
  kClear,            // args: flags, colour, z bits, stencil, rect count; payload: rectangles
  kDraw,             // args: primitive, vertex count, index count; payload: streams, indices
  kCopy,             // args: source, dest; payload: the two headers
  kPresent,          // args: surface, vsync; payload: the header
  kGamma,            // payload: 768 bytes
  kCall,             // args: index of a call of the batch, run on the back end
};

// Slots of a kStateWords pair.
inline constexpr uint32_t kSlotRenderState = 0x0000;  // + state
inline constexpr uint32_t kSlotStageState = 0x1000;   // + stage x 32 + type
inline constexpr uint32_t kSlotRegister = 0x2000;     // + method / 4
inline constexpr uint32_t kSlotLightEnable = 0x4000;

// One record: 72 bytes.
struct Command {
  CommandType type;
  uint16_t flags;
  uint32_t payload;       // byte offset into the batch's payload
  uint32_t payload_size;
  uint32_t args[15];
};
static_assert(sizeof(Command) == 72);

// The records of one submission, their payload, and the shaders they refer to.
struct Batch {
  uint64_t id = 0;
  std::vector<Command> commands;
  std::vector<uint8_t> payload;
  std::vector<std::shared_ptr<VertexShader>> vertex_shaders;
  std::vector<std::shared_ptr<PixelShader>> pixel_shaders;
  std::vector<std::function<void(Backend&)>> calls;

  void Clear() {
    commands.clear();
    payload.clear();
    vertex_shaders.clear();
    pixel_shaders.clear();
    calls.clear();
  }
  // Appends bytes to the payload (4-byte aligned) and returns their offset.
  uint32_t Append(const void* data, size_t size);
  // Reserves size bytes (4-byte aligned) and returns their offset.
  uint32_t Reserve(size_t size);
  Command& Add(CommandType type) {
    Command& c = commands.emplace_back();
    c = Command{};
    c.type = type;
    return c;
  }
};

}  // namespace gpu
