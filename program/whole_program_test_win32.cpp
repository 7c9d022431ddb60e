// The real program on the synthetic disc: halvern.exe started as a player would, with the disc
// in `assets` beside it. Its pad is the diagnostic pad (a command file), and frame captures
// show what it drew.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/path_text.h"
#include "host/shell/test_files.h"
#include "program/game_data_disc.h"
#include "program/hero_level_disc.h"
#include "program/new_game_run.h"
#include "program/program_run_win32.h"
#include "program/sound_disc.h"
#include "program/synthetic_disc.h"
#include "program/view_projection.h"
#include "title/audio/samples.h"
#include "title/audio/voices.h"
#include "title/core/model_drawing.h"
#include "title/main/game_session.h"
#include "title/platform/entries.h"
#include "title/scene/view_transforms.h"
#include "title/state/session.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

using Image = program_run::Capture;
using program_run::AsFloat;
using program_run::ReadCapture;

// The centre of the pixels that satisfy a test, or (-1, -1) when none does.
std::pair<double, double> CentreOf(const Image& image, const std::function<bool(uint32_t)>& test) {
  double x = 0, y = 0;
  uint64_t n = 0;
  for (uint32_t j = 0; j < image.height; ++j)
    for (uint32_t i = 0; i < image.width; ++i)
      if (test(image.At(i, j))) x += i, y += j, ++n;
  if (n == 0) return {-1, -1};
  return {x / double(n), y / double(n)};
}

int R(uint32_t c) { return (c >> 16) & 0xFF; }
int G(uint32_t c) { return (c >> 8) & 0xFF; }
int B(uint32_t c) { return c & 0xFF; }
// A colour whose one channel clearly leads (the texture's colours may come out scaled).
bool Leads(uint32_t c, int channel) {
  const int v[3] = {R(c), G(c), B(c)};
  return v[channel] >= 24 && v[channel] > 2 * v[(channel + 1) % 3] && v[channel] > 2 * v[(channel + 2) % 3];
}

class SyntheticDiscProgram : public testing::Test {
 protected:
  void SetUp() override {
    disc::WriteProgramFolder(d, folder.path(), "assets");
    shell_test::CopyProgram(HVN_PROGRAM, folder.path() / "halvern.exe");
  }
  void TearDown() override {
    if (process) {
      TerminateProcess(process, 99);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
  }

  void Start() {
    SetEnvironmentVariableW(L"HVN_NONINTERACTIVE", L"1");
    for (const wchar_t* name : {L"HVN_ASSET_DIR", L"HVN_BOOT_ONLY"}) SetEnvironmentVariableW(name, nullptr);
    SetEnvironmentVariableW(L"XBE_CAPTURE_DIR", (folder.path() / "captures").wstring().c_str());
    std::filesystem::create_directories(folder.path() / "captures");
    SetEnvironmentVariableW(L"XBE_CAPTURE_FRAME", L"10");  // the start-up picture's frame
    SetEnvironmentVariableW(L"HVN_PAD_COMMAND_FILE", PadFile().wstring().c_str());
    SetEnvironmentVariableW(L"HVN_TEST_INPUT", L"1");  // the peeks
    SetEnvironmentVariableW(L"HVN_TRACE_AUDIO", L"1");  // the sound output's reports
    process = program_run::StartHalvern(folder.path());
    ASSERT_NE(process, nullptr) << GetLastError();
  }

  std::filesystem::path PadFile() const { return folder.path() / "pad.txt"; }
  std::string Log() const { return folder.Read("logs/halvern.log"); }
  bool Running() const { return program_run::Running(process); }
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return program_run::WaitFor(condition, limit, process);
  }
  std::vector<std::filesystem::path> Captures() const { return program_run::FinalCaptures(folder.path() / "captures"); }
  bool Send(const std::string& command) { return program_run::SendPad(folder, command, process); }
  std::optional<std::vector<uint32_t>> PeekWords(const std::vector<uint32_t>& addresses) {
    return program_run::PeekWords(folder, addresses, process);
  }
  // One word, or kUnread.
  uint32_t Peek(uint32_t address) {
    const auto words = PeekWords({address});
    return words ? (*words)[0] : kUnread;
  }
  std::optional<std::string> PeekText(uint32_t address) { return program_run::PeekText(folder, address, process); }
  static constexpr uint32_t kUnread = 0xFFFFFFFF;

