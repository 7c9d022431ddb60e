#pragma once
// Tests' movies: a header, the track tables, an index of key frames and frames whose luma
// plane is two fill blocks of one colour (no chroma), each frame led by the same audio
// packets. "BIKh" frames carry signed colours: a colour v below 0x80 is stored as v + 128.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/video/entries.h"
#include "title/video/frame_buffers.h"
#include "title/video/movie_record.h"
#include "title/video/plane_decoder.h"
#include "title/video/test_bit_writer.h"

namespace video_testing {

class MovieWriter {
 public:
  static constexpr uint32_t kSignatureH = 0x684B4942;  // "BIKh"

  static std::vector<uint8_t> Frame(uint8_t colour) {
    BitWriter w;
    w.Zeros(8 + 17 * 4 + 16);
    w.Put(2, 10).Put(1, 1).Put(video::kFillBlock, 4).Zeros(10);
    w.Put(2, 10).Put(1, 1).Put(colour >> 4, 4).Put(colour & 15, 4).Zeros(6 * 10);
    return w.Bytes();
  }
  // The movie's bytes: header, index of key frames, frames, then padding to the size the
  // header gives (when larger).
  std::vector<uint8_t> Bytes(const std::vector<uint8_t>& colours, uint32_t size = 0) {
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t c : colours) {
      frames.push_back(audio);
      std::vector<uint8_t> picture = Frame(c);
      frames.back().insert(frames.back().end(), picture.begin(), picture.end());
    }
    header.trackCount = uint32_t(trackIds.size());
    const uint32_t start = 44 + 12 * header.trackCount + 4 * (header.indexSize + 1);
    std::vector<uint32_t> index;
    uint32_t offset = start;
    for (auto& f : frames) {
      index.push_back(offset | 1);
      offset += uint32_t(f.size());
    }
    while (index.size() < header.indexSize + 1) index.push_back(offset | 1);
    header.sizeLess8 = std::max(size, offset) - 8;
    std::vector<uint8_t> bytes(44);
    memcpy(bytes.data(), &header, 44);
    for (const std::vector<uint32_t>* table : {&trackSizes, &trackFormats, &trackIds}) {
      for (uint32_t v : *table) {
        for (uint32_t i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
      }
    }
    for (uint32_t e : index) {
      for (uint32_t i = 0; i < 4; ++i) bytes.push_back(uint8_t(e >> (8 * i)));
    }
    for (auto& f : frames) bytes.insert(bytes.end(), f.begin(), f.end());
    bytes.resize(header.sizeLess8 + 8);
    frameOffset = start;
    frameSize = uint32_t(frames[0].size());
    return bytes;
  }

  // The clock's first-call word and the picture decoder's code lookups.
  static void PlantPictureTables(testing_guest::GuestTest& t) {
    t.PlantU32(0x4ACFB0, 1);
    const uint32_t lookup = t.Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) memory::Store8(lookup + i, uint8_t(0x40 | i));
    t.PlantU32(0x4AD4A0, lookup);
    t.PlantU8(0x1CDCD8, 4);
  }
  // The caller's frame buffers of a movie: two luma planes of 16 x 8, pre-filled.
  static uint32_t CallerBuffers(testing_guest::GuestTest& t, uint32_t movie) {
    const uint32_t info = t.Alloc(120);
    t.Call<guest::Stdcall, void(uint32_t, uint32_t)>(video::kVideoKitGetFrameBufferInfoAt, movie, info);
    video::VideoKitFrameBufferInfo& d = memory::Ref<video::VideoKitFrameBufferInfo>(info);
    for (uint32_t b = 0; b < 2; ++b) {
      d.planes[b][video::kPlaneLuma].buffer = t.Alloc(16 * 8);
      d.planes[b][video::kPlaneLuma].pitch = 16;
      memory::FillGuest(d.planes[b][video::kPlaneLuma].buffer, 0xEE, 16 * 8);
    }
    t.Call<guest::Stdcall, void(uint32_t, uint32_t)>(video::kVideoKitSetFrameBuffersAt, movie, info);
    return info;
  }
  // The last pixel of the luma plane on show.
  static uint8_t Shown(uint32_t info) {
    const video::VideoKitFrameBufferInfo& d = memory::Ref<video::VideoKitFrameBufferInfo>(info);
    return memory::Load8(d.planes[d.currentSet][video::kPlaneLuma].buffer + 16 * 7 + 15);
  }

  video::MovieHeader header{};
  std::vector<uint8_t> audio;  // the audio packets in front of every frame's picture
  std::vector<uint32_t> trackSizes, trackFormats, trackIds;
  uint32_t frameOffset = 0, frameSize = 0;
};

}  // namespace video_testing
