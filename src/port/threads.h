// The processors a run may use, and the threads of the workers that format an input's blocks
// beside the thread that writes them: a small stack each, and a thread the system cannot start
// (no memory for its stack, a limit of threads) is no failure of the run, only one worker fewer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace varnex::port {

// The processors this process may run on: its affinity (a `taskset` or a container's CPU set
// counts, not only the machine's cores), at least 1.
int UsableCores();

// A thread with a stack of its own size. Start hands back false when the system cannot start it
// (or there is no memory for what it is handed); nothing is thrown. Joined by Join or at the end
// of its life.
class WorkerThread {
 public:
  WorkerThread();
  ~WorkerThread();
  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `work` on a new thread with a stack of `stackBytes` (at least the system's least).
  // REQUIRES: the thread is not started, or joined.
  bool Start(std::function<void()> work, std::size_t stackBytes);
  // Waits for the thread to end; nothing when it was never started.
  void Join();
  bool started() const { return handle_ != nullptr; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace varnex::port
