// The whole program on the synthetic disc: boot, the title thread's start-up, the session
// loop and the front end's menu, driven through the pads. Each run is a process of its own
// (the title thread runs until the process ends), so the checks run in a child and report
// through its exit code.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cctype>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "host/audio/mixer.h"
#include "host/gpu/d3d8.h"
#include "host/input/fake_gamepads.h"
#include "host/input/gamepads.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/runtime/trap.h"
#include "host/shell/boot.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"
#include "host/shell/xbe.h"
#include "program/game_data_disc.h"
#include "program/new_game_run.h"
#include "program/hero_level_disc.h"
#include "program/disc_items.h"
#include "program/recorded_frames.h"
#include "program/view_projection.h"
#include "program/path_reads_posix.h"
#include "program/synthetic_disc.h"
#include "program/sound_disc.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/camera/view_state.h"
#include "title/core/game_object.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/models.h"
#include "title/core/packs.h"
#include "title/core/progress.h"
#include "title/script/text_database.h"
#include "title/state/game_state.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/frontend/level_list.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_records.h"
#include "title/hero/player_slots.h"
#include "title/main/game_session.h"
#include "title/main/loading.h"
#include "title/math/vector.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/members/member_a.h"
#include "title/scene/level_geometry.h"
#include "title/scene/texture_cache.h"
#include "title/scene/view_transforms.h"
#include "title/script/script_manager.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_traps{0};
std::mutex g_trapLock;
runtime::TrapInfo g_firstTrap;  // the first trap, under g_trapLock

// Polls until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

std::string ReadFile(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  if (!f) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Writes bytes over the image file's bytes at a guest address.
void PatchImage(const std::filesystem::path& file, uint32_t address, const std::vector<uint8_t>& bytes) {
  const std::string text = ReadFile(file);
  std::string error;
  const std::optional<boot::XbeImage> image = boot::ParseXbe(std::vector<uint8_t>(text.begin(), text.end()), &error);
  ASSERT_TRUE(image) << error;
  for (const boot::XbeSection& s : image->sections)
    if (address >= s.virtualAddress && address + bytes.size() <= s.virtualAddress + s.rawSize) {
      std::FILE* f = std::fopen(file.string().c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      std::fseek(f, long(s.rawAddress + (address - s.virtualAddress)), SEEK_SET);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      return;
    }
  ADD_FAILURE() << "no section of the image holds " << std::hex << address;
}

// The pack table holds a pack under its name as the title's loader stores it: lowered character by
// character, then matched exactly.
bool PackLoaded(const std::string& name) {
  std::string lowered = name;
  for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  for (int32_t i = 0; i < core::PackCount.Get(); ++i) {
    const core::PackEntry& entry = core::PackTableEntry(i);
    if (lowered == std::string(entry.name, std::find(entry.name, entry.name + sizeof entry.name, '\0'))) return true;
  }
  return false;
}

// The text database has loaded a table file of that name.
bool TextFileLoaded(const std::string& file) {
  const uint32_t db = state::TextDatabasePointer.Get();
  if (db == 0) return false;
  const script::GrowArray& stats = memory::Ref<script::TextDatabase>(db).loadStats;
  for (int32_t i = 0; i < stats.count; ++i)
    if (memory::ReadGuestCString(stats.data + 48 * uint32_t(i), 32) == file) return true;
  return false;
}

// A sound sample of that name is registered.
bool SampleRegistered(const std::string& name) {
  for (uint32_t i = 0; i < audio::SampleCount.Get(); ++i)
    if (memory::ReadGuestCString(memory::Ref<audio::SoundSample>(audio::kSoundSamples + 16 * i).name, 64) == name)
      return true;
  return false;
}

// A script slot of that name holds a relocated module.
bool ScriptRunnable(const std::string& name) {
  const script::ScriptManager& m = memory::Ref<script::ScriptManager>(script::kScriptManager);
  for (uint32_t i = 0; i < m.count && i < script::kScriptSlotCount; ++i)
    if (std::string(m.slots[i].name) == name) return (m.slots[i].module.flags & 0x8000) != 0;
  return false;
}

// The root timeline of the first movie of a level list, or 0.
uint32_t RootTimeline(uint32_t list) {
  if (list == 0 || memory::Load32(list) == 0) return 0;
  const uint32_t movie = memory::Ref<frontend::SwfLevel>(memory::Load32(list)).movie;
  return movie ? memory::Ref<frontend::SwfMovie>(movie).rootTimeline : 0;
}
int SelectedEntry() {
  const uint32_t root = RootTimeline(frontend::FrontEndOpenLevels.Get());
  return root ? memory::Ref<frontend::SwfSpriteInstance>(root).currentFrame : -1;
}

// A declaration of the program's unlocated values by its name.
const guest::DataDeclaration& Declared(const std::string& name) {
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == guest::DataKind::kImage && guest::IsUnlocatedData(d.address) &&
        (name == d.name || std::string(d.name).ends_with("::" + name)))
      return d;
  ADD_FAILURE() << "no declaration " << name;
  static const guest::DataDeclaration none;
  return none;
}

// Where a locator of the program reads the value of an element, or null when none does.
const guest::Locator* LocatorOf(const guest::DataDeclaration& d, uint32_t element) {
  for (const guest::LocatorDeclaration& l : guest::LocatorDeclarations())
    if (l.address == d.address && l.element == element) return &l.locator;
  return nullptr;
}

// The routine a locator starts reading from, and how many calls it follows from there.
std::string RoutineOf(const guest::Locator& l) {
  char text[96];
  if (l.routine)
    std::snprintf(text, sizeof text, "routine %08X", l.routine);
  else if (l.constructor)
    std::snprintf(text, sizeof text, "the routine of slot %u of the table constructor %08X stores", l.slot, l.constructor);
  else
    std::snprintf(text, sizeof text, "the routine of entry %u of table %08X", l.slot, l.vtable);
  std::string out = text;
  if (l.callSteps) out += " and " + std::to_string(l.callSteps) + (l.callSteps == 1 ? " call" : " calls") + " on";
  return out;
}

uint32_t ElementAddress(const guest::DataDeclaration& d, uint32_t element) {
  return d.address + element * (d.type == guest::ValueType::kText && d.stride ? d.stride : d.size);
}

// The values the disc gives, each the disc's own (drawn, so none the program's stand-in): the
// program took each from the disc's compiled code through its locator or from the files the title
// reads it in, or from the disc's table for the few nothing else reaches.
void ExpectTheDiscsOwnValues(const disc::SyntheticDisc& d) {
  size_t located = 0, tabled = 0;
  for (const guest::DataDeclaration& decl : guest::DataDeclarations()) {
    if (decl.kind != guest::DataKind::kImage || !guest::IsUnlocatedData(decl.address)) continue;
    const uint32_t elements = decl.type == guest::ValueType::kText && decl.stride ? decl.size / decl.stride : 1;
    for (uint32_t e = 0; e < elements; ++e) {
      const std::string name = guest::ElementName(decl, e);
      auto own = d.ownValues.find(name);
      if (own == d.ownValues.end()) continue;
      const uint32_t at = ElementAddress(decl, e);
      guest::ElementAt where;
      ASSERT_TRUE(guest::FindElement(at, &where)) << name;
      const bool fromTable = guest::TableOnlyReason(decl, e) != nullptr;
      EXPECT_EQ(fromTable, d.gameData.count(name) != 0) << name << ": the disc gives it by its table when nothing else can";
      EXPECT_EQ(where.source, fromTable ? guest::ElementSource::kTable : guest::ElementSource::kLocated) << name;
      std::vector<uint8_t> now(own->second.size());
      memory::CopyFromGuest(now.data(), at, now.size());
      EXPECT_EQ(now, own->second) << name << ": the disc's value is \"" << std::string(own->second.begin(), own->second.end())
                                  << "\"";
      if (decl.type == guest::ValueType::kText) EXPECT_EQ(memory::Load8(at + uint32_t(now.size())), 0u) << name;
      ++(fromTable ? tabled : located);
    }
  }
  EXPECT_GT(located, 200u);
  EXPECT_EQ(tabled, d.gameData.size());
}

// What a value of the game's data is, for the counts of the values read on the way.
enum class ValueKind { kText, kRecord, kNumber };
ValueKind KindOf(const guest::DataDeclaration& d) {
  if (d.type == guest::ValueType::kText) return ValueKind::kText;
  return d.type == guest::ValueType::kRecord ? ValueKind::kRecord : ValueKind::kNumber;
}
const char* KindName(ValueKind k) {
  switch (k) {
    case ValueKind::kText: return "text";
    case ValueKind::kRecord: return "record";
    case ValueKind::kNumber: return "number";
  }
  return "value";
}

// Every value the run read that a locator of the program can find is one the disc gives (its
// reading code is on the disc) and came from it: the located ones from the disc's code, the
// others from its table. A value no locator reaches stands in, and a text or record that does says
// why: its wrong value stops the game or blanks what it shows. Prints, for each routine a
// locator reads, the values the run read through it, how many the disc's code gave and how many
// the table; then each value that stands in, with its reason, and the counts by kind.
void ExpectEveryValueReadFromTheDisc(const disc::SyntheticDisc& d, const std::vector<path_reads::Read>& reads) {
  struct Counts {
    int read = 0, located = 0, table = 0;
  };
  struct KindCounts {
    int read = 0, code = 0, files = 0, table = 0, fixed = 0, reasoned = 0, bare = 0;
  };
  std::map<std::string, Counts> byRoutine;
  std::map<ValueKind, KindCounts> byKind;
  std::vector<std::string> standingIn;
  std::vector<std::string> fixedValues;
  for (const path_reads::Read& r : reads) {
    KindCounts& k = byKind[KindOf(*r.declaration)];
    ++k.read;
    if (r.source == guest::ElementSource::kFixed) {
      ++k.fixed;
      const char* why = r.declaration->why;
      EXPECT_TRUE(why && *why) << r.name << " is read on the way and fixed, and nothing says why";
      fixedValues.push_back(r.name + " (" + KindName(KindOf(*r.declaration)) + "): " + (why ? why : "no reason given"));
      continue;
    }
    const guest::Locator* l = LocatorOf(*r.declaration, r.element);
    const bool tableOnly = guest::TableOnlyReason(*r.declaration, r.element) != nullptr;
    const char* inFiles = guest::FoundInFilesWhere(*r.declaration, r.element);
    if (!l && !tableOnly && !inFiles) {
      // A value no locator reaches and the disc has no word of.
      const guest::UnreachedDeclaration* why = guest::UnreachedOf(*r.declaration, r.element);
      ++(why ? k.reasoned : k.bare);
      standingIn.push_back(r.name + " (" + KindName(KindOf(*r.declaration)) + "): " +
                           (why ? std::string("no locator reaches it in ") + why->reader + ": " + why->why
                                : std::string("no reason given")));
      EXPECT_TRUE(why || KindOf(*r.declaration) == ValueKind::kNumber)
          << r.name << " is read on the way and stands in, and nothing says why no locator reaches it";
      continue;
    }
    Counts& c = byRoutine[l ? RoutineOf(*l)
                            : std::string(tableOnly ? "no locator: the table only" : "no locator: the disc's files")];
    ++c.read;
    EXPECT_TRUE(d.ownValues.count(r.name)) << r.name << " is read on the way, and the disc has no word of it: "
                                           << (l ? guest::LocatorText(*l) : std::string(inFiles ? inFiles : "the table"));
    if (r.source == guest::ElementSource::kLocated) {
      ++c.located;
      ++(l ? k.code : k.files);
    }
    if (r.source == guest::ElementSource::kTable) {
      ++c.table;
      ++k.table;
    }
    EXPECT_EQ(r.source, tableOnly ? guest::ElementSource::kTable : guest::ElementSource::kLocated) << r.name;
  }
  // The watch saw the way's reads (a read in the instant another thread has the page open may
  // pass unseen, so no single value is asked for).
  EXPECT_GT(reads.size(), 150u);
  EXPECT_GT(byRoutine.size(), 30u);
  for (const auto& [routine, c] : byRoutine)
    std::printf("read on the way: %2d, from the disc's code %2d, from its table %d: %s\n", c.read, c.located, c.table,
                routine.c_str());
  for (const std::string& line : standingIn) std::printf("read on the way, standing in: %s\n", line.c_str());
  for (const std::string& line : fixedValues) std::printf("read on the way, fixed: %s\n", line.c_str());
  int standing = 0, fixed = 0;
  for (const auto& [kind, k] : byKind) {
    std::printf("read on the way, %ss: %d, from the disc's code %d, from its files %d, from its table %d, fixed %d, "
                "standing in %d with their reason and %d without\n",
                KindName(kind), k.read, k.code, k.files, k.table, k.fixed, k.reasoned, k.bare);
    standing += k.reasoned + k.bare;
    fixed += k.fixed;
  }
  std::printf("read on the way: %d values no locator reaches (standing in), %d the program fixes\n", standing, fixed);
}

// The child's failed assertions, each printed with its file and line as it is made: the death
// test's parent sees only the child's exit code and what the child wrote to its error output.
struct FailureRecord {
  ::testing::TestPartResultArray results;
};
class PrintedFailures : private FailureRecord, public ::testing::ScopedFakeTestPartResultReporter {
 public:
  PrintedFailures() : ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, &results) {}
  void ReportTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed()) {
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "(unknown file)",
                   result.line_number(), result.message());
      std::fflush(stderr);
    }
    ScopedFakeTestPartResultReporter::ReportTestPartResult(result);
  }
  bool Failed() const {
    for (int i = 0; i < results.size(); ++i)
      if (results.GetTestPartResult(i).failed()) return true;
    return false;
  }
};

