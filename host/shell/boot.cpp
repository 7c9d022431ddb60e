/*
 * Loads the parsed game image into guest memory, connects it to the translated code and the
 * kernel, and starts its main thread. Boot calls the step functions in a fixed order and returns
 * false at the first failure, leaving what earlier steps did in place. Two process-wide pointers
 * carry results out: the image, set right after parsing, and the data left by a previous run, set
 * once the partitions are mounted. The remaining functions serve a relaunch: WriteLaunchData
 * leaves the file that TakeCarriedOver consumes in the next run, and the quoting functions build
 * that run's command line.
 */
#include "host/shell/boot.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "host/kernel/data_exports.h"
#include "host/kernel/firmware.h"
#include "host/kernel/threads.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/globals.h"
#include "host/runtime/memory.h"
#include "host/runtime/stand_in.h"
#include "host/shell/files.h"
#include "host/shell/files_host.h"
#include "host/shell/boot_kernel.h"
#include "host/shell/log.h"
#include "host/shell/shell.h"
#include "host/shell/title_profile.h"
#include "host/shell/title_startup.h"
#include "host/shell/translation_config.h"

namespace boot {
namespace {

XbeImage* g_image = nullptr;  // never destroyed: translated code reads it until exit
// Null until Boot has mounted the partitions; CarriedOverFromPreviousRun gives an empty record
// until then.
CarriedOver* g_carried = nullptr;

// The guest main thread's stack when the image asks for less.
constexpr uint32_t kMainThreadStack = 0x10000;

// Works on single UTF-16 units, so a character stored as a surrogate pair becomes two question
// marks. The result is plain printable ASCII for the log.
std::string NarrowTitle(const std::u16string& text) {
  std::string out;
  for (char16_t ch : text) out.push_back(ch >= 0x20 && ch < 0x7F ? char(ch) : '?');
  return out;
}

void LogImage(const XbeImage& x) {
  log::Print(log::kInfo, "boot: default.xbe: \"%s\", title id %08X, %zu sections, %s image",
             NarrowTitle(x.titleName).c_str(), x.titleId, x.sections.size(),
             x.debugImage ? "debug" : "retail");
  for (const XbeSection& s : x.sections)
    log::Print(log::kDetail, "boot: section %-8s %08X..%08X, %u bytes in the file",
               s.name.c_str(), s.virtualAddress, s.virtualAddress + s.virtualSize, s.rawSize);
  std::string libraries;
  for (const XbeLibrary& l : x.libraries) {
    // snprintf cuts a longer entry to 63 characters, including the separator that precedes all but
    // the first library.
    char one[64];
    std::snprintf(one, sizeof one, "%s%s %u.%u.%u", libraries.empty() ? "" : ", ", l.name.c_str(),
                  l.major, l.minor, l.build);
    libraries += one;
  }
  if (!libraries.empty()) log::Print(log::kInfo, "boot: libraries %s", libraries.c_str());
}

// The file is removed even when it could not be read, so that a bad file is not met again at the
// next start. A missing file returns false without a log line, and a failed deletion is logged but
// does not discard the bytes already read.
bool ReadAndDelete(const std::filesystem::path& file, std::vector<uint8_t>& bytes, uint64_t limit) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return false;
  bool read = ReadHostFile(file, bytes, limit);
  if (!read) log::Print(log::kError, "boot: cannot read %s; ignored", shell::PathText(file).c_str());
  std::filesystem::remove(file, error);
  if (error)
    log::Print(log::kError, "boot: cannot delete %s (%s)", shell::PathText(file).c_str(),
               error.message().c_str());
  return read;
}

}  // namespace

// Dereferences the pointer without a check, so it may be called only after Boot has parsed the
// image; HasImage tells whether that has happened.
const XbeImage& Image() { return *g_image; }
bool HasImage() { return g_image != nullptr; }

const CarriedOver& CarriedOverFromPreviousRun() {
  static const CarriedOver empty;
  return g_carried ? *g_carried : empty;
}

