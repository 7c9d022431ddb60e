#include "host/gpu/d3d12_backend.h"

#include <d3dcompiler.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/gpu/capture.h"
#include "host/gpu/d3d8.h"
#include "host/gpu/hvn_extension.h"
#include "host/gpu/render_thread.h"
#include "host/gpu/test_draw_table.h"
#include "host/gpu/test_random_pixels.h"
#include "host/shaders/declarations.h"
#include "host/shaders/test_encoding.h"
#include "host/shaders/vertex_program.h"
#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"

namespace gpu {
namespace {

class D3D12BackendTest : public testing_guest::GuestTest {
 protected:
  // A surface header in guest memory for a linear A8R8G8B8 target of the given size.
  uint32_t Surface(uint32_t w, uint32_t h, uint32_t code = kFmtLinA8R8G8B8) {
    uint32_t header = Alloc(24);
    HeaderWords words = EncodeTextureFormat(w, h, 1, 1, code, false);
    auto d = DecodeResourceHeader(ResourceHeader{5u << 16 | 1, 0, 0, words.format, words.size});
    ResourceHeader r{5u << 16 | 1, Alloc(TextureByteSize(*d), 4096), 0, words.format, words.size};
    memory::CopyToGuest(header, &r, sizeof r);
    return header;
  }
  ResourceHeader Header(uint32_t a) {
    ResourceHeader h;
    memory::CopyFromGuest(&h, a, sizeof h);
    return h;
  }
  TargetArgs Targets(uint32_t color, uint32_t depth = 0) {
    TargetArgs t;
    t.color = color, t.depth = depth;
    t.color_header = Header(color);
    if (depth) t.depth_header = Header(depth);
    return t;
  }
  // A colour texture of the tests in guest memory (swizzled when its format is), described
  // as bound.
  TextureDesc Upload(const testing::TableTexture& t) {
    std::vector<uint32_t> texels = t.texels;
    if (FormatTable(t.format).swizzled)
      Swizzle({reinterpret_cast<const uint8_t*>(t.texels.data()), t.texels.size() * 4}, t.width * 4,
              {reinterpret_cast<uint8_t*>(texels.data()), texels.size() * 4}, t.width, t.height, 1, 4);
    uint32_t data = Alloc(uint32_t(texels.size() * 4), 4096);
    memory::CopyToGuest(data, texels.data(), texels.size() * 4);
    return testing::TableTextureDesc(t, data);
  }
  // Draws each row of the draw table and compares the pixels (below).
  void DrawTableRowsMatch(std::optional<testing::BytecodeByKey> shaders);
  // Whether the device samples a texture bound through a descriptor table: a 2 x 2 texture
  // drawn over a 4 x 4 target through the back end, with a pair of shaders simple enough for
  // the system's compiler. Wine's Direct3D 12 binds no descriptor table on a Vulkan driver
  // without descriptor indexing.
  bool SamplesThroughDescriptorTables() {
    D3D12Options options;
    options.shader_texts = [](bool vertex, const DrawShaderArgs&) -> std::string {
      if (vertex)
        return "struct I { float4 p : ATTR0; float4 t : ATTR9; };\n"
               "struct O { float4 p : SV_Position; float4 t : TEXCOORD0; };\n"
               "O main(I i) { O o; o.p = float4(i.p.xyz, 1); o.t = i.t; return o; }\n";
      return "Texture2D tex0 : register(t0);\nSamplerState smp0 : register(s0);\n"
             "float4 main(float4 p : SV_Position, float4 t : TEXCOORD0) : SV_Target {\n"
             "    return tex0.Sample(smp0, t.xy);\n}\n";
    };
    D3D12Backend b(options);
    if (!b.Init(4, 4)) return false;
    uint32_t target = Surface(4, 4);
    ClearArgs clear;
    clear.flags = 0xF0;
    clear.color = 0xFF000000;
    b.Clear(Targets(target), clear);
    testing::TableTexture t;
    t.format = kFmtA8R8G8B8, t.width = 2, t.height = 2;
    t.texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    StateBlock s;
    s.SetRegister(0x358, 0x01010101);
    s.vertex_shader_handle = 0x2 | 0x100;  // x, y, z and one pair of coordinates
    struct V {
      float x, y, z, u, v;
    } quad[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
    DrawArgs a;
    a.state = &s;
    a.primitive = 6;
    a.vertex_count = 4;
    a.streams[0] = {{reinterpret_cast<const uint8_t*>(quad), sizeof quad}, sizeof(V), true};
    a.textures[0] = Upload(t);
    b.Draw(Targets(target), a);
    ReadBackImage img;
    if (!b.ReadBack(Header(target), img) || img.pixels.size() != 16) return false;
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x)
        if (img.pixels[y * 4 + x] != t.texels[(y / 2) * 2 + x / 2]) return false;
    return true;
  }
};

// Whether a device that cannot sample through a descriptor table may pass the tests that
// draw textures without comparing their pixels (HVN_TEXTURE_DRAWS_OPTIONAL=1).
bool TextureDrawsOptional() {
  const char* v = std::getenv("HVN_TEXTURE_DRAWS_OPTIONAL");
  return v != nullptr && v[0] != 0 && v[0] != '0';
}

constexpr char kNoDescriptorTables[] =
    "this device cannot sample a texture bound through a descriptor table: Wine's Direct3D 12 needs "
    "descriptor indexing (VK_EXT_descriptor_indexing) of the Vulkan driver, which lavapipe has from "
    "Mesa 23.2 on. scripts/setup.sh fetches one and ctest runs the Windows tests on it "
    "(cmake/wine-test.sh); HVN_TEXTURE_DRAWS_OPTIONAL=1 lets a device without it pass unchecked";

// The program's device checks at start whether it samples a texture bound through a descriptor
// table: the check agrees with a textured draw on this device, and a device that cannot is named
// once, never "device ready", with the player told. Without the check the start says nothing of it.
TEST_F(D3D12BackendTest, TheStartsSamplingCheckAgreesWithATexturedDraw) {
  const bool samples = SamplesThroughDescriptorTables();
  const auto count = [this](size_t from, const std::string& text) {
    const std::vector<std::string> lines = LogLines();
    size_t n = 0;
    for (size_t k = from; k < lines.size(); ++k) n += lines[k].find(text) != std::string::npos;
    return n;
  };
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check);
    std::vector<std::string> told;
    D3D12Options options;
    options.check_sampling = check;
    options.tell_player = [&told](const std::string& text) { told.push_back(text); };
    const size_t from = LogLines().size();
    D3D12Backend b(options);
    ASSERT_TRUE(b.Init(64, 32));
    const bool blind = check && !samples;
    EXPECT_EQ(count(from, "d3d12: device ready (64x32"), blind ? 0u : 1u);
    EXPECT_EQ(count(from, "error: d3d12: this device cannot sample a texture bound through a descriptor table, so "
                          "every textured draw comes out black: "),
              blind ? 1u : 0u);
    EXPECT_EQ(count(from, "d3d12: device started without textures (64x32"), blind ? 1u : 0u);
    ASSERT_EQ(told.size(), blind ? 1u : 0u);
    if (blind) {
      EXPECT_EQ(told[0].rfind("The graphics device cannot draw the game's textures", 0), 0u) << told[0];
    }
  }
}

