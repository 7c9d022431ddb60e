#pragma once
// A back end that draws nothing: the device runs on it where there is no Direct3D 12
// (the native build) and tests derive their recording back ends from it.

#include "host/gpu/backend.h"

namespace gpu {

class NullBackend : public Backend {
 public:
  bool Init(uint32_t, uint32_t) override { return true; }
  void Clear(const TargetArgs&, const ClearArgs&) override {}
  void Draw(const TargetArgs&, const DrawArgs&) override {}
  void CopyRects(const CopyArgs&) override {}
  void Present(const PresentArgs&) override { ++submitted_; }
  bool ReadBack(const ResourceHeader&, ReadBackImage&) override { return false; }
  void Lock(uint32_t, const ResourceHeader&) override {}
  bool TakeFinishedCopy(uint32_t) override { return true; }
  void ResyncAfterLock(uint32_t, const ResourceHeader&) override {}
  void Flush() override {}
  void SetGamma(const std::array<uint8_t, 768>&) override {}
  void ClearReport(uint32_t index) override {}
  bool GetReport(uint32_t, uint32_t& value) override {
    value = 0;
    return true;
  }
  uint64_t NextSubmissionId() override { return submitted_ + 1; }
  bool IsDone(uint64_t id) override { return id <= submitted_; }
  void Wait(uint64_t) override {}
  uint64_t LastWriter(uint32_t) override { return 0; }
  void WaitForResource(uint32_t) override {}

 protected:
  uint64_t submitted_ = 0;
};

}  // namespace gpu