  // A frame the program captured, with the view's matrix and the display's half size by the
  // title's own numbers at the time: the pixel where the view puts a point of the world.
  struct SeenFrame {
    std::array<std::array<float, 4>, 4> rows{};
    double hw = 0, hh = 0;
    Image image;
    std::filesystem::path file;
    view_projection::ScreenPoint Where(const std::array<float, 3>& p) const {
      return view_projection::Project(rows, p[0], p[1], p[2], hw, hh);
    }
    // None when the point is behind the eye or off the frame.
    std::optional<uint32_t> At(double x, double y, double z) const {
      const view_projection::ScreenPoint p = view_projection::Project(rows, x, y, z, hw, hh);
      const double px = p.x / (2 * hw) * image.width, py = p.y / (2 * hh) * image.height;
      if (!(p.w > 0 && px >= 0 && py >= 0 && px < image.width && py < image.height)) return std::nullopt;
      return image.At(uint32_t(px), uint32_t(py));
    }
  };
  // The view's matrix and the display's half size, by the title's own numbers now.
  void ReadView(SeenFrame* seen) {
    std::vector<uint32_t> at;
    for (uint32_t k = 0; k < 16; ++k) at.push_back(scene::kViewProjMatrix + 4 * k);
    const uint32_t info = platform::TheDisplayInfo.kAddress;
    for (uint32_t field : {4u, 8u, 20u, 24u}) at.push_back(info + field);  // width, height, their factors
    at.push_back(platform::kDisplayConstant.kAddress);
    const auto words = PeekWords(at);
    ASSERT_TRUE(words) << Log();
    float m[16];
    for (uint32_t k = 0; k < 16; ++k) m[k] = AsFloat((*words)[k]);
    const float scale = AsFloat((*words)[20]);
    seen->rows = view_projection::Rows(m);
    seen->hw = float(float(int32_t((*words)[16]) * int32_t((*words)[18])) * scale);
    seen->hh = float(float(int32_t((*words)[17]) * int32_t((*words)[19])) * scale);
    ASSERT_GT(seen->hw, 0.0);
    ASSERT_GT(seen->hh, 0.0);
  }
  void Capture(SeenFrame* seen) {
    ReadView(seen);
    if (HasFatalFailure()) return;
    const size_t taken = Captures().size();
    ASSERT_TRUE(Send("CAPTURE")) << Log();
    ASSERT_TRUE(WaitFor([&] { return Captures().size() > taken; }, 60s)) << Log();
    seen->file = Captures().back();
    seen->image = ReadCapture(seen->file);
    ASSERT_GT(seen->image.width, 0u) << seen->file;
  }
  // A pixel matches a colour when each of its channels lies within kColourTolerance of the colour's.
  static bool Matches(uint32_t a, uint32_t b) {
    for (int channel : {0, 1, 2})
      if (std::abs(int((a >> (8 * channel)) & 0xFF) - int((b >> (8 * channel)) & 0xFF)) > kColourTolerance) return false;
    return true;
  }
  // The hero's place, read through the peeks.
  std::optional<std::array<float, 3>> HeroPlace(uint32_t hero) {
    const auto words =
        PeekWords({hero + new_game::kHeroPosition, hero + new_game::kHeroPosition + 4, hero + new_game::kHeroPosition + 8});
    if (!words) return std::nullopt;
    return std::array<float, 3>{AsFloat((*words)[0]), AsFloat((*words)[1]), AsFloat((*words)[2])};
  }

  // A frame the program captures shows the level's mesh and the hero where the view puts them:
  // each quadrant's colour of the mesh's texture at its middle, the hero's colour at its place.
  void ExpectTheLevelAndTheHeroInTheFrame(uint32_t hero) {
    const std::optional<std::array<float, 3>> at = HeroPlace(hero);
    ASSERT_TRUE(at) << Log();
    SeenFrame frame;
    Capture(&frame);
    if (HasFatalFailure()) return;
    // The quadrants' middles: far left, far right, near left, near right (far is +y).
    const double q = disc::kLevelMeshHalf / 2;
    const double middles[4][2] = {{-q, q}, {q, q}, {-q, -q}, {q, -q}};
    for (uint32_t k = 0; k < 4; ++k) {
      const std::optional<uint32_t> seen = frame.At(middles[k][0], middles[k][1], 0.0);
      ASSERT_TRUE(seen) << "quadrant " << k << " is off the frame";
      EXPECT_TRUE(Matches(*seen, disc::kLevelTextureColours[k]))
          << "quadrant " << k << ": " << std::hex << *seen << ", the texel's " << disc::kLevelTextureColours[k] << " in "
          << frame.file;
    }
    // The hero's model lies a little above its place, which its arrow covers.
    const std::optional<uint32_t> seen = frame.At((*at)[0], (*at)[1], (*at)[2] + disc::kHeroModelLift);
    ASSERT_TRUE(seen) << "the hero is off the frame";
    EXPECT_TRUE(Matches(*seen, disc::kHeroColour)) << std::hex << *seen << ", the hero's " << disc::kHeroColour << " in "
                                                 << frame.file;
  }

