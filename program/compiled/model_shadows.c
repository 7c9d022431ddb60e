/* The model shadows' start-up and its pass: the pack and item names they hand on. */
typedef unsigned int u32;

u32 call_140561(u32 *name, u32 width, u32 height, u32 format, u32 usage); /* CreateRenderTexture */
void *call_53968(const char *pack, const char *item, u32 word);             /* FindPackItem */
void *__thiscall call_52D38(void *self, const char *pack, const char *item);  /* LazyResource::LazyResource */
void x_SetRenderTarget(u32 surface, u32 depth);
void x_DrawShadows(float p2, float p4, void *light, u32 flag);

extern u32 v_shadowTexture, v_shadowSurface;
extern void *v_shadowModelItem, *v_shadowTextureItem;
extern const char L_kShadowPackName[], L_kShadowModelItemName[], L_kShadowTextureItemName[], L_kShadowPassItemName[];
extern int v_shadowQueueCount;
extern unsigned char v_shadowCachedItemReady;
extern char v_shadowCachedItem[16];

void at_56420(void) {
  v_shadowTexture = call_140561(&v_shadowTexture, 512, 128, 6, 1);
  v_shadowModelItem = call_53968(L_kShadowPackName, L_kShadowModelItemName, 1);
  v_shadowTextureItem = call_53968(L_kShadowPackName, L_kShadowTextureItemName, 1);
}

void at_56C02(float p2, float p4, void *light, u32 flag) {
  if (v_shadowQueueCount == 0) return;
  x_SetRenderTarget(v_shadowSurface, 0);
  if (!v_shadowCachedItemReady) {
    call_52D38(v_shadowCachedItem, L_kShadowPackName, L_kShadowPassItemName);
    v_shadowCachedItemReady = 1;
  }
  x_DrawShadows(p2, p4, light, flag);
}
