/*
 * Lays out the guest-memory block that holds a movie's file reader and declares the routines that
 * work on it. FileReaderOpen fills the block and puts the operations' guest addresses in its first
 * words. FileSetBuffer then attaches the ring, after which FileReadAhead fills it and
 * FileReadFrame drains it.
 */
#pragma once
// The movie's reader: seven operations over a file, a read-ahead ring filled in 16 KB
// blocks on the reader worker and drained by the frame reads, and hooks through which the
// reader takes its movie's reader job.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"

namespace video {

struct VideoKitReader {
  uint32_t readAt;
  uint32_t readFrame;
  uint32_t bufferSize;
  uint32_t setBuffer;
  uint32_t readAhead;
  uint32_t closeReader;
  uint32_t controlReadAhead;
  uint32_t backPointer;  // the movie
  uint32_t error;
  uint32_t reading;
  uint32_t bytesRead;
  uint32_t foregroundBusy;
  uint32_t readTime;
  uint32_t frameReadTime;
  uint32_t idleReadAheadTime;
  uint32_t busyReadAheadTime;
  uint32_t ringSize;
  uint32_t peakFill;
  uint32_t target;
  uint32_t buffered;
  uint32_t suspended;
  uint32_t file;
  // Leads consumerPosition by the bytes buffered; the two are equal when the ring is empty.
  uint32_t readPosition;
  uint32_t consumerPosition;
  uint32_t ringRead;
  // Adds up with buffered to ringSize: one block read ahead moves 0x4000 from here to there.
  uint32_t free;
  uint32_t unknown104;
  uint32_t ringStart;
  uint32_t ringEnd;
  uint32_t ringWrite;
  uint32_t callersHandle;
  uint32_t base;
  uint32_t dataEnd;
  uint32_t rate;
  // Signed, because a wait can end with the debt at or below zero.
  int32_t timeDebt;
  uint8_t unknown140[104];
  uint32_t lockHook;
  uint32_t tryLockHook;
  uint32_t unlockHook;
  uint32_t yieldHook;
  uint8_t job[24];
  uint8_t unknown284[40];
};
// Fields are found by byte offset, so a field added or resized must leave these positions
// unchanged.
static_assert(sizeof(VideoKitReader) == 324 && offsetof(VideoKitReader, buffered) == 76 &&
              offsetof(VideoKitReader, ringRead) == 96 && offsetof(VideoKitReader, ringStart) == 108 &&
              offsetof(VideoKitReader, timeDebt) == 136 && offsetof(VideoKitReader, lockHook) == 244 &&
              offsetof(VideoKitReader, job) == 260);

inline constexpr uint32_t kReaderBlock = 0x4000;
// With this flag the source argument is an already open file handle, not the address of a name.
inline constexpr uint32_t kOpenFileHandle = 0x800000;

uint32_t FileReaderOpen(X86Context& c, uint32_t reader, uint32_t source, uint32_t flags);
uint32_t FileReadAt(X86Context& c, uint32_t reader, uint32_t offset, uint32_t destination, uint32_t size);
uint32_t FileReadFrame(X86Context& c, uint32_t reader, uint32_t frame, uint32_t offset, uint32_t destination,
                       uint32_t size);
uint32_t FileBufferSize(uint32_t reader, uint32_t wanted);
uint32_t FileSetBuffer(X86Context& c, uint32_t reader, uint32_t buffer, uint32_t size, uint32_t end, uint32_t rate);
int32_t FileReadAhead(X86Context& c, uint32_t reader);
uint32_t FileClose(X86Context& c, uint32_t reader);
uint32_t FileControl(X86Context& c, uint32_t reader, uint32_t flags);

}  // namespace video
