/*
 * Writes captured frames to disk and logs periodic performance counts. A FrameCapture settles its
 * folder in the constructor; after that, trace lines gather in memory while images go straight to
 * files, and Finish writes the trace and ends the capture. The shader dump regenerates a draw's
 * texts from its saved generator arguments and works on whatever folder it is given, without
 * asking whether a capture is active.
 */
#include "host/gpu/capture.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "host/shaders/edge_fix.h"
#include "host/shaders/fixed_vertex.h"
#include "host/shaders/pixel_shader.h"
#include "host/shaders/vertex_program.h"
#include "host/shell/log.h"

namespace gpu {

std::string DrawVertexText(const DrawShaderArgs& a) {
  std::string text = a.program ? GenerateVertexProgramHlsl(a.words, a.input_mask, a.layout_word)
                               : GenerateFixedVertexHlsl(a.input_mask, a.pretransformed, a.layout_word, a.fixed);
  // The edge fix is applied to the generated text first and the point expansion takes the result;
  // the tests expect this order.
  if (a.edge_fix) text = AddUnstretchEdgeFix(text);
  return a.points ? AddPointExpansion(text) : text;
}

std::string DrawPixelText(const DrawShaderArgs& a) { return GeneratePixelHlsl(a.pixel); }

void DumpDrawShaders(const std::filesystem::path& folder, uint32_t draw, const DrawShaderArgs& args) {
  // Even the largest draw number fits: "draw4294967295.vs.hlsl" is 22 characters plus the
  // terminator.
  char name[32];
  auto write = [&](const char* kind, const std::string& text) {
    std::snprintf(name, sizeof name, "draw%04u.%s.hlsl", draw, kind);
    std::ofstream out(folder / name, std::ios::binary);
    out << text;
    if (!out) log::Print(log::kError, "capture: cannot write %s", (folder / name).string().c_str());
  };
  write("vs", DrawVertexText(args));
  write("ps", DrawPixelText(args));
}

bool WriteBmp(const std::filesystem::path& file, uint32_t width, uint32_t height,
              std::span<const uint32_t> pixels) {
  if (pixels.size() < size_t(width) * height) return false;
  std::ofstream out(file, std::ios::binary);
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const uint32_t bytes = width * height * 4;
  // Pixels start after a 14-byte file header and a 40-byte info header, hence 54; a 2x1 image
  // makes a 62-byte file. The comma operators run left to right, which keeps the fields in file
  // order.
  u16(0x4D42), u32(54 + bytes), u32(0), u32(54);
  // A negative height marks the rows as top-down, so the pixels can be written without flipping
  // them.
  u32(40), u32(width), u32(uint32_t(-int32_t(height))), u16(1), u16(32), u32(0), u32(bytes);
  u32(2835), u32(2835), u32(0), u32(0);
  out.write(reinterpret_cast<const char*>(pixels.data()), bytes);  // BGRA bytes = 0xAARRGGBB
  if (!out) {
    log::Print(log::kError, "capture: cannot write %s", file.string().c_str());
    return false;
  }
  return true;
}

FrameCapture::FrameCapture(std::filesystem::path root) {
  if (root.empty()) {
    const char* dir = std::getenv("XBE_CAPTURE_DIR");
    // Without a folder the capture stays inactive, and Line, Image and Finish return at once.
    if (!dir || !*dir) return;
    root = dir;
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char name[64];
  std::strftime(name, sizeof name, "frame-%Y%m%d-%H%M%S", &tm);
  std::error_code ec;
  for (int n = 0; n < 100; ++n) {
    folder_ = root / (n ? std::string(name) + "-" + std::to_string(n) : std::string(name));
    // An existing folder gives false without an error, so a second capture within the same second
    // moves on to the suffix "-1".
    if (std::filesystem::create_directories(folder_, ec)) break;
  }
  if (ec || !std::filesystem::is_directory(folder_)) {
    log::Print(log::kError, "capture: cannot make a folder under %s", root.string().c_str());
    return;
  }
  active_ = true;
  log::Print(log::kInfo, "capture: frame to %s", folder_.string().c_str());
}

void FrameCapture::Line(const char* format, ...) {
  if (!active_) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters, and the newline is added afterwards, so a cut line
  // still ends properly.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  text_ += buffer;
  text_ += '\n';
}

void FrameCapture::Image(const std::string& name, uint32_t width, uint32_t height,
                         std::span<const uint32_t> pixels) {
  if (!active_) return;
  char file[96];
  // The running number keeps repeated names apart: "final" as the first image becomes
  // "000-final.bmp".
  std::snprintf(file, sizeof file, "%03u-%s.bmp", images_++, name.c_str());
  if (WriteBmp(folder_ / file, width, height, pixels)) Line("image %s %ux%u", file, width, height);
}

void FrameCapture::Finish() {
  if (!active_) return;
  std::ofstream out(folder_ / "frame.txt", std::ios::binary);
  out << text_;
  // Later calls on this object now do nothing, so a second Finish cannot rewrite the trace.
  active_ = false;
}

bool PerfStats::Enabled() {
  static const bool on = [] {
    const char* v = std::getenv("XBE_PERF");
    return v && *v && std::string(v) != "0";
  }();
  return on;
}

void PerfStats::MaybeReport(double now) {
  if (since < 0) since = now;
  double span = now - since;
  if (span < 5.0) return;
  log::Print(log::kInfo,
             "perf: %.1f fps, %.0f draws/frame, %.1f clears/frame, %llu pipelines and %llu shaders made, "
             "%llu textures (%.1f MB) uploaded",
             frames / span, frames ? double(draws) / frames : 0.0, frames ? double(clears) / frames : 0.0,
             (unsigned long long)pipelines_made, (unsigned long long)shaders_compiled,
             (unsigned long long)textures_uploaded, upload_bytes / 1048576.0);
  *this = PerfStats{};
  // The reset above put since back to -1; setting it here starts the next span now instead of at
  // the next call.
  since = now;
}

}  // namespace gpu
