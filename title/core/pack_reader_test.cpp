/*
 * Runs the disc reader against a fake disc that records opens, closes, reads and waits, and can
 * delay or refuse a read. The tests call the routines by their guest addresses, so the bindings
 * and calling conventions are exercised along with the logic. They then compare the fake's records
 * with the reader's globals and the caller's done byte. The read-error screen is replaced by a
 * throw, which lets a test catch what would otherwise never return.
 */
#include "title/core/pack_reader.h"

#include "host/runtime/game_data.h"
#include "host/testing/guest_test.h"
#include "title/core/packs.h"
#include "title/core/test_disc.h"

namespace core {
namespace {

using testing_disc::FakeDisc;
using testing_disc::ReadErrorScreen;

// These repeat the addresses in the reader's GUEST_ROUTINE lines and have to change together with
// them.
constexpr uint32_t kReaderInitAt = 0x53358;
constexpr uint32_t kOpenPathAt = 0x52BD0;
constexpr uint32_t kOpenFileAt = 0x535FC;
constexpr uint32_t kStartReadAt = 0x53683;
constexpr uint32_t kReadFileAt = 0x53755;
constexpr uint32_t kReaderWaitAt = 0x5343D;
constexpr uint32_t kOpenStreamAt = 0x53631;
constexpr uint32_t kIssueStreamAt = 0x53371;
constexpr uint32_t kSuspendAt = 0x535BC;
constexpr uint32_t kResetStreamAt = 0x52C84;
constexpr uint32_t kCloseStreamsAt = 0x5379A;
constexpr uint32_t kIsActiveAt = 0x52CA3;
constexpr uint32_t kReaderGetStateAt = 0x52CB9;
constexpr uint32_t kLoadingDisplayTickAt = 0x1FC62;

// Each test starts with an empty disc and a reader that has just been initialised; files are added
// by full path, with the "d:\" prefix the reader puts before a name.
class PackReaderTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_disc::InstallDisc(*this, disc);
    // The thrown value carries the name the screen was given, so a test can tell which file
    // failed. Throwing also keeps the code after the screen call from running.
    Fake<guest::Cdecl, void(uint32_t, uint32_t)>(kLoadingDisplayTickAt, [](uint32_t force, uint32_t name) {
      EXPECT_EQ(force, 1u);
      throw ReadErrorScreen{name};
    });
    // The fake disc has to be installed by now, because this call creates the event through it.
    Call<guest::Cdecl, void()>(kReaderInitAt);
  }
  // Byte i is seed + 7 * i modulo 256, so neighbouring offsets hold different values and a read
  // from the wrong place shows up. The pattern repeats every 256 bytes.
  std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
  }
  // Uses the blocking entry, so the read has ended when this returns; a length of 0 asks for the
  // whole file.
  void ReadFile(uint32_t name, uint32_t buffer, uint32_t length, uint32_t offset) {
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(kReadFileAt, name, buffer, length, offset);
  }
  uint32_t OpenStream(uint32_t name, int32_t start) {
    return Call<guest::Cdecl, uint32_t(uint32_t, int32_t)>(kOpenStreamAt, name, start);
  }
  void IssueStream(uint32_t buffer, uint32_t done, uint32_t length) {
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t)>(kIssueStreamAt, buffer, done, length);
  }
  // Zero polls once; a nonzero argument waits without a timeout.
  void Wait(uint32_t w = 0) { Call<guest::Cdecl, void(uint32_t)>(kReaderWaitAt, w); }
  FakeDisc disc;
};

TEST_F(PackReaderTest, InitCreatesTheAutoResetEventAndClearsThePackHooks) {
  EXPECT_EQ(PackReadEvent.Get(), FakeDisc::kEvent);
  EXPECT_EQ(PackFileHandle.Get(), 0xFFFFFFFFu) << "no file is open at start";
  // A nonzero value is planted so that the second initialisation has something to clear.
  PackAllocatorHooks = 0x1234;
  Call<guest::Cdecl, void()>(kReaderInitAt);
  EXPECT_EQ(PackAllocatorHooks.Get(), 0u);
}