TEST_F(D3D12BackendTest, ClearsATargetAndReadsItBack) {
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(64, 32));
  uint32_t target = Surface(64, 32);
  ClearArgs clear;
  clear.flags = 0xF0;
  clear.color = 0xFF336699;
  b.Clear(Targets(target), clear);
  clear.color = 0xFF00FF00;
  clear.rects = {{8, 4, 16, 12}};
  b.Clear(Targets(target), clear);
  ReadBackImage img;
  ASSERT_TRUE(b.ReadBack(Header(target), img));
  ASSERT_EQ(img.width, 64u);
  ASSERT_EQ(img.height, 32u);
  EXPECT_EQ(img.pixels[0], 0xFF336699u);
  EXPECT_EQ(img.pixels[63 + 31 * 64], 0xFF336699u);
  EXPECT_EQ(img.pixels[8 + 4 * 64], 0xFF00FF00u);
  EXPECT_EQ(img.pixels[15 + 11 * 64], 0xFF00FF00u);
  EXPECT_EQ(img.pixels[16 + 11 * 64], 0xFF336699u);
  // A lock writes the GPU's image into the surface's guest memory.
  b.Lock(target, Header(target));
  EXPECT_EQ(memory::Load32(Header(target).data), 0xFF336699u);
  EXPECT_TRUE(b.IsDone(b.NextSubmissionId() - 1));
}

TEST_F(D3D12BackendTest, UploadsSwizzledAndPalettizedTextures) {
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(64, 32));
  // 8 x 8 A8R8G8B8, swizzled: texel (x, y) = 0xFF000000 | x << 16 | y << 8 | (x ^ y).
  std::vector<uint32_t> rows(64), swz(64);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) rows[y * 8 + x] = 0xFF000000u | x << 16 | y << 8 | (x ^ y);
  Swizzle({reinterpret_cast<const uint8_t*>(rows.data()), 256}, 32,
          {reinterpret_cast<uint8_t*>(swz.data()), 256}, 8, 8, 1, 4);
  TextureDesc d;
  d.data = Alloc(256), d.format = kFmtA8R8G8B8, d.width = 8, d.height = 8, d.pitch = 32;
  memory::CopyToGuest(d.data, swz.data(), 256);
  ReadBackImage img;
  ASSERT_TRUE(b.ReadBackTexture(d, {}, img));
  EXPECT_EQ(img.pixels, rows);
  // 4 x 4 P8 through its palette.
  TextureDesc p;
  p.data = Alloc(16), p.format = kFmtP8, p.width = 4, p.height = 4, p.pitch = 4;
  std::vector<uint8_t> idx(16), pswz(16);
  for (int i = 0; i < 16; ++i) idx[i] = uint8_t(i);
  Swizzle(idx, 4, pswz, 4, 4, 1, 1);
  memory::CopyToGuest(p.data, pswz.data(), 16);
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = 0x80000000u | uint32_t(i) * 0x010203;
  ASSERT_TRUE(b.ReadBackTexture(p, palette, img));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(img.pixels[i], palette[i]) << i;
}

TEST_F(D3D12BackendTest, DrawsATriangleFromTheRenderThread) {
  D3D12Options options;
  // Wine's compiler takes only simple shaders: a pass-through pair stands in for the
  // generated texts, the rest of the draw path is the product's.
  options.shader_texts = [](bool vertex, const DrawShaderArgs&) -> std::string {
    if (vertex)
      return "struct I { float4 p : ATTR0; float4 c : ATTR3; };\n"
             "struct O { float4 p : SV_Position; float4 c : COLOR0; };\n"
             "O main(I i) { O o; o.p = float4(i.p.x / 32.0 - 1.0, 1.0 - i.p.y / 16.0, 0.5, 1.0); o.c = i.c; return o; }\n";
    return "float4 main(float4 p : SV_Position, float4 c : COLOR0) : SV_Target { return c; }\n";
  };
  auto backend = std::make_unique<D3D12Backend>(options);
  D3D12Backend* raw = backend.get();
  Threaded t(std::move(backend));
  ASSERT_TRUE(t.Init(64, 32));
  uint32_t target = Surface(64, 32);
  TargetArgs targets = Targets(target);
  t.SetTargets(targets);
  ClearArgs clear;
  clear.flags = 0xF0;
  clear.color = 0xFF000000;
  t.Clear(targets, clear);
  // Render states and the colour mask of a plain opaque draw.
  std::pair<uint32_t, uint32_t> words[] = {{kSlotRegister + 0x358 / 4, 0x01010101}};
  t.SetStateWords(words);
  // A pretransformed vertex format: x, y, z, rhw and a diffuse colour; one triangle that
  // covers the left half of the target.
  t.SetShaders(0x4 | 0x40, nullptr, nullptr);
  struct V {
    float x, y, z, w;
    uint32_t c;
  } v[3] = {{0, 0, 0, 1, 0xFFFF0000}, {64, 0, 0, 1, 0xFFFF0000}, {0, 64, 0, 1, 0xFFFF0000}};
  StateBlock unused;
  DrawArgs a;
  a.state = &unused;
  a.primitive = 5;
  a.vertex_count = 3;
  a.streams[0] = {{reinterpret_cast<const uint8_t*>(v), sizeof v}, sizeof(V), true};
  t.Draw(targets, a);
  t.Flush();
  ReadBackImage img;
  ASSERT_TRUE(t.ReadBack(Header(target), img));
  EXPECT_EQ(img.pixels[2 + 2 * 64], 0xFFFF0000u);     // inside the triangle
  EXPECT_EQ(img.pixels[62 + 30 * 64], 0xFF000000u);   // outside it
  EXPECT_EQ(raw->PipelineCount(), 1u);
}

