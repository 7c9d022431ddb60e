/*
 * Runs jobs on worker threads that wake once per period and, under the worker's mutex, make a pass
 * over their job list. A pass asks each job for its urgency, runs the most urgent one it can lock,
 * and repeats until none has work. Controllers steer a worker through its state and that mutex:
 * they set a state that makes the pass return at the next job boundary, then take the mutex to
 * know it has returned. A paused worker's mutex stays with the controller until StartWorker or
 * StopWorker releases it.
 */
#include "title/video/kit_workers.h"

#include "title/libs/entries.h"
#include "title/video/entries.h"
#include "title/video/video_kit.h"

namespace video {
namespace {

using guest::Stdcall;

constexpr uint32_t kCreateSuspended = 4;
constexpr int32_t kPriorityBelowNormal = -1;
constexpr int32_t kPriorityHighest = 15;

VideoKitWorker& WorkerRef(uint32_t worker) { return memory::Ref<VideoKitWorker>(worker); }
VideoKitJob& JobRef(uint32_t job) { return memory::Ref<VideoKitJob>(job); }

uint32_t WaitOn(X86Context& c, uint32_t handle, uint32_t ms) { return xapi::kWaitForSingleObject(c, handle, ms); }
void ReleaseHeld(X86Context& c, uint32_t mutex) { xapi::kReleaseMutex(c, mutex); }

// The state a controller or a stop leaves is read by the thread at its next job boundary.
uint32_t WorkerStateOf(uint32_t worker) { return memory::LoadRelaxed32(worker + offsetof(VideoKitWorker, state)); }
void SetWorkerState(uint32_t worker, uint32_t state) { memory::StoreRelaxed32(worker + offsetof(VideoKitWorker, state), state); }

void StopWorker(X86Context& c, uint32_t worker) {
  xapi::kSetEvent(c, WorkerRef(worker).quitEvent);
  xapi::kSetThreadPriority(c, WorkerRef(worker).thread, kPriorityHighest);
  // The old state tells what holds the thread back: a paused worker is blocked on the mutex this
  // caller owns, a created one is still suspended. Both must be let go, or the wait for the
  // thread's end would not return.
  uint32_t old = WorkerStateOf(worker);
  SetWorkerState(worker, kWorkerQuitting);
  if (old == kWorkerPaused) ReleaseHeld(c, WorkerRef(worker).mutex);
  if (old == kWorkerCreated) xapi::kResumeThread(c, WorkerRef(worker).thread);
}

void FreeWorker(X86Context& c, uint32_t worker) {
  xapi::kCloseHandleRoutine(c, WorkerRef(worker).mutex);
  xapi::kCloseHandleRoutine(c, WorkerRef(worker).thread);
  xapi::kCloseHandleRoutine(c, WorkerRef(worker).quitEvent);
  KitFree(c, worker);
}

void DestroyWorker(X86Context& c, uint32_t worker) {
  StopWorker(c, worker);
  // The thread reads its record and handles until it returns, so they are freed only after its
  // handle is signalled.
  WaitOn(c, WorkerRef(worker).thread, kWaitForever);
  FreeWorker(c, worker);
}

void DestroyWorkerPair(X86Context& c, uint32_t worker1, uint32_t worker2) {
  if (worker1 != 0 && worker2 != 0) {
    StopWorker(c, worker1);
    StopWorker(c, worker2);
    LockHandlePair(c, WorkerRef(worker1).thread, WorkerRef(worker2).thread);
    FreeWorker(c, worker1);
    FreeWorker(c, worker2);
  } else if (worker1 != 0) {
    DestroyWorker(c, worker1);
  } else if (worker2 != 0) {
    DestroyWorker(c, worker2);
  }
}

// Returns with the mutex of each given worker held. StartWorker must later be called from the same
// thread, because a mutex can be released only by its owner.
void PauseWorkers(X86Context& c, uint32_t worker1, uint32_t worker2) {
  if (worker1) SetWorkerState(worker1, kWorkerPausing);
  if (worker2) SetWorkerState(worker2, kWorkerPausing);
  if (worker1 && worker2) {
    LockHandlePair(c, WorkerRef(worker2).mutex, WorkerRef(worker1).mutex);
  } else if (worker1 || worker2) {
    WaitOn(c, WorkerRef(worker1 ? worker1 : worker2).mutex, kWaitForever);
  }
  if (worker1) SetWorkerState(worker1, kWorkerPaused);
  if (worker2) SetWorkerState(worker2, kWorkerPaused);
}

void CloseJobMutex(X86Context& c, uint32_t job) {
  xapi::kCloseHandleRoutine(c, JobRef(job).mutex);
  JobRef(job).mutex = 0;
}

uint32_t RemoveJob(X86Context& c, uint32_t worker, uint32_t job, uint32_t flags) {
  WorkerRef(worker).jobCount -= 1;
  if ((flags & 1) && WorkerRef(worker).jobs == 0) {
    DestroyWorker(c, worker);
    CloseJobMutex(c, job);
    return 1;
  }
  // The job is already off the list, but a pass may still hold its address. Getting the mutex
  // proves that pass has ended, and only then can the job's own mutex be closed. The state goes
  // back to running before the release, so the thread does not skip its next pass.
  SetWorkerState(worker, kWorkerPausing);
  WaitOn(c, WorkerRef(worker).mutex, kWaitForever);
  SetWorkerState(worker, kWorkerRunning);
  ReleaseHeld(c, WorkerRef(worker).mutex);
  CloseJobMutex(c, job);
  return 0;
}

bool Unlink(uint32_t worker, uint32_t job) {
  // link is the address of the word that points at j, so the head needs no special case. The
  // removed job keeps its next, which lets a pass standing on it reach the rest of the list.
  uint32_t link = worker + offsetof(VideoKitWorker, jobs);
  for (uint32_t j = memory::Load32(link); j != 0; j = JobRef(j).next) {
    if (j == job) {
      memory::Store32(link, JobRef(j).next);
      return true;
    }
    link = j + offsetof(VideoKitJob, next);
  }
  return false;
}

// Only the other worker is left with jobs: stop the emptied one, wait for its end and for
// the other's pass, free it and let the other run on.
void DestroyOneOfTwo(X86Context& c, uint32_t emptied, uint32_t kept) {
  StopWorker(c, emptied);
  SetWorkerState(kept, kWorkerPausing);
  LockHandlePair(c, WorkerRef(kept).mutex, WorkerRef(emptied).thread);
  FreeWorker(c, emptied);
  SetWorkerState(kept, kWorkerPaused);
  StartWorker(c, kept);
}

}  // namespace

uint32_t CreateWorker(X86Context& c, int32_t rate) {
  uint32_t worker = KitAlloc(c, sizeof(VideoKitWorker));
  if (worker == 0) return 0;
  bool lowered = false;
  if (rate < 0) {
    rate = -rate;
    lowered = true;
  }
  VideoKitWorker& w = WorkerRef(worker);
  // Milliseconds between passes: a rate of 30 gives 33, and 0 gives one pass a second. A negative
  // rate means the same period at lower priority.
  w.period = rate == 0 ? 1000 : 1000 / uint32_t(rate);
  w.state = kWorkerCreated;
  w.jobs = 0;
  w.pass = 1;
  w.jobCount = 0;
  // Created suspended because the mutex and quit event that WorkerMain waits on are made further
  // down; the thread runs once StartWorker or StopWorker resumes it.
  w.thread = xapi::kCreateThread(c, 0, kWorkerStackSize, kWorkerMainAt, worker, kCreateSuspended,
                                  worker + offsetof(VideoKitWorker, threadId));
  if (lowered) xapi::kSetThreadPriority(c, WorkerRef(worker).thread, kPriorityBelowNormal);
  if (WorkerRef(worker).thread == 0) {
    KitFree(c, worker);
    return 0;
  }
  WorkerRef(worker).mutex = xapi::kCreateMutex(c, 0, 0, 0);
  WorkerRef(worker).quitEvent = xapi::kCreateEvent(c, 0, 0, 0, 0);
  return worker;
}

void StartWorker(X86Context& c, uint32_t worker) {
  uint32_t old = WorkerStateOf(worker);
  SetWorkerState(worker, kWorkerRunning);
  if (old == kWorkerCreated) {
    xapi::kResumeThread(c, WorkerRef(worker).thread);
  } else {
    ReleaseHeld(c, WorkerRef(worker).mutex);
  }
}

void AddJob(X86Context& c, uint32_t worker, uint32_t job, uint32_t urgency, uint32_t run) {
  VideoKitJob& j = JobRef(job);
  j.urgencyCallback = urgency;
  j.runCallback = run;
  j.mutex = xapi::kCreateMutex(c, 0, 0, 0);
  j.next = WorkerRef(worker).jobs;
  // The job is whole before a running pass can see it.
  memory::StoreRelaxed32(worker + offsetof(VideoKitWorker, jobs), job);
  WorkerRef(worker).jobCount += 1;
}

// Does not wait. A null job or one whose mutex is already closed counts as locked, and UnlockJob
// ignores the same cases, so the calls stay paired.
uint32_t TryLockJob(X86Context& c, uint32_t /*worker*/, uint32_t job) {
  if (job == 0 || JobRef(job).mutex == 0) return 1;
  return WaitOn(c, JobRef(job).mutex, 0) == 0 ? 1 : 0;
}

void LockJob(X86Context& c, uint32_t /*worker*/, uint32_t job) {
  if (job == 0 || JobRef(job).mutex == 0) return;
  WaitOn(c, JobRef(job).mutex, kWaitForever);
}

void UnlockJob(X86Context& c, uint32_t /*worker*/, uint32_t job) {
  if (job == 0 || JobRef(job).mutex == 0) return;
  ReleaseHeld(c, JobRef(job).mutex);
}

void LockHandlePair(X86Context& c, uint32_t a, uint32_t b) {
  if (a != 0 && b != 0) {
    guest::StackFrame frame(c);
    const uint32_t handles = frame.Alloc(8);
    memory::Store32(handles, b);
    memory::Store32(handles + 4, a);
    // Waits for either handle, then for the other one. Index 0 is b, so a result of 0 means b is
    // already taken and a is still to come. Thread handles work too, since they stay signalled
    // after the thread ends.
    uint32_t r = xapi::kWaitForMultipleObjects(c, 2, handles, 0, kWaitForever);
    if (r == 0) {
      WaitOn(c, a, kWaitForever);
    } else if (r == 1) {
      WaitOn(c, b, kWaitForever);
    }
  } else if (a != 0 || b != 0) {
    WaitOn(c, a ? a : b, kWaitForever);
  }
}

void LockJobPair(X86Context& c, uint32_t /*worker1*/, uint32_t job1, uint32_t /*worker2*/, uint32_t job2) {
  LockHandlePair(c, job2 ? JobRef(job2).mutex : 0, job1 ? JobRef(job1).mutex : 0);
}

// The result is a mask of destroyed workers, not of removed jobs: 1 for worker1, 2 for worker2, 3
// for both. Bit 0 of flags asks for emptied workers to be destroyed; their addresses are invalid
// afterwards.
uint32_t RemoveJobs(X86Context& c, uint32_t worker1, uint32_t job1, uint32_t worker2, uint32_t job2, uint32_t flags) {
  uint32_t removed = 0;
  if (worker1 != 0 && Unlink(worker1, job1)) removed |= 1;
  if (worker2 != 0 && Unlink(worker2, job2)) removed |= 2;
  if (removed == 0) return 0;
  if (removed == 1) return RemoveJob(c, worker1, job1, flags);
  if (removed == 2) return 2 * RemoveJob(c, worker2, job2, flags);
  WorkerRef(worker1).jobCount -= 1;
  WorkerRef(worker2).jobCount -= 1;
  const bool empty1 = WorkerRef(worker1).jobs == 0, empty2 = WorkerRef(worker2).jobs == 0;
  uint32_t result = 0;
  if ((flags & 1) && empty1 && empty2) {
    DestroyWorkerPair(c, worker1, worker2);
    result = 3;
  } else if ((flags & 1) && empty1) {
    DestroyOneOfTwo(c, worker1, worker2);
    result = 1;
  } else if ((flags & 1) && empty2) {
    DestroyOneOfTwo(c, worker2, worker1);
    result = 2;
  } else {
    // Pausing and restarting serves as a barrier: once both mutexes were held, neither pass can
    // still refer to the jobs whose mutexes are closed below.
    PauseWorkers(c, worker1, worker2);
    StartWorker(c, worker1);
    StartWorker(c, worker2);
  }
  CloseJobMutex(c, job1);
  CloseJobMutex(c, job2);
  return result;
}

void YieldSlice(X86Context& c) { xapi::kSleep(c, 0); }

uint32_t WorkerMain(X86Context& c, uint32_t worker) {
  for (;;) {
    // The quit event doubles as the timer: a timeout starts the next pass, and 0 means the event
    // was set.
    if (WaitOn(c, WorkerRef(worker).quitEvent, WorkerRef(worker).period) == 0) return 0;
    WaitOn(c, WorkerRef(worker).mutex, kWaitForever);
    if (WorkerStateOf(worker) == kWorkerRunning && memory::LoadRelaxed32(worker + offsetof(VideoKitWorker, jobs)) != 0) {
      WorkerPass(c, worker);
    }
    if (WorkerStateOf(worker) == kWorkerQuitting) {
      ReleaseHeld(c, WorkerRef(worker).mutex);
      return 0;
    }
    ReleaseHeld(c, WorkerRef(worker).mutex);
  }
}
GUEST_ROUTINE(kWorkerMainAt, WorkerMain, guest::Stdcall);

void WorkerPass(X86Context& c, uint32_t worker) {
  const uint32_t pass = WorkerRef(worker).pass + 1;
  WorkerRef(worker).pass = pass;
  for (;;) {
    if (memory::LoadRelaxed32(worker + offsetof(VideoKitWorker, jobs)) == 0 || WorkerStateOf(worker) != kWorkerRunning) return;
    uint32_t first = 0;
    for (uint32_t job = memory::LoadRelaxed32(worker + offsetof(VideoKitWorker, jobs)); job != 0; job = JobRef(job).next) {
      if (WorkerStateOf(worker) != kWorkerRunning) return;
      uint32_t urgency = guest::CallAt<Stdcall, uint32_t(uint32_t, uint32_t)>(c, JobRef(job).urgencyCallback, job, pass);
      JobRef(job).urgency = urgency;
      if (urgency == 0) continue;
      // Keeps the chain in falling urgency, with a later job ahead of its equals. Jobs A, B, C
      // with 5, 9, 5 give A, then B A, then B C A.
      if (first == 0 || urgency >= JobRef(first).urgency) {
        JobRef(job).nextByUrgency = first;
        first = job;
        continue;
      }
      uint32_t before = first;
      while (JobRef(before).nextByUrgency != 0 && JobRef(JobRef(before).nextByUrgency).urgency > urgency) before = JobRef(before).nextByUrgency;
      JobRef(job).nextByUrgency = JobRef(before).nextByUrgency;
      JobRef(before).nextByUrgency = job;
    }
    if (first == 0) return;
    guest::StackFrame frame(c);
    const uint32_t handles = frame.Alloc(4 * kWorkerMostJobsPolled);
    uint32_t jobs[kWorkerMostJobsPolled];
    uint32_t n = 0;
    for (uint32_t job = first; job != 0 && n < kWorkerMostJobsPolled; job = JobRef(job).nextByUrgency) {
      jobs[n] = job;
      memory::Store32(handles + 4 * n, JobRef(job).mutex);
      ++n;
    }
    // Polls without waiting. When several mutexes are free the lowest index wins, so the most
    // urgent job that no controller holds is chosen, and its mutex is owned on return.
    uint32_t r = xapi::kWaitForMultipleObjects(c, n, handles, 0, 0);
    if (r < n) {
      // One job runs per round, with its mutex held so that LockJob callers wait. Urgencies are
      // then asked again under the same pass number, as the run may have changed them.
      guest::CallAt<Stdcall, void(uint32_t, uint32_t)>(c, JobRef(jobs[r]).runCallback, jobs[r], pass);
      ReleaseHeld(c, JobRef(jobs[r]).mutex);
    } else {
      // Every job with work is held by a controller: let it finish before looking again.
      YieldSlice(c);
    }
  }
}

}  // namespace video
