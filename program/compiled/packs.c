/* The resource packs: the item names' prefixes and markers a pack's fix-up strips (which hands
 * each item to the routine that tells its kind, in pack_item_kinds.c or, as a loop over a table,
 * pack_item_kinds_loop.c), the tag of a pack read in the background and the audio set whose
 * samples are flagged. */
#include "compilers.h"
typedef unsigned short u16;
typedef unsigned int u32;

int call_1630B0(const char *a, const char *b);                       /* strcmp */
u32 __fastcall call_52B29(char *text, const char *prefix);          /* StripNamePrefix (esi, edi) */
void *call_52A61(u32 size, const char *tag);                         /* PackAlloc */
u32 call_52CC1(const char *name);                                    /* FindPack */
u32 call_52D4E(void *data, u32 size, const char *name);              /* PreparePackItem */
u32 x_OpenPackFile(const char *name, u32 *offset, u32 *size);
void x_StartPackRead(const char *name, void *buffer, void *done, u32 a, u32 b);
void x_BindAnimationSounds(void *data);

struct Entry { char *name; char *data; u32 size; };
struct Pack { u16 count, pad; struct Entry entries[1]; };

extern const char L_kPackNamePrefixes_0[], L_kPackNamePrefixes_1[], L_kPackNamePrefixes_2[],
    L_kPackNamePrefixes_3[], L_kPackNamePrefixes_4[];
extern const char L_kAsyncPackTag[], L_kSoundSetName[];
extern char v_currentAudioSet[16], v_pendingPackName[16];
extern unsigned char v_soundItemFlag, v_pendingPackByte;
extern void *v_pendingPackBuffer;
extern u32 v_pendingPackSize;

/* Each item's name loses the pack's prefix, then any of the four dropping markers. */
u32 at_52EF0(struct Pack *pack) {
  u32 n = pack->count, dropped = 0, i;
  for (i = 0; i < n; ++i) {
    struct Entry *e = &pack->entries[i];
    e->name = (char *)pack + (u32)e->name;
    e->data = (char *)pack + (u32)e->data;
    call_52B29(e->name, L_kPackNamePrefixes_0);
    dropped = call_52B29(e->name, L_kPackNamePrefixes_1);
    dropped |= call_52B29(e->name, L_kPackNamePrefixes_2);
    dropped |= call_52B29(e->name, L_kPackNamePrefixes_3);
    dropped |= call_52B29(e->name, L_kPackNamePrefixes_4);
    if (!dropped) call_52D4E(e->data, e->size, e->name);
  }
  for (i = 0; i < n; ++i) x_BindAnimationSounds(pack->entries[i].data);
  return dropped;
}

u32 at_537B1(const char *name) {
  u32 offset, size, found = call_52CC1(name);
  void *buffer;
  if (found) return found;
  if (!x_OpenPackFile(name, &offset, &size)) {
    *(volatile char *)0 = 0;
    return 0;
  }
  buffer = call_52A61(((size + 2047) & ~2047u) + 256, L_kAsyncPackTag);
  x_StartPackRead(name, buffer, &v_pendingPackByte, 0, 0);
  v_pendingPackBuffer = buffer;
  v_pendingPackSize = size;
  return 1;
}

/* Written as the flag's byte or-ed with the compare's answer, for size: the routine has 29 bytes
 * before the next. */
FOR_SIZE void at_52D0B(void) {
  v_soundItemFlag |= call_1630B0(v_currentAudioSet, L_kSoundSetName) == 0;
}

/* OpenPackPath: the pack's path from one of the two formats, by the name's first character. */
int call_1620E6(char *out, const char *format, ...); /* sprintf */
u32 __stdcall x_CloseHandle(u32 handle);
u32 __stdcall x_CreateFile(const char *path, u32 access, u32 share, void *security, u32 disposition, u32 flags,
                           u32 templateFile);
u32 __stdcall x_GetFileSize(u32 handle, u32 *high);
extern u32 v_packFileHandle, v_lastFileSize;
extern const char L_kPathFormatPlain[], L_kPathFormatDisc[];

u32 __fastcall at_52BD0(const char *name) {
  char path[80];
  u32 handle;
  if (v_packFileHandle != 0xFFFFFFFFu) {
    x_CloseHandle(v_packFileHandle);
    v_packFileHandle = 0xFFFFFFFFu;
  }
  if (name[0] == '.' || name[0] == '/') {
    call_1620E6(path, L_kPathFormatPlain, name);
    handle = x_CreateFile(path, 0x80000000u, 3, 0, 3, 0x48000000, 0);
  } else {
    call_1620E6(path, L_kPathFormatDisc, name);
    handle = x_CreateFile(path, 0x80000000u, 0, 0, 3, 0x60000000, 0);
  }
  if (handle != 0xFFFFFFFFu) v_lastFileSize = x_GetFileSize(handle, 0);
  v_packFileHandle = handle;
  return handle;
}