TEST_F(D3D12BackendTest, ACaptureRequestTracesTheNextFrame) {
  auto root = std::filesystem::temp_directory_path() / "hvn-d3d12-capture";
  std::filesystem::remove_all(root);
  _putenv_s("XBE_CAPTURE_DIR", root.string().c_str());
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(64, 32));
  uint32_t target = Surface(64, 32);
  PresentArgs p;
  p.surface = target;
  p.header = Header(target);
  FrameCaptureRequest() = true;
  b.Present(p);  // takes the request
  EXPECT_FALSE(FrameCaptureRequest());
  EXPECT_TRUE(b.Capturing());
  ClearArgs clear;
  clear.flags = 0xF0;
  clear.color = 0xFF808080;
  b.Clear(Targets(target), clear);
  b.Present(p);  // ends the capture with the final image
  EXPECT_FALSE(b.Capturing());
  _putenv_s("XBE_CAPTURE_DIR", "");
  ASSERT_TRUE(std::filesystem::is_directory(root));
  auto folder = std::filesystem::directory_iterator(root)->path();
  std::ifstream trace(folder / "frame.txt");
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("clear: target"), std::string::npos);
  EXPECT_NE(text.find("-final.bmp 64x32"), std::string::npos);
  trace.close();
  std::filesystem::remove_all(root);
}

// A popup window whose client area is the given size (a popup has no frame), shown without
// taking the focus, for the swap chain's present.
class TestWindow {
 public:
  TestWindow() {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"HalvernPresentTest";
    RegisterClassExW(&c);  // a second test finds it registered
    window_ = CreateWindowExW(0, c.lpszClassName, L"present", WS_POPUP, 40, 40, 64, 32, nullptr, nullptr,
                              c.hInstance, nullptr);
    if (window_) ShowWindow(window_, SW_SHOWNA);
  }
  ~TestWindow() {
    if (window_) DestroyWindow(window_);
  }
  HWND get() const { return window_; }
  void Resize(uint32_t width, uint32_t height) {
    SetWindowPos(window_, nullptr, 40, 40, int(width), int(height), SWP_NOZORDER | SWP_NOACTIVATE);
  }

 private:
  HWND window_ = nullptr;
};

// A 64 x 32 frame presented into windows of other shapes keeps its 2:1 shape: scaled to fit,
// centred, black around it. The frame is one colour with four 8 x 8 corners of four others, so
// the window's image shows where each corner of the picture landed. One back end follows the
// window through every size (its swap chain's buffers are resized at the present).
TEST_F(D3D12BackendTest, PresentFitsTheFrameToTheWindowsShape) {
  TestWindow window;
  ASSERT_NE(window.get(), nullptr);
  std::vector<ReadBackImage> images;
  D3D12Options options;
  options.window = window.get();
  options.window_image = [&](const ReadBackImage& image) { images.push_back(image); };
  D3D12Backend b(options);
  ASSERT_TRUE(b.Init(64, 32));
  uint32_t target = Surface(64, 32);
  constexpr uint32_t kInside = 0xFF3A6C9E, kTopLeft = 0xFFE04A21, kTopRight = 0xFF2FD35B;
  constexpr uint32_t kBottomLeft = 0xFF8E27C4, kBottomRight = 0xFFF2E66D, kBlack = 0xFF000000;
  ClearArgs clear;
  clear.flags = 0xF0;
  clear.color = kInside;
  b.Clear(Targets(target), clear);
  const std::pair<uint32_t, std::array<int32_t, 4>> corners[] = {
      {kTopLeft, {0, 0, 8, 8}}, {kTopRight, {56, 0, 64, 8}}, {kBottomLeft, {0, 24, 8, 32}},
      {kBottomRight, {56, 24, 64, 32}}};
  for (const auto& [color, rect] : corners) {
    clear.color = color;
    clear.rects = {rect};
    b.Clear(Targets(target), clear);
  }
  PresentArgs p;
  p.surface = target;
  p.header = Header(target);
  p.vsync = false;
  struct Case {
    uint32_t width, height;
    uint32_t x, y, w, h;  // where the picture lies, worked by hand
  };
  const Case cases[] = {
      {96, 96, 0, 24, 96, 48},    // taller: 1.5 times, bars of 24 above and below
      {150, 50, 25, 0, 100, 50},  // wider: 50 high is 100 wide, bars of 25 at the sides
      {64, 32, 0, 0, 64, 32},     // the frame's own shape: the whole window
      {101, 77, 0, 13, 101, 51},  // 50.5 high rounds to 51; 26 left over, 13 each side
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.width << "x" << k.height);
    window.Resize(k.width, k.height);
    images.clear();
    b.Present(p);
    ASSERT_EQ(images.size(), 1u);
    const ReadBackImage& img = images[0];
    ASSERT_EQ(img.width, k.width);
    ASSERT_EQ(img.height, k.height);
    EXPECT_EQ(b.WindowSize(), std::make_pair(k.width, k.height));
    auto at = [&](uint32_t x, uint32_t y) { return img.pixels[size_t(y) * img.width + x]; };
    size_t blackOutside = 0, pictureInside = 0;
    for (uint32_t y = 0; y < img.height; ++y)
      for (uint32_t x = 0; x < img.width; ++x) {
        const bool inside = x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h;
        (inside ? pictureInside : blackOutside) += (at(x, y) == kBlack) != inside;
      }
    EXPECT_EQ(blackOutside, size_t(k.width) * k.height - size_t(k.w) * k.h);
    EXPECT_EQ(pictureInside, size_t(k.w) * k.h);
    EXPECT_EQ(at(k.x, k.y), kTopLeft);
    EXPECT_EQ(at(k.x + k.w - 1, k.y), kTopRight);
    EXPECT_EQ(at(k.x, k.y + k.h - 1), kBottomLeft);
    EXPECT_EQ(at(k.x + k.w - 1, k.y + k.h - 1), kBottomRight);
    EXPECT_EQ(at(k.x + k.w / 2, k.y + k.h / 2), kInside);
  }
}

