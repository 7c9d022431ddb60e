#pragma once
// The locators of the title's data: where in the code of the player's image a value of the game's data
// is found, as the title declares it beside the value that stands in for it (GUEST_LOCATE,
// host/runtime/game_data.h): the kind of reference, the routine (or the slot of a table) it is read in
// and the calls followed to it, and what tells the reference from its neighbours. The engine of this
// folder finds them in the image's code (reference_finding.h).

#include <cstdint>
#include <functional>
#include <string>

namespace guest {

// The kinds of reference a locator looks for in a routine's code. Each counts, in code order,
// only the references of its kind whose address lies in the image's read-only data, where the
// image keeps its constants (not in its code, nor among the title's variables).
enum class Reference : uint8_t {
  // push imm32, or an address a call takes as its argument stored into its argument word (mov
  // [esp + n], imm32) or pushed or stored there from a register that holds it
  kPushedAddress,
  kMovedAddress,   // mov r32, imm32
  kStoredAddress,  // mov r/m32, imm32 (an address stored into a local or a record, not a call's argument)
  // an instruction reading a float at an absolute address, of the x87 unit (fld, fmul, fcomp, ...) or a
  // scalar step of the SSE units (movss, mulss, comiss, cvtss2sd, ...), however a compiler mixes them
  kFloatRead,
  kDoubleRead,     // the same of a double (fld qword, fmul qword; movsd, mulsd, cvtsd2ss)
  // mov r32, [abs32]; push dword [abs32]; or a float word copied through the x87 unit (fld, then
  // the value stored as it is: into a record or a variable, or onto the stack as a call's argument)
  kWordRead,
  kTableAddress,   // a table at a fixed address read through an index register ([abs32 + r * s])
  // a table at a fixed address read through registers: [abs32 + r * s], and [abs32 + r] or
  // [abs32 + r + r * s] (a record's field at a computed place)
  kIndexedAddress,
  // An argument of a direct call of a given routine (`callee`): the nth such call in code
  // order, its argument number `argument` (0: the first) as the code before the call puts it on
  // the stack (an address pushed, or moved into a register that is pushed, or stored into a frame
  // the code reserved for the call's arguments). A call that paths with arguments of their own
  // jump to (a compiler's merged tails of two branches) counts once for each path, where the path
  // leaves for it.
  kCallArgument,
  // The same argument when the code puts it there from an absolute address (push dword [abs32],
  // a register moved from one, a float loaded from one and stored, at once or by way of a local):
  // the value is the word there; or a number the code hands on as an immediate (a float's bits
  // pushed or stored as they are), which is the value itself.
  kCallArgumentWord,
  // A whole number the code writes into an instruction rather than keeping it among the data (a
  // compiler's choice for an integer constant), told by what the instruction does with it; the
  // value is the instruction's immediate, sign-extended where the instruction extends it. Not
  // counted in the read-only data: every instruction of the role counts.
  kComparedNumber,      // cmp r/m32, imm: a bound a count or an index is compared with
  kStoredNumber,        // mov dword [r32 + field], imm: a field of a record (reached through a register) set to it
  kCallArgumentNumber,  // argument n of a call of `callee` that the code puts there as a number (see kCallArgument)
  // Numbers of a record's layout in the instructions that reach its fields.
  // The offset of the byte of a record the code tests with a mask (`testMask`): test byte [r32 + offset],
  // mask; or the byte (or a word holding it) moved from there into a register and tested there; or a
  // 16-bit or 32-bit word tested with the mask shifted into the byte's place (a test of 0x4000 at +4
  // is one of 0x40 at +5). The value is the offset of the byte the mask falls in.
  kTestedField,
  // div or idiv r/m32: the dividend the code moved into eax as a number on every way to the division
  // (a constant divided by a value the routine reads), the instruction the division
  kDividedNumber,
  // Facts of the way: the image's word that a compare tests against a number (cmp r/m, n then a
  // conditional branch), in memory or in a register it was moved into: the address the instruction
  // names (a table's field read through an index: the table's address with the field's offset, where a
  // record's first field is the table's start), or that a register pointing into the image holds.
  kTestedWord,
};
const char* ReferenceName(Reference kind);

// What the code does with a value it has just read: the first step that takes it, on the x87
// stack (through its loads, copies and exchanges), in the SSE registers (through their copies and
// conversions to double and back; a call keeps those its callee's code never writes), in the stack
// words either unit saves it in, or from the register a word was moved into (which a call of the
// title keeps when it is ebx, esi, edi or ebp).
// A locator's For(uses) counts only the references whose value is taken so, to tell a value from
// a neighbour that the routine reads in the same way but uses otherwise (an offset added beside
// a factor multiplied), however a compiler orders the two.
enum Use : uint8_t {
  kAdded = 1 << 0,       // fadd, and the SSE add (addss, addsd)
  kSubtracted = 1 << 1,  // fsub either way round, and the SSE subtraction
  kMultiplied = 1 << 2,  // fmul, and the SSE multiplication
  kDivided = 1 << 3,     // fdiv either way round, and the SSE division
  // fcom, fucom, fcomi, ftst, the SSE compares (comiss, ucomiss, cmpss) and minimum and maximum
  // (minss, maxss), and a conditional move (fcmov, cmov)
  kCompared = 1 << 4,
  kStored = 1 << 5,      // stored as it is into a record or a variable (not onto the stack)
  kHanded = 1 << 6,      // stored or pushed onto the stack, where a call takes it as an argument
  // or-ed into a word of the image's data (a table's entry into the word of flags it marks): an
  // entry read into a register that is or-ed into the word, or or-ed into a register that is then
  // stored to the word it was read from
  kOred = 1 << 7,
};
constexpr Use operator|(Use a, Use b) { return Use(uint8_t(a) | uint8_t(b)); }
// The uses named in words ("multiplied or added"), for the names list and the notes.
std::string UseText(uint8_t uses);

// What the value is taken with in that first step of either unit (the other operand of the
// product, the sum, ...), for neighbours the code uses in the same way: a scale multiplied by a
// whole number the code converts (a count, a byte of a record), by a float at a fixed address (a
// variable of the title's), by a result the code has just worked out, or by a float the routine is
// handed as its argument.
enum Partner : uint8_t {
  kByWholeNumber = 1 << 0,  // fimul and its kin, or a register fild loaded or cvtsi2ss converted
  kByFixedWord = 1 << 1,    // a float read from an absolute address
  kByResult = 1 << 2,       // the outcome of an arithmetic step
  kByArgument = 1 << 3,     // a float the routine is handed (a word of its stack arguments)
};
constexpr Partner operator|(Partner a, Partner b) { return Partner(uint8_t(a) | uint8_t(b)); }
std::string PartnerText(uint8_t partners);

// How a locator reaches the routine it reads: from a routine's entry the program knows, or from
// the routine address a table of the image holds (a virtual table's slot, a handler in a table
// of records: the word at table + index * stride + offset), then, step by step, to the target
// of the nth direct call that routine makes to the title's own code, in code order. A call of
// a known entry of the C runtime or the platform libraries (a routine bound in title/libs, or
// one of the host's layers of those libraries) is not counted, nor any call through a register
// or memory; a jump to another routine (a tail call, or a conditional jump to one) counts as its call.
inline constexpr int kMaxCallSteps = 5;
// A step may instead pick its call by what a compiler cannot move: the one target among the
// routine's calls that itself calls a given routine exactly so many times (each routine a
// dispatcher chooses between compares its own number of names), or the first call on the path
// the routine takes when its nth call answers 0 (the routine a test of that answer runs), however
// the compiler lays the branches out.
struct CallStep {
  uint32_t nth = 0;    // 1: the first call of the title's code
  uint32_t total = 0;  // not 0: the routine must make exactly this many such calls
  uint32_t calling = 0, times = 0;  // not 0: the one target that calls `calling` exactly `times` times
  uint32_t other = 0;               // not 0: a target left out of that choice (a routine whose entry is known)
  bool whenZero = false;            // the first call on the path taken when call nth answers 0
  uint32_t answering = 0;           // not 0, with whenZero: the call tested is the one call of this routine
  // The routine whose entry the routine hands to a call (a thread's start given to the routine that
  // starts it): the one address of the title's code among its calls' arguments, counting only the
  // calls also handed `number` when that is not 0.
  bool handedEntry = false;
  uint32_t number = 0;
  bool handing = false;  // the one target that hands `number` to a call of its own (ThroughCallThatHands)
  // The first call on the way the routine's one jump table takes for the index `caseValue` (a
  // switch's case that a known value selects, wherever a compiler lays the cases out).
  bool inCase = false;
  uint32_t caseValue = 0;
  // -- A step over one call (ThroughCallThatCallsOneThatCalls) --
  // With `calling` and `times`: the one target among the routine's calls of which one of its own calls
  // of the title's code goes to a routine that calls `calling` exactly `times` times.
  bool overOne = false;
  // The calls told by what becomes of their answer.
  // The one target whose float answer (st(0) after the call) the routine compares with the float
  // read from the image where the value declared at `answerWith` was found (any float of the image's
  // read-only data when it is 0), through the answer's moves on the x87 stack and the copies of that
  // float the code keeps in its frame.
  bool comparedAnswer = false;
  uint32_t answerWith = 0;
  // ---- A call every way through the routine makes ----
  // Call nth of the calls of the title's code that every way through the routine makes, in the order
  // they run (ThroughCallOnEveryPath); `total`, when not 0, is how many such calls it makes.
  bool onEveryPath = false;
};

// What tells a branch's runs of code apart for Beside and Apart: a call of a routine, a store to
// an absolute address, or an immediate number in one of its instructions.
enum AnchorKind : uint8_t { kCallAnchor, kStoreAnchor, kNumberAnchor };

// What a test of a word against a number found, on a way past it (WhereAWordIs): equal, not equal,
// or above, below, at least or at most the number, unsigned (as ja, jb, jae, jbe read a compare) or
// signed (jg, jl, jge, jle).
enum Relation : uint8_t {
  kEqual, kNotEqual,
  kAbove, kBelow, kAboveOrEqual, kBelowOrEqual,
  kGreater, kLess, kGreaterOrEqual, kLessOrEqual,
};
const char* RelationText(Relation r);
// A fact a way holds of some word of the routine's: it stands in the relation to the number.
struct WayFact {
  Relation relation = kEqual;
  uint32_t number = 0;
  bool found = true;  // false: the reference counts only where not every way found it (UnlessAWordIs)
};
inline constexpr int kMaxWayFacts = 2;

struct Locator {
  uint32_t routine = 0;  // the routine's entry; 0: the routine whose address the table `vtable` holds
  uint32_t vtable = 0, slot = 0;
  uint32_t stride = 4, offset = 0;  // the table's entries: slot * stride + offset
  CallStep calls[kMaxCallSteps] = {};
  uint8_t callSteps = 0;
  Reference kind = Reference::kPushedAddress;
  uint32_t nth = 1;  // 1: the first reference of its kind in the routine's code
  uint32_t callee = 0, argument = 0;  // kCallArgument
  uint32_t calleeSlot = 0;  // not 0: the callee is the routine in slot calleeSlot - 1 of an object's table (ThroughSlot)
  uint32_t total = 0;  // not 0: the routine must hold exactly this many references of the kind (calls of callee)
  bool ranged = false;
  double low = 0, high = 0;
  bool fromLast = false;  // nth counts back from the last reference (call) of its kind (1: the last)
  uint32_t anchor = 0;    // kCallArgument: counts only calls in runs of code that call it (or not)
  bool withAnchor = true;
  uint8_t anchorKind = 0;  // what the anchor is (AnchorKind): a routine called, an address stored to, a number
  bool walkedTable = false;  // kCallArgument: or the entry of a table its loop's one call reads
  bool everyPath = false;    // counts only calls (references) every way through the routine makes
  bool runOrder = false;     // kCallArgument: counts the calls in the order they run (InTheOrderTheyRun)
  uint8_t uses = 0;          // not 0: counts only the references whose value the code takes so (Use)
  uint32_t recordStride = 0;  // not 0: the references are the records of one table (Records)
  uint32_t otherThan = 0;     // not 0: the storage of a value whose found address is left out (OtherThan)
  uint32_t otherThanToo = 0;  // not 0: a second such neighbour (OtherThan given twice)
  bool among = false;         // counts only the references whose value lies in [low, high] (Among)
  uint32_t indexEntries = 0;  // not 0: counts only table reads whose index the code keeps below it (IndexedBelow)
  bool indexRead = false;     // counts only table reads whose index is a word read as it is (IndexedByAVariable)
  // kCallArgument: counts only the calls whose argument is an address of the image's read-only data
  // (DataArgumentOnly), or that are handed the number `handedNumber` (Handed).
  bool dataArgument = false;
  bool handsNumber = false;
  uint32_t handedNumber = 0;
  // Not 0 (with routine and vtable 0): the table is the virtual table this constructor stores into
  // its object (InConstructedTable).
  uint32_t constructor = 0;
  bool throughRegister = false;  // kFloatRead: a float loaded through a register holding its address too
  uint32_t field = 0;         // kStoredNumber, IntoField: the offset of the record's field
  bool intoField = false;     // counts only the values stored as they are into that field (IntoField)
  uint8_t partners = 0;       // not 0: counts only the values taken with one of these (Partner)
  uint8_t turned = 0;         // 1: only values turned round (fchs) before their step; 2: only others
  bool otherThanKnown = false;  // leaves out the values the program declares at their image addresses
  bool distinct = false;        // `total` counts the distinct addresses referred to, not the references
  // -- A jump table's case (InCase), and a call's argument told from a neighbour's (OtherThan) --
  bool inCaseOnly = false;  // counts only the references (calls) the case for `caseOnly` reaches
  uint32_t caseOnly = 0;

