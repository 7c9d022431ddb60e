/*
 * Drives the graphics layer both through guest addresses, as title code does, and by direct C++
 * calls, then checks what arrived at a back end that writes down what it is given. Calls are
 * recorded first and replayed to that back end later, so a test calls Flush before it reads `seen`
 * or the renderer's replayed state. Guest memory, such as reference counts and the state tables,
 * and the device's own state are checked straight after the call. Time, sleeping and settings come
 * from the fixture, so pacing is tested without waiting.
 */
#include "host/gpu/d3d8.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/gpu/d3d8_entries.h"
#include "host/gpu/hvn_extension.h"
#include "host/gpu/null_backend.h"
#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"

namespace d3d {
namespace {

using guest::Reg;

// What the render thread handed to the back end.
struct Seen {
  // One draw, copied out of the arguments so that it can be examined after Draw has returned and
  // after the guest memory behind it has changed. Of the streams, palettes and constants it keeps
  // just the ones the tests look at: stream 0, palette 0 and constant 3.
  struct DrawCall {
    uint32_t primitive, vertex_count, immediate_mask, constant_mask;
    std::array<float, 4> constant3;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> stream0;
    uint32_t stride0;
    uint32_t target;
    gpu::StateBlock state;
    std::array<std::optional<gpu::TextureDesc>, 4> textures;
    std::vector<uint32_t> palette0;
    uint32_t scissor_count;
  };
  std::vector<DrawCall> draws;
  std::vector<std::pair<gpu::TargetArgs, gpu::ClearArgs>> clears;
  std::vector<gpu::PresentArgs> presents;
  std::vector<std::array<uint8_t, 768>> gammas;
  uint32_t width = 0, height = 0;
};

// Copies the calls it overrides into a Seen that it does not own; the rest keep NullBackend's
// behaviour. The Seen must outlive the back end, which the fixture ensures by destroying the
// device in TearDown, before its members go.
class RecordingBackend : public gpu::NullBackend {
 public:
  explicit RecordingBackend(Seen* seen) : seen_(seen) {}
  bool Init(uint32_t w, uint32_t h) override {
    seen_->width = w, seen_->height = h;
    return true;
  }
  void Clear(const gpu::TargetArgs& t, const gpu::ClearArgs& a) override { seen_->clears.emplace_back(t, a); }
  void Draw(const gpu::TargetArgs& t, const gpu::DrawArgs& a) override {
    Seen::DrawCall d;
    d.primitive = a.primitive;
    d.vertex_count = a.vertex_count;
    d.immediate_mask = a.immediate_mask;
    d.constant_mask = a.constant_mask;
    d.constant3 = a.constants[3];
    d.indices.assign(a.indices.begin(), a.indices.end());
    d.stream0.assign(a.streams[0].bytes.begin(), a.streams[0].bytes.end());
    d.stride0 = a.streams[0].stride;
    d.target = t.color;
    // The whole state block is copied, not the pointer, so that two draws with different state can
    // be compared after both have run.
    d.state = *a.state;
    d.textures = a.textures;
    d.palette0.assign(a.palettes[0].begin(), a.palettes[0].end());
    d.scissor_count = a.scissor_count;
    seen_->draws.push_back(std::move(d));
  }
  void Present(const gpu::PresentArgs& p) override { seen_->presents.push_back(p); }
  void SetGamma(const std::array<uint8_t, 768>& r) override { seen_->gammas.push_back(r); }

