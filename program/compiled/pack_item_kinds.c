/* The item's kind by the extension after its name's last dot, one compare a kind in order (the
 * same steps as a loop over a table are pack_item_kinds_loop.c). */
typedef unsigned int u32;

int call_1630B0(const char *a, const char *b); /* strcmp */
char *x_strrchr(const char *text, int ch);
void x_PrepareKind(u32 kind, void *data, u32 size, const char *name);

extern const char L_kPackItemExtensions_0[], L_kPackItemExtensions_1[], L_kPackItemExtensions_2[],
    L_kPackItemExtensions_3[], L_kPackItemExtensions_4[], L_kPackItemExtensions_5[], L_kPackItemExtensions_6[],
    L_kPackItemExtensions_7[], L_kPackItemExtensions_8[], L_kPackItemExtensions_9[], L_kPackItemExtensions_10[],
    L_kPackItemExtensions_11[];

/* The answer is 0 on every path, so a caller can't tell a prepared item from one passed over. */
u32 at_52D4E(void *data, u32 size, const char *name) {
  const char *dot = x_strrchr(name, '.');
  /* 12 is one past the last kind and stands for no match. */
  u32 kind = 12;
  if (!dot) return 0;
  /* Steps past the dot, so the table's extensions are matched without one: "a.b.c" is compared as
     "c". */
  ++dot;
  /* The match is exact, letter case included, and the first one wins. The number is the kind
     x_PrepareKind receives, so reordering the extensions would change what each item is treated
     as. */
  if (call_1630B0(dot, L_kPackItemExtensions_0) == 0) kind = 0;
  else if (call_1630B0(dot, L_kPackItemExtensions_1) == 0) kind = 1;
  else if (call_1630B0(dot, L_kPackItemExtensions_2) == 0) kind = 2;
  else if (call_1630B0(dot, L_kPackItemExtensions_3) == 0) kind = 3;
  else if (call_1630B0(dot, L_kPackItemExtensions_4) == 0) kind = 4;
  else if (call_1630B0(dot, L_kPackItemExtensions_5) == 0) kind = 5;
  else if (call_1630B0(dot, L_kPackItemExtensions_6) == 0) kind = 6;
  else if (call_1630B0(dot, L_kPackItemExtensions_7) == 0) kind = 7;
  else if (call_1630B0(dot, L_kPackItemExtensions_8) == 0) kind = 8;
  else if (call_1630B0(dot, L_kPackItemExtensions_9) == 0) kind = 9;
  else if (call_1630B0(dot, L_kPackItemExtensions_10) == 0) kind = 10;
  else if (call_1630B0(dot, L_kPackItemExtensions_11) == 0) kind = 11;
  /* An unknown extension is passed over silently, and the data stays as it is. */
  if (kind == 12) return 0;
  x_PrepareKind(kind, data, size, name);
  return 0;
}
