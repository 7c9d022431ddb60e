#include <pthread.h>

#include "host/kernel/threads.h"

namespace kernel {
namespace {

struct Start {
  std::string name;
  std::function<void()> fn;
};

void* Run(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  // Named from inside: the thread is detached, so its id may be stale by the time the
  // creator could use it.
  pthread_setname_np(pthread_self(), start->name.c_str());
  start->fn();
  return nullptr;
}

}  // namespace

bool SpawnHostThread(const std::string& description, std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHostStackReserve);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* arg = new Start{description.substr(0, 15), std::move(fn)};
  pthread_t id;
  int rc = pthread_create(&id, &attr, Run, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return false;
  }
  return true;
}

}  // namespace kernel