// Runs one whole-program check in its death test's child, which ends with 0 when none of the
// check's assertions failed (a fatal one ends the check where it stands).
[[noreturn]] void RunChild(const std::function<void()>& check) {
  {
    PrintedFailures failures;
    check();
    std::fflush(stdout);
    std::fflush(stderr);
    if (failures.Failed()) _exit(1);
  }
  _exit(0);
}

// The run's sound output: a thread that takes the mixer's blocks as fast as an output plays them
// (the native build has none of its own), and a watcher of what the mixer did: each buffer voice
// it mixed, and the output from the first block that is not silent on, for a few seconds.
class SoundOutput : public dsound::MixObserver {
 public:
  void Start() {
    dsound::SetMixObserverForTesting(this);
    dsound::SetThreadStarters(
        [] {
          std::thread([] {
            std::vector<float> block(2 * size_t(kBlockFrames));
            for (auto next = std::chrono::steady_clock::now();; std::this_thread::sleep_until(next)) {
              next += 10ms;
              dsound::Mix(block.data(), kBlockFrames);
            }
          }).detach();
        },
        nullptr);
  }
  void VoiceMixed(const dsound::MixedVoice& v) override {
    if (v.data == 0) return;  // a stream
    std::lock_guard lock(mutex_);
    voices_.push_back(v);
  }
  void BlockMixed(const float* out, unsigned frames) override {
    std::lock_guard lock(mutex_);
    if (heard_.empty() && std::all_of(out, out + 2 * size_t(frames), [](float f) { return f == 0.0f; })) return;
    if (heard_.size() < kHeardFloats) heard_.insert(heard_.end(), out, out + 2 * size_t(frames));
  }
  std::vector<dsound::MixedVoice> Voices() {
    std::lock_guard lock(mutex_);
    return voices_;
  }
  std::vector<float> Heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }

 private:
  static constexpr unsigned kBlockFrames = 480;          // 10 ms at 48000 Hz
  static constexpr size_t kHeardFloats = 2 * 48000 * 4;  // four seconds
  std::mutex mutex_;
  std::vector<dsound::MixedVoice> voices_;
  std::vector<float> heard_;
};
SoundOutput g_sound;

class Program {
 public:
  explicit Program(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::shared_ptr<recorded::Frames> frames = std::make_shared<recorded::Frames>();
  // What a test changes in the written folder before the boot.
  std::function<void(const disc::ProgramFolder&)> damage;

  // Writes the disc and boots it with the title thread started, a pad in port 0.
  void Boot(const disc::SyntheticDisc& d) {
    // What the program does not hold for this disc comes from its game-data table.
    const disc::ProgramFolder written = disc::WriteProgramFolder(d, folder_);
    if (damage) damage(written);
    // The log stays in the run's folder; the child's error output is its failed assertions.
    log::OpenFile((folder_ / "halvern.log").string());
    log::SetQuietStderr(true);
    runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
      {
        std::lock_guard lock(g_trapLock);
        if (g_traps == 0) g_firstTrap = info;
      }
      ++g_traps;
      std::fprintf(stderr, "guest trap at %08X: %s\n", info.address, info.message.c_str());
      log::Flush();
      for (;;) std::this_thread::sleep_for(1s);  // the title thread stops here
    });
    if (shell::Profile().startUp) shell::Profile().startUp();
    {
      d3d::HostServices s;
      s.make_backend = [f = frames] { return std::make_unique<recorded::Recorder>(f); };
      d3d::SetHostServices(std::move(s));
    }
    if (watchReads_) {
      // From the image's mapping on, before the title's first instruction.
      auto before = shell::Profile().beforeTitleStart;
      shell::Profile().beforeTitleStart = [before] {
        if (before) before();
        path_reads::Start();
      };
    }
    g_sound.Start();
    pads_ = &input::InstallFakeGamepads();
    pads_->Plug(kPad);
    input::Start();
    std::optional<GameLocation> game = boot::LocateGame({folder_, (folder_ / "game").string()});
    ASSERT_TRUE(game) << Log();
    ASSERT_TRUE(boot::Boot(std::move(*game), {folder_ / "hdd", true})) << Log();
  }

  // Holds a button of the pad for a few frames, then lets it go.
  void Press(input::SdlButton button) { new_game::Press(*pads_, kPad, button); }
  // Holds an axis of the pad at a value for a few frames (it stays there until set again).
  void Hold(input::SdlAxis axis, int16_t value) { new_game::Hold(*pads_, kPad, axis, value); }
  // One press of scripts/test.sh's run command: the axis held at a value for the press, then let
  // go until the next press is due.
  void Pulse(input::SdlAxis axis, int16_t value) {
    const auto next = std::chrono::steady_clock::now() + new_game::kRunCommandPeriod;
    input::UnderInputMutexForTests([&] { pads_->pads[kPad].axes[axis] = value; });
    std::this_thread::sleep_for(new_game::kRunCommandPress);
    input::UnderInputMutexForTests([&] { pads_->pads[kPad].axes[axis] = 0; });
    std::this_thread::sleep_until(next);
  }

  std::string Log() {
    log::Flush();
    return ReadFile(folder_ / "halvern.log");
  }

  // The run's last check: nothing trapped.
  void ExpectNoTraps() { EXPECT_EQ(g_traps.load(), 0) << Log(); }

  // Notes the program's reads of its unlocated values of the image from the start of the title on.
  void WatchReads() { watchReads_ = true; }
  std::vector<path_reads::Read> ReadsSoFar() {
    path_reads::Stop();
    return path_reads::Reads();
  }

 private:
  static constexpr uint32_t kPad = 7;  // the SDL joystick id of the test's pad
  std::filesystem::path folder_;
  bool watchReads_ = false;
  input::FakeGamepads* pads_ = nullptr;
};

