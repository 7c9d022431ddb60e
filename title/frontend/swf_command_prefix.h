#pragma once
// The command prefix, read from the front end's own movies: every command a menu sends is a
// text pushed just before a Trace action, its first three characters the prefix and its fourth a
// separator. As each movie is read, the texts its actions push for a Trace are gathered; once the
// texts of the movies read so far agree clearly on a prefix, it is taken over the stand-in (an
// entry of the game-data table still wins), and the log says what was taken, or that the texts do
// not agree and the stand-in stays.
//
// The rule: the texts are counted once each (a command a menu sends from several buttons is one
// text). A text votes for its first three characters when a separator (a printable character
// that is neither a letter nor a digit) and at least one more character follow them; any other
// text (a debug print) votes for none. The prefix with the most votes is taken when at least two
// texts give it and they are at least two thirds of all the texts.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace frontend {

struct TracedPrefix {
  std::string prefix;       // the prefix the texts agree on; empty when they do not
  std::string leader;       // the prefix most texts give (empty when none gives one)
  size_t agreeing = 0;      // the texts that give the leader
  size_t texts = 0;         // all the texts
};
TracedPrefix PrefixOfTracedTexts(const std::set<std::string>& texts);

// From the action decoder: each action record it makes, and 0 at the end of a list.
void NoteDecodedAction(uint32_t action);
// From the movie's parse, once it is done: the texts gathered since the last movie count when the
// movie opened (`opened`), and not when it was refused. `name` is the movie's item name (or 0).
void TakeMovieTraces(uint32_t name, bool opened);
// From the Trace action, for a text that does not begin with the prefix: while the prefix still
// stands in and no movie read has pushed a text for a Trace, one line says so, once per start.
void NoteTraceWithoutPrefix(uint32_t text);

}  // namespace frontend
