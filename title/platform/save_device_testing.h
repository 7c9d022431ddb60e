/*
 * The fakes here all work on the fixture's own members: a test fills `saves` and `files`, queues
 * requests through `Request`, then calls `RunWorker`, which runs the worker on the test's own
 * thread. The faked calls read and change those members, and the test checks them afterwards.
 * Written bytes gather in an `open` entry and reach `files` when the handle closes. The failure
 * switches are read at the moment of each faked call, so set them before the step they should hit.
 */
#pragma once
// Fixture for the save device's tests: a fake hard disk of saved-game folders behind the
// system library's saved-game, file and signature calls (with failures to inject), and the
// text routines the save device calls, each faked with its owner's contract.

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/libs/xapi_saves.h"
#include "title/platform/save_device.h"

namespace save_testing {

using guest::Cdecl;
using guest::Stdcall;

// Each kind of handle has its own value, so a fake that checks its handle notices one of the wrong
// kind.
inline constexpr uint32_t kFindHandle = 0x7700;
inline constexpr uint32_t kSignatureHandle = 0x7800;
inline constexpr uint32_t kFileHandleBase = 0x7900;

// Thrown by the worker's sleep to end its loop in a test.
struct StopSaveWorker {};

// The deterministic stand-in for the data signature: a 64-bit FNV-1a hash of the data,
// spread over the 20 digest bytes. Any changed byte changes it.
inline std::vector<uint8_t> FakeDigest(const std::vector<uint8_t>& data) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint8_t b : data) h = (h ^ b) * 0x100000001B3ull;
  std::vector<uint8_t> d(20);
  // The eight hash bytes repeat over the 20 positions, and `i % 8` keeps the shift below 64. The
  // XOR with `i * 37` makes the repeats differ: positions 0, 8 and 16 use the same hash byte,
  // XORed with 0x00, 0x28 and 0x50.
  for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(h >> (8 * (i % 8))) ^ uint8_t(i * 37);
  return d;
}

// The fixture follows one enumeration and one signature at a time, because `findIndex` and
// `signing` are single members. Starting a second one restarts the first.
class SaveDeviceTest : public testing_guest::GuestTest {
 protected:
  struct SavedGame {
    std::u16string name;
    std::string folder;
    uint64_t writeTime = 0;
  };
  // An empty `path` marks a closed handle. For reading, `bytes` is a copy of the file taken at
  // opening and `offset` is the next byte to hand out; for writing, `bytes` collects the output
  // and `offset` stays 0.
  struct OpenFile {
    std::string path;
    bool write = false;
    std::vector<uint8_t> bytes;
    size_t offset = 0;
  };

