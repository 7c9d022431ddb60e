/*
 * Checks boot::ParseXbe against small images that XbeBuilder puts together in memory. Each image
 * starts from XbeBuilder::Minimal(), has fields changed before Build() or bytes overwritten after
 * it, and then goes to the parser. Accepted images are compared field by field, while refused ones
 * must give no result and an error text that names the cause. The TLS limit has its own table of
 * values on both sides of the boundary.
 */
#include "host/shell/xbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/shell/xbe_builder.h"

namespace {

using boot_test::XbeBuilder;
using testing::HasSubstr;

TEST(XbeTest, MinimalImageParses) {
  XbeBuilder b = XbeBuilder::Minimal();
  // The TLS values are chosen so that the size can be worked out by hand: 0x13810 - 0x13800 gives
  // 0x10 initialised bytes, and 0x20 of zero fill brings Size() to 0x30.
  b.withTls = true;
  b.tlsDataStart = 0x13800;
  b.tlsDataEnd = 0x13810;
  b.tlsIndex = 0x13900;
  b.tlsZeroFill = 0x20;
  b.initFlags = boot::kInitMountUtilityDrive;
  b.signatureKey[15] = 0xA5;
  std::string error;
  auto x = boot::ParseXbe(b.Build(), &error);
  ASSERT_TRUE(x) << error;
  EXPECT_EQ(x->baseAddress, 0x10000u);
  EXPECT_EQ(x->entryPoint, 0x11000u);
  EXPECT_FALSE(x->debugImage);
  EXPECT_EQ(x->kernelThunkAddress, 0x13000u);
  EXPECT_EQ(x->kernelImports, (std::vector<uint32_t>{1, 49, 95, 156}));
  EXPECT_EQ(x->initFlags, boot::kInitMountUtilityDrive);
  // The size checks here and for the libraries are ASSERTs because the lines after them index the
  // vectors, which must not happen if the parser found fewer entries.
  ASSERT_EQ(x->sections.size(), 2u);
  EXPECT_EQ(x->sections[0].name, ".text");
  EXPECT_EQ(x->sections[0].virtualAddress, 0x11000u);
  EXPECT_EQ(x->sections[0].virtualSize, 0x2000u);
  EXPECT_EQ(x->sections[0].rawAddress, 0x1000u);
  EXPECT_EQ(x->sections[0].rawSize, 0x1800u);
  EXPECT_EQ(x->sections[1].name, ".data");
  ASSERT_EQ(x->libraries.size(), 1u);
  EXPECT_EQ(x->libraries[0].name, "XAPILIB");
  EXPECT_EQ(x->libraries[0].build, 5849);
  EXPECT_EQ(x->titleName, u"Synthetic");
  EXPECT_EQ(x->titleId, 0x12345678u);
  ASSERT_TRUE(x->signatureKey);
  EXPECT_EQ((*x->signatureKey)[15], 0xA5);
  ASSERT_TRUE(x->tls);
  EXPECT_EQ(x->tls->Size(), 0x30u);
  EXPECT_EQ(x->tls->indexAddress, 0x13900u);
  // .text covers 0x11000 up to 0x13000, so 0x13004 belongs to .data. The pointer comparison also
  // shows that SectionAt returns the element inside the image and not a copy.
  EXPECT_EQ(x->SectionAt(0x13004), &x->sections[1]);
  EXPECT_EQ(x->SectionAt(0x16000), nullptr);
}

TEST(XbeTest, DebugKeysAreRecognised) {
  XbeBuilder b = XbeBuilder::Minimal();
  b.debugKeys = true;
  // An entry point other than the 0x11000 of the retail test shows that the address is decoded
  // from the header with the debug keys. The thunk address and its four imports must come out the
  // same as in the retail image.
  b.entryPoint = 0x11234;
  std::string error;
  auto x = boot::ParseXbe(b.Build(), &error);
  ASSERT_TRUE(x) << error;
  EXPECT_TRUE(x->debugImage);
  EXPECT_EQ(x->entryPoint, 0x11234u);
  EXPECT_EQ(x->kernelThunkAddress, 0x13000u);
  EXPECT_EQ(x->kernelImports.size(), 4u);
}

// Each malformed file is refused with a reason, never read out of bounds (the sanitizers
// of the native build watch the reads).
TEST(XbeTest, MalformedImagesAreRefusedWithAReason) {
  using Bytes = std::vector<uint8_t>;
  // Offsets passed to put are file offsets. Values below 0x1000 used here are header fields;
  // SectionHeader(n) adds +4 and +8 for the virtual address and size, +12 and +16 for the raw
  // ones, and +20 for the name's address.
  auto put = [](Bytes& f, size_t at, uint32_t v) { XbeBuilder::Put32(f, at, v); };
  struct Case {
    const char* what;
    // A case may set either function or both. An edit changes the builder's input, so Build() lays
    // the file out around it; a poke damages the finished bytes, for values that have to
    // contradict the layout.
    std::function<void(XbeBuilder&)> edit;  // on the builder
    std::function<void(Bytes&)> poke;       // on the file
    const char* reason;
  } cases[] = {
      {"empty file", nullptr, [](Bytes& f) { f.clear(); }, "too short for an image header"},
      {"wrong magic", nullptr, [](Bytes& f) { f[0] = 'M'; }, "does not start with \"XBEH\""},
      {"other base", nullptr, [&](Bytes& f) { put(f, 0x104, 0x20000); }, "base address is 00020000"},
      {"headers past the end", nullptr, [&](Bytes& f) { put(f, 0x108, 0x100000); }, "the headers are"},
      {"absurd section count", nullptr, [&](Bytes& f) { put(f, 0x11C, 0xFFFFFFFF); },
       "claims 4294967295 sections"},
      {"section headers past the headers", nullptr, [&](Bytes& f) { put(f, 0x11C, 100); },
       "lie outside the image headers"},
      {"no sections", nullptr, [&](Bytes& f) { put(f, 0x11C, 0); }, "has no sections"},
      {"section past the end", nullptr,
       [&](Bytes& f) { put(f, XbeBuilder::SectionHeader(1) + 16, 0x7FFFFFFF); }, "runs past the end of the file"},
      {"raw range wraps", nullptr,
       [&](Bytes& f) {
         // 0xFFFFFF00 + 0x200 is 0x100000100, which a 32-bit sum cuts down to 0x100, an offset
         // inside the file. The range is refused only if the end is computed without that wrap.
         put(f, XbeBuilder::SectionHeader(1) + 12, 0xFFFFFF00);
         put(f, XbeBuilder::SectionHeader(1) + 16, 0x200);
       },
       "runs past the end of the file"},
      {"overlapping sections", [](XbeBuilder& b) { b.sections[1].virtualAddress = 0x12800; }, nullptr,
       "sections .text and .data overlap at 00012800"},
      {"section over the headers", [](XbeBuilder& b) { b.sections[0].virtualAddress = 0x10800; }, nullptr,
       "lies outside the image's address range"},
      {"section past the image limit", nullptr,
       [&](Bytes& f) {
         // Neither value is out of range alone: the section starts below 0x80000000, but its end
         // is 0x7FFFF000 + 0x2000 = 0x80001000. The check must therefore look at the end as well
         // as the start.
         put(f, XbeBuilder::SectionHeader(1) + 4, 0x7FFFF000);
         put(f, XbeBuilder::SectionHeader(1) + 8, 0x2000);
       },
       "lies outside the image's address range"},
      {"unnamed section", nullptr, [&](Bytes& f) { put(f, XbeBuilder::SectionHeader(0) + 20, 0x90000000); },
       "section 0 has no readable name"},
      {"entry point nowhere", [](XbeBuilder& b) { b.entryPoint = 0x50000000; }, nullptr, "lies in no section"},
      {"absurd library count", nullptr, [&](Bytes& f) { put(f, 0x160, 0x40000000); },
       "claims 1073741824 library versions"},
      {"import by name", [](XbeBuilder& b) { b.imports = {1, 2}; },
       [&](Bytes& f) { put(f, 0x1000 + 0x1800 + 0x800 + 4, 0x1234); }, "is not an import by ordinal"},
      {"import table without end",
       [](XbeBuilder& b) {
         // The import table is placed at the very start of .data, so the poke below can overwrite
         // it from its first entry at file offset 0x3000.
         b.sections[1].data.assign(0x40, 0xFF);
         b.thunkAddress = 0x13000;
         b.imports.clear();
       },
       [&](Bytes& f) {
         // Fill the section's raw data with ordinals and no terminator.
         for (uint32_t i = 0; i < 0x1000; i += 4) put(f, 0x1000 + 0x2000 + i, 0x80000001);
         // With the raw size at 0x1000, all 1024 ordinals written above count as section data. The
         // parser then meets valid entries up to the last one and has to stop at the section's
         // end, not at a zero.
         put(f, XbeBuilder::SectionHeader(1) + 16, 0x1000);
       },
       "runs past its section's data"},
      {"import table beyond the section's raw data", nullptr,
       [&](Bytes& f) { put(f, 0x158, 0x15800 ^ XbeBuilder::kThunkKeyRetail); },
       "runs past its section's data"},
      {"bad TLS directory",
       [](XbeBuilder& b) {
         b.withTls = true;
         b.tlsDataStart = 0x13100;
         b.tlsDataEnd = 0x13000;
       },
       nullptr, "the TLS directory at"},
  };
  for (const Case& k : cases) {
    XbeBuilder b = XbeBuilder::Minimal();
    // An empty std::function tests as false, so cases with nullptr skip that stage.
    if (k.edit) k.edit(b);
    Bytes file = b.Build();
    if (k.poke) k.poke(file);
    std::string error;
    auto x = boot::ParseXbe(std::move(file), &error);
    EXPECT_FALSE(x) << k.what;
    // The reason is matched as a substring, so wording around it may change. It also proves that
    // the image failed for the intended cause and not for an earlier check.
    EXPECT_THAT(error, HasSubstr(k.reason)) << k.what;
  }
}

// A thread's TLS block is at most 16 MiB, initialised bytes and zero fill together.
TEST(XbeTest, TlsUpToSixteenMebibytesParses) {
  constexpr uint32_t kMiB16 = 16u * 1024 * 1024;
  struct Case {
    uint32_t dataEnd, zeroFill;
    bool parses;
  };
  // In the last row the data holds 0x10 bytes, and 0x10 + 0xFFFFFFF8 would become 8 in 32 bits,
  // far below the limit.
  const Case cases[] = {
      {0x13810, kMiB16 - 0x10, true},       // exactly 16 MiB
      {0x13810, kMiB16 - 0x10 + 1, false},  // one byte more
      {0x13800, kMiB16, true},              // all of it zero fill
      {0x13800, kMiB16 + 1, false},
      {0x13810, 0xFFFFFFF8u, false},        // a fill that would wrap a 32-bit sum
  };
  for (const Case& k : cases) {
    XbeBuilder b = XbeBuilder::Minimal();
    b.withTls = true;
    b.tlsDataStart = 0x13800;
    b.tlsDataEnd = k.dataEnd;
    b.tlsIndex = 0x13900;
    b.tlsZeroFill = k.zeroFill;
    std::string error;
    auto x = boot::ParseXbe(b.Build(), &error);
    EXPECT_EQ(bool(x), k.parses) << k.dataEnd << " " << k.zeroFill << " " << error;
    if (x) {
      ASSERT_TRUE(x->tls);
      // Both accepted rows add up to exactly the limit, 0x10 + (16 MiB - 0x10) and 0 + 16 MiB, so
      // one expected size serves for both.
      EXPECT_EQ(x->tls->Size(), kMiB16);
    } else {
      EXPECT_THAT(error, HasSubstr("the TLS directory at")) << k.zeroFill;
    }
  }
}

}  // namespace
