#pragma once
// A growable array of 13-word records (the entry array: its construction, destruction and
// reallocation are the component behaviours', its growth the component layer's), and the
// model record component that keeps one: one component per owner, each attach contributing a
// record.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/entries.h"
#include "title/components/registered_object.h"

namespace components {

inline constexpr uint32_t kRecordWords = 13;
inline constexpr uint32_t kRecordSize = 4 * kRecordWords;

struct RecordArray {
  uint32_t vtable;
  uint32_t data;
  int32_t count;
  int32_t capacity;
  uint16_t growStep;  // 0: double below 1000 records, then 500 more each time
  uint16_t pad;

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t capacity);
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void SetCapacity(X86Context& c, uint32_t self, int32_t n);
  static void PushBack(X86Context& c, uint32_t self, uint32_t record);
  static void Grow(X86Context& c, uint32_t self);
};
static_assert(sizeof(RecordArray) == 20 && offsetof(RecordArray, growStep) == 16);

struct ModelRecordComponent {
  RegisteredObject base;
  RecordArray records;  // +12

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t owner);
  static void Destroy(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);  // draws every entry at the owner
};

// An entry: the model to draw and how it sits on the owner's current model section.
struct ModelRecord {
  uint32_t model;
  uint32_t modelArg;
  float rotation[9];  // Matrix33
  float poseParam;
  float lift;         // along the second row of the entry's transform
};
static_assert(sizeof(ModelRecord) == kRecordSize);

// The component slot of the draw walk (no argument).
inline constexpr uint32_t kModelRecordDrawSlot = 0;
// The tables of the array and of the component, and the component's type record, in the image.
inline constexpr uint32_t kRecordArrayVtable = 0x1B59D8;
inline constexpr uint32_t kModelRecordComponentVtable = 0x1B71BC;
inline constexpr uint32_t kModelRecordComponentType = 0x1DDF24;
static_assert(sizeof(ModelRecordComponent) == 32);

bool AttachModelRecordComponent(X86Context& c, uint32_t owner, uint32_t record);
// One fixed trail per pair of node numbers in the object's definition, at most four.
void AttachNodePairTrails(X86Context& c, uint32_t object, uint32_t value, uint32_t key);

}  // namespace components