 private:
  Seen* seen_;
};

// Gives each test guest memory, a recording back end and a clock that moves only when the test or
// a sleep moves it. The device itself is not made here: tests call Create, so that they can change
// settings or services first.
class D3d8Test : public testing_guest::GuestTest {
 protected:
  // The services have to be in place before Create, because device creation asks make_backend for
  // the back end and calls its Init. The lambdas refer to this fixture, so they are valid only as
  // long as it lives.
  void SetUp() override {
    GuestTest::SetUp();
    HostServices s;
    s.make_backend = [this] { return std::make_unique<RecordingBackend>(&seen); };
    s.clock = [this] { return now; };
    // Sleeping adds the time to the clock at once. Code that sleeps 0.016 s then sees the clock
    // 0.016 s later, and `slept` holds the total asked for.
    s.sleep = [this](double t) { slept += t, now += t; };
    s.settings = [this] { return settings; };
    s.first_frame = [this] { ++firstFrames; };
    SetHostServices(s);
    params = Alloc(64);
    deviceWord = Alloc(4);
  }
  // The order matters: the device goes first, while `seen` and the lambdas it may use still exist.
  // The services that capture this fixture are then replaced, and the allocators are reset before
  // the base class takes down the guest.
  void TearDown() override {
    DestroyDevice();
    SetHostServices({});
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
  // Fills the parameter block: width at +0 and height at +4. With the default zeros the device
  // falls back to 640x480. The address of the new device is written to deviceWord.
  void Create(uint32_t w = 0, uint32_t h = 0) {
    memory::Store32(params + 0, w);
    memory::Store32(params + 4, h);
    memory::Store32(params + 8, 0x12);
    memory::Store32(params + 36, 0x2A);
    ASSERT_EQ(CreateDevice(0, 1, 0, 0x40, params, deviceWord), kOk);
  }
  // Makes the render thread work through all that has been recorded. Until then `seen` may lack
  // draws, clears and presents that the test has already issued.
  void Flush() { CurrentDevice()->renderer->Flush(); }
  // Builds a header whose second word points at the vertex data. The low 16 bits of its first word
  // are the reference count and the bits from 16 up tell the kind of resource, zero here. The
  // tests use four floats a vertex, hence their stride of 16.
  uint32_t MakeVertexBuffer(const std::vector<float>& floats) {
    uint32_t data = Alloc(uint32_t(floats.size() * 4));
    memory::CopyToGuest(data, floats.data(), floats.size() * 4);
    uint32_t header = Alloc(12);
    memory::Store32(header, 1);  // a vertex buffer with one reference
    memory::Store32(header + 4, data);
    return header;
  }
  // Stream 0 with two FLOAT4 registers: a program at slot 0 and its attribute entries.
  void SelectSimpleProgram() {
    uint32_t attributes = Alloc(256);
    // An attribute entry is 16 bytes with its format at +8. All sixteen get format 2 first, which
    // leaves a register without a stream (the indexed draw test sees -1 for register 1). Entry 0
    // then gets a real format, so register 0 alone is fetched from stream 0.
    for (int r = 0; r < 16; ++r) memory::Store32(attributes + 16 * r + 8, 2);
    memory::Store32(attributes + 0, 0), memory::Store32(attributes + 4, 0), memory::Store32(attributes + 8, 0x42);
    // A program is a 4-byte head, with the instruction count in its upper half, followed by 16
    // bytes an instruction. Two instructions make 4 + 32 bytes and give the draw a program of 8
    // words.
    uint32_t program = Alloc(4 + 32);
    memory::Store16(program + 2, 2);
    memory::Store32(program + 4 + 16 + 12, 1);  // the second instruction ends the program
    UploadVertexProgram(program, 0);
    SelectVertexShaderDirect(attributes, 0);
  }

  Seen seen;
  double now = 100.0, slept = 0;
  int firstFrames = 0;
  DisplaySettings settings;
  uint32_t params = 0, deviceWord = 0;
};

// One zero size is enough to discard both: 0x720 becomes 640x480, not 640x720.
TEST_F(D3d8Test, CreateDeviceTakes640x480ForZeroSizesAndGivesItsSurfaces) {
  Create(0, 720);
  EXPECT_EQ(seen.width, 640u);
  EXPECT_EQ(seen.height, 480u);
  EXPECT_NE(memory::Load32(deviceWord), 0u);
  uint32_t back = GetBackBuffer(0);
  // The depth surface getter, called at its guest address. It adds a reference to what it returns,
  // as GetBackBuffer does.
  uint32_t depth = Call<guest::Stdcall, uint32_t()>(0x17E2F0);
  auto b = gpu::DecodeResourceHeader(back);
  auto z = gpu::DecodeResourceHeader(depth);
  ASSERT_TRUE(b && z);
  EXPECT_EQ(b->width, 640u);
  EXPECT_EQ(b->height, 480u);
  EXPECT_TRUE(gpu::FormatTable(z->format).depth);
  // Each getter adds a reference: created with 1, now 2.
  EXPECT_EQ(memory::Load32(back) & 0xFFFF, 2u);
  // The render target getter: on a new device the target is the first back buffer, so the same
  // header comes back and its count goes from 2 to 3.
  EXPECT_EQ((Call<guest::Stdcall, uint32_t()>(0x17E2D0)), back);
  EXPECT_EQ(memory::Load32(back) & 0xFFFF, 3u);
  // Creating the device also installs the extension and its shader hooks; nothing in the test does
  // so.
  EXPECT_NE(gpu::CurrentExtension(), nullptr);
  EXPECT_EQ(gpu::CurrentShaderHooks()->ConstantDeclaration(), "    float4 hvn_point;\n");
}

TEST_F(D3d8Test, IndexedDrawCopiesIndicesAndVerticesAndRecordsTheIndexData) {
  Create(640, 480);
  SelectSimpleProgram();
  uint32_t vb = MakeVertexBuffer({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1});
  uint32_t ibData = Alloc(8);
  uint16_t idx[4] = {0, 1, 2, 3};
  memory::CopyToGuest(ibData, idx, 8);
  uint32_t ib = Alloc(12);
  // Reference count 1 in the low half, resource kind 1, an index buffer, in the upper half.
  memory::Store32(ib, 1 | 1u << 16);
  memory::Store32(ib + 4, ibData);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, 0u, vb, 16u);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E780, ib, 0u);
  // Setting the index buffer stores its data address in a guest word. Title code reads that word
  // and passes it as the last argument of the indexed draw, as the call below does.
  EXPECT_EQ(memory::Load32(kIndexDataWord), ibData);
  // Stdcall functions remove their own arguments. If the override popped the wrong amount, the
  // guest stack would drift with each call.
  const uint32_t esp = c.esp;
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CE70, 6u, 4u, memory::Load32(kIndexDataWord));
  EXPECT_EQ(c.esp, esp);
  // The title may now overwrite its memory: the draw has its own copy.
  memory::Store32(memory::Load32(vb + 4), 0xDEADBEEF);
  memory::Store16(ibData, 7);
  Flush();
  ASSERT_EQ(seen.draws.size(), 1u);
  const auto& d = seen.draws[0];
  EXPECT_EQ(d.primitive, 6u);
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(d.vertex_count, 4u);
  // The highest index is 3, so vertices 0 to 3 are copied: 4 * 16 = 64 bytes.
  ASSERT_EQ(d.stream0.size(), 64u);
  float first;
  std::memcpy(&first, d.stream0.data(), 4);
  // Still the value from before 0xDEADBEEF was stored over it, which shows that the copy was made
  // at the call and not at the flush.
  EXPECT_EQ(first, 0.0f);
  EXPECT_EQ(d.stride0, 16u);
  EXPECT_TRUE(d.state.RunsVertexProgram());
  EXPECT_EQ(d.state.vertex_shader->program.size(), 8u);
  EXPECT_EQ(d.state.vertex_shader->inputs[0].type, 0x42u);
  EXPECT_EQ(d.state.vertex_shader->inputs[1].stream, -1);
}