// A folder of its own for each run, made before the child starts so that the parent can take
// it away again once the child has passed; a failed run's folder stays for its log.
class RunFolder {
 public:
  explicit RunFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!::testing::Test::HasFailure() && !path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BootsToTheMenuAndThePadMovesItsSelection(const std::filesystem::path& folder, const disc::DiscChoice& choice) {
  Program program(folder);
  const disc::SyntheticDisc d = disc::FrontEndDisc(choice);
  const disc::DiscNames& n = d.names;
  program.Boot(d);

  // Start-up: the initialisers, the title's main function and its devices.
  EXPECT_TRUE(WaitFor([&] { return program.Log().find("d3d: device 1280x720 created") != std::string::npos; }, 20s))
      << program.Log();
  const std::string log = program.Log();
  EXPECT_NE(log.find("boot: static initialisation done; TitleMain at 0002148C"), std::string::npos);
  EXPECT_GT(script::ScriptCommandCount.Get(), 100u) << "the script command registrations ran";

  // The session loop runs frames and the front end opens its menu.
  ASSERT_TRUE(WaitFor([] { return frontend::FrontEndMode.Get() == 0 && SelectedEntry() == 0; }, 30s))
      << program.Log();
  for (const std::string& pack : {n.fontPack, n.commonPack, n.soundsPack, n.hudPack, n.panelPack, n.systemPack,
                                  n.sessionPacks[0], n.sessionPacks[6]})
    EXPECT_TRUE(PackLoaded(pack)) << pack;
  EXPECT_FALSE(PackLoaded(n.bootPack)) << "the start-up picture's pack goes once it is drawn";
  // The start-up packs' text table, sound and the level's script reached their loaders: the
  // items' kinds by the disc's extensions, the sample under the disc's ending.
  EXPECT_TRUE(TextFileLoaded(n.menuTextFile));
  EXPECT_TRUE(SampleRegistered(n.menuSound.substr(0, n.menuSound.size() - 4) + n.sampleExtension));
  EXPECT_TRUE(ScriptRunnable(memory::ReadGuestCString(core::kLevelScriptName, 64)));
  EXPECT_EQ(frontend::FrontEndLevelList.Get(), frontend::FrontEndOpenLevels.Get());
  const frontend::SwfLevel& level = memory::Ref<frontend::SwfLevel>(memory::Load32(frontend::FrontEndOpenLevels.Get()));
  EXPECT_STREQ(level.fileName, n.mainMenuMovie.c_str());
  // The program found its names and values where the disc has them: through the compiled code
  // that hands them on, the few no locator reaches from the table.
  EXPECT_EQ(memory::ReadGuestCString(frontend::kFrontEndStartupItems, 32), n.startupPack);
  EXPECT_EQ(memory::ReadGuestCString(mainloop::kSessionStartDestination, 32), n.frontEndLevel);
  EXPECT_EQ(memory::Load16(platform::kVertexProgramImages.kAddress + 4 + 2), 4u) << "program 2, second in the block";
  // The command prefix, which the disc's table does not give, from the texts its menu traces: the
  // five commands, not the debug prints, which the start-up movie's two gave until the menu was read.
  EXPECT_EQ(d.gameData.count("kSwfCommandPrefix"), 0u);
  EXPECT_NE(n.commandPrefix, std::string(Declared("kSwfCommandPrefix").initial.begin(),
                                         Declared("kSwfCommandPrefix").initial.begin() + 3));
  EXPECT_EQ(memory::ReadGuestCString(frontend::kSwfCommandPrefix, 16), n.commandPrefix);
  const size_t early = program.Log().find("front end: the command prefix \"dbg\" is taken provisionally from the texts the "
                                          "movies push for their Trace actions: 2 of the 2 that could be commands begin "
                                          "with it");
  const size_t taken = program.Log().find("front end: the command prefix \"" + n.commandPrefix + "\" is taken from the "
                                          "texts the movies push for their Trace actions: 5 of the 5 that are commands "
                                          "the dispatcher answers begin with it and a separator; it replaces \"dbg\"");
  EXPECT_NE(early, std::string::npos) << program.Log();
  EXPECT_NE(taken, std::string::npos) << program.Log();
  EXPECT_LT(early, taken);
  EXPECT_EQ(program.Log().find("nothing answers"), std::string::npos) << program.Log();
  ExpectTheDiscsOwnValues(d);
  const int32_t frames = state::FrameCounter.Get();
  EXPECT_TRUE(WaitFor([&] { return state::FrameCounter.Get() >= frames + 30; }, 5s)) << "frames are presented";

  // The opened front end waits for a player: start takes the pad, then down and up move the
  // selection between the two entries.
  EXPECT_EQ(frontend::FrontEndActivePort.Get(), -1);
  program.Press(input::SdlButton::Start);
  EXPECT_EQ(frontend::FrontEndActivePort.Get(), 0);
  EXPECT_EQ(SelectedEntry(), 0);
  program.Press(input::SdlButton::DpadDown);
  EXPECT_EQ(SelectedEntry(), 1);
  program.Press(input::SdlButton::DpadDown);
  EXPECT_EQ(SelectedEntry(), 1) << "the second entry is the last";
  program.Press(input::SdlButton::DpadUp);
  EXPECT_EQ(SelectedEntry(), 0);
  EXPECT_EQ(program.Log().find("guest trap"), std::string::npos) << program.Log();
  EXPECT_EQ(program.Log().find(" holds no "), std::string::npos) << program.Log();
  EXPECT_EQ(program.Log().find("breaks a rule of the title's code"), std::string::npos) << program.Log();
  // The disc gives every value the start needs that a locator reaches, and the table every value
  // only it can give; one no locator reaches is named with the routine that reads it and why.
  EXPECT_EQ(program.Log().find("only the game-data table can give it"), std::string::npos) << program.Log();
  std::istringstream logLines(program.Log());
  size_t unreached = 0;
  for (std::string line; std::getline(logLines, line);) {
    if (line.find("; without it, ") == std::string::npos) continue;
    EXPECT_NE(line.find("): no locator reaches it in "), std::string::npos) << line;
    ++unreached;
  }
  size_t neededUnreached = 0;
  for (const guest::NeededDeclaration& n : guest::NeededDeclarations())
    for (const guest::UnreachedDeclaration& u : guest::UnreachedDeclarations()) neededUnreached += u.address == n.address;
  EXPECT_EQ(unreached, neededUnreached) << program.Log();
  program.ExpectNoTraps();
}

// The disc's HUD element tables as a real disc's hold them: each kind's own operations at their
// entries, and in every other common slot the same routine as the base's table (the message
// box's text setter was a zero, which stopped the first level's first message).
// A disc is written at every build of its code; at the builds that carry stack cookies the C
// runtime's check lies once in the disc's code, the check each routine with a cookie calls, and the
// cookie it compares is the one word every such routine reads.
TEST(WholeProgram, TheDiscIsWrittenAtEveryBuildOfItsCodeWithOneStackCookie) {
  for (const disc::GuestBuild& build : disc::kGuestBuilds) {
    SCOPED_TRACE(disc::BuildName(build));
    const disc::SyntheticDisc d = disc::FrontEndDisc({125, build});
    if (!disc::CarriesStackCookies(build)) continue;
    constexpr uint32_t kBegin = disc::ImageBuilder::kCodeBegin;
    const std::vector<uint8_t> code = d.image.Read(kBegin, disc::ImageBuilder::kCodeEnd - kBegin);
    auto word = [&](size_t at) {
      uint32_t v;
      std::memcpy(&v, code.data() + at, 4);
      return v;
    };
    std::vector<size_t> checks;  // cmp ecx, [cookie]; jne; ret
    for (size_t at = 0; at + 10 < code.size(); ++at)
      if (code[at] == 0x3B && code[at + 1] == 0x0D && code[at + 6] == 0x75 && code[at + 7] == 0x01 && code[at + 8] == 0xC3)
        checks.push_back(at);
    ASSERT_EQ(checks.size(), 1u);
    const size_t check = checks[0];
    const uint32_t cookie = word(check + 2);
    EXPECT_GE(cookie, disc::ImageBuilder::kConstantsEnd) << "a word of the data";
    size_t calls = 0, reads = 0;
    for (size_t at = 0; at + 5 < code.size(); ++at) {
      calls += code[at] == 0xE8 && uint32_t(at + 5 + word(at + 1)) == check;
      reads += word(at) == cookie;
    }
    std::printf("%s: %zu calls of the check, %zu reads of the cookie\n", disc::BuildName(build).c_str(), calls, reads);
    EXPECT_GT(calls, 20u);
    EXPECT_GT(reads, calls) << "a routine checks a cookie it did not read";
  }
}

TEST(WholeProgram, TheDiscsHudKindsHoldTheBasesRoutinesInTheCommonSlots) {
  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  constexpr uint32_t kBase = 0x1B95BC;
  struct Kind {
    uint32_t table;
    std::map<uint32_t, uint32_t> own;  // slot, entry
  };
  const Kind kinds[] = {
      {0x1B98AC, {{1, 0x4E30E}, {6, 0x4D9AF}, {9, 0x50154}, {10, 0x4E540}, {19, 0x4E307}, {20, 0x4E314}}},
      {0x1B983C, {{1, 0x4E279}, {9, 0x500BF}, {10, 0x4FC6C}, {19, 0x4E27F}, {21, 0x4E286}}},
      {0x1B963C, {{0, 0x4E1FF}, {1, 0x4DD27}, {6, 0x4D645}, {9, 0x4FA78}, {10, 0x4F4A3}}},
      {0x1B97EC, {{0, 0x4F487}, {1, 0x4DEC5}, {9, 0x4E15E}, {10, 0x4DEE9}}},
      {0x1B990C, {{1, 0x4ECDA}, {9, 0x4ECFD}, {10, 0x501E4}}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.table);
    for (uint32_t slot = 0; slot <= 17; ++slot) {
      if (slot == 12) continue;  // no caller reaches it
      const uint32_t held = d.image.ReadU32(k.table + 4 * slot);
      EXPECT_NE(held, 0u) << slot;
      if (auto own = k.own.find(slot); own != k.own.end())
        EXPECT_EQ(held, own->second) << slot;
      else
        EXPECT_EQ(held, d.image.ReadU32(kBase + 4 * slot)) << slot;
    }
    for (const auto& [slot, entry] : k.own)
      if (slot > 17) EXPECT_EQ(d.image.ReadU32(k.table + 4 * slot), entry) << slot;
  }
}

TEST(WholeProgram, BootsToTheMenuAndThePadMovesItsSelection) {
  RunFolder folder("hvn-whole-menu");
  ASSERT_FALSE(folder.path().empty());
  const disc::DiscChoice choice = disc::DiscChoiceFromEnvironment();
  EXPECT_EXIT(RunChild([&] { BootsToTheMenuAndThePadMovesItsSelection(folder.path(), choice); }), ::testing::ExitedWithCode(0),
              "")
      << disc::DescribeChoice(choice);
}

std::string LevelName(uint32_t at) { return memory::ReadGuestCString(at, state::kLevelNameBytes); }

// The heroes' animation tables, and the level-restart sequence's frame callback.
constexpr uint32_t kHeroAnimationTables = 0x1E35B8, kRestartSequence = 0x45E98;
constexpr uint32_t kHeroPacksLoaded = 0x2C2F70;
using new_game::kHeroHeading, new_game::kHeroPosition, new_game::kHeroState, new_game::kHeroSpeed, new_game::kHeroTable,
    new_game::kStartPositions;
// The hero's render part, and the registers the level's and the models' programs read their rows
// from (register 0 of the title's numbering is 96 of the device's).
constexpr uint32_t kHeroRenderPart = 616, kLevelOriginRegister = 96, kFirstBoneRegister = 10;
// The shadow pass's light matrix (-95..-92) and its scale (-91); the composite quad's rows are at
// the register the disc's code hands on.
constexpr uint32_t kShadowRowsRegister = 1;

struct HeroPoint {
  float x, y, z;
};
HeroPoint HeroAt(uint32_t hero) {
  return {memory::LoadF32(hero + kHeroPosition), memory::LoadF32(hero + kHeroPosition + 4),
          memory::LoadF32(hero + kHeroPosition + 8)};
}

// The words of one of the title's vertex programs, as its record names them.
std::vector<uint32_t> VertexProgramWords(int32_t n) {
  const uint32_t image = platform::TheVertexPrograms.Get()[size_t(n)].program;
  std::vector<uint32_t> words(4 * size_t(memory::Load16(image + 2)));
  for (size_t i = 0; i < words.size(); ++i) words[i] = memory::Load32(image + 4 + 4 * uint32_t(i));
  return words;
}

// The definition record the title's pixel-shader table gives for a shader state.
std::vector<uint8_t> PixelShaderDefinition(uint32_t state) {
  std::vector<uint8_t> d(gpu::kPixelShaderDefinitionSize);
  memory::CopyFromGuest(d.data(), memory::Load32(platform::kPixelShaderTable + 4 * state), uint32_t(d.size()));
  return d;
}

const recorded::Draw* DrawWith(const std::vector<recorded::Draw>& frame, const std::vector<uint32_t>& program) {
  const recorded::Draw* found = nullptr;
  for (const recorded::Draw& d : frame)
    if (d.program == program) {
      EXPECT_EQ(found, nullptr) << "one draw with that program";
      found = &d;
    }
  return found;
}

std::array<std::array<float, 4>, 4> ConstantRows(const recorded::Draw& d, uint32_t first) {
  std::array<std::array<float, 4>, 4> rows;
  for (uint32_t i = 0; i < 4; ++i) rows[i] = d.constants[first + i];
  return rows;
}

int16_t VertexShort(const recorded::Draw& d, uint32_t vertex, uint32_t at) {
  int16_t v;
  std::memcpy(&v, d.vertices.data() + d.stride * vertex + at, 2);
  return v;
}

// The hero's model as drawn, corner by corner: each of its vertices through the bone slot's rows
// lies in front of the eye, on the display, where the view's matrix puts that vertex as the hero's
// drawing places the model (turned by the heading and a quarter turn, scaled by the hero's
// scale, at its place); together they span the arrow, not a point.
void ExpectTheArrowWhereTheViewPutsIt(const recorded::Draw& h, uint32_t hero,
                                      const std::array<std::array<float, 4>, 4>& viewRows, double hw, double hh) {
  using view_projection::Project;
  const auto rows = ConstantRows(h, kFirstBoneRegister);
  const HeroPoint at = HeroAt(hero);
  const double turn = (int32_t(memory::Load16(hero + kHeroHeading)) + 0x4000) * (2 * 3.14159265358979323846 / 65536);
  const double k = memory::Ref<core::GameObject>(hero).scaleDefault, cs = std::cos(turn), sn = std::sin(turn);
  const uint32_t corners = uint32_t(h.vertices.size() / h.stride);
  ASSERT_EQ(corners, 3u) << "the arrow's three corners";
  std::vector<view_projection::ScreenPoint> drawn;
  for (uint32_t v = 0; v < corners; ++v) {
    SCOPED_TRACE(v);
    const double x = VertexShort(h, v, 0), y = VertexShort(h, v, 2), z = VertexShort(h, v, 4);
    const view_projection::ScreenPoint p = Project(rows, x, y, z, hw, hh);
    EXPECT_GT(p.w, 0.0) << "in front of the eye";
    EXPECT_GT(p.x, 0.0);
    EXPECT_LT(p.x, 2 * hw);
    EXPECT_GT(p.y, 0.0);
    EXPECT_LT(p.y, 2 * hh);
    const view_projection::ScreenPoint q =
        Project(viewRows, at.x + k * (cs * x - sn * y), at.y + k * (sn * x + cs * y), at.z + k * z, hw, hh);
    EXPECT_NEAR(p.x, q.x, 2.0);
    EXPECT_NEAR(p.y, q.y, 2.0);
    drawn.push_back(p);
  }
  double span = 0;
  for (const auto& a : drawn)
    for (const auto& b : drawn) span = std::max(span, std::hypot(a.x - b.x, a.y - b.y));
  EXPECT_GT(span, 20.0) << "the arrow's extent in pixels";
}

// A frame the title presents in gameplay draws the level's mesh with vertex program 3 and the
// texture decoded from its streamed cell, and the hero's model with vertex program 0 and its
// own texture, each where its constants put it: the mesh's corners around the display's middle
// in the view's order (far above near, left left of right), the hero at its place in the middle
// of the mesh.
void ExpectTheLevelAndTheHeroDrawn(Program& program, uint32_t hero) {
  const uint32_t seen = program.frames->Presented();
  std::optional<std::vector<recorded::Draw>> frame;
  ASSERT_TRUE(WaitFor([&] { return (frame = program.frames->LastAfter(seen + 1)).has_value(); }, 10s));
  const uint32_t level = scene::CurrentLevelGeometry.Get();
  ASSERT_NE(level, 0u);
  ASSERT_EQ(scene::Level(level).meshCount, 1);
  const scene::MeshRecord& mesh = scene::Mesh(scene::MeshAt(level, 0));
  const int8_t slot = scene::ItemSlot(mesh.itemId);
  ASSERT_GE(slot, 0) << "the mesh's texture cell is streamed in";
  const uint32_t record = scene::SlotBlock(slot) + mesh.word32;

  const recorded::Draw* levelDraw = DrawWith(*frame, VertexProgramWords(3));
  ASSERT_NE(levelDraw, nullptr) << "the level's mesh is drawn";
  const recorded::Draw& l = *levelDraw;
  EXPECT_EQ(l.primitive, 6u) << "a strip";
  EXPECT_EQ(l.indexCount, 4u);
  EXPECT_EQ(l.texture, memory::Load32(record + 12)) << "the texture decoded for the mesh's record";
  ASSERT_TRUE(l.textureDesc);
  EXPECT_EQ(l.textureDesc->width, 32u);
  EXPECT_EQ(l.textureDesc->height, 32u);
  EXPECT_EQ(l.textureDesc->format, 11u) << "P8";
  ASSERT_GE(l.palette.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(l.palette[k], disc::kLevelTextureColours[k]) << k;
  EXPECT_EQ(l.pixelShader, PixelShaderDefinition(0)) << "the plain meshes' shader state";
  ASSERT_EQ(l.stride, disc::kLevelVertexBytes);
  ASSERT_EQ(l.vertices.size(), 4 * size_t(disc::kLevelVertexBytes));

  const recorded::Draw* heroDraw = DrawWith(*frame, VertexProgramWords(0));
  ASSERT_NE(heroDraw, nullptr) << "the hero's model is drawn";
  const recorded::Draw& h = *heroDraw;
  const uint32_t heroTexture = memory::Ref<members::MemberA>(hero + kHeroRenderPart).word20;
  EXPECT_EQ(h.primitive, 6u);
  EXPECT_EQ(h.indexCount, 3u);
  EXPECT_EQ(h.texture, memory::Load32(heroTexture + 8)) << "the texture its record was prepared with";
  ASSERT_TRUE(h.textureDesc);
  EXPECT_EQ(h.textureDesc->format, 11u);
  ASSERT_FALSE(h.palette.empty());
  EXPECT_EQ(h.palette[0], disc::kHeroColour);
  EXPECT_EQ(h.pixelShader, PixelShaderDefinition(1)) << "the models' shader state";
  ASSERT_EQ(h.stride, disc::kModelVertexBytes);

  // Where the programs put them: the mesh's corners (its vertices moved to its origin, register
  // 0, through registers 1..4), the hero's model through its bone slot's registers -86..-83.
  using view_projection::Project;
  const double hw = l.constants[0][0], hh = l.constants[0][1];  // the display's half size
  EXPECT_GT(hw, 0.0);
  EXPECT_GT(hh, 0.0);
  std::array<view_projection::ScreenPoint, 4> corner;
  for (uint32_t k = 0; k < 4; ++k) {
    const std::array<float, 4>& o = l.constants[kLevelOriginRegister];
    corner[k] = Project(ConstantRows(l, kLevelOriginRegister + 1), VertexShort(l, k, 0) + o[0], VertexShort(l, k, 2) + o[1],
                        VertexShort(l, k, 4) + o[2], hw, hh);
    EXPECT_GT(corner[k].w, 0.0) << k;
    EXPECT_GT(corner[k].x, 0.0) << k;
    EXPECT_LT(corner[k].x, 2 * hw) << k;
    EXPECT_GT(corner[k].y, 0.0) << k;
    EXPECT_LT(corner[k].y, 2 * hh) << k;
  }
  EXPECT_LT(corner[0].y, corner[2].y) << "the far edge above the near one";
  EXPECT_LT(corner[1].y, corner[3].y);
  EXPECT_LT(corner[0].x, corner[1].x) << "left of right";
  EXPECT_LT(corner[2].x, corner[3].x);
  const view_projection::ScreenPoint place = Project(ConstantRows(h, kFirstBoneRegister), 0, 0, 0, hw, hh);
  EXPECT_NEAR(place.x, hw, hw / 10) << "the view looks at the hero";
  EXPECT_NEAR(place.y, hh, hh / 10);
  EXPECT_GT(place.y, corner[0].y);
  EXPECT_LT(place.y, corner[2].y);
  EXPECT_GT(place.x, std::min(corner[0].x, corner[2].x));
  EXPECT_LT(place.x, std::max(corner[1].x, corner[3].x));
  // The same place by the view's own matrix: the model stands at the hero's position.
  const auto viewRows = view_projection::Rows(&memory::Ref<float>(scene::kViewProjMatrix));
  const view_projection::ScreenPoint byView = Project(viewRows, HeroAt(hero).x, HeroAt(hero).y, HeroAt(hero).z, hw, hh);
  EXPECT_GT(place.w, 0.0) << "in front of the eye";
  EXPECT_NEAR(place.x, byView.x, 2.0);
  EXPECT_NEAR(place.y, byView.y, 2.0);
  ExpectTheArrowWhereTheViewPutsIt(h, hero, viewRows, hw, hh);
}

// What the follow camera keeps, read from the view's record and the scene's words: its look
// point, distance, heading and pitch, the blended height it lifts the focus by, the eye it placed
// and its viewing direction (the view matrix's third column), with the hero's place. The title's
// thread moves them every step (the look point first, the eye a little later), so they are read
// again, a few milliseconds apart, until three reads agree.
struct FollowView {
  math::Vec3f look, eye, ahead;
  float distance, lift;
  int16_t yaw, pitch;
  HeroPoint hero;
};
FollowView ReadFollowViewOnce(uint32_t hero) {
  const camera::ViewState& v = memory::Ref<camera::ViewState>(memory::Load32(new_game::kViewObject));
  const uint32_t m = core::kSceneViewMatrix;
  return {v.look,
          memory::Ref<math::Vec3f>(core::kCameraPosition),
          {memory::LoadF32(m + 8), memory::LoadF32(m + 20), memory::LoadF32(m + 32)},
          v.distance,
          v.blendedHeight,
          v.yaw,
          v.pitch,
          HeroAt(hero)};
}
FollowView ReadFollowView(uint32_t hero) {
  FollowView a = ReadFollowViewOnce(hero);
  for (int tries = 0, same = 0; tries < 1000 && same < 2; ++tries) {
    std::this_thread::sleep_for(3ms);
    const FollowView b = ReadFollowViewOnce(hero);
    same = std::memcmp(&a, &b, sizeof a) == 0 ? same + 1 : 0;
    a = b;
  }
  return a;
}

// The eye stands behind the look point at the view's distance along the viewing direction.
void ExpectTheEyeBehindTheLookPoint(const FollowView& v) {
  EXPECT_NEAR(v.eye.x, v.look.x - v.ahead.x * v.distance, 0.01);
  EXPECT_NEAR(v.eye.y, v.look.y - v.ahead.y * v.distance, 0.01);
  EXPECT_NEAR(v.eye.z, v.look.z - v.ahead.z * v.distance, 0.01);
  EXPECT_GT(v.distance, 0.0f);
}

// The look point has come to rest on the focus, the hero's place lifted by the blended height.
void ExpectTheLookPointOnTheHero(const FollowView& v) {
  EXPECT_NEAR(v.look.x, v.hero.x, 0.5);
  EXPECT_NEAR(v.look.y, v.hero.y, 0.5);
  EXPECT_NEAR(v.look.z, v.hero.z + v.lift, 0.5);
}

// Where the last frame drawn after `after` presented frames shows the hero's place: the model's
// origin through its bone slot's rows, with the display's half size its program reads.
std::optional<view_projection::ScreenPoint> DrawnHeroPlace(Program& program, uint32_t after, double* hw, double* hh) {
  std::optional<std::vector<recorded::Draw>> frame;
  if (!WaitFor([&] { return (frame = program.frames->LastAfter(after)).has_value(); }, 10s)) return std::nullopt;
  const recorded::Draw* model = DrawWith(*frame, VertexProgramWords(0));
  if (!model) return std::nullopt;
  *hw = model->constants[0][0], *hh = model->constants[0][1];
  return view_projection::Project(ConstantRows(*model, kFirstBoneRegister), 0, 0, 0, *hw, *hh);
}

// The view the last frame drawn after `after` presented frames draws the level with: the level
// mesh's rows, which take a point of the world to the screen, and the display's half size.
struct DrawnView {
  std::array<std::array<float, 4>, 4> rows;
  double hw = 0, hh = 0;
  view_projection::ScreenPoint At(const HeroPoint& p) const { return view_projection::Project(rows, p.x, p.y, p.z, hw, hh); }
};
std::optional<DrawnView> LevelView(Program& program, uint32_t after) {
  std::optional<std::vector<recorded::Draw>> frame;
  if (!WaitFor([&] { return (frame = program.frames->LastAfter(after)).has_value(); }, 10s)) return std::nullopt;
  const recorded::Draw* level = DrawWith(*frame, VertexProgramWords(3));
  if (!level) return std::nullopt;
  return DrawnView{ConstantRows(*level, kLevelOriginRegister + 1), level->constants[0][0], level->constants[0][1]};
}

// From where it stands at the start, the stick pushed right by thirty of the run command's presses
// (as scripts/test.sh's run pushes it): the hero runs on to the wall round the square, which holds
// it no nearer to a raised sample than its radius less a quarter, on the floor.
void ExpectTheRunCommandToRunTheHeroToTheWall(Program& program, uint32_t hero) {
  const HeroPoint start = HeroAt(hero);
  for (int press = 0; press < 30; ++press) {
    program.Pulse(input::SdlAxis::LeftX, 32767);
    EXPECT_GE(disc::DistanceToTheWall(HeroAt(hero).x, HeroAt(hero).y), disc::kHeroRadius - 0.25)
        << "press " << press << " at " << HeroAt(hero).x << "," << HeroAt(hero).y;
  }
  new_game::WaitFrames(10);
  const HeroPoint at = HeroAt(hero);
  const double touch = disc::DistanceToTheWall(at.x, at.y);
  std::printf("pushed from its start, the hero rests against the wall at %.3f,%.3f, %.4f from its nearest raised sample\n",
              at.x, at.y, touch);
  EXPECT_GT(at.x - start.x, disc::kLevelMeshHalf / 4) << "it ran on to the wall";
  EXPECT_GE(touch, disc::kHeroRadius - 0.25) << "against the wall, not in it";
  EXPECT_LT(touch, disc::kHeroRadius + 1.0) << "at " << at.x << "," << at.y;
  EXPECT_EQ(at.z, 0.0f) << "on the floor";
}

// The hero's run from one place to another is the way it faces, and so is its step's velocity.
void ExpectItRunsTheWayItFaces(uint32_t hero, const HeroPoint& from, const HeroPoint& to) {
  const uint32_t heading = memory::Load16(hero + kHeroHeading);
  const float vx = memory::LoadF32(hero + new_game::kHeroStepVelocity);
  const float vy = memory::LoadF32(hero + new_game::kHeroStepVelocity + 4);
  EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 2.0) << "it ran";
  EXPECT_GT(new_game::FacingCosine(heading, to.x - from.x, to.y - from.y), 0.99)
      << "heading " << int16_t(heading) << ", from " << from.x << "," << from.y << " to " << to.x << "," << to.y;
  EXPECT_GT(new_game::FacingCosine(heading, vx, vy), 0.99) << "heading " << int16_t(heading) << ", step " << vx << "," << vy;
}

// Pushed left by 45 of the run command's presses from where the last run left it, near the
// right wall, the hero turns round and runs back across the square to the left wall, and the
// follow camera goes with it: its look point moves a share of the way to the hero each step, so
// that it trails the running hero by a few of its steps and comes to rest on it once the hero
// stops; its eye stays behind the look point at the view's distance; it keeps its heading and
// pitch (the right stick is left alone). Every frame drawn on the way shows the hero in front of
// the eye and on the display, and once the view has caught up, in the display's middle. The wall
// round the square holds the hero: the sweep of each step stops it where its circle meets the
// wall's first samples, so that it stands there, on the floor and in its default state, press
// after press, and never comes nearer to a wall sample than its radius less a quarter.
void ExpectTheViewToFollowTheHero(Program& program, uint32_t hero) {
  new_game::WaitFrames(30);  // the hero stops where the last push left it, and the view catches up
  const FollowView before = ReadFollowView(hero);
  ExpectTheLookPointOnTheHero(before);
  ExpectTheEyeBehindTheLookPoint(before);

  HeroPoint late{};
  for (int press = 0; press < 45; ++press) {
    SCOPED_TRACE(press);
    program.Pulse(input::SdlAxis::LeftX, -32768);
    EXPECT_GE(disc::DistanceToTheWall(HeroAt(hero).x, HeroAt(hero).y), disc::kHeroRadius - 0.25)
        << HeroAt(hero).x << "," << HeroAt(hero).y;
    if (press == 40) late = HeroAt(hero);
    double hw = 0, hh = 0;
    const std::optional<view_projection::ScreenPoint> p = DrawnHeroPlace(program, program.frames->Presented() + 1, &hw, &hh);
    ASSERT_TRUE(p) << "the hero is drawn";
    EXPECT_GT(p->w, 0.0) << "in front of the eye";
    EXPECT_GT(p->x, 0.0);
    EXPECT_LT(p->x, 2 * hw);
    EXPECT_GT(p->y, 0.0);
    EXPECT_LT(p->y, 2 * hh);
  }
  const FollowView pushed = ReadFollowView(hero);
  const double ran = pushed.hero.x - before.hero.x;
  EXPECT_LT(ran, -disc::kLevelMeshHalf) << "the hero ran back across the square";
  const double touch = disc::DistanceToTheWall(pushed.hero.x, pushed.hero.y);
  std::printf("pushed again, the hero rests against the wall at %.3f,%.3f, %.4f from its nearest raised sample\n",
              pushed.hero.x, pushed.hero.y, touch);
  EXPECT_GE(touch, disc::kHeroRadius - 0.25) << "against the wall, not in it";
  EXPECT_LT(touch, disc::kHeroRadius + 1.0) << "at " << pushed.hero.x << "," << pushed.hero.y;
  EXPECT_NEAR(pushed.hero.x, late.x, 1.0) << "it stands there";
  EXPECT_EQ(pushed.hero.z, 0.0f) << "on the floor";
  EXPECT_EQ(int32_t(memory::Load32(hero + kHeroState)), 0);
  EXPECT_NEAR(pushed.eye.x - before.eye.x, ran, 16.0) << "the view moved with it";
  EXPECT_NEAR(pushed.eye.y - before.eye.y, pushed.hero.y - before.hero.y, 16.0);
  EXPECT_NEAR(pushed.look.x, pushed.hero.x, 16.0) << "a few of its steps behind";
  ExpectTheEyeBehindTheLookPoint(pushed);
  EXPECT_EQ(pushed.yaw, before.yaw);
  EXPECT_EQ(pushed.pitch, before.pitch);

  new_game::WaitFrames(40);
  const FollowView rested = ReadFollowView(hero);
  ExpectTheLookPointOnTheHero(rested);
  ExpectTheEyeBehindTheLookPoint(rested);
  double hw = 0, hh = 0;
  const std::optional<view_projection::ScreenPoint> p = DrawnHeroPlace(program, program.frames->Presented() + 1, &hw, &hh);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, hw, hw / 50) << "the view looks at the hero";
  EXPECT_NEAR(p->y, hh, hh / 50);
}

