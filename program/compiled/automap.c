/* The automap: the size of its packed form, and the formats, prefixes and names a map marker
 * is made from. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

int call_1630B0(const char *a, const char *b);                      /* strcmp */
int call_1620E6(char *to, const char *format, ...);                 /* sprintf */
void *call_53968(const char *pack, const char *item, u32 word);     /* FindPackItem */
int x_sscanf(const char *text, const char *format, ...);
int x_strncmp(const char *a, const char *b, u32 n);
char *x_strcpy(char *to, const char *from);
extern u8 w_2FDC68[216][216][2]; /* the automap's grid of cells: by row and column, two bytes each */

struct Marker { float x, y; void *image; float value12, value16; u32 condition, argument; };
extern struct Marker w_314908[13];
extern int v_markerCount;
extern const char *const k_directionalImageNames[4];
extern const float k_markerRaisedValue;
extern const u32 L_kPackedSizeWord;
extern const char L_kDirectionalPrefix[], L_kDirectionNames_0[], L_kDirectionNames_1[], L_kDirectionNames_2[],
    L_kDirectionNames_3[], L_kMarkerImageFormat[], L_kTwoFloatFormat[], L_kOneFloatFormat[], L_kMarkerImagePack[];

/* Written for size, as the image has room for it before the next routine: the cells read from
 * the grid where they lie. */
FOR_SIZE u32 at_53CD1(u8 *destination) {
  int j, k;
  for (j = 0; j < 108; ++j)
    for (k = 0; k < 54; ++k)
      *destination++ = (w_2FDC68[2 * j][4 * k][1] & 0xF0) | w_2FDC68[2 * j][4 * k + 2][1] >> 4;
  return L_kPackedSizeWord;
}

void at_53E6D(const float *position, float f, const char *kind, u32 heading, const char *offsetText,
              const char *thirdOffsetText, u32 condition, u32 argument) {
  float ox = 0, oz = 0, oy = 0;
  char name[256];
  int n, index, image;
  struct Marker *m;
  if (!kind || v_markerCount >= 13) return;
  if (offsetText) x_sscanf(offsetText, L_kTwoFloatFormat, &ox, &oz);
  if (thirdOffsetText) x_sscanf(thirdOffsetText, L_kOneFloatFormat, &oy);
  if (x_strncmp(kind, L_kDirectionalPrefix, 4) != 0) {
    call_1620E6(name, L_kMarkerImageFormat, kind);
  } else {
    index = 3;
    if (call_1630B0(kind, L_kDirectionNames_0) == 0) index = 0;
    else if (call_1630B0(kind, L_kDirectionNames_1) == 0) index = 1;
    else if (call_1630B0(kind, L_kDirectionNames_2) == 0) index = 2;
    else if (call_1630B0(kind, L_kDirectionNames_3) == 0) index = 3;
    image = (index - (int)((heading & 0xFFFF) >> 14) + 4) % 4;
    x_strcpy(name, k_directionalImageNames[image]);
  }
  n = v_markerCount;
  m = &w_314908[n];
  m->x = position[0] + ox;
  m->y = position[1] + oz;
  m->image = call_53968(L_kMarkerImagePack, name, 1);
  m->value12 = f;
  m->value16 = oy == 0.0f ? 1.0f : k_markerRaisedValue;
  m->condition = condition;
  m->argument = argument;
  v_markerCount = n + 1;
}