TEST_F(D3d8Test, EntriesWithoutAKnownAddressAreReachableAtTheirUnlocatedEntries) {
  Create();
  // A render-state setter and the register write, called as title code calls them.
  Call<guest::Stdcall, void(uint32_t)>(kSetRenderState152At, 5u);
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 152), 5u);
  // The register arguments are method and value. No stack argument is involved, so esp must be
  // back at the top of the stack afterwards.
  c.ecx = 0x40000 + 0x340;
  c.edx = 0x81;
  Call<guest::Regs<guest::Reg::Ecx, guest::Reg::Edx>, void(uint32_t, uint32_t)>(
      kWriteRegisterImageAt, 0x40000u + 0x340, 0x81u);
  EXPECT_EQ(c.esp, kStackTop);
  for (uint32_t n = 136; n <= 165; ++n) {
    if (n == 149) continue;
    // Turns a state into its address: entries stand 4 bytes apart and 149 is skipped. State 150
    // gives 150 - 136 - 1 = 14 - 1 = 13, so 4 * 13 bytes past the setter of 136.
    EXPECT_NE(dispatch::FindFunction(kSetRenderState136At + 4 * (n - 136 - (n > 149))), nullptr) << n;
  }
}

// Each setter of states 136..165 (149 has none) keeps the library's array word of its own
// state and hands the value to the next draw; the words of the other states stay as they were.
TEST_F(D3d8Test, EachNumberedRenderStateSetterKeepsItsOwnState) {
  struct Setter {
    uint32_t state, entry;
  };
  const Setter setters[] = {
      {136, kSetRenderState136At},
      {137, kSetRenderState137At},
      {138, kSetRenderState138At},
      {139, kSetRenderState139At},
      {140, kSetRenderState140At},
      {141, kSetRenderState141At},
      {142, kSetRenderState142At},
      {143, kSetRenderState143At},
      {144, kSetRenderState144At},
      {145, kSetRenderState145At},
      {146, kSetRenderState146At},
      {147, kSetRenderState147At},
      {148, kSetRenderState148At},
      {150, kSetRenderState150At},
      {151, kSetRenderState151At},
      {152, kSetRenderState152At},
      {153, kSetRenderState153At},
      {154, kSetRenderState154At},
      {155, kSetRenderState155At},
      {156, kSetRenderState156At},
      {157, kSetRenderState157At},
      {158, kSetRenderState158At},
      {159, kSetRenderState159At},
      {160, kSetRenderState160At},
      {161, kSetRenderState161At},
      {162, kSetRenderState162At},
      {163, kSetRenderState163At},
      {164, kSetRenderState164At},
      {165, kSetRenderState165At},
  };
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}), 16);
  // Gives each word from 130 to 170 a value of its own. The range reaches past both ends of the
  // setters' states, so a write to a neighbouring word shows up too.
  for (uint32_t n = 130; n <= 170; ++n) memory::Store32(kRenderStateTable + 4 * n, 0xA5000000u + n);
  for (const Setter& s : setters) {
    // A different value for each state, so that a setter wired to the wrong state cannot pass:
    // state 136 gets 0x5100 + 952 = 0x54B8.
    const uint32_t value = 0x5100u + 7 * s.state;
    Call<guest::Stdcall, void(uint32_t)>(s.entry, value);
    EXPECT_EQ(c.esp, kStackTop) << s.state;
    for (uint32_t n = 130; n <= 170; ++n) {
      const bool set = n == s.state;
      EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * n), set ? value : 0xA5000000u + n)
          << "setter " << s.state << ", word " << n;
    }
    // One draw per setter captures the value while it is in the table. The word is then put back
    // to its pattern, because the next round expects every word but its own to hold it.
    DrawVertices(5, 0, 3);
    memory::Store32(kRenderStateTable + 4 * s.state, 0xA5000000u + s.state);
  }
  Flush();
  // Draw i belongs to setter i, so the counts must match before the loop below indexes the draws.
  ASSERT_EQ(seen.draws.size(), std::size(setters));
  for (size_t i = 0; i < std::size(setters); ++i)
    EXPECT_EQ(seen.draws[i].state.RenderState(setters[i].state), 0x5100u + 7 * setters[i].state) << setters[i].state;
}

// Until the title sets them, draws write every colour channel and blend source-over-nothing.
TEST_F(D3d8Test, ANewDeviceWritesEveryColourChannel) {
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}), 16);
  DrawVertices(5, 0, 3);
  // The same register is then read as 0x358, without the 0x40000 part of the method. Drawing
  // before and after the write shows both the default and the title's value.
  WriteRegisterImage(0x40000 + 0x358, 0x00010000);
  DrawVertices(5, 0, 3);
  Flush();
  ASSERT_EQ(seen.draws.size(), 2u);
  const gpu::StateBlock& s = seen.draws[0].state;
  EXPECT_EQ(s.Register(0x358), 0x01010101u);
  EXPECT_EQ(s.Register(0x344), 1u);
  EXPECT_EQ(s.Register(0x348), 0u);
  EXPECT_EQ(s.Register(0x350), 0x8006u);
  EXPECT_EQ(seen.draws[1].state.Register(0x358), 0x00010000u) << "the title's own mask wins";
}

