#pragma once
// The value followers: what the code does with a value it has just read, followed through its
// register or along every path of the routine on the x87 stack and the stack words it is saved in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/locators/locator.h"
#include "host/locators/reference_readers.h"
#include "host/locators/register_flow.h"

namespace guest::locators {

// What a value read at code[i] is taken as in its first step (Use bits), what with (Partner
// bits), whether the code turned it round (fchs) before that step, and the displacements of the
// records' fields it is stored into as it is; `everyWay` holds the uses every way on from the read
// makes (a way that drops the value unused, or returns it, makes none).
struct UseDetail {
  uint8_t use = 0;
  uint8_t everyWay = 0;
  uint8_t partners = 0;
  bool turned = false;
  std::vector<uint32_t> fields;
  std::vector<size_t> usedAt;  // the x87 steps that take the value (InCase: where a case uses it)
};

// The machine before code[i] as the routine's flow has it (its stack pointer an offset from the
// entry's: `entryRelative`), or, where the flow does not know the stack pointer there, one that
// follows it from there on.
x86::Machine MachineAt(const RoutineCode& c, size_t i, bool* entryRelative = nullptr);

// What the code does with the value the instruction at code[i] reads (its use, its partner and
// whether it was turned round), or nothing when that cannot be told. A word moved into a register
// is followed through the straight run of code after the read up to the first instruction that
// reads or writes the register (a call writes eax, ecx and edx and keeps the others). A float
// loaded onto the x87 stack is followed along every path of the routine from the read (each
// instruction once; a call takes the x87 stack empty, and the machine removes its callee's
// arguments): through its copies and exchanges on the x87 stack and the stack's own words it is
// saved in and loaded back from (through the stack pointer or the frame), up to the first step
// that takes it in arithmetic, a compare or a conditional move, so that a constant a compiler reads
// once before a loop, into a register or a word of its frame, is seen where the loop uses it. The
// result holds the steps' uses on every path, and the stores of the value as it is made before
// them: into a record or a variable (kStored), or onto the stack as a call's argument (a word no
// path loads back before something writes over it or the routine returns: kHanded).
UseDetail FollowUse(const RoutineCode& c, size_t i);

// The table entry the instruction at code[i] reads, when the code ors it into a word at an absolute
// address: read into a register (mov r, [table + index * 4]) that the code ors into the word (or
// [abs], r) or into another register that it then stores there, or or-ed into a register (or r,
// [table + index * 4]) that it stores there; followed through the straight run after the read, up
// to the first other instruction that reads or writes the register. kOred, or 0.
uint8_t OredIntoAWord(const std::vector<x86::Instruction>& code, size_t i);

// Whether a value is taken with what a locator asks (By), turned round or not as it asks.
bool TakenAsAsked(const Locator& l, const UseDetail& d, const std::function<bool(uint32_t)>& knownDataStart);

// "taken with a whole number, turned round first"
std::string TakenText(const Locator& l);

}  // namespace guest::locators
