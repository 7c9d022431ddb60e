/*
 * Checks that start-up initialisers leave the right 88 bytes in their effect templates, whether
 * the values come from a table row or are read out of the initialiser's own machine code. The
 * fixture plants known scale factors, lifetimes and image floats in guest memory. Tests then run
 * an initialiser at its address and compare the template's 22 words with a model computed
 * separately in Expected. For rows read from code, a small assembler writes the instructions that
 * the reader must follow, and the same FullTemplate record drives the assembled bytes, the
 * expected values and the expected words. Planting has to come before the run, because image
 * floats and code bytes are read while the initialiser executes. The remaining tests replace the
 * construction routines with recording fakes or look for neighbouring memory, registers and log
 * lines being disturbed.
 */
#include "title/init/effect_templates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/testing/guest_test.h"
#include "title/effects/particle_templates.h"
#include "title/init/test_effect_template_rows.h"

namespace init::effect_templates_test {
namespace {

using effects::DrawableDef;
using effect_template_rows::FullTemplate;
using effect_template_rows::kFullTemplates;
using effect_template_rows::kListedTemplates;

// The construction's factors, planted distinct and exact in a float.
constexpr float kColourScale = 2.0f, kRateScale = 0.25f, kQuadRateScale = 0.5f, kSizeScale = 3.0f,
                kQuadSizeScale = 5.0f, kAccelerationScale = 7.0f, kStreakAlphaScale = 1.5f;
// Indexed by the clamped lifetime class. Powers of two keep the reciprocals exact in a float, so a
// rate such as (0 - 20) / 32 can be compared bit for bit.
constexpr int32_t kLifetimes[4] = {8, 16, 32, 64};
// SetUp plants the four lifetimes here as consecutive 32-bit words.
constexpr uint32_t kLifetimeTableAt = 0x1DEFE0;
// Written over a template before it is built. A word that still reads 0xABABABAB afterwards was
// left alone by the construction, which a fill of zero could not show because zero is also a
// legitimate result.
constexpr uint8_t kFill = 0xAB;

// The only call target that lets a reading succeed. The tests that watch the arguments install
// their fake at this same address.
constexpr uint32_t kConstructAt = 0x601E9;

// Gives the bit pattern of a float, so that floats, integers and untouched words can share one
// vector and be compared exactly. 1.0f becomes 0x3F800000.
uint32_t WordOf(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
// The fill pattern as a loaded word, 0xABABABAB. All four bytes are equal, so byte order does not
// matter.
uint32_t FillWord() {
  uint32_t w;
  std::memset(&w, kFill, 4);
  return w;
}

// Hand assembly of an initialiser's code.
struct Code {
  // The methods append to these bytes and return the object, so a chain of calls reads in
  // instruction order.
  std::vector<uint8_t> bytes;
  // The guest address at which the bytes will be planted. It has to be right before Call is used,
  // because a call is encoded relative to its own position.
  uint32_t at;
  explicit Code(uint32_t address) : at(address) {}
  Code& Raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // Appends the word low byte first, as x86 stores immediates, displacements and addresses.
  Code& Word(uint32_t v) { return Raw({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  // Picks the encoding by range: two bytes with a sign-extended immediate for -128 to 127, five
  // bytes otherwise. So -34 becomes 6A DE, while 349 becomes 68 5D 01 00 00. The byte offsets that
  // the tests expect depend on this choice; 128 already takes the long form.
  Code& Push(int32_t v) {
    if (v >= -128 && v <= 127) return Raw({0x6A, uint8_t(v)});
    return Raw({0x68}).Word(uint32_t(v));
  }
  // Uses the five-byte form whatever the value, so a float operand of 0 is pushed as a full word
  // and not in the short form that Push would choose.
  Code& Push32(uint32_t v) { return Raw({0x68}).Word(v); }
  // Pushes the word held at an address, not the address itself. The instruction is six bytes long.
  Code& PushImage(uint32_t a) { return Raw({0xFF, 0x35}).Word(a); }
  Code& MoveImm(int reg, uint32_t v) { return Raw({uint8_t(0xB8 + reg)}).Word(v); }
  Code& PushReg(int reg) { return Raw({uint8_t(0x50 + reg)}); }
  // The short form that exists for eax alone, five bytes against the six of LoadReg. Both are
  // built so that the reader meets each of them.
  Code& LoadEax(uint32_t a) { return Raw({0xA1}).Word(a); }
  // The second byte carries the destination in bits 3 to 5, and the 05 means a plain 32-bit
  // address with no base register. For edx it is 05 | 2 << 3 = 15 hex.
  Code& LoadReg(int reg, uint32_t a) { return Raw({0x8B, uint8_t(0x05 | reg << 3)}).Word(a); }
  // The register is encoded as both operands, which is what makes the instruction a clear to zero.
  // With two different registers the result would depend on an unknown value, and the reader must
  // refuse that.
  Code& Xor(int reg) { return Raw({0x33, uint8_t(0xC0 | reg << 3 | reg)}); }
  Code& Inc(int reg) { return Raw({uint8_t(0x40 + reg)}); }
  Code& SubEsp(uint8_t n) { return Raw({0x83, 0xEC, n}); }
  // Stores relative to esp as it stands at that instruction. Displacement 0 uses the shorter form
  // without a displacement byte, so the encoded length is seven bytes for 0 and eight for other
  // offsets.
  Code& StoreImm(uint8_t d, uint32_t v) {
    return d ? Raw({0xC7, 0x44, 0x24, d}).Word(v) : Raw({0xC7, 0x04, 0x24}).Word(v);
  }
  // As with StoreImm, displacement 0 drops a byte. The register goes in bits 3 to 5: edi at offset
  // 16 gives 44 | 7 << 3 = 7C hex, then 24 and 10.
  Code& StoreReg(uint8_t d, int reg) {
    return d ? Raw({0x89, uint8_t(0x44 | reg << 3), 0x24, d}) : Raw({0x89, uint8_t(0x04 | reg << 3), 0x24});
  }
  Code& FloatImage(uint32_t a) { return Raw({0xD9, 0x05}).Word(a); }
  Code& FloatOne() { return Raw({0xD9, 0xE8}); }
  // Stores the top of the x87 stack and pops it, so one load feeds exactly one store. The stop
  // test for a float stored twice relies on that.
  Code& StoreFloat(uint8_t d) { return d ? Raw({0xD9, 0x5C, 0x24, d}) : Raw({0xD9, 0x1C, 0x24}); }
  // Register 1 is ecx, which carries the object in a thiscall. The instruction is five bytes, with
  // the address in the last four.
  Code& This(uint32_t t) { return MoveImm(1, t); }
  // The displacement counts from the end of the five-byte call, so the result depends on the bytes
  // appended so far and on the address in at. A call to a lower address wraps around in unsigned
  // arithmetic, which is the encoding the processor expects. Code assembled for one address
  // therefore cannot simply be planted at another.
  Code& Call(uint32_t target) {
    const uint32_t next = at + uint32_t(bytes.size()) + 5;
    return Raw({0xE8}).Word(target - next);
  }
  Code& Ret() { return Raw({0xC3}); }
};
// The numbers the instruction encodings use. Two are left out here: 1 is ecx, set through This,
// and 4 is esp, which the stop test passes as a bare number.
constexpr int kEax = 0, kEdx = 2, kEbx = 3, kEbp = 5, kEsi = 6, kEdi = 7;

// Holds the planted image values and the independent model of a construction. Expected and Operand
// load from guest memory when they are called, so a test that plants different floats must do so
// before it asks for expected words.
class EffectTemplatesTest : public testing_guest::GuestTest {
 protected:
  // Runs before each test, after the base class has set up guest memory. A size entry of 0 or 1
  // stands for an immediate and larger numbers are addresses, hence the test for s > 1 before
  // planting.
  void SetUp() override {
    GuestTest::SetUp();
    // Every image value a template names gets a float of its own.
    for (const FullTemplate& t : kFullTemplates)
      for (uint32_t s : t.sizes)
        if (s > 1) PlantF32(s, ImageValueFor(s));
    // These are the addresses the construction reads its factors from. Each factor has its own
    // value, so a result computed with the wrong one, say the size scale in place of the quad size
    // scale, comes out as a different number.
    PlantF32(0x1B496C, kColourScale);
    PlantF32(0x1B4964, kRateScale);
    PlantF32(0x1BA41C, kQuadRateScale);
    PlantF32(0x1B5904, kSizeScale);
    PlantF32(0x1B5924, kQuadSizeScale);
    PlantF32(0x1B47A4, kAccelerationScale);
    PlantF32(0x1B49FC, kStreakAlphaScale);
    PlantF32(0x1B3D70, 1.0f);
    for (int i = 0; i < 4; ++i) PlantU32(kLifetimeTableAt + 4 * uint32_t(i), uint32_t(kLifetimes[i]));
  }
  // Derives a recognisable float from the low 16 bits of an address. For 0x1B4944 that is 0x4944
  // >> 2 = 4689, then 4689 / 64 + 0.5 = 73.765625. The result is exact in a float and never zero,
  // and aligned addresses within the same 64 KB get different values, so two swapped operands show
  // up.
  static float ImageValueFor(uint32_t address) { return float((address & 0xFFFC) >> 2) / 64.0f + 0.5f; }
  // Turns a row's size entry into its value: 0 and 1 are the immediates 0.0 and 1.0, anything else
  // is the address of an image float.
  static float Operand(uint32_t s) { return s == 0 ? 0.0f : s == 1 ? 1.0f : memory::LoadF32(s); }

  // Call it before the initialiser runs. Expected assumes this background for the words that a
  // construction does not write.
  void FillTemplate(uint32_t at) { memory::FillGuest(at, kFill, sizeof(DrawableDef)); }
  void RunInitialiser(uint32_t initialiser) { Call<guest::Cdecl, void()>(initialiser); }

  // The 88 bytes a construction leaves over a template filled with kFill.
  static std::vector<uint32_t> Expected(const FullTemplate& t) {
    // 22 words of 4 bytes make the 88. Words not assigned below, namely 6, 7, 10 and 11, keep the
    // fill pattern and so assert that nothing wrote them.
    std::vector<uint32_t> w(22, FillWord());
    // Out-of-range selectors are clamped, not rejected: draw group 16 counts as 9. The clamped
    // numbers index the lifetime table and form the bucket, so both stay in range.
    const int32_t kind = std::clamp(t.kind, 0, 3), cls = std::clamp(t.lifetimeClass, 0, 3);
    const int32_t group = std::clamp(t.group, 0, 9);
    // Kind 3 switches the size scale and the rate scale together, 5 and 0.5 in place of 3 and
    // 0.25.
    const float size = kind == 3 ? kQuadSizeScale : kSizeScale, rate = kind == 3 ? kQuadRateScale : kRateScale;
    // A change over the lifetime is turned into a rate through this reciprocal. For class 2 it is
    // 1 / 32.
    const float k = 1.0f / float(kLifetimes[cls]);
    const float s0 = Operand(t.sizes[0]) * size, s1 = Operand(t.sizes[1]) * size;
    int32_t a0 = t.colour[3], a1 = t.colour[7];
    // Only alpha is mapped for kind 2, and before the rates are taken, so the alpha rate runs
    // between mapped values. The product is truncated first and then clamped: 169 x 1.5 = 253.5
    // gives 253, and 200 x 1.5 = 300 gives 255.
    if (kind == 2) {
      auto map = [](int32_t a) { return std::clamp(int32_t(std::trunc(float(a) * kStreakAlphaScale)), 0, 255); };
      a0 = map(a0), a1 = map(a1);
    }
    // The bucket packs the three clamped selectors without overlap, since class takes 0 to 3 and
    // kind x 4 takes 0 to 12. Group 6, kind 1, class 2 gives 96 + 4 + 2 = 102.
    w[0] = uint32_t(group * 16 + kind * 4 + cls);
    // A constructed template gets slot -1 and a live count of 0. One filled in place keeps
    // whatever was there, which after FillTemplate is the fill pattern.
    if (!t.filledInPlace) w[1] = 0xFFFFFFFF, w[2] = 0;
    w[3] = uint32_t(kind), w[4] = uint32_t(cls), w[5] = 0;
    w[8] = WordOf(Operand(t.sizes[2]) * kAccelerationScale);
    // Kind 2 leaves the size rate unwritten, so its word must still hold the fill pattern, not
    // zero.
    if (kind != 2) w[9] = WordOf((s1 - s0) * k * rate);
    // The owner word holds the template's own address. It is the one word in which templates built
    // from equal values differ.
    w[12] = t.target;
    w[13] = WordOf(s0);
    // Alpha comes from the mapped pair, not from the row, so kind 2 is right in the start colour
    // and the rate alike.
    const int32_t start[4] = {t.colour[0], t.colour[1], t.colour[2], a0};
    const int32_t end[4] = {t.colour[4], t.colour[5], t.colour[6], a1};
    for (int i = 0; i < 4; ++i) {
      w[14 + i] = WordOf(float(start[i]) * kColourScale);
      w[18 + i] = WordOf(float(end[i] - start[i]) * k * rate * kColourScale);
    }
    return w;
  }
  // Reads raw words instead of typed fields, so unwritten words and float bits are compared with
  // the same exactness as integers.
  static std::vector<uint32_t> Words(uint32_t at) {
    std::vector<uint32_t> w(22);
    for (uint32_t i = 0; i < 22; ++i) w[i] = memory::Load32(at + 4 * i);
    return w;
  }
  // Looks a row up by template address. On a miss it records a failure and still returns the first
  // row, because the function must return a reference to something and a fatal assertion cannot be
  // used where a value is returned.
  static const FullTemplate& Full(uint32_t target) {
    for (const FullTemplate& t : kFullTemplates)
      if (t.target == target) return t;
    ADD_FAILURE() << std::hex << target << " is not a full row";
    return kFullTemplates[0];
  }
  // The code a compiler would write for a full row: the fifteen values pushed last first.
  Code Assemble(const FullTemplate& t) {
    // Assembled for the row's own initialiser address, which fixes the call displacement. To place
    // the code elsewhere, change the row's initialiser before assembling.
    Code code(t.initialiser);
    // Arguments go on the stack last first, so the expiry routine comes before the draw group,
    // kind and lifetime class. The leading push of 0 takes two bytes with its operand at index 1,
    // which a later test patches.
    code.Push(0).Push(t.group).Push(t.kind).Push(t.lifetimeClass);
    // The acceleration is pushed before the end size and the start size. An image operand is
    // pushed from its address, while the immediates go as float bit patterns, 0 or 0x3F800000.
    for (int i = 2; i >= 0; --i) {
      if (t.sizes[i] > 1)
        code.PushImage(t.sizes[i]);
      else
        code.Push32(t.sizes[i] ? WordOf(1.0f) : 0);
    }
    for (int i = 7; i >= 0; --i) code.Push(t.colour[i]);
    // These three instructions take 5 + 5 + 1 bytes, so the template's address starts ten bytes
    // before the end of the code. A later test patches it by that distance; adding an instruction
    // here would move it.
    code.This(t.target).Call(kConstructAt).Ret();
    return code;
  }
  // The fifteen words in the constructor's argument order, first argument first: eight colours,
  // three float bit patterns, class, kind, group and a zero expiry. Selectors stay unclamped, so
  // group 16 is expected as 16.
  static std::vector<uint32_t> ValuesOf(const FullTemplate& t) {
    std::vector<uint32_t> v;
    for (int32_t c : t.colour) v.push_back(uint32_t(c));
    for (uint32_t s : t.sizes) v.push_back(WordOf(Operand(s)));
    v.insert(v.end(), {uint32_t(t.lifetimeClass), uint32_t(t.kind), uint32_t(t.group), 0u});
    return v;
  }
  // Counts over the whole log captured so far. Tests that run several cases take the count
  // beforehand and compare the difference.
  size_t KeepsDefaultLines() const {
    size_t n = 0;
    for (const std::string& l : LogLines()) n += l.find("keeps its default") != std::string::npos;
    return n;
  }
};

// Four rows as the initialisers pass them, for reading back from hand-assembled code.
constexpr FullTemplate kComponentRow{0x1701C2, 0x2AE330, {100, 100, 100, 20, 100, 100, 100, 0},
                                     {0x1B4A6C, 0x1B4A68, 0x1B4944}, 2, 1, 6, false};
// Kind 2 with colours above 255 and an alpha of 128, none of which fit a signed byte, so they
// exercise the long push.
constexpr FullTemplate kStreakRow{0x170202, 0x2AE388, {333, 358, 287, 128, 122, 106, 349, 0},
                                  {0x1B7AF0, 0x1B7AF4, 0x1B7AF8}, 1, 2, 0, false};
// Draw group 16 lies above the range of buckets. Reading the code must return it as passed, since
// the clamp belongs to the construction.
constexpr FullTemplate kGroupSixteenRow{0x1717CE, 0x2C18C8, {180, 180, 180, 190, 120, 120, 120, 15},
                                        {0x1B4990, 0x1B3E48, 0x1B4FD4}, 2, 1, 16, false};
constexpr FullTemplate kGroupTwelveRow{0x174F14, 0x44D398, {50, 224, 50, 10, 0, 130, 0, 128},
                                       {0x1B4FD4, 0x1B49F4, 0x1BEF98}, 0, 1, 12, false};

// Each case passes the values of one row through a different mix of instructions, and the reader
// must give the same object and fifteen words for all of them.
TEST_F(EffectTemplatesTest, TheValuesAreReadBackFromEveryFormOfTheInitialisersCode) {
  struct Case {
    const char* forms;
    FullTemplate row;
    Code code;
  };
  // The expected values load these addresses from guest memory, and so does the reader, so all
  // twelve floats are planted before either looks.
  for (const FullTemplate* t : {&kComponentRow, &kStreakRow, &kGroupSixteenRow, &kGroupTwelveRow})
    for (uint32_t s : t->sizes) PlantF32(s, ImageValueFor(s));
  const FullTemplate& g = kGroupSixteenRow;
  const FullTemplate& w = kGroupTwelveRow;
  // What counts is where each word lies at the call, not how it got there. In the third case esi
  // is 0, edi 1 and eax 2, so the pushes esi, esi, eax, edi give expiry 0, group 0, kind 2, class
  // 1. In the fourth, 0x3C bytes reserve all fifteen words. In the fifth, six pushes are followed
  // by 0x24 bytes, nine words, with the start size at 0x20 above the eight colours; the register
  // saved first lies beyond the arguments and must not be taken for one.
  std::vector<Case> cases = {
      {"pushes of immediates and image words", kComponentRow, Assemble(kComponentRow)},
      {"registers: cleared, loaded from the image and set to immediates", kStreakRow,
       std::move(Code(kStreakRow.initialiser)
                     .Xor(kEsi).PushReg(kEsi).PushReg(kEsi).Push(2).Push(1)
                     .LoadEax(0x1B7AF8).PushReg(kEax).LoadReg(kEdx, 0x1B7AF4).PushReg(kEdx).PushImage(0x1B7AF0)
                     .PushReg(kEsi).MoveImm(kEdi, 349).PushReg(kEdi).Push(106).Push(122)
                     .Push(128).Push(287).Push(358).Push(333).This(kStreakRow.target).Call(kConstructAt).Ret())},
      {"registers cleared and incremented (eax and edi, the first and the last)", kStreakRow,
       std::move(Code(kStreakRow.initialiser)
                     .Xor(kEsi).Xor(kEdi).Inc(kEdi).Xor(kEax).Inc(kEax).Inc(kEax)
                     .PushReg(kEsi).PushReg(kEsi).PushReg(kEax).PushReg(kEdi)
                     .PushImage(0x1B7AF8).PushImage(0x1B7AF4).PushImage(0x1B7AF0)
                     .Push(0).Push(349).Push(106).Push(122).Push(128).Push(287).Push(358).Push(333)
                     .This(kStreakRow.target).Call(kConstructAt).Ret())},
      {"a frame pointer, registers copied the other way and stores into the reserved area", kComponentRow,
       std::move(Code(kComponentRow.initialiser)
                     .PushReg(kEbp).Raw({0x89, 0xE5}).SubEsp(0x3C)  // mov ebp, esp
                     .LoadEax(0x1B4A6C).StoreReg(32, kEax).LoadReg(kEdx, 0x1B4A68).StoreReg(36, kEdx)
                     .LoadReg(kEbx, 0x1B4944).Raw({0x89, 0xDF}).StoreReg(40, kEdi)  // mov edi, ebx
                     .StoreImm(44, 2).StoreImm(48, 1).StoreImm(52, 6).Xor(kEsi).StoreReg(56, kEsi)
                     .MoveImm(kEax, 100).StoreReg(0, kEax).StoreReg(4, kEax).StoreReg(8, kEax).StoreImm(12, 20)
                     .StoreReg(16, kEax).StoreReg(20, kEax).StoreReg(24, kEax).StoreImm(28, 0)
                     .This(kComponentRow.target).Call(kConstructAt).Ret())},
      {"stores into a reserved argument area", g,
       std::move(Code(g.initialiser)
                     .PushReg(kEsi).Xor(kEax).PushReg(kEax).Push(16).Push(1).Push(2)
                     .LoadReg(kEbx, 0x1B4FD4).PushReg(kEbx).PushImage(0x1B3E48).SubEsp(0x24)
                     .FloatImage(0x1B4990).StoreFloat(0x20)
                     .StoreImm(0, 180).StoreImm(4, 180).StoreImm(8, 180).StoreImm(12, 190)
                     .MoveImm(kEdi, 120).StoreReg(16, kEdi).StoreReg(20, kEdi).StoreReg(24, kEdi)
                     .StoreImm(28, 15).This(g.target).Call(kConstructAt).Ret())},
      {"x87 stores among pushes", w,
       std::move(Code(w.initialiser)
                     .Push(0).Push(12).Push(1).Push(0).SubEsp(12)
                     .FloatImage(0x1BEF98).StoreFloat(8).FloatImage(0x1B49F4).StoreFloat(4)
                     .FloatImage(0x1B4FD4).StoreFloat(0)
                     .Push(128).Push(0).Push(130).Push(0).Push(10).Push(50).Push(224).Push(50)
                     .This(w.target).Call(kConstructAt).Ret())},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.forms);
    PlantBytes(k.code.at, k.code.bytes);
    const DecodedTemplateCall d = DecodeTemplateCall(k.code.at);
    // On failure the message gives the offset and byte at which reading stopped, which points to
    // the instruction form that was not followed.
    ASSERT_TRUE(d.recognised) << "+" << d.stopOffset << " byte " << int(d.stopByte);
    EXPECT_EQ(d.object, k.row.target);
    EXPECT_EQ(std::vector<uint32_t>(d.values, d.values + 15), ValuesOf(k.row));
  }
}

// A refused reading must report the offset where the refused instruction begins and the first byte
// of it. Log lines quote both, so they have to be exact.
TEST_F(EffectTemplatesTest, ReadingStopsAtAnythingElseAndNamesWhere) {
  struct Case {
    const char* what;
    Code code;
    uint32_t offset;
    uint8_t byte;
  };
  constexpr uint32_t at = 0x1701C2;
  // Offsets follow from the encoded lengths. Two short pushes take four bytes, so the unknown
  // opcode sits at 4. A push and a mov take 2 + 5, so the call sits at 7. In the last case the
  // reservation, the load and the first store take 3 + 2 + 4 = 9 bytes, and the second store finds
  // no loaded float left.
  std::vector<Case> cases = {
      {"an unknown opcode", std::move(Code(at).Push(1).Push(2).Raw({0x0F, 0x1F, 0x00}).Call(kConstructAt)), 4, 0x0F},
      {"a return before the call", std::move(Code(at).Push(1).Ret()), 2, 0xC3},
      {"a call of another routine", std::move(Code(at).Push(1).This(0x2AE330).Call(0x601B3)), 7, 0xE8},
      {"a stack pointer pushed", std::move(Code(at).Push(1).PushReg(4)), 2, 0x54},
      {"a register cleared from another", std::move(Code(at).Raw({0x33, 0xC1})), 0, 0x33},
      {"the stack pointer set from a register", std::move(Code(at).Push(1).Raw({0x89, 0xC4})), 2, 0x89},
      {"a 16-bit push", std::move(Code(at).Push(1).Raw({0x66, 0x68, 0x34, 0x12})), 2, 0x66},
      {"a float stored twice from one load",
       std::move(Code(at).SubEsp(8).FloatOne().StoreFloat(4).StoreFloat(0)), 9, 0xD9},
  };
  // Fourteen values only: the fifteenth argument word is unknown at the call.
  Code short14(at);
  // Fourteen two-byte pushes and the mov take 28 + 5 = 33 bytes. The shortage only shows at the
  // call, so that is where the reading stops.
  for (int i = 0; i < 14; ++i) short14.Push(i + 1);
  cases.push_back({"fourteen values", std::move(short14.This(0x2AE330).Call(kConstructAt)), 33, 0xE8});
  // The template in ecx is not known.
  Code noThis(at);
  // All fifteen values are present, 30 bytes of pushes, but nothing has set ecx. A call without a
  // known object is refused as well.
  for (int i = 0; i < 15; ++i) noThis.Push(i + 1);
  cases.push_back({"no template in ecx", std::move(noThis.Call(kConstructAt)), 30, 0xE8});
  // A register the code never set, incremented: still unknown, and so the fifteenth value.
  Code incremented(at);
  // Counting up an unknown value must not make it known. The instruction itself is accepted, so
  // the stop is at the call: 1 + 1 + 28 + 5 = 35.
  incremented.Inc(kEbx).PushReg(kEbx);
  for (int i = 0; i < 14; ++i) incremented.Push(i + 1);
  cases.push_back({"an unknown register incremented", std::move(incremented.This(0x2AE330).Call(kConstructAt)), 35, 0xE8});
  // An image word past the end of the address space is not read.
  Code pastTheEnd(at);
  for (int i = 0; i < 14; ++i) pastTheEnd.Push(i + 1);
  // A four-byte read at 0xFFFFFFFE would wrap past the top of the address space. The push is
  // stepped over with its value unknown, and the call after 28 + 6 + 5 = 39 bytes is refused.
  pastTheEnd.PushImage(0xFFFFFFFE).This(0x2AE330).Call(kConstructAt);
  cases.push_back({"an image word past the end", std::move(pastTheEnd), 39, 0xE8});
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears the previous case's code. Several cases end without a return, and leftover
    // instructions behind them could otherwise be read as their continuation.
    memory::FillGuest(at, 0xCC, 200);
    PlantBytes(at, k.code.bytes);
    const DecodedTemplateCall d = DecodeTemplateCall(at);
    EXPECT_FALSE(d.recognised);
    EXPECT_EQ(d.stopOffset, k.offset);
    EXPECT_EQ(d.stopByte, k.byte);
  }
}

// An initialiser too long for its room lies apart behind a jump at its entry: it is read where the
// jump goes. A jump to another routine's entry is that routine's (a tail call) and stops the reading.
TEST_F(EffectTemplatesTest, AnInitialiserBehindAJumpAtItsEntryIsReadWhereTheJumpGoes) {
  constexpr uint32_t kApart = 0x1A2460;
  // The same values assembled for the far address. The call displacement is relative, so the code
  // made for the entry address would call somewhere else from here.
  FullTemplate apart = kStreakRow;
  apart.initialiser = kApart;
  const Code body = Assemble(apart);
  PlantBytes(kApart, body.bytes);
  Code entry(kStreakRow.initialiser);
  // The jump displacement counts from the end of its five bytes: 0x1A2460 - 0x170207 = 0x32259.
  // The rest of the entry is filled with 0xCC, so the body can only be found by following the
  // jump.
  entry.Raw({0xE9}).Word(kApart - (kStreakRow.initialiser + 5));
  memory::FillGuest(kStreakRow.initialiser, 0xCC, 64);
  PlantBytes(entry.at, entry.bytes);
  DecodedTemplateCall d = DecodeTemplateCall(kStreakRow.initialiser);
  ASSERT_TRUE(d.recognised) << "+" << d.stopOffset << " byte " << int(d.stopByte);
  EXPECT_EQ(d.object, kStreakRow.target);
  EXPECT_EQ(std::vector<uint32_t>(d.values, d.values + 15), ValuesOf(kStreakRow));

  // The same jump, with a routine of the program bound where it goes.
  InstallRaw(kApart, [](X86Context&) {});
  // Binding a routine at the destination changes the answer although no byte of code has changed.
  // The stop is reported at the jump itself, offset 0, and not at the place it leads to.
  d = DecodeTemplateCall(kStreakRow.initialiser);
  EXPECT_FALSE(d.recognised);
  EXPECT_EQ(d.stopOffset, 0u);
  EXPECT_EQ(d.stopByte, 0xE9);
}

TEST_F(EffectTemplatesTest, ReadingStaysWithinItsLimitAndTheTitlesCode) {
  // kDecodeLimit bytes of pushes: the call after them is never reached.
  Code tooLong(0x1701C2);
  // 128 pushes of 0 to 127 each take the two-byte form and fill the 256 bytes exactly; 127 is the
  // largest value for which that holds. If kDecodeLimit were raised, later pushes would take five
  // bytes and the arithmetic would no longer fit.
  for (uint32_t i = 0; i < kDecodeLimit / 2; ++i) tooLong.Push(int32_t(i));
  tooLong.This(0x2AE330).Call(kConstructAt);
  PlantBytes(tooLong.at, tooLong.bytes);
  DecodedTemplateCall d = DecodeTemplateCall(tooLong.at);
  EXPECT_FALSE(d.recognised);
  EXPECT_EQ(d.stopOffset, kDecodeLimit);

  // An instruction that would run past the end of the code is not read.
  constexpr uint32_t kCodeEnd = 0x1B3B30;
  // Nine pushes use 18 of the 20 bytes before the end. The five-byte push that starts there has
  // only two bytes left, so it is refused at 18 as a whole and not read across the boundary.
  Code atEnd(kCodeEnd - 20);
  for (int i = 0; i < 9; ++i) atEnd.Push(i);
  atEnd.Raw({0x68, 0x01, 0x02});
  PlantBytes(atEnd.at, atEnd.bytes);
  d = DecodeTemplateCall(atEnd.at);
  EXPECT_FALSE(d.recognised);
  EXPECT_EQ(d.stopOffset, 18u);
  EXPECT_EQ(d.stopByte, 0x68);

  // The end address is exclusive, so it is already outside. The other two are an address far below
  // the initialisers and the address of a template, which is data. All must be refused before a
  // single instruction is taken.
  for (uint32_t outside : {kCodeEnd, 0x10FFFu, 0x2AE330u}) {
    d = DecodeTemplateCall(outside);
    EXPECT_FALSE(d.recognised) << std::hex << outside;
    EXPECT_EQ(d.stopOffset, 0u);
  }
}

TEST_F(EffectTemplatesTest, ABuiltTemplateHoldsTheValuesWorkedOutByHand) {
  // These overwrite the floats that SetUp planted at the same addresses, so the results below can
  // be followed in the head, independently of the model in Expected.
  PlantF32(0x1B4A6C, 2.0f);
  PlantF32(0x1B4A68, 4.0f);
  PlantF32(0x1B4944, 0.5f);
  FillTemplate(0x2AE330);
  RunInitialiser(0x1701C2);
  const DrawableDef& d = memory::Ref<DrawableDef>(0x2AE330);
  // Bucket 102.
  EXPECT_EQ(d.binIndex, 6u * 16 + 1 * 4 + 2);
  EXPECT_EQ(d.slot, -1);
  EXPECT_EQ(d.liveCount, 0);
  EXPECT_EQ(d.kind, 1);
  EXPECT_EQ(d.lifetimeClass, 2);
  EXPECT_EQ(d.expiry, 0u);
  // Four words that a construction does not touch still show the fill pattern.
  EXPECT_EQ(d.parameter0, FillWord());
  EXPECT_EQ(d.parameter1, FillWord());
  EXPECT_EQ(d.parameter4, FillWord());
  EXPECT_EQ(d.parameter5, FillWord());
  EXPECT_EQ(d.gravity, 3.5f);                        // 0.5 x 7
  EXPECT_EQ(d.sizeRate, 0.046875f);                  // (12 - 6) / 32 x 0.25
  EXPECT_EQ(d.owner, 0x2AE330u);
  EXPECT_EQ(d.startSize, 6.0f);                      // 2 x 3
  const float colour[4] = {200.0f, 200.0f, 200.0f, 40.0f};
  const float rate[4] = {0.0f, 0.0f, 0.0f, -0.3125f};  // (0 - 20) / 32 x 0.25 x 2
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.startColour[i], colour[i]) << i;
    EXPECT_EQ(d.colourRate[i], rate[i]) << i;
  }
}

// A row whose values come from its initialiser's code: 0x2AE3E0 is lifetime class 2, kind 0,
// draw group 6.
constexpr FullTemplate kDecodedRow{0x170253, 0x2AE3E0, {12, -34, 56, 78, 90, 87, -650, -43},
                                   {0x1B4FD4, 0x1B4FE8, 0x1B4944}, 2, 0, 6, false};
// What InitDefault leaves in that template.
constexpr FullTemplate kDefaultOfDecodedRow{0x170253, 0x2AE3E0, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}, 3, 1, 1, false};

// The table supplies only the class, kind and group for this initialiser; the colours and sizes
// can reach the template only through the planted code. No line about a kept default may be
// logged.
TEST_F(EffectTemplatesTest, ADecodedRowIsBuiltFromItsInitialisersCode) {
  for (uint32_t s : kDecodedRow.sizes) PlantF32(s, ImageValueFor(s));
  const Code code = Assemble(kDecodedRow);
  // The code has to be in guest memory before the run, because it is read when the initialiser
  // executes.
  PlantBytes(code.at, code.bytes);
  FillTemplate(kDecodedRow.target);
  RunInitialiser(kDecodedRow.initialiser);
  EXPECT_EQ(Words(kDecodedRow.target), Expected(kDecodedRow));
  EXPECT_EQ(KeepsDefaultLines(), 0u);
}

// Reading can fail outright, or succeed and contradict the row. In both cases the template must be
// a complete default, with none of the read values mixed in, and one line must name the
// initialiser.
TEST_F(EffectTemplatesTest, AnUnreadOrDisagreeingInitialiserLeavesTheDefaultTemplateAndLogsOneLine) {
  for (uint32_t s : kDecodedRow.sizes) PlantF32(s, ImageValueFor(s));
  struct Case {
    const char* what;
    Code code;
    const char* line;
  };
  FullTemplate otherKind = kDecodedRow;
  otherKind.kind = 1;
  FullTemplate otherClass = kDecodedRow;
  otherClass.lifetimeClass = 5;  // clamps to 3
  FullTemplate otherGroup = kDecodedRow;
  otherGroup.group = 7;
  Code unknown(kDecodedRow.initialiser);
  // Two short pushes fill bytes 0 to 3, so the opcode that cannot be read is at +4 with first byte
  // 0F, as the log line says.
  unknown.Push(0).Push(6).Raw({0x0F, 0x0B});
  std::vector<Case> cases;
  cases.push_back({"an unknown opcode", std::move(unknown), "initialiser 00170253 not read at +4 (byte 0F)"});
  cases.push_back({"a kind that disagrees", Assemble(otherKind), "initialiser 00170253 disagrees with its template"});
  cases.push_back({"a class that disagrees", Assemble(otherClass), "initialiser 00170253 disagrees with its template"});
  cases.push_back({"a group that disagrees", Assemble(otherGroup), "initialiser 00170253 disagrees with its template"});
  // The same code with an expiry routine: its first push is of 16 rather than 0.
  Code withExpiry = Assemble(kDecodedRow);
  // Byte 1 is the operand of the leading push. 16 still fits the short form, so the rest of the
  // code keeps its place and only the expiry argument changes.
  withExpiry.bytes[1] = 0x10;
  cases.push_back(
      {"an expiry routine", std::move(withExpiry), "initialiser 00170253 disagrees with its template"});
  // The same code with ecx = 0x2AE438 (the mov's operand ends ten bytes before the end).
  Code otherTemplate = Assemble(kDecodedRow);
  // Patches the two low bytes of the template address, E0 E3 to 38 E4. The result, 0x2AE438, is
  // the address 88 bytes further on, a plausible template but not the one the row names.
  otherTemplate.bytes[otherTemplate.bytes.size() - 10] = 0x38;
  otherTemplate.bytes[otherTemplate.bytes.size() - 9] = 0xE4;
  cases.push_back(
      {"another template in ecx", std::move(otherTemplate), "initialiser 00170253 disagrees with its template"});
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The log is not cleared between cases, so the check below is for one more line than before.
    const size_t before = KeepsDefaultLines();
    memory::FillGuest(kDecodedRow.initialiser, 0xCC, 128);
    PlantBytes(k.code.at, k.code.bytes);
    FillTemplate(kDecodedRow.target);
    RunInitialiser(kDecodedRow.initialiser);
    // The defaults are zero colours, both sizes 1.0, acceleration 0, class 3, kind 1 and group 1,
    // which gives bucket 16 + 4 + 3 = 23. FillTemplate ran first, so a default that left stale
    // words would be noticed.
    EXPECT_EQ(Words(kDecodedRow.target), Expected(kDefaultOfDecodedRow));
    EXPECT_EQ(KeepsDefaultLines(), before + 1);
    EXPECT_TRUE(LogContains(k.line));
  }
}

