#include "host/locators/locator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "host/locators/call_arguments.h"
#include "host/locators/every_use.h"
#include "host/locators/reasons.h"
#include "host/locators/selector_reading.h"
#include "host/locators/value_following.h"
#include "host/locators/way_facts.h"

namespace guest {

std::string ShowNumber(double v) {
  char text[40];
  // A whole number as the table writes it, however many digits it has.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else
    std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

const char* ReferenceName(Reference kind) {
  switch (kind) {
    case Reference::kPushedAddress: return "pushed address";
    case Reference::kMovedAddress: return "address moved into a register";
    case Reference::kStoredAddress: return "address stored";
    case Reference::kFloatRead: return "float read";
    case Reference::kDoubleRead: return "double read";
    case Reference::kWordRead: return "word read";
    case Reference::kTableAddress: return "indexed table read";
    case Reference::kIndexedAddress: return "read of a table through registers";
    case Reference::kCallArgument: return "call argument";
    case Reference::kCallArgumentWord: return "word a call argument is read from";
    case Reference::kComparedNumber: return "number compared with";
    case Reference::kStoredNumber: return "number stored into a record's field";
    case Reference::kCallArgumentNumber: return "number a call argument is";
    case Reference::kTestedField: return "offset of a record's byte tested";
    case Reference::kDividedNumber: return "number divided";
    case Reference::kTestedWord: return "word of the image compared with a number";
  }
  return "reference";
}

std::string UseText(uint8_t uses) {
  static constexpr std::pair<uint8_t, const char*> kNames[] = {
      {kAdded, "added"},      {kSubtracted, "subtracted"}, {kMultiplied, "multiplied"}, {kDivided, "divided"},
      {kCompared, "compared"}, {kStored, "stored"},        {kHanded, "handed to a call"},
      {kOred, "or-ed into a word"}};
  std::string out;
  for (const auto& [use, name] : kNames)
    if (uses & use) out += (out.empty() ? "" : " or ") + std::string(name);
  return out.empty() ? "used in no way counted" : out;
}

const char* RelationText(Relation r) {
  static constexpr const char* kTexts[] = {"equal to",      "other than",       "above",     "below",
                                           "at least",      "at most",          "greater than (signed)",
                                           "less than (signed)", "at least (signed)", "at most (signed)"};
  return r <= kLessOrEqual ? kTexts[r] : "?";
}

std::string PartnerText(uint8_t partners) {
  std::string out;
  for (const auto& [bit, word] : {std::pair{kByWholeNumber, "a whole number"}, {kByFixedWord, "a float at a fixed address"},
                                  {kByResult, "a result worked out"}, {kByArgument, "an argument the routine is handed"}})
    if (partners & bit) out += (out.empty() ? "" : " or ") + std::string(word);
  return out;
}

std::string LocatorText(const Locator& l, const std::function<std::string(uint32_t address)>& nameAt) {
  using namespace locators;
  // The routine it reads: where the route starts, then each call it follows.
  std::string routine;
  if (l.routine)
    routine = Why("routine %08X", l.routine);
  else if (l.constructor)
    routine = Why("the routine in slot %u of the table constructor %08X stores", l.slot, l.constructor);
  else if (l.stride == 4 && l.offset == 0)
    routine = Why("the routine in slot %u of table %08X", l.slot, l.vtable);
  else
    routine = Why("the routine in entry %u of table %08X (%u bytes each, at +%u)", l.slot, l.vtable, l.stride,
                  l.offset);
  for (uint8_t step = 0; step < std::min<uint8_t>(l.callSteps, kMaxCallSteps); ++step) {
    const CallStep& c = l.calls[step];
    const std::string of = c.total ? Why(" (of %u)", c.total) : std::string();
    if (c.handedEntry)
      routine = Why("the routine whose entry %s hands to a call%s", routine.c_str(),
                    c.number ? Why(" handed %u", c.number).c_str() : "");
    else if (c.handing)
      routine = Why("the routine that hands the number %u to a call among the calls%s of %s", c.number, of.c_str(),
                    routine.c_str());
    else if (c.calling && c.overOne)
      routine = Why("the routine that calls one that calls %08X %u times among the calls%s of %s", c.calling, c.times,
                    of.c_str(), routine.c_str());
    else if (c.calling)
      routine = Why("the routine that calls %08X %u times among the calls%s%s of %s", c.calling, c.times, of.c_str(),
                    c.other ? Why(" (but %08X)", c.other).c_str() : "", routine.c_str());
    else if (c.onEveryPath)
      routine = Why("the target of call %u%s of the calls every way through %s makes, in the order they run", c.nth,
                    of.c_str(), routine.c_str());
    else if (c.inCase)
      routine = Why("the target of the first call in the case for %u of the jump table of %s", c.caseValue, routine.c_str());
    else if (c.comparedAnswer)
      routine = Why("the routine whose answer is compared with %s among the calls%s of %s",
                    c.answerWith ? ("the float where " + nameAt(c.answerWith) + " was found").c_str()
                                 : "a float of the image",
                    of.c_str(), routine.c_str());
    else if (c.whenZero && c.answering)
      routine = Why("the target of the first call when its call of %08X answers 0%s of %s", c.answering, of.c_str(),
                    routine.c_str());
    else if (c.whenZero)
      routine = Why("the target of the first call when call %u%s answers 0 of %s", c.nth, of.c_str(), routine.c_str());
    else
      routine = Why("the target of call %u%s of %s", c.nth, of.c_str(), routine.c_str());
  }
  std::string out;
  const char* word = l.kind == Reference::kCallArgumentWord     ? "the word of "
                     : l.kind == Reference::kCallArgumentNumber ? "the number that is "
                                                                : "";
  const std::string calleeText = l.calleeSlot ? SlotCalleeText(l.calleeSlot - 1) : CalleeText(l.callee);
  if (l.kind == Reference::kCallArgument && (l.argument == kEcxArgument || l.argument == kEdxArgument))
    out = Why("the address in %s at call %u of %s in %s", l.argument == kEcxArgument ? "ecx" : "edx", l.nth,
              calleeText.c_str(), routine.c_str());
  else if (l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord ||
           l.kind == Reference::kCallArgumentNumber)
    out = l.argument == kTheDataArgument
              ? Why("%sthe argument in the image's read-only data of call %u of %s in %s", word, l.nth,
                    calleeText.c_str(), routine.c_str())
              : Why("%sargument %u of call %u of %s in %s", word, l.argument, l.nth, calleeText.c_str(), routine.c_str());
  else if (l.recordStride)
    out = Why("record %u of the table of %u records %u bytes apart that are, in any order, the references of %s by %s",
              l.nth, l.total, l.recordStride, routine.c_str(), ReferenceName(l.kind));
  else if (l.kind == Reference::kStoredNumber)
    out = Why("%s +%u %u of %s", ReferenceName(l.kind), l.field, l.nth, routine.c_str());
  else if (l.kind == Reference::kTestedField)
    out = Why("%s for %02X %u of %s", ReferenceName(l.kind), l.testMask, l.nth, routine.c_str());
  else if (l.kind == Reference::kTestedWord)
    out = Why("word %u of the image's words %s compares with %u", l.nth, routine.c_str(), l.field);
  else
    out = Why("%s %u of %s", ReferenceName(l.kind), l.nth, routine.c_str());
  if (l.dataArgument || l.handsNumber) out += ", counting only the calls" + ArgumentChoiceText(l);
  if (l.fromLast) out += " counted from the last";
  if (l.anchor) out += " " + AnchorText(l);
  if (l.total && !l.recordStride) out += " (of " + std::to_string(l.total) + ")";
  if (l.everyPath)
    out += l.kind == Reference::kCallArgument || l.kind == Reference::kCallArgumentWord
               ? ", counting only the calls every way through the routine makes"
               : ", counting only the reads every way through the routine makes";
  if (l.runOrder) out += ", the calls counted in the order they run";
  if (l.walkedTable && l.recordStride) out += ", or that record of the one table it reads through an index";
  else if (l.walkedTable) out += ", or that entry of the table its one such call reads in a loop";
  if (l.throughRegister) out += ", or loaded through a register that holds its address";
  if (l.uses) out += ", counting only the values " + UseText(l.uses) + (l.everyUse ? " at any use" : "");
  if (l.partners || l.turned || l.intoField) out += (l.uses ? " and " : ", counting only the values ") + TakenText(l);
  if (l.otherThan) out += ", not where " + nameAt(l.otherThan) + " was found";
  if (l.otherThanToo) out += " nor where " + nameAt(l.otherThanToo) + " was found";
  if (l.indexEntries) out += Why(", read by an index the code keeps below %u", l.indexEntries);
  if (l.indexRead) out += ", read by an index the code read from a variable";
  if (l.otherThanKnown) out += ", not the values declared at their image addresses";
  if (l.distinct) out += ", counting distinct addresses";
  if (l.inCaseOnly) out += Why(", counting only those the case for %u of its jump tables reaches before the next dispatch", l.caseOnly);
  out += EveryUseText(l) + CarriedText(l);
  if (l.answerOf) out += Why(", compared with the answer of call %u of %08X in the order the calls run", l.answerNth, l.answerOf);
  if (l.selector) out += SelectorText(l);
  // Facts of the way.
  if (l.factCount) {
    out += ", counting only those" + WayFactsText(l);
    if (l.kind == Reference::kCallArgument && l.factCount == 1 && l.facts[0].relation == kEqual && l.facts[0].found)
      out += ", or the entry that number selects in a table the one such call's argument is read from by that word";
  }

  if (l.among)
    out += ", counting only the values in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
  else if (l.ranged)
    out += ", in " + ShowNumber(l.low) + ".." + ShowNumber(l.high);
  return out;
}

}  // namespace guest