// Bytecode from the test compiler stands in for D3DCompile for the life of the scope.
class ScopedBytecode {
 public:
  explicit ScopedBytecode(testing::BytecodeByKey shaders) : shaders_(std::move(shaders)) {
    SetShaderBytecodeSourceForTests([this](uint64_t key, std::vector<uint8_t>& out) {
      auto it = shaders_.find(key);
      if (it == shaders_.end()) return false;
      out = it->second;
      return true;
    });
  }
  ~ScopedBytecode() { SetShaderBytecodeSourceForTests({}); }

 private:
  testing::BytecodeByKey shaders_;
};

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

// Rows that sample a texture: their pixels are compared only on a device that samples
// through descriptor tables.
const std::set<std::string> kRowsReadingTextures = {"fixed function, one stage modulating a texture",
                                                    "depth-compare stage"};

// Each row of the draw table with the generators' own texts, drawn through the back end
// and read back; the shaders from the bytecode given (installed after the back end's own),
// else compiled by the system's compiler as the program compiles them.
void D3D12BackendTest::DrawTableRowsMatch(std::optional<testing::BytecodeByKey> shaders) {
  SetCurrentShaderHooks(nullptr);
  const bool textures = SamplesThroughDescriptorTables();
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(testing::kTableWidth, testing::kTableHeight));
  std::optional<ScopedBytecode> bytecode;
  if (shaders) bytecode.emplace(std::move(*shaders));
  for (const testing::DrawTableRow& row : testing::DrawTableRows()) {
    SCOPED_TRACE(row.name);
    uint32_t target = Surface(testing::kTableWidth, testing::kTableHeight);
    ClearArgs clear;
    clear.flags = 0xF0;
    clear.color = testing::kTableClear;
    b.Clear(Targets(target), clear);
    std::optional<TextureDesc> texture;
    if (row.texture && row.texture->IsDepth()) {
      uint32_t depth = Surface(row.texture->width, row.texture->height, row.texture->format);
      ClearArgs z;
      z.flags = 0x01;
      z.z = row.texture->depth_clear;
      b.Clear(Targets(target, depth), z);
      texture = testing::TableTextureDesc(*row.texture, Header(depth).data);
    } else if (row.texture) {
      texture = Upload(*row.texture);
    }
    const size_t pipelines = b.PipelineCount();
    b.Draw(Targets(target), testing::TableDrawArgs(row, texture));
    if (kRowsReadingTextures.count(row.name) && !textures) {
      // Its shaders are its own: the draw made a new pipeline from them.
      EXPECT_EQ(b.PipelineCount(), pipelines + 1) << "no pipeline was made from the bytecode";
      if (!TextureDrawsOptional()) {
        ADD_FAILURE() << kNoDescriptorTables;
        continue;
      }
      std::printf("%s: pipeline made; pixels not compared, this device binds no descriptor tables\n",
                  row.name.c_str());
      continue;
    }
    ReadBackImage img;
    ASSERT_TRUE(b.ReadBack(Header(target), img));
    ASSERT_EQ(img.pixels.size(), size_t(testing::kTableWidth) * testing::kTableHeight);
    for (auto [x, y] : row.samples) {
      uint32_t got = img.pixels[y * testing::kTableWidth + x], want = row.expected(x, y);
      EXPECT_TRUE(Near(got, want)) << "at (" << x << ", " << y << "): " << std::hex << got << ", expected " << want;
    }
  }
  EXPECT_EQ(RejectedShaderCount(), 0u);
}

// With the test compiler's bytecode (vkd3d-shader, in the native build).
TEST_F(D3D12BackendTest, GeneratedShadersDrawWhatTheStateImplies) {
  testing::BytecodeByKey shaders;
  ASSERT_TRUE(testing::ReadBytecodeFile(HVN_DRAW_TABLE_BYTECODE, shaders))
      << HVN_DRAW_TABLE_BYTECODE << " is missing: build the native target draw_table_bytecode_file first";
  DrawTableRowsMatch(std::move(shaders));
}

// The same rows with the shaders compiled as the program compiles them.
TEST_F(D3D12BackendTest, GeneratedShadersCompiledAsTheProgramDoesDrawTheSame) {
  SetShaderBytecodeSourceForTests({});
  DrawTableRowsMatch(std::nullopt);
}

