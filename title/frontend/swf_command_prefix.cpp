#include "title/frontend/swf_command_prefix.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/frontend/front_end_commands.h"
#include "title/frontend/swf_actions.h"
#include "title/frontend/swf_interpreter.h"
#include "title/frontend/swf_records.h"

namespace frontend {
namespace {

constexpr int32_t kTraceActionCode = 0x26;

// The three characters a text gives as its prefix, when it could be a command.
std::optional<std::string> TracedTextVote(const std::string& text) {
  if (text.size() < 5 || text.size() > kTracedCommandLimit) return std::nullopt;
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
  std::string offered;                // the prefix last offered (taken, or kept out by the table)
  std::string taken;                  // the prefix offered that the movies' texts gave
  bool byCommands = false;            // commands the dispatcher answers gave it: it stays
  std::set<std::string> discarded;    // later commands under another prefix, named once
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
  f.taken.clear();
  f.byCommands = false;
  f.discarded.clear();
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

// Which texts decided, in words: "the N that could be commands" or "the N that are commands the
// dispatcher answers".
std::string DecidingTexts(const TracedPrefix& vote) {
  char out[96];
  std::snprintf(out, sizeof out, vote.byCommands ? "the %zu that are commands the dispatcher answers"
                                                 : "the %zu that could be commands",
                vote.deciding);
  return out;
}

// Why the texts give no prefix, with the two leaders and their counts.
std::string WhyNoPrefix(const TracedPrefix& vote) {
  char out[384];
  if (vote.deciding == 0) {
    std::snprintf(out, sizeof out, "none of the %zu begins with three characters, a separator and more, within %zu "
                  "characters", vote.texts, kTracedCommandLimit);
    return out;
  }
  std::string counted = std::to_string(vote.agreeing) + " begin with " + QuotedTracedText(vote.leader) + " and a separator";
  if (!vote.second.empty())
    counted += vote.secondCount == vote.agreeing ? " and as many with " + QuotedTracedText(vote.second)
                                                 : " and " + std::to_string(vote.secondCount) + " with " +
                                                       QuotedTracedText(vote.second);
  std::snprintf(out, sizeof out, "of %s, %s, and it takes %s", DecidingTexts(vote).c_str(), counted.c_str(),
                vote.byCommands ? "more of them than any other prefix has" : "two of them and two thirds of all");
  return out;
}

// A command the dispatcher answers: by the disc's names, or one of the runtime's own, which its
// replacement of the dispatcher answers itself (after a leading "CMD_", "PC_" and a name).
// Caller holds the mutex. The prefix as it stands when the line that no movie read has pushed a
// text for a Trace is to be said now: once a start, while the prefix stands in.
std::optional<PrefixNow> NoTracedTextToSay(PrefixFinder& f) {
  PrefixFinderForThisStart(f);
  if (f.noneSaid || !f.texts.empty()) return std::nullopt;
  const PrefixNow now = CurrentPrefix();
  if (now.source != guest::ElementSource::kStandIn) return std::nullopt;
  f.noneSaid = true;
  return now;
}

bool TextIsCommand(const std::string& rest) {
  const std::string command = rest.compare(0, 4, "CMD_") == 0 ? rest.substr(4) : rest;
  if (command.size() > 3 && command.compare(0, 3, "PC_") == 0) return true;
  return DiscAnswersCommand(rest);
}

// Caller holds the mutex.
void DecideThePrefix(PrefixFinder& f, const std::string& movie) {
  const TracedPrefix vote = PrefixOfTracedTexts(f.texts, TextIsCommand);
  const PrefixNow now = CurrentPrefix();
  if (!vote.prefix.empty()) {
    if (vote.prefix == f.offered) return;
    char how[160];
    std::snprintf(how, sizeof how, "the texts the front end's movies push for their Trace actions (%zu of %zu)",
                  vote.agreeing, vote.deciding);
    const std::string refused = guest::TakeFoundText(kSwfCommandPrefix, vote.prefix, how);
    const std::string replaced = refused.empty() ? f.taken : std::string();
    f.offered = vote.prefix;
    if (refused.empty()) f.taken = vote.prefix, f.byCommands = vote.byCommands;
    if (refused.empty())
      log::Print(log::kInfo, "front end: the command prefix \"%s\" is taken %sfrom the texts the movies push for their "
                 "Trace actions: %zu of %s begin with it and a separator%s%s", vote.prefix.c_str(),
                 vote.byCommands ? "" : "provisionally ", vote.agreeing, DecidingTexts(vote).c_str(),
                 replaced.empty() ? "" : ("; it replaces " + QuotedTracedText(replaced) + ", which the texts read "
                                          "before gave").c_str(),
                 vote.byCommands ? "" : "; none of them is a command the dispatcher answers, and commands read later "
                                        "decide");
    else if (now.source != guest::ElementSource::kTable)
      log::Print(log::kError, "front end: the command prefix \"%s\" of the texts the movies trace is refused: %s; the "
                 "command prefix stays %s%s", vote.prefix.c_str(), refused.c_str(), now.shown.c_str(),
                 WithoutThePrefix(now).c_str());
    return;
  }
  if (!f.taken.empty()) {
    // The texts no longer agree on what they gave: the stand-in comes back.
    const std::string withdrawn = f.taken;
    f.offered.clear();
    f.taken.clear();
    f.disagreementSaid = true;
    const std::string kept = guest::WithdrawFoundText(
        kSwfCommandPrefix, "the texts the front end's movies push for their Trace actions no longer agree on " +
                               QuotedTracedText(withdrawn));
    if (!kept.empty()) return;
    const PrefixNow back = CurrentPrefix();
    log::Print(log::kError, "front end: the command prefix \"%s\" is withdrawn: the texts the movies read so far (the "
               "last %s) push for their Trace actions no longer agree on it: %s; the command prefix is %s again%s",
               withdrawn.c_str(), movie.c_str(), WhyNoPrefix(vote).c_str(), back.shown.c_str(),
               WithoutThePrefix(back).c_str());
    return;
  }
  f.offered.clear();
  if (f.disagreementSaid || now.source == guest::ElementSource::kTable) return;
  f.disagreementSaid = true;
  log::Print(log::kError, "front end: the texts the movies read so far (the last %s) push for their Trace actions do "
             "not agree on a command prefix: %s; the command prefix stays %s%s", movie.c_str(),
             WhyNoPrefix(vote).c_str(), now.shown.c_str(), WithoutThePrefix(now).c_str());
}

// Once commands the dispatcher answers have given the prefix, a later movie's commands under
// another prefix change nothing: they are named in one line and dropped, as the Trace action drops
// them. Caller holds the mutex.
void DiscardOtherPrefixes(PrefixFinder& f, const std::set<std::string>& texts, const std::string& movie) {
  constexpr size_t kTextsShown = 3;
  std::vector<std::string> dropped;
  for (const std::string& text : texts) {
    const std::optional<std::string> vote = TracedTextVote(text);
    if (vote && *vote != f.taken && TextIsCommand(text.substr(4)) && f.discarded.insert(text).second)
      dropped.push_back(text);
  }
  if (dropped.empty()) return;
  std::string shown;
  for (size_t i = 0; i < dropped.size() && i < kTextsShown; ++i)
    shown += (i == 0 ? "" : ", ") + QuotedTracedText(dropped[i]);
  if (dropped.size() > kTextsShown) shown += ", ...";
  log::Print(log::kError, "front end: the movie %s traces %zu command%s the dispatcher answers under another prefix "
             "than \"%s\", which the commands read before gave (%s): %s discarded, and the command prefix stays \"%s\"",
             movie.c_str(), dropped.size(), dropped.size() == 1 ? "" : "s", f.taken.c_str(), shown.c_str(),
             dropped.size() == 1 ? "it is" : "they are", f.taken.c_str());
}

}  // namespace

TracedPrefix PrefixOfTracedTexts(const std::set<std::string>& texts,
                                 const std::function<bool(const std::string& rest)>& isCommand) {
  TracedPrefix out;
  out.texts = texts.size();
  std::map<std::string, size_t> votes, commands;
  size_t voting = 0, commandTexts = 0;
  for (const std::string& text : texts) {
    const std::optional<std::string> vote = TracedTextVote(text);
    if (!vote) continue;
    ++voting;
    ++votes[*vote];
    if (isCommand && isCommand(text.substr(4))) {
      ++commandTexts;
      ++commands[*vote];
    }
  }
  out.byCommands = commandTexts > 0;
  out.deciding = out.byCommands ? commandTexts : voting;
  for (const auto& [prefix, count] : out.byCommands ? commands : votes) {
    if (count > out.agreeing) {
      out.second = out.leader;
      out.secondCount = out.agreeing;
      out.leader = prefix;
      out.agreeing = count;
    } else if (count > out.secondCount) {
      out.second = prefix;
      out.secondCount = count;
    }
  }
  if (out.byCommands) {
    if (out.agreeing > out.secondCount) out.prefix = out.leader;
  } else if (out.agreeing >= 2 && 3 * out.agreeing >= 2 * out.deciding) {
    // Two thirds leave no other prefix as many texts: no tie is ever taken.
    out.prefix = out.leader;
  }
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
  // One character past the limit, so that a text too long to be a command is known as such.
  if (a.code == kSwfActionPush && a.pushValue != 0)
    f.pushed = memory::ReadGuestCString(a.pushValue, kTracedCommandLimit + 1);
}

void TakeMovieTraces(uint32_t name, bool opened) {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  PrefixFinderForThisStart(f);
  f.pushed.reset();
  std::set<std::string> pending;
  pending.swap(f.pending);
  if (!opened) return;
  const std::string movie = name != 0 ? memory::ReadGuestCString(name, 64) : std::string("(without a name)");
  if (f.byCommands) {
    DiscardOtherPrefixes(f, pending, movie);
    return;
  }
  const size_t before = f.texts.size();
  f.texts.insert(pending.begin(), pending.end());
  if (f.texts.size() == before) return;
  DecideThePrefix(f, movie);
}

void NoteTraceWithoutPrefix(uint32_t text) {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  if (const std::optional<PrefixNow> now = NoTracedTextToSay(f))
    log::Print(log::kError, "front end: a movie traces \"%s\", and no movie read so far pushes a text for a Trace "
               "action: the command prefix stays %s%s", memory::ReadGuestCString(text, kTracedCommandLimit).c_str(),
               now->shown.c_str(), WithoutThePrefix(*now).c_str());
}

void NoteMenuShown() {
  PrefixFinder& f = ThePrefixFinder();
  std::lock_guard lock(f.mutex);
  if (const std::optional<PrefixNow> now = NoTracedTextToSay(f))
    log::Print(log::kError, "front end: the menu is up, and no movie read so far pushes a text for a Trace action: "
               "the command prefix stays %s%s", now->shown.c_str(), WithoutThePrefix(*now).c_str());
}

}  // namespace frontend