// The log counts the decoded templates that keep their defaults in one line, once every decoded
// template is built; each names itself in the game-data notes.
TEST_F(EffectTemplatesTest, OneLineCountsTheDecodedTemplatesThatKeepTheirDefaults) {
  // The count outlives a single run of an initialiser, so templates built earlier could bring the
  // summary line too soon. Starting afresh makes the number of runs below the whole count.
  ForgetDecodedTemplateCount();
  // Collects the addresses of bound rows that are read from code. The set removes duplicates, so
  // each initialiser runs once and the size equals the number of templates counted.
  std::set<uint32_t> decoded;
  for (const contracts::HandedEntry& e : contracts::HandedEntries())
    if (const EffectTemplateRow* row = FindEffectTemplateRow(e.address); row && row->form == TemplateForm::kDecoded)
      decoded.insert(e.address);
  // At least two are needed, one that reads its code and one that keeps its default; otherwise the
  // summary would have nothing to tell apart.
  ASSERT_GT(decoded.size(), 1u);
  // One decoded row reads its code as written; the others find code they cannot read.
  for (uint32_t s : kDecodedRow.sizes) PlantF32(s, ImageValueFor(s));
  const Code code = Assemble(kDecodedRow);
  PlantBytes(code.at, code.bytes);
  ASSERT_TRUE(decoded.count(kDecodedRow.initialiser));
  const auto summaries = [&] {
    std::vector<std::string> lines;
    for (const std::string& l : LogLines())
      if (l.find("effect templates read from their initialisers' code keep their defaults") != std::string::npos)
        lines.push_back(l);
    return lines;
  };
  size_t run = 0;
  for (uint32_t initialiser : decoded) {
    RunInitialiser(initialiser);
    // The summary may appear only with the last run. With n initialisers it is checked after each
    // of the first n - 1 that no such line has been logged.
    if (++run < decoded.size()) {
      ASSERT_TRUE(summaries().empty()) << "after " << run << " of " << decoded.size();
    }
  }
  // Only one initialiser has readable code planted, so all but one keep their defaults. With 10
  // collected the line would say 9 of the 10.
  const std::string expected = "game data: " + std::to_string(decoded.size() - 1) + " of the " +
                               std::to_string(decoded.size()) +
                               " effect templates read from their initialisers' code keep their defaults";
  ASSERT_EQ(summaries().size(), 1u);
  EXPECT_THAT(summaries()[0], ::testing::HasSubstr(expected));
  EXPECT_EQ(KeepsDefaultLines(), decoded.size() - 1);
}