TEST_F(D3d8Test, GuestTablesAndRegisterWritesReachTheDraw) {
  Create();
  SelectSimpleProgram();
  uint32_t vb = MakeVertexBuffer({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1});
  SetStreamSource(0, vb, 16);
  // The title writes render states 92..135 and the texture-stage array directly.
  memory::Store32(kRenderStateTable + 4 * 118, 1);
  // A stage has 32 words, 128 bytes, so stage 1's word 12 lies at 128 + 48 = 176. No setter is
  // called for this word or for state 118 above: the draw has to pick them up from guest memory.
  memory::Store32(kTextureStageArray + 1 * 128 + 12 * 4, 7);
  SetRenderState152(3);
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 152), 3u);
  SetTextureStageState28(2, 0x10001);
  EXPECT_EQ(memory::Load32(kTextureStageArray + 2 * 128 + 28 * 4), 0x10001u);
  WriteRegisterImage(0x40000 + 0x340, 0x80);
  DrawVertices(5, 0, 3);
  // Changed before anything is flushed. The first draw must still show 1 and the second 0, so each
  // draw carries the table as it was when it was recorded.
  memory::Store32(kRenderStateTable + 4 * 118, 0);
  DrawVertices(5, 0, 3);
  Flush();
  ASSERT_EQ(seen.draws.size(), 2u);
  const gpu::StateBlock& s = seen.draws[0].state;
  EXPECT_EQ(s.RenderState(118), 1u);
  EXPECT_EQ(s.RenderState(152), 3u);
  EXPECT_EQ(s.StageState(1, 12), 7u);
  EXPECT_EQ(s.StageState(2, 28), 0x10001u);
  EXPECT_EQ(s.Register(0x340), 0x80u);
  EXPECT_EQ(seen.draws[1].state.RenderState(118), 0u);
}

TEST_F(D3d8Test, VertexConstantsThroughRegisterArgumentsAreBounded) {
  Create();
  using RegConv = guest::Regs<Reg::Ecx, Reg::Edx>;
  uint32_t data = Alloc(64);
  // The values 1 to 16 make four registers of four floats: 1..4, 5..8, 9..12 and 13..16.
  for (int i = 0; i < 16; ++i) memory::StoreF32(data + 4 * i, float(i + 1));
  const uint32_t esp = c.esp;
  Call<RegConv, void(uint32_t, uint32_t)>(0x17D4A0, 5u, data);
  EXPECT_EQ(c.esp, esp);
  // Four registers from 190 would run past 191: only 190 and 191 are taken.
  Call<RegConv, void(uint32_t, uint32_t)>(0x17D500, 190u, data);
  // Starts past the last register, so nothing of it is taken. The earlier call put 1..4 in
  // register 190 and 5..8 in 191, which is why 191 is expected to start with 5.
  Call<RegConv, void(uint32_t, uint32_t)>(0x17D500, 192u, data);
  Flush();
  // No draw is issued here, so the constants are read from the state the renderer has replayed.
  // That needs the flush just before.
  const gpu::StateBlock& s = CurrentDevice()->renderer->replayed();
  EXPECT_EQ(s.vertex_constants[5][0], 1.0f);
  EXPECT_EQ(s.vertex_constants[5][3], 4.0f);
  EXPECT_EQ(s.vertex_constants[191][0], 5.0f);
  EXPECT_EQ(s.vertex_constants[191][3], 8.0f);
}

TEST_F(D3d8Test, PixelConstantsGoToTheCombinerConstantsTheDefinitionMaps) {
  Create();
  uint32_t def = Alloc(240);
  memory::Store32(def + 40, 0x11111111);       // stage 0 C0 from the definition
  memory::Store32(def + 216, 0x21);            // texture modes
  // Each hexadecimal digit maps one stage, starting with stage 0 in the lowest, and names the
  // constant register it takes. F means that no register is mapped: in 0xFFFFFF10 the digits 0 and
  // 1 map stages 0 and 1 and the other stages keep their constants.
  memory::Store32(def + 228, 0xFFFFFF10);      // C0: stage 0 <- c0, stage 1 <- c1
  memory::Store32(def + 232, 0xFFFFFFF2);      // C1: stage 0 <- c2
  memory::Store32(def + 236, 0xFFFFFF0F);      // final C1 <- c0
  SetPixelShaderProgram(def);
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 136), 0x21u);
  uint32_t data = Alloc(48);
  float c0[4] = {1, 0, 0, 1}, c1[4] = {0, 1, 0, 0.5f}, c2[4] = {0, 0, 1, 0};
  memory::CopyToGuest(data, c0, 16), memory::CopyToGuest(data + 16, c1, 16), memory::CopyToGuest(data + 32, c2, 16);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, 0u, data, 3u);
  // A register past 15 is ignored.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x181F50, 16u, data, 1u);
  // The combiner registers change in the device's own state at the call, so no flush is needed to
  // see them.
  const gpu::StateBlock& s = CurrentDevice()->state;
  EXPECT_EQ(s.Register(0x0A60), 0xFFFF0000u);
  // Floats are packed as alpha, red, green, blue with 255 for 1.0. c1 has alpha 0.5, which gives
  // 127.5 and rounds to 0x80, and green 1, so the word is 0x8000FF00.
  EXPECT_EQ(s.Register(0x0A64), 0x8000FF00u);
  EXPECT_EQ(s.Register(0x0A80), 0x000000FFu);
  EXPECT_EQ(s.Register(0x1E24), 0xFFFF0000u);
  EXPECT_EQ(s.pixel_shader->handle, def);
}

