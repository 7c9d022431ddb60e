/* The front end's command dispatcher: splits a menu command's argument off and hands the name
 * to the command routine its prefix or its first letter chooses. The routines are in
 * front_end_command_routines.c. */
typedef unsigned char u8;

char *call_163150(const char *text, int character); /* strchr */
int x_atoi(const char *text);
int x_strncmp(const char *a, const char *b, unsigned n);

typedef void CommandRoutine(void *timeline, const char *name, const char *argument, int number);
CommandRoutine in_RunGameStateCommand, in_RunOptionCommand, in_RunGameFlagCommand, in_RunLabelCommand,
    in_RunEarlyLetterCommand, in_RunMiddleLetterCommand, in_RunGameActionCommand, in_RunLateLetterCommand;

/* The four routing prefixes. */
extern const char L_kFrontEndCommandPrefixes_0[], L_kFrontEndCommandPrefixes_1[], L_kFrontEndCommandPrefixes_2[],
    L_kFrontEndCommandPrefixes_3[];

/* command is edited in place, so it must be writable: "X, 5" becomes the name "X", the argument
   "5" and the number 5. */
void __thiscall at_14F231(void *timeline, char *command) {
  char *comma = call_163150(command, ',');
  const char *argument = 0;
  int number = 0;
  if (comma) {
    *comma = 0;
    argument = comma + 1;
    while (*argument == ' ') ++argument;
    /* Converted for text arguments too, which give 0. */
    number = x_atoi(argument);
  }
  if (x_strncmp(command, L_kFrontEndCommandPrefixes_0, 3) == 0) {
    /* Three characters are compared but four skipped, so the fourth acts as a separator whose
       value is not checked. */
    in_RunGameStateCommand(timeline, command + 4, argument, number);
  } else if (x_strncmp(command, L_kFrontEndCommandPrefixes_1, 3) == 0) {
    in_RunOptionCommand(timeline, command + 4, argument, number);
  } else if (x_strncmp(command, L_kFrontEndCommandPrefixes_2, 5) == 0) {
    in_RunGameFlagCommand(timeline, command + 6, argument, number);
  } else if (x_strncmp(command, L_kFrontEndCommandPrefixes_3, 7) == 0) {
    in_RunLabelCommand(timeline, command + 8, argument, number);
  } else {
    /* Signed, so an empty command (0) and bytes from 0x80 up go to the early-letter routine, while
       lower-case letters, being above 'U', go to the last. */
    const signed char first = (signed char)command[0];
    if (first <= 'G')
      in_RunEarlyLetterCommand(timeline, command, argument, number);
    else if (first <= 'N')
      in_RunMiddleLetterCommand(timeline, command, argument, number);
    else if (first <= 'U')
      in_RunGameActionCommand(timeline, command, argument, number);
    else
      in_RunLateLetterCommand(timeline, command, argument, number);
  }
  /* Put back after the routine, since name and argument point into this text; restored earlier,
     name would run on into the argument. */
  if (comma) *comma = ',';
}