TEST_F(EffectTemplatesTest, TheTellingRowsHoldTheirWorkedOutNumbers) {
  // Lifetimes 8, 16, 32, 64 by class; rate 0.25, colour 2.0, streak alpha 1.5.
  struct Case {
    const char* what;
    // word is an index into the template's 22 words, and value holds the expected bits. Word 0 is
    // the bucket, 8 the acceleration, 9 the size rate, 13 the start size, 14 to 17 the start
    // colour and 18 to 21 the colour rates.
    uint32_t initialiser, target, word, value;
  };
  // Literal results chosen for the edges of the arithmetic: clamped groups, alpha that truncates
  // or saturates, negative and oversized channels, equal ends and the quad factors. They do not go
  // through Expected, so a mistake shared by the model and the construction would still be caught
  // here.
  const Case cases[] = {
      {"kind 2: start alpha 128 x 1.5 = 192, x 2", 0x170202, 0x2AE388, 17, WordOf(384.0f)},
      {"kind 2: alpha rate (0 - 192) / 16 x 0.25 x 2", 0x170202, 0x2AE388, 21, WordOf(-6.0f)},
      {"kind 2: the size rate is not written", 0x170202, 0x2AE388, 9, 0},
      {"alpha rate (-250 - 200) / 16 x 0.25 x 2", 0x170530, 0x2AE7A8, 21, WordOf(-14.0625f)},
      {"class 3 with equal colours: no colour rate", 0x1704F0, 0x2AE750, 18, 0},
      {"class 3 with equal colours: no alpha rate", 0x1704F0, 0x2AE750, 21, 0},
      {"draw group 16 counts as 9: 144 + 4 + 2", 0x1717CE, 0x2C18C8, 0, 150},
      {"a negative start channel: -21 x 2", 0x171BDF, 0x2C1DF0, 16, WordOf(-42.0f)},
      {"a negative end channel: (-77 - 100) / 32 x 0.25 x 2", 0x171979, 0x2C1AD8, 18, WordOf(-2.765625f)},
      {"kind 2 clamps its mapped alpha: 200 x 1.5 = 300 gives 255, x 2", 0x171C6B, 0x2C1EA0, 17, WordOf(510.0f)},
      {"kind 3 takes the quad size scale, 5", 0x171E98, 0x2C2160, 13, WordOf(ImageValueFor(0x1B8508) * 5.0f)},
      {"kind 3 bucket: group 2, kind 3, class 3", 0x171E98, 0x2C2160, 0, 2 * 16 + 3 * 4 + 3},
      {"0x2C1920 holds 0x2AE388's values: start alpha 192 x 2", 0x171816, 0x2C1920, 17, WordOf(384.0f)},
      {"start red 295 x 2", 0x17254D, 0x2C29A0, 14, WordOf(590.0f)},
      {"end alpha -32: (-32 - 64) / 16 x 0.25 x 2", 0x1720D7, 0x2C2420, 21, WordOf(-3.0f)},
      {"kind 2 damage template: start alpha 300 x 1.5 clamps to 255, x 2", 0x172742, 0x2C30D8, 17, WordOf(510.0f)},
      {"end blue 452: (452 - 38) / 16 x 0.25 x 2", 0x173DAA, 0x44BBA8, 20, WordOf(12.9375f)},
      {"end alpha -16: (-16 - 16) / 16 x 0.25 x 2", 0x173E33, 0x44BC58, 21, WordOf(-1.0f)},
      {"0x44B838 repeats 0x44B788 with class 2: kind 3 bucket", 0x173B0A, 0x44B838, 0, 6 * 16 + 3 * 4 + 2},
      {"draw group 12 counts as 9: 144 + 4 + 0", 0x174F14, 0x44D398, 0, 148},
      {"start alpha 257 x 2", 0x174CF4, 0x44D0B8, 17, WordOf(514.0f)},
      {"0x44CFB0 copies 0x44B890 with start alpha 64 x 2", 0x174C18, 0x44CFB0, 17, WordOf(128.0f)},
      {"start red 375 x 2", 0x17521E, 0x44D7A0, 14, WordOf(750.0f)},
      {"acceleration 1.0 x 7", 0x1750ED, 0x44D600, 8, WordOf(7.0f)},
      {"all four end values -64: red rate (-64 - 200) / 16 x 0.25 x 2", 0x176522, 0x44F028, 18, WordOf(-8.25f)},
      {"0x44E1E8 copies 0x44E190 with class 3: group 5, kind 0", 0x175A6C, 0x44E1E8, 0, 5 * 16 + 3},
      {"0x4500E8 repeats 0x44FFE0 with class 2: group 7, kind 0", 0x177AC7, 0x4500E8, 0, 7 * 16 + 2},
      {"all four end values -64: red rate (-64 - 200) / 16 x 0.25 x 2", 0x17799E, 0x44FF30, 18, WordOf(-8.25f)},
      {"kind 2 end alpha 170 x 1.5 = 255: alpha rate (255 - 255) is 0", 0x177BBE, 0x450248, 21, 0},
      {"acceleration 1.0 x 7, not an image value", 0x178082, 0x450878, 8, WordOf(7.0f)},
      {"kind 3 takes the quad size scale, 5", 0x1781C0, 0x450A30, 13, WordOf(ImageValueFor(0x1B7AFC) * 5.0f)},
      {"kind 3 takes the quad rate scale: alpha rate (-32 - 100) / 32 x 0.5 x 2", 0x1781C0, 0x450A30, 21, WordOf(-4.125f)},
      {"kind 3 bucket: group 6, kind 3, class 2", 0x1781C0, 0x450A30, 0, 6 * 16 + 3 * 4 + 2},
      {"end blue 452, class 0: (452 - 38) / 8 x 0.25 x 2", 0x178A81, 0x4515E0, 20, WordOf(25.875f)},
      {"end size immediate 1.0: size rate (1.0 x 3 - start x 3) / 32 x 0.25", 0x179591, 0x452458, 9, WordOf((1.0f * kSizeScale - ImageValueFor(0x1B3E48) * kSizeScale) * (1.0f / 32.0f) * kRateScale)},
      {"start alpha 257 x 2", 0x179282, 0x452038, 17, WordOf(514.0f)},
      {"start size 0: size rate (end x 3 - 0) / 16 x 0.25", 0x179A03, 0x452A28, 9, WordOf((ImageValueFor(0x1B4788) * kSizeScale - 0.0f) * (1.0f / 16.0f) * kRateScale)},
      {"0x452C98 repeats 0x452A28: end alpha 255 from 0, alpha rate 255 / 16 x 0.25 x 2", 0x179BF7, 0x452C98, 21, WordOf(7.96875f)},
      {"acceleration 1.0 x 7, not an image value", 0x17A3D3, 0x453740, 8, WordOf(7.0f)},
      {"start red 295 x 2", 0x17A1C5, 0x453480, 14, WordOf(590.0f)},
      {"kind 2: start alpha 130 x 1.5 = 195, x 2", 0x17A87D, 0x453DE8, 17, WordOf(390.0f)},
      {"kind 2: end alpha 255 x 1.5 clamps to 255: (255 - 195) / 16 x 0.25 x 2", 0x17A87D, 0x453DE8, 21, WordOf(1.875f)},
      {"end alpha -32: (-32 - 75) / 16 x 0.25 x 2", 0x17A94C, 0x453EF0, 21, WordOf(-3.34375f)},
      {"start blue 272 x 2", 0x17AF23, 0x454708, 16, WordOf(544.0f)},
      {"kind 2: start alpha 169 x 1.5 = 253.5 truncates to 253, x 2", 0x17AF23, 0x454708, 17, WordOf(506.0f)},
      {"class 3, kind 1, group 5: 5 x 16 + 4 + 3", 0x17B27C, 0x454AB0, 0, 87},
      {"class 3, end size 0: size rate (0 - start x 3) / 64 x 0.25", 0x17B27C, 0x454AB0, 9, WordOf((0.0f - ImageValueFor(0x1B58D8) * kSizeScale) * (1.0f / 64.0f) * kRateScale)},
      {"start green 320 x 2", 0x17B2FB, 0x454B60, 15, WordOf(640.0f)},
      {"all zero but draw group 6: bucket 96", 0x17B755, 0x455E90, 0, 96},
      {"end alpha -38, class 3: (-38 - 71) / 64 x 0.25 x 2", 0x17B7BF, 0x455F40, 21, WordOf(-0.8515625f)},
      {"end blue 452, class 0: (452 - 138) / 8 x 0.25 x 2", 0x17B8B2, 0x456060, 20, WordOf(19.625f)},
      {"end green 280 x 2, class 1: (280 - 140) / 16 x 0.25 x 2", 0x17BCDD, 0x4565A0, 19, WordOf(4.375f)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Cleared to zero, not to the fill pattern, which is why the case for an unwritten size rate
    // expects 0.
    memory::FillGuest(k.target, 0, sizeof(DrawableDef));
    RunInitialiser(k.initialiser);
    EXPECT_EQ(memory::Load32(k.target + 4 * k.word), k.value);
  }
}

TEST_F(EffectTemplatesTest, AllZeroValuesMakeThreeTemplatesThatDifferOnlyInTheirOwnAddress) {
  const uint32_t initialisers[] = {0x170070, 0x17009E, 0x1700CC}, templates[] = {0x1EA658, 0x1EA6B0, 0x1EA708};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    memory::FillGuest(templates[i], 0, sizeof(DrawableDef));
    RunInitialiser(initialisers[i]);
    std::vector<uint32_t> want(22, 0);
    // Bucket 32 is 2 x 16, so only the draw group is not zero among the selectors. Besides it,
    // slot -1 and the owner address are the only words that differ from zero.
    want[0] = 32, want[1] = 0xFFFFFFFF, want[12] = templates[i];
    EXPECT_EQ(Words(templates[i]), want);
  }
}