TEST_F(PackReaderTest, PathsAndOpenModesFollowTheNamesFirstCharacter) {
  disc.files["d:\\level1.pak"] = Bytes(100);
  disc.files["d:\\./local.pak"] = Bytes(10);
  uint32_t name = AllocString("level1.pak");
  // OpenPackPath takes its name in ECX, not on the stack.
  c.ecx = name;
  uint32_t h = Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, name);
  EXPECT_EQ(h, FakeDisc::kHandleBase);
  EXPECT_EQ(PackFileHandle.Get(), h);
  EXPECT_EQ(LastFileSize.Get(), 100u);
  ASSERT_EQ(disc.creates.size(), 1u);
  EXPECT_EQ(disc.creates[0].share, 0u);
  EXPECT_EQ(disc.creates[0].flags, 0x60000000u);

  uint32_t local = AllocString("./local.pak");
  c.ecx = local;
  Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, local);
  // Opening the second file closes the first handle, since the reader holds only one.
  EXPECT_EQ(disc.closed, (std::vector<uint32_t>{h}));
  EXPECT_EQ(disc.creates[1].path, "d:\\./local.pak");
  EXPECT_EQ(disc.creates[1].share, 3u);
  EXPECT_EQ(disc.creates[1].flags, 0x48000000u);

  uint32_t missing = AllocString("nothere.pak");
  c.ecx = missing;
  // The failed open leaves -1 in PackFileHandle, not the handle of the local file closed on the
  // way.
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, missing)), kInvalidHandle);
  EXPECT_EQ(PackFileHandle.Get(), kInvalidHandle);
  uint32_t offset = Alloc(4), size = Alloc(4);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kOpenFileAt, name, offset, size)), 1u);
  EXPECT_EQ(memory::Load32(offset), 0xFFFFFFFFu);
  EXPECT_EQ(memory::Load32(size), 100u);
  // Both output words may be zero when the caller wants neither the offset nor the size.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kOpenFileAt, missing, 0u, 0u)), 0u);
}

TEST_F(PackReaderTest, APathThatDoesNotFitEightyBytesIsRefused) {
  std::string longName(76, 'x');  // 3 + 76 = 79 characters: still fits
  disc.files["d:\\" + longName] = Bytes(4);
  uint32_t fits = AllocString(longName);
  c.ecx = fits;
  EXPECT_NE((Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, fits)), kInvalidHandle);
  // One more character makes 80, which leaves no room in the 80-byte buffer for the terminator.
  uint32_t tooLong = AllocString(longName + "y");
  c.ecx = tooLong;
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, tooLong)), kInvalidHandle);
  // Only the name that fits reached the system; the longer one was refused before any open.
  EXPECT_EQ(disc.creates.size(), 1u);
  EXPECT_TRUE(LogContains("pack path too long"));
}

TEST_F(PackReaderTest, WholeFileReadsRoundToSectorsAndWaitUntilDone) {
  disc.files["d:\\a.pak"] = Bytes(3000);
  uint32_t name = AllocString("a.pak");
  uint32_t buffer = Alloc(8192);
  // Two polls time out and the third finds the read done, which gives the three waits checked
  // below.
  disc.pollsBeforeDone = 2;
  ReadFile(name, buffer, 5000, 0x800);
  ASSERT_EQ(disc.reads.size(), 1u);
  // 5000 bytes take three sectors of 2048, so 6144 are asked for.
  EXPECT_EQ(disc.reads[0].length, 6144u);
  EXPECT_EQ(disc.reads[0].offset, 0x800u);
  EXPECT_EQ(disc.reads[0].routine, 0xEFF60u);
  EXPECT_EQ(disc.waits, 3);
  EXPECT_EQ(PackReadState.Get(), kReadIdle);
  const PackReadRecord& r = memory::Ref<PackReadRecord>(kPackReadRecord);
  EXPECT_EQ(r.length, 6144u);
  EXPECT_EQ(r.handle, disc.reads[0].handle);

  ReadFile(name, buffer, 0, 0);
  // With length 0 the file's 3000 bytes are rounded up to two sectors.
  EXPECT_EQ(disc.reads[1].length, 4096u);
  EXPECT_EQ(memory::Load8(buffer + 2999), Bytes(3000)[2999]);
}

TEST_F(PackReaderTest, ReadFailuresEndOnTheReadErrorScreen) {
  disc.files["d:\\a.pak"] = Bytes(10);
  uint32_t name = AllocString("a.pak"), missing = AllocString("b.pak");
  uint32_t buffer = Alloc(4096), done = Alloc(4);
  try {
    // The missing file fails at the open, so the screen gets its name before any read is issued.
    Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kStartReadAt, missing, buffer, done,
                                                                               0u, 0u);
    ADD_FAILURE() << "no error screen";
  } catch (const ReadErrorScreen& e) {
    EXPECT_EQ(e.name, missing);
  }
  // Each case makes ReadFileEx return zero with a different last error; only a code other than 0
  // and 997 may end on the screen.
  struct Case {
    uint32_t error;
    bool screen;
  } cases[] = {{0, false}, {kErrorIoPending, false}, {5, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.error);
    // A throw leaves the guest routine without its normal return, so the stack pointer is put back
    // by hand before the next call.
    c.esp = kStackTop;
    // The case before may have left its read in flight, and StartPackRead would then wait for that
    // one first.
    PackReadState = 0;
    disc.readResult = 0;
    disc.lastError = k.error;
    bool screen = false;
    try {
      Call<guest::Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kStartReadAt, name, buffer, done,
                                                                                 0u, 0u);
    } catch (const ReadErrorScreen&) {
      screen = true;
    }
    EXPECT_EQ(screen, k.screen);
    if (!k.screen) {
      EXPECT_EQ(PackReadState.Get(), kReadInFlight);
    }
  }
}