// A definition set again is the shader it was; one whose bytes changed at the same handle, down to
// the last, is a shader of the new bytes, whose texture modes and constants it sets; back as it
// was, it is the first shader again.
TEST_F(D3d8Test, APixelShaderDefinitionIsTakenAgainOnlyWhenItsBytesChange) {
  Create();
  const uint32_t a = Alloc(240), b = Alloc(240);
  // Two byte patterns that wrap at 256 and differ from each other, so that each definition can be
  // told apart.
  for (uint32_t i = 0; i < 240; ++i) {
    memory::Store8(a + i, uint8_t(0x11 + i));
    memory::Store8(b + i, uint8_t(0x93 + 3 * i));
  }
  const auto shader = [] { return CurrentDevice()->state.pixel_shader; };
  const auto expectBytes = [](const std::shared_ptr<gpu::PixelShader>& ps, uint32_t at) {
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->handle, at);
    for (uint32_t i = 0; i < 240; ++i) ASSERT_EQ(ps->definition[i], memory::Load8(at + i)) << i;
  };
  SetPixelShaderProgram(a);
  // Keeping this reference also keeps the shader alive, so no later shader can take its address
  // and pass for it in the pointer comparisons.
  const auto first = shader();
  expectBytes(first, a);
  SetPixelShaderProgram(b);
  expectBytes(shader(), b);
  SetPixelShaderProgram(a);
  EXPECT_EQ(shader(), first);
  SetPixelShaderProgram(a);
  EXPECT_EQ(shader(), first);

  memory::Store32(a + 216, 0x35);       // texture modes
  memory::Store32(a + 40, 0x44332211);  // stage 0's first constant
  SetPixelShaderProgram(a);
  EXPECT_NE(shader(), first);
  expectBytes(shader(), a);
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 136), 0x35u);
  EXPECT_EQ(CurrentDevice()->state.Register(gpu::kMethodCombinerFactor0), 0x44332211u);
  const auto restore = [a] {
    for (uint32_t i = 0; i < 240; ++i) memory::Store8(a + i, uint8_t(0x11 + i));
  };
  restore();
  // The pattern's byte here is 0x11 + 239 = 256, which wraps to 0, so 1 does differ from it.
  memory::Store8(a + 239, 0x01);  // the last byte alone differs from the first shader's
  SetPixelShaderProgram(a);
  EXPECT_NE(shader(), first);
  expectBytes(shader(), a);
  // Word 216 is back to its first value, so state 136 must be too; it held 0x35 after the previous
  // change. The modes are applied for the new shader even though just its last byte differs.
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 136), first->DefinitionWord(216));
  restore();
  SetPixelShaderProgram(a);
  EXPECT_EQ(shader(), first);
  // The shader holds its own copy of the definition: all the rewriting at the handle has left it
  // as it was.
  for (uint32_t i = 0; i < 240; ++i) ASSERT_EQ(first->definition[i], uint8_t(0x11 + i)) << i;
}

TEST_F(D3d8Test, ImmediateModeCollectsAVertexAtEachPositionWrite) {
  Create();
  // Begins a primitive of type 8. Attribute writes from here until the End call go into vertices.
  Call<guest::Stdcall, void(uint32_t)>(0x17D170, 8u);
  for (int i = 0; i < 4; ++i) {
    SetVertexData4f(2, 1.0f, 0.5f, 0.25f, float(i));  // colour first
    SetVertexData4f(0, float(i), 0, 0, 1);            // the position completes the vertex
  }
  Call<guest::Stdcall, void()>(0x17D1B0);
  Call<guest::Stdcall, void()>(0x17D1B0);  // an End without Begin draws nothing
  Flush();
  ASSERT_EQ(seen.draws.size(), 1u);
  const auto& d = seen.draws[0];
  EXPECT_EQ(d.primitive, 8u);
  EXPECT_EQ(d.vertex_count, 4u);
  // One bit for each register written between Begin and End: position is 0 and colour is 2.
  EXPECT_EQ(d.immediate_mask, (1u << 0) | (1u << 2));
  // An immediate vertex holds all sixteen registers of 16 bytes, 256 bytes, whichever were
  // written.
  ASSERT_EQ(d.stream0.size(), 4u * 256);
  float colourW, posX;
  // The w component of register 2 in vertex 3: 768 + 32 + 12 = byte 812. Since colour is written
  // before position, finding 3 here shows that it joined its own vertex and not the next one.
  std::memcpy(&colourW, &d.stream0[3 * 256 + 2 * 16 + 12], 4);
  std::memcpy(&posX, &d.stream0[3 * 256], 4);
  EXPECT_EQ(colourW, 3.0f);
  EXPECT_EQ(posX, 3.0f);
}

TEST_F(D3d8Test, ClearGoesToTheCurrentTargetWithItsRectangles) {
  Create();
  uint32_t rects = Alloc(16);
  int32_t r[4] = {1, 2, 3, 4};
  memory::CopyToGuest(rects, r, 16);
  // A count of zero with no rectangle list, which arrives at the back end as an empty list. The
  // second clear passes one rectangle and has to deliver it.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
      0x17F240, 0u, 0u, 0xF3u, 0x00112233u, 1.0f, 0u);
  Clear(1, rects, 2, 0, 1.0f, 1);
  Flush();
  ASSERT_EQ(seen.clears.size(), 2u);
  EXPECT_EQ(seen.clears[0].first.color, CurrentDevice()->back_buffers[0]);
  EXPECT_EQ(seen.clears[0].second.color, 0x00112233u);
  EXPECT_EQ(seen.clears[0].second.flags, 0xF3u);
  EXPECT_TRUE(seen.clears[0].second.rects.empty());
  ASSERT_EQ(seen.clears[1].second.rects.size(), 1u);
  EXPECT_EQ(seen.clears[1].second.rects[0][3], 4);
  EXPECT_EQ(seen.clears[1].second.stencil, 1u);
}