  // The hero after six seconds pushed right: it ran across the square to the wall round it, which
  // holds it press after press with its circle against the wall's first samples, on the floor; the follow camera went
  // with it and, the hero standing, has its look point on it. The frame shows the hero at its place,
  // the square's floor behind it, nothing of the square past its edge, and the hero's shadow round
  // its place: the floor there darkened, though not past the shadow's radius.
  void ExpectTheViewToFollowTheHeroToTheWall(uint32_t hero) {
    const uint32_t view = Peek(new_game::kViewObject);
    ASSERT_NE(view, kUnread);
    constexpr uint32_t kLook = 36, kDistance = 124;
    const std::vector<uint32_t> followed = {hero + new_game::kHeroPosition, hero + new_game::kHeroPosition + 4,
                                            hero + new_game::kHeroPosition + 8, view + kLook, view + kLook + 4,
                                            view + kLook + 8, core::kCameraPosition, core::kCameraPosition + 4,
                                            core::kCameraPosition + 8,
                                            hero + new_game::kHeroState, view + kDistance};
    // The view eases by frames, and a loaded machine draws fewer of them a second: the words once
    // two reads a quarter of a second apart agree (or after 15 s).
    const auto atRest = [&] {
      std::optional<std::vector<uint32_t>> words = PeekWords(followed);
      for (const auto limit = std::chrono::steady_clock::now() + 15s; words && std::chrono::steady_clock::now() < limit;) {
        std::this_thread::sleep_for(250ms);
        const auto again = PeekWords(followed);
        if (!again) break;
        const bool still = *again == *words;
        words = again;
        if (still) break;
      }
      return words;
    };
    const auto before = atRest();  // the view come to rest on the hero after the earlier pushes
    ASSERT_TRUE(before) << Log();
    const auto f = [](const std::vector<uint32_t>& w, size_t k) { return double(AsFloat(w[k])); };
    // The stick pushed right as scripts/test.sh's run pushes it, a press of 150 ms every 200 ms,
    // for six seconds and, on a machine too loaded to run the hero to the wall in them, on while it
    // still moves (a peek leaves a press as it is).
    const auto start = std::chrono::steady_clock::now();
    auto check = start;
    double last = f(*before, 0);
    while (std::chrono::steady_clock::now() < start + 20s) {
      const auto next = std::chrono::steady_clock::now() + new_game::kRunCommandPeriod;
      ASSERT_TRUE(Send("MOVE_RIGHT")) << Log();
      std::this_thread::sleep_until(next);
      if (std::chrono::steady_clock::now() < std::max(start + 6s, check + 1s)) continue;
      check = std::chrono::steady_clock::now();
      const auto now = PeekWords({hero + new_game::kHeroPosition});
      ASSERT_TRUE(now) << Log();
      const double x = double(AsFloat((*now)[0]));
      if (x <= last + 0.01) break;
      last = x;
    }
    const auto after = atRest();  // let go: the view comes to rest on the hero
    ASSERT_TRUE(after) << Log();
    const double x = f(*after, 0), y = f(*after, 1), z = f(*after, 2);
    const double ran = x - f(*before, 0);
    EXPECT_GT(ran, disc::kLevelMeshHalf / 2) << "the hero ran on to the wall";
    const double touch = disc::DistanceToTheWall(x, y);
    std::printf("pushed again, the hero rests against the wall at %.3f,%.3f, %.4f from its nearest raised sample\n", x,
                y, touch);
    EXPECT_GE(touch, disc::kHeroRadius - 0.25) << "against the wall, not in it: " << x << "," << y;
    EXPECT_LT(touch, disc::kHeroRadius + 1.0) << x << "," << y;
    EXPECT_EQ(z, 0.0) << "on the floor";
    EXPECT_EQ(int32_t((*after)[9]), 0) << "in its default state";
    EXPECT_NEAR(f(*after, 6) - f(*before, 6), ran, 1.0)
        << "the view moved with it; the eye from the look point before " << f(*before, 6) - f(*before, 3) << ","
        << f(*before, 7) - f(*before, 4) << "," << f(*before, 8) - f(*before, 5) << " at distance " << f(*before, 10)
        << ", after " << f(*after, 6) - f(*after, 3) << "," << f(*after, 7) - f(*after, 4) << ","
        << f(*after, 8) - f(*after, 5) << " at distance " << f(*after, 10);
    EXPECT_NEAR(f(*after, 7) - f(*before, 7), y - f(*before, 1), 1.0);
    EXPECT_NEAR(f(*after, 3), x, 0.5) << "its look point on the hero";
    EXPECT_NEAR(f(*after, 4), y, 0.5);
    EXPECT_NEAR(std::hypot(f(*after, 6) - f(*after, 3), f(*after, 7) - f(*after, 4), f(*after, 8) - f(*after, 5)),
                f(*after, 10), 0.01)
        << "the eye at the view's distance from it";

    SeenFrame frame;
    Capture(&frame);
    if (HasFatalFailure()) return;
    constexpr uint32_t kDrawRadius = 16;  // the hero's draw radius, a byte
    const auto pixel = [&](double px, double py, const char* what) {
      const std::optional<uint32_t> seen = frame.At(px, py, 0.0);
      EXPECT_TRUE(seen) << what << " is off the frame";
      return seen.value_or(0xFFFFFFFF);
    };
    const uint32_t onHero = frame.At(x, y, z + disc::kHeroModelLift).value_or(0);
    EXPECT_TRUE(Matches(onHero, disc::kHeroColour)) << std::hex << onHero << " in " << frame.file;
    // The shadow's radius on the floor: its points' radius, through the disc's own axis scale into
    // the texture and back through the disc's size factor onto the quad (half a band, 64 texels,
    // spans the quad's half size).
    const double shadow = disc::kHeroShadowRadius * DiscFloat("kShadowAxisScale") * DiscFloat("kShadowSizeFactor") / 64;
    // A texel of the shadow on the floor: the quad's half size (the shadow scale, the hero's draw
    // radius by the disc's factor, times the size factor) over 64. The points land at the band's
    // place and step, each band's middle where its quad lays 64 + 128 i: the shadow's middle on the
    // floor lies as far from the hero's place as the points' from the band's, whichever band the
    // light draws. Sampled through the texture, its rim may come a texel short.
    const std::optional<std::vector<uint32_t>> radiusWord = PeekWords({hero + kDrawRadius});
    ASSERT_TRUE(radiusWord) << Log();
    const double scale = std::max(1.0, double((*radiusWord)[0] & 0xFF) * DiscFloat("kShadowScaleFactor"));
    const double shadowTexel = scale * DiscFloat("kShadowSizeFactor") / 64;
    const double base = DiscFloat("kShadowBandBase") - 64, step = DiscFloat("kShadowBandStep") - 128;
    const double off = std::hypot(std::fabs(base) + 3 * std::fabs(step), base) * shadowTexel;
    const double inside = shadow - off - shadowTexel;
    // Behind it and to one side, past the shadow and clear of the quadrants' edges: the texel of
    // the quadrant there (far is +y).
    const double clear = shadow + 6;
    const double fx = x - clear, fy = std::fabs(y + clear) > 2 && std::fabs(y + clear) < disc::kLevelMeshHalf - 2
                                          ? y + clear
                                          : y - clear;
    const uint32_t floor = pixel(fx, fy, "the floor behind the hero");
    const uint32_t texel = disc::kLevelTextureColours[(fy > 0 ? 0 : 2) + (fx > 0 ? 1 : 0)];
    EXPECT_TRUE(Matches(floor, texel)) << std::hex << floor << ", the texel's " << texel << " in " << frame.file;
    // Past the square's edge, beyond the arrow's point: nothing drawn there.
    const uint32_t past = pixel(disc::kLevelMeshHalf + clear, y + 2, "the ground past the edge");
    EXPECT_TRUE(Matches(past, 0xFF000000)) << std::hex << past << " in " << frame.file;
    // The shadow on the floor beside the hero, where its arrow does not reach: the floor's colour
    // taken away, out towards its rim (the disc of points a unit apart, each drawn as a square of
    // its size), short of the square's edge (the hero stands at the wall past it). The texts of its
    // points, as of every draw in the level, compiled.
    for (const auto& [back, aside] : {std::pair{4.0, 8.0}, std::pair{6.0, 8.0}})
      for (double side : {-1.0, 1.0}) {
        ASSERT_LT(std::hypot(back, aside), inside)
            << "the shadow, of radius " << shadow << " with its middle up to " << off << " from the hero's place and "
            << shadowTexel << " a texel, covers " << -back << "," << aside * side;
        const uint32_t shade = pixel(x - back, y + aside * side, "the shadow");
        EXPECT_TRUE(Matches(shade, 0xFF000000)) << std::hex << shade << " at " << std::dec << -back << ","
                                                << aside * side << " in " << frame.file;
      }
    EXPECT_THAT(Log(), testing::Not(HasSubstr("compile failed")));
    EXPECT_THAT(Log(), testing::Not(HasSubstr("rejected by the compiler")));
  }
  static constexpr int kColourTolerance = 24;