// Points are drawn as quads from the vertex stage, an instance a point, compiled as the program
// compiles them: each covers one console pixel (its left and top edges half a host pixel
// further), or, as a sprite, a square of its point size in console pixels clamped to the
// minimum and maximum point sizes, with sprite coordinates 0 to 1 across it on stage 3. Drawn at
// a render scale of 3 and read back at the console's size (host pixel 3x, 3y for console pixel
// x, y, whose centre lies at least half a host pixel inside or outside every square's edge), every
// pixel of the target compared with the squares worked out by hand.
TEST_F(D3D12BackendTest, PointsAreDrawnAsSquaresOfTheirSize) {
  SetShaderBytecodeSourceForTests({});
  SetCurrentShaderHooks(nullptr);
  SetCurrentExtension(nullptr);
  const bool textures = SamplesThroughDescriptorTables();
  constexpr uint32_t W = 40, H = 24, kClear = 0xFF102030;
  constexpr float kScale = 3;
  D3D12Options options;
  options.render_percent = [] { return 300; };
  auto b = std::make_unique<D3D12Backend>(options);
  ASSERT_TRUE(b->Init(W, H));
  struct Square {
    float x, y, size;  // console pixels; size 0: one console pixel
    std::function<uint32_t(bool right, bool low)> colour;
  };
  // The console pixels a square covers: those whose sampled host pixel's centre lies inside it.
  // A console pixel's square reaches 0.499 host pixels further to the left and the top.
  auto expected = [&](const std::vector<Square>& squares) {
    std::vector<uint32_t> image(size_t(W) * H, kClear);
    for (const Square& q : squares) {
      const float half = q.size == 0 ? 0.5f : q.size / 2, further = q.size == 0 ? 0.499f : 0.0f;
      const float left = kScale * (q.x - half) - further, right = kScale * (q.x + half);
      const float top = kScale * (q.y - half) - further, bottom = kScale * (q.y + half);
      for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
          const float hx = kScale * float(x) + 0.5f, hy = kScale * float(y) + 0.5f;
          if (hx > left && hx < right && hy > top && hy < bottom)
            image[size_t(y) * W + x] = q.colour(hx > kScale * q.x, hy > kScale * q.y);
        }
    }
    return image;
  };
  auto drawn = [&](const std::function<void(const TargetArgs&)>& draws) {
    uint32_t target = Surface(W, H);
    ClearArgs clear;
    clear.flags = 0xF0;
    clear.color = kClear;
    b->Clear(Targets(target), clear);
    draws(Targets(target));
    ReadBackImage img;
    EXPECT_TRUE(b->ReadBack(Header(target), img));
    return img.pixels;
  };
  auto compare = [&](const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i)
      if (!Near(got[i], want[i]) && differ++ < 12)
        ADD_FAILURE() << "at (" << i % W << ", " << i / W << "): " << std::hex << got[i] << ", expected " << want[i];
    EXPECT_EQ(differ, 0u);
  };
  auto one = [](uint32_t c) { return [c](bool, bool) { return c; }; };
  // Stage 0 gives the diffuse colour; stages 1 and 2 pass it on, stage 3 ends the chain or takes
  // its texture.
  auto stages = [](StateBlock& s, bool textureOnStage3) {
    for (int n = 0; n < kTextureStageCount; ++n) {
      auto& t = s.texture_stages[n];
      t[kTssColorOp] = t[kTssAlphaOp] = 2;                // select the first argument
      t[kTssColorArg1] = t[kTssAlphaArg1] = n == 0 ? 0 : 1;  // diffuse, then current
      t[kTssResultArg] = 1;
    }
    if (textureOnStage3) {
      s.texture_stages[3][kTssColorArg1] = s.texture_stages[3][kTssAlphaArg1] = 2;  // its texture
    } else {
      s.texture_stages[1][kTssColorOp] = 1;  // the chain ends after stage 0
    }
    s.SetRegister(0x358, 0x01010101);
  };

  // One console pixel each, with the default hooks: a list of three, then an indexed list that
  // draws its third vertex and its first, not its second. Culling of the front faces, those drawn
  // clockwise, is on: points are never culled.
  struct Pretransformed {
    float x, y, z, rhw;
    uint32_t colour;
  };
  const std::vector<Pretransformed> listed = {
      {5, 4, 0.5f, 1, 0xFFE04A21}, {20, 11, 0.5f, 1, 0xFF2FD35B}, {33, 19, 0.5f, 1, 0xFF3A6C9E}};
  const std::vector<Pretransformed> indexed = {
      {12, 18, 0.5f, 1, 0xFF8E27C4}, {26, 6, 0.5f, 1, 0xFFF2E66D}, {37, 2, 0.5f, 1, 0xFF6DF2E6}};
  const std::vector<uint16_t> order = {2, 0};
  StateBlock plain;
  stages(plain, false);
  plain.vertex_shader_handle = 0x4 | 0x40;  // x, y, z, rhw and a colour
  plain.SetRegister(0x308, 1), plain.SetRegister(0x39C, 0x404), plain.SetRegister(0x3A0, 0x900);
  auto points = [&](const StateBlock& s, const auto& v, std::span<const uint16_t> indices = {}) {
    DrawArgs a;
    a.state = &s;
    a.primitive = 1;
    a.vertex_count = uint32_t(v.size());
    a.streams[0] = {{reinterpret_cast<const uint8_t*>(v.data()), v.size() * sizeof v[0]}, uint32_t(sizeof v[0]), true};
    a.indices = indices;
    return a;
  };
  {
    SCOPED_TRACE("one console pixel each");
    // The same vertices as a triangle first, on a target of its own, without the edge fix as the
    // points: the points' vertex shader is not the triangle's.
    StateBlock unfixed = plain;
    unfixed.render_states[kRsEdgeFixOff] = 1;
    DrawArgs triangle = points(unfixed, listed);
    triangle.primitive = 5;
    drawn([&](const TargetArgs& t) { b->Draw(t, triangle); });
    const std::vector<uint32_t> got = drawn([&](const TargetArgs& t) {
      b->Draw(t, points(plain, listed));
      b->Draw(t, points(plain, indexed, order));
    });
    std::vector<Square> squares;
    for (const Pretransformed& p : listed) squares.push_back({p.x, p.y, 0, one(p.colour)});
    for (uint16_t i : order) squares.push_back({indexed[i].x, indexed[i].y, 0, one(indexed[i].colour)});
    compare(got, expected(squares));
  }

  // Sprites, with the title extension (installed before the device, as the title's device
  // creation does): a vertex program gives each point its size (input 4, to oPts), clamped to
  // the minimum 2 and the maximum 5.
  struct Uninstall {
    ~Uninstall() {
      SetCurrentExtension(nullptr);
      SetCurrentShaderHooks(nullptr);
    }
  } uninstall;
  auto extension = std::make_shared<d3d::HvnParticleExtension>();
  SetCurrentExtension(extension);
  SetCurrentShaderHooks(extension->hooks());
  b = std::make_unique<D3D12Backend>(options);
  ASSERT_TRUE(b->Init(W, H));
  StateBlock sized;
  stages(sized, false);
  sized.render_states[kRsPointSpriteEnable] = 1;
  sized.render_states[kRsPointSizeMin] = 2;
  sized.render_states[kRsPointSizeMax] = 5;
  auto program = std::make_shared<VertexShader>();
  testing::VpInstruction position, colour, size;
  position.mac = 1, position.a.select = testing::kInput, position.input = 0;
  position.output_register = true, position.output_address = 0, position.output_mask = 15;
  colour = position;
  colour.input = 3, colour.output_address = 3;
  size = position;
  size.input = 4, size.output_address = 6, size.output_mask = 8, size.final = true;  // oPts.x
  program->program = testing::Program({position, colour, size});
  for (auto& in : program->inputs) in = {-1, 0, 0};
  program->inputs[0] = {0, 0, 0x42};   // x, y, z, w in console pixels
  program->inputs[3] = {0, 16, 0x40};  // colour
  program->inputs[4] = {0, 20, 0x12};  // size
  sized.vertex_shader = program;
  sized.vertex_shader_handle = 1;
  struct Sized {
    float x, y, z, w;
    uint32_t colour;
    float size;
  };
  const std::vector<Sized> sizes = {{8, 7, 0, 1, 0xFFC04020, 3},    // kept
                                    {24, 9, 0, 1, 0xFF20C040, 9},   // the maximum, 5
                                    {31, 18, 0, 1, 0xFF4020C0, 0.5f}};  // the minimum, 2
  {
    SCOPED_TRACE("sprites of their sizes");
    const std::vector<uint32_t> got = drawn([&](const TargetArgs& t) { b->Draw(t, points(sized, sizes)); });
    compare(got, expected({{8, 7, 3, one(0xFFC04020)}, {24, 9, 5, one(0xFF20C040)}, {31, 18, 2, one(0xFF4020C0)}}));
  }

  // A sprite's coordinates on stage 3: a 2 x 2 texture there shows its four texels in the four
  // quarters of the sprite, top left first. The fixed function's point size, 1, is below the
  // minimum 4, which the sprite takes.
  StateBlock textured = sized;
  stages(textured, true);
  textured.vertex_shader = nullptr;
  textured.vertex_shader_handle = 0x4 | 0x40;
  textured.render_states[kRsPointSizeMin] = 4;
  testing::TableTexture texels;
  texels.format = kFmtA8R8G8B8, texels.width = 2, texels.height = 2;
  texels.texels = {0xFFD02040, 0xFF40D020, 0xFF2040D0, 0xFFD0D040};
  const std::vector<Pretransformed> sprite = {{21, 13, 0.5f, 1, 0xFF808080}};
  {
    SCOPED_TRACE("sprite coordinates");
    const TextureDesc texture = Upload(texels);
    const std::vector<uint32_t> got = drawn([&](const TargetArgs& t) {
      DrawArgs a = points(textured, sprite);
      a.textures[3] = texture;
      b->Draw(t, a);
    });
    if (textures) {
      compare(got, expected({{21, 13, 4, [&](bool right, bool low) { return texels.texels[(low ? 2 : 0) + (right ? 1 : 0)]; }}}));
    } else if (!TextureDrawsOptional()) {
      ADD_FAILURE() << kNoDescriptorTables;
    }
  }
  EXPECT_EQ(RejectedShaderCount(), 0u);
}