TEST_F(D3d8Test, SwapAppliesGammaPacesAndRotatesTheBackBuffers) {
  settings.fps_cap = 50;
  Create();
  Device* d = CurrentDevice();
  uint32_t back = d->back_buffers[0];
  // The second word of a surface header is the address of its image. Swap exchanges these
  // addresses between headers that stay in place, so the word changes after one Swap and is back
  // after two.
  uint32_t before = memory::Load32(back + 4);
  uint32_t ramp = Alloc(768);
  for (int i = 0; i < 768; ++i) memory::Store8(ramp + i, uint8_t(i));
  // With a first argument of 0 the ramp waits for the next Swap; the test below passes 2 to have
  // it at once.
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17DC90, 0u, ramp);
  memory::Store8(ramp, 99);  // the ramp was copied
  EXPECT_EQ(Swap(0), 1u);
  EXPECT_EQ(firstFrames, 1);
  EXPECT_NE(memory::Load32(back + 4), before);
  now += 0.004;
  EXPECT_EQ(Swap(0), 2u);
  // A cap of 50 allows 0.02 s a frame. Of that 0.004 s has already passed since the first Swap, so
  // 0.016 s is left to sleep; the first Swap itself does not sleep.
  EXPECT_NEAR(slept, 0.02 - 0.004, 1e-9);
  EXPECT_EQ(memory::Load32(back + 4), before);
  d->renderer->Flush();
  // Two swaps but one ramp: it is handed over once and not again with each frame.
  ASSERT_EQ(seen.gammas.size(), 1u);
  EXPECT_EQ(seen.gammas[0][0], 0);
  // The byte stored at 767 wraps to 767 - 512 = 255.
  EXPECT_EQ(seen.gammas[0][767], uint8_t(767));
  ASSERT_EQ(seen.presents.size(), 2u);
  EXPECT_EQ(seen.presents[0].surface, back);
  EXPECT_EQ(firstFrames, 1);
}

TEST_F(D3d8Test, ImmediateGammaRampBlacksThePictureOutAtOnce) {
  Create();
  Device* d = CurrentDevice();
  uint32_t black = Alloc(768);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17DC90, 2u, black);  // before any frame
  Flush();
  ASSERT_EQ(seen.gammas.size(), 1u);
  EXPECT_TRUE(seen.presents.empty()) << "nothing of the title's on screen to show again";

  EXPECT_EQ(Swap(0), 1u);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17DC90, 2u, black);
  Flush();
  ASSERT_EQ(seen.gammas.size(), 2u);
  EXPECT_EQ(seen.gammas[1], (std::array<uint8_t, 768>{}));
  ASSERT_EQ(seen.presents.size(), 2u) << "the frame on screen is shown again through the ramp";
  // Swap has moved the image just shown to the second header, so showing it again names another
  // surface than the first present but the same data address.
  EXPECT_EQ(seen.presents[1].surface, d->back_buffers[1]);
  EXPECT_EQ(seen.presents[1].header.data, seen.presents[0].header.data) << "the same image";
  // Swap returns the number of frames the title has shown; the extra present for the ramp must not
  // count.
  EXPECT_EQ(Swap(0), 2u) << "not a frame of the title";
  Flush();
  EXPECT_EQ(seen.gammas.size(), 2u) << "nothing left for the next Swap";
}

TEST_F(D3d8Test, ScissorsAreCappedAtEightAndReadBack) {
  Create();
  uint32_t rects = Alloc(16 * 10);
  // Numbers all 40 words of the ten rectangles, so the words read back tell how many were kept.
  for (int i = 0; i < 40; ++i) memory::Store32(rects + 4 * i, uint32_t(i));
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, 10u, 0u, rects);
  uint32_t count = Alloc(4), exclusive = Alloc(4), out = Alloc(16 * 10);
  GetScissors(count, exclusive, out);
  EXPECT_EQ(memory::Load32(count), 8u);
  // Eight rectangles of four words are words 0 to 31. The output has room for ten, so a ninth
  // would be seen in word 32.
  EXPECT_EQ(memory::Load32(out + 4 * 31), 31u);
  EXPECT_EQ(memory::Load32(out + 4 * 32), 0u);
}

// Words the title writes straight into the tables reach the next draw wherever they lie (the
// tables' first and last words, either side of each 16-word block's edge), a rewrite of one
// word reaches it alone, and a texture header rewritten in place is copied again.
TEST_F(D3d8Test, EveryChangedTableWordAndHeaderRewriteReachesTheNextDraw) {
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1}), 16);
  uint32_t tex = Alloc(20);
  memory::Store32(tex, 1 | 4u << 16);
  // Large enough for both sizes this header describes in turn: 8x8 takes 256 bytes and 32x16 takes
  // 2048.
  memory::Store32(tex + 4, Alloc(64 * 64 * 4));
  memory::Store32(tex + 12, gpu::EncodeTextureFormat(8, 8, 1, 1, gpu::kFmtA8R8G8B8, false).format);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, tex);
  const uint32_t rs[] = {0, 15, 16, 31, 32, 118, 159, 160, 165};
  // Counted through the whole array, with 32 words a stage, these are words 0, 15, 48, 95, 96 and
  // 127: both ends of the array and words at block edges.
  const std::pair<uint32_t, uint32_t> tss[] = {{0, 0}, {0, 15}, {1, 16}, {2, 31}, {3, 0}, {3, 31}};
  for (uint32_t i : rs) memory::Store32(kRenderStateTable + 4 * i, 0x5100 + i);
  for (auto [stage, t] : tss) memory::Store32(kTextureStageArray + stage * 128 + t * 4, 0x7700 + 32 * stage + t);
  DrawVertices(1, 0, 1);
  memory::Store32(kRenderStateTable + 4 * 16, 0x6116);
  memory::Store32(kTextureStageArray + 3 * 128 + 31 * 4, 0x8811);
  memory::Store32(tex + 12, gpu::EncodeTextureFormat(32, 16, 1, 1, gpu::kFmtA8R8G8B8, false).format);
  DrawVertices(1, 0, 1);
  // This draw must repeat the second one's state in full, so a draw recorded without changes may
  // not lose or reset anything.
  DrawVertices(1, 0, 1);  // nothing changed
  Flush();
  ASSERT_EQ(seen.draws.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    const gpu::StateBlock& st = seen.draws[n].state;
    // State 16 changes after the first draw; the other words must keep their first values in all
    // three.
    for (uint32_t i : rs)
      EXPECT_EQ(st.RenderState(i), n > 0 && i == 16 ? 0x6116u : 0x5100 + i) << "draw " << n << " state " << i;
    for (auto [stage, t] : tss)
      EXPECT_EQ(st.StageState(stage, t), n > 0 && stage == 3 && t == 31 ? 0x8811u : 0x7700 + 32 * stage + t)
          << "draw " << n << " stage " << stage << " word " << t;
    ASSERT_TRUE(seen.draws[n].textures[0]) << n;
    EXPECT_EQ(seen.draws[n].textures[0]->width, n > 0 ? 32u : 8u) << n;
    EXPECT_EQ(seen.draws[n].textures[0]->height, n > 0 ? 16u : 8u) << n;
  }
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, 0u);
}