  // Only the references (for a call's argument, the calls) in the code that the case for the index
  // `value` of one of the routine's jump tables reaches before the routine comes to a jump through
  // one of its tables again: the case's own steps and the tails it shares with other cases (an
  // action of an interpreter's switch, whose cases a compiler lays out in any order, and whose
  // one-byte and long codes it may split over two tables). A call that paths of several cases reach
  // with arguments of their own counts for the path that leaves the case; a float read before the
  // switch counts where the case takes it. The table is the one whose entry for `value`, its index's
  // own adjustment taken into account (through a copy and a widened byte), is one of its cases and
  // within the bound the code compares the index with; more than one such table finds nothing. For a
  // call's argument, OtherThan leaves out the calls whose argument (the one this locator takes) is
  // where the neighbour was found, and OfDistinct counts one call for each address handed.
  constexpr Locator InCase(uint32_t value) const {
    Locator l = *this;
    l.inCaseOnly = true;
    l.caseOnly = value;
    return l;
  }
  // Read in the one target of the routine's calls of the title's code from which one call more goes
  // to a routine that calls `callee` directly exactly `times` times (calls of one target count once):
  // a routine two calls above the one a known call tells apart, whichever order its calls come in.
  constexpr Locator ThroughCallThatCallsOneThatCalls(uint32_t callee, uint32_t times, uint32_t total = 0) const {
    Locator l = ThroughCallThatCalls(callee, times, total);
    if (l.callSteps <= kMaxCallSteps) l.calls[l.callSteps - 1].overOne = true;
    return l;
  }
  // -- end of InCase and ThroughCallThatCallsOneThatCalls --

