// ChunkRing: the hand-over between the workers that make the chunks of one input (runs of its
// blocks in file order, chunk 0, 1, 2, ...) and the one writer that takes them strictly in
// order. Chunk k is made into slot k % slots: a worker that claims it waits until the writer has
// given that slot back from chunk k - slots, so the memory of the chunks under way is that of
// the slots, however many workers there are. A chunk a worker could not make (its memory ran
// out), and every chunk once no worker is left, is the writer's to make itself: a worker's
// failure never fails the run.
//
// ChunkWorkers starts the workers, each on a thread of its own with a small stack, and stops
// and joins them when it ends; a thread the system cannot start is one worker fewer.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "core/status.h"
#include "port/threads.h"

namespace varnex {

// The room of the chunks: a chunk's lines take at most kChunkRoomBytes (each line at its longest,
// so mostly address space: the memory used is that of the lines made), the chunks under way at
// most kRingRoomBytes, whatever the number of workers; a chunk is at most kMostBlocksPerChunk
// blocks, and a small input is cut into kChunksPerWorker chunks for each worker at least, so that
// it is shared too.
inline constexpr std::size_t kChunkRoomBytes = std::size_t{4} << 20;
inline constexpr std::size_t kRingRoomBytes = std::size_t{24} << 20;
inline constexpr std::int64_t kMostBlocksPerChunk = 128;
inline constexpr std::int64_t kChunksPerWorker = 4;

// The blocks of a chunk of an input of `blocks` blocks for `workers` workers, a block's lines
// taking `blockRoom` bytes at most.
inline std::int64_t BlocksPerChunk(std::int64_t blocks, std::int64_t workers,
                                   std::size_t blockRoom) {
  const std::int64_t shares = kChunksPerWorker * std::max<std::int64_t>(workers, 1);
  const std::int64_t shared = (blocks + shares - 1) / shares;
  const auto fits =
      static_cast<std::int64_t>(kChunkRoomBytes / std::max<std::size_t>(blockRoom, 1));
  return std::clamp<std::int64_t>(std::min(fits, shared), 1, kMostBlocksPerChunk);
}

class ChunkRing {
 public:
  // `slots` (at least 1) for `chunks` chunks.
  ChunkRing(std::size_t slots, std::int64_t chunks);
  ChunkRing(const ChunkRing&) = delete;
  ChunkRing& operator=(const ChunkRing&) = delete;

  std::size_t slots() const { return slots_.size(); }
  std::size_t SlotOf(std::int64_t chunk) const {
    return static_cast<std::size_t>(chunk) % slots_.size();
  }

  // A worker joins before its thread starts, and leaves when it ends (or could not start).
  void Join();
  void Leave();
  // The next chunk for a worker, once its slot is free; false when no chunk is left or the writer
  // has stopped the ring.
  bool Claim(std::int64_t& chunk);
  // A worker's claimed chunk is in its slot (made), or could not be made: the writer makes it.
  void Done(std::int64_t chunk, bool made);

  // What the writer finds when it takes the next chunk in order.
  enum class Taken {
    Made,       // a worker made it into its slot
    ForWriter,  // the writer makes it into its slot itself
  };
  // Waits for chunk `chunk`, the one after the last taken. REQUIRES: the chunk `chunk` - slots()
  // has been given back.
  Taken Take(std::int64_t chunk);
  // The writer is done with the slot of `chunk`.
  void GiveBack(std::int64_t chunk);
  // No chunk is claimed after this: the writer has met the end, or failed. Waiting workers leave.
  void Stop();

 private:
  enum class SlotState { Free, Claimed, Made, Failed };
  struct Slot {
    std::int64_t chunk = 0;  // the chunk it holds, or is free for
    SlotState state = SlotState::Free;
    std::condition_variable freed;  // for the workers waiting to make a chunk into it
  };

