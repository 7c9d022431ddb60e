/* The front end's command routines, as far as they compare the command's name with their
 * command names (strcmp, in the order of their steps; the first equal one runs) and the calls
 * around that: each command's own work is a routine of its own here. The late-letter routine's
 * go-to-screen command also sets the screen-change variable to the set text. */
typedef unsigned char u8;

/* Returns 0 on equality, hence the "== 0" in each test; used as a bare condition it would pick the
   first name that differs. The comparison is case-sensitive and covers the whole text, so a name
   that merely starts like a table entry does not match. Neither pointer may be null. */
int call_1630B0(const char *a, const char *b); /* strcmp */
/* A __thiscall member: the timeline travels in the this register and the other three arguments on
   the stack. Without the convention in the declaration the arguments would land in the wrong
   places. */
void __thiscall call_14AF8A(void *self, const char *name, const char *value, u8 update); /* SwfSpriteInstance::SetVariable */
/* Runs one command body. The text of the name is not passed on: the pair of routine number and
   command number is all that identifies the body, so these numbers must stay in step with the
   bodies. Routine 0 is game state, 1 options, 2 game flags, 3 labels, 4 early letters, 5 middle
   letters and 6 game actions; the late-letter routine makes its calls directly. */
void x_RunCommand(int routine, int command, void *timeline, const char *argument, int number);
/* Takes nothing, so an argument given after this command's comma is split off and converted by the
   dispatcher and then dropped. */
void x_RumbleTest(void);
/* Gets the dispatcher's converted number with no range check on the way. An argument that does not
   start with a number asks for screen 0, the same as the argument "0". */
void x_RequestFrontEndScreen(int screen);

/* These routines set the flag to 1 and neither read nor clear it, so running the command twice
   leaves the same state as running it once. */
extern u8 v_commandFlag;
/* Declared as arrays and not as pointers, like the name tables below: the symbol's address is the
   text itself. Declared as const char *, the first bytes of the text would be taken for an
   address. */
extern const char L_kScreenChangeVariable[], L_kFrontEndSetText[];
/* The game-state routine's later fourteen names (from the thirteenth on, a command's body may
 * compare names of its own, so the program looks for the first twelve only). */
extern const char k_gameStateName12[], k_gameStateName13[], k_gameStateName14[], k_gameStateName15[], k_gameStateName16[], k_gameStateName17[], k_gameStateName18[], k_gameStateName19[], k_gameStateName20[], k_gameStateName21[], k_gameStateName22[], k_gameStateName23[], k_gameStateName24[], k_gameStateName25[];

/* Numbers 0 to 11 of the routine's 26 commands; k_gameStateName12 to k_gameStateName25 carry on
   the same numbering, so the suffix is the command number in both groups. The dispatcher cuts off
   the first four characters before the comparison, so the texts must stand without their prefix. */
extern const char L_kGameStateCommandNames_0[], L_kGameStateCommandNames_1[], L_kGameStateCommandNames_2[], L_kGameStateCommandNames_3[], L_kGameStateCommandNames_4[], L_kGameStateCommandNames_5[], L_kGameStateCommandNames_6[], L_kGameStateCommandNames_7[], L_kGameStateCommandNames_8[], L_kGameStateCommandNames_9[], L_kGameStateCommandNames_10[], L_kGameStateCommandNames_11[];
/* Eleven names, compared with the command from its fifth character on. One of them may repeat a
   text from another routine's table without a clash, since the prefix has already settled which
   table is searched. */
extern const char L_kOptionCommandNames_0[], L_kOptionCommandNames_1[], L_kOptionCommandNames_2[], L_kOptionCommandNames_3[], L_kOptionCommandNames_4[], L_kOptionCommandNames_5[], L_kOptionCommandNames_6[], L_kOptionCommandNames_7[], L_kOptionCommandNames_8[], L_kOptionCommandNames_9[], L_kOptionCommandNames_10[];
/* Nine names, compared from the command's seventh character on: the prefix test covers five
   characters and one more is skipped. */
extern const char L_kGameFlagCommandNames_0[], L_kGameFlagCommandNames_1[], L_kGameFlagCommandNames_2[], L_kGameFlagCommandNames_3[], L_kGameFlagCommandNames_4[], L_kGameFlagCommandNames_5[], L_kGameFlagCommandNames_6[], L_kGameFlagCommandNames_7[], L_kGameFlagCommandNames_8[];
/* Four names, compared from the command's ninth character on, after the seven characters of the
   prefix test and one more. */
