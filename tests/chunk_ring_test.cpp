// The ring between the workers that make the chunks of an input and the one writer that takes
// them in order: every chunk reaches the writer once and in order whatever the workers and
// slots; a chunk a worker could not make, and every chunk once no worker is left, is the
// writer's; a writer that stops early is never kept waiting; and the processors the process may
// run on.
#include "core/chunk_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "core/run_threads.h"
#include "port/threads.h"

namespace varnex {
namespace {

struct RingCase {
  const char* name;
  std::size_t workers;
  std::size_t slots;
  std::int64_t chunks;
  int failEvery;  // a worker fails (or throws, alternately) on every chunk k % failEvery == 1
};

class ChunkRingTest : public testing::TestWithParam<RingCase> {};

// What a slot holds: the chunk made into it, and a word that changes while it is made, so that a
// chunk made over one the writer still reads shows.
struct Slot {
  std::int64_t chunk = -1;
  std::int64_t check = -1;
};

void MakeInto(Slot& slot, std::int64_t chunk) {
  slot.chunk = chunk;
  if (chunk % 3 == 0)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  slot.check = chunk * 7;
}

TEST_P(ChunkRingTest, TheWriterTakesEveryChunkOnceInOrder) {
  const RingCase& c = GetParam();
  std::vector<Slot> slots(c.slots);
  ChunkRing ring(c.slots, c.chunks);
  std::atomic<int> failures{0};
  const ChunkWorkers::Make make = [&](std::int64_t chunk, std::size_t worker) {
    EXPECT_LT(worker, c.workers);
    if (c.failEvery > 0 && chunk % c.failEvery == 1) {
      if (failures++ % 2 == 0)
        return false;
      throw std::bad_alloc();
    }
    MakeInto(slots[ring.SlotOf(chunk)], chunk);
    return true;
  };
  ChunkWorkers workers(ring);
  EXPECT_EQ(workers.Start(c.workers, make), c.workers);

  std::int64_t ownChunks = 0;
  for (std::int64_t chunk = 0; chunk < c.chunks; ++chunk) {
    Slot& slot = slots[ring.SlotOf(chunk)];
    if (ring.Take(chunk) == ChunkRing::Taken::ForWriter) {
      ++ownChunks;
      MakeInto(slot, chunk);
    }
    ASSERT_EQ(slot.chunk, chunk);
    std::this_thread::yield();
    ASSERT_EQ(slot.check, chunk * 7) << "a chunk was made over one not given back";
    ring.GiveBack(chunk);
  }
  workers.StopAndJoin();
  if (c.failEvery == 0)
    EXPECT_EQ(ownChunks, c.workers == 0 ? c.chunks : 0);
  else
    EXPECT_GE(ownChunks, std::min<std::int64_t>(static_cast<std::int64_t>(c.workers), 1));
}

INSTANTIATE_TEST_SUITE_P(Rings, ChunkRingTest,
                         testing::Values(RingCase{"OneWorkerTwoSlots", 1, 2, 100, 0},
                                         RingCase{"ThreeWorkersFiveSlots", 3, 5, 400, 0},
                                         RingCase{"MoreWorkersThanSlots", 8, 2, 200, 0},
                                         RingCase{"ManyWorkersOneSlot", 16, 1, 50, 0},
                                         RingCase{"NoWorker", 0, 3, 20, 0},
                                         RingCase{"MoreWorkersThanChunks", 6, 6, 3, 0},
                                         RingCase{"WorkersThatFail", 4, 6, 300, 5},
                                         RingCase{"EveryWorkerFails", 3, 4, 60, 2}),
                         [](const testing::TestParamInfo<RingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ChunkRingStop, AWriterThatStopsEarlyIsNeverKeptWaiting) {
  constexpr std::size_t kSlots = 3;
  ChunkRing ring(kSlots, 1000);
  std::atomic<std::int64_t> highest{-1};
  const ChunkWorkers::Make make = [&](std::int64_t chunk, std::size_t) {
    std::int64_t seen = highest.load();
    while (chunk > seen && !highest.compare_exchange_weak(seen, chunk)) {
    }
    return true;
  };
  {
    ChunkWorkers workers(ring);
    ASSERT_EQ(workers.Start(4, make), 4U);
    for (std::int64_t chunk = 0; chunk < 10; ++chunk) {
      ring.Take(chunk);
      ring.GiveBack(chunk);
    }
  }  // stops the ring and joins the workers, some of them waiting for a slot
  // No chunk was made into a slot the writer had not given back.
  EXPECT_LT(highest.load(), 10 + static_cast<std::int64_t>(kSlots));
}

TEST(UsableCores, AtLeastOneAndTheDefaultThreadsWithinThem) {
  const int cores = port::UsableCores();
  EXPECT_GE(cores, 1);
  EXPECT_GE(DefaultThreads(1), 1);
  EXPECT_LE(DefaultThreads(1), std::min(cores, kDefaultMostThreads));
  // Inputs at once share the processors: never more threads than those over the inputs, but 1.
  for (const std::size_t inputs : {std::size_t{2}, std::size_t{5}, std::size_t{1000}}) {
    const int each = DefaultThreads(inputs);
    EXPECT_GE(each, 1);
    EXPECT_LE(static_cast<std::size_t>(each),
              std::max<std::size_t>(1, static_cast<std::size_t>(cores) / inputs));
  }
}

}  // namespace
}  // namespace varnex
