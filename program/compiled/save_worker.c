/* The save device: its request entry, whose code 0 starts the worker thread itself, the worker that builds
 * the device list with the hard disk's name, the reset of the six save slots to the default slot
 * text, and the free space measured on the drive whose root the drive-root format gives. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void call_3A1E2(u16 *to, const char *from);               /* NarrowToWide */
char *call_161EB0(char *to, const char *from);             /* strcpy */
int call_1620E6(char *to, const char *format, ...);        /* sprintf */
void *call_161D90(void *to, int byte, u32 size);           /* memset */
/* Routines whose entries the title keeps elsewhere: the queue's, the platform library's. */
void x_EnqueueSaveRequest(int code, int a, int b);
void x_ResetSaveRequests(void);
const int *x_TakeSaveRequest(u8 peek);
void x_ScanSaves(void);
u32 __stdcall x_CreateMutex(void *attributes, int owned, const char *name);
u32 __stdcall x_CreateThread(void *attributes, u32 stackSize, u32(__stdcall *start)(void *), void *parameter,
                             u32 flags, u32 *id);
void __stdcall x_Sleep(u32 milliseconds);
int __stdcall x_GetDiskFreeSpaceExA(const char *root, unsigned long long *available, unsigned long long *total,
                                    unsigned long long *free);
int __stdcall x_MountMemoryUnit(u32 port, u32 slot, char *letter);
int __stdcall x_UnmountMemoryUnit(u32 port, u32 slot);
int x_SaveDeviceBlocksForAllSlots(void);
int x_SaveDeviceBlocksPerSave(void);
signed char x_SaveDeviceSave(int slot);
signed char x_SaveDeviceDelete(int slot);
signed char x_SaveDeviceList(int device);

struct StorageDevice {
  u8 slot, port, available, flag, driveLetter, mounted;
  u16 name[32];
};
struct SaveSlot {
  char name[16];
  u8 empty, fields[35];
};

extern signed char v_result, v_deviceCount, v_currentDevice;
extern u32 v_queueMutex, v_workerThread;
extern struct StorageDevice v_devices[2];
extern struct SaveSlot v_slots[6];
extern const char L_kHardDiskName[], L_kDefaultSlotText[], L_kDriveRootFormat[];

/* The slots emptied, each named with the default slot text. */
__attribute__((noinline)) void in_SaveDeviceResetSlots(void) {
  call_161D90(v_slots, 0, sizeof v_slots);
KEPT_AS_A_LOOP
  for (int k = 0; k < 6; ++k) {
    v_slots[k].empty = 1;
    call_161EB0(v_slots[k].name, L_kDefaultSlotText);
  }
}

/* The root of a drive: the drive-root format with its letter. */
__attribute__((noinline)) char *in_SaveDeviceFormatDriveRoot(char letter, char *buffer) {
  call_1620E6(buffer, L_kDriveRootFormat, letter);
  return buffer;
}

/* The free 16 KiB blocks of device record 0's drive; 0 when the query fails. */
__attribute__((noinline)) int in_SaveDeviceGetFreeSpace(void) {
  char root[16];
  unsigned long long available = 0;
  in_SaveDeviceFormatDriveRoot((char)v_devices[0].driveLetter, root);
  if (!x_GetDiskFreeSpaceExA(root, &available, 0, 0)) return 0;
  return (int)(available >> 14);
}

/* A device number the list holds, or error 1. */
INLINED signed char ValidDevice(int a) { return v_deviceCount >= 1 && a >= 0 && a < v_deviceCount ? 0 : 1; }

/* The handlers of the requests: the device list, the scan, the slots' reset, the space checks, the
 * memory unit's mount and unmount; the save, the delete and the list are routines of their own here,
 * and the read is left out. */
__attribute__((noinline)) u32 __stdcall in_SaveWorker(void *unused) {
  for (;;) {
    const int *request = x_TakeSaveRequest(1);
    if (request) {
      signed char error = 0;
      const int code = request[0], a = request[1];
      v_result = 0;
      switch (code) {
        case 1:
          v_deviceCount = 0;
          v_devices[0].slot = 0xFF;
          v_devices[0].port = 0xFF;
          v_devices[0].available = 1;
          v_devices[0].flag = 0;
          v_devices[0].driveLetter = 'U';
          call_3A1E2(v_devices[0].name, L_kHardDiskName);
          v_deviceCount = 1;
          break;
        case 2:
        case 6:
          if (v_deviceCount < 1) error = 1;
          else x_ScanSaves();
          break;
        case 4:
          if (v_deviceCount < 1) error = 1;
          else in_SaveDeviceResetSlots();
          break;
        case 7:
        case 8: {
          const int free = in_SaveDeviceGetFreeSpace();
          const int needed = code == 7 ? x_SaveDeviceBlocksForAllSlots() : x_SaveDeviceBlocksPerSave();
          *(int *)a = 0;
          if (needed > free) {
            *(int *)a = needed - free;
            v_result = 11;
          }
          break;
        }
        case 11:
          error = ValidDevice(a);
          if (error) break;
          if (v_devices[a].port != 0xFF && x_MountMemoryUnit(v_devices[a].port, v_devices[a].slot, 0)) {
            error = 2;
            break;
          }
          v_devices[a].mounted = 1;
          v_currentDevice = (signed char)a;
          break;
        case 12:
          error = ValidDevice(a);
          if (error) break;
          if (v_devices[a].port != 0xFF && x_UnmountMemoryUnit(v_devices[a].port, v_devices[a].slot)) {
            error = 3;
            break;
          }
          v_devices[a].mounted = 0;
          v_currentDevice = -1;
          break;
        case 13:
          error = x_SaveDeviceSave(a);
          break;
        case 15:
          error = x_SaveDeviceDelete(a);
          break;
        case 16:
          error = x_SaveDeviceList(a);
          break;
        default:
          break;
      }
      if (error) {
        v_result = error;
        x_ResetSaveRequests();
      } else {
        x_TakeSaveRequest(0);
      }
    }
    x_Sleep(100);
  }
}

/* The request entry. Code 0, the start-up: the result byte cleared, the queue's mutex, the queue
 * emptied, the worker started with its 65000-byte stack. Written for size: the entry has 62 bytes
 * before the next routine, so the codes answered at once other than 0 are left out here. */
FOR_SIZE int at_13FD24(int code, int a, int b) {
  if (code == 0) {
    v_result = 0;
    v_queueMutex = x_CreateMutex(0, 0, 0);
    x_ResetSaveRequests();
    v_workerThread = x_CreateThread(0, 65000, in_SaveWorker, 0, 0, 0);
    return 1;
  }
  x_EnqueueSaveRequest(code, a, b);
  return 1;
}