// The hero standing on the floor, its drawing lays its shadow before its model: the model
// shadows draw its section's points into the shadow texture through the light matrix the shadow
// pass builds for the one light entry with strength (the fourth), and lay that entry's band of the
// texture on the floor round the hero's place, subtracted from the frame. The points carry the
// bone slot's rows the pass uploads, the product of the bone's matrix and the model's combined
// matrix, as the model's own draw has them while nothing moves.
void ExpectTheHerosShadowDrawn(Program& program, uint32_t hero) {
  // A frame drawn while nothing moves: the model's bone rows those of the frame before (the view
  // eases by steps, and a loaded machine may still be drawing its last ones).
  std::optional<std::vector<recorded::Draw>> frame;
  std::array<std::array<float, 4>, 4> lastRows{};
  for (int tries = 0; tries < 120; ++tries) {
    const uint32_t seen = program.frames->Presented();
    ASSERT_TRUE(WaitFor([&] { return (frame = program.frames->LastAfter(seen + 1)).has_value(); }, 10s));
    const recorded::Draw* drawn = DrawWith(*frame, VertexProgramWords(0));
    ASSERT_NE(drawn, nullptr);
    std::array<std::array<float, 4>, 4> rows;
    for (int r = 0; r < 4; ++r) rows[r] = drawn->constants[kFirstBoneRegister + r];
    if (tries > 0 && rows == lastRows) break;
    lastRows = rows;
  }
  const recorded::Draw* points = DrawWith(*frame, VertexProgramWords(4));
  const recorded::Draw* quad = DrawWith(*frame, VertexProgramWords(5));
  const recorded::Draw* model = DrawWith(*frame, VertexProgramWords(0));
  const recorded::Draw* level = DrawWith(*frame, VertexProgramWords(3));
  ASSERT_NE(points, nullptr) << "the shadow's points are drawn";
  ASSERT_NE(quad, nullptr) << "the shadow is laid on the floor";
  ASSERT_NE(model, nullptr);
  ASSERT_NE(level, nullptr);
  EXPECT_LT(points, quad);
  EXPECT_LT(quad, model) << "the shadow before the model";
  EXPECT_LT(level, quad) << "over the floor";

  // The points: the section's, into the shadow texture's surface.
  const uint32_t record = memory::Ref<members::MemberA>(hero + kHeroRenderPart).model;
  const core::ModelSection& section = memory::Ref<core::ModelSection>(core::SectionHeader(record));
  EXPECT_EQ(points->primitive, 1u) << "points";
  EXPECT_EQ(points->vertexCount, uint32_t(section.part1 + section.part2));
  EXPECT_EQ(points->stride, 10u);
  EXPECT_EQ(points->target, core::ShadowSurface.Get());
  ASSERT_EQ(points->vertices.size(), 10 * size_t(section.part1));
  EXPECT_EQ(std::memcmp(points->vertices.data(), &memory::Ref<uint8_t>(core::SectionPointAddress(record, 0)),
                        points->vertices.size()),
            0);
  // The light matrix (registers -95..-92): the model's rows turned by the hero's heading and a
  // quarter turn and scaled by its scale, their three axes scaled by the shadow's inverse scale and
  // the axis factor; the fourth entry's band in its last row.
  const double turn = (int32_t(memory::Load16(hero + kHeroHeading)) + 0x4000) * (2 * 3.14159265358979323846 / 65536);
  const double k = memory::Ref<core::GameObject>(hero).scaleDefault;
  const double axes = double(core::ShadowScaleInverse.Get()) * core::kShadowAxisScale();
  const double rows[4][4] = {{std::cos(turn) * k * axes, std::sin(turn) * k * axes, 0, 0},
                             {-std::sin(turn) * k * axes, std::cos(turn) * k * axes, 0, 0},
                             {0, 0, 0, 0},
                             {core::kShadowBandBase() + 3 * core::kShadowBandStep(), core::kShadowBandBase(),
                              core::kShadowBandDepth(), 1.0}};
  for (int r : {0, 1, 3})
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(points->constants[kShadowRowsRegister + r][c], rows[r][c], 1e-4) << r << c;
  for (int c : {2, 3}) EXPECT_EQ(points->constants[kShadowRowsRegister + 2][c], 0.0f);
  EXPECT_FLOAT_EQ(points->constants[kShadowRowsRegister + 4][0], 1.0f / core::ShadowScale.Get() * core::kShadowProjection());
  // Two routines of the game build the product, each in float steps: where the translation's terms
  // cancel (the hero's place carried through the view's large entries), their roundings differ by
  // float steps of the terms, which stand up to 256 times the column's largest entry.
  for (int c = 0; c < 4; ++c) {
    float column = 0;
    for (int r = 0; r < 4; ++r) column = std::max(column, std::fabs(model->constants[kFirstBoneRegister + r][c]));
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(points->constants[kFirstBoneRegister + r][c], model->constants[kFirstBoneRegister + r][c],
                  1e-3 * (1 + std::fabs(model->constants[kFirstBoneRegister + r][c])) + std::ldexp(column, -16))
          << "bone rows " << r << c;
  }

  // The quad: the shadow texture's fourth band over a square of the shadow's size round the hero's
  // place on the floor, through the frame's target with the composite's shader, its rows at the
  // disc's register (not the program's stand-in).
  EXPECT_EQ(quad->primitive, 8u) << "a quad";
  ASSERT_EQ(quad->vertexCount, 4u);
  EXPECT_EQ(quad->texture, core::ShadowTexture.Get());
  EXPECT_EQ(quad->target, level->target);
  EXPECT_EQ(quad->pixelShader, PixelShaderDefinition(core::kShadowCompositeShaderMode()));
  const double hw = model->constants[0][0], hh = model->constants[0][1];
  const double size = core::ShadowSize.Get();
  const auto viewRows = view_projection::Rows(&memory::Ref<float>(scene::kViewProjMatrix));
  const HeroPoint at = HeroAt(hero);
  const double corners[4][4] = {{0.75, 0, -size, -size}, {1, 0, size, -size}, {1, 1, size, size}, {0.75, 1, -size, size}};
  for (uint32_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    float a[4][4];  // the immediate vertex's registers 0..3
    std::memcpy(a, quad->vertices.data() + quad->stride * v, sizeof a);
    EXPECT_FLOAT_EQ(a[1][0], float(corners[v][0]));
    EXPECT_FLOAT_EQ(a[1][1], float(corners[v][1]));
    EXPECT_FLOAT_EQ(a[0][0], float(corners[v][2]));
    EXPECT_FLOAT_EQ(a[0][1], float(corners[v][3]));
    EXPECT_FLOAT_EQ(a[0][2], 0.0f) << "the floor's height";
    const view_projection::ScreenPoint p =
        view_projection::Project(ConstantRows(*quad, uint32_t(core::kShadowQuadRegister() + 96)), a[0][0], a[0][1], a[0][2], hw, hh);
    const view_projection::ScreenPoint q = view_projection::Project(viewRows, at.x + a[0][0], at.y + a[0][1], at.z + a[0][2], hw, hh);
    EXPECT_NEAR(p.x, q.x, 2.0);
    EXPECT_NEAR(p.y, q.y, 2.0);
  }
}