  // Words at many addresses, a pad line's worth at a time (a line keeps its first 256 characters).
  std::optional<std::vector<uint32_t>> PeekAllWords(const std::vector<uint32_t>& addresses) {
    constexpr size_t kWordsALine = 24;
    std::vector<uint32_t> words;
    for (size_t at = 0; at < addresses.size(); at += kWordsALine) {
      const size_t end = std::min(addresses.size(), at + kWordsALine);
      const auto part = PeekWords({addresses.begin() + long(at), addresses.begin() + long(end)});
      if (!part) return std::nullopt;
      words.insert(words.end(), part->begin(), part->end());
    }
    return words;
  }

  // In the level, left on the d-pad chooses how the partner follows and plays the selection sound of
  // the HUD's pack: its voice, at volume 1.0, starts the sample on a slot, and the output takes it:
  // the mixer's reports of the blocks it handed XAudio2 show the sample's loudest frame at the
  // slot's gain (hundredths of a decibel from the level table's entry for the event's steps, the
  // volume setting and the sounds' scale, and the buffer's headroom of 2).
  void ExpectTheSelectionSoundHeard() {
    // The sound: the HUD pack's directory entry of its name.
    const uint32_t pack = Peek(state::HudPicturePack.kAddress);
    ASSERT_NE(pack, kUnread);
    const uint32_t count = Peek(pack) & 0xFFFF;
    std::vector<uint32_t> entryWords;
    for (uint32_t i = 0; i < count; ++i) entryWords.insert(entryWords.end(), {pack + 4 + 12 * i, pack + 8 + 12 * i});
    const auto entries = PeekAllWords(entryWords);
    ASSERT_TRUE(entries) << Log();
    uint32_t sound = 0;
    for (uint32_t i = 0; i < count && sound == 0; ++i)
      if (PeekText((*entries)[2 * i]) == d.names.selectSound) sound = (*entries)[2 * i + 1];
    ASSERT_NE(sound, 0u) << "the HUD's pack holds the sound";
    const auto scale = PeekWords({audio::kSoundVolumeScale.kAddress});
    ASSERT_TRUE(scale);

    const size_t from = Log().size();
    ASSERT_TRUE(Send("LEFT")) << Log();
    // The voice that played it, and the slot it started.
    auto field = [](uint32_t voice, size_t offset) { return audio::kSoundVoices + 80 * voice + uint32_t(offset); };
    int voice = -1, slot = -1;
    ASSERT_TRUE(WaitFor([&] {
      std::vector<uint32_t> sounds;
      for (uint32_t i = 0; i < audio::kVoiceCount; ++i)
        sounds.push_back(field(i, offsetof(audio::SoundVoice, soundPointer)));
      const auto w = PeekAllWords(sounds);
      for (uint32_t i = 0; w && i < audio::kVoiceCount && voice < 0; ++i)
        if ((*w)[i] == sound) voice = int(i);
      return voice >= 0;
    }, 60s)) << Log();
    const auto played = PeekWords({field(uint32_t(voice), offsetof(audio::SoundVoice, volume)),
                                   field(uint32_t(voice), offsetof(audio::SoundVoice, sequence))});
    ASSERT_TRUE(played) << Log();
    EXPECT_EQ(AsFloat((*played)[0]), 1.0f) << "the voice's volume";
    const uint32_t sequence = (*played)[1] & 0xFFFF;
    std::vector<uint32_t> slotWords;
    for (uint32_t k = 0; k < audio::kSoundBufferSlotCount; ++k)
      slotWords.insert(slotWords.end(), {audio::kSoundBufferSlots + 12 * k, audio::kSoundBufferSlots + 12 * k + 4});
    const auto slots = PeekAllWords(slotWords);
    ASSERT_TRUE(slots) << Log();
    for (uint32_t k = 0; k < audio::kSoundBufferSlotCount && slot < 0; ++k) {
      const uint32_t flags = (*slots)[2 * k] & 0xFFFF, owner = (*slots)[2 * k] >> 16;
      const uint32_t ownerSequence = (*slots)[2 * k + 1] & 0xFFFF;
      if (flags == audio::kSlotPlaying && int16_t(owner) == voice && ownerSequence == sequence) slot = int(k);
    }
    ASSERT_GE(slot, 0) << "no slot the voice started";
    const double gain = std::pow(double(disc::kSoundLevelBase),
                                 2 * (disc::kSelectSoundVolumeStep + disc::kSelectSoundCategoryOffset));
    const double level =
        std::trunc(2000 * std::log10(gain * double(disc::kOptionsDefaultVolume) * double(AsFloat((*scale)[0]))));
    const double loudest =
        std::abs(disc::SoundSampleLevel(disc::kSoundSampleBlocks - 1)) / 32768.0 * std::pow(10.0, (level - 2) / 2000);
    // The reports from the press on, until one after the sound is silent again.
    double peak = 0.0;
    const bool heard = WaitFor([&] {
      const std::string log = Log();
      peak = 0.0;
      for (size_t at = log.find("HVN audio output blocks ", from); at != std::string::npos;
           at = log.find("HVN audio output blocks ", at + 1)) {
        const size_t p = log.find(" peak ", at);
        if (p == std::string::npos) break;
        const double reported = std::atof(log.c_str() + p + 6);
        if (peak > 0.0 && reported == 0.0) return true;
        peak = std::max(peak, reported);
      }
      return false;
    }, 30s);
    ASSERT_TRUE(heard) << "the output took nothing, or no silence followed\n" << Log().substr(from);
    EXPECT_NEAR(peak, loudest, loudest * 1e-4) << Log().substr(from);
  }