TEST_F(D3d8Test, TexturesAndPalettesAreCopiedWhenTheDrawIsRecorded) {
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1}), 16);
  uint32_t tex = Alloc(20), pal = Alloc(12), colours = Alloc(1024);
  // One byte a texel, so the 4x4 image needs the 16 bytes allocated below. The palette has 256
  // colours of 4 bytes, 1024 in all.
  gpu::HeaderWords w = gpu::EncodeTextureFormat(4, 4, 1, 1, gpu::kFmtP8, false);
  memory::Store32(tex, 1 | 4u << 16);
  memory::Store32(tex + 4, Alloc(16));
  memory::Store32(tex + 12, w.format);
  memory::Store32(pal, 1 | 3u << 16);
  memory::Store32(pal + 4, colours);
  // Colour 1 of the palette, checked as palette0.at(1) in both draws.
  memory::Store32(colours + 4, 0xFF00FF00);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, tex);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E6F0, 0u, pal);
  EXPECT_EQ(memory::Load32(tex) & 0xFFFF, 2u);  // the stage holds a reference
  DrawVertices(1, 0, 1);
  memory::Store32(colours + 4, 0xFFFF0000);  // changed palette: recorded again
  DrawVertices(1, 0, 1);
  Flush();
  ASSERT_EQ(seen.draws.size(), 2u);
  ASSERT_TRUE(seen.draws[0].textures[0]);
  EXPECT_EQ(seen.draws[0].textures[0]->width, 4u);
  EXPECT_EQ(seen.draws[0].palette0.at(1), 0xFF00FF00u);
  EXPECT_EQ(seen.draws[1].palette0.at(1), 0xFFFF0000u);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, 0u);
  // Clearing the stage gives its reference back, leaving the one the header was made with.
  EXPECT_EQ(memory::Load32(tex) & 0xFFFF, 1u);
}

// The last reference to a texture goes while a draw that samples it is still recorded: the
// draw reaches the back end before the texture's memory is given back.
TEST_F(D3d8Test, AReleasedTexturesDrawsRunBeforeItsMemoryIsFreed) {
  std::vector<std::pair<uint32_t, size_t>> frees;  // address, draws seen then
  HostServices s = Services();
  // Notes how many draws had reached the back end at the moment of each free, then really frees
  // the memory.
  s.free = [&](uint32_t address) {
    frees.push_back({address, seen.draws.size()});
    memory::FreePool(address);
  };
  SetHostServices(s);
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1}), 16);
  // Taken from AllocateRecord instead of Alloc, because releasing this texture gives both blocks
  // to the free service above, which passes them to FreePool.
  const uint32_t header = AllocateRecord(20);
  const uint32_t data = AllocateRecord(64);
  gpu::HeaderWords w = gpu::EncodeTextureFormat(4, 4, 1, 1, gpu::kFmtP8, false);
  // Marked as library owned, so the last release frees the header and the data.
  memory::Store32(header, 1 | gpu::kCommonLibraryOwned | 4u << 16);
  memory::Store32(header + 4, data);
  memory::Store32(header + 12, w.format);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, header);
  DrawVertices(1, 0, 1);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E540, 0u, 0u);
  ASSERT_TRUE(seen.draws.empty()) << "the draw is still recorded, not yet run";
  // The stage has let go of its reference, so this is the last one and the count returned is 0. No
  // Flush is called here: the release itself has to get the draw run.
  EXPECT_EQ(ReleaseResource(header), 0u);
  ASSERT_EQ(frees.size(), 2u);
  // The data goes first, with one draw already seen, and the header after it.
  EXPECT_EQ(frees[0], std::make_pair(data, size_t(1)));
  EXPECT_EQ(frees[1].first, header);
}

TEST_F(D3d8Test, VertexProgramUploadIsBoundedBySlot136) {
  Create();
  uint32_t program = Alloc(4 + 16 * 10);
  memory::Store16(program + 2, 10);
  memory::Store32(program + 4, 0xABCD);
  UploadVertexProgram(program, 127);  // 127 + 10 > 136: refused
  EXPECT_TRUE(LogContains("does not fit"));
  // A program that does not fit is refused whole; not even its first slots are written. A slot is
  // four words, hence the index.
  EXPECT_EQ(CurrentDevice()->program_memory[127 * 4], 0u);
  // 126 + 10 = 136 ends exactly at the limit and is accepted.
  UploadVertexProgram(program, 126);
  EXPECT_EQ(CurrentDevice()->program_memory[126 * 4], 0xABCDu);
}