  // One saved game as the title writes it: the data and its signature, plus extra bytes.
  static std::vector<uint8_t> SaveFileBytes(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file = data;
    const std::vector<uint8_t> d = FakeDigest(data);
    file.insert(file.end(), d.begin(), d.end());
    return file;
  }
  // The level name lies in 40 zeroed bytes at the front, so it may have at most 39 characters
  // before its terminator runs into the `fill` bytes.
  static std::vector<uint8_t> SaveData(const std::string& level, uint8_t fill) {
    std::vector<uint8_t> data(platform::kSaveDataSize, fill);
    std::memset(data.data(), 0, 40);
    std::memcpy(data.data(), level.c_str(), level.size() + 1);
    return data;
  }
  // A saved game of slot `digit` - 1 in folder n: "Halvern <digit>".
  std::string AddSave(char16_t digit, const std::vector<uint8_t>& file) {
    const std::string folder = "U:\\SAVE" + std::to_string(nextFolder++) + "\\";
    // The time's low byte is the number of games already present, so the first game gets 0 and the
    // second 1. The faked time conversion shows that byte as the seconds.
    saves.push_back({std::u16string(u"Halvern ") + digit, folder, 0x01D0000000000000ull + saves.size()});
    files[folder + "savedata.dat"] = file;
    return folder;
  }
  // Stops at the terminator, which is left out of the result, or after `limit` units if none is
  // found.
  static std::u16string Wide(uint32_t at, uint32_t limit = 256) {
    std::u16string s;
    for (uint32_t i = 0; i < limit; ++i) {
      const uint16_t u = memory::Load16(at + 2 * i);
      if (u == 0) break;
      s.push_back(char16_t(u));
    }
    return s;
  }
  uint32_t AllocWide(const std::u16string& text) {
    const uint32_t at = Alloc(uint32_t(2 * (text.size() + 1)));
    for (size_t i = 0; i < text.size(); ++i) memory::Store16(at + 2 * uint32_t(i), text[i]);
    return at;
  }
  std::string Text(uint32_t at) { return memory::ReadGuestCString(at, 1024); }
  // The saved-game record of the enumeration, as the library fills it.
  void FillFind(uint32_t find, const SavedGame& s) {
    // Zeroing the record first ends the name, since the loop below stores no terminator, and
    // clears what a longer name from the previous find left behind.
    memory::FillGuest(find, 0, sizeof(xapi::GameFindData));
    memory::Store64(find + offsetof(xapi::GameFindData, lastWriteTime), s.writeTime);
    memory::WriteGuestCString(find + offsetof(xapi::GameFindData, saveGameDirectory), s.folder, 260);
    for (size_t i = 0; i < s.name.size(); ++i)
      memory::Store16(find + offsetof(xapi::GameFindData, saveGameName) + 2 * uint32_t(i), s.name[i]);
  }
  // sprintf with one argument: %c, %d or %s.
  static int32_t MiniSprintf(uint32_t buffer, uint32_t format, uint32_t argument) {
    const std::string f = memory::ReadGuestCString(format, 256);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
      // Only the single letter right after `%` is read, so widths and `%%` are not supported, and
      // a `%` at the very end is copied as it is. "Slot %d" with 3 gives "Slot 3" and the answer
      // 6, the length without the terminator.
      if (f[i] != '%' || i + 1 >= f.size()) {
        out.push_back(f[i]);
        continue;
      }
      const char d = f[++i];
      if (d == 'c') out.push_back(char(argument));
      if (d == 'd') out += std::to_string(int32_t(argument));
      if (d == 's') out += memory::ReadGuestCString(argument, 1024);
    }
    memory::WriteGuestCString(buffer, out, uint32_t(out.size() + 1));
    return int32_t(out.size());
  }

  void SetUp() override {
    GuestTest::SetUp();
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress, &MiniSprintf);
    // The text routines of the main loop.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A1E2, [](uint32_t dst, uint32_t src) {
      const std::string s = memory::ReadGuestCString(src, 1024);
      // The loop runs one step past the text to store the terminator. The cast to `uint8_t`
      // prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
      for (size_t i = 0; i <= s.size(); ++i) memory::Store16(dst + 2 * uint32_t(i), i < s.size() ? uint8_t(s[i]) : 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x3A201, [](uint32_t dst, uint32_t src) {
      for (uint32_t i = 0;; ++i) {
        const uint16_t u = memory::Load16(src + 2 * i);
        memory::Store8(dst + i, uint8_t(u));
        // The test comes after the store, so the terminator is copied too. It looks at the whole
        // unit, not just the low byte that was kept.
        if (u == 0) break;
      }
    });
    // FormatTextV: %d takes its value as a float.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x3A37E, [this](uint32_t dst, uint32_t format, uint32_t first) {
      // Keeps the raw bits of the first value for every call, whether or not the format uses them.
      formatValues.push_back(first);
      std::u16string out;
      const std::u16string f = Wide(format);
      for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == u'%' && i + 1 < f.size() && f[i + 1] == u'd') {
          // The argument holds a float's bits, so they are copied rather than converted:
          // 0x40400000 is 3.0 and prints "3". Every `%d` in the format prints this same value.
          float v;
          std::memcpy(&v, &first, 4);
          for (char ch : std::to_string(int32_t(v))) out.push_back(char16_t(ch));
          ++i;
        } else {
          out.push_back(f[i]);
        }
      }
      for (size_t i = 0; i <= out.size(); ++i) memory::Store16(dst + 2 * uint32_t(i), i < out.size() ? out[i] : 0);
    });
    // The keyed text lookup: the key's own name, widened.
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      const std::string k = memory::ReadGuestCString(key, 64);
      return AllocWide(std::u16string(k.begin(), k.end()));
    });
    // The queue's mutex; the single-thread tests take it without contention.
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [this](uint32_t, uint32_t ms) {
      EXPECT_EQ(ms, 0xFFFFFFFFu);
      ++mutexWaits;
      // Zero tells the caller that the wait succeeded and it now holds the mutex. Equal counts of
      // waits and releases show that each lock was paired with an unlock.
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [this](uint32_t) {
      ++mutexReleases;
      return 1u;
    });
    Fake<Stdcall, void(uint32_t)>(libs::kSleepAt, [](uint32_t ms) {
      EXPECT_EQ(ms, 100u);
      const platform::SaveRequestQueue& q = *platform::TheSaveRequestQueue;
      // Equal indexes alone do not mean an empty ring. Eight requests queued from index 0 bring
      // `writeIndex` back to 0 with `spare` set to 1, and the worker must then go on. Otherwise
      // the sleep returns at once, so tests never really wait.
      if (q.readIndex == q.writeIndex && q.spare == 0) throw StopSaveWorker{};
    });
    FakeDisk();
  }

  void FakeDisk() {
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kFindFirstSaveGameAt, [this](uint32_t root, uint32_t find) {
      EXPECT_EQ(Text(root), "U:\\");
      // The invalid handle value means nothing was found. `openFinds` stays unchanged, as there is
      // no handle to close.
      if (saves.empty()) return 0xFFFFFFFFu;
      findIndex = 0;
      FillFind(find, saves[0]);
      ++openFinds;
      return kFindHandle;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kFindNextSaveGameAt, [this](uint32_t h, uint32_t find) {
      EXPECT_EQ(h, kFindHandle);
      if (++findIndex >= saves.size()) return 0u;
      FillFind(find, saves[findIndex]);
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kCloseFindHandleAt, [this](uint32_t h) {
      EXPECT_EQ(h, kFindHandle);
      --openFinds;
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kCreateSaveGameAt, [this](uint32_t root, uint32_t name, uint32_t disposition, uint32_t, uint32_t folder,
                                        uint32_t size) {
          EXPECT_EQ(Text(root), "U:\\");
          // Disposition 4 is "open always": a game with this name gives back its existing folder,
          // and only an unknown name makes a new one.
          EXPECT_EQ(disposition, 4u);
          EXPECT_EQ(size, 256u);
          if (failCreateSaveGame) return 5u;
          const std::u16string n = Wide(name);
          std::string path;
          for (const SavedGame& s : saves)
            if (s.name == n) path = s.folder;
          if (path.empty()) {
            path = "U:\\SAVE" + std::to_string(nextFolder++) + "\\";
            saves.push_back({n, path, 0});
          }
          memory::WriteGuestCString(folder, path, size);
          return 0u;
        });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kDeleteSaveGameAt, [this](uint32_t, uint32_t name) {
      const std::u16string n = Wide(name);
      for (size_t i = 0; i < saves.size(); ++i) {
        if (saves[i].name != n) continue;
        // Removes every file whose path starts with the game's folder. The folder's closing
        // backslash matters: without it, deleting `U:\SAVE1` would also take the files of
        // `U:\SAVE10`. `erase` returns the next entry, which keeps the iterator valid.
        for (auto it = files.begin(); it != files.end();)
          it = it->first.rfind(saves[i].folder, 0) == 0 ? files.erase(it) : std::next(it);
        saves.erase(saves.begin() + long(i));
        return 0u;
      }
      return 2u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kCreateFileAt, [this](uint32_t name, uint32_t access, uint32_t share, uint32_t, uint32_t disposition,
                                    uint32_t attributes, uint32_t) {
          EXPECT_EQ(share, 0u);
          EXPECT_EQ(attributes, 0x80u);
          OpenFile f;
          f.path = Text(name);
          f.write = access == platform::kSaveGenericWrite;
          if (f.write) {
            // Disposition 2 is "create always" and 3 is "open existing". Opening for writing
            // leaves `files` alone, so the old contents can still be read until the close.
            EXPECT_EQ(disposition, 2u);
          } else {
            EXPECT_EQ(disposition, 3u);
            auto it = files.find(f.path);
            if (it == files.end()) return 0xFFFFFFFFu;
            f.bytes = it->second;
          }
          open.push_back(f);
          // The handle is the entry's position in `open`: 0x7900 for the first file, 0x7901 for
          // the next. Entries are never removed, so no handle value is used twice in a test.
          return kFileHandleBase + uint32_t(open.size() - 1);
        });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kReadFileAt, [this](uint32_t h, uint32_t buffer, uint32_t count, uint32_t done, uint32_t) {
          OpenFile& f = open.at(h - kFileHandleBase);
          // A read past the end is cut short and still succeeds: asking for 100 bytes with 30 left
          // gives 30, and the next read gives 0.
          const size_t n = std::min<size_t>(count, f.bytes.size() - f.offset);
          memory::CopyToGuest(buffer, f.bytes.data() + f.offset, n);
          f.offset += n;
          memory::Store32(done, uint32_t(n));
          return 1u;
        });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kWriteFileAt, [this](uint32_t h, uint32_t buffer, uint32_t count, uint32_t done, uint32_t) {
          OpenFile& f = open.at(h - kFileHandleBase);
          EXPECT_TRUE(f.write);
          uint32_t n = count;
          // The limit counts the total for one open file, not one call. With a limit of 100, two
          // writes of 60 take 60 and then 40, and the second reports failure. Set the limit before
          // the file's first write, because the subtraction needs a total no larger than the
          // limit.
          if (writeLimit >= 0) n = std::min<uint32_t>(count, uint32_t(writeLimit) - uint32_t(f.bytes.size()));
          std::vector<uint8_t> bytes(n);
          memory::CopyFromGuest(bytes.data(), buffer, n);
          f.bytes.insert(f.bytes.end(), bytes.begin(), bytes.end());
          memory::Store32(done, n);
          return n == count ? 1u : 0u;
        });
    // A write handle lands its file whole on its close, as the host's file layer does.
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kCloseHandleAt, [this](uint32_t h) {
      OpenFile& f = open.at(h - kFileHandleBase);
      EXPECT_FALSE(f.path.empty()) << "closed twice";
      if (f.write) {
        // A failed commit still closes the handle but leaves `files` as it was, so an earlier file
        // at that path survives. It is not counted in `closes`.
        if (failCommit) {
          f.path.clear();
          return 0u;
        }
        files[f.path] = f.bytes;
      }
      f.path.clear();
      ++closes;
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kCopyFileAt, [this](uint32_t from, uint32_t to,
                                                                                   uint32_t failIfExists) {
      EXPECT_EQ(failIfExists, 0u);
      // Recorded before the outcome is known, so failed copies are listed too, in call order.
      copies.push_back(Text(from) + " -> " + Text(to));
      // This image copy succeeds even with `failCopy` set and needs no entry in `files`; the
      // switch affects only the other copies.
      if (Text(from) == "D:\\media\\saveimage.xbx") {
        files[Text(to)] = {1, 2, 3};
        return 1u;
      }
      if (failCopy || !files.count(Text(from))) return 0u;
      files[Text(to)] = files[Text(from)];
      return 1u;
    });
    Fake<Stdcall, uint32_t(uint32_t)>(libs::kBeginDataSignatureAt, [this](uint32_t kind) {
      EXPECT_EQ(kind, 0u);
      signing.clear();
      return failSignature ? 0xFFFFFFFFu : kSignatureHandle;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t)>(libs::kUpdateDataSignatureAt,
                                                           [this](uint32_t h, uint32_t data, uint32_t size) {
                                                             EXPECT_EQ(h, kSignatureHandle);
                                                             const size_t at = signing.size();
                                                             // Data is appended, so feeding it in pieces gives
                                                             // the same digest as feeding it whole.
                                                             // `SaveFileBytes` uses the same hash, which is why
                                                             // its files match the signature computed here.
                                                             signing.resize(at + size);
                                                             memory::CopyFromGuest(signing.data() + at, data, size);
                                                             return 0u;
                                                           });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kEndDataSignatureAt, [this](uint32_t h, uint32_t digest) {
      EXPECT_EQ(h, kSignatureHandle);
      const std::vector<uint8_t> d = FakeDigest(signing);
      memory::CopyToGuest(digest, d.data(), d.size());
      return 0u;
    });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        libs::kGetDiskFreeSpaceExAt, [this](uint32_t root, uint32_t available, uint32_t total, uint32_t totalFree) {
          EXPECT_EQ(Text(root), "U:\\");
          // The OR is zero only if both pointers are null, so the caller may ask for nothing but
          // the available bytes.
          EXPECT_EQ(total | totalFree, 0u);
          memory::Store64(available, freeBytes);
          return 1u;
        });
    Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(libs::kFileTimeToSystemTimeAt, [](uint32_t fileTime, uint32_t out) {
      const uint64_t t = memory::Load64(fileTime);
      // The fields follow the system time layout, with the day of the week third. A time ending in
      // byte 2 reads as 7 March 2005, 14:05:02.
      const uint16_t fields[8] = {2005, 3, 1, 7, 14, 5, uint16_t(t & 0xFF), 0};
      for (uint32_t i = 0; i < 8; ++i) memory::Store16(out + 2 * i, fields[i]);
      return 1u;
    });
  }

  int32_t Request(int32_t code, int32_t a = 0, int32_t b = 0) {
    return Call<Cdecl, int32_t(int32_t, int32_t, int32_t)>(0x13FD24, code, a, b);
  }
  // Runs the worker until it finds the queue empty.
  void RunWorker() {
    // The exception leaves the worker without unwinding the guest stack, so the stack pointer is
    // saved here and put back afterwards. Without that, each run would leave the guest stack lower
    // than before.
    const uint32_t esp = c.esp;
    try {
      Call<Stdcall, uint32_t(uint32_t)>(platform::kSaveWorkerAt, 0u);
    } catch (const StopSaveWorker&) {
    }
    c.esp = esp;
  }
  void Queue(int32_t code, int32_t a = 0) {
    // A queued code answers 1 even when the full ring refuses it, so this check does not prove the
    // request is waiting. Queue at most eight before running the worker.
    ASSERT_EQ(Request(code, a), 1);
  }
  std::vector<uint8_t> File(const std::string& path) {
    // Uses `find` because `[]` would add an empty entry for a missing path. A missing file and an
    // empty one both come back as no bytes.
    auto it = files.find(path);
    return it == files.end() ? std::vector<uint8_t>{} : it->second;
  }
  std::vector<uint8_t> GuestBytes(uint32_t at, uint32_t size) {
    std::vector<uint8_t> out(size);
    memory::CopyFromGuest(out.data(), at, size);
    return out;
  }
  void PutSaveBuffer(const std::vector<uint8_t>& data) {
    memory::CopyToGuest(platform::kSaveBuffer, data.data(), data.size());
  }

  // The order here is the order in which the enumeration reports the games.
  std::vector<SavedGame> saves;
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<OpenFile> open;
  std::vector<std::string> copies;
  std::vector<uint8_t> signing;
  std::vector<uint32_t> formatValues;
  size_t findIndex = 0;
  // `openFinds` returns to 0 once every enumeration is closed. `nextFolder` is shared by `AddSave`
  // and the faked game creation, so their folder names never clash.
  int openFinds = 0, closes = 0, nextFolder = 1;
  std::atomic<int> mutexWaits{0}, mutexReleases{0};
  uint64_t freeBytes = 100ull << 20;
  int64_t writeLimit = -1;  // bytes a write file may take before writes fall short
  bool failCreateSaveGame = false, failCommit = false, failCopy = false, failSignature = false;
};

}  // namespace save_testing