// A path that names no file, made by the program's stand-in for its format, is noted for the
// stop on the pack's name: the path and the stand-in it came from. A path opened, or one the
// table's format made, says nothing.
TEST_F(PackReaderTest, AFailedPathOfAStandInFormatIsNotedForTheStopOnItsName) {
  disc.files["d:\\a.pak"] = Bytes(10);
  const uint32_t found = AllocString("a.pak"), missing = AllocString("b.pak"), plain = AllocString("./c.pak");
  // One name opens and two fail, one for each path format, so both formats can be checked for a
  // note.
  for (const uint32_t name : {found, missing, plain}) {
    c.ecx = name;
    Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, name);
  }
  const std::string built = "a name it built from the program's stand-ins, not from the game's own texts: ";
  EXPECT_EQ(guest::StandInsBehindName("a.pak"), "");
  // Quoted as the game data's lines quote texts, a backslash written as its code.
  EXPECT_EQ(guest::StandInsBehindName("b.pak"), built + "\"d:\\x5Cb.pak\" from kPathFormatDisc \"d:\\x5C%s\"");
  EXPECT_EQ(guest::StandInsBehindName("./c.pak"), built + "\"d:\\x5C./c.pak\" from kPathFormatPlain \"d:\\x5C%s\"");

  // The format now gets its text from a table entry. The open of "e.pak" still fails, but a path
  // made from that text must leave no note.
  guest::GameDataEntry format;
  format.key = "kPathFormatDisc";
  format.form = guest::GameDataEntry::Form::kText;
  format.text = "d:\\skaf\\%s";
  format.file = "config/test.toml";
  guest::ResolveGameData(guest::ImageLayout{}, {format});
  const uint32_t other = AllocString("e.pak");
  c.ecx = other;
  EXPECT_EQ((Call<guest::Regs<guest::Reg::Ecx>, uint32_t(uint32_t)>(kOpenPathAt, other)), kInvalidHandle);
  EXPECT_EQ(disc.creates.back().path, "d:\\skaf\\e.pak");
  EXPECT_EQ(guest::StandInsBehindName("e.pak"), "");
  EXPECT_EQ(guest::StandInsBehindName("b.pak"), "") << "a new start forgets the notes";
  guest::ForgetResolvedGameData();
}

// Follows one stream through a read, an interruption by a pack and a resumed read, checking that
// the position survives although the file is closed in between.
TEST_F(PackReaderTest, OpeningAPackSuspendsTheStreamWhichReopensOnItsNextRead) {
  disc.files["d:\\stream.dat"] = Bytes(10000, 3);
  disc.files["d:\\p.pak"] = Bytes(100);
  uint32_t stream = AllocString("stream.dat"), pack = AllocString("p.pak");
  uint32_t buffer = Alloc(8192), done = Alloc(4);
  ASSERT_NE(OpenStream(stream, 100), 0u);
  EXPECT_EQ(StreamOpen.Get(), 1);
  EXPECT_EQ(StreamPosition.Get(), 100);
  EXPECT_EQ(memory::ReadGuestCString(kStreamFileName, 80), "stream.dat");
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kIsActiveAt)), 1u);  // open, nothing in flight

  IssueStream(buffer, done, 500);
  EXPECT_EQ(PackReadState.Get(), kReadInFlight);
  // The position is already 100 + 500 while the read is still in flight.
  EXPECT_EQ(StreamPosition.Get(), 600);
  EXPECT_EQ(memory::Load8(done), 0);

  ReadFile(pack, buffer, 0, 0);  // waits for the stream read first
  EXPECT_EQ(memory::Load8(done), 1);
  EXPECT_EQ(StreamOpen.Get(), 0);
  EXPECT_EQ(StreamReopen.Get(), 1);

  // The count is taken before the read so that exactly one extra open, the reopening of the
  // stream, can be shown.
  size_t creates = disc.creates.size();
  IssueStream(buffer, done, 200);
  EXPECT_EQ(disc.creates.size(), creates + 1);
  EXPECT_EQ(disc.creates.back().path, "d:\\stream.dat");
  EXPECT_EQ(disc.reads.back().offset, 600u);
  EXPECT_EQ(disc.reads.back().length, 200u);  // stream reads keep the caller's length
  EXPECT_EQ(StreamOpen.Get(), 1);
  EXPECT_EQ(StreamReopen.Get(), 0);
  Wait();
  // Offset 600 holds 3 + 7 * 600 = 4203, which is 107 modulo 256; this proves the data came from
  // the resumed position.
  EXPECT_EQ(memory::Load8(buffer), Bytes(10000, 3)[600]);
}

