/* The draw-command queue's replay at the end of a frame and the routines it calls for its records:
 * the screen-space images and rectangles, and the glyph batches, with the image's colour scales,
 * depths and texel numerator. */
#include "compilers.h"
typedef unsigned char u8;
typedef signed char s8;
typedef unsigned short u16;
typedef unsigned int u32;

/* With four-byte pointers the fields fill 64 bytes. The layout is shared by all record types, so
   x, y, p, e, f and text mean different things depending on type, and only the replay's switch
   says which. */
struct Record {
  u32 flags;
  struct Record *next;
  u8 cleared[2], pad0[2];
  u32 type;
  int x, y;
  struct Texture *owner;
  u32 colour;
  u16 *text;
  struct Font *font;
  /* For types 1 and 4 these are left, top, right and bottom. For type 8 they are the two corners
     x0, y0, x1, y1, and for type 7 p[0] is the character count. For type 9 p[0] and p[2] hold the
     bits of two floats, the angle and the scale. */
  int p[4];
  u8 e, f;
  /* Signed, so it widens with its sign: -1 becomes 0xFFFFFFFF when a draw casts it to u32 for
     state 64. Types 0 and 1 carry it too, but their routines take w_1DFF64 instead. */
  s8 depth;
  u8 pad1[5];
};
struct Texture { short width, height; u16 flagWord; u8 pad6[2]; void *texture; u32 pad12; void *palette; };
/* The texture record's flag byte (0x40 ready, 0x80 alpha-blended), at the offset of the image's
 * layout, which the code writes into its instructions. */
extern const char N_kTextureFlagByteOffset[];
/* The symbol's address is itself the number, so it is cast to int and used as an index; nothing is
   read from the symbol. The result is one byte, which is why the tests use 0x40 and 0x80. */
#define TEXTURE_FLAGS(t) (((const u8 *)(t))[(int)N_kTextureFlagByteOffset])
/* The four edges are in texels of the font's texture, and their differences also give the size
   drawn on the screen. */
struct Glyph { short left, top, right, bottom, offset, advance, pad[2]; };
struct Font { short count, pad; struct Glyph *glyphs; struct Texture *texture; };
struct DisplayInfo { u8 widescreen, progressive, pad[2]; int width, height, backWidth, backHeight, sx, sy; };

void call_14082E(int n);                                   /* SetShaderStateIfChanged */
void call_1407A4(int n);                                   /* SetVertexProgramCached */
void call_1409DE(u32 state, u32 value);                    /* SetRenderStateCached */
void call_140C2B(u32 stage, u32 type, u32 value);          /* SetTextureStageStateCached */
void call_140CAB(u32 stage, void *texture, void *palette); /* SetTextureCached */
void call_1408DF(void);                                    /* RenderDeviceInfo */
void call_140F44(void);                                    /* ResetScissor */
int call_140435(int n);                                    /* NextPowerOfTwo */
float call_140447(int n);                                  /* TextureCoverage */
void __stdcall call_17D170(u32 primitive);                 /* Begin */
void __stdcall call_17D1B0(void);                          /* End */
void __stdcall call_17D0D0(u32 reg, float x, float y);     /* SetVertexData2f */
void __stdcall call_17D110(u32 reg, float x, float y, float z, float w); /* SetVertexData4f */
void __stdcall x_SetScissors(u32 count, u32 exclusive, const int *rects);
void x_MemFreeUncounted(void *block);
u16 x_GlyphIndex(struct Font *font, u32 code);
int x_Kerning(struct Font *font, int previous, int glyph, short *amount);
float x_cosf(float a);
float x_sinf(float a);

extern struct DisplayInfo w_467128;
extern u32 w_1DFF64;                           /* the depth-write word */
extern u16 *w_4670A4;                          /* the text arena */
extern int w_4670AC;
/* The replay starts at a sentinel's next, so the sentinel itself is not drawn, and a null next
   ends the layer. */
extern struct Record v_layers[8];              /* the layers' sentinels */
extern struct Font *v_currentFont;
extern u32 v_textColour, v_textClip, v_iconAlpha;
extern float v_texelScaleX, v_texelScaleY;
extern const float k_angleFactor1, k_angleFactor2, k_quarterTurn;
/* The colour and alpha scales of the screen-space draws and of the glyphs. */
extern const float L_kScreenColourScale, L_kScreenAlphaScale, L_kGlyphColourScale, L_kGlyphAlphaScale;
/* The depths and the texel numerator, read in the routines the replay's cases call. */
extern const float L_kScreenVertexDepth, L_kGlyphVertexDepth, L_kGlyphTexelNumerator;