// Seeded random pixel pipelines (fixed-function stages or register combiners, with alpha
// test, fog, specular and two-sided colours), one cell each, drawn with the generators'
// texts compiled by the test compiler and compared pixel by pixel with the CPU reference.
// Every cell is drawn over two clear colours: a pixel that keeps both was discarded.
TEST_F(D3D12BackendTest, RandomPixelShadersMatchTheReference) {
  testing::BytecodeByKey shaders;
  ASSERT_TRUE(testing::ReadBytecodeFile(HVN_DRAW_TABLE_BYTECODE, shaders))
      << HVN_DRAW_TABLE_BYTECODE << " is missing: build the native target draw_table_bytecode_file first";
  SetCurrentShaderHooks(nullptr);
  if (!SamplesThroughDescriptorTables()) {
    if (TextureDrawsOptional()) {
      std::printf("random pixel shaders: not drawn, this device binds no descriptor tables\n");
      return;
    }
    FAIL() << kNoDescriptorTables;
  }
  const std::vector<testing::RandomPixelCase> cases =
      testing::RandomPixelCases(testing::kRandomPixelSeed, testing::kRandomPixelCases);
  constexpr uint32_t W = testing::kRandomTargetWidth, H = testing::kRandomTargetHeight;
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(W, H));
  ScopedBytecode bytecode(std::move(shaders));
  std::vector<std::array<std::optional<TextureDesc>, kTextureStageCount>> bound(cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    for (int n = 0; n < kTextureStageCount; ++n)
      if (cases[i].textures[n]) bound[i][n] = Upload(*cases[i].textures[n]);
  constexpr uint32_t kClears[2] = {0x00000000, 0xFFFFFFFF};
  std::vector<uint32_t> images[2];
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t target = Surface(W, H);
    ClearArgs clear;
    clear.flags = 0xF0;
    clear.color = kClears[pass];
    b.Clear(Targets(target), clear);
    for (size_t i = 0; i < cases.size(); ++i) b.Draw(Targets(target), testing::RandomCaseDrawArgs(cases[i], bound[i]));
    ReadBackImage img;
    ASSERT_TRUE(b.ReadBack(Header(target), img));
    ASSERT_EQ(img.pixels.size(), size_t(W) * H);
    images[pass] = std::move(img.pixels);
  }
  EXPECT_EQ(RejectedShaderCount(), 0u);

  size_t compared = 0, discarded = 0, mismatched = 0, shown = 0;
  std::map<std::string, size_t> uncertain;
  std::vector<std::string> unmodelled;
  for (const testing::RandomPixelCase& c : cases) {
    const PixelShaderKey key = testing::RandomCaseKey(c);
    if (std::string gaps = testing::ReferenceGaps(key); !gaps.empty()) {
      unmodelled.push_back("case " + std::to_string(c.index) + ": " + gaps);
      continue;
    }
    std::string problems;
    for (uint32_t py = 0; py < testing::kCellSize; ++py) {
      for (uint32_t px = 0; px < testing::kCellSize; ++px) {
        testing::ReferencePixel want = testing::ShadePixel(key, testing::InputsAt(c, px, py));
        if (!want.uncertain.empty()) {
          ++uncertain[want.uncertain];
          continue;
        }
        size_t at = size_t(c.cell_y + py) * W + c.cell_x + px;
        uint32_t got[2] = {images[0][at], images[1][at]};
        bool kept = got[0] == kClears[0] && got[1] == kClears[1];
        char line[256];
        line[0] = 0;
        if (want.discarded) {
          ++discarded;
          if (!kept)
            std::snprintf(line, sizeof line,
                          "  (%u, %u): drew %08X over %08X and %08X over %08X, the reference discards\n", px, py,
                          got[0], kClears[0], got[1], kClears[1]);
        } else {
          uint32_t argb = testing::ReferenceArgb(want.color);
          if (kept || got[0] != got[1] || !Near(got[0], argb))
            std::snprintf(line, sizeof line,
                          "  (%u, %u): drew %08X (over %08X: %08X), reference %08X (%.4f %.4f %.4f %.4f)\n", px, py,
                          got[0], kClears[1], got[1], argb, want.color[0], want.color[1], want.color[2],
                          want.color[3]);
        }
        ++compared;
        if (line[0] != 0) {
          ++mismatched;
          problems += line;
        }
      }
    }
    if (!problems.empty()) {
      std::string message = "case " + std::to_string(c.index) + " differs from the reference:\n" + problems +
                            testing::DescribeKey(key);
      if (shown++ < 8) message += "\n" + testing::RandomCaseTexts(c).second;
      ADD_FAILURE() << message;
    }
  }
  std::printf("random pixel shaders: %zu cases, %zu pixels compared (%zu discarded), %zu differ\n", cases.size(),
              compared, discarded, mismatched);
  for (const auto& [why, count] : uncertain) std::printf("  %zu pixels uncertain: %s\n", count, why.c_str());
  std::printf("  keys the reference does not model: %zu\n", unmodelled.size());
  for (const std::string& line : unmodelled) std::printf("    %s\n", line.c_str());
  EXPECT_GT(compared, 0u);
}