TEST_F(EffectTemplatesTest, AReadRowWhoseColoursWeKnowMustShowThem) {
  // 0x2C23C8: class 0, kind 1, group 6, with the colours of its family.
  FullTemplate row{0x172093, 0x2C23C8, {130, 116, 76, 87, 194, 120, 74, 0}, {0x1B4FE8, 0x1B4FD4, 0}, 0, 1, 6, false};
  // What the template must hold when the code contradicts the known colours: the same defaults as
  // after a failed reading.
  const FullTemplate defaults{0x172093, 0x2C23C8, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}, 3, 1, 1, false};
  for (uint32_t s : row.sizes)
    if (s > 1) PlantF32(s, ImageValueFor(s));
  // -1 is the control run with the code unchanged. 0 to 7 then alter one colour at a time by 1, so
  // leaving any of the eight out of the comparison would fail its own round.
  for (int changed = -1; changed < 8; ++changed) {
    SCOPED_TRACE(changed);
    FullTemplate code = row;
    // None of these values crosses from 127 to 128, so the altered code has the same length and
    // fully covers that of the previous round.
    if (changed >= 0) code.colour[changed] += 1;
    const Code bytes = Assemble(code);
    PlantBytes(bytes.at, bytes.bytes);
    FillTemplate(row.target);
    const size_t before = KeepsDefaultLines();
    RunInitialiser(row.initialiser);
    EXPECT_EQ(Words(row.target), Expected(changed < 0 ? row : defaults));
    EXPECT_EQ(KeepsDefaultLines(), before + (changed < 0 ? 0 : 1));
  }
}

