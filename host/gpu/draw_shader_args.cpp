/*
 * Works out from a draw's arguments and state what the shader generators need. PrepareDrawVertices
 * comes first, because its VertexSetup feeds both DrawUsesEdgeFix and BuildDrawShaderArgs. Texture
 * records are made separately, one from each description, and go into the pixel key.
 */
#include "host/gpu/draw_shader_args.h"

namespace gpu {

VertexSetup PrepareDrawVertices(const DrawArgs& a) {
  const StateBlock& s = *a.state;
  const bool program = s.RunsVertexProgram();
  std::array<VertexInputRegister, kVertexInputCount> inputs{};
  // Immediate data takes precedence over program and vertex format. Register r reads stream 0 at
  // 16 * r, so register 3 starts at byte 48; registers outside the mask get stream -1.
  if (a.immediate_mask) {
    for (uint32_t r = 0; r < kVertexInputCount; ++r)
      inputs[r] = (a.immediate_mask >> r) & 1 ? VertexInputRegister{0, 16 * r, 0x42} : VertexInputRegister{-1, 0, 0};
  } else if (program) {
    inputs = s.vertex_shader->inputs;
  } else {
    inputs = InputsFromVertexFormat(s.vertex_shader_handle);
  }
  // Constant attributes feed the registers no bound stream supplies, from a stream of
  // stride 0.
  constexpr uint32_t kConstantStream = kVertexInputCount - 1;
  // A copy, so the constant stream can take the last slot while the draw's own streams stay as
  // they were.
  std::array<StreamBytes, kVertexInputCount> streams = a.streams;
  if (a.constant_mask && !a.immediate_mask) {
    for (uint32_t r = 0; r < kVertexInputCount; ++r) {
      const VertexInputRegister& in = inputs[r];
      // A register that names an unbound stream counts as not supplied and can still fall back to
      // its constant.
      bool supplied = in.stream >= 0 && in.stream < int(kVertexInputCount) && in.type != 0 && in.type != 2 &&
                      a.streams[in.stream].bound;
      if ((a.constant_mask >> r) & 1 && !supplied) inputs[r] = {int32_t(kConstantStream), 16 * r, 0x42};
    }
    streams[kConstantStream] = {{reinterpret_cast<const uint8_t*>(a.constants.data()), sizeof a.constants}, 0, true};
  }
  return ConvertVertices(inputs, s.vertex_shader_handle, streams, a.vertex_count, a.primitive);
}

StageTextureRecord TextureRecord(const TextureDesc& d) {
  StageTextureRecord rec;
  // Cube is tested first, so the depth of a cube texture does not matter.
  rec.kind = d.cube ? kTextureCube : d.depth > 1 ? kTextureVolume : kTexture2D;
  rec.linear = d.linear ? 1 : 0;
  if (FormatTable(d.format).depth) rec.depth_class = (d.format == kFmtD16 || d.format == kFmtLinD16) ? 2 : 1;
  return rec;
}

bool DrawUsesEdgeFix(const DrawArgs& a, const VertexSetup& setup) {
  // Topology class 0, which BuildDrawShaderArgs reports as points, does not get the fix.
  return a.primitive <= 6 && a.state->RenderState(kRsEdgeFixOff) == 0 && setup.topology_class != 0;
}

DrawShaderArgs BuildDrawShaderArgs(const StateBlock& s, const VertexSetup& setup,
                                   const StageTextureRecords& records, bool edge) {
  DrawShaderArgs args;
  args.program = s.RunsVertexProgram();
  if (args.program) args.words = s.vertex_shader->program;
  args.input_mask = setup.input_mask;
  args.layout_word = setup.layout_word;
  args.pretransformed = setup.pretransformed;
  args.edge_fix = edge;
  args.points = setup.topology_class == 0;
  if (!args.program) args.fixed = BuildFixedVertexKey(s);
  args.pixel = BuildPixelShaderKey(s, records);
  // Must follow BuildPixelShaderKey, whose result replaces the whole key.
  args.pixel.edge_fix = edge ? 1 : 0;
  return args;
}

}  // namespace gpu