  // A float of the disc's own values.
  float DiscFloat(const std::string& name) const {
    const std::vector<uint8_t>& bytes = d.ownValues.at(name);
    float f = 0;
    std::memcpy(&f, bytes.data(), sizeof f);
    return f;
  }

  // The menu's movie has opened once the player's movie, which the disc has not, was looked for.
  bool MenuOpened() const { return Log().find("movie: " + d.names.moviePathPrefix) != std::string::npos; }

  const disc::SyntheticDisc d = disc::FrontEndDisc(disc::DiscChoiceFromEnvironment());
  shell_test::ScratchFolder folder;
  HANDLE process = nullptr;
};

TEST_F(SyntheticDiscProgram, StartsFromAssetsShowsItsPictureAndOpensItsMenu) {
  Start();
  // The tenth presented frame is the start-up picture's.
  ASSERT_TRUE(WaitFor([&] { return !Captures().empty(); }, 60s)) << Log();
  const Image picture = ReadCapture(Captures().front());
  ASSERT_GT(picture.width, 0u) << Captures().front();
  // The picture is centred: its four quadrants (red, green, blue leading, then grey) lie
  // around the middle of the frame in their places.
  const auto red = CentreOf(picture, [](uint32_t c) { return Leads(c, 0); });
  const auto green = CentreOf(picture, [](uint32_t c) { return Leads(c, 1); });
  const auto blue = CentreOf(picture, [](uint32_t c) { return Leads(c, 2); });
  ASSERT_GE(red.first, 0) << "no red quadrant in " << Captures().front();
  ASSERT_GE(green.first, 0);
  ASSERT_GE(blue.first, 0);
  EXPECT_LT(red.first, green.first) << "top left, then top right";
  EXPECT_NEAR(red.second, green.second, 2.0);
  EXPECT_LT(red.second, blue.second) << "top left above bottom left";
  EXPECT_NEAR(red.first, blue.first, 2.0);
  const double cx = (red.first + green.first) / 2, cy = (red.second + blue.second) / 2;
  EXPECT_NEAR(cx, picture.width / 2.0, picture.width / 40.0);
  EXPECT_NEAR(cy, picture.height / 2.0, picture.height / 40.0);

  // The front end opens; start takes the pad and down moves the cursor to the second entry.
  ASSERT_TRUE(WaitFor([&] { return MenuOpened(); }, 60s)) << Log() << disc::DescribeChoice(d.choice);
  ASSERT_TRUE(Send("START")) << Log();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Send("DOWN")) << Log();
  // The cursor (yellow) stands beside the entries (blue); on the second, it is level with the
  // lower half of the entries. A loaded machine may take a while to draw the move, so capture
  // until it shows or half a minute has passed.
  std::pair<double, double> cursor{-1, -1}, entries{-1, -1};
  const auto until = std::chrono::steady_clock::now() + 30s;
  for (size_t taken = Captures().size(); std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Send("CAPTURE")) << Log();
    ASSERT_TRUE(WaitFor([&] { return Captures().size() > taken; }, 30s)) << Log();
    taken = Captures().size();
    const Image menu = ReadCapture(Captures().back());
    ASSERT_GT(menu.width, 0u);
    cursor = CentreOf(menu, [](uint32_t c) { return R(c) > 2 * B(c) && G(c) > 2 * B(c) && R(c) > 48; });
    entries = CentreOf(menu, [](uint32_t c) { return Leads(c, 2); });
    if (cursor.first >= 0 && entries.first >= 0 && cursor.second > entries.second) break;
  }
  ASSERT_GE(cursor.first, 0) << "no cursor in " << Captures().back();
  ASSERT_GE(entries.first, 0);
  EXPECT_LT(cursor.first, entries.first) << "the cursor is left of the entries";
  EXPECT_GT(cursor.second, entries.second) << "the cursor is at the second entry";

  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("boot: game found in"));
  EXPECT_THAT(log, HasSubstr("boot: static initialisation done; TitleMain at 0002148C"));
  EXPECT_THAT(log, HasSubstr("HVN diagnostic pad: DOWN"));
  EXPECT_THAT(log, testing::Not(HasSubstr("guest trap")));
  EXPECT_THAT(log, testing::Not(HasSubstr("crash:")));
  EXPECT_TRUE(Running()) << log;
}