  // Numbers of a record's layout in the instructions that reach its fields.
  uint8_t testMask = 0;  // kTestedField: the bits the code tests the byte for
  // A float followed to every use it has (EveryUse, InProducts, HandedAs).
  bool everyUse = false;          // For counts a use at any step the value is followed to, not only the first
  bool productsAsked = false;     // the address's value is a factor of exactly `products` products
  uint32_t products = 0;
  uint32_t handedTo = 0;          // not 0: each of those products is handed, as it is, to a call of this routine
  uint32_t handedFirst = 0, handedLast = 0;  // as an argument numbered within [first, last] (0: the first)
  // Where a float's results land (CarriedAs, CarriedIntoField, CarriedIntoRecord).
  uint8_t carried = 0;  // 0: not asked; else kCarriedAsArgument, kCarriedIntoField or kCarriedIntoRecord
  uint32_t carriedTo = 0;                      // the callee
  uint32_t carriedFirst = 0, carriedLast = 0;  // the arguments or fields it lands in, or the record's argument
  uint32_t carriedField = 0;                   // kCarriedIntoRecord: the record's field
  // Not 0: only the floats compared with the answer of call `answerNth` of this routine, the calls
  // counted in the order they run (ComparedWithTheAnswerOf).
  uint32_t answerOf = 0, answerNth = 0;
  static constexpr uint8_t kCarriedAsArgument = 1, kCarriedIntoField = 2, kCarriedIntoRecord = 3;

  // --- Read with a selector held at a value (WhenArgument, WhenArgumentField, WhenTheVariableIs, NotWhen).
  uint8_t selector = 0;        // 0: none; kArgumentSelector; kVariableSelector
  uint8_t selectorBytes = 0;   // the selector's size
  uint32_t selectorAt = 0;     // kArgumentSelector: its offset in the argument area (argument word n at 4n)
  uint32_t selectorValue = 0;  // the value it is held at
  bool notWhen = false;        // the reference must not be read with the selector at `otherValue` too
  uint32_t otherValue = 0;
  // --- end of the selector's fields.

