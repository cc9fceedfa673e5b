// Chunks of blocks: the part of a detail-billing walk that workers can do apart from the run.
// A chunk is a run of consecutive blocks; a worker makes it into a slot of its own (Chunk): the
// verdict of the block rule on each block, the lines of its selected calls composed one after
// another, and for every record the walk reads what the writer of the walk is to do with it, in
// file order (ChunkEvent). The writer (detail/ordered_walk.h) takes the chunks in order and makes
// every decision that depends on what came before: which file a line goes to, the counts, the
// damage account, progress, a stop.
//
// A worker touches no run state: it reads the input through an InputReader of its own, with a
// BlockRule and a RecordScratch of its own, by the walk's plan (its WalkContext among it) copied
// from the run state as the walk starts (ChunkPlan).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/damage_account.h"
#include "core/input_reader.h"
#include "core/run_state.h"
#include "core/status.h"
#include "detail/block_rule.h"
#include "detail/call_record.h"
#include "detail/record_fields.h"
#include "detail/walk_context.h"

namespace Modmain {

// The walk's plan, the same for every chunk.
struct ChunkPlan {
  WalkContext context;
  int headerOffset = 0;
  int blockExtra = 0;
  std::int64_t blocks = 0;  // the block count: blocks 0 to blocks - 1 are walked
  std::int64_t size = 0;    // of the input, nothing at or past it is read
  std::int64_t blocksPerChunk = 1;
  std::size_t textRoom = 0;  // the room of a chunk's lines: each at its longest

  std::int64_t Chunks() const { return (blocks + blocksPerChunk - 1) / blocksPerChunk; }
  std::int64_t FirstBlockOf(std::int64_t chunk) const { return chunk * blocksPerChunk; }
};

// The plan of a walk of `state` by `context` with `workers` workers as it starts (the field list
// built, the blocks counted).
ChunkPlan PlanOf(const varnex::RunState& state, const WalkContext& context, std::int64_t workers);

// What the writer does with one record of a block, in file order.
enum class ChunkEventKind : std::uint8_t {
  Call,         // a selected call: its line is the next of the chunk's lines
  NotSelected,  // a call the selection leaves out
  EndOfData,    // the end-of-data record of the last block: the data ends there
  Filler,       // counted as read and blank, no line
  ZeroRecord,   // an all-zero record outside the last block: damage, not read
  End,          // the record does not lie whole in the file: the walk ends before it
  ReadFailed,   // a read of the input failed: Chunk::failure says how
};
struct ChunkEvent {
  ChunkEventKind kind;
  std::uint8_t record;    // 0-47 in its block
  std::uint16_t dateKey;  // the call's date key in the Datewise mode (Call, NotSelected)
  std::uint32_t size;     // the characters of its line with the line break (Call)
};

// One block of a chunk: its verdict and what it holds.
struct ChunkBlock {
  BlockKind kind = BlockKind::Data;
  // Its events are calls and filler only: what the writer does with it follows from the counts
  // below, without a look at each record, unless a date or a file changes in it.
  bool plain = true;
  bool oneDate = true;  // in the Datewise mode, every call of it has the date key dateKey
  std::uint16_t dateKey = 0;
  int stretchesBegun = 0;       // its entries in Chunk::stretches, after those of the blocks before
  int calls = 0;                // call records, selected or not
  int blank = 0;                // filler records
  int lines = 0;                // selected calls
  int linesBeforeLastCall = 0;  // the selected calls before its last call record
  std::uint32_t eventsEnd = 0;  // past its events in Chunk::events
  std::uint32_t textEnd = 0;    // past its lines in Chunk::text
};

// A slot of the ring: one chunk as a worker made it. Its room is made once, by Reserve.
struct Chunk {
  std::int64_t firstBlock = 0;
  std::vector<ChunkBlock> blocks;  // in order; fewer than the chunk's when the data ends in it
  std::vector<ChunkEvent> events;
  std::size_t eventCount = 0;
  std::vector<varnex::DamagedStretch> stretches;
  std::unique_ptr<char[]> text;
  std::size_t textSize = 0;
  varnex::Status failure = varnex::Status::Ok();  // of a ReadFailed event

  // The room for any chunk of `plan`. Throws std::bad_alloc.
  void Reserve(const ChunkPlan& plan);
};

// The maker of chunks of one worker: its own reader, block rule and scratch. `input` is the
// input opened again for this worker (or the run's own reader, for the writer).
class ChunkMaker {
 public:
  ChunkMaker(const ChunkPlan& plan, varnex::InputReader& input);

  // Makes chunk `chunk` of the plan into `out`: its blocks up to the end of the data, the first
  // read that fails, or the end of the chunk. Throws std::bad_alloc (a damaged stretch's scan).
  void Make(std::int64_t chunk, Chunk& out);

 private:
  // The record r of block `block`, or nullptr when it does not lie whole in the file or the read
  // failed; followed by kRecordReadPast readable bytes.
  const std::uint8_t* Record(std::int64_t block, int r);
  // Ends `out` with an event of `kind` at record r of its last block.
  void EndWith(Chunk& out, ChunkEventKind kind, int r);

  const ChunkPlan& plan_;
  varnex::InputReader& input_;
  BlockRule rule_;
  RecordScratch scratch_;
  std::array<std::uint8_t, kRecordSize + kRecordReadPast> copy_{};
};

}  // namespace Modmain