// The main menu's movie under another name in its pack's directory: the title's front end would
// stay dark for ever, nothing the player presses reaching it. The log names the pack and the movie
// it does not hold, once, and the player is told in a box which movie failed; the program then
// ends, without a crash dump.
TEST_F(SyntheticDiscProgram, AMenuMovieMissingFromItsPackStopsWithABoxNamingIt) {
  disc::SyntheticDisc damaged = d;
  const disc::DiscNames& n = d.names;
  std::vector<uint8_t> movie = damaged.packs[n.openPack].Remove(n.mainMenuMovie);
  ASSERT_FALSE(movie.empty());
  damaged.packs[n.openPack].Add("x" + n.mainMenuMovie, std::move(movie));
  disc::WriteProgramFolder(damaged, folder.path(), "assets");
  Start();
  ASSERT_TRUE(WaitFor([&] { return !Running(); }, 90s)) << Log();
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  const std::string log = Log();
  EXPECT_EQ(code, 3u) << log;
  const std::string line = "error: front end: the pack " + n.openPack + " holds no movie " + n.mainMenuMovie + "\r\n";
  size_t lines = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  const std::string logPath = shell::PathText(folder.path() / "logs" / "halvern.log");
  EXPECT_THAT(log, HasSubstr("error: message: The game's files look damaged or differ from the release the program "
                             "was built from: the pack " + n.openPack + " holds no movie " + n.mainMenuMovie +
                             ", so it has to stop; the log at " + logPath + " says where.\r\n"));
  EXPECT_THAT(log, testing::EndsWith("Exit (3)\r\n"));
  EXPECT_THAT(log, testing::Not(HasSubstr("guest trap")));
  EXPECT_THAT(log, testing::Not(HasSubstr("crash:")));
}

// On a Vulkan driver without descriptor indexing (Debian 12's own lavapipe, which Wine's Direct3D
// 12 binds no descriptor table on), every textured draw would be black: the device's start says
// so in one line, with what the player can do, never "device ready", and the player is told in a
// box; the game goes on. Wine hands a program's children the Vulkan driver its own start named
// (and shows a program none of its VK_ variables), so the run that names that driver says so in a
// variable of its own (ctest's whole_program_windows_tests_old_driver sets both); other runs skip.
TEST_F(SyntheticDiscProgram, ADeviceThatCannotSampleThroughDescriptorTablesIsNamedAtStart) {
  const char* old = std::getenv("HVN_TEST_DRIVER_WITHOUT_DESCRIPTOR_INDEXING");
  if (old == nullptr || std::string(old) != "1")
    GTEST_SKIP() << "runs where the Vulkan driver is Debian 12's own lavapipe";
  ASSERT_TRUE(std::filesystem::exists(L"Z:\\usr\\share\\vulkan\\icd.d\\lvp_icd.x86_64.json"));
  Start();
  const std::string what = "under Wine, Direct3D 12 needs a Vulkan driver with descriptor indexing "
                           "(VK_EXT_descriptor_indexing), which this one lacks (Mesa's software driver lavapipe has it "
                           "from Mesa 23.2 on); scripts/run.sh chooses such a driver, or VK_ICD_FILENAMES names one";
  const std::string box = "error: message: The graphics device cannot draw the game's textures, so the game would "
                          "show nothing but black: " + what + ".\r\n";
  ASSERT_TRUE(WaitFor([&] { return Log().find(box) != std::string::npos; }, 90s)) << Log();
  const std::string log = Log();
  const std::string line = "error: d3d12: this device cannot sample a texture bound through a descriptor table, so "
                           "every textured draw comes out black: " + what + "\r\n";
  const size_t said = log.find(line);
  ASSERT_NE(said, std::string::npos) << log;
  EXPECT_EQ(log.find(line, said + 1), std::string::npos) << "once";
  EXPECT_LT(said, log.find(box));
  EXPECT_THAT(log, HasSubstr("d3d12: device started without textures (1280x720"));
  EXPECT_THAT(log, testing::Not(HasSubstr("device ready")));
  EXPECT_THAT(log, testing::Not(HasSubstr("guest trap")));
  EXPECT_TRUE(Running()) << log;
}

