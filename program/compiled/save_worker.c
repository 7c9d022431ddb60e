/* The save device: its request entry, whose code 0 starts the worker thread, the worker that builds
 * the device list with the hard disk's name, and the reset of the six save slots to the default
 * slot text. */
#include "compilers.h"
typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

void call_3A1E2(u16 *to, const char *from);               /* NarrowToWide */
char *call_161EB0(char *to, const char *from);             /* strcpy */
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

struct StorageDevice {
  u8 slot, port, available, flag, driveLetter, mounted;
  u16 name[32];
};
struct SaveSlot {
  char name[16];
  u8 empty, fields[35];
};

extern signed char v_result, v_deviceCount;
extern u32 v_queueMutex, v_workerThread;
extern struct StorageDevice v_devices[2];
extern struct SaveSlot v_slots[6];
extern const char L_kHardDiskName[], L_kDefaultSlotText[];

/* The slots emptied, each named with the default slot text. */
__attribute__((noinline)) void in_SaveDeviceResetSlots(void) {
  call_161D90(v_slots, 0, sizeof v_slots);
KEPT_AS_A_LOOP
  for (int k = 0; k < 6; ++k) {
    v_slots[k].empty = 1;
    call_161EB0(v_slots[k].name, L_kDefaultSlotText);
  }
}

/* The handlers of the requests the start of a game sends: the device list, the slots' reset, the
 * scan (the others are left out here). */
__attribute__((noinline)) u32 __stdcall in_SaveWorker(void *unused) {
  for (;;) {
    const int *request = x_TakeSaveRequest(1);
    if (request) {
      signed char error = 0;
      const int code = request[0];
      v_result = 0;
      if (code == 1) {
        v_deviceCount = 0;
        v_devices[0].slot = 0xFF;
        v_devices[0].port = 0xFF;
        v_devices[0].available = 1;
        v_devices[0].flag = 0;
        v_devices[0].driveLetter = 'U';
        call_3A1E2(v_devices[0].name, L_kHardDiskName);
        v_deviceCount = 1;
      } else if (code == 4) {
        if (v_deviceCount < 1) error = 1;
        else in_SaveDeviceResetSlots();
      } else if (code == 2) {
        if (v_deviceCount < 1) error = 1;
        else x_ScanSaves();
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

/* Code 0: the queue's mutex, the queue emptied, the worker started with its 65000-byte stack. */
__attribute__((noinline)) void in_SaveDeviceStart(void) {
  v_result = 0;
  v_queueMutex = x_CreateMutex(0, 0, 0);
  x_ResetSaveRequests();
  v_workerThread = x_CreateThread(0, 65000, in_SaveWorker, 0, 0, 0);
}

/* Written for size: the request entry has 62 bytes before the next routine, so the codes answered
 * at once other than 0 are left out here. */
FOR_SIZE int at_13FD24(int code, int a, int b) {
  if (code == 0) {
    in_SaveDeviceStart();
    return 1;
  }
  x_EnqueueSaveRequest(code, a, b);
  return 1;
}