// ---- The sound


// The data of the directory entry of a pack that has that name, or 0.
uint32_t DirectoryEntryData(uint32_t pack, const std::string& name) {
  for (uint32_t i = 0; pack != 0 && i < memory::Load16(pack); ++i)
    if (memory::ReadGuestCString(memory::Load32(pack + 4 + 12 * i), 64) == name)
      return memory::Load32(pack + 4 + 12 * i + 4);
  return 0;
}

// The header of the registered sample of that name, or 0.
uint32_t SampleHeaderNamed(const std::string& name) {
  for (uint32_t i = 0; i < audio::SampleCount.Get(); ++i) {
    const audio::SoundSample& s = memory::Ref<audio::SoundSample>(audio::kSoundSamples + 16 * i);
    if (memory::ReadGuestCString(s.name, 64) == name) return s.header;
  }
  return 0;
}

// In a one-player game the hero's update reads the d-pad as the player's choice of how the partner
// follows: left asks for mode 2, which the partner does not have yet, and the choice plays the
// selection sound of the HUD's pack where the listener is, at volume 1.0. The sound's event
// starts the sample at the event's gain: the level table's entry for twice the sum of the event's
// volume step and its category's offset. The sample's buffer slot gets that gain, times the volume
// setting and the sounds' scale, in hundredths of a decibel on the two front mix bins, and a
// pitch of 4096 steps an octave from 48000 Hz for the sample's own rate; the mixer plays every
// frame of the sample at that gain and the buffer's headroom.
void ExpectTheSelectionSoundPlayed(Program& program, const disc::SyntheticDisc& d) {
  const uint32_t sound = DirectoryEntryData(state::HudPicturePack.Get(), d.names.selectSound);
  ASSERT_NE(sound, 0u) << "the HUD's pack holds the sound";
  const uint32_t header = SampleHeaderNamed(d.names.selectSample);
  ASSERT_NE(header, 0u) << "its sample is registered";
  const uint32_t data = header + 48;
  EXPECT_EQ(memory::Load32(audio::kSampleData + 4 * memory::Load32(header)), data) << "and resident";
  EXPECT_EQ(memory::Load32(memory::Load32(sound + 52) + 4), header) << "the sound's table names it";
  auto voiceOf = [&]() -> int {
    for (uint32_t i = 0; i < audio::kVoiceCount; ++i)
      if (memory::Ref<audio::SoundVoice>(audio::kSoundVoices + 80 * i).soundPointer == sound) return int(i);
    return -1;
  };
  ASSERT_EQ(voiceOf(), -1) << "nothing played it yet";
  ASSERT_TRUE(g_sound.Voices().empty()) << "nor any sample";

  program.Press(input::SdlButton::DpadLeft);
  auto ended = [&] {
    for (const dsound::MixedVoice& v : g_sound.Voices())
      if (v.data == data && !v.playing) return true;
    return false;
  };
  ASSERT_TRUE(WaitFor(ended, 10s)) << "the sample plays out\n" << program.Log();

  // The voice: the sound at volume 1.0, heard where the listener is, freed once its one event has
  // fired.
  const int voice = voiceOf();
  ASSERT_GE(voice, 0);
  const audio::SoundVoice& v = memory::Ref<audio::SoundVoice>(audio::kSoundVoices + 80 * uint32_t(voice));
  EXPECT_EQ(v.volume, 1.0f);
  EXPECT_EQ(v.followsListener, 1);
  EXPECT_EQ(v.held, 0);
  EXPECT_EQ(v.trackCount, 0) << "its events ran out";
  // Its sample's slot, started by that voice at the event's gain.
  const double gain = std::pow(double(disc::kSoundLevelBase),
                               2 * (disc::kSelectSoundVolumeStep + disc::kSelectSoundCategoryOffset));
  int slot = -1;
  for (uint32_t s = 0; s < audio::kSoundBufferSlotCount; ++s) {
    const audio::SoundBufferSlot& b = memory::Ref<audio::SoundBufferSlot>(audio::kSoundBufferSlots + 12 * s);
    if (b.ownerVoice == voice && b.ownerSequence == int16_t(v.sequence) && (b.flags & audio::kSlotPlaying))
      slot = int(s);
  }
  ASSERT_GE(slot, 0) << "a slot the voice started";
  const audio::SoundBufferSlot& b = memory::Ref<audio::SoundBufferSlot>(audio::kSoundBufferSlots + 12 * uint32_t(slot));
  EXPECT_EQ(b.flags, audio::kSlotPlaying) << "a one-shot sample";
  EXPECT_NEAR(b.volume, gain, 1e-6);
  const uint32_t buffer = memory::Load32(audio::kSoundBuffers + 4 * uint32_t(slot));
  // The slot's level, and the mixer's gain of both front bins with the buffer's headroom of 2.
  EXPECT_EQ(audio::SoundVolumeSetting.Get(), disc::kOptionsDefaultVolume) << "the options' default";
  const double level =
      std::trunc(2000 * std::log10(gain * double(disc::kOptionsDefaultVolume) * double(audio::kSoundVolumeScale())));
  const float mixed = float(std::pow(10.0, (level - 2) / 2000));
  // Pitch 4096 x log2(24000 / 48000) = -4096: 24000 Hz, half a frame of the sample an output frame.
  const std::vector<dsound::MixedVoice> mixes = g_sound.Voices();
  ASSERT_FALSE(mixes.empty());
  EXPECT_EQ(mixes.front().from, 0.0) << "from its first frame";
  for (const dsound::MixedVoice& m : mixes) {
    EXPECT_EQ(m.object, buffer);
    EXPECT_EQ(m.data, data);
    EXPECT_EQ(m.step, 0.5);
    EXPECT_NEAR(m.gains[0], mixed, mixed * 1e-5);
    EXPECT_NEAR(m.gains[1], mixed, mixed * 1e-5);
    EXPECT_EQ(m.gains[2], 0.0f);
    EXPECT_EQ(m.gains[3], 0.0f);
  }
  // The output: every frame of the sample at that gain, each at two output frames, both sides
  // alike; its blocks' levels in order, and silence after.
  const std::vector<float> heard = g_sound.Heard();
  size_t start = heard.size() / 2, end = 0;
  for (size_t i = 0; i < heard.size() / 2; ++i)
    if (heard[2 * i] != 0.0f) start = std::min(start, i), end = i + 1;
  constexpr size_t kBlockOutput = 2 * disc::kSoundSampleBlockFrames;
  ASSERT_LT(start, end) << "nothing heard";
  EXPECT_EQ(end - start, kBlockOutput * disc::kSoundSampleBlocks) << "the heard frames";
  for (uint32_t k = 0; k < disc::kSoundSampleBlocks && start + kBlockOutput * (k + 1) <= heard.size() / 2; ++k) {
    SCOPED_TRACE(k);
    const double expected = disc::SoundSampleLevel(k) / 32768.0 * mixed;
    const size_t first = start + kBlockOutput * k;
    for (size_t i : {first, first + kBlockOutput / 2, first + kBlockOutput - 2}) {
      EXPECT_NEAR(heard[2 * i], expected, std::fabs(expected) * 1e-5) << i;
      EXPECT_EQ(heard[2 * i + 1], heard[2 * i]) << i;
    }
  }
  EXPECT_EQ(program.Log().find(" holds no "), std::string::npos) << program.Log();
}