// Decoded rows whose colours are known here as figures: 0x454448 repeats 0x454340's
// colours (66 174 48, alpha 152, to 33 95 135, alpha 27); 0x454918 and 0x454970 keep 100 100 150
// from start to end, alpha 50 to 0. Their code, read with those colours, builds the template.
TEST_F(EffectTemplatesTest, DecodedRowsWithColoursInWordsAreBuiltFromTheirCode) {
  const FullTemplate rows[] = {
      {0x17AD05, 0x454448, {66, 174, 48, 152, 33, 95, 135, 27}, {0x1B4FF8, 0x1B4FF8, 0}, 1, 1, 6, false},
      {0x17B074, 0x454918, {100, 100, 150, 50, 100, 100, 150, 0}, {0x1B4FF8, 0x1B4944, 0}, 1, 1, 5, false},
      {0x17B0B9, 0x454970, {100, 100, 150, 50, 100, 100, 150, 0}, {0x1B49F4, 0x1B4944, 0}, 0, 1, 6, false},
  };
  for (const FullTemplate& row : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << row.target);
    for (uint32_t s : row.sizes)
      if (s > 1) PlantF32(s, ImageValueFor(s));
    const Code bytes = Assemble(row);
    PlantBytes(bytes.at, bytes.bytes);
    FillTemplate(row.target);
    // Counting before and after shows that the row was really built from its code and did not fall
    // back to the default with a log line.
    const size_t before = KeepsDefaultLines();
    RunInitialiser(row.initialiser);
    EXPECT_EQ(Words(row.target), Expected(row));
    EXPECT_EQ(KeepsDefaultLines(), before);
  }
}