/* State 59 is the switch that the draws set back to 0 when they finish. States 62, 63 and 74 are
   left as set here, so a draw that wants blending calls this again and does not rely on them. */
INLINED void BlendOn(void) {
  call_1409DE(59, 1);
  call_1409DE(62, 0x302);
  call_1409DE(63, 0x303);
  call_1409DE(74, 0x8006);
}

/* The colour to vertex register 2: blue, green and red times the colour scale, alpha times the
 * alpha scale. */
INLINED void ColourWith(u32 c, float scale, float alpha) {
  /* The low byte goes first: 0x80402010 sends 16, 32 and 64 times scale, then 128 times alpha. The
     shift by 24 needs no mask because c is unsigned. */
  call_17D110(2, (float)(c & 0xFF) * scale, (float)(c >> 8 & 0xFF) * scale, (float)(c >> 16 & 0xFF) * scale,
              (float)(c >> 24) * alpha);
}
INLINED void Colour(u32 c) { ColourWith(c, L_kScreenColourScale, L_kScreenAlphaScale); }

/* The texture coordinates go to register 1 before the position goes to register 0. The rectangle
   draw sends register 0 alone for each corner, so that write is the one that makes a vertex, and
   whatever belongs to the vertex must be set earlier. */
INLINED void Vertex(float u, float v, float x, float y) {
  call_17D0D0(1, u, v);
  call_17D110(0, x, y, L_kScreenVertexDepth, 1.0f);
}

__attribute__((noinline)) void in_DrawImageRecord(struct Texture *t, int x, int y, int a, int b, u32 colour, int depth) {
  (void)a, (void)b, (void)depth;
  /* A texture that is not ready is dropped before any state changes, so there is nothing to put
     back. */
  if (!(TEXTURE_FLAGS(t) & 0x40)) return;
  const struct DisplayInfo *d = &w_467128;
  /* Moves the origin to the middle of the screen. With width 640 and sx 2, x = 100 gives 200 - 640
     = -440. Only the position is scaled; the corners below add the texture's width and height as
     they are. */
  const int px = x * d->sx - d->sx * d->width / 2, py = y * d->sy - d->sy * d->height / 2;
  const float u = call_140447(t->width), v = call_140447(t->height);
  if (TEXTURE_FLAGS(t) & 0x80) BlendOn();
  call_1409DE(64, w_1DFF64);
  call_1407A4(2);
  call_1408DF();
  call_140CAB(0, t->texture, t->palette);
  call_140C2B(0, 4, 1);
  call_140C2B(0, 3, 1);
  call_17D170(8);
  Colour(colour);
  Vertex(0.0f, 0.0f, (float)px, (float)py);
  Vertex(u, 0.0f, (float)(px + t->width), (float)py);
  Vertex(u, v, (float)(px + t->width), (float)(py + t->height));
  Vertex(0.0f, v, (float)px, (float)(py + t->height));
  call_17D1B0();
  /* Undoes the two stage settings made before the draw. Blending is switched off only if this
     texture switched it on, and state 64 goes back to 1. */
  call_140C2B(0, 4, 2);
  call_140C2B(0, 3, 2);
  if (TEXTURE_FLAGS(t) & 0x80) call_1409DE(59, 0);
  call_1409DE(64, 1);
}