// Needs no device or guest: the extension works from a state block alone. States 118, 117 and 123
// supply the sprite flag, the minimum and the maximum size, and any sprite value but 0 counts as
// 1, as the case with 5 shows.
TEST(HvnParticleExtensionTest, PointConstantsFromRenderStates) {
  struct Case {
    uint32_t sprite, minimum, maximum;
    std::array<float, 4> expected;
  } cases[] = {
      {1, 2, 32, {1, 2, 32, 0}},
      {0, 65, 32, {0, 0, 32, 0}},        // minimum outside 0..64 counts as 0
      {5, 10, 0, {1, 10, 64, 0}},        // maximum not above 0 counts as 64
      {1, 10, 4096, {1, 10, 64, 0}},     // maximum above 2048
      {1, 10, 8, {1, 10, 64, 0}},        // maximum below the minimum
      {1, 0xFFFFFFFF, 16, {1, 0, 16, 0}},
  };
  for (const Case& c : cases) {
    gpu::StateBlock s;
    s.render_states[118] = c.sprite;
    s.render_states[117] = c.minimum;
    s.render_states[123] = c.maximum;
    HvnParticleExtension e;
    // PerDraw works the constants out from the state block; DrawConstants then returns them, so it
    // is called second.
    e.PerDraw(s);
    EXPECT_EQ(e.DrawConstants(), c.expected);
  }
}

}  // namespace
}  // namespace d3d

namespace d3d {
namespace {

TEST_F(D3d8Test, RenderTargetChangesReachDrawsWithReferences) {
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1}), 16);
  uint32_t target = Alloc(24);
  gpu::HeaderWords w = gpu::EncodeTextureFormat(64, 64, 1, 1, gpu::kFmtLinA8R8G8B8, false);
  memory::Store32(target, 1 | 5u << 16);
  // 64 rows of 64 texels at 4 bytes each, 256 bytes a row.
  memory::Store32(target + 4, Alloc(64 * 256));
  memory::Store32(target + 12, w.format);
  memory::Store32(target + 16, w.size);
  // Sets a colour target and no depth surface. The device takes a reference on the target, and the
  // depth getter then returns 0.
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17E000, target, 0u);
  EXPECT_EQ(memory::Load32(target) & 0xFFFF, 2u);
  EXPECT_EQ((Call<guest::Stdcall, uint32_t()>(0x17E2F0)), 0u);  // no depth now
  DrawVertices(1, 0, 1);
  SetRenderTarget(CurrentDevice()->back_buffers[0], CurrentDevice()->depth_surface);
  // Replacing the target drops the device's reference at once, although the draw into it has not
  // been flushed yet.
  EXPECT_EQ(memory::Load32(target) & 0xFFFF, 1u);
  DrawVertices(1, 0, 1);
  SetConstantMode(0x11);
  EXPECT_EQ(CurrentDevice()->constant_mode, 0x11u);
  BlockUntilNotBusy(target);  // returns: nothing on the GPU writes it
  Flush();
  ASSERT_EQ(seen.draws.size(), 2u);
  EXPECT_EQ(seen.draws[0].target, target);
  EXPECT_EQ(seen.draws[1].target, CurrentDevice()->back_buffers[0]);
}

TEST_F(D3d8Test, AttributesSetOutsideBeginAreConstantsOfLaterDraws) {
  Create();
  SelectSimpleProgram();
  SetStreamSource(0, MakeVertexBuffer({0, 0, 0, 1}), 16);
  SetVertexData4f(3, 1.0f, 0.5f, 0.25f, 1.0f);
  DrawVertices(1, 0, 1);
  Flush();
  ASSERT_EQ(seen.draws.size(), 1u);
  EXPECT_EQ(seen.draws[0].immediate_mask, 0u);
  // Attribute 3 was written with no Begin open, so it makes no vertex. It sets bit 3 of the
  // constant mask and its value serves the whole draw.
  EXPECT_EQ(seen.draws[0].constant_mask, 1u << 3);
  EXPECT_EQ(seen.draws[0].constant3[1], 0.5f);
}

TEST_F(D3d8Test, TextureStageSettersKeepTheLibraryArray) {
  Create();
  // The array word is at 3 * 128 + 22 * 4 = 472 bytes. The value is stored there as given, as a
  // bit pattern.
  SetTextureStageState22To27(3, 22, 0x3F800000);
  SetTextureStageState22To27(3, 28, 5);  // outside its range: ignored
  SetTextureStageState29(1, 7);
  SetTextureStageState30(0, 9);
  SetTextureStageState(4, 22, 1);        // no stage 4
  EXPECT_EQ(memory::Load32(kTextureStageArray + 3 * 128 + 22 * 4), 0x3F800000u);
  EXPECT_EQ(memory::Load32(kTextureStageArray + 3 * 128 + 28 * 4), 0u);
  EXPECT_EQ(memory::Load32(kTextureStageArray + 1 * 128 + 29 * 4), 7u);
  EXPECT_EQ(memory::Load32(kTextureStageArray + 0 * 128 + 30 * 4), 9u);
  SetRenderState165(0x44);
  // The table's last state is 165. The word after it must stay 0, which shows that the number is
  // checked before the store.
  SetRenderState(166, 1);  // past the table: ignored
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 165), 0x44u);
  EXPECT_EQ(memory::Load32(kRenderStateTable + 4 * 166), 0u);
  Clear(0, 0, 0, 0, 1.0f, 0);  // the words travel with the next record
  Flush();
  // The clear alone was enough to carry the stage words to the render thread; no draw was made.
  EXPECT_EQ(CurrentDevice()->renderer->replayed().StageState(3, 22), 0x3F800000u);
}

}  // namespace
}  // namespace d3d
