#include "title/frontend/swf_command_prefix.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_records.h"

namespace frontend {
namespace {

constexpr uint32_t kTracedTextBound = 256;  // a pushed text longer than a pop buffer is no command
constexpr int32_t kTraceActionCode = 0x26;

// The three characters a text gives as its prefix, or nothing.
std::optional<std::string> TracedTextVote(const std::string& text) {
  if (text.size() < 5) return std::nullopt;
  for (size_t i = 0; i < 3; ++i)
    if (!std::isgraph(static_cast<unsigned char>(text[i]))) return std::nullopt;
  const unsigned char separator = static_cast<unsigned char>(text[3]);
  if (!std::isprint(separator) || std::isalnum(separator)) return std::nullopt;
  return text.substr(0, 3);
}

// What this start has gathered (a start of the game's data begins afresh: a test's memory
// reset, or the program's start).
struct PrefixFinder {
  std::mutex mutex;
  uint32_t start = 0xFFFFFFFF;
  std::optional<std::string> pushed;  // what the last action decoded pushed
  std::set<std::string> pending;      // the texts of the movie being read
  std::set<std::string> texts;        // those of the movies read
  std::string offered;                // the prefix last offered
  bool disagreementSaid = false, noneSaid = false;
};
PrefixFinder& ThePrefixFinder() {
  static auto* f = new PrefixFinder;  // never destroyed: a movie may be read during exit
  return *f;
}
// Caller holds the mutex.
void PrefixFinderForThisStart(PrefixFinder& f) {
  if (f.start == guest::GameDataStart()) return;
  f.start = guest::GameDataStart();
  f.pushed.reset();
  f.pending.clear();
  f.texts.clear();
  f.offered.clear();
  f.disagreementSaid = f.noneSaid = false;
}

std::string QuotedTracedText(const std::string& text) { return "\"" + text + "\""; }

// The prefix as it stands, and what goes without the game's.
struct PrefixNow {
  std::string shown;
  const char* without = nullptr;
  guest::ElementSource source = guest::ElementSource::kStandIn;
};
PrefixNow CurrentPrefix() {
  PrefixNow now;
  now.shown = QuotedTracedText(memory::ReadGuestCString(kSwfCommandPrefix, 16));
  guest::ElementAt at;
  if (guest::FindElement(kSwfCommandPrefix, &at)) {
    now.source = at.source;
    now.without = guest::NeededWithout(*at.declaration, at.element);
  }
  return now;
}
std::string WithoutThePrefix(const PrefixNow& now) { return now.without ? std::string("; without it, ") + now.without : ""; }

// Caller holds the mutex.
void DecideThePrefix(PrefixFinder& f, const std::string& movie) {
  const TracedPrefix vote = PrefixOfTracedTexts(f.texts);
  const PrefixNow now = CurrentPrefix();
  if (!vote.prefix.empty()) {
    if (vote.prefix == f.offered) return;
    char how[160];
    std::snprintf(how, sizeof how, "the texts the front end's movies push for their Trace actions (%zu of %zu)",
                  vote.agreeing, vote.texts);
    const std::string refused = guest::TakeFoundText(kSwfCommandPrefix, vote.prefix, how);
    f.offered = vote.prefix;
    if (refused.empty())
      log::Print(log::kInfo, "front end: the command prefix \"%s\" is taken from the texts the movies push for their "
                 "Trace actions: %zu of the %zu begin with it and a separator", vote.prefix.c_str(), vote.agreeing,
                 vote.texts);
    else if (now.source != guest::ElementSource::kTable)
      log::Print(log::kError, "front end: the command prefix \"%s\" of the texts the movies trace is refused: %s; the "
                 "command prefix stays %s%s", vote.prefix.c_str(), refused.c_str(), now.shown.c_str(),
                 WithoutThePrefix(now).c_str());
    return;
  }
  if (!f.offered.empty() || f.disagreementSaid || now.source == guest::ElementSource::kTable) return;
  f.disagreementSaid = true;
  char counted[160];
  if (vote.leader.empty())
    std::snprintf(counted, sizeof counted, "none of the %zu begins with three characters and a separator", vote.texts);
  else
    std::snprintf(counted, sizeof counted, "%zu of the %zu begin with \"%s\" and a separator", vote.agreeing, vote.texts,
                  vote.leader.c_str());
  log::Print(log::kError, "front end: the texts the movies read so far (the last %s) push for their Trace actions do "
             "not agree on a command prefix: %s, and it takes two of them and two thirds of all; the command prefix "
             "stays %s%s", movie.c_str(), counted, now.shown.c_str(), WithoutThePrefix(now).c_str());
}

}  // namespace

TracedPrefix PrefixOfTracedTexts(const std::set<std::string>& texts) {
  TracedPrefix out;
  out.texts = texts.size();
  std::map<std::string, size_t> votes;
  for (const std::string& text : texts)
    if (const std::optional<std::string> vote = TracedTextVote(text)) ++votes[*vote];
  for (const auto& [prefix, count] : votes)
    if (count > out.agreeing) {
      out.leader = prefix;
      out.agreeing = count;
    }
  // Two thirds leave no other prefix as many texts: no tie is ever taken.
  if (out.agreeing >= 2 && 3 * out.agreeing >= 2 * out.texts) out.prefix = out.leader;
  return out;
}

void NoteDecodedAction(uint32_t action) {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  PrefixFinderForThisStart(f);
  if (action == 0) {
    f.pushed.reset();
    return;
  }
  const SwfAction& a = memory::Ref<SwfAction>(action);
  if (a.code == kTraceActionCode && f.pushed) f.pending.insert(*f.pushed);
  f.pushed.reset();
  if (a.code == kSwfActionPush && a.pushValue != 0) f.pushed = memory::ReadGuestCString(a.pushValue, kTracedTextBound);
}

void TakeMovieTraces(uint32_t name, bool opened) {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  PrefixFinderForThisStart(f);
  f.pushed.reset();
  const size_t before = f.texts.size();
  if (opened) f.texts.insert(f.pending.begin(), f.pending.end());
  f.pending.clear();
  if (f.texts.size() == before) return;
  DecideThePrefix(f, name != 0 ? memory::ReadGuestCString(name, 64) : std::string("(without a name)"));
}

void NoteTraceWithoutPrefix(uint32_t text) {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  PrefixFinderForThisStart(f);
  if (f.noneSaid || !f.texts.empty()) return;
  const PrefixNow now = CurrentPrefix();
  if (now.source != guest::ElementSource::kStandIn) return;
  f.noneSaid = true;
  log::Print(log::kError, "front end: a movie traces \"%s\", and no movie read so far pushes a text for a Trace action: "
             "the command prefix stays %s%s", memory::ReadGuestCString(text, kTracedTextBound).c_str(),
             now.shown.c_str(), WithoutThePrefix(now).c_str());
}

}  // namespace frontend
