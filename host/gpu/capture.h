#pragma once
// Frame captures (a folder per capture under XBE_CAPTURE_DIR with a text trace of the frame
// in frame.txt and BMP images) and the performance statistics of XBE_PERF.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/shaders/keys.h"

namespace gpu {

// The arguments a draw passed to the shader generators, kept for the capture's dump.
struct DrawShaderArgs {
  bool program = false;
  std::vector<uint32_t> words;  // the vertex program
  uint16_t input_mask = 0;
  uint64_t layout_word = 0;
  bool pretransformed = false;
  bool edge_fix = false;
  bool points = false;  // a point list: the vertex text draws each point as a quad
  FixedVertexKey fixed{};
  PixelShaderKey pixel{};
};
// The texts the generators give for those arguments (the edge fix and the point expansion
// applied when used).
std::string DrawVertexText(const DrawShaderArgs& args);
std::string DrawPixelText(const DrawShaderArgs& args);
// Writes the draw's vertex text as "draw%04u.vs.hlsl" and its pixel text as
// "draw%04u.ps.hlsl" into the capture folder.
void DumpDrawShaders(const std::filesystem::path& folder, uint32_t draw, const DrawShaderArgs& args);

// Writes 0xAARRGGBB pixels as a 32-bit BMP (top-down). False after an error line.
bool WriteBmp(const std::filesystem::path& file, uint32_t width, uint32_t height,
              std::span<const uint32_t> pixels);

// One frame capture in progress.
class FrameCapture {
 public:
  // A new folder under XBE_CAPTURE_DIR (or the given root); inactive when neither exists
  // or the folder cannot be made.
  explicit FrameCapture(std::filesystem::path root = {});
  bool active() const { return active_; }
  const std::filesystem::path& folder() const { return folder_; }
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes an image named name.bmp and notes it in the trace.
  void Image(const std::string& name, uint32_t width, uint32_t height, std::span<const uint32_t> pixels);
  // Writes frame.txt.
  void Finish();

 private:
  bool active_ = false;
  std::filesystem::path folder_;
  std::string text_;
  uint32_t images_ = 0;
};

// Counters of XBE_PERF, reported about every five seconds.
struct PerfStats {
  uint64_t frames = 0, draws = 0, clears = 0, pipelines_made = 0, shaders_compiled = 0;
  uint64_t textures_uploaded = 0, upload_bytes = 0;
  double since = -1;
  // Whether XBE_PERF is set (read once).
  static bool Enabled();
  // Logs "perf: ..." and restarts the counts when five seconds have passed.
  void MaybeReport(double now);
};

}  // namespace gpu
