#include "detail/ordered_walk.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/chunk_ring.h"
#include "core/input_reader.h"
#include "core/stop_request.h"
#include "detail/block_chunks.h"
#include "detail/output_layout.h"
#include "detail/output_policies.h"

namespace Modmain {
namespace {

using varnex::RunState;
using varnex::Status;

// The writer: takes the chunks in order and does with each block and record what the walk of
// one thread does, in the same order.
class OrderedWriter {
 public:
  // `lineRoom`: the room the walk of one thread makes for each line (RecordLineRoom).
  OrderedWriter(RunState& state, WalkKind kind, AfterBlock afterBlock, std::size_t lineRoom)
      : state_(state), kind_(kind), afterBlock_(afterBlock), lineRoom_(lineRoom) {}

  // Takes one chunk: nullopt when the walk goes on with the next, else how it ended.
  std::optional<Status> Take(const Chunk& chunk);

 private:
  // Whether the block's records change nothing but the counts and the lines of the file written
  // now; counts them then.
  bool TakeWhole(const ChunkBlock& block);
  // One record of a block that is not taken whole: nullopt when the walk goes on.
  std::optional<Status> TakeEvent(const Chunk& chunk, const ChunkEvent& event);
  // Before each call record of the No of Records mode: the split, with the lines before it in
  // the file they belong to.
  Status CheckSplit();
  // The lines taken and not yet handed to the file written now; Datewise, to the buffer of its
  // date file, line by line as the walk of one thread makes room there (PutDateLinesOf).
  Status Hand();
  Status PutDateLinesOf(const char* text);
  // The end of the walk: the lines taken handed on first.
  Status Ended(const Status& how) {
    Status handed = Hand();
    return handed.ok() ? how : handed;
  }