  // --- Read with a selector held at a value. The references count only where the routine's code,
  // evaluated from its entry with the selector held at `value` (x86::FollowKnown: the words it computes
  // from known ones, only the way of a branch the known flags decide), reaches them, and an address a
  // register holds by that evaluation counts as the address read: a float loaded through it (fld
  // dword [eax]), a register pushed or stored as a call's argument. The float a decided x87
  // conditional move leaves aside is not read. The selector is argument word n of the routine
  // (WhenArgument), a field of `bytes` bytes of a record handed by value, at its offset in the
  // argument area (WhenArgumentField), or the one variable of the image's writable data the routine
  // tests (WhenTheVariableIs; a routine that tests more than one finds nothing). With NotWhen(other),
  // only the references not also read with the selector at `other` count: a value read when a flag
  // is set and not when it is clear, told from its partner, the other side of the choice, however a
  // compiler writes the choice (a branch either way round, a conditional move between the two
  // addresses or two loaded floats, a select computed from the two addresses).
  constexpr Locator WhenArgument(uint32_t n, uint32_t value) const { return WhenArgumentField(4 * n, 4, value); }
  constexpr Locator WhenArgumentField(uint32_t offset, uint32_t bytes, uint32_t value) const {
    Locator l = *this;
    l.selector = kArgumentSelector;
    l.selectorAt = offset;
    l.selectorBytes = uint8_t(bytes);
    l.selectorValue = value;
    return l;
  }
  constexpr Locator WhenTheVariableIs(uint32_t value) const {
    Locator l = *this;
    l.selector = kVariableSelector;
    l.selectorValue = value;
    return l;
  }
  constexpr Locator NotWhen(uint32_t other) const {
    Locator l = *this;
    l.notWhen = true;
    l.otherValue = other;
    return l;
  }
  static constexpr uint8_t kArgumentSelector = 1, kVariableSelector = 2;
  // --- end of the selector's builders.
  // Facts of the way: the references counted lie where every way from the routine's entry has found
  // these of a word (WhereAWordIs).
  WayFact facts[kMaxWayFacts] = {};
  uint8_t factCount = 0;  // kMaxWayFacts + 1: more facts than a locator keeps (refused when it is resolved)

  // The routine's references of this kind (its calls of the callee) number exactly n, as the
  // routine's own steps make them: a routine compiled otherwise does not lend its nth.
  constexpr Locator Of(uint32_t n) const {
    Locator l = *this;
    l.total = n;
    return l;
  }

  // The calls (or references) are counted back from the last one: for a routine whose earlier
  // calls a compiler may fold into one (two texts chosen between and handed to one call), or whose
  // earlier values it may or may not read through the x87 unit (a float argument, a float copied).
  constexpr Locator FromLast() const {
    Locator l = *this;
    l.fromLast = true;
    return l;
  }

  // Only the calls in the straight run of code (no branch into or out of it between them) that
  // also calls `routine` are counted, or with Apart only those in the runs that don't: for the
  // steps of one branch of a choice, which a compiler lays out before or after the other. For the
  // other kinds of reference, the same of the instruction that reads the value: a float read in
  // the steps that hand a given number on, apart from a neighbour read where those of a loop are.
  constexpr Locator Beside(uint32_t routine) const {
    Locator l = *this;
    l.anchor = routine;
    l.withAnchor = true;
    return l;
  }
  constexpr Locator Apart(uint32_t routine) const {
    Locator l = Beside(routine);
    l.withAnchor = false;
    return l;
  }
  // The same with a run that stores to a word of the image's (a global's address), or one that
  // holds a number of its own (a flag word handed to a call beside it; not 0), for branches that
  // call the same routines.
  constexpr Locator BesideStoreTo(uint32_t address) const {
    Locator l = Beside(address);
    l.anchorKind = kStoreAnchor;
    return l;
  }
  constexpr Locator ApartFromStoreTo(uint32_t address) const {
    Locator l = BesideStoreTo(address);
    l.withAnchor = false;
    return l;
  }
  constexpr Locator BesideNumber(uint32_t value) const {
    Locator l = Beside(value);
    l.anchorKind = kNumberAnchor;
    return l;
  }
  constexpr Locator ApartFromNumber(uint32_t value) const {
    Locator l = BesideNumber(value);
    l.withAnchor = false;
    return l;
  }

  // Only the calls that every way through the routine makes, from its entry to each of its ends (a
  // call whose straight run no branch can go round): for the step a routine takes whatever it chose
  // before it, however a compiler lays the branches out around it. For the other kinds, the
  // references so made: the factor a product takes whichever of two values a choice multiplies,
  // each of those read on one side of the choice only. With For, a reference counts only where
  // every way on from it makes the use: not a value a compiler loads before the choice on every
  // way and drops unused on one side of it.
  constexpr Locator OnEveryPath() const {
    Locator l = *this;
    l.everyPath = true;
    return l;
  }

  // The calls are counted in the order they run rather than in code order: each of them reaches the
  // next along the routine's paths and is reached by none after it (two names handed one after the
  // other to the same call, however a compiler lays the branches around them out). Where they run in
  // no one order (on two branches, or in a loop), a call still has its place when every way to it
  // makes the same others first (each runs before it on every way to it, or after it on every way to
  // that other: the steps of a loop from its start, a chain of tests each made when the one before
  // found no match); a call with no such place leaves the locator without a value. This is no choice
  // by code position: calls have effects, and no compiler reorders them.
  constexpr Locator InTheOrderTheyRun() const {
    Locator l = *this;
    l.runOrder = true;
    return l;
  }

  // Or, when the routine calls the callee once, with the argument read through an index register
  // from a table of the image's read-only data ([table + index * 4]: the same steps written as a
  // loop over a table), entry nth of that table (counted from 1, or back from the `total`th with
  // FromLast); with Of(n), the table's first n entries must all be addresses of the read-only data.
  // For a call argument's word, the entry is the word.
  constexpr Locator OrWalkedTable() const {
    Locator l = *this;
    l.walkedTable = true;
    return l;
  }