__attribute__((noinline)) void in_DrawClippedImageRecord(struct Texture *t, int x, int y, int a, int b, u32 colour,
                                                         int left, int top, int right, int bottom, int mirrorX,
                                                         int mirrorY, int depth) {
  (void)a, (void)b, (void)depth;
  if (!(TEXTURE_FLAGS(t) & 0x40)) return;
  const int hw = w_467128.width >> 1, hh = w_467128.height >> 1;
  int rect[4];
  /* The clip is cut to the screen, with odd sizes rounded down to even: a width of 641 gives hw =
     320 and a right limit of 639. */
  rect[0] = left > 0 ? left : 0;
  rect[1] = top > 0 ? top : 0;
  rect[2] = right < 2 * hw - 1 ? right : 2 * hw - 1;
  rect[3] = bottom < (w_467128.height & ~1) - 1 ? bottom : (w_467128.height & ~1) - 1;
  /* An empty clip leaves here, before the scissors are set, so the reset at the end is not needed
     on this path. */
  if (!(rect[0] < rect[2] && rect[1] < rect[3])) return;
  /* Unlike the plain image, the position is not multiplied by sx and sy. */
  const int px = x - hw, py = y - hh;
  const float u = call_140447(t->width), v = call_140447(t->height);
  /* Mirroring swaps the texture coordinates of opposite edges. The corners stay where they are on
     the screen, so the clip is unaffected. */
  const float uL = mirrorX ? u : 0.0f, uR = mirrorX ? 0.0f : u, vT = mirrorY ? v : 0.0f, vB = mirrorY ? 0.0f : v;
  if (TEXTURE_FLAGS(t) & 0x80) BlendOn();
  call_1409DE(64, w_1DFF64);
  x_SetScissors(1, 0, rect);
  call_1407A4(2);
  call_140CAB(0, t->texture, t->palette);
  call_140C2B(0, 4, 1);
  call_140C2B(0, 3, 1);
  call_17D170(8);
  Colour(colour);
  Vertex(uL, vT, (float)px, (float)py);
  Vertex(uR, vT, (float)(px + t->width), (float)py);
  Vertex(uR, vB, (float)(px + t->width), (float)(py + t->height));
  Vertex(uL, vB, (float)px, (float)(py + t->height));
  call_17D1B0();
  call_140C2B(0, 4, 2);
  call_140C2B(0, 3, 2);
  if (TEXTURE_FLAGS(t) & 0x80) call_1409DE(59, 0);
  call_140F44();
  call_1409DE(64, 1);
}

__attribute__((noinline)) void in_DrawRectRecord(int x0, int y0, int x1, int y1, int a, u32 colour, int depth) {
  (void)a;
  const struct DisplayInfo *d = &w_467128;
  const int ox = d->sx * d->width / 2, oy = d->sy * d->height / 2;
  /* Both corners are scaled, so the rectangle's size grows with sx and sy. With width 640 and sx
     2, x0 = 10 and x1 = 20 become -620 and -600. */
  x0 = x0 * d->sx - ox, x1 = x1 * d->sx - ox, y0 = y0 * d->sy - oy, y1 = y1 * d->sy - oy;
  /* The replay selects shader state 1 once at its start and the image draws do not select it
     again, so this routine must return to 1 before it ends. */
  call_14082E(5);
  call_1407A4(2);
  call_1408DF();
  BlendOn();
  call_1409DE(64, (u32)depth);
  call_140CAB(0, 0, 0);
  call_17D170(8);
  Colour(colour);
  call_17D110(0, (float)x0, (float)y0, L_kScreenVertexDepth, 1.0f);
  call_17D110(0, (float)x1, (float)y0, L_kScreenVertexDepth, 1.0f);
  call_17D110(0, (float)x1, (float)y1, L_kScreenVertexDepth, 1.0f);
  call_17D110(0, (float)x0, (float)y1, L_kScreenVertexDepth, 1.0f);
  call_17D1B0();
  call_1409DE(59, 0);
  call_1409DE(64, 1);
  call_14082E(1);
}