// A pinned entry of 0 means that the translation names none, and the first test is skipped. The
// error pointer may be null.
bool CheckEntryPoint(const XbeImage& image, uint32_t pinnedEntry, std::string* error) {
  char text[160];
  if (pinnedEntry && image.entryPoint != pinnedEntry) {
    std::snprintf(text, sizeof text,
                  "the image's entry point is %08X; this program was translated for %08X",
                  image.entryPoint, pinnedEntry);
    if (error) *error = text;
    return false;
  }
  // One unsigned comparison covers both ends of the range, because an address below the beginning
  // wraps to a huge value. With a range of 0x1000 to 0x3000, 0x0FFF gives 0xFFFFFFFF, which
  // exceeds 0x2000; 0x3000 itself is refused too.
  if (image.entryPoint - dispatch::kCodeBegin >= dispatch::kCodeEnd - dispatch::kCodeBegin) {
    std::snprintf(text, sizeof text,
                  "the image's entry point %08X lies outside the translated code (%08X..%08X)",
                  image.entryPoint, dispatch::kCodeBegin, dispatch::kCodeEnd);
    if (error) *error = text;
    return false;
  }
  return true;
}

bool MapImage(const XbeImage& image) {
  // Memory has to be committed before it is copied into; the short-circuit keeps that order and
  // skips the copy when the commit fails.
  if (!memory::Commit(image.baseAddress, image.headersSize) ||
      !memory::CopyToGuest(image.baseAddress, image.bytes.data(), image.headersSize)) {
    log::Print(log::kError, "boot: cannot map the image headers");
    return false;
  }
  for (const XbeSection& s : image.sections) {
    if (s.virtualSize == 0) continue;
    // The file may hold more or less than the section occupies. With 0x200 raw bytes and a virtual
    // size of 0x350, 0x200 are copied and 0x150 zeroed; with 0x400 raw bytes, 0x350 are copied and
    // nothing is left to zero.
    uint32_t copy = std::min(s.rawSize, s.virtualSize);
    if (!memory::Commit(s.virtualAddress, s.virtualSize) ||
        !memory::CopyToGuest(s.virtualAddress, image.bytes.data() + s.rawAddress, copy) ||
        !memory::FillGuest(s.virtualAddress + copy, 0, s.virtualSize - copy)) {
      log::Print(log::kError, "boot: cannot map section %s", s.name.c_str());
      return false;
    }
  }
  return true;
}

// Each thunk is overwritten as its import is resolved, so after a failure the earlier ones already
// hold their new addresses. The report is filled on success alone.
bool ResolveKernelImports(const XbeImage& image, ImportReport* report, std::string* error) {
  ImportReport r;
  for (size_t i = 0; i < image.kernelImports.size(); ++i) {
    uint32_t ordinal = image.kernelImports[i];
    if (ordinal >= dispatch::kKernelExportCount) {
      if (error)
        *error = "kernel import " + std::to_string(i) + " names ordinal " + std::to_string(ordinal) +
                 ", beyond the kernel's " + std::to_string(dispatch::kKernelExportCount);
      return false;
    }
    // The slot in the export window is the default target; it stays in place for functions and for
    // ordinals without an export.
    uint32_t target = exports::GuestAddress(ordinal);
    const exports::Export* e = exports::Find(ordinal);
    const kernel::DataExport* data = kernel::FindDataExport(ordinal);
    if (data && !(e && e->dataAddress)) {
      // The title would read the variable through its thunk: without it, the read lands in
      // the export window, far from any sign of what is missing.
      if (error)
        *error = "kernel import " + std::to_string(i) + " names data export " + std::to_string(ordinal) + " (" +
                 data->name + "), which this kernel does not have";
      return false;
    }
    // A data export needs the address of its storage, because the title reads through the thunk
    // instead of calling it. A missing function is merely recorded, since it does harm only if it
    // is called.
    if (e && e->dataAddress) {
      target = e->dataAddress;
      ++r.data;
    } else if (e && e->fn) {
      ++r.functions;
    } else {
      r.missing.push_back(ordinal);
    }
    // Thunks are four bytes each in import order, so import 3 goes to the table address plus 12.
    memory::Store32(image.kernelThunkAddress + 4 * uint32_t(i), target);
  }
  if (report) *report = std::move(r);
  return true;
}

bool BuildDispatchTable() {
  dispatch::SetMissingFunctionNamer(&translation::NameMissingFunction);
  dispatch::WriteOwnedVtables();
  guest::WriteUnlocatedData();
  size_t bound = dispatch::BindVirtuals();
  log::Print(log::kDetail, "boot: %zu virtual operations bound", bound);
  // The title's initialisers that nothing binds run as stand-ins rather than stop the start-up.
  guest::BindInitialiserStandIns(kTitleInitialisers.begin, kTitleInitialisers.end);
  auto conflicts = dispatch::RegistrationConflicts();
  for (const std::string& conflict : conflicts) log::Print(log::kError, "dispatch: %s", conflict.c_str());
  return conflicts.empty();
}

