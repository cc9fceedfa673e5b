/*
 * Counts the processors open to the process and runs one callable on a thread with a chosen stack
 * size, over Win32 or POSIX threads. Start puts the callable in a heap block and passes its
 * address to RunWork on the new thread. Join waits for that thread, then frees the block, so the
 * callable outlives its run.
 */
#include "port/threads.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#endif

namespace varnex::port {

int UsableCores() {
#ifdef _WIN32
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return std::popcount(static_cast<unsigned long long>(process));
  // A process spread over several processor groups has no one mask: every active processor.
  const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return active > 0 ? static_cast<int>(active) : 1;
#else
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  // Fails when the kernel's mask is larger than cpu_set_t; the count of online processors then
  // serves instead.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0)
      return count;
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, INT_MAX)) : 1;
#endif
}

// Held by pointer, so moving a WorkerThread leaves `work` at the address the running thread uses.
struct WorkerThread::Handle {
  std::function<void()> work;
#ifdef _WIN32
  HANDLE thread = nullptr;
#else
  pthread_t thread{};
#endif
};

namespace {

#ifdef _WIN32
DWORD WINAPI RunWork(LPVOID handle) {
  static_cast<std::function<void()>*>(handle)->operator()();
  return 0;
}
#else
void* RunWork(void* handle) {
  static_cast<std::function<void()>*>(handle)->operator()();
  return nullptr;
}
#endif

}  // namespace

WorkerThread::WorkerThread() = default;
WorkerThread::~WorkerThread() {
  Join();
}
WorkerThread::WorkerThread(WorkerThread&& other) noexcept : handle_(std::move(other.handle_)) {}
WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    // Replacing handle_ first would free the callable under a thread still running it.
    Join();
    handle_ = std::move(other.handle_);
  }
  return *this;
}

bool WorkerThread::Start(std::function<void()> work, std::size_t stackBytes) {
  std::unique_ptr<Handle> handle(new (std::nothrow) Handle);
  if (!handle)
    return false;
  handle->work = std::move(work);
#ifdef _WIN32
  // The flag makes stackBytes the reserved size; without it, it would be the size committed at
  // once.
  handle->thread = CreateThread(nullptr, stackBytes, RunWork, &handle->work,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle->thread == nullptr)
    return false;
#else
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0)
    return false;
  // pthread_attr_setstacksize refuses a size below this, so smaller requests are raised to it.
  const std::size_t least = PTHREAD_STACK_MIN;
  bool started = pthread_attr_setstacksize(&attributes, std::max(stackBytes, least)) == 0 &&
                 pthread_create(&handle->thread, &attributes, RunWork, &handle->work) == 0;
  pthread_attr_destroy(&attributes);
  if (!started)
    return false;
#endif
  // Stored only once the thread runs: after a failed start, started() stays as it was.
  handle_ = std::move(handle);
  return true;
}

void WorkerThread::Join() {
  if (!handle_)
    return;
#ifdef _WIN32
  WaitForSingleObject(handle_->thread, INFINITE);
  CloseHandle(handle_->thread);
#else
  pthread_join(handle_->thread, nullptr);
#endif
  // Empties handle_, so a second Join, or the destructor after Join, returns at once.
  handle_.reset();
}

}  // namespace varnex::port