// Compares whole templates, so a word that is written although it should be left alone fails just
// as a wrong value does. Rows filled in place are covered by the flag that Expected looks at.
TEST_F(EffectTemplatesTest, EveryFullRowBuildsItsEightyEightBytes) {
  for (const FullTemplate& t : kFullTemplates) {
    SCOPED_TRACE(::testing::Message() << std::hex << t.target);
    FillTemplate(t.target);
    RunInitialiser(t.initialiser);
    EXPECT_EQ(Words(t.target), Expected(t));
  }
}

TEST_F(EffectTemplatesTest, FilledTemplatesKeepTheSlotWordsTheImageGives) {
  // Words 1 and 2 get values that differ from the -1 and 0 a construction would write, so it is
  // plain which of the two routes the initialiser took.
  PlantU32(0x1DF160 + 4, 7);
  PlantU32(0x1DF160 + 8, 11);
  RunInitialiser(0x172BE4);
  EXPECT_EQ(memory::Load32(0x1DF160 + 4), 7u);
  EXPECT_EQ(memory::Load32(0x1DF160 + 8), 11u);
  EXPECT_EQ(memory::Load32(0x1DF160), 2u);  // group 0, kind 0, class 2
  // Offset 48 is word 12, the owner. It shows that the template was filled, and that the slot
  // words did not survive merely because nothing ran.
  EXPECT_EQ(memory::Load32(0x1DF160 + 48), 0x1DF160u);
}

