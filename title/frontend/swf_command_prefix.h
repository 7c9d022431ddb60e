#pragma once
// The command prefix, read from the front end's own movies: every command a menu sends is a
// text pushed just before a Trace action, its first three characters the prefix and its fourth a
// separator. As each movie is read, the texts its actions push for a Trace are gathered; once the
// texts of the movies read so far agree clearly on a prefix, it is taken over the stand-in (an
// entry of the game-data table still wins), and the log says what was taken, or that the texts do
// not agree and the stand-in stays. A prefix that texts which are not commands gave is
// provisional, and the choice is made again after each movie: a later majority for another prefix
// takes its place, and texts that no longer agree give the stand-in back. Once commands the
// dispatcher answers have given the prefix it stays: a later movie's commands under another prefix
// are named in one line and dropped, as the Trace action drops every text without the prefix.
//
// The rule: the texts are counted once each (a command a menu sends from several buttons is one
// text). A text could be a command when it holds three printable characters, a separator (a
// printable character that is neither a letter nor a digit) and at least one more character, and
// fits a pop buffer of the interpreter (127 characters); it then votes for its first three
// characters. Any other text (a debug print, a text the Trace could not hand on whole) votes for
// none and does not count. A text whose rest after the separator is a command the dispatcher
// answers (by the names the disc gives it, or one of the runtime's own "PC_" commands) is a command,
// and where there are commands they decide: their most common prefix is taken when no other has as
// many. Otherwise the prefix with the most votes
// is taken when at least two texts give it and they are at least two thirds of the texts that
// could be commands.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace frontend {

inline constexpr size_t kTracedCommandLimit = 127;  // the characters a pop buffer of the interpreter holds

struct TracedPrefix {
  std::string prefix;        // the prefix the texts agree on; empty when they do not
  std::string leader;        // the prefix most of the deciding texts give (empty when none gives one)
  size_t agreeing = 0;       // the deciding texts that give the leader
  std::string second;        // the prefix the next most of them give (empty when no other)
  size_t secondCount = 0;    // the deciding texts that give it
  size_t deciding = 0;       // the texts that decide: the commands, else the texts that could be commands
  bool byCommands = false;   // whether commands the dispatcher answers decide
  size_t texts = 0;          // all the texts
};
// `isCommand` answers whether the rest of a text after its prefix and separator is a command the
// dispatcher answers.
TracedPrefix PrefixOfTracedTexts(const std::set<std::string>& texts,
                                 const std::function<bool(const std::string& rest)>& isCommand);

// From the action decoder: each action record it makes, and 0 at the end of a list.
void NoteDecodedAction(uint32_t action);
// From the movie's parse, once it is done: the texts gathered since the last movie count when the
// movie opened (`opened`), and not when it was refused. `name` is the movie's item name (or 0).
// Once commands have given the prefix, the movie's commands under another prefix are named once.
void TakeMovieTraces(uint32_t name, bool opened);
// From the Trace action, for a text that does not begin with the prefix: while the prefix still
// stands in and no movie read has pushed a text for a Trace, one line says so, once per start.
void NoteTraceWithoutPrefix(uint32_t text);
// From the front end, once its menu is up: when no movie read so far has pushed a text for a Trace
// and the prefix still stands in, one line says so, once per start.
void NoteMenuShown();

}  // namespace frontend