  std::mutex mutex_;
  std::condition_variable done_;  // for the writer: a chunk made, or a worker gone
  std::vector<Slot> slots_;
  std::int64_t chunks_;
  std::int64_t next_ = 0;  // the next chunk to claim
  int workers_ = 0;
  bool stopped_ = false;
};

// The workers of a ring. make(chunk, worker) makes the chunk into its slot with the scratch of
// worker `worker` (0 to started - 1) and says whether it could; a worker that could not (or
// whose make threw) ends after it.
class ChunkWorkers {
 public:
  using Make = std::function<bool(std::int64_t chunk, std::size_t worker)>;

  // The stack of a worker: its work is the formatting of records, which keeps little there.
  static constexpr std::size_t kStackBytes = 256 * 1024;

  explicit ChunkWorkers(ChunkRing& ring) : ring_(ring) {}
  // Stops the ring and joins every worker.
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  // Starts up to `count` workers; how many started. `make` must outlive them.
  std::size_t Start(std::size_t count, const Make& make);
  // Stops the ring and waits for every worker to end.
  void StopAndJoin();

 private:
  ChunkRing& ring_;
  std::vector<port::WorkerThread> threads_;
};

// Up to `wanted` of what make() makes (an optional: nullopt when no more can be), as many as
// there is memory for.
template <class T, class Make>
std::vector<T> AsManyAsFit(std::size_t wanted, Make make) {
  std::vector<T> made;
  try {
    made.reserve(wanted);
    while (made.size() < wanted) {
      std::optional<T> one = make();
      if (!one)
        break;
      made.push_back(std::move(*one));
    }
  } catch (const std::bad_alloc&) {
  }
  return made;
}

// One input's chunks 0 to chunks - 1 made by up to `workers` workers (never more than there are
// chunks) and taken in order on this thread: the slots made by newSlot() (as many as
// kRingRoomBytes holds of `slotBytes` each, two at least), each worker's maker by newMaker() (a
// std::optional<std::unique_ptr<M>>; nullopt when no more can be had), and this thread's own
// maker, for a chunk left to it, by ownMaker()
// the first time one is. A maker's Make(chunk, slot) makes the chunk into its slot; take(slot)
// takes it: nullopt to go on, or how the walk ended. nullopt when no worker could start or have
// its room: then nothing was made or taken. Ok when every chunk was taken.
template <class Slot, class NewSlot, class NewMaker, class OwnMaker, class Take>
std::optional<Status> TakeChunksInOrder(std::int64_t chunks, std::size_t workers,
                                        std::size_t slotBytes, NewSlot newSlot, NewMaker newMaker,
                                        OwnMaker ownMaker, Take take) {
  workers = std::min(workers, static_cast<std::size_t>(std::max<std::int64_t>(chunks, 0)));
  const std::size_t mostSlots = kRingRoomBytes / std::max<std::size_t>(slotBytes, 1);
  std::vector<Slot> slots =
      AsManyAsFit<Slot>(std::min(workers + 2, std::max<std::size_t>(mostSlots, 2)), newSlot);
  if (slots.size() < 2)
    return std::nullopt;
  using Maker = typename decltype(newMaker())::value_type;
  std::vector<Maker> makers = AsManyAsFit<Maker>(std::min(workers, slots.size() - 1), newMaker);
  if (makers.empty())
    return std::nullopt;

  ChunkRing ring(slots.size(), chunks);
  const ChunkWorkers::Make make = [&](std::int64_t chunk, std::size_t worker) {
    makers[worker]->Make(chunk, slots[ring.SlotOf(chunk)]);
    return true;
  };
  ChunkWorkers team(ring);
  if (team.Start(makers.size(), make) == 0)
    return std::nullopt;
  decltype(ownMaker()) own;
  for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
    Slot& slot = slots[ring.SlotOf(chunk)];
    if (ring.Take(chunk) == ChunkRing::Taken::ForWriter) {
      if (!own)
        own = ownMaker();
      own->Make(chunk, slot);
    }
    const std::optional<Status> ended = take(slot);
    ring.GiveBack(chunk);
    if (ended)
      return ended;
  }
  return Status::Ok();
}

}  // namespace varnex