guest::ImageLayout ImageLayoutOf(const XbeImage& image) {
  guest::ImageLayout layout;
  for (const XbeSection& s : image.sections) {
    // Skips the same empty sections as MapImage, so the layout lists what was really mapped.
    // Section ends are exclusive.
    if (s.virtualSize == 0) continue;
    layout.sections.push_back({s.virtualAddress, s.virtualAddress + s.virtualSize, (s.flags & kSectionWritable) != 0,
                               (s.flags & kSectionExecutable) != 0});
  }
  layout.codeBegin = dispatch::kCodeBegin;
  layout.codeEnd = dispatch::kCodeEnd;
  return layout;
}

CarriedOver TakeCarriedOver(const std::filesystem::path& hardDisk) {
  CarriedOver c;
  if (ReadAndDelete(hardDisk / "launch.bin", c.launchData, kLaunchDataSize)) {
    log::Print(log::kInfo, "boot: launch data from the previous run (%zu bytes)", c.launchData.size());
  }
  // Read into a local first: the record receives the image only if its magic matches, while the
  // file is gone either way.
  std::vector<uint8_t> display;
  if (ReadAndDelete(hardDisk / "display.bin", display, kMaxDisplaySize)) {
    // Stays 0 for a file shorter than four bytes, which then fails the comparison like a wrong
    // magic does.
    uint32_t magic = 0;
    if (display.size() >= 4) std::memcpy(&magic, display.data(), 4);
    if (magic == kDisplayMagic) {
      c.display = std::move(display);
      log::Print(log::kInfo, "boot: displayed image from the previous run (%zu bytes)", c.display.size());
    } else {
      log::Print(log::kError, "boot: display.bin is not a displayed image; ignored");
    }
  }
  return c;
}

bool WriteLaunchData(const std::filesystem::path& hardDisk) {
  const uint32_t page = kernel::LaunchDataPage();
  // No page means there is nothing to hand over, which counts as success.
  if (!page) return true;
  std::vector<uint8_t> bytes(kernel::kLaunchPageSize);
  const std::filesystem::path file = hardDisk / "launch.bin";
  std::error_code error;
  std::filesystem::create_directories(hardDisk, error);
  std::shared_ptr<files::HostFolder> folder = files::HostFolder::Open(hardDisk);
  // The page is copied out of guest memory before the file is written, so an unreadable page
  // leaves no new launch.bin behind.
  if (!folder || !memory::CopyFromGuest(bytes.data(), page, bytes.size()) ||
      !files::WriteFileAtomically(*folder, "launch.bin", bytes, folder)) {
    log::Print(log::kError, "relaunch: cannot write %s; the new instance starts without launch data",
               shell::PathText(file).c_str());
    return false;
  }
  log::Print(log::kInfo, "relaunch: launch data page kept in %s", shell::PathText(file).c_str());
  return true;
}

std::filesystem::path InstanceHardDisk() {
  return files::HardDiskFolder(shell::ExeDirectory(), shell::InstanceNumber());
}

std::optional<std::string> FindRecompiledImage(std::string path) {
  // Only the path is lowered; the profile's executable names are compared as they stand and must
  // already be in lower case to match.
  for (char& ch : path) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  for (const shell::TitleImage& image : shell::Profile().images) {
    const std::string& exe = image.executable;
    // An empty name would match the end of any path, and a path shorter than the name would make
    // the subtraction below wrap.
    if (exe.empty() || path.size() < exe.size()) continue;
    if (path.compare(path.size() - exe.size(), exe.size(), exe) != 0) continue;
    if (path.size() == exe.size()) return image.name;
    // The name must start at a separator: game.xbe matches d:\game.xbe but not d:\mygame.xbe,
    // where a y comes before it.
    char before = path[path.size() - exe.size() - 1];
    if (before == '\\' || before == ';') return image.name;
  }
  return std::nullopt;
}