__attribute__((noinline)) void in_DrawRotatedImageRecord(struct Texture *t, float x, float y, float angle, float scale,
                                                         u32 colour, u32 unread, int depth) {
  (void)unread;
  const float theta = angle * k_angleFactor1 * k_angleFactor2;
  /* The halves are taken as integers, so a width of 33 gives 16 and the image is drawn 32 wide at
     scale 1. */
  const float w2 = (float)(t->width >> 1), h2 = (float)(t->height >> 1);
  const float c0 = x_cosf(-theta), s0 = x_sinf(-theta), c1 = x_cosf(k_quarterTurn - theta),
              s1 = x_sinf(k_quarterTurn - theta);
  /* Here x and y are the image's centre, not its top left corner. With width 640 and sx 2, x = 330
     gives (330 - 320) * 2 = 20. The corners are offsets from this centre, multiplied by scale but
     not by sx. */
  const float cx = (x - (float)(w_467128.width >> 1)) * (float)w_467128.sx;
  const float cy = (y - (float)(w_467128.height >> 1)) * (float)w_467128.sy;
  const float u = call_140447(t->width), v = call_140447(t->height);
  if (TEXTURE_FLAGS(t) & 0x80) BlendOn();
  call_1409DE(64, (u32)depth);
  call_140CAB(0, t->texture, t->palette);
  call_140C2B(0, 4, 2);
  call_140C2B(0, 0, 3);
  call_140C2B(0, 1, 3);
  call_1407A4(2);
  call_1408DF();
  call_17D170(8);
  /* This one colour bypasses the scales and is sent as exactly 1 in all four parts. */
  if (colour == 0x80808080u)
    call_17D110(2, 1.0f, 1.0f, 1.0f, 1.0f);
  else
    Colour(colour);
  /* With angle 0, c0 is 1 and s0 is 0, so a width of 64 puts the left corners at cx - 32 * scale
     and the right ones at cx + 32 * scale. */
  Vertex(0.0f, 0.0f, cx + scale * (-w2 * c0 - h2 * s0), cy + scale * (-w2 * c1 - h2 * s1));
  Vertex(u, 0.0f, cx + scale * (w2 * c0 - h2 * s0), cy + scale * (w2 * c1 - h2 * s1));
  Vertex(u, v, cx + scale * (w2 * c0 + h2 * s0), cy + scale * (w2 * c1 + h2 * s1));
  Vertex(0.0f, v, cx + scale * (-w2 * c0 + h2 * s0), cy + scale * (-w2 * c1 + h2 * s1));
  call_17D1B0();
  call_140C2B(0, 4, 2);
  call_140C2B(0, 3, 2);
  if (TEXTURE_FLAGS(t) & 0x80) call_1409DE(59, 0);
  call_1409DE(64, 1);
}

/* Runs inside an open batch and affects the vertices sent after it. The stored copy lets the glyph
   run restore the colour after an icon. */
__attribute__((noinline)) void in_SetTextColourImmediate(u32 colour) {
  v_textColour = colour;
  ColourWith(colour, L_kGlyphColourScale, L_kGlyphAlphaScale);
}

/* Opens a batch and leaves it open: glyph runs, colour changes and clips follow until
   in_EndTextBatch closes it. It also stores the font and texel scales that in_DrawGlyphRun reads,
   so a run needs this call first. */
__attribute__((noinline)) void in_BeginTextBatch(struct Font *font, int a, int b, u32 colour, int depthWrite) {
  (void)a, (void)b;
  struct Texture *t = font->texture;
  v_currentFont = font;
  /* Turns a texel edge into a texture coordinate by one multiplication. If call_140435 gives 256,
     an edge at 64 becomes a quarter of the numerator. */
  v_texelScaleX = L_kGlyphTexelNumerator / (float)call_140435(t->width);
  v_texelScaleY = L_kGlyphTexelNumerator / (float)call_140435(t->height);
  v_textColour = colour;
  call_1407A4(2);
  if (t->palette) call_140CAB(0, t->texture, t->palette);
  BlendOn();
  call_1409DE(64, (u32)depthWrite);
  call_140C2B(0, 4, 1);
  call_140C2B(0, 3, 1);
  call_17D170(8);
  in_SetTextColourImmediate(colour);
  v_textClip = 0;
}

__attribute__((noinline)) void in_SetTextClip(int left, int top, int right, int bottom) {
  int rect[4] = {left, top, right, bottom};
  x_SetScissors(1, 0, rect);
  /* Tells in_EndTextBatch that there is a scissor to reset; in_BeginTextBatch clears it for the
     next batch. */
  v_textClip = 1;
}

__attribute__((noinline)) void in_EndTextBatch(void) {
  if (v_textClip) call_140F44();
  call_17D1B0();
  call_1409DE(59, 0);
  call_1409DE(64, 1);
  call_140C2B(0, 4, 2);
  call_140C2B(0, 3, 2);
}

INLINED void GlyphVertex(float u, float v, float x, float y) {
  call_17D0D0(1, u, v);
  call_17D110(0, x, y, L_kGlyphVertexDepth, 1.0f);
}