extern const char L_kLabelCommandNames_0[], L_kLabelCommandNames_1[], L_kLabelCommandNames_2[], L_kLabelCommandNames_3[];
/* Thirty-five names, compared with the command from its first character, as no prefix is cut off
   here. To be reachable an entry must start with a character up to 'G' and must not start with one
   of the four routing prefixes, which are tested earlier. */
extern const char L_kEarlyLetterCommandNames_0[], L_kEarlyLetterCommandNames_1[], L_kEarlyLetterCommandNames_2[], L_kEarlyLetterCommandNames_3[], L_kEarlyLetterCommandNames_4[], L_kEarlyLetterCommandNames_5[], L_kEarlyLetterCommandNames_6[], L_kEarlyLetterCommandNames_7[], L_kEarlyLetterCommandNames_8[], L_kEarlyLetterCommandNames_9[], L_kEarlyLetterCommandNames_10[], L_kEarlyLetterCommandNames_11[], L_kEarlyLetterCommandNames_12[], L_kEarlyLetterCommandNames_13[], L_kEarlyLetterCommandNames_14[], L_kEarlyLetterCommandNames_15[], L_kEarlyLetterCommandNames_16[], L_kEarlyLetterCommandNames_17[], L_kEarlyLetterCommandNames_18[], L_kEarlyLetterCommandNames_19[], L_kEarlyLetterCommandNames_20[], L_kEarlyLetterCommandNames_21[], L_kEarlyLetterCommandNames_22[], L_kEarlyLetterCommandNames_23[], L_kEarlyLetterCommandNames_24[], L_kEarlyLetterCommandNames_25[], L_kEarlyLetterCommandNames_26[], L_kEarlyLetterCommandNames_27[], L_kEarlyLetterCommandNames_28[], L_kEarlyLetterCommandNames_29[], L_kEarlyLetterCommandNames_30[], L_kEarlyLetterCommandNames_31[], L_kEarlyLetterCommandNames_32[], L_kEarlyLetterCommandNames_33[], L_kEarlyLetterCommandNames_34[];
/* Fourteen names. The letter test lets in 'H' to 'N', so a name starting outside that range would
   not be found even if it were added here. */
extern const char L_kMiddleLetterCommandNames_0[], L_kMiddleLetterCommandNames_1[], L_kMiddleLetterCommandNames_2[], L_kMiddleLetterCommandNames_3[], L_kMiddleLetterCommandNames_4[], L_kMiddleLetterCommandNames_5[], L_kMiddleLetterCommandNames_6[], L_kMiddleLetterCommandNames_7[], L_kMiddleLetterCommandNames_8[], L_kMiddleLetterCommandNames_9[], L_kMiddleLetterCommandNames_10[], L_kMiddleLetterCommandNames_11[], L_kMiddleLetterCommandNames_12[], L_kMiddleLetterCommandNames_13[];
/* Thirty-four names, for the first letters 'O' to 'U'. Adding one takes a new extern, a new
   else-if with the next number, 34, and a body for the pair (6, 34). */
extern const char L_kGameActionCommandNames_0[], L_kGameActionCommandNames_1[], L_kGameActionCommandNames_2[], L_kGameActionCommandNames_3[], L_kGameActionCommandNames_4[], L_kGameActionCommandNames_5[], L_kGameActionCommandNames_6[], L_kGameActionCommandNames_7[], L_kGameActionCommandNames_8[], L_kGameActionCommandNames_9[], L_kGameActionCommandNames_10[], L_kGameActionCommandNames_11[], L_kGameActionCommandNames_12[], L_kGameActionCommandNames_13[], L_kGameActionCommandNames_14[], L_kGameActionCommandNames_15[], L_kGameActionCommandNames_16[], L_kGameActionCommandNames_17[], L_kGameActionCommandNames_18[], L_kGameActionCommandNames_19[], L_kGameActionCommandNames_20[], L_kGameActionCommandNames_21[], L_kGameActionCommandNames_22[], L_kGameActionCommandNames_23[], L_kGameActionCommandNames_24[], L_kGameActionCommandNames_25[], L_kGameActionCommandNames_26[], L_kGameActionCommandNames_27[], L_kGameActionCommandNames_28[], L_kGameActionCommandNames_29[], L_kGameActionCommandNames_30[], L_kGameActionCommandNames_31[], L_kGameActionCommandNames_32[], L_kGameActionCommandNames_33[];
/* Three names, for first characters above 'U'. That means 'V' to 'Z' and also the lower-case
   letters: 'a' is 97 and 'U' is 85, so a command without a routing prefix that is spelled in lower
   case is looked for here and not in the table of its capital. */