void TheMenusFirstEntryStartsAGameWhoseHeroThePadMoves(const std::filesystem::path& folder, const disc::DiscChoice& choice) {
  Program program(folder);
  const disc::SyntheticDisc d = disc::FrontEndDisc(choice);
  program.WatchReads();
  program.Boot(d);
  ASSERT_TRUE(WaitFor([] { return frontend::FrontEndMode.Get() == 0 && SelectedEntry() == 0; }, 30s))
      << program.Log();
  EXPECT_EQ(LevelName(state::kCurrentLevelName), LevelName(mainloop::kSessionStartDestination));
  EXPECT_EQ(mainloop::SessionInGame.Get(), 1) << "the front end's session runs";
  EXPECT_EQ(hero::PlayerSlotOf(0).heroIndex, -1) << "no hero is chosen on the menu";

  // Start takes the pad; the select key on the second entry does nothing.
  program.Press(input::SdlButton::Start);
  ASSERT_EQ(frontend::FrontEndActivePort.Get(), 0);
  program.Press(input::SdlButton::DpadDown);
  program.Press(input::SdlButton::South);
  EXPECT_EQ(frontend::FrontEndMode.Get(), 0) << "the second entry starts nothing";
  EXPECT_EQ(g_traps.load(), 0);
  program.Press(input::SdlButton::DpadUp);

  // On the first entry it sets up one player and leaves the front end, whose session ends
  // with the game's first level requested; the level change makes it current and loads it.
  program.Press(input::SdlButton::South);
  const std::string gameLevel = LevelName(mainloop::kSessionEndDestination);
  ASSERT_TRUE(WaitFor([&] { return LevelName(state::kCurrentLevelName) == gameLevel; }, 30s))
      << LevelName(state::kCurrentLevelName) << "\n" << program.Log();
  EXPECT_EQ(state::PlayerCount.Get(), 1);
  EXPECT_EQ(frontend::GameSetupOption.Get(), 1);
  EXPECT_EQ(frontend::FrontEndMode.Get(), 255) << "the front end has closed";
  EXPECT_EQ(frontend::FrontEndLevelList.Get(), 0u);
  EXPECT_EQ(frontend::FrontEndOpenLevels.Get(), 0u) << "its opened list is gone";
  EXPECT_EQ(mainloop::SessionInGame.Get(), 0) << "the front end's session has ended";
  EXPECT_EQ(LevelName(state::kRequestedLevelName), "");

  // The load takes the level pack, the loading screen with its background, logo and flag, and
  // the pack every hero's load starts with; the player plays hero 0, whose animation table names
  // its model. The player records were reset to the health the image holds, so the level change
  // places hero 0: with a hero to come no restart is armed, and the load is a new game's, not a
  // saved game's.
  ASSERT_TRUE(WaitFor([] { return new_game::PlacedHero() != 0; }, 30s)) << program.Log();
  const uint32_t hero = new_game::PlacedHero();
  char levelPack[64];
  std::snprintf(levelPack, sizeof levelPack, d.names.levelPackFormat.c_str(), gameLevel.c_str());
  EXPECT_TRUE(PackLoaded(levelPack));
  ASSERT_NE(scene::CurrentLevelGeometry.Get(), 0u) << "the level's scene is taken";
  EXPECT_EQ(memory::Ref<scene::LevelGeometry>(scene::CurrentLevelGeometry.Get()).patchCount, 1) << "with its floor";
  EXPECT_TRUE(PackLoaded(d.names.heroesPack));
  EXPECT_EQ(hero::PlayerSlotOf(0).heroIndex, 0);
  EXPECT_EQ(memory::ReadGuestCString(memory::Load32(memory::Load32(kHeroAnimationTables)), 32), d.names.heroModels[0]);
  EXPECT_EQ(memory::Load32(kHeroPacksLoaded), 1u) << "the hero's packs are loaded";
  bool restartArmed = false;
  for (int32_t i = 0; i < state::FrameCallbackCount.Get() && i < state::kFrameCallbackCapacity; ++i)
    restartArmed |= memory::Ref<state::FrameCallback>(state::kFrameCallbackTable + 16u * uint32_t(i)).handler ==
                    kRestartSequence;
  EXPECT_FALSE(restartArmed) << "no restart: a hero is on its way";
  EXPECT_EQ(platform::TheSaveStatus().busy, 0) << "a new game, not a saved one";

  // The hero stands in the level: its own table, at the player's start position, in its
  // default state.
  EXPECT_EQ(memory::Load32(hero), kHeroTable);
  EXPECT_EQ(HeroAt(hero).x, memory::LoadF32(kStartPositions));
  EXPECT_EQ(HeroAt(hero).y, memory::LoadF32(kStartPositions + 4));
  EXPECT_EQ(int32_t(memory::Load32(hero + kHeroState)), 0);

  // The loading screen goes, the session's frame loop runs the level's steps (the game tick
  // counts them from the level change) and the hero's update animates it: its first gameplay
  // frame is drawn and presented.
  ASSERT_TRUE(WaitFor([&] { return new_game::InGameplay(hero); }, 30s)) << program.Log();
  EXPECT_EQ(mainloop::LoadingActive.Get(), 0);
  EXPECT_GT(state::GameTick.Get(), 0);
  const int32_t firstFrame = state::FrameCounter.Get();
  EXPECT_TRUE(WaitFor([&] { return state::FrameCounter.Get() >= firstFrame + 2; }, 10s)) << "its frames are presented";
  EXPECT_EQ(hero::PlayerSlotOf(0).hero, hero);
  const HeroPoint standing = HeroAt(hero);
  EXPECT_EQ(standing.x, memory::LoadF32(kStartPositions)) << "no input, no move";
  EXPECT_EQ(standing.y, memory::LoadF32(kStartPositions + 4));

  // The frame draws the level's mesh and the hero where the view puts them.
  ExpectTheLevelAndTheHeroDrawn(program, hero);
  ExpectTheRunCommandToRunTheHeroToTheWall(program, hero);

  // Pushed up, the hero turns to the heading the stick points to and runs the way it faces, up the
  // screen (the view looks on from behind it, along y as the level starts it); pulled back, it
  // turns round and runs back down the screen, past where it stood. Held left it turns to -x and
  // runs left on the screen, held right back to +x, right. Its running speed rises, and running is
  // the default state's.
  struct Push {
    input::SdlAxis axis;
    int16_t stick;
    const char* what;
    double screenX, screenY;  // the way it runs on the screen
  };
  const HeroPoint origin = HeroAt(hero);
  HeroPoint forward{};
  for (const Push& push : {Push{input::SdlAxis::LeftY, -32768, "stick up", 0, -1}, Push{input::SdlAxis::LeftY, 32767, "stick back", 0, 1},
                           Push{input::SdlAxis::LeftX, -32768, "stick left", -1, 0},
                           Push{input::SdlAxis::LeftX, 32767, "stick right", 1, 0}}) {
    SCOPED_TRACE(push.what);
    const bool back = push.screenY > 0;
    program.Hold(push.axis, push.stick);
    // The heading the stick points to, from the stick as the title reads it.
    const int32_t yaw = int16_t(memory::Load16(memory::Load32(new_game::kViewObject) + new_game::kViewYaw));
    const uint32_t pad = new_game::PadRecord(memory::Load8(new_game::kPlayerZeroPort));
    const float stickX = memory::LoadF32(pad + new_game::kPadStickX), stickY = memory::LoadF32(pad + new_game::kPadStickY);
    const bool alongY = push.axis == input::SdlAxis::LeftY;
    EXPECT_GT(std::fabs(alongY ? stickY : stickX), 0.9f) << "the stick is held";
    EXPECT_LT(std::fabs(alongY ? stickX : stickY), 0.1f) << "and only that way";
    const int32_t target = new_game::StickHeading(stickX, stickY, yaw);
    const auto turned = [&](int32_t within) {
      return WaitFor([&] { return std::abs(new_game::HeadingDifference(memory::Load16(hero + kHeroHeading), target)) < within; }, 10s);
    };
    // Once the turn is nearly done (within 2 degrees), a few frames of the run, before the wall.
    EXPECT_TRUE(turned(400)) << "heading " << int16_t(memory::Load16(hero + kHeroHeading)) << ", the stick's " << int16_t(target);
    const HeroPoint from = HeroAt(hero);
    new_game::WaitFrames(6);
    const HeroPoint to = HeroAt(hero);
    if (alongY && !back) forward = to;
    ExpectItRunsTheWayItFaces(hero, from, to);
    const float vx = memory::LoadF32(hero + new_game::kHeroStepVelocity);
    const float vy = memory::LoadF32(hero + new_game::kHeroStepVelocity + 4);
    EXPECT_LT(std::fabs(alongY ? vx : vy), std::fabs(alongY ? vy : vx) * 0.1f) << (alongY ? "along y" : "along x");
    // Both places through the view a frame draws with, the run's end in front of the eye.
    const std::optional<DrawnView> view = LevelView(program, program.frames->Presented() + 1);
    ASSERT_TRUE(view) << "the level is drawn";
    const view_projection::ScreenPoint a = view->At(from), b = view->At(to);
    EXPECT_GT(a.w, 0.0);
    EXPECT_GT(b.w, 0.0);
    const double sx = b.x - a.x, sy = b.y - a.y;
    EXPECT_GT((sx * push.screenX + sy * push.screenY) / std::hypot(sx, sy), 0.9)
        << "on the screen from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
    EXPECT_GT(memory::LoadF32(hero + kHeroSpeed), 0.0f);
    EXPECT_EQ(int32_t(memory::Load32(hero + kHeroState)), 0);
    if (back) {
      const auto behind = [&] {
        const HeroPoint p = HeroAt(hero);
        return (p.x - origin.x) * (forward.x - origin.x) + (p.y - origin.y) * (forward.y - origin.y) < 0;
      };
      EXPECT_TRUE(WaitFor(behind, 10s)) << "back past where it stood";
    }
    EXPECT_TRUE(turned(8)) << "heading " << int16_t(memory::Load16(hero + kHeroHeading)) << ", the stick's " << int16_t(target);
    program.Hold(push.axis, 0);
  }
  ExpectTheViewToFollowTheHero(program, hero);
  ExpectTheHerosShadowDrawn(program, hero);
  // The d-pad chooses the partner's follow mode, and the selection sound plays.
  ExpectTheSelectionSoundPlayed(program, d);
  EXPECT_EQ(program.Log().find("guest trap"), std::string::npos) << program.Log();
  EXPECT_EQ(program.Log().find(" holds no "), std::string::npos) << program.Log();
  EXPECT_EQ(program.Log().find("nothing answers"), std::string::npos) << "the menu's command reached its routine";
  EXPECT_EQ(program.Log().find("it stops at its read-error screen"), std::string::npos);
  // Every value of the game's data on the way that a locator reaches came from the disc.
  ExpectEveryValueReadFromTheDisc(d, program.ReadsSoFar());
  ExpectTheDiscsOwnValues(d);
  program.ExpectNoTraps();
}