  // Only the calls whose argument (the one this locator takes) is an address of the image's read-only
  // data, or a word read from a table of it through an index register, are counted (for a word, one
  // read from the image's data): the calls that hand on a value of the image, told from those of the
  // same routine that hand on one the code computes, whatever order a compiler lays them out in.
  constexpr Locator DataArgumentOnly() const {
    Locator l = *this;
    l.dataArgument = true;
    return l;
  }
  // Only the calls one of whose arguments is the number `value` are counted: the call of a routine
  // that its own numbers tell from its neighbours (a table built with its capacity).
  constexpr Locator Handed(uint32_t value) const {
    Locator l = *this;
    l.handsNumber = true;
    l.handedNumber = value;
    return l;
  }

  // Read instead in the routine whose entry the routine hands to a call (after the steps already
  // given): the one address of the title's code that its calls are handed, of the calls also handed
  // `number` when it is not 0, as a thread's start routine is handed to the routine that starts it.
  constexpr Locator ThroughHandedEntry(uint32_t number = 0) const {
    Locator l = ThroughCall(0);
    if (l.callSteps <= kMaxCallSteps) {
      l.calls[l.callSteps - 1].handedEntry = true;
      l.calls[l.callSteps - 1].number = number;
    }
    return l;
  }

  // Read in the one target of the routine's calls of the title's code that itself hands the number
  // `value` to a call (a size the routine is known to hand), whatever the order of the routine's calls.
  constexpr Locator ThroughCallThatHands(uint32_t value, uint32_t total = 0) const {
    Locator l = ThroughCall(0, total);
    if (l.callSteps <= kMaxCallSteps) {
      l.calls[l.callSteps - 1].handing = true;
      l.calls[l.callSteps - 1].number = value;
    }
    return l;
  }

  // Read in the target of the first call of the title's code that every way from the case of the
  // routine's one jump table for the index `value` reaches (a switch on a record's type, whose
  // cases a compiler lays out in any order): the table's entry for that value, the index's own
  // adjustment before the jump (a subtraction of the lowest case) taken into account.
  constexpr Locator ThroughCase(uint32_t value) const {
    Locator l = ThroughCall(0);
    if (l.callSteps <= kMaxCallSteps) {
      l.calls[l.callSteps - 1].inCase = true;
      l.calls[l.callSteps - 1].caseValue = value;
    }
    return l;
  }

  // The calls told by what becomes of their answer.
  // Read in the one target of the routine's calls of the title's code whose float answer the routine
  // compares with the float the locator of the value declared at `with` found (its storage; 0: with
  // any float of the image's read-only data), however the compiler orders the routine's calls: a
  // filter whose answer is tested against an idle value.
  constexpr Locator ThroughCallWhoseAnswerIsCompared(uint32_t with = 0, uint32_t total = 0) const {
    Locator l = ThroughCall(0, total);
    if (l.callSteps <= kMaxCallSteps) {
      l.calls[l.callSteps - 1].comparedAnswer = true;
      l.calls[l.callSteps - 1].answerWith = with;
    }
    return l;
  }

  // ---- A call every way through the routine makes ----
  // Read in the target of the nth of the calls of the title's code that every way through the
  // routine makes (a call whose straight run no branch goes round), counted in the order they run,
  // each reached by every way to the next: a step of the routine's own sequence, whatever a
  // compiler lays out around it (the root a routine formats before it asks for the space on that
  // root). `total`, when not 0, is the number of such calls the routine must make.
  constexpr Locator ThroughCallOnEveryPath(uint32_t nth, uint32_t total = 0) const {
    Locator l = ThroughCall(nth, total);
    if (l.callSteps <= kMaxCallSteps) l.calls[l.callSteps - 1].onEveryPath = true;
    return l;
  }

  // Read in the target of the routine's nth call of the title's code instead (after the steps
  // already given); `total`, when not 0, is the number of such calls the routine must make.
  constexpr Locator ThroughCall(uint32_t nth, uint32_t total = 0) const {
    Locator l = *this;
    if (l.callSteps < kMaxCallSteps) l.calls[l.callSteps++] = CallStep{nth, total};
    else l.callSteps = kMaxCallSteps + 1;  // refused when it is resolved: more steps than a locator keeps
    return l;
  }

  // Read in the one target of the routine's calls of the title's code that calls `callee`
  // directly exactly `times` times (calls of one target count once), leaving out the routine
  // `other` when it is not 0 (a routine of the same kind whose entry the program knows).
  constexpr Locator ThroughCallThatCalls(uint32_t callee, uint32_t times, uint32_t total = 0, uint32_t other = 0) const {
    Locator l = ThroughCall(0, total);
    if (l.callSteps <= kMaxCallSteps) {
      l.calls[l.callSteps - 1].calling = callee;
      l.calls[l.callSteps - 1].times = times;
      l.calls[l.callSteps - 1].other = other;
    }
    return l;
  }

  // Read in the target of the first call of the title's code on the path the routine takes when
  // its nth such call answers 0 (eax, or al for a byte answer, tested against itself or 0 right
  // after it, then a jump on zero or not zero): the call every way from there reaches first, through
  // the branches of steps the path takes on its way to it.
  constexpr Locator ThroughCallWhenZero(uint32_t nth, uint32_t total = 0) const {
    Locator l = ThroughCall(nth, total);
    if (l.callSteps <= kMaxCallSteps) l.calls[l.callSteps - 1].whenZero = true;
    return l;
  }
  // The same with the call whose answer is tested told by its callee, the routine's one direct call
  // of `callee` (which may be a known entry of the libraries), wherever a compiler lays it out among
  // the routine's other calls.
  constexpr Locator ThroughCallOfWhenZero(uint32_t callee, uint32_t total = 0) const {
    Locator l = ThroughCallWhenZero(0, total);
    if (l.callSteps <= kMaxCallSteps) l.calls[l.callSteps - 1].answering = callee;
    return l;
  }