extern const char L_kLateLetterCommandNames_0[], L_kLateLetterCommandNames_1[], L_kLateLetterCommandNames_2[];

/* Gets the name with its four leading characters already cut off and turns it into a number from 0
   to 25 by comparing down the list. argument is null when the command had no comma, and number is
   then 0; both go through unchecked, so a body has to test argument before reading it as text. A
   name equal to none of the 26 returns with no call and no report to the caller. */
void in_RunGameStateCommand(void *timeline, const char *name, const char *argument, int number) {
  /* One else-if chain and not separate tests, so at most one body runs and name is not read again
     after it. A name equal to k_gameStateName12 and to none before it fails twelve comparisons,
     matches on the thirteenth and calls x_RunCommand with 0 and 12. */
  if (call_1630B0(name, L_kGameStateCommandNames_0) == 0)
    x_RunCommand(0, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_1) == 0)
    x_RunCommand(0, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_2) == 0)
    x_RunCommand(0, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_3) == 0)
    x_RunCommand(0, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_4) == 0)
    x_RunCommand(0, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_5) == 0)
    x_RunCommand(0, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_6) == 0)
    x_RunCommand(0, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_7) == 0)
    x_RunCommand(0, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_8) == 0)
    x_RunCommand(0, 8, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_9) == 0)
    x_RunCommand(0, 9, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_10) == 0)
    x_RunCommand(0, 10, timeline, argument, number);
  else if (call_1630B0(name, L_kGameStateCommandNames_11) == 0)
    x_RunCommand(0, 11, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName12) == 0)
    x_RunCommand(0, 12, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName13) == 0)
    x_RunCommand(0, 13, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName14) == 0)
    x_RunCommand(0, 14, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName15) == 0)
    x_RunCommand(0, 15, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName16) == 0)
    x_RunCommand(0, 16, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName17) == 0)
    x_RunCommand(0, 17, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName18) == 0)
    x_RunCommand(0, 18, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName19) == 0)
    x_RunCommand(0, 19, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName20) == 0)
    x_RunCommand(0, 20, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName21) == 0)
    x_RunCommand(0, 21, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName22) == 0)
    x_RunCommand(0, 22, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName23) == 0)
    x_RunCommand(0, 23, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName24) == 0)
    x_RunCommand(0, 24, timeline, argument, number);
  else if (call_1630B0(name, k_gameStateName25) == 0)
    x_RunCommand(0, 25, timeline, argument, number);
}

/* Called when the first three characters match the second prefix. The argument arrives twice, as
   text and as a value: for ", 1" the body gets the text "1" and the number 1, for ", on" the text
   "on" and the number 0. A number of 0 is therefore ambiguous; a null argument is what marks a
   command without a comma. */
void in_RunOptionCommand(void *timeline, const char *name, const char *argument, int number) {
  /* The second value in each call equals the name's position in the list, 0 to 10. Inserting a
     name in the middle and renumbering would send the later names to other bodies; appending one
     keeps the existing pairs intact. */
  if (call_1630B0(name, L_kOptionCommandNames_0) == 0)
    x_RunCommand(1, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_1) == 0)
    x_RunCommand(1, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_2) == 0)
    x_RunCommand(1, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_3) == 0)
    x_RunCommand(1, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_4) == 0)
    x_RunCommand(1, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_5) == 0)
    x_RunCommand(1, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_6) == 0)
    x_RunCommand(1, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_7) == 0)
    x_RunCommand(1, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_8) == 0)
    x_RunCommand(1, 8, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_9) == 0)
    x_RunCommand(1, 9, timeline, argument, number);
  else if (call_1630B0(name, L_kOptionCommandNames_10) == 0)
    x_RunCommand(1, 10, timeline, argument, number);
}

/* name is the command from its seventh character on and points into the dispatcher's own text. It
   ends where the comma stood, which holds a zero for the length of this call. Without that zero a
   comparison would see the name with its argument still attached and fail. */
void in_RunGameFlagCommand(void *timeline, const char *name, const char *argument, int number) {
  /* Routine number 2 keeps these commands apart from the other routines' ones: the first is (2,
     0), while the first option command is (1, 0). Copying a line from one routine to another means
     changing the first value too. */
  if (call_1630B0(name, L_kGameFlagCommandNames_0) == 0)
    x_RunCommand(2, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_1) == 0)
    x_RunCommand(2, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_2) == 0)
    x_RunCommand(2, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_3) == 0)
    x_RunCommand(2, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_4) == 0)
    x_RunCommand(2, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_5) == 0)
    x_RunCommand(2, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_6) == 0)
    x_RunCommand(2, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_7) == 0)
    x_RunCommand(2, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kGameFlagCommandNames_8) == 0)
    x_RunCommand(2, 8, timeline, argument, number);
}

