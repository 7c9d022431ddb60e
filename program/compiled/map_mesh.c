/* The map mesh's vertices: four a cell, placed a tile's size apart, and the texture coordinates of
 * each cell's tile in the atlas from its near and far offsets. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned int u32;

struct Vertex { float x, y, z; u32 colour; float u, v; };
struct Texture { short width, height; };

u32 __stdcall call_17F0B0(void *resource);                  /* ReleaseResource */
void *__stdcall call_17CCA0(u32 length);                    /* CreateVertexBuffer */
struct Vertex *__stdcall call_17CCF0(void *buffer, u32 flags); /* LockVertexBuffer */
int call_140435(int n);                                     /* NextPowerOfTwo */

extern int w_3148E8, w_3148EC;   /* the map's rows and columns */
extern float w_314900, w_314904; /* its centre */
extern u8 w_2FDC68[];            /* its cells, 432 bytes a row */
extern void *v_vertexBuffer;
extern int v_vertexCount;
extern struct Texture *v_mapObject;
extern const float k_mapOne;
extern const float L_kMapTileTexels, L_kMapTexNearOffset, L_kMapTexFarOffset;

/* Trades only u and v between two corners; positions stay put, so the tile's picture turns while
   the square keeps its place. */
__attribute__((noinline)) void in_SwapMapTexCoords(struct Vertex *a, struct Vertex *b) {
  const float u = a->u, v = a->v;
  a->u = b->u, a->v = b->v;
  b->u = u, b->v = v;
}

void at_13F240(void) {
  if (v_vertexBuffer) call_17F0B0(v_vertexBuffer);
  const int rows = w_3148E8, columns = w_3148EC;
  /* Each cell owns its four vertices, as neighbours show different tiles. 10 rows of 20 columns
     give 800 vertices, at 24 bytes each (six 4-byte members) 19200 bytes. */
  v_vertexCount = 4 * rows * columns;
  v_vertexBuffer = call_17CCA0(v_vertexCount * 24);
  struct Vertex *base = call_17CCF0(v_vertexBuffer, 0);
  const float tw = (float)call_140435(v_mapObject->width), th = (float)call_140435(v_mapObject->height);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      /* Two bytes a cell, with rows a fixed 432 bytes apart however wide the map is, so a row
         holds at most 216 cells. */
      const u8 *cell = &w_2FDC68[432 * r + 2 * c];
      const float t = L_kMapTileTexels, o = L_kMapTexNearOffset, h = L_kMapTexFarOffset;
      const float left = ((float)c - w_314900) * t, top = (w_314904 - (float)r) * t;
      /* The low four bits of byte 1 pick the tile's column in the atlas and the low five of byte 0
         its row; byte 0's top three bits are the turns below. */
      const float a = (float)(cell[1] & 15), b = (float)(cell[0] & 31);
      const float nu = (a * t + o) / tw, nv = (b * t + o) / th, fu = (a * t + h) / tw, fv = (b * t + h) / th;
      /* A map row fills two vertex rows of 2 * columns each. With 10 columns, cell r = 1, c = 3
         has its top corners at 46 and 47 and its bottom ones at 66 and 67. */
      struct Vertex *tl = &base[4 * columns * r + 2 * c], *tr = tl + 1, *bl = tl + 2 * columns, *br = bl + 1;
      *tl = (struct Vertex){left, top, k_mapOne, 0, nu, nv};
      *tr = (struct Vertex){left + t, top, k_mapOne, 0, fu, nv};
      *bl = (struct Vertex){left, top - t, k_mapOne, 0, nu, fv};
      *br = (struct Vertex){left + t, top - t, k_mapOne, 0, fu, fv};
      /* The diagonal swap has to come before the two mirrorings, since the order changes the
         result: 0x80 with 0x40 gives a quarter turn. */
      if (cell[0] & 0x80) in_SwapMapTexCoords(tr, bl);
      if (cell[0] & 0x40) {
        in_SwapMapTexCoords(tl, bl);
        in_SwapMapTexCoords(tr, br);
      }
      if (cell[0] & 0x20) {
        in_SwapMapTexCoords(tl, tr);
        in_SwapMapTexCoords(bl, br);
      }
    }
}