TEST(WholeProgram, TheMenusFirstEntryStartsAGameWhoseHeroThePadMoves) {
  RunFolder folder("hvn-whole-game");
  ASSERT_FALSE(folder.path().empty());
  const disc::DiscChoice choice = disc::DiscChoiceFromEnvironment();
  EXPECT_EXIT(RunChild([&] { TheMenusFirstEntryStartsAGameWhoseHeroThePadMoves(folder.path(), choice); }),
              ::testing::ExitedWithCode(0), "")
      << disc::DescribeChoice(choice);
}

// Hero 0's model renamed in its pack: the new game comes as before and draws the level without
// the hero, as the title has it, and the log names the model the pack does not hold, once.
void ANewGameWithoutTheHerosModelNamesItOnce(const std::filesystem::path& folder, const disc::DiscChoice& choice) {
  Program program(folder);
  disc::SyntheticDisc d = disc::FrontEndDisc(choice);
  const std::string& asset = d.names.heroModels[0];
  const std::string model = asset.substr(0, asset.size() - 3) + d.names.Extension(1);
  std::vector<uint8_t> bytes = d.packs[asset].Remove(model);
  ASSERT_FALSE(bytes.empty()) << model;
  d.packs[asset].Add("x" + model, std::move(bytes));
  program.Boot(d);
  ASSERT_TRUE(WaitFor([] { return frontend::FrontEndMode.Get() == 0 && SelectedEntry() == 0; }, 30s))
      << program.Log();
  program.Press(input::SdlButton::Start);
  program.Press(input::SdlButton::South);
  ASSERT_TRUE(WaitFor([] { return new_game::PlacedHero() != 0; }, 30s)) << program.Log();
  const uint32_t hero = new_game::PlacedHero();
  ASSERT_TRUE(WaitFor([&] { return new_game::InGameplay(hero); }, 30s)) << program.Log();
  EXPECT_EQ(hero::PlayerSlotOf(0).hero, hero);

  // Frames go on: the level's mesh is drawn, the hero's model is not.
  const uint32_t seen = program.frames->Presented();
  std::optional<std::vector<recorded::Draw>> frame;
  ASSERT_TRUE(WaitFor([&] { return (frame = program.frames->LastAfter(seen + 1)).has_value(); }, 10s));
  EXPECT_NE(DrawWith(*frame, VertexProgramWords(3)), nullptr) << "the level's mesh is drawn";
  EXPECT_EQ(DrawWith(*frame, VertexProgramWords(0)), nullptr) << "no model of the hero";
  const int32_t frames = state::FrameCounter.Get();
  EXPECT_TRUE(WaitFor([&] { return state::FrameCounter.Get() >= frames + 30; }, 10s)) << "frames are presented";

  std::vector<std::string> named;
  std::istringstream lines(program.Log());
  for (std::string line; std::getline(lines, line);)
    if (line.find(" holds no ") != std::string::npos) named.push_back(line.substr(line.find("error: ")));
  EXPECT_EQ(named, std::vector<std::string>{"error: hero: the pack " + asset + " holds no model " + model})
      << program.Log();
  program.ExpectNoTraps();
}

TEST(WholeProgram, ANewGameWithoutTheHerosModelNamesItOnce) {
  RunFolder folder("hvn-whole-no-model");
  ASSERT_FALSE(folder.path().empty());
  const disc::DiscChoice choice = disc::DiscChoiceFromEnvironment();
  EXPECT_EXIT(RunChild([&] { ANewGameWithoutTheHerosModelNamesItOnce(folder.path(), choice); }),
              ::testing::ExitedWithCode(0), "")
      << disc::DescribeChoice(choice);
}

// The front end's command dispatcher unreadable on the disc (its code gone, so its names stand in),
// while the disc's table gives the command prefix: at start the log names each of the dispatcher's
// names that stands in, with what goes without it, and the menu's new game, which reaches the
// dispatcher, is named once as a command that nothing answers; no game starts.
void AMenuWhoseDispatchersNamesStandInSaysWhyItStartsNothing(const std::filesystem::path& folder,
                                                             const disc::DiscChoice& choice) {
  Program program(folder);
  disc::SyntheticDisc d = disc::FrontEndDisc(choice);
  const disc::DiscNames& n = d.names;
  d.gameData["kSwfCommandPrefix"] = "\"" + n.commandPrefix + "\"";
  program.damage = [](const disc::ProgramFolder& written) {
    PatchImage(written.disc / "default.xbe", frontend::kRunFrontEndCommandAt, {0xCC});  // int3: nothing to read
  };
  program.Boot(d);
  ASSERT_TRUE(WaitFor([] { return frontend::FrontEndMode.Get() == 0 && SelectedEntry() == 0; }, 30s))
      << program.Log();
  const std::string atStart = program.Log();
  // Each list of names in one line (a narrower declaration's element in its own), from its first
  // stand-in to what goes without it.
  const struct {
    std::string first, without;
  } named[] = {
      {"kFrontEndCommandPrefixes[0] and 3 more of its 4 texts stand in (\"GET\", ...): its locator found nothing: ",
       "; without it, the menus' commands behind the routing prefixes (the game-state, option, game-flag and label "
       "commands) reach none of their routines and start nothing"},
      {"kGameStateCommandNames[0] and 11 more of its 26 texts stand in (\"NumberText\", ...): its locator found nothing: ",
       "; without it, the first twelve game-state commands start nothing: the menus show none of what they export"},
      {"kOptionCommandNames[0] and 10 more of its 11 texts stand in (\"Brightness\", ...): its locator found nothing: ",
       "; without it, the option commands start nothing: the menus' options change nothing"},
      {"kGameFlagCommandNames[0] and 8 more of its 9 texts stand in (\"UnlockAll\", ...): its locator found nothing: ",
       "; without it, the game-flag commands start nothing"},
      {"kLabelCommandNames[0] and 3 more of its 4 texts stand in (\"LabelsMain\", ...): its locator found nothing: ",
       "; without it, the label commands start nothing: the menus' labels stay unwritten"},
      {"kEarlyLetterCommandNames[0] and 34 more of its 35 texts stand in (\"ControllerNotice\", ...): its locator found "
       "nothing: ",
       "; without it, the commands of first letters up to G start nothing"},
      {"kMiddleLetterCommandNames[0] and 13 more of its 14 texts stand in (\"Highlight\", ...): its locator found "
       "nothing: ",
       "; without it, the commands of first letters H to N start nothing"},
      {"kGameActionCommandNames[0] and 32 more of its 34 texts stand in (\"SetMenuFlag\", ...): its locator found "
       "nothing: ",
       "; without it, the commands of first letters O to U start nothing"},
      {"kGameActionCommandNames[21] stands in (\"SetupPlayers\"): its locator found nothing: ",
       "; without it, the main menu's new game sets up no players and starts no game"},
      {"kLateLetterCommandNames[0] and 2 more of its 3 texts stand in (\"VibrateTest\", ...): its locator found "
       "nothing: ",
       "; without it, the commands of first letters above U (the rumble test, the screen change) start nothing"},
  };
  for (const auto& k : named) {
    const size_t at = atStart.find("error: game data: " + k.first);
    ASSERT_NE(at, std::string::npos) << k.first << "\n" << atStart;
    const std::string line = atStart.substr(at, atStart.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), k.without.size())), k.without) << line;
    EXPECT_EQ(atStart.find("error: game data: " + k.first, at + 1), std::string::npos) << "once: " << line;
  }

  program.Press(input::SdlButton::Start);
  program.Press(input::SdlButton::South);
  const std::string unanswered = "error: front end: nothing answers the menu command \"" + n.setupPlayers() +
                                 ",0,0\": the commands of first letters O to U have no name \"" + n.setupPlayers() +
                                 "\", so it does nothing";
  ASSERT_TRUE(WaitFor([&] { return program.Log().find(unanswered) != std::string::npos; }, 10s)) << program.Log();
  program.Press(input::SdlButton::South);
  new_game::WaitFrames(30);
  const std::string log = program.Log();
  EXPECT_EQ(log.find(unanswered, log.find(unanswered) + 1), std::string::npos) << "once";
  EXPECT_EQ(new_game::PlacedHero(), 0u) << "no game starts";
  EXPECT_EQ(frontend::FrontEndMode.Get(), 0) << "the menu stays";
  program.ExpectNoTraps();
}

