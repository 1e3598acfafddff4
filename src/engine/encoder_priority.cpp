/*
 * Keeps the nice value of registered threads in step with one stored priority. Set and EnterThread
 * share a mutex, so a worker that enters during a change is given the new value whichever call
 * locks first.
 */
#include "engine/encoder_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {
namespace {
int NiceValue(TThreadPriority p) {
  switch (p) {
    case TThreadPriority::Idle:
      return 19;
    case TThreadPriority::Lowest:
      return 10;
    case TThreadPriority::Lower:
      return 5;
    case TThreadPriority::Normal:
      return 0;
    case TThreadPriority::Higher:
      return -5;
    case TThreadPriority::Highest:
      return -10;
  }
  return 0;
}
// Linux keeps nice values per thread, so this takes the kernel's thread id; getpid() would name
// the main thread.
int CurrentThreadId() { return int(syscall(SYS_gettid)); }
// A refused raise (EACCES/EPERM without CAP_SYS_NICE) keeps the old value.
void Apply(int tid, TThreadPriority p) { (void)setpriority(PRIO_PROCESS, id_t(tid), NiceValue(p)); }
}  // namespace

void EncoderPriority::Set(TThreadPriority priority) {
  std::lock_guard<std::mutex> lock(mutex_);
  priority_ = priority;
  for (int tid : threads_) Apply(tid, priority_);
}

TThreadPriority EncoderPriority::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return priority_;
}

void EncoderPriority::EnterThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  int tid = CurrentThreadId();
  threads_.insert(tid);
  Apply(tid, priority_);
}

void EncoderPriority::LeaveThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The kernel may reuse an ended thread's id, and a stale entry would let Set renice a stranger.
  threads_.erase(CurrentThreadId());
}

}  // namespace engine