TEST_F(EffectTemplatesTest, FilledTemplatesGoToTheFillRoutineWithTheTemplateInEaxAndTheEndAlphaInEcx) {
  struct Fill {
    uint32_t self;
    int32_t a1, r0, a0;
    float size0;
    int32_t group;
  };
  std::vector<Fill> fills;
  // The first two parameters arrive in eax and ecx, the rest on the stack. The end alpha therefore
  // comes second, ahead of the start colour, and is missing from its usual place after the end
  // blue. The fake records the arguments and builds nothing.
  Fake<guest::Regs<guest::Reg::Eax, guest::Reg::Ecx>,
       uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float,
                int32_t, int32_t, int32_t, uint32_t)>(
      0x5FF4E, [&](uint32_t self, int32_t a1, int32_t r0, int32_t, int32_t, int32_t a0, int32_t, int32_t, int32_t,
                   float size0, float, float, int32_t, int32_t, int32_t group, uint32_t) {
        fills.push_back({self, a1, r0, a0, size0, group});
        return self;
      });
  const uint32_t esp = c.esp;
  RunInitialiser(0x172A49);
  // The stack arguments must be gone by the time the initialiser returns, whoever removes them.
  EXPECT_EQ(c.esp, esp);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].self, 0x1DF000u);
  // The end alpha 5 and the start alpha 101 differ, so passing the wrong one in ecx would be seen.
  EXPECT_EQ(fills[0].a1, 5);
  EXPECT_EQ(fills[0].r0, 128);
  EXPECT_EQ(fills[0].a0, 101);
  EXPECT_EQ(fills[0].size0, ImageValueFor(0x1BA518));
  EXPECT_EQ(fills[0].group, 2);
}

TEST_F(EffectTemplatesTest, TheSceneRecordsGetDefaultTemplatesAndNothingElse) {
  // Sixteen records of 160 bytes, each with a template at offset 72. As 72 + 88 = 160, the
  // template ends exactly where the next record begins, and a wrong stride or offset would damage
  // a neighbour.
  constexpr uint32_t kTable = 0x4467A8, kStride = 160, kMember = 72;
  memory::FillGuest(kTable, kFill, 16 * kStride);
  RunInitialiser(0x1734A9);
  for (uint32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const uint32_t record = kTable + i * kStride;
    // The 72 bytes ahead of the template belong to the record and must be untouched.
    for (uint32_t b = 0; b < kMember; b += 4) EXPECT_EQ(memory::Load32(record + b), FillWord()) << b;
    const DrawableDef& d = memory::Ref<DrawableDef>(record + kMember);
    // The default bucket: group 1, kind 1 and class 3 give 16 + 4 + 3.
    EXPECT_EQ(d.binIndex, 23u);
    EXPECT_EQ(d.slot, -1);
    EXPECT_EQ(d.liveCount, 0);
    EXPECT_EQ(d.startSize, kSizeScale);
    // The owner is the address of the template inside the record, not that of the record.
    EXPECT_EQ(d.owner, record + kMember);
  }
}

// Compares the bound rows with a separately written list, so an address or selector mistyped in
// one of the two is found. Nothing is built here.
TEST_F(EffectTemplatesTest, EveryInitialiserIsBoundToItsTemplate) {
  for (const auto& t : kListedTemplates) {
    SCOPED_TRACE(::testing::Message() << std::hex << t.initialiser);
    const EffectTemplateRow* row = FindEffectTemplateRow(t.initialiser);
    ASSERT_NE(row, nullptr);
    // A row alone is not enough: the address must also resolve to a function in the dispatch
    // table.
    EXPECT_NE(dispatch::FindFunction(t.initialiser), nullptr);
    EXPECT_EQ(row->target, t.target);
    EXPECT_EQ(row->lifetimeClass, t.lifetimeClass);
    EXPECT_EQ(row->kind, t.kind);
    EXPECT_EQ(row->group, t.group);
  }
}

TEST_F(EffectTemplatesTest, AnInitialiserKeepsTheStackAndTheCalleeSavedRegisters) {
  // Four different patterns, so registers restored in the wrong order are noticed as well as lost
  // ones.
  c.ebx = 0x11111111, c.esi = 0x22222222, c.edi = 0x33333333, c.ebp = 0x44444444;
  const uint32_t esp = c.esp;
  guest::Caller<guest::Cdecl, void()>::CallThroughTable(c, 0x173621);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(c.ebx, 0x11111111u);
  EXPECT_EQ(c.esi, 0x22222222u);
  EXPECT_EQ(c.edi, 0x33333333u);
  EXPECT_EQ(c.ebp, 0x44444444u);
}


// What the template constructor is handed, recorded by a fake of it.
struct ConstructCall {
  // One recorded call. Colours, sizes and selectors are kept as they were passed, before any
  // scaling or clamping.
  uint32_t self;
  std::vector<int32_t> colour;
  float sizes[3];
  int32_t lifetimeClass, kind, group;
  uint32_t expiry;
};
std::vector<ConstructCall>& FakeConstruct(testing_guest::GuestTest& t, std::vector<ConstructCall>& calls) {
  // Stands in for the constructor: the object comes in ecx and the fifteen values on the stack. It
  // only records, so templates hold nothing new while it is installed. The vector is captured by
  // reference and must outlive the runs.
  t.Fake<guest::Thiscall, uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   float, float, float, int32_t, int32_t, int32_t, uint32_t)>(
      kConstructAt, [&calls](uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1,
                             int32_t b1, int32_t a1, float size0, float size1, float gravity, int32_t cls,
                             int32_t kind, int32_t group, uint32_t expiry) {
        calls.push_back({self, {r0, g0, b0, a0, r1, g1, b1, a1}, {size0, size1, gravity}, cls, kind, group, expiry});
        return self;
      });
  return calls;
}

// 0x44F900 and the three templates that start as its copies.
constexpr uint32_t kStartAlphaThreeHundredInitialisers[] = {0x1773EB, 0x17777E, 0x1777CC, 0x17781A};
// Parallel to the initialisers above: entry i is the template that initialiser i must pass as its
// object.
constexpr uint32_t kStartAlphaThreeHundredTemplates[] = {0x44F900, 0x44FC68, 0x44FCC0, 0x44FD18};