// A rejected text logs its error and text once; the frame after a new refusal counts the rejected
// shaders, and frames without one say nothing more.
TEST_F(D3D12BackendTest, TheFrameAfterARefusalCountsTheRejectedShaders) {
  D3D12Backend b({});
  ASSERT_TRUE(b.Init(64, 32));
  ScopedBytecode none({});  // every text is refused
  uint32_t target = Surface(64, 32);
  PresentArgs p;
  p.surface = target;
  p.header = Header(target);
  auto countLines = [&](const std::string& text) {
    size_t n = 0;
    for (const std::string& line : LogLines()) n += line.find(text) != std::string::npos;
    return n;
  };
  b.Present(p);
  EXPECT_EQ(countLines("rejected by the compiler"), 0u);
  EXPECT_TRUE(CompileShaderCached("float4 main() : SV_Target { return 1; }\n", "main", "ps_5_0")->empty());
  EXPECT_TRUE(CompileShaderCached("float4 main() : SV_Target { return 1; }\n", "main", "ps_5_0")->empty());
  EXPECT_TRUE(CompileShaderCached("float4 main() : SV_Target { return 0; }\n", "main", "ps_5_0")->empty());
  EXPECT_EQ(RejectedShaderCount(), 2u);
  EXPECT_EQ(countLines("ps_5_0 compile failed"), 2u);
  EXPECT_EQ(countLines("{ return 1; }"), 1u);
  b.Present(p);
  b.Present(p);
  EXPECT_EQ(countLines("d3d12: 2 shaders rejected by the compiler"), 1u);
  EXPECT_TRUE(CompileShaderCached("float4 main() : SV_Target { return 2; }\n", "main", "ps_5_0")->empty());
  b.Present(p);
  b.Present(p);
  EXPECT_EQ(countLines("d3d12: 3 shaders rejected by the compiler"), 1u);
  EXPECT_EQ(countLines("rejected by the compiler"), 2u);
}

TEST(CompileShaderCachedTest, AFailureIsLoggedAndCachedEmpty) {
  auto first = CompileShaderCached("float4 main() : SV_Target { return undefined_name; }\n", "main", "ps_5_0");
  EXPECT_TRUE(first->empty());
  auto again = CompileShaderCached("float4 main() : SV_Target { return undefined_name; }\n", "main", "ps_5_0");
  EXPECT_EQ(first.get(), again.get());
  auto good = CompileShaderCached("float4 main() : SV_Target { return float4(1, 0, 0, 1); }\n", "main", "ps_5_0");
  EXPECT_FALSE(good->empty());
}

// A vertex program as the generator translates it compiles to a vertex shader: its text
// calls the prelude's helpers, which hold ternaries and the infinity literal.
TEST(CompileShaderCachedTest, AGeneratedVertexProgramCompiles) {
  SetShaderBytecodeSourceForTests({});  // the system's compiler, nothing rejected yet
  testing::VpInstruction position, scaled, moved;
  position.mac = 1, position.a.select = testing::kInput, position.input = 0;
  position.output_register = true, position.output_address = 0, position.output_mask = 15;
  // oD0 = v3 * c[5]; R1.x = rsq(v3.x)
  scaled.mac = 2, scaled.a.select = testing::kInput, scaled.input = 3;
  scaled.b.select = testing::kConstant, scaled.constant = 5;
  scaled.ilu = 4, scaled.c.select = testing::kInput, scaled.ilu_mask = 8, scaled.temporary = 1;
  scaled.output_register = true, scaled.output_address = 3, scaled.output_mask = 15;
  // oD1 = R1
  moved.mac = 1, moved.a = {testing::kTemporary, 1};
  moved.output_register = true, moved.output_address = 4, moved.output_mask = 15;
  moved.final = true;
  const std::string text = GenerateVertexProgramHlsl(testing::Program({position, scaled, moved}), 0x9, 0);
  ASSERT_NE(text.find("= mac_mul("), std::string::npos) << text;
  ASSERT_NE(text.find("= ilu_rsq("), std::string::npos) << text;
  auto code = CompileShaderCached(text, "main", "vs_5_0");
  ASSERT_GE(code->size(), 32u);
  EXPECT_EQ(std::memcmp(code->data(), "DXBC", 4), 0);
  EXPECT_EQ(RejectedShaderCount(), 0u);
}