  // A float read counts too where the code moves the float's address into a register and reads the
  // float through it (fld dword [reg], movss or mulss xmm, [reg]), on the straight way on from the
  // move, the register perhaps chosen by a conditional move against another address (a constant or a
  // record's field, whichever a test picks), as a compiler writes `cell ? cell->number : constant`.
  constexpr Locator OrLoadedThroughARegister() const {
    Locator l = *this;
    l.throughRegister = true;
    return l;
  }

  // Only the references whose value the code takes in one of these ways are counted (For(kMultiplied):
  // the floats the routine multiplies by, not those it adds).
  constexpr Locator For(Use u) const {
    Locator l = *this;
    l.uses = uint8_t(u);
    return l;
  }

  // Only the values the code takes in that step with one of these (By(kByWholeNumber): a scale
  // multiplied by a converted count, not by a float), and with TurnedRound only those it turns
  // round first (a factor the code negates: x * -k), or with NotTurned only those it does not.
  constexpr Locator By(Partner p) const {
    Locator l = *this;
    l.partners = uint8_t(p);
    return l;
  }
  // For a call's argument: the calls counted are those through slot `slot` of an object's table
  // (call [register + 4 * slot], the table read from the object), whatever routine the slot holds,
  // in place of the direct calls of `callee`: a virtual operation of a class the routine asks.
  constexpr Locator ThroughSlot(uint32_t slot) const {
    Locator l = *this;
    l.calleeSlot = slot + 1;
    return l;
  }

  // Only the values the code stores as they are into the field at `offset` of a record it reaches
  // through a register ([register + offset]), or of a record of a table the program declares at
  // its address ([register + table + offset], the record's place in the table in the register): for
  // neighbours that go to fields of one record in an order a compiler chooses.
  constexpr Locator IntoField(uint32_t offset) const {
    Locator l = *this;
    l.field = offset;
    l.intoField = true;
    return l;
  }
  constexpr Locator TurnedRound() const {
    Locator l = *this;
    l.turned = 1;
    return l;
  }
  constexpr Locator NotTurned() const {
    Locator l = *this;
    l.turned = 2;
    return l;
  }

  // The routine's references of the kind, as many as Of(n) gives, are the n records of one table,
  // `stride` bytes apart, in whatever order the code makes them (a table of pointers filled in an
  // order a compiler chooses): each record once, and no other address. The value is the nth record
  // from the table's start (1: the table itself). Anything else finds nothing. With OrWalkedTable,
  // a routine that instead reads them in a loop, through an index register from one table of the
  // read-only data ([table + index * stride], read as the kind reads and taken as the locator
  // asks), gives that table.
  constexpr Locator Records(uint32_t stride) const {
    Locator l = *this;
    l.recordStride = stride;
    return l;
  }

  // The references to the image address where the value declared at `value` (its storage, a single
  // value or a list's first) was found, by its own locator or at the address a table entry gave, are
  // left out: for a neighbour that the routine reads in the same way, which its own locator tells
  // apart (the word a call is handed, beside the word the routine keeps). When that value was not
  // found in the image, this locator finds nothing either. Given twice, both neighbours' addresses
  // are left out.
  constexpr Locator OtherThan(uint32_t value) const {
    Locator l = *this;
    (l.otherThan ? l.otherThanToo : l.otherThan) = value;
    return l;
  }

  // Only the table reads ([table + index * scale]) whose index the code keeps below `entries` on the
  // way to the read: a compare of the index register with a number and a branch past the read when
  // it is above (each table a routine reads by one index holds the entries its own bound lets
  // through, the 92 register methods of the first 92 render states, the masks of states up to 165).
  constexpr Locator IndexedBelow(uint32_t entries) const {
    Locator l = *this;
    l.indexEntries = entries;
    return l;
  }

  // Only the table reads ([table + index * scale]) whose index register holds, at the read, a word
  // the code read as it is from an absolute address: a selector the game keeps in a variable, not a
  // count the code steps through a loop or an index it computed (the table a routine reads by its
  // mode word, beside the tables its loops copy).
  constexpr Locator IndexedByAVariable() const {
    Locator l = *this;
    l.indexRead = true;
    return l;
  }

  // The references to an address where the program declares a value of the image at its own
  // address (GUEST_IMAGE_VALUE, GUEST_IMAGE_DATA) are left out: those are other values, read in the
  // same way beside this one (a routine's one, its half).
  constexpr Locator OtherThanKnown() const {
    Locator l = *this;
    l.otherThanKnown = true;
    return l;
  }

  // The references counted lie at exactly n distinct addresses (a compiler may read one constant
  // once and keep it, or read it again at each use), and nth counts those addresses in the order
  // the code first refers to each.
  constexpr Locator OfDistinct(uint32_t n) const {
    Locator l = Of(n);
    l.distinct = true;
    return l;
  }

