/*
 * Turns runs of consecutive blocks into composed lines and per-record events for a writer to take
 * up later. PlanOf fixes the sizes, Chunk::Reserve makes a slot's room from them, and
 * ChunkMaker::Make then refills that slot for one chunk after another. For each block, Make asks
 * the block rule for a verdict, fetches the undamaged records through Record, and appends to the
 * slot's shared event and text arrays. EndWith closes a chunk that stops early at a record or a
 * failed read.
 */
#include "detail/block_chunks.h"

#include <algorithm>
#include <bit>

#include "core/chunk_ring.h"
#include "core/text_writer.h"
#include "detail/output_layout.h"

namespace Modmain {
namespace {

// The first record at or after r that `records` marks, or 48; and the first it does not mark.
int NextMarked(std::uint64_t records, int r) {
  // With bits 2 and 4 set and r = 3, the shift leaves bit 1 lowest, giving 4. With no bit left the
  // count is 64, which min cuts to 48.
  return std::min(kRecordsPerBlock, r + std::countr_zero(records >> r));
}
int NextUnmarked(std::uint64_t records, int r) {
  return std::min(kRecordsPerBlock, r + std::countr_one(records >> r));
}

// The room of one line at its longest, with its line break.
std::size_t LineRoom(const WalkContext& context) {
  return context.form.longest + 2;
}

}  // namespace

ChunkPlan PlanOf(const varnex::RunState& state, const WalkContext& context, std::int64_t workers) {
  ChunkPlan plan;
  plan.context = context;
  plan.headerOffset = state.headerOffset;
  plan.blockExtra = state.blockExtra;
  plan.blocks = state.blockCount;
  plan.size = state.inputFileNo.size();
  // Each of the 48 records is given room for a line; with a longest line of 100 characters, a
  // block takes 102 * 48 = 4896 bytes.
  const std::size_t blockRoom = LineRoom(plan.context) * kRecordsPerBlock;
  plan.blocksPerChunk = varnex::BlocksPerChunk(plan.blocks, workers, blockRoom);
  // The last line of a chunk may store TextWriter::kLineSlack bytes past its end.
  plan.textRoom =
      blockRoom * static_cast<std::size_t>(plan.blocksPerChunk) + varnex::TextWriter::kLineSlack;
  return plan;
}

void Chunk::Reserve(const ChunkPlan& plan) {
  const auto blockCount = static_cast<std::size_t>(plan.blocksPerChunk);
  blocks.reserve(blockCount);
  // Every record of every block, and the event that ends a chunk.
  events.resize(blockCount * kRecordsPerBlock + 1);
  text = std::make_unique_for_overwrite<char[]>(plan.textRoom);
}

ChunkMaker::ChunkMaker(const ChunkPlan& plan, varnex::InputReader& input)
    : plan_(plan),
      input_(input),
      rule_(input, plan.headerOffset, plan.blockExtra, plan.size, plan.blocks - 1),
      scratch_(plan.context) {}

// The reader counts positions from 1, hence the + 1 on the 0-based offset. The bytes lie in the
// reader's own buffer or in copy_, so use them before the next call. A null result covers both a
// short file and a failed read; input_.error() tells them apart.
const std::uint8_t* ChunkMaker::Record(std::int64_t block, int r) {
  const std::int64_t position = RecordOffset(plan_.headerOffset, plan_.blockExtra, block, r) + 1;
  if (!input_.Holds(position, kRecordSize))
    return nullptr;
  static_assert(varnex::InputReader::kPeekReadPast >= kRecordReadPast);
  if (const std::uint8_t* bytes = input_.Peek(position, kRecordSize))
    return bytes;
  return input_.Read(position, copy_.data(), kRecordSize) ? copy_.data() : nullptr;
}

// Needs the block already appended to out.blocks, since it closes the last one there.
void ChunkMaker::EndWith(Chunk& out, ChunkEventKind kind, int r) {
  ChunkBlock& block = out.blocks.back();
  block.plain = false;
  out.events[out.eventCount++] = ChunkEvent{kind, static_cast<std::uint8_t>(r), 0, 0};
  if (kind == ChunkEventKind::ReadFailed)
    out.failure = input_.error();
  block.eventsEnd = static_cast<std::uint32_t>(out.eventCount);
  block.textEnd = static_cast<std::uint32_t>(out.textSize);
}

void ChunkMaker::Make(std::int64_t chunk, Chunk& out) {
  out.firstBlock = plan_.FirstBlockOf(chunk);
  out.blocks.clear();
  // The events keep their size and old contents; only those below eventCount belong to this chunk.
  out.eventCount = 0;
  out.stretches.clear();
  out.textSize = 0;
  out.failure = varnex::Status::Ok();
  // The last chunk may be shorter: with 10 blocks and 4 per chunk, chunk 2 covers blocks 8 and 9
  // only.
  const std::int64_t end = std::min(plan_.blocks, out.firstBlock + plan_.blocksPerChunk);
  // The chunk's blocks in one read, the bytes between them with them.
  const std::int64_t from = BlockOffset(plan_.headerOffset, plan_.blockExtra, out.firstBlock);
  const std::int64_t to = BlockOffset(plan_.headerOffset, plan_.blockExtra, end);
  const bool read = input_.ReadPiece(from + 1, to - from);
  const std::int64_t lastBlock = plan_.blocks - 1;
  for (std::int64_t block = out.firstBlock; block < end; ++block) {
    out.blocks.emplace_back();
    ChunkBlock& note = out.blocks.back();
    // The result of the piece read is tested here, not before the loop, because EndWith needs a
    // block to attach the failure to.
    if (!read)
      return EndWith(out, ChunkEventKind::ReadFailed, 0);
    const BlockVerdict verdict = rule_.Verdict(block);
    // The verdict is used only once the reader shows no error.
    if (!input_.error().ok())
      return EndWith(out, ChunkEventKind::ReadFailed, 0);
    note.kind = verdict.kind;
    if (verdict.kind == BlockKind::End) {
      note.eventsEnd = static_cast<std::uint32_t>(out.eventCount);
      note.textEnd = static_cast<std::uint32_t>(out.textSize);
      return;
    }
    for (int i = 0; i < verdict.stretchesBegun; ++i)
      out.stretches.push_back(rule_.Begun(i));
    note.stretchesBegun = verdict.stretchesBegun;
    const bool inLastBlock = block == lastBlock;
    // The records between the damaged ones, a run at a time: a sound block is one run.
    for (int r = NextUnmarked(verdict.damaged, 0); r < kRecordsPerBlock;
         r = NextUnmarked(verdict.damaged, r)) {
      // With records 5 and 6 damaged, the runs are 0 to 4 and 7 to 47; the damaged ones get no
      // event.
      for (const int runEnd = NextMarked(verdict.damaged, r); r < runEnd; ++r) {
        const std::uint8_t* const record = Record(block, r);
        if (record == nullptr) {
          return EndWith(out,
                         input_.error().ok() ? ChunkEventKind::End : ChunkEventKind::ReadFailed, r);
        }
        const auto at = static_cast<std::uint8_t>(r);
        const RecordClass call = DecodeCallRecord(plan_.context, record, inLastBlock);
        if (call.kind != RecordKind::Call) [[unlikely]] {
          if (call.kind == RecordKind::EndOfData)
            return EndWith(out, ChunkEventKind::EndOfData, r);
          if (call.kind == RecordKind::BadSector) {
            note.plain = false;
            out.events[out.eventCount++] = ChunkEvent{ChunkEventKind::ZeroRecord, at, 0, 0};
          } else {
            ++note.blank;
            out.events[out.eventCount++] = ChunkEvent{ChunkEventKind::Filler, at, 0, 0};
          }
          continue;
        }
        const auto key = static_cast<std::uint16_t>(call.dateKey);
        // Must run before calls is incremented: the first call sets the block's date key and later
        // ones are compared with it, selected or not.
        if (note.calls == 0)
          note.dateKey = key;
        else if (key != note.dateKey)
          note.oneDate = false;
        // Taken before this call's own line is counted: after three selected calls, lines is 3 and
        // this is 2.
        note.linesBeforeLastCall = note.lines;
        ++note.calls;
        if (call.selected) {
          // Lines lie end to end, so whatever a line stores past its end is overwritten by the
          // next one.
          char* const room = out.text.get() + out.textSize;
          const auto size = static_cast<std::uint32_t>(
              WriteRecordLine(plan_.context, scratch_, record, room) - room);
          out.textSize += size;
          ++note.lines;
          out.events[out.eventCount++] = ChunkEvent{ChunkEventKind::Call, at, key, size};
        } else {
          out.events[out.eventCount++] = ChunkEvent{ChunkEventKind::NotSelected, at, key, 0};
        }
      }
    }
    // These are running totals over the chunk: a block's events and text start where the previous
    // block's end.
    note.eventsEnd = static_cast<std::uint32_t>(out.eventCount);
    note.textEnd = static_cast<std::uint32_t>(out.textSize);
  }
}

}  // namespace Modmain
