/* The item's kind by the extension after its name's last dot, written as a loop over a table of
 * the twelve extensions in kind order: one compare in the code, which the loop runs with each
 * entry of the table in turn (a compiler that unrolls it would write the twelve compares again,
 * so this one keeps the loop). */
#include "compilers.h"
typedef unsigned int u32;

int call_1630B0(const char *a, const char *b); /* strcmp */
char *x_strrchr(const char *text, int ch);
void x_PrepareKind(u32 kind, void *data, u32 size, const char *name);

extern const char L_kPackItemExtensions_0[], L_kPackItemExtensions_1[], L_kPackItemExtensions_2[],
    L_kPackItemExtensions_3[], L_kPackItemExtensions_4[], L_kPackItemExtensions_5[], L_kPackItemExtensions_6[],
    L_kPackItemExtensions_7[], L_kPackItemExtensions_8[], L_kPackItemExtensions_9[], L_kPackItemExtensions_10[],
    L_kPackItemExtensions_11[];

static const char *const kExtensions[12] = {
    L_kPackItemExtensions_0, L_kPackItemExtensions_1, L_kPackItemExtensions_2,  L_kPackItemExtensions_3,
    L_kPackItemExtensions_4, L_kPackItemExtensions_5, L_kPackItemExtensions_6,  L_kPackItemExtensions_7,
    L_kPackItemExtensions_8, L_kPackItemExtensions_9, L_kPackItemExtensions_10, L_kPackItemExtensions_11};

u32 at_52D4E(void *data, u32 size, const char *name) {
  const char *dot = x_strrchr(name, '.');
  u32 kind;
  if (!dot) return 0;
  ++dot;
KEPT_AS_A_LOOP
  for (kind = 0; kind < 12; ++kind)
    if (call_1630B0(dot, kExtensions[kind]) == 0) break;
  if (kind == 12) return 0;
  x_PrepareKind(kind, data, size, name);
  return 0;
}
