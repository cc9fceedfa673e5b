#include "taxil/taxil_workers.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "core/chunk_ring.h"
#include "core/field_codecs.h"
#include "core/input_reader.h"
#include "core/run_threads.h"
#include "core/stop_request.h"
#include "core/text_writer.h"
#include "taxil/taxil_body.h"

namespace ModTaxil {
namespace {

using varnex::Status;

constexpr std::int64_t kBlockStride = kTaxilRecordsPerBlock * kTaxilRecordSize + kTaxilBlockSkip;

// How the records of a chunk end.
enum class ChunkEnd { None, EndMarker, LastRecord, ReadFailed };

struct Chunk {
  std::unique_ptr<char[]> text;
  std::size_t textSize = 0;
  std::int64_t lines = 0;
  std::int64_t blank = 0;
  ChunkEnd end = ChunkEnd::None;
  Status failure = Status::Ok();
};

struct Plan {
  std::int64_t size = 0;
  std::int64_t dataEnd = 0;
  std::int64_t blocks = 0;  // that hold a record of the file
  std::int64_t blocksPerChunk = 1;
  std::size_t textRoom = 0;
  std::int64_t Chunks() const { return (blocks + blocksPerChunk - 1) / blocksPerChunk; }
};

// The 1-based position of record r (0-62) of block `block`.
std::int64_t RecordPosition(std::int64_t block, int r) {
  return kTaxilFirstRecordPosition + block * kBlockStride + std::int64_t{r} * kTaxilRecordSize;
}

// One worker's making of chunks: its own reading of the input (or the run's, for the chunks left
// to the run's thread) and its own line maker.
struct Maker {
  Maker(const varnex::RunState& state, const Plan& plan, varnex::InputReader* run)
      : plan(plan), input(run != nullptr ? *run : own), lines(state) {}
  void Make(std::int64_t chunk, Chunk& out);

  const Plan& plan;
  varnex::InputReader own;
  varnex::InputReader& input;
  TaxilLineMaker lines;
  std::array<std::uint8_t, kTaxilRecordSize + 8> copy{};
};

void Maker::Make(std::int64_t chunk, Chunk& out) {
  out.textSize = 0;
  out.lines = 0;
  out.blank = 0;
  out.end = ChunkEnd::None;
  out.failure = Status::Ok();
  const std::int64_t first = chunk * plan.blocksPerChunk;
  const std::int64_t end = std::min(plan.blocks, first + plan.blocksPerChunk);
  const std::int64_t from = RecordPosition(first, 0);
  if (!input.ReadPiece(from, RecordPosition(end, 0) - from)) {
    out.end = ChunkEnd::ReadFailed;
    out.failure = input.error();
    return;
  }
  for (std::int64_t block = first; block < end; ++block) {
    for (int r = 0; r < kTaxilRecordsPerBlock; ++r) {
      const std::int64_t position = RecordPosition(block, r);
      if (!input.Holds(position, kTaxilRecordSize) || position > plan.dataEnd) {
        out.end = ChunkEnd::LastRecord;
        return;
      }
      const std::uint8_t* record = input.Peek(position, kTaxilRecordSize);
      if (record == nullptr) {
        if (!input.Read(position, copy.data(), kTaxilRecordSize)) {
          out.end = ChunkEnd::ReadFailed;
          out.failure = input.error();
          return;
        }
        record = copy.data();
      }
      if (IsEndMarker(record)) {
        out.end = ChunkEnd::EndMarker;
        return;
      }
      // A record of all 00 or all FF is no metering entry: erased or never written.
      if (varnex::IsBlank(record, kTaxilRecordSize)) {
        ++out.blank;
        continue;
      }
      out.textSize += lines.Put(out.text.get() + out.textSize, record);
      ++out.lines;
    }
  }
}

}  // namespace

std::optional<Status> WriteTaxilRecordsWithWorkers(varnex::RunState& state, std::int64_t dataEnd,
                                                   std::int64_t& recordsWritten) {
  const int threads = state.threads > 0 ? state.threads : varnex::DefaultThreads(1);
  if (threads < 2)
    return std::nullopt;
  Plan plan;
  plan.size = state.inputFileNo.size();
  plan.dataEnd = dataEnd;
  // The records end at the end of the file's data: the holes of a sparse file after it are not
  // shared out.
  const std::int64_t afterLabel = std::min(plan.size, dataEnd) - (kTaxilFirstRecordPosition - 1);
  plan.blocks = afterLabel <= 0 ? 0 : (afterLabel + kBlockStride - 1) / kBlockStride;
  const std::size_t blockRoom =
      (TaxilLineMaker::LongestLine() + 2) * static_cast<std::size_t>(kTaxilRecordsPerBlock);
  plan.blocksPerChunk = varnex::BlocksPerChunk(plan.blocks, threads - 1, blockRoom);
  plan.textRoom =
      blockRoom * static_cast<std::size_t>(plan.blocksPerChunk) + varnex::TextWriter::kLineSlack;
  const std::int64_t chunks = plan.Chunks();
  if (chunks < 2)
    return std::nullopt;
  varnex::TextWriter& out = state.outputFileNo;
  return varnex::TakeChunksInOrder<Chunk>(
      chunks, static_cast<std::size_t>(threads - 1), plan.textRoom,
      [&plan] {
        Chunk slot;
        slot.text = std::make_unique_for_overwrite<char[]>(plan.textRoom);
        return std::optional<Chunk>(std::move(slot));
      },
      // The file the run opened, opened again: none more when it is another file now (the run
      // finds that at its end).
      [&state, &plan] {
        auto maker = std::make_unique<Maker>(state, plan, nullptr);
        if (!maker->own.OpenSameAs(state.inputFileNo).ok())
          return std::optional<std::unique_ptr<Maker>>();
        return std::optional<std::unique_ptr<Maker>>(std::move(maker));
      },
      [&state, &plan] { return std::make_unique<Maker>(state, plan, &state.inputFileNo); },
      [&](Chunk& slot) -> std::optional<Status> {
        if (varnex::StopRequested())
          return Status::Failure(Status::Kind::Interrupted, state.inputPath);
        out.WriteLines(slot.text.get(), slot.textSize, slot.lines);
        recordsWritten += slot.lines;
        state.counts.recordsBlank += slot.blank;
        if (!out.error().ok())
          return out.error();
        if (slot.end == ChunkEnd::EndMarker)
          state.counts.endMarkerMet = true;
        if (slot.end == ChunkEnd::ReadFailed)
          return slot.failure;
        if (slot.end != ChunkEnd::None)
          return Status::Ok();
        return std::nullopt;
      });
}

}  // namespace ModTaxil
