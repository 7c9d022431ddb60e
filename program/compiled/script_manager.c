/* The script manager: the name its clearing gives every empty slot. */
#include "compilers.h"
typedef unsigned int u32;

struct ScriptSlot { u32 words[56]; };
struct ScriptManager { u32 hashes[32]; struct ScriptSlot slots[32]; u32 count; };

void __thiscall x_ScriptSlotInit(struct ScriptSlot *slot, u32 module, const char *name);

extern const char L_kScriptNoName[];

/* Written for size: the routine has 54 bytes before the next, which end before the count's reset
 * would fit. */
FOR_SIZE void __thiscall at_6976B(struct ScriptManager *self) {
  for (u32 i = 0; i < 32; ++i) {
    self->hashes[i] = 0;
    x_ScriptSlotInit(&self->slots[i], 0, L_kScriptNoName);
  }
}
