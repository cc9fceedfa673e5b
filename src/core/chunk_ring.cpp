/*
 * Passes chunks from many threads to one through a ring of slots, all under one mutex. A slot goes
 * from Free to Claimed to Made or Failed, and GiveBack frees it for a later chunk. Workers wait on
 * their slot's own condition, the writer on done_.
 */
#include "core/chunk_ring.h"

#include <new>

namespace varnex {

ChunkRing::ChunkRing(std::size_t slots, std::int64_t chunks)
    : slots_(slots < 1 ? 1 : slots), chunks_(chunks) {
  for (std::size_t s = 0; s < slots_.size(); ++s)
    slots_[s].chunk = static_cast<std::int64_t>(s);
}

void ChunkRing::Join() {
  const std::lock_guard lock(mutex_);
  ++workers_;
}

void ChunkRing::Leave() {
  {
    const std::lock_guard lock(mutex_);
    --workers_;
  }
  done_.notify_one();
}

bool ChunkRing::Claim(std::int64_t& chunk) {
  std::unique_lock lock(mutex_);
  if (stopped_ || next_ >= chunks_)
    return false;
  // The number is taken before the wait, so other workers go on to later chunks meanwhile. With 4
  // slots, chunk 6 waits until GiveBack(2) marks slot 2 for 6.
  chunk = next_++;
  Slot& slot = slots_[SlotOf(chunk)];
  slot.freed.wait(lock, [&] { return stopped_ || slot.chunk == chunk; });
  if (stopped_)
    return false;
  slot.state = SlotState::Claimed;
  return true;
}

void ChunkRing::Done(std::int64_t chunk, bool made) {
  {
    const std::lock_guard lock(mutex_);
    slots_[SlotOf(chunk)].state = made ? SlotState::Made : SlotState::Failed;
  }
  done_.notify_one();
}

ChunkRing::Taken ChunkRing::Take(std::int64_t chunk) {
  std::unique_lock lock(mutex_);
  Slot& slot = slots_[SlotOf(chunk)];
  bool own = false;
  done_.wait(lock, [&] {
    if (slot.chunk == chunk && (slot.state == SlotState::Made || slot.state == SlotState::Failed))
      return true;
    // Not claimed, and no worker left to claim it.
    own = next_ <= chunk && workers_ == 0;
    return own;
  });
  if (own) {
    next_ = chunk + 1;
    return Taken::ForWriter;
  }
  return slot.state == SlotState::Made ? Taken::Made : Taken::ForWriter;
}

void ChunkRing::GiveBack(std::int64_t chunk) {
  {
    const std::lock_guard lock(mutex_);
    Slot& slot = slots_[SlotOf(chunk)];
    slot.chunk = chunk + static_cast<std::int64_t>(slots_.size());
    slot.state = SlotState::Free;
  }
  // More than one worker waits on a slot only when there are more workers than slots.
  slots_[SlotOf(chunk)].freed.notify_all();
}

void ChunkRing::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  for (Slot& slot : slots_)
    slot.freed.notify_all();
  done_.notify_one();
}

ChunkWorkers::~ChunkWorkers() {
  StopAndJoin();
}

std::size_t ChunkWorkers::Start(std::size_t count, const Make& make) {
  std::size_t started = 0;
  try {
    // Room for every thread is made first, so the list does not move threads that already run.
    threads_.reserve(count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (std::size_t worker = 0; worker < count; ++worker) {
    ring_.Join();
    const auto work = [this, &make, worker] {
      std::int64_t chunk = 0;
      while (ring_.Claim(chunk)) {
        bool made = false;
        // An exception that left the thread's function would end the program; here it counts as a
        // chunk not made.
        try {
          made = make(chunk, worker);
        } catch (...) {
        }
        ring_.Done(chunk, made);
        if (!made)
          break;
      }
      ring_.Leave();
    };
    threads_.emplace_back();
    if (!threads_.back().Start(work, kStackBytes)) {
      threads_.pop_back();
      ring_.Leave();
      break;
    }
    ++started;
  }
  return started;
}

void ChunkWorkers::StopAndJoin() {
  // Must precede the joins: a worker waiting in Claim for a slot would otherwise never end.
  ring_.Stop();
  for (port::WorkerThread& thread : threads_)
    thread.Join();
  threads_.clear();
}

}  // namespace varnex