// The menu's first entry starts a new game, asserted by the title's own words read through the
// diagnostic pad's peeks: the level becomes current, hero 0 is placed at the player's start in
// its default state, the loading screen goes, the level's steps run and animate the hero, its
// frames are presented, the stick runs the hero the way it faces (up the screen when pushed up),
// and pushed right as the run command pushes it the hero runs to the wall round the square, which
// holds it, the view following, its shadow on the floor.
TEST_F(SyntheticDiscProgram, TheMenusFirstEntryStartsAGameWhoseHeroThePadMoves) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return MenuOpened(); }, 60s)) << Log() << disc::DescribeChoice(d.choice);
  const std::optional<std::string> menuLevel = PeekText(state::kCurrentLevelName);
  ASSERT_TRUE(menuLevel) << Log();
  EXPECT_EQ(menuLevel, PeekText(mainloop::kSessionStartDestination));
  const std::optional<std::string> gameLevel = PeekText(mainloop::kSessionEndDestination);
  ASSERT_TRUE(gameLevel);
  ASSERT_NE(*gameLevel, *menuLevel);
  EXPECT_EQ(Peek(new_game::kPlayerHero), 0u) << "no hero on the menu";

  ASSERT_TRUE(Send("START")) << Log();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(Send("A")) << Log();

  // The level change makes the game's first level current and places hero 0.
  ASSERT_TRUE(WaitFor([&] { return PeekText(state::kCurrentLevelName) == gameLevel; }, 90s))
      << PeekText(state::kCurrentLevelName).value_or("?") << "\n" << Log();
  uint32_t hero = 0;
  ASSERT_TRUE(WaitFor([&] { return (hero = Peek(new_game::kPlayerHero)) != 0 && hero != kUnread; }, 60s)) << Log();

  // It stands in the level: its own table, at the player's start position, in its default state.
  const auto placed = PeekWords({hero, hero + new_game::kHeroPosition, hero + new_game::kHeroPosition + 4,
                                 new_game::kStartPositions, new_game::kStartPositions + 4,
                                 hero + new_game::kHeroState});
  ASSERT_TRUE(placed) << Log();
  EXPECT_EQ((*placed)[0], new_game::kHeroTable);
  EXPECT_EQ(AsFloat((*placed)[1]), AsFloat((*placed)[3]));
  EXPECT_EQ(AsFloat((*placed)[2]), AsFloat((*placed)[4]));
  EXPECT_EQ(int32_t((*placed)[5]), 0);

  // The loading screen goes, the level's steps run (the game tick counts them) and the hero's
  // update animates it; its frames go on being presented.
  std::optional<std::vector<uint32_t>> gameplay;
  const auto inGameplay = [&] {
    gameplay = PeekWords({mainloop::LoadingActive.kAddress, state::GameTick.kAddress,
                          hero + new_game::kHeroAnimationTick, state::FrameCounter.kAddress});
    return gameplay && ((*gameplay)[0] & 0xFF) == 0 && int32_t((*gameplay)[1]) > 0 && int32_t((*gameplay)[2]) > 0;
  };
  ASSERT_TRUE(WaitFor(inGameplay, 60s)) << Log();
  const int32_t firstFrame = int32_t((*gameplay)[3]);
  EXPECT_TRUE(WaitFor([&] { return int32_t(Peek(state::FrameCounter.kAddress)) >= firstFrame + 2; }, 30s))
      << "its frames are presented";
  EXPECT_EQ(Peek(new_game::kPlayerHero), hero);
  const auto standing = PeekWords({hero + new_game::kHeroPosition, hero + new_game::kHeroPosition + 4});
  ASSERT_TRUE(standing);
  EXPECT_EQ(AsFloat((*standing)[0]), AsFloat((*placed)[3])) << "no input, no move";
  EXPECT_EQ(AsFloat((*standing)[1]), AsFloat((*placed)[4]));

  // The frame shows the level's mesh and the hero where the view puts them.
  ExpectTheLevelAndTheHeroInTheFrame(hero);

  // From where it stands at the start, the stick pushed right by thirty of the run command's
  // presses (as scripts/test.sh's run pushes it): the hero runs on to the wall round the square,
  // which holds it no nearer to a raised sample than its radius less a quarter, on the floor.
  for (int press = 0; press < 30; ++press) {
    const auto next = std::chrono::steady_clock::now() + new_game::kRunCommandPeriod;
    ASSERT_TRUE(Send("MOVE_RIGHT")) << Log();
    std::this_thread::sleep_until(next);
  }
  std::this_thread::sleep_for(1s);
  const std::optional<std::array<float, 3>> pushed = HeroPlace(hero);
  ASSERT_TRUE(pushed) << Log();
  const double touch = disc::DistanceToTheWall((*pushed)[0], (*pushed)[1]);
  std::printf("pushed from its start, the hero rests against the wall at %.3f,%.3f, %.4f from its nearest raised sample\n",
              (*pushed)[0], (*pushed)[1], touch);
  EXPECT_GT((*pushed)[0] - AsFloat((*placed)[3]), disc::kLevelMeshHalf / 4) << "it ran on to the wall";
  EXPECT_GE(touch, disc::kHeroRadius - 0.25) << "against the wall, not in it";
  EXPECT_LT(touch, disc::kHeroRadius + 1.0) << (*pushed)[0] << "," << (*pushed)[1];
  EXPECT_EQ((*pushed)[2], 0.0f) << "on the floor";

  // The stick steers (each press lasts 150 ms; the peeks that read what it does leave it on): the
  // hero turns to the heading the stick points to and runs the way it faces, its step read while
  // the stick is held. Pushed up it runs up the screen (the view looks on from behind it), pulled
  // back it runs back down the screen, past where it stood; to the right it runs +x, to the left
  // back, -x (as far as the wall round the square lets it). Its running speed rises, and running is
  // the default state's.
  const uint32_t view = Peek(new_game::kViewObject);
  ASSERT_NE(view, kUnread);
  const auto yaw = PeekWords({view + new_game::kViewYaw});
  ASSERT_TRUE(yaw);
  const uint32_t port = Peek(new_game::kPlayerZeroPort);
  ASSERT_NE(port, kUnread);
  const uint32_t pad = new_game::PadRecord(port & 0xFF);
  struct Push {
    const char* command;
    double screenY;  // the way it runs up (-1) or down (1) the screen, or 0
    double way;      // the way it runs along x (the stick's x as the title reads it), or 0
  };
  const std::optional<std::array<float, 3>> origin = HeroPlace(hero);
  ASSERT_TRUE(origin) << Log();
  std::array<float, 3> forward{};
  for (const Push& push : {Push{"MOVE_UP", -1, 0}, Push{"MOVE_DOWN", 1, 0}, Push{"MOVE_RIGHT", 0, 1}, Push{"MOVE_LEFT", 0, -1}}) {
    SCOPED_TRACE(push.command);
    const std::optional<std::array<float, 3>> start = HeroPlace(hero);
    ASSERT_TRUE(start) << Log();
    // The stick held as the command holds it (only along y, or along x the command's way), read in
    // the same peek as what it moves.
    const auto held = [&](float x, float y) {
      return push.way == 0 ? std::fabs(y) > 0.9 && std::fabs(x) < 0.1 : x * push.way > 0.9 && std::fabs(y) < 0.1;
    };
    // The heading the stick points to, from the stick as the title reads it while it is held.
    std::optional<std::vector<uint32_t>> turned;
    int32_t target = 0;
    const bool turns = WaitFor([&] {
      if (!Send(push.command)) return false;
      turned = PeekWords({hero + new_game::kHeroHeading, pad + new_game::kPadStickX, pad + new_game::kPadStickY});
      if (!turned || !held(AsFloat((*turned)[1]), AsFloat((*turned)[2]))) return false;
      target = new_game::StickHeading(AsFloat((*turned)[1]), AsFloat((*turned)[2]), int16_t((*yaw)[0]));
      return std::abs(new_game::HeadingDifference((*turned)[0] & 0xFFFF, target)) < 8;
    }, 60s);
    ASSERT_TRUE(turns) << "heading " << (turned ? int16_t((*turned)[0]) : 0) << ", the stick's " << int16_t(target) << "\n" << Log();
    // Running: away from where it stood (pulled back, past the place it first stood), its step the
    // way it faces.
    std::optional<std::vector<uint32_t>> running;
    const auto f = [&](size_t k) { return AsFloat((*running)[k]); };
    const bool moved = WaitFor([&] {
      if (!Send(push.command)) return false;
      running = PeekWords({hero + new_game::kHeroPosition, hero + new_game::kHeroPosition + 4, hero + new_game::kHeroSpeed,
                           hero + new_game::kHeroState, hero + new_game::kHeroStepVelocity,
                           hero + new_game::kHeroStepVelocity + 4, hero + new_game::kHeroHeading,
                           pad + new_game::kPadStickX, pad + new_game::kPadStickY});
      if (!running || !held(f(7), f(8))) return false;
      const double dx = f(0) - (*start)[0], dy = f(1) - (*start)[1];
      const bool behind = (f(0) - (*origin)[0]) * (forward[0] - (*origin)[0]) + (f(1) - (*origin)[1]) * (forward[1] - (*origin)[1]) < 0;
      return std::hypot(dx, dy) > 2.0 && (push.way == 0 || dx * push.way > 2.0) && f(2) > 0.0f &&
             (push.screenY <= 0 || behind);
    }, 60s);
    ASSERT_TRUE(moved) << Log();
    const std::array<float, 3> at = {f(0), f(1), (*start)[2]};
    if (push.screenY < 0) forward = at;
    EXPECT_EQ(int32_t((*running)[3]), 0) << "running is the default state's";
    const uint32_t heading = (*running)[6] & 0xFFFF;
    EXPECT_GT(new_game::FacingCosine(heading, f(4), f(5)), 0.99)
        << "heading " << int16_t(heading) << ", its step " << f(4) << "," << f(5);
    if (push.way != 0) {
      EXPECT_GT(f(4) * push.way, 0.0f) << "its step runs that way";
      EXPECT_LT(std::fabs(f(5)), std::fabs(f(4)) * 0.1f) << "along x";
    } else {
      // Where it stood and where it runs through the view the frame draws with, the run in front of
      // the eye.
      SeenFrame seen;
      ReadView(&seen);
      if (HasFatalFailure()) return;
      const view_projection::ScreenPoint a = seen.Where(*start), b = seen.Where(at);
      EXPECT_GT(a.w, 0.0);
      EXPECT_GT(b.w, 0.0);
      EXPECT_GT((b.y - a.y) * push.screenY / std::hypot(b.x - a.x, b.y - a.y), 0.9)
          << "on the screen from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
    }
  }
  // Pushed right for six seconds, it runs across the square to the wall, the view following.
  ExpectTheViewToFollowTheHeroToTheWall(hero);
  // The d-pad chooses the partner's follow mode, and the selection sound is heard.
  ExpectTheSelectionSoundHeard();
  const std::string log = Log();
  // The disc's table gives no command prefix: the program took it from the texts the menu traces.
  EXPECT_EQ(d.gameData.count("kSwfCommandPrefix"), 0u);
  EXPECT_THAT(log, HasSubstr("front end: the command prefix \"" + d.names.commandPrefix +
                             "\" is taken from the texts the movies push for their Trace actions"));
  EXPECT_THAT(log, HasSubstr("HVN diagnostic pad: MOVE_LEFT"));
  EXPECT_THAT(log, HasSubstr("HVN diagnostic pad: MOVE_RIGHT"));
  EXPECT_THAT(log, testing::Not(HasSubstr("guest trap")));
  EXPECT_THAT(log, testing::Not(HasSubstr("crash:")));
  EXPECT_THAT(log, testing::Not(HasSubstr("it stops at its read-error screen")));
  EXPECT_TRUE(Running()) << log;
}

}  // namespace