  // A float followed to every use it has: from each read, through its copies and exchanges on the x87
  // stack and the stack words it is saved in and loaded back from (across calls), to each step that
  // takes it, and each product it is a factor of on to where it lands: an argument word of a call whose
  // target the code names, stored there as it is. For neighbours a compiler loads once and keeps on
  // the stack or loads at each use, whose meaning only their uses give (a colour's scale, the factor
  // of three products, beside its alpha's, the factor of one; a tile's size multiplied, beside an
  // offset only added).
  // With For: a reference counts where the code takes its value so at any step it is followed to (a
  // step of the x87 unit that adds, subtracts, multiplies, divides or compares it, or a store of it as
  // it is into a record or a variable).
  constexpr Locator EveryUse() const {
    Locator l = *this;
    l.everyUse = true;
    return l;
  }
  // Only the floats whose address's value, over every read of it the routine makes, is a factor of
  // exactly n products (each multiplying step counted once, however many ways reach it).
  constexpr Locator InProducts(uint32_t n) const {
    Locator l = *this;
    l.productsAsked = true;
    l.products = n;
    return l;
  }
  // Only the floats each of whose products (at least one) is handed as it is to a direct call of
  // `callee` as its argument numbered within [first, last] (0: the first), by the argument words the
  // code stores it into before the call on every way it takes; not one whose product a step takes
  // further, that is stored elsewhere or dropped.
  constexpr Locator HandedAs(uint32_t callee, uint32_t first, uint32_t last) const {
    Locator l = *this;
    l.handedTo = callee;
    l.handedFirst = first;
    l.handedLast = last;
    return l;
  }
  constexpr Locator HandedAs(uint32_t callee, uint32_t argument) const { return HandedAs(callee, argument, argument); }

  // Only the floats the code compares with the answer (the float a call leaves on the x87 stack) of
  // call `nth` of `callee`, counted in the order the calls run as InTheOrderTheyRun counts them: a
  // chance tested against the first random draw, another against the second, whatever the order of
  // the reads (the answer followed through its moves on the x87 stack).
  constexpr Locator ComparedWithTheAnswerOf(uint32_t callee, uint32_t nth) const {
    Locator l = *this;
    l.answerOf = callee;
    l.answerNth = nth;
    return l;
  }

  // ---- Where a float's results land ----
  // Only the floats some result of which is handed, as the code leaves it, to a direct call of
  // `callee` as an argument numbered within [first, last] (0: the first): a result is the product,
  // sum, difference or quotient the code takes the value into, followed through every further
  // arithmetic step that takes it (and through the stack words it is saved in), over all the reads of
  // the float's address. For neighbours taken alike whose sums land apart: a size's factor and base
  // and a drift's, each a random draw times the one plus the other, handed as the size or as the
  // drift, however a compiler orders the reads.
  constexpr Locator CarriedAs(uint32_t callee, uint32_t first, uint32_t last) const {
    Locator l = *this;
    l.carried = kCarriedAsArgument;
    l.carriedTo = callee;
    l.carriedFirst = first;
    l.carriedLast = last;
    return l;
  }
  constexpr Locator CarriedAs(uint32_t callee, uint32_t argument) const { return CarriedAs(callee, argument, argument); }
  // The same, where the result is stored, as it is or truncated to a whole number (fist) and copied
  // through registers and stack words, into a field within [first, last] of a record the code reaches
  // through a register (the corner an offset is taken from the owner's position into).
  constexpr Locator CarriedIntoField(uint32_t first, uint32_t last) const {
    Locator l = *this;
    l.carried = kCarriedIntoField;
    l.carriedFirst = first;
    l.carriedLast = last;
    return l;
  }
  // The same, where the result is stored (as it is or truncated) into field `field` of a record of
  // the routine's own frame whose address the code hands to a direct call of `callee` as argument
  // `argument`: a record of settings the callee reads, some of whose fields one factor's product
  // fills and others another's.
  constexpr Locator CarriedIntoRecord(uint32_t callee, uint32_t argument, uint32_t field) const {
    Locator l = *this;
    l.carried = kCarriedIntoRecord;
    l.carriedTo = callee;
    l.carriedFirst = argument;
    l.carriedField = field;
    return l;
  }

  // Facts of the way. Only the references (the calls, for a call's argument) that every way from the
  // routine's entry reaches past a test of one word against `number` (cmp or test, then a
  // conditional branch) with the outcome `relation`, or in the case of a jump table that the word's
  // value `number` selects (kEqual), are counted: a scale read where the mode's width was found
  // equal to 1280, a text copied where the language code was found 9, however a compiler lays the
  // branches and cases out. What each way has found is met where ways meet (a word found 1280 on one
  // way and above 640 on the other is above 640 there); what a step writes over is forgotten. Given
  // twice, both hold (of one word or of two). For a call whose argument is read from a table through
  // an index register that holds a word the code read as it is (a lookup table of a switch's
  // values), the entry the value `number` selects is the argument (kEqual only).
  constexpr Locator WhereAWordIs(Relation relation, uint32_t number) const {
    Locator l = *this;
    if (l.factCount < kMaxWayFacts) l.facts[l.factCount++] = WayFact{relation, number, true};
    else l.factCount = kMaxWayFacts + 1;
    return l;
  }
  // The other way round: only the references some way to which has not found it (a scale read on the
  // ways where the width is neither of two it is compared with, beside the scales read behind each).
  constexpr Locator UnlessAWordIs(Relation relation, uint32_t number) const {
    Locator l = WhereAWordIs(relation, number);
    if (l.factCount <= kMaxWayFacts) l.facts[l.factCount - 1].found = false;
    return l;
  }

  // A number must lie in [low, high] (a text locator ignores it).
  constexpr Locator Within(double lo, double hi) const {
    Locator l = *this;
    l.ranged = true;
    l.low = lo;
    l.high = hi;
    return l;
  }