TEST(WholeProgram, AMenuWhoseDispatchersNamesStandInSaysWhyItStartsNothing) {
  RunFolder folder("hvn-whole-no-dispatcher");
  ASSERT_FALSE(folder.path().empty());
  const disc::DiscChoice choice = disc::DiscChoiceFromEnvironment();
  EXPECT_EXIT(RunChild([&] { AMenuWhoseDispatchersNamesStandInSaysWhyItStartsNothing(folder.path(), choice); }),
              ::testing::ExitedWithCode(0), "")
      << disc::DescribeChoice(choice);
}

}  // namespace

// A start where the game's item extensions cannot be found on the disc (its code at the routine
// that tells an item's kind by them is gone), so that the program's own stand-ins serve, as they
// are or made texts no disc has: the first item the start prepares is of no kind the program can
// tell, and the start stops at the read-error screen before the title uses the item's bytes
// unprepared (a font's offsets taken for addresses and stored through). The log's last lines name
// the extensions, the routine that read them and why they stand in, then the stop; the screen,
// whose font is that item, would show nothing, and the player is told in a box which file failed.

namespace {

constexpr uint32_t kPreparePackItemAt = 0x52D4E;

// A stop the player is told of, as the shell's trap handler would tell it: what the box says.
std::atomic<int> g_toldStops{0};
std::string g_toldBox;

// Boots the written disc with the title thread started, the pad plugged in, until a trap or a
// stop the player is told of (60 s at the most), and a moment longer for anything that would
// follow it; the log's text then.
std::string BootToTheStop(const std::filesystem::path& folder, const disc::ProgramFolder& written) {
  log::OpenFile((folder / "halvern.log").string());
  runtime::SetTrapHandler([](const runtime::TrapInfo& info) {
    if (info.cause == runtime::TrapCause::kUnseenStop && g_toldStops == 0) {
      g_toldBox = shell::TrapMessage(info, log::FilePath(), "");
      ++g_toldStops;
    } else {
      ++g_traps;
      std::fprintf(stderr, "guest trap at %08X: %s\n", info.address, info.message.c_str());
    }
    log::Flush();
    for (;;) std::this_thread::sleep_for(1s);
  });
  if (shell::Profile().startUp) shell::Profile().startUp();
  input::FakeGamepads& pads = input::InstallFakeGamepads();
  pads.Plug(7);
  input::Start();
  std::optional<GameLocation> game = boot::LocateGame({folder, written.disc.string()});
  EXPECT_TRUE(game);
  if (!game || !boot::Boot(std::move(*game), {folder / "hdd", true})) {
    ADD_FAILURE() << "no boot";
    return ReadFile(folder / "halvern.log");
  }
  const auto log = [&] {
    log::Flush();
    return ReadFile(folder / "halvern.log");
  };
  EXPECT_TRUE(WaitFor([&] { return g_traps > 0 || g_toldStops > 0; }, 60s)) << log();
  std::this_thread::sleep_for(500ms);  // anything that would follow the stop
  return log();
}

void AStopNamesTheExtensionsNoLocatorFound(const std::filesystem::path& folder, bool madeStandIns) {
  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  const disc::ProgramFolder written = disc::WriteProgramFolder(d, folder);
  PatchImage(written.disc / "default.xbe", kPreparePackItemAt, {0xCC});  // int3: no compare to be read
  guest::DataDeclaration& extensions = const_cast<guest::DataDeclaration&>(Declared("kPackItemExtensions"));
  ASSERT_EQ(extensions.initial.size(), 12u * 16u);
  std::vector<std::string> standIns;
  for (uint32_t k = 0; k < 12; ++k) {
    if (madeStandIns) {
      const std::string none = "QZ" + std::string(1, char('A' + k));
      std::fill_n(extensions.initial.begin() + 16 * k, 16, uint8_t(0));
      std::copy(none.begin(), none.end(), extensions.initial.begin() + 16 * k);
    }
    standIns.emplace_back(reinterpret_cast<const char*>(extensions.initial.data() + 16 * k));
    ASSERT_NE(standIns.back(), d.names.kindExtensions[k]) << "no stand-in is the disc's";
  }

  const std::string text = BootToTheStop(folder, written);
  EXPECT_EQ(g_traps, 0) << text;
  EXPECT_EQ(g_toldStops, 1) << text;
  EXPECT_EQ(text.find("guest trap"), std::string::npos) << text;
  EXPECT_NE(ReadFile(folder / "halvern-game-data.log").find("game data: kPackItemExtensions[0] stays a stand-in"),
            std::string::npos)
      << "the notes say why, as ever";
  // At start, the main log named them as values the start needs.
  const std::string atStart = "error: game data: kPackItemExtensions[0] and 11 more of its 12 texts stand in (\"" +
                              standIns[0] + "\", ...): its locator found nothing: routine 00052D4E calls 001630B0 0 "
                              "times, not 12; without it, no pack item of that kind is told by its name and prepared";
  const size_t named = text.find(atStart);
  EXPECT_NE(named, std::string::npos) << text;
  // The first item the start prepares: an item of a pack of the disc, of one of the disc's kinds.
  const std::string said = "error: files: the item ";
  const size_t stop = text.find(said);
  ASSERT_NE(stop, std::string::npos) << text;
  const size_t of = text.find(" of pack ", stop), has = text.find(" has the extension \"", stop);
  ASSERT_LT(of, has) << text.substr(stop);
  const std::string item = text.substr(stop + said.size(), of - stop - said.size());
  const std::string pack = text.substr(of + 9, has - of - 9);
  const std::string extension = item.substr(item.rfind('.') + 1);
  EXPECT_NE(std::find(d.names.kindExtensions.begin(), d.names.kindExtensions.end(), extension),
            d.names.kindExtensions.end())
      << item;
  bool held = false;
  for (const auto& [name, items] : d.packs) {
    std::string lowered = name;
    for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));  // as the loader keeps it
    disc::PackBuilder copy = items;
    held = held || (lowered == pack && !copy.Remove(item).empty());
  }
  EXPECT_TRUE(held) << item << " of " << pack;
  std::string quoted;
  for (const std::string& standIn : standIns) quoted += (quoted.empty() ? "\"" : ", \"") + standIn + "\"";
  EXPECT_EQ(text.find(said + item + " of pack " + pack + " has the extension \"" + extension + "\", none of the item "
                      "kinds' (the program's stand-ins " + quoted + " among them, not the game's), so its kind cannot be "
                      "told and it is not prepared; the start stops\n"),
            stop)
      << text.substr(stop);
  EXPECT_LT(named, stop);
  // The stop's lines: the count, then each value with the routine that read it and why, then the
  // read-error screen's line, which names the item and is the last.
  const size_t header = text.rfind("stand-ins of the program's (or data beside them) whose locators found nothing:");
  ASSERT_NE(header, std::string::npos) << text;
  EXPECT_GT(header, stop);
  const std::string readError = "error: game: the game cannot read \"" + item + "\" from the disc; it stops at its "
                                "read-error screen, which shows nothing: its font is not loaded\n";
  const size_t last = text.rfind(readError);
  ASSERT_NE(last, std::string::npos) << text;
  EXPECT_GT(last, header);
  EXPECT_EQ(text.find('\n', last), text.size() - 1) << "the stop's line is the last";
  const std::string tail = text.substr(header, last - header);
  for (uint32_t k = 0; k < 12; ++k) {
    const std::string line = "game data:   kPackItemExtensions[" + std::to_string(k) + "] \"" + standIns[k] +
                             "\", not found in routine 00052D4E: routine 00052D4E calls 001630B0 0 times, not 12";
    EXPECT_NE(tail.find(line), std::string::npos) << line << "\n" << tail;
  }
  EXPECT_EQ(g_toldBox, "The game's files look damaged or differ from the release the program was built from: the game "
                       "cannot read \"" + item + "\" from the disc, so it has to stop; the log at " +
                           (folder / "halvern.log").string() + " says where.");
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WholeProgram, AStopNamesTheExtensionsNoLocatorFound) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "made stand-ins" : "the program's stand-ins");
    RunFolder folder("hvn-whole-unfound");
    ASSERT_FALSE(folder.path().empty());
    EXPECT_EXIT(AStopNamesTheExtensionsNoLocatorFound(folder.path(), made), ::testing::ExitedWithCode(0), "");
  }
}

// A disc whose pack reader's code cannot be read (its entry a break): the pack paths' formats stand
// in, and the path the start reads its first pack by names no file of the disc, which holds the
// pack in its pack folder. The read-error screen's line says the name was built from the program's
// stand-in for the format, and the player is told in a box which file the game cannot read.
void AStopOnAPathOfTheProgramsStandInNamesIt(const std::filesystem::path& folder) {
  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  const disc::ProgramFolder written = disc::WriteProgramFolder(d, folder);
  constexpr uint32_t kOpenPackPathAt = 0x52BD0;
  PatchImage(written.disc / "default.xbe", kOpenPackPathAt, {0xCC});
  const std::string standIn(Declared("kPathFormatDisc").initial.begin(),
                            std::find(Declared("kPathFormatDisc").initial.begin(), Declared("kPathFormatDisc").initial.end(), 0));
  ASSERT_NE(standIn, d.names.pathFormatDisc);
  const std::string text = BootToTheStop(folder, written);
  EXPECT_EQ(g_traps, 0) << text;
  // The pack the start read first, which the disc holds in its pack folder.
  const std::string said = "error: game: the game cannot read \"";
  const size_t at = text.rfind(said);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string pack = text.substr(at + said.size(), text.find('"', at + said.size()) - at - said.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(written.disc / d.PackFolder() / pack)) << pack;
  // Texts quoted as the game data's lines quote them, a backslash written as its code.
  std::string quoted;
  for (const char ch : standIn) quoted += ch == '\\' ? std::string("\\x5C") : std::string(1, ch);
  std::string path = quoted;
  path.replace(path.find("%s"), 2, pack);
  EXPECT_EQ(text.substr(at), said + pack + "\" from the disc (a name it built from the program's stand-ins, not from the "
                             "game's own texts: \"" + path + "\" from kPathFormatDisc \"" + quoted + "\"); it stops at "
                             "its read-error screen, which shows nothing: its font is not loaded\n");
  EXPECT_EQ(g_toldBox, "The game's files look damaged or differ from the release the program was built from: the game "
                       "cannot read \"" + pack + "\" from the disc, so it has to stop; the log at " +
                           (folder / "halvern.log").string() + " says where.");
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(WholeProgram, AStopOnAPathOfTheProgramsStandInNamesIt) {
  RunFolder folder("hvn-whole-standin-path");
  ASSERT_FALSE(folder.path().empty());
  EXPECT_EXIT(AStopOnAPathOfTheProgramsStandInNamesIt(folder.path()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
