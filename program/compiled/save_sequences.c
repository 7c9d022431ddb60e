/* The progress save's start: the name of the save step's frame callback it registers. */
#include "compilers.h"
typedef unsigned int u32;

void call_3A8CE(void (*handler)(void), int order, const char *name, u32 mask); /* RegisterFrameCallback */
void call_67D3F(void);                                                         /* SaveStep */

extern const char L_kSaveStepName[];

/* Written for size: the start has 37 bytes before the next routine, so of its steps only the
 * step's callback is here. */
FOR_SIZE void at_68A95(void) { call_3A8CE(call_67D3F, 55, L_kSaveStepName, 2); }
