/*
 * Checks the capture output, the draw shader texts and the frame list parser. The fixture gives
 * each of its tests a temporary folder, into which a capture is written and then read back byte by
 * byte. The shader test needs no files: it builds the expected text from the generators and
 * compares it with what the draw's arguments give.
 */
#include "host/gpu/capture.h"

#include "host/gpu/backend.h"
#include "host/gpu/draw_shader_args.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/fixed_vertex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace gpu {
namespace {

std::string Read(const std::filesystem::path& p) {
  // Binary mode keeps line endings untranslated, so sizes and offsets match the bytes on disk.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("hvn-capture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run with the same seed gets the same folder name, so leftovers must go first: an existing
    // folder would push the capture to a suffixed one.
    std::filesystem::remove_all(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
};

TEST_F(CaptureTest, WritesTheTraceImagesAndShaderTexts) {
  FrameCapture c(root);
  ASSERT_TRUE(c.active());
  c.Line("draw %u", 7u);
  std::vector<uint32_t> px = {0xFF112233, 0x80445566};
  c.Image("final", 2, 1, px);
  DrawShaderArgs args;
  args.input_mask = 1;
  args.pretransformed = true;
  args.edge_fix = false;
  DumpDrawShaders(c.folder(), 3, args);
  // The trace reaches frame.txt only here, so reading it has to wait until after this call.
  c.Finish();
  std::string trace = Read(c.folder() / "frame.txt");
  EXPECT_NE(trace.find("draw 7\n"), std::string::npos);
  EXPECT_NE(trace.find("image 000-final.bmp 2x1"), std::string::npos);
  std::string bmp = Read(c.folder() / "000-final.bmp");
  ASSERT_EQ(bmp.size(), 54u + 8u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // The first pixel, 0xFF112233, is stored as 33 22 11 FF from offset 54, right after the headers.
  EXPECT_EQ(uint8_t(bmp[54]), 0x33);  // blue, green, red, alpha
  EXPECT_EQ(uint8_t(bmp[57]), 0xFF);
  std::string vs = Read(c.folder() / "draw0003.vs.hlsl");
  std::string ps = Read(c.folder() / "draw0003.ps.hlsl");
  EXPECT_EQ(vs, DrawVertexText(args));
  EXPECT_NE(vs.find("main"), std::string::npos);
  EXPECT_EQ(ps, DrawPixelText(args));
}

// A draw of a point list, and only that, has its vertex text expanded to draw each point as a
// quad; the edge fix, for the draws that take it, comes before.
TEST(DrawShaderArgsTest, PointListsGetThePointExpansion) {
  StateBlock s;
  s.vertex_shader_handle = 0x2 | 0x40;  // x, y, z and a colour
  // Four vertices of 16 bytes: three floats of position and a 4-byte colour. Bytes of 0x3F make
  // each float about 0.747.
  const std::vector<uint8_t> vertices(16 * 4, 0x3F);
  for (uint32_t primitive : {1u, 2u, 5u, 6u, 8u}) {
    SCOPED_TRACE(primitive);
    DrawArgs a;
    a.state = &s;
    a.primitive = primitive;
    a.vertex_count = 4;
    a.streams[0] = {vertices, 16, true};
    const VertexSetup setup = PrepareDrawVertices(a);
    // The same answer goes into the arguments and into the expected text below, so both sides
    // agree on the edge fix.
    const bool edge = DrawUsesEdgeFix(a, setup);
    const DrawShaderArgs args = BuildDrawShaderArgs(s, setup, {}, edge);
    EXPECT_EQ(args.points, primitive == 1);
    EXPECT_EQ(edge, primitive != 1 && primitive != 8);  // quads and points take no edge fix
    std::string plain = GenerateFixedVertexHlsl(args.input_mask, false, args.layout_word, args.fixed);
    if (edge) plain = AddUnstretchEdgeFix(plain);
    EXPECT_EQ(DrawVertexText(args), primitive == 1 ? AddPointExpansion(plain) : plain);
  }
}

TEST_F(CaptureTest, InactiveWithoutTheCaptureFolderVariable) {
  // With the variable set, the default constructor would make a real folder there and become
  // active.
  if (std::getenv("XBE_CAPTURE_DIR")) GTEST_SKIP() << "XBE_CAPTURE_DIR is set";
  FrameCapture unset;  // XBE_CAPTURE_DIR is not set in the test environment
  EXPECT_FALSE(unset.active());
}

}  // namespace
}  // namespace gpu

namespace gpu {
namespace {

TEST(CaptureFrames, TheListNamesFramesCountedFromOne) {
  EXPECT_EQ(ParseCaptureFrames(nullptr), std::vector<uint64_t>{});
  EXPECT_EQ(ParseCaptureFrames(""), std::vector<uint64_t>{});
  EXPECT_EQ(ParseCaptureFrames("9"), std::vector<uint64_t>{9});
  // The space after a comma is skipped along with it.
  EXPECT_EQ(ParseCaptureFrames("9,120, 300"), (std::vector<uint64_t>{9, 120, 300}));
  // Zero is dropped but parsing goes on, so the 4 is still read.
  EXPECT_EQ(ParseCaptureFrames("0,4"), std::vector<uint64_t>{4}) << "there is no frame 0";
  // Parsing stops at x, so the 7 is never reached.
  EXPECT_EQ(ParseCaptureFrames("5,x,7"), std::vector<uint64_t>{5}) << "the list ends at the first word that is no number";
}

}  // namespace
}  // namespace gpu