TEST_F(EffectTemplatesTest, StartAlphaThreeHundredReachesTheConstructorUnchangedForAllFourCopies) {
  std::vector<ConstructCall> calls;
  FakeConstruct(*this, calls);
  for (uint32_t i : kStartAlphaThreeHundredInitialisers) RunInitialiser(i);
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].self, kStartAlphaThreeHundredTemplates[i]);
    // Alpha 300 has to arrive as 300. The construction maps it for kind 2, 300 x 1.5 = 450 clamped
    // to 255, so limiting it earlier would put that step in the wrong place.
    EXPECT_EQ(calls[i].colour, (std::vector<int32_t>{200, 200, 150, 300, 200, 175, 100, 0}));
    EXPECT_EQ(calls[i].sizes[0], ImageValueFor(0x1B4944));
    EXPECT_EQ(calls[i].sizes[1], ImageValueFor(0x1B4FD4));
    EXPECT_EQ(calls[i].sizes[2], ImageValueFor(0x1B4A64));
    EXPECT_EQ(calls[i].lifetimeClass, 1);
    EXPECT_EQ(calls[i].kind, 2);
    EXPECT_EQ(calls[i].group, 2);
    EXPECT_EQ(calls[i].expiry, 0u);
  }
}

TEST_F(EffectTemplatesTest, EqualTemplatesAreFourObjectsThatDifferOnlyInTheirOwnerWord) {
  struct Set {
    uint32_t initialisers[4], templates[4];
  };
  const Set sets[] = {
      {{0x1773EB, 0x17777E, 0x1777CC, 0x17781A}, {0x44F900, 0x44FC68, 0x44FCC0, 0x44FD18}},
      {{0x17BA59, 0x17BBB6, 0x17BC4D, 0x17BC95}, {0x456288, 0x456440, 0x4564F0, 0x456548}},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(::testing::Message() << std::hex << set.templates[0]);
    // All four are filled before any of them is built, so an initialiser that wrote to a sibling's
    // address would not have its damage covered up by a later fill.
    for (uint32_t t : set.templates) FillTemplate(t);
    for (uint32_t i : set.initialisers) RunInitialiser(i);
    const std::vector<uint32_t> first = Words(set.templates[0]);
    EXPECT_EQ(first, Expected(Full(set.templates[0])));
    for (int i = 1; i < 4; ++i) {
      SCOPED_TRACE(i);
      std::vector<uint32_t> w = Words(set.templates[i]);
      EXPECT_EQ(w[12], set.templates[i]);
      // The owner has just been checked on its own. Overwriting it with the first template's owner
      // lets the other 21 words be compared in one step.
      w[12] = first[12];
      EXPECT_EQ(w, first);
    }
  }
}

// Closes the circle between table and reader: rows with known values are written as code and must
// be read back as the same values. Only the reader is exercised, no template is built.
TEST_F(EffectTemplatesTest, TheRowsWeHaveAreReadBackFromTheirInitialisersCode) {
  for (uint32_t target : {0x450878u, 0x4515E0u, 0x456288u}) {
    const FullTemplate& t = Full(target);
    SCOPED_TRACE(::testing::Message() << std::hex << t.target);
    const Code code = Assemble(t);
    PlantBytes(code.at, code.bytes);
    const DecodedTemplateCall d = DecodeTemplateCall(t.initialiser);
    ASSERT_TRUE(d.recognised) << "+" << d.stopOffset << " byte " << int(d.stopByte);
    EXPECT_EQ(d.object, t.target);
    EXPECT_EQ(std::vector<uint32_t>(d.values, d.values + 15), ValuesOf(t));
  }
}

// 0x4508D0 (class 0, kind 1, group 9) passes the immediate 1.0 as its acceleration; its colours
// here are our own.
constexpr FullTemplate kImmediateAccelerationRow{0x1780BE, 0x4508D0, {11, 22, 33, 44, 55, 66, 77, 88},
                                                 {0x1B4A68, 0x1B4FD4, 1}, 0, 1, 9, false};

TEST_F(EffectTemplatesTest, AReadImmediateOneIsOneAndNotAnImageValue) {
  const FullTemplate& t = kImmediateAccelerationRow;
  // The third size entry is the number 1, an immediate and not an address, so it must not be
  // planted.
  for (uint32_t s : {0x1B4A68u, 0x1B4FD4u}) PlantF32(s, ImageValueFor(s));
  struct Case {
    const char* forms;
    Code code;
  };
  std::vector<Case> cases;
  cases.push_back({"pushed as a word", Assemble(t)});
  Code x87(t.initialiser);
  // Twelve reserved bytes hold the three floats: acceleration at 8, end size at 4, start size at
  // 0. The eight colour pushes then go below them, giving the same fifteen words as the pushed
  // form.
  x87.Push(0).Push(9).Push(1).Push(0).SubEsp(12).FloatOne().StoreFloat(8).FloatImage(0x1B4FD4).StoreFloat(4)
      .FloatImage(0x1B4A68).StoreFloat(0);
  for (int i = 7; i >= 0; --i) x87.Push(t.colour[i]);
  x87.This(t.target).Call(kConstructAt).Ret();
  cases.push_back({"loaded with fld1", std::move(x87)});
  for (Case& k : cases) {
    SCOPED_TRACE(k.forms);
    memory::FillGuest(t.initialiser, 0xCC, 128);
    PlantBytes(k.code.at, k.code.bytes);
    FillTemplate(t.target);
    RunInitialiser(t.initialiser);
    EXPECT_EQ(Words(t.target), Expected(t));
    // Offset 32 is word 8, the acceleration, and 1.0 x 7 is what it must hold. Taking the 1 for an
    // address would give some other number.
    EXPECT_EQ(memory::Load32(t.target + 32), WordOf(7.0f));
  }
  EXPECT_EQ(KeepsDefaultLines(), 0u);
}

TEST_F(EffectTemplatesTest, AReadRowOfTheLaterTemplatesThatDisagreesKeepsItsDefault) {
  const FullTemplate& t = kImmediateAccelerationRow;
  const FullTemplate defaults{t.initialiser, t.target, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}, 3, 1, 1, false};
  FullTemplate otherGroup = t;
  // 8 and 9 are both within the range of draw groups, so the disagreement is real and not removed
  // by clamping.
  otherGroup.group = 8;
  Code endsEarly(t.initialiser);
  // Eleven short pushes take 22 bytes, which puts the return at +22 as the log line states.
  for (int i = 0; i < 11; ++i) endsEarly.Push(i + 1);
  endsEarly.Ret();
  struct Case {
    const char* what;
    Code code;
    const char* line;
  };
  std::vector<Case> cases;
  cases.push_back({"group 8 for 9", Assemble(otherGroup), "initialiser 001780BE disagrees with its template"});
  cases.push_back({"a return before the call", std::move(endsEarly), "initialiser 001780BE not read at +22 (byte C3)"});
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    memory::FillGuest(t.initialiser, 0xCC, 128);
    PlantBytes(k.code.at, k.code.bytes);
    FillTemplate(t.target);
    const size_t before = KeepsDefaultLines();
    RunInitialiser(t.initialiser);
    EXPECT_EQ(Words(t.target), Expected(defaults));
    EXPECT_EQ(KeepsDefaultLines(), before + 1);
    EXPECT_TRUE(LogContains(k.line));
  }
}

TEST_F(EffectTemplatesTest, TheKindObjectTemplatesLeaveTheDataBetweenTheirTwoRunsAlone) {
  // 0x4526C0 is the last of the first run and 0x4528C0 the first after the 424 bytes of data.
  constexpr uint32_t kGap = 0x4526C0 + 88, kGapEnd = 0x4528C0;
  // The gap runs from 0x452718 to 0x4528C0, which is 0x1A8 = 424 bytes. It gets a pattern of its
  // own before any template is built, so a write into it shows.
  memory::FillGuest(kGap, 0x5A, kGapEnd - kGap);
  // Both runs are selected by address from the listed templates, so the last one below the gap and
  // the first one above it are built as well. Those two are the likeliest to reach into it.
  for (const auto& t : kListedTemplates)
    if (t.target >= 0x451F88 && t.target <= 0x452918) RunInitialiser(t.initialiser);
  // Checked byte by byte, and fatal at the first difference, so the message names the lowest
  // address that was disturbed.
  for (uint32_t at = kGap; at < kGapEnd; ++at) ASSERT_EQ(memory::Load8(at), 0x5A) << std::hex << at;
  // The owner words of the two templates beyond the gap show that the second run was really built;
  // without them an empty loop would pass.
  EXPECT_EQ(memory::Load32(0x4528C0 + 48), 0x4528C0u);
  EXPECT_EQ(memory::Load32(0x452918 + 48), 0x452918u);
}

}  // namespace
}  // namespace init::effect_templates_test