TEST_F(PackReaderTest, WaitingWithNothingInFlightChangesNothing) {
  memory::Store8(Alloc(4), 0);
  Wait(0);
  // Even an endless wait returns at once here, because the event is waited on only while a read is
  // in flight.
  Wait(1);
  EXPECT_EQ(disc.waits, 0);
  EXPECT_EQ(PackReadState.Get(), kReadIdle);
}

TEST_F(PackReaderTest, ResetStreamLeavesTheReadInFlight) {
  disc.files["d:\\s.dat"] = Bytes(4096);
  uint32_t stream = AllocString("s.dat");
  uint32_t buffer = Alloc(4096), done = Alloc(4);
  OpenStream(stream, 0);
  // The first poll will time out and the next wait will end the read, so the test can look at the
  // state between the two.
  disc.pollsBeforeDone = 1;
  IssueStream(buffer, done, 100);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kResetStreamAt)), 0u);
  EXPECT_EQ(StreamOpen.Get(), 0);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kReaderGetStateAt)), 2);
  Wait();
  EXPECT_EQ(memory::Load8(done), 0);  // still running
  Wait(1);
  EXPECT_EQ(memory::Load8(done), 1);
  // Both halves of the test for activity are now clear: the stream by the reset, the read by the
  // last wait.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t()>(kIsActiveAt)), 0u);
}

TEST_F(PackReaderTest, AStreamReadWithoutAStreamEndsOnTheErrorScreen) {
  uint32_t buffer = Alloc(64), done = Alloc(4);
  try {
    IssueStream(buffer, done, 10);
    ADD_FAILURE() << "no error screen";
  } catch (const ReadErrorScreen& e) {
    // Stream reads hand the screen no name, so it arrives as zero.
    EXPECT_EQ(e.name, 0u);
  }
}

TEST_F(PackReaderTest, ANegativeStreamStartIsRefusedAndAHeldReadNeverBlocks) {
  disc.files["d:\\s.dat"] = Bytes(4096);
  uint32_t stream = AllocString("s.dat");
  EXPECT_EQ(OpenStream(stream, -1), 0u);
  EXPECT_EQ(StreamOpen.Get(), 0);
  EXPECT_TRUE(LogContains("negative offset"));
  // A position that went negative holds the read; suspending drops it instead of waiting.
  ASSERT_NE(OpenStream(stream, 0), 0u);
  // The position is set directly because OpenStreamFile refuses a negative start.
  StreamPosition = -5;
  uint32_t buffer = Alloc(64), done = Alloc(4);
  IssueStream(buffer, done, 10);
  EXPECT_EQ(PackReadState.Get(), kReadHeld);
  EXPECT_EQ(memory::Load32(kHeldStreamRead), buffer);
  EXPECT_EQ(memory::Load32(kHeldStreamRead + 4), 10u);
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kReaderGetStateAt)), 1);
  // WaitForPackRead ends only reads in flight, so without the drop this call would loop for ever.
  Call<guest::Cdecl, void()>(kSuspendAt);
  EXPECT_EQ(PackReadState.Get(), kReadIdle);
}

TEST_F(PackReaderTest, CloseStreamsForgetsTheStream) {
  disc.files["d:\\s.dat"] = Bytes(4096);
  uint32_t stream = AllocString("s.dat"), buffer = Alloc(64), done = Alloc(4);
  OpenStream(stream, 0);
  IssueStream(buffer, done, 10);
  Call<guest::Cdecl, void()>(kCloseStreamsAt);
  // The byte is set because closing waits for the read under way instead of abandoning it.
  EXPECT_EQ(memory::Load8(done), 1);
  EXPECT_EQ(StreamOpen.Get(), 0);
  // With this flag clear, a later stream read ends on the error screen until a stream is opened
  // again.
  EXPECT_EQ(StreamReopen.Get(), 0);
  EXPECT_EQ(PackReadState.Get(), 0);
  // A value outside the named states shows that the byte is returned with its sign, as -1 and not
  // 255.
  PackReadState = 0xFF;
  EXPECT_EQ((Call<guest::Cdecl, int32_t()>(kReaderGetStateAt)), -1);
}

}  // namespace
}  // namespace core
