#include <pthread.h>

#include "host/kernel/threads.h"

namespace kernel {
namespace {

void* Run(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
  return nullptr;
}

}  // namespace

bool SpawnHostThread(const std::string& description, std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHostStackReserve);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* arg = new std::function<void()>(std::move(fn));
  pthread_t id;
  int rc = pthread_create(&id, &attr, Run, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return false;
  }
  pthread_setname_np(id, description.substr(0, 15).c_str());
  return true;
}

}  // namespace kernel