  RunState& state_;
  const WalkKind kind_;
  const AfterBlock afterBlock_;
  const std::size_t lineRoom_;
  const Chunk* chunk_ = nullptr;
  std::size_t eventAt_ = 0;       // the event taken now
  std::size_t pendingEvent_ = 0;  // the first event of the lines not yet handed
  const char* text_ = nullptr;
  std::size_t textAt_ = 0;       // past the lines taken
  std::size_t handedUpTo_ = 0;   // past the lines handed to the file
  std::int64_t linesTaken_ = 0;  // of the lines not yet handed
};

std::optional<Status> OrderedWriter::Take(const Chunk& chunk) {
  chunk_ = &chunk;
  eventAt_ = 0;
  pendingEvent_ = 0;
  text_ = chunk.text.get();
  textAt_ = 0;
  handedUpTo_ = 0;
  linesTaken_ = 0;
  std::size_t event = 0;
  std::size_t stretch = 0;
  for (const ChunkBlock& block : chunk.blocks) {
    if (block.kind == BlockKind::End)
      return Ended(Status::Ok());
    for (int i = 0; i < block.stretchesBegun; ++i)
      state_.counts.damage.Add(chunk.stretches[stretch++]);
    if (varnex::StopRequested())
      return Ended(Status::Failure(Status::Kind::Interrupted, state_.inputPath));
    if (!TakeWhole(block)) {
      for (; event < block.eventsEnd; ++event) {
        eventAt_ = event;
        if (std::optional<Status> ended = TakeEvent(chunk, chunk.events[event]))
          return Ended(*ended);
      }
    }
    event = block.eventsEnd;
    eventAt_ = event;
    ++state_.blockIndex;
    afterBlock_(state_);
  }
  if (Status handed = Hand(); !handed.ok())
    return handed;
  return std::nullopt;
}

bool OrderedWriter::TakeWhole(const ChunkBlock& block) {
  if (!block.plain)
    return false;
  if (block.calls > 0) {
    if (kind_ == WalkKind::ByDate && (!block.oneDate || block.dateKey != state_.curDateKey))
      return false;
    if (kind_ == WalkKind::ByCount && SplitsWithin(state_, block.linesBeforeLastCall))
      return false;
    if (kind_ == WalkKind::ByCount)
      PassSplitChecks(state_, block.linesBeforeLastCall);
    if (kind_ == WalkKind::ByDate)
      state_.appendMode = false;
  }
  varnex::RunCounts& counts = state_.counts;
  counts.recordsRead += block.calls + block.blank;
  counts.recordsBlank += block.blank;
  counts.recordsNotSelected += block.calls - block.lines;
  state_.recordCount += block.lines;
  linesTaken_ += block.lines;
  textAt_ = block.textEnd;
  return true;
}

std::optional<Status> OrderedWriter::TakeEvent(const Chunk& chunk, const ChunkEvent& event) {
  varnex::RunCounts& counts = state_.counts;
  switch (event.kind) {
    case ChunkEventKind::Filler:
      ++counts.recordsRead;
      ++counts.recordsBlank;
      return std::nullopt;
    case ChunkEventKind::ZeroRecord:
      counts.damage.AddZeroRecord(
          state_.blockIndex, event.record,
          RecordOffset(state_.headerOffset, state_.blockExtra, state_.blockIndex, event.record));
      return std::nullopt;
    case ChunkEventKind::End:
      return Status::Ok();
    case ChunkEventKind::ReadFailed:
      return chunk.failure;
    case ChunkEventKind::EndOfData:
      ++counts.recordsRead;
      if (kind_ == WalkKind::ByCount) {
        if (Status checked = CheckSplit(); !checked.ok())
          return checked;
      }
      state_.endOfData = true;
      return Status::Ok();
    case ChunkEventKind::Call:
    case ChunkEventKind::NotSelected:
      break;
  }
  ++counts.recordsRead;
  if (kind_ == WalkKind::ByCount) {
    if (Status checked = CheckSplit(); !checked.ok())
      return checked;
  }
  const bool selected = event.kind == ChunkEventKind::Call;
  if (!selected)
    ++counts.recordsNotSelected;
  if (kind_ == WalkKind::ByDate) {
    if (event.dateKey != state_.curDateKey) {
      if (Status handed = Hand(); !handed.ok())
        return handed;
    }
    SwitchDateFile(state_, event.dateKey);
  }
  if (selected) {
    textAt_ += event.size;
    ++linesTaken_;
    ++state_.recordCount;
  }
  return std::nullopt;
}

Status OrderedWriter::CheckSplit() {
  if (SplitsWithin(state_, 0)) {
    if (Status handed = Hand(); !handed.ok())
      return handed;
  }
  return CheckSplitByCount(state_);
}

Status OrderedWriter::Hand() {
  if (textAt_ == handedUpTo_ && linesTaken_ == 0)
    return Status::Ok();
  const char* const text = text_ + handedUpTo_;
  const std::size_t size = textAt_ - handedUpTo_;
  const std::int64_t lines = linesTaken_;
  handedUpTo_ = textAt_;
  linesTaken_ = 0;
  if (kind_ == WalkKind::ByDate)
    return PutDateLinesOf(text);
  varnex::TextWriter& out = state_.outputFileNo;
  out.WriteLines(text, size, lines);
  return out.error();
}

Status OrderedWriter::PutDateLinesOf(const char* text) {
  const ChunkEvent* event = chunk_->events.data() + pendingEvent_;
  const ChunkEvent* const end = chunk_->events.data() + eventAt_;
  pendingEvent_ = eventAt_;
  const auto nextCall = [&] {
    while (event < end && event->kind != ChunkEventKind::Call)
      ++event;
    return event < end;
  };
  while (nextCall()) {
    // The lines that go into the room the buffer has, as many as the walk of one thread puts
    // there before it looks for more room (at least one line's room before each).
    std::size_t size = 0;
    std::int64_t lines = 0;
    for (std::size_t room = 0; nextCall() && (lines == 0 || room - size >= lineRoom_); ++event) {
      if (lines == 0) {
        varnex::DateFiles& dates = state_.outputFiles.dates();
        varnex::DateFile& file = *dates.current();
        varnex::DateFile* victim;
        char* at = dates.RoomFor(file, lineRoom_, victim);
        if (at == nullptr) {
          if (Status made = MakeRoomFor(state_, lineRoom_, file, victim, at); !made.ok())
            return made;
        }
        room = file.capacity - file.used;
      }
      size += event->size;
      ++lines;
    }
    if (Status put = PutDateLines(state_, text, size, lines); !put.ok())
      return put;
    text += size;
  }
  return Status::Ok();
}

// A worker's own reading of the input, and its maker of chunks.
struct WorkerMaker {
  varnex::InputReader input;
  std::unique_ptr<ChunkMaker> maker;
  void Make(std::int64_t chunk, Chunk& slot) { maker->Make(chunk, slot); }
};

}  // namespace

std::optional<Status> WalkWithWorkers(RunState& state, const WalkContext& context, WalkKind kind,
                                      int threads, AfterBlock afterBlock) {
  if (threads < 2)
    return std::nullopt;
  const ChunkPlan plan = PlanOf(state, context, threads - 1);
  const std::int64_t chunks = plan.Chunks();
  if (chunks < 2)
    return std::nullopt;
  OrderedWriter writer(state, kind, afterBlock, RecordLineRoom(plan.context));
  return varnex::TakeChunksInOrder<Chunk>(
      chunks, static_cast<std::size_t>(threads - 1), plan.textRoom,
      [&plan] {
        Chunk slot;
        slot.Reserve(plan);
        return std::optional<Chunk>(std::move(slot));
      },
      // The file the run opened, opened again: none more when it is another file now (the
      // run finds that at its end).
      [&state, &plan] {
        auto worker = std::make_unique<WorkerMaker>();
        if (!worker->input.OpenSameAs(state.inputFileNo).ok())
          return std::optional<std::unique_ptr<WorkerMaker>>();
        worker->maker = std::make_unique<ChunkMaker>(plan, worker->input);
        return std::optional<std::unique_ptr<WorkerMaker>>(std::move(worker));
      },
      [&state, &plan] { return std::make_unique<ChunkMaker>(plan, state.inputFileNo); },
      [&writer](const Chunk& slot) { return writer.Take(slot); });
}

}  // namespace Modmain