/* The seven-character prefix is tested before the letter tests, so a label command that equals
   none of these four names does nothing: it is not looked for in the letter tables afterwards. */
void in_RunLabelCommand(void *timeline, const char *name, const char *argument, int number) {
  /* The dispatcher strips the spaces between the comma and the argument but not those at the end,
     so ", start " arrives as "start " with its last space. A body that compares the argument with
     a label has to allow for that. */
  if (call_1630B0(name, L_kLabelCommandNames_0) == 0)
    x_RunCommand(3, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kLabelCommandNames_1) == 0)
    x_RunCommand(3, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kLabelCommandNames_2) == 0)
    x_RunCommand(3, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kLabelCommandNames_3) == 0)
    x_RunCommand(3, 3, timeline, argument, number);
}

/* Gets the whole command text up to the comma. Besides the capitals up to 'G', the signed
   first-character test sends digits here, an empty command, whose first character is 0, and bytes
   from 0x80 up, which are negative as signed char. Unless such a text equals a table entry, it
   falls through the whole chain without effect. */
void in_RunEarlyLetterCommand(void *timeline, const char *name, const char *argument, int number) {
  /* The search is linear: an unknown name costs 35 comparisons, and so does the last entry. The
     tests may be put in another order without changing the result as long as the names differ and
     each keeps its own number, since the pair and not the place in the chain selects the body. */
  if (call_1630B0(name, L_kEarlyLetterCommandNames_0) == 0)
    x_RunCommand(4, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_1) == 0)
    x_RunCommand(4, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_2) == 0)
    x_RunCommand(4, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_3) == 0)
    x_RunCommand(4, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_4) == 0)
    x_RunCommand(4, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_5) == 0)
    x_RunCommand(4, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_6) == 0)
    x_RunCommand(4, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_7) == 0)
    x_RunCommand(4, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_8) == 0)
    x_RunCommand(4, 8, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_9) == 0)
    x_RunCommand(4, 9, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_10) == 0)
    x_RunCommand(4, 10, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_11) == 0)
    x_RunCommand(4, 11, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_12) == 0)
    x_RunCommand(4, 12, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_13) == 0)
    x_RunCommand(4, 13, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_14) == 0)
    x_RunCommand(4, 14, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_15) == 0)
    x_RunCommand(4, 15, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_16) == 0)
    x_RunCommand(4, 16, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_17) == 0)
    x_RunCommand(4, 17, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_18) == 0)
    x_RunCommand(4, 18, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_19) == 0)
    x_RunCommand(4, 19, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_20) == 0)
    x_RunCommand(4, 20, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_21) == 0)
    x_RunCommand(4, 21, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_22) == 0)
    x_RunCommand(4, 22, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_23) == 0)
    x_RunCommand(4, 23, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_24) == 0)
    x_RunCommand(4, 24, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_25) == 0)
    x_RunCommand(4, 25, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_26) == 0)
    x_RunCommand(4, 26, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_27) == 0)
    x_RunCommand(4, 27, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_28) == 0)
    x_RunCommand(4, 28, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_29) == 0)
    x_RunCommand(4, 29, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_30) == 0)
    x_RunCommand(4, 30, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_31) == 0)
    x_RunCommand(4, 31, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_32) == 0)
    x_RunCommand(4, 32, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_33) == 0)
    x_RunCommand(4, 33, timeline, argument, number);
  else if (call_1630B0(name, L_kEarlyLetterCommandNames_34) == 0)
    x_RunCommand(4, 34, timeline, argument, number);
}

/* Gets the commands from 'H' to 'N' that carried none of the four prefixes. The dispatcher has no
   lower test for this range; it holds because everything up to 'G' has already gone to the
   early-letter routine. Moving that boundary means moving names between the two tables and their
   bodies from routine 4 to routine 5, or back. */