__attribute__((noinline)) void in_DrawGlyphRun(int x, int y, const u16 *text, int count) {
  struct Font *f = v_currentFont;
  const int sx = w_467128.sx, sy = w_467128.sy;
  const int halfW = w_467128.width * sx / 2, halfH = w_467128.height * sy / 2;
  /* Glyph 33 sets the vertical placement of the whole run, so the font must have at least 34
     glyphs. With top 10, bottom 30 and offset 4, y = 100 becomes 76. */
  const struct Glyph *reference = &f->glyphs[33];
  y = y + reference->top - reference->offset - reference->bottom;
  /* The range is tested on the adjusted y, before sy is applied. The count is tested before
     text[0], so an empty run does not read its text. */
  if (y < -100 || y > 800 || count == 0 || text[0] == 0) return;
  int previous = -1;
  for (int i = 0; i < count && text[i]; ++i) {
    const int g = x_GlyphIndex(f, text[i]);
    /* This index draws nothing and does not advance x, but it still becomes the previous glyph for
       kerning. */
    if (g == 0x7FF) {
      previous = g;
      continue;
    }
    const struct Glyph *glyph = &f->glyphs[g];
    if (g != 0) {
      short amount;
      /* amount is read only when x_Kerning reports a pair. Half of it is added, rounded down: -3
         moves x by -2. Glyph 0 skips this block and only advances. */
      if (x_Kerning(f, previous, g, &amount)) x += amount >> 1;
      const float x0 = (float)(x * sx - halfW), y0 = (float)(y * sy - halfH) + (float)(glyph->offset * sy);
      const float x1 = x0 + (float)((glyph->right - glyph->left) * sx);
      const float y1 = y0 + (float)((glyph->bottom - glyph->top) * sy);
      const float uL = glyph->left * v_texelScaleX, uR = glyph->right * v_texelScaleX;
      const float vT = glyph->top * v_texelScaleY, vB = glyph->bottom * v_texelScaleY;
      const u32 before = v_textColour;
      const int icon = g >= 91 && g <= 104;
      /* The icon keeps its own grey and takes only an alpha. When v_iconAlpha is 0xFFFFFFFF the
         text's alpha is used, so 0x80FFFFFF gives 0x80606060; a v_iconAlpha of 0x40 gives
         0x40606060. */
      if (icon) in_SetTextColourImmediate(((v_iconAlpha == 0xFFFFFFFFu ? before >> 24 : v_iconAlpha & 0xFF) << 24) | 0x606060);
      GlyphVertex(uL, vT, x0, y0);
      GlyphVertex(uR, vT, x1, y0);
      GlyphVertex(uR, vB, x1, y1);
      GlyphVertex(uL, vB, x0, y1);
      if (icon) in_SetTextColourImmediate(before);
    }
    x += glyph->advance;
    previous = g;
  }
}

/* The replay: each layer's records in order, each drawn by its type's routine. */
__attribute__((noinline)) void in_RunDrawLayers(int first, int last) {
  /* Both bounds are included, and v_layers has eight entries, so first and last must lie in 0 to
     7; a first above last draws nothing. Types 2 and 5 must come in pairs around types 3, 4 and 7,
     as the batch state lives in globals between records. */
  call_14082E(1);
  for (int layer = first; layer <= last; ++layer)
    for (struct Record *r = v_layers[layer].next; r; r = r->next) switch (r->type) {
        case 0: in_DrawImageRecord(r->owner, r->x, r->y, 0, 0, r->colour, r->depth); break;
        case 1:
          in_DrawClippedImageRecord(r->owner, r->x, r->y, 0, 0, r->colour, r->p[0], r->p[1], r->p[2], r->p[3], r->e,
                                    r->f, r->depth);
          break;
        case 2: in_BeginTextBatch(r->font, 0, 0, r->colour, r->depth); break;
        case 3: in_SetTextColourImmediate(r->colour); break;
        case 4: in_SetTextClip(r->p[0], r->p[1], r->p[2], r->p[3]); break;
        case 5: in_EndTextBatch(); break;
        case 7:
          in_DrawGlyphRun(r->x, r->y, r->text, r->p[0]);
          /* Without the arena each text is its own block, and it is freed as soon as it is drawn,
             so a record's text must not be used after its replay. */
          if (!w_4670A4) x_MemFreeUncounted(r->text);
          break;
        case 8: in_DrawRectRecord(r->p[0], r->p[1], r->p[2], r->p[3], 0, r->colour, r->depth); break;
        case 9: {
          /* Reads the integer fields as the floats stored in them: 0x3F800000 becomes 1.0, where a
             conversion would give 1065353216. */
          const union { int i; float f; } x = {r->x}, y = {r->y}, angle = {r->p[0]}, scale = {r->p[2]};
          in_DrawRotatedImageRecord(r->owner, x.f, y.f, angle.f, scale.f, r->colour, (u32)r->p[1], r->depth);
          break;
        }
        default: break;
      }
  w_4670AC = 0;
}