  // Only the float (or double) reads whose value lies in [lo, hi] are counted, and the value found
  // lies there too: for neighbours the code takes alike whose meaning keeps them apart, such as an
  // upper threshold above the idle value and a lower one below it, however a compiler orders them.
  // For a number an instruction holds, the numbers in the range (as the instruction holds them, or
  // read as a signed word). Any other kind of reference finds nothing.
  constexpr Locator Among(double lo, double hi) const {
    Locator l = Within(lo, hi);
    l.among = true;
    return l;
  }
};
constexpr Locator Locate(uint32_t routine, Reference kind, uint32_t nth) {
  Locator l;
  l.routine = routine;
  l.kind = kind;
  l.nth = nth;
  return l;
}
constexpr Locator PushedAddress(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kPushedAddress, nth); }
constexpr Locator MovedAddress(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kMovedAddress, nth); }
constexpr Locator StoredAddress(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kStoredAddress, nth); }
constexpr Locator FloatRead(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kFloatRead, nth); }
constexpr Locator DoubleRead(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kDoubleRead, nth); }
constexpr Locator WordRead(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kWordRead, nth); }
constexpr Locator TableAddress(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kTableAddress, nth); }
constexpr Locator IndexedAddress(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kIndexedAddress, nth); }
// The numbers an instruction holds (the roles of Reference::kComparedNumber and the rest): the
// nth compare with a number in code order, the nth store of a number into a record's `field`,
// and a number handed as a call's argument. Of, FromLast, OtherThan (the instruction where a
// neighbour's number was found is left out) and Within apply as for the other kinds, and
// Beside / Apart for the call's argument.
constexpr Locator ComparedNumber(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kComparedNumber, nth); }
// Facts of the way: the nth of the distinct image words the routine compares with `number` (the width
// field of a table of modes, compared with a width the code knows), in code order; Of(n) asks for n.
constexpr Locator TestedWord(uint32_t routine, uint32_t number, uint32_t nth) {
  Locator l = Locate(routine, Reference::kTestedWord, nth);
  l.field = number;
  return l;
}
constexpr Locator StoredNumber(uint32_t routine, uint32_t field, uint32_t nth) {
  Locator l = Locate(routine, Reference::kStoredNumber, nth);
  l.field = field;
  return l;
}
// ---- A number the code divides ----
// The nth division (div, idiv of a 32-bit value, in code order) whose dividend eax holds as a number
// the code wrote into an instruction, the same on every way to the division: a whole constant the
// routine divides by a value it reads (a frame time by a frame rate), wherever the compiler moves it
// into eax. Of, FromLast, OtherThan (the division where a neighbour's was found) and Within apply as
// for the other numbers.
constexpr Locator DividedNumber(uint32_t routine, uint32_t nth) { return Locate(routine, Reference::kDividedNumber, nth); }
// The argument of a call that is the one address of the image's read-only data among its
// arguments (for a comparison whose argument order is not known).
inline constexpr uint32_t kTheDataArgument = 0xFFFFFFFF;
// The arguments a call takes in registers (__fastcall's first two, __thiscall's object): what the
// code moves into ecx or edx before the call, an address the register holds at the call on every way
// to it (moved there, and written by nothing after the move).
inline constexpr uint32_t kEcxArgument = 0xFFFFFFFD, kEdxArgument = 0xFFFFFFFE;
constexpr Locator CallArgument(uint32_t routine, uint32_t callee, uint32_t nth, uint32_t argument) {
  Locator l = Locate(routine, Reference::kCallArgument, nth);
  l.callee = callee;
  l.argument = argument;
  return l;
}
constexpr Locator CallArgumentWord(uint32_t routine, uint32_t callee, uint32_t nth, uint32_t argument) {
  Locator l = CallArgument(routine, callee, nth, argument);
  l.kind = Reference::kCallArgumentWord;
  return l;
}
constexpr Locator CallArgumentNumber(uint32_t routine, uint32_t callee, uint32_t nth, uint32_t argument) {
  Locator l = CallArgument(routine, callee, nth, argument);
  l.kind = Reference::kCallArgumentNumber;
  return l;
}
// Numbers of a record's layout in the instructions that reach its fields.
// The offset of the byte a record's flag bits `mask` lie in, as the code tests them (Reference::kTestedField):
// the nth distinct offset in code order that the routine tests for exactly those bits (a compiler may
// test one field more than once, on two branches of a choice). Of counts those offsets, and Within
// applies; the record is reached through a register other than the stack pointer.
constexpr Locator TestedField(uint32_t routine, uint8_t mask, uint32_t nth) {
  Locator l = Locate(routine, Reference::kTestedField, nth);
  l.testMask = mask;
  return l;
}
// The callee of a CallArgument that is whichever routine of the title's code the nth call goes
// to (counted as ThroughCall counts them), for a routine whose callee stands at an entry the
// program does not know.
inline constexpr uint32_t kAnyTitleRoutine = 0;
// The callee of a CallArgument that is any routine the code calls through a pointer (call [eax+16],
// call edx: a virtual slot's routine), for a call whose target the code reads from its object.
inline constexpr uint32_t kCallThroughPointer = 0xFFFFFFFF;
// The same, in the routine that a slot of a virtual table of the image holds.
constexpr Locator InVirtual(uint32_t vtable, uint32_t slot, Locator l) {
  l.routine = 0;
  l.vtable = vtable;
  l.slot = slot;
  l.stride = 4;
  l.offset = 0;
  return l;
}
// The same, in the routine whose address a table of records of the image holds: the word at
// table + index * stride + offset.
constexpr Locator InTable(uint32_t table, uint32_t index, uint32_t stride, uint32_t offset, Locator l) {
  l.routine = 0;
  l.vtable = table;
  l.slot = index;
  l.stride = stride;
  l.offset = offset;
  return l;
}

// The same, in the routine in slot `slot` of the virtual table that the constructor at
// `constructor` stores into its object: the last address of the image's read-only data it stores
// into the object's first word, through the register its object comes in (ecx) or a copy of it. A
// derived class's constructor stores its base's table first and its own last.
constexpr Locator InConstructedTable(uint32_t constructor, uint32_t slot, Locator l) {
  l.routine = 0;
  l.vtable = 0;
  l.constructor = constructor;
  l.slot = slot;
  l.stride = 4;
  l.offset = 0;
  return l;
}

// A number as the names list and the notes show it.
std::string ShowNumber(double v);
// How the names list shows a locator: the reference, the routine or the slot it is read from, its checks;
// `nameAt` names the value declared at a storage address (a neighbour the locator tells its value from).
std::string LocatorText(const Locator& l, const std::function<std::string(uint32_t address)>& nameAt);

}  // namespace guest