void in_RunMiddleLetterCommand(void *timeline, const char *name, const char *argument, int number) {
  /* A space before the comma counts as part of the name: "name , 3" is split into "name " and "3",
     and "name " is not equal to "name". Spaces are skipped on the argument's side of the comma
     alone. */
  if (call_1630B0(name, L_kMiddleLetterCommandNames_0) == 0)
    x_RunCommand(5, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_1) == 0)
    x_RunCommand(5, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_2) == 0)
    x_RunCommand(5, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_3) == 0)
    x_RunCommand(5, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_4) == 0)
    x_RunCommand(5, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_5) == 0)
    x_RunCommand(5, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_6) == 0)
    x_RunCommand(5, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_7) == 0)
    x_RunCommand(5, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_8) == 0)
    x_RunCommand(5, 8, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_9) == 0)
    x_RunCommand(5, 9, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_10) == 0)
    x_RunCommand(5, 10, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_11) == 0)
    x_RunCommand(5, 11, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_12) == 0)
    x_RunCommand(5, 12, timeline, argument, number);
  else if (call_1630B0(name, L_kMiddleLetterCommandNames_13) == 0)
    x_RunCommand(5, 13, timeline, argument, number);
}

/* The dispatcher splits at the first comma and leaves later ones in place, so a command with
   several values reaches its body as one text: ", 5, 7" gives the argument "5, 7" and the number
   5. Taking the remaining values apart is left to the body. */
void in_RunGameActionCommand(void *timeline, const char *name, const char *argument, int number) {
  /* Routine number 6 is the highest in use, with pairs from (6, 0) to (6, 33). One more routine of
     this kind would take 7, as the late-letter routine has no number. */
  if (call_1630B0(name, L_kGameActionCommandNames_0) == 0)
    x_RunCommand(6, 0, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_1) == 0)
    x_RunCommand(6, 1, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_2) == 0)
    x_RunCommand(6, 2, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_3) == 0)
    x_RunCommand(6, 3, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_4) == 0)
    x_RunCommand(6, 4, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_5) == 0)
    x_RunCommand(6, 5, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_6) == 0)
    x_RunCommand(6, 6, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_7) == 0)
    x_RunCommand(6, 7, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_8) == 0)
    x_RunCommand(6, 8, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_9) == 0)
    x_RunCommand(6, 9, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_10) == 0)
    x_RunCommand(6, 10, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_11) == 0)
    x_RunCommand(6, 11, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_12) == 0)
    x_RunCommand(6, 12, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_13) == 0)
    x_RunCommand(6, 13, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_14) == 0)
    x_RunCommand(6, 14, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_15) == 0)
    x_RunCommand(6, 15, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_16) == 0)
    x_RunCommand(6, 16, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_17) == 0)
    x_RunCommand(6, 17, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_18) == 0)
    x_RunCommand(6, 18, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_19) == 0)
    x_RunCommand(6, 19, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_20) == 0)
    x_RunCommand(6, 20, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_21) == 0)
    x_RunCommand(6, 21, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_22) == 0)
    x_RunCommand(6, 22, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_23) == 0)
    x_RunCommand(6, 23, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_24) == 0)
    x_RunCommand(6, 24, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_25) == 0)
    x_RunCommand(6, 25, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_26) == 0)
    x_RunCommand(6, 26, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_27) == 0)
    x_RunCommand(6, 27, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_28) == 0)
    x_RunCommand(6, 28, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_29) == 0)
    x_RunCommand(6, 29, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_30) == 0)
    x_RunCommand(6, 30, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_31) == 0)
    x_RunCommand(6, 31, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_32) == 0)
    x_RunCommand(6, 32, timeline, argument, number);
  else if (call_1630B0(name, L_kGameActionCommandNames_33) == 0)
    x_RunCommand(6, 33, timeline, argument, number);
}

/* Acts on a match itself and does not call x_RunCommand. argument stays in the parameter list
   although nothing here uses it, because the dispatcher declares all eight routines through one
   function type; a parameter changed in one has to change in that type and in the other seven. The
   cast to void marks it as unused on purpose. */
void in_RunLateLetterCommand(void *timeline, const char *name, const char *argument, int number) {
  (void)argument;
  /* At most three comparisons. timeline and number matter to the third command alone; the first
     two ignore them. */
  if (call_1630B0(name, L_kLateLetterCommandNames_0) == 0) {
    x_RumbleTest();
  } else if (call_1630B0(name, L_kLateLetterCommandNames_1) == 0) {
    /* The value is fixed, so an argument cannot switch the flag off: the command followed by ", 0"
       still stores 1. */
    v_commandFlag = 1;
  } else if (call_1630B0(name, L_kLateLetterCommandNames_2) == 0) {
    /* Done before the request, so the timeline's variable has been given its text by the time
       x_RequestFrontEndScreen runs. */
    call_14AF8A(timeline, L_kScreenChangeVariable, L_kFrontEndSetText, 0);
    /* With ", 7" after the name the dispatcher converts the argument to 7 and screen 7 is
       requested; without a comma number keeps its starting value and screen 0 is requested. */
    x_RequestFrontEndScreen(number);
  }
}