// Backslashes are held back as a count until the next character shows what they mean. One
// backslash before a quote becomes three and the quote, which reads back as a backslash and a
// literal quote; before an ordinary character the count is written unchanged.
std::string QuoteArgument(const std::string& argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char ch : argument) {
    if (ch == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: double them there, and escape the quote.
    out.append(ch == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(ch);
  }
  // A folder path that ends in a backslash would otherwise escape the closing quote and swallow
  // the next argument.
  out.append(2 * backslashes, '\\');  // before the closing quote
  out.push_back('"');
  return out;
}

// The arguments must not include the program itself, which is passed separately. An existing
// --relaunched is kept where it stands, so repeated relaunches do not pile up copies.
std::string RelaunchCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = QuoteArgument(program);
  bool relaunched = false;
  for (const std::string& a : arguments) {
    line += " " + QuoteArgument(a);
    relaunched = relaunched || a == "--relaunched";
  }
  if (!relaunched) line += " --relaunched";
  return line;
}

bool Boot(GameLocation game, const BootOptions& options) {
  if (!memory::Reserve()) return false;

  std::string error;
  // Only the image bytes are moved out of the game location; its source is still needed for
  // mounting further down.
  std::optional<XbeImage> parsed = ParseXbe(std::move(game.xbe), &error);
  if (!parsed) {
    log::Print(log::kError, "boot: default.xbe cannot be loaded: %s", error.c_str());
    return false;
  }
  g_image = new XbeImage(std::move(*parsed));
  const XbeImage& image = *g_image;
  LogImage(image);

  // Checked before mapping, so an image that the translated code does not fit never reaches guest
  // memory.
  if (!CheckEntryPoint(image, translation::Get().entryPoint, &error)) {
    log::Print(log::kError, "boot: %s", error.c_str());
    return false;
  }
  const char* entryName = dispatch::FunctionName(image.entryPoint);
  log::Print(log::kInfo, "boot: entry point %08X (%s)", image.entryPoint,
             entryName ? entryName : "translated code");

  if (!MapImage(image)) return false;
  log::Print(log::kInfo, "boot: image mapped at %08X..%08X", image.baseAddress,
             image.baseAddress + image.imageSize);

  if (auto& hook = shell::Profile().beforeTitleStart) hook();
  if (!kernel::StartForImage(image)) return false;
  if (!BuildDispatchTable()) {
    log::Print(log::kError, "boot: the dispatch table has conflicting routines");
    return false;
  }
  guest::ResolveGameData(ImageLayoutOf(image), translation::GameDataTable());

  ImportReport imports;
  if (!ResolveKernelImports(image, &imports, &error)) {
    log::Print(log::kError, "boot: %s", error.c_str());
    return false;
  }
  log::Print(log::kInfo, "boot: %zu kernel imports resolved (%zu functions, %zu data, %zu not implemented)",
             image.kernelImports.size(), imports.functions, imports.data, imports.missing.size());
  if (!imports.missing.empty()) {
    std::string list;
    for (uint32_t ordinal : imports.missing) list += (list.empty() ? "" : " ") + std::to_string(ordinal);
    log::Print(log::kDetail, "boot: kernel imports without an export (trap when called): %s", list.c_str());
  }

  if (!files::Mount({game.source, options.hardDisk, image.titleId})) return false;

  // This consumes the files of the previous run, and it happens before the startTitle test, so a
  // boot-only run takes them as well.
  g_carried = new CarriedOver(TakeCarriedOver(options.hardDisk));
  kernel::SetLaunchData(g_carried->launchData);

  if (!options.startTitle) {
    log::Print(log::kInfo, "boot: ready; the title would start at %08X (HVN_BOOT_ONLY)",
               image.entryPoint);
    return true;
  }

  kernel::ThreadOptions thread;
  thread.name = "main";
  // An image that asks for 0x8000 bytes still gets 0x10000; a larger request is honoured. The
  // thread-local size below is likewise raised but never lowered.
  thread.stackSize = std::max(image.stackCommit, kMainThreadStack);
  if (image.tls) thread.tlsSize = std::max<uint32_t>(image.tls->Size(), thread.tlsSize);
  // The thread may outlive this call, so the lambda fetches the image through the global accessor
  // instead of capturing a local. Returning true means that the thread was started, not that the
  // title has finished.
  auto started = kernel::StartThread(thread, [](X86Context& c) { RunTitleThread(c, Image()); });
  if (!started) {
    log::Print(log::kError, "boot: cannot start the guest main thread");
    return false;
  }
  log::Print(log::kInfo, "boot: guest main thread %u started", started->id());
  return true;
}

}  // namespace boot