// D3DCompile's results as the program and Dear ImGui take them: a code blob, with or
// without a place for messages; on a refusal no code and the messages as text with its
// terminating zero.
TEST(CompileShaderCachedTest, D3DCompileGivesCodeOrMessagesInBlobs) {
  HMODULE module = LoadLibraryW(L"d3dcompiler_47.dll");
  ASSERT_NE(module, nullptr);
  auto compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(module, "D3DCompile")));
  ASSERT_NE(compile, nullptr);
  const std::string good = "float4 main() : SV_Target { return float4(1, 0, 0, 1); }\n";
  ID3DBlob* code = nullptr;
  ASSERT_EQ(compile(good.data(), good.size(), nullptr, nullptr, nullptr, "main", "ps_5_0", 0, 0, &code, nullptr),
            S_OK);
  ASSERT_NE(code, nullptr);
  ASSERT_GE(code->GetBufferSize(), 32u);
  EXPECT_EQ(std::memcmp(code->GetBufferPointer(), "DXBC", 4), 0);
  EXPECT_EQ(code->Release(), 0u);

  const std::string bad = "float4 main() : SV_Target { return undefined_name; }\n";
  code = reinterpret_cast<ID3DBlob*>(&module);  // must be cleared
  ID3DBlob* errors = nullptr;
  EXPECT_TRUE(FAILED(compile(bad.data(), bad.size(), nullptr, nullptr, nullptr, "main", "ps_5_0", 0, 0, &code, &errors)));
  EXPECT_EQ(code, nullptr);
  ASSERT_NE(errors, nullptr);
  std::string messages(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
  EXPECT_NE(messages.find("undefined_name"), std::string::npos) << messages;
  EXPECT_EQ(messages.back(), '\0');
  errors->Release();
  FreeLibrary(module);
}

}  // namespace
}  // namespace gpu

namespace d3d {
namespace {

// A frame through the Direct3D 8 overrides, replayed on the Direct3D 12 back end.
class D3d8OnD3D12Test : public testing_guest::GuestTest {
 protected:
  void TearDown() override {
    DestroyDevice();
    SetHostServices({});
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
};

TEST_F(D3d8OnD3D12Test, AClearedAndDrawnFrameReadsBack) {
  HostServices s;
  s.make_backend = [] {
    gpu::D3D12Options o;
    o.shader_texts = [](bool vertex, const gpu::DrawShaderArgs&) -> std::string {
      if (vertex)
        return "struct I { float4 p : ATTR0; float4 c : ATTR3; };\n"
               "struct O { float4 p : SV_Position; float4 c : COLOR0; };\n"
               "O main(I i) { O o; o.p = i.p; o.c = i.c; return o; }\n";
      return "float4 main(float4 p : SV_Position, float4 c : COLOR0) : SV_Target { return c; }\n";
    };
    return std::make_unique<gpu::D3D12Backend>(std::move(o));
  };
  s.clock = [] { return 0.0; };
  s.sleep = [](double) {};
  SetHostServices(s);
  uint32_t params = Alloc(64), word = Alloc(4);
  memory::Store32(params, 64), memory::Store32(params + 4, 32), memory::Store32(params + 8, 0x12);
  ASSERT_EQ(CreateDevice(0, 1, 0, 0x40, params, word), kOk);
  // Colour writes on, blending off.
  WriteRegisterImage(0x40000 + 0x358, 0x01010101);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(0x17F240, 0u, 0u, 0xF3u,
                                                                                       0xFF0000FFu, 1.0f, 0u);
  // A program at slot 0 whose inputs are a FLOAT4 position (r0) and a colour (r3).
  uint32_t program = Alloc(4 + 16);
  memory::Store16(program + 2, 1);
  memory::Store32(program + 4 + 12, 1);
  UploadVertexProgram(program, 0);
  uint32_t attributes = Alloc(256);
  for (int r = 0; r < 16; ++r) memory::Store32(attributes + 16 * r + 8, 2);
  memory::Store32(attributes + 8, 0x42);
  memory::Store32(attributes + 3 * 16 + 4, 16), memory::Store32(attributes + 3 * 16 + 8, 0x40);
  SelectVertexShaderDirect(attributes, 0);
  // A quad over the left half of clip space, in green.
  struct V {
    float x, y, z, w;
    uint32_t c;
  } v[4] = {{-1, 1, 0.5f, 1, 0xFF00FF00}, {0, 1, 0.5f, 1, 0xFF00FF00}, {-1, -1, 0.5f, 1, 0xFF00FF00},
            {0, -1, 0.5f, 1, 0xFF00FF00}};
  uint32_t data = Alloc(sizeof v), vb = Alloc(12);
  memory::CopyToGuest(data, v, sizeof v);
  memory::Store32(vb, 1), memory::Store32(vb + 4, data);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, 0u, vb, 20u);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, 6u, 0u, 4u);
  // The right half: colour register 3 declared without data takes the constant the title
  // set outside Begin/End.
  memory::Store32(attributes + 3 * 16 + 8, 2);
  SelectVertexShaderDirect(attributes, 0);
  SetVertexData4f(3, 1.0f, 1.0f, 0.0f, 1.0f);
  for (auto& vertex : v) vertex.x += 1.0f;
  memory::CopyToGuest(data, v, sizeof v);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, 6u, 0u, 4u);
  Device* d = CurrentDevice();
  gpu::ResourceHeader drawn;
  memory::CopyFromGuest(&drawn, d->back_buffers[0], sizeof drawn);
  EXPECT_EQ(Swap(0), 1u);
  gpu::ReadBackImage img;
  ASSERT_TRUE(d->renderer->ReadBack(drawn, img));
  ASSERT_EQ(img.width, 64u);
  EXPECT_EQ(img.pixels[4 + 16 * 64], 0xFF00FF00u);   // left half: the quad
  EXPECT_EQ(img.pixels[60 + 16 * 64], 0xFFFFFF00u);  // right half: the constant colour
}

}  // namespace
}  // namespace d3d
