#include "detail/extraction_run.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <set>

#include "core/field_codecs.h"
#include "core/output_folder.h"
#include "core/run_threads.h"
#include "core/stop_request.h"
#include "detail/block_probe.h"
#include "detail/block_rule.h"
#include "detail/call_record.h"
#include "detail/extraction_request.h"
#include "detail/folder_claim.h"
#include "detail/ordered_walk.h"
#include "detail/output_layout.h"
#include "detail/output_policies.h"
#include "detail/run_warnings.h"
#include "label/file_label.h"

namespace Modmain {
namespace {

using varnex::MessageIcon;
using varnex::MousePointer;
using varnex::RunState;
using varnex::Status;

void SetPointer(RunState& state, MousePointer pointer) {
  state.window.pointer = pointer;
  state.ui.SetPointer(pointer);
}

// "Type  : Detail Billing >-< Date : 9-10-2005 >-< Time : 14:5 >-< Disk  : A1 >"
std::string DetailStatusLine(const RunState& state) {
  const auto text = [&state](std::int64_t value) { return varnex::HeaderNumberText(state, value); };
  return "Type  : " + state.reportType + " >-< Date : " + text(state.takenDay) + "-" +
         text(state.takenMonth) + "-" + text(state.takenYear) +
         " >-< Time : " + text(state.takenHour) + ":" + text(state.takenMinute) +
         " >-< Disk  : " + state.fromDisk + " >";
}

Status ReadFailure(const RunState& state) {
  return Status::Failure(state.inputPath, state.inputFileNo.error().reason());
}

// The "ERROR" message a run ends with when it does not reach its summary.
struct RunError {
  std::string text;
  MessageIcon icon = MessageIcon::Critical;
};

// A run the snapshot and settings make impossible, refused before anything is created.
std::optional<RunError> Refusal(const RunState& state) {
  if (state.options.multiFile && state.options.byCount && state.recordsPerFile < 1) {
    return RunError{"No of Records must be at least 1", MessageIcon::Information};
  }
  if (!state.options.multiFile && state.toStandardOutput)
    return std::nullopt;  // checked when it is opened: the shell opened it
  if (!state.options.multiFile && IsInputFile(state, state.window.txtSingFile)) {
    return RunError{
        WalkFailureMessage(state, Status::Failure(Status::Kind::OutputIsInput, state.inputPath))};
  }
  if (!state.options.multiFile && varnex::IsSwitchFile(state.window.txtSingFile)) {
    return RunError{WalkFailureMessage(
        state, Status::Failure(Status::Kind::OutputIsSwitchFile, state.window.txtSingFile))};
  }
  if (!state.options.multiFile && !state.merge.continues) {
    if (Status apart = varnex::CheckOutsideOutputFolders(state.window.txtSingFile); !apart.ok())
      return RunError{WalkFailureMessage(state, apart)};
  }
  return std::nullopt;
}

// Runs `step`; an allocation that fails there is let go: for the steps after a run was decided,
// which may not change how it ended.
template <class Step>
void Safely(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
  }
}

// Whether the run keeps its single file open when it ends: an input of a merge before its last,
// so that the file stays locked until the last input is done.
bool KeepsSingleFileOpen(const RunState& state) {
  return state.merge.active && !state.merge.last && !state.options.multiFile;
}

// The outcome of a failed run and its message; `failedFile` takes the file at fault.
varnex::Outcome FailedOutcome(const RunState& state, const Status& failure,
                              std::optional<RunError>& error, std::string& failedFile) {
  failedFile = failure.path();
  if (failure.kind() == Status::Kind::Interrupted)
    return varnex::Outcome::Interrupted;  // the front end says so
  error = RunError{WalkFailureMessage(state, failure)};
  const bool failed =
      failure.kind() == Status::Kind::System || failure.kind() == Status::Kind::OutOfMemory;
  return failed ? varnex::Outcome::Failed : varnex::Outcome::Stopped;
}

// The steps of RunExtraction up to the end of its walk: how the run went, with the message of a
// refusal or failure.
Status ProceedSteps(RunState& state) {
  if (state.merge.continues) {
    // The output of the inputs before this one goes on: the folder stays theirs.
    return state.options.multiFile ? ListMergedInput(state) : Status::Ok();
  }
  BuildOutputDir(state);
  const OutputDirCreation creation = CreateOutputDir(state);
  return state.options.multiFile ? ClaimOutputFolder(state, creation) : Status::Ok();
}

Status WalkSteps(RunState& state) {
  SetOutputLocationLine(state);
  // The run takes the input's size here: the probe and the walk read nothing past it. Both
  // fail under inputPath, as reads of the input. The file must still be the one whose header
  // Extract Data read.
  const varnex::port::FileInfo requested = state.inputFileNo.opened();
  const bool wasOpen = state.inputFileNo.is_open();
  state.inputFileNo.Close();
  Status failure = state.inputFileNo.Open(state.inputPath);
  if (failure.ok() && wasOpen) {
    state.inputFileNo.StartedAs(requested);
    failure = state.inputFileNo.CheckUnchanged();
  }
  if (failure.ok()) {
    failure = ProbeBlockCount(state, state.blockCount, state.inputFileNo.size());
    state.progressStep = state.blockCount / 100 + 1;
  }
  if (failure.ok()) {
    state.window.lblProgress = "0%";
    failure = RunWalk(state);
  }
  return failure;
}

// The end of every run: its files closed, the manifest of a run that did not end kept as not
// completed, the folder let go (a merge keeps it, and its single file, until its last input),
// the input closed, then the messages.
varnex::Outcome EndRun(RunState& state, varnex::Outcome outcome,
                       const std::optional<RunError>& error, const std::string& failedFile) {
  const bool ranToItsEnd = varnex::RanToItsEnd(outcome);
  // The lines a Datewise run that did not end keeps in its buffers go to their files first, so
  // that the files hold every line before the stop or the failure, and count them.
  Safely([&] { state.outputFiles.NoteFurtherFailure(FlushDateFiles(state)); });
  if (!ranToItsEnd || !KeepsSingleFileOpen(state))
    Safely([&] { (void)state.outputFiles.CloseAll(); });
  if (!ranToItsEnd && outcome != varnex::Outcome::Stopped && state.outputFiles.manifestWritten)
    Safely([&] { (void)KeepManifest(state, false); });  // what it wrote stays listed
  if (!state.merge.active || state.merge.last || !ranToItsEnd)
    Safely([&] { ReleaseOutputFolder(state); });
  state.inputFileNo.Close();
  SetPointer(state, MousePointer::Default);
  Safely([&] {
    if (error)
      state.ui.ShowMessage(error->text, "ERROR", error->icon);
    // A failure of a further file at the last flush is named too (each of several date files).
    std::set<std::string> named = {failedFile};
    for (const Status& further : state.outputFiles.furtherFailures()) {
      if (named.insert(further.path()).second)
        state.ui.ShowMessage(WalkFailureMessage(state, further), "ERROR", MessageIcon::Critical);
    }
    if (outcome == varnex::Outcome::Warned) {
      for (const std::string& warning : RunWarnings(state))
        state.ui.ShowMessage(warning, "WARNING", MessageIcon::Exclamation);
    }
  });
  return outcome;
}

// The end of a walk: its summary, unless a read of the input failed on the way.
Status FinishWalk(RunState& state) {
  if (!state.inputFileNo.error().ok())
    return ReadFailure(state);
  return FinishRun(state);
}

// The first record at or after r that `records` marks, or 48; and the first it does not mark.
int NextMarked(std::uint64_t records, int r) {
  return std::min(kRecordsPerBlock, r + std::countr_zero(records >> r));
}
int NextUnmarked(std::uint64_t records, int r) {
  return std::min(kRecordsPerBlock, r + std::countr_one(records >> r));
}

// The skeleton the three walks share: every record of blocks 0 to blockCount - 1 in file order,
// up to the end-of-data record of the last block, the end the block rule finds, or the last
// record that lies whole in the file. What the block rule marks damaged is neither read nor
// written, and counted in state.counts.damage; filler records are counted and skipped: they open no
// file and are no line.
template <WalkKind kKind>
Status Walk(RunState& state) {
  StartRun(state);
  if (Status started = StartManifest(state); !started.ok())
    return started;
  if constexpr (kKind == WalkKind::SingleFile) {
    Status opened = OpenSingleFile(state);
    if (!opened.ok())
      return opened;
  }
  RecordWalk walk(state);
  const int threads = state.threads > 0 ? state.threads : varnex::DefaultThreads(1);
  const AfterBlock afterBlock = [](RunState& walked) {
    ShowProgress(walked, walked.blockIndex);
    ShowBlockLabel(walked);
  };
  if (const std::optional<Status> walked =
          WalkWithWorkers(state, walk.context, kKind, threads, afterBlock))
    return walked->ok() ? FinishWalk(state) : *walked;
  const std::int64_t blocks = state.blockCount;
  BlockRule rule(state.inputFileNo, state.headerOffset, state.blockExtra, state.inputFileNo.size(),
                 blocks - 1);
  for (std::int64_t block = 0; block < blocks; ++block) {
    BlockVerdict verdict = rule.Verdict(state.blockIndex);
    // A read of the rule that failed: the records are read on from the piece read ahead, up to
    // the walk's own read that fails, so every record read whole before it is kept.
    if (!state.inputFileNo.error().ok())
      verdict = BlockVerdict{};
    if (verdict.kind == BlockKind::End)
      return FinishWalk(state);
    const bool lastBlock = state.blockIndex == walk.context.lastBlock;
    for (int i = 0; i < verdict.stretchesBegun; ++i)
      state.counts.damage.Add(rule.Begun(i));
    if (verdict.kind == BlockKind::Skipped && varnex::StopRequested())
      return Status::Failure(Status::Kind::Interrupted, state.inputPath);
    // The records between the damaged ones, a run at a time: a sound block is one run.
    for (int r = NextUnmarked(verdict.damaged, 0); r < kRecordsPerBlock;
         r = NextUnmarked(verdict.damaged, r)) {
      for (const int end = NextMarked(verdict.damaged, r); r < end; ++r) {
        if (varnex::StopRequested())
          return Status::Failure(Status::Kind::Interrupted, state.inputPath);
        const std::uint8_t* const record = ReadRecord(state, walk, state.blockIndex, r);
        if (record == nullptr)
          return FinishWalk(state);
        const RecordClass call = DecodeCallRecord(walk.context, record, lastBlock);
        if (call.kind != RecordKind::Call) [[unlikely]] {
          if (call.kind == RecordKind::BadSector) {
            state.counts.damage.AddZeroRecord(
                state.blockIndex, r,
                RecordOffset(state.headerOffset, state.blockExtra, state.blockIndex, r));
            continue;
          }
          ++state.counts.recordsRead;
          if (call.kind == RecordKind::Filler) {
            ++state.counts.recordsBlank;
            continue;
          }
          // The end of the data: a further numbered file is opened all the same.
          if constexpr (kKind == WalkKind::ByCount) {
            if (Status checked = CheckSplitByCount(state); !checked.ok())
              return checked;
          }
          state.endOfData = true;
          return FinishWalk(state);
        }
        ++state.counts.recordsRead;
        if constexpr (kKind == WalkKind::ByCount) {
          Status checked = CheckSplitByCount(state);
          if (!checked.ok())
            return checked;
        }
        if (!call.selected)
          ++state.counts.recordsNotSelected;
        if constexpr (kKind == WalkKind::ByDate) {
          SwitchDateFile(state, call.dateKey);
          if (call.selected) {
            if (Status put = PutDateLine(state, walk.context, walk.scratch, record); !put.ok())
              return put;
            ++state.recordCount;
          }
        } else if (call.selected) {
          PutRecordLine(state.outputFileNo, walk.context, walk.scratch, record);
          ++state.recordCount;
          if (!state.outputFileNo.error().ok())
            return state.outputFileNo.error();
        }
      }
    }
    ++state.blockIndex;
    ShowProgress(state, state.blockIndex);
    ShowBlockLabel(state);
  }
  return FinishWalk(state);
}

}  // namespace

varnex::Outcome RunExtraction(RunState& state) {
  state.endOfData = false;
  state.runDecided = false;
  state.outputFiles.StartRun();
  CloseBasicInformation(state);
  state.callingFilter = state.window.txtCgID;
  state.calledFilter = state.window.txtCdID;
  state.window.lblRpt = DetailStatusLine(state);
  state.ui.Repaint();

  std::optional<RunError> error;
  std::string failedFile;
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  try {
    if (state.fileOk)
      error = Refusal(state);
    if (state.fileOk && !error) {
      Status failure = ProceedSteps(state);
      if (failure.ok())
        failure = WalkSteps(state);
      else
        state.window.lbldir.clear();
      if (failure.ok())
        outcome = RunWarnings(state).empty() ? varnex::Outcome::Completed : varnex::Outcome::Warned;
      else
        outcome = FailedOutcome(state, failure, error, failedFile);
    }
  } catch (const std::bad_alloc&) {
    // A run decided already keeps its outcome; any other ends as out of memory.
    if (!state.runDecided)
      outcome = FailedOutcome(state, Status::OutOfMemory(), error, failedFile);
  }
  return EndRun(state, outcome, error, failedFile);
}

void ContinueMerge(RunState& state) {
  varnex::MergeState& merge = state.merge;
  merge.countsBefore = CountsSoFar(state);
  merge.damageBefore = DamageSoFar(state);
  for (std::string& warning : RunWarnings(state))
    merge.warningsBefore.push_back(std::move(warning));
  merge.linesBefore += state.recordCount;
  merge.continues = true;
}

void EndMerge(RunState& state) {
  Safely([&] { (void)state.outputFiles.CloseAll(); });
  Safely([&] { ReleaseOutputFolder(state); });
}

std::string WalkFailureMessage(const RunState& state, const Status& failure) {
  switch (failure.kind()) {
    case Status::Kind::OutputIsInput:
      return varnex::OutputRefusalText(failure.kind(), state.inputPath);
    case Status::Kind::FolderOfAnotherInput:
      return failure.path() + " holds the output of " + failure.reason() + "; move it away first";
    case Status::Kind::FolderOfAMerge:
      return failure.path() + " holds the output of a merge of " + failure.reason() +
             "; rerun the merge, or move it away first";
    case Status::Kind::FolderOfUnknownRun:
      return failure.path() + " holds files of an unknown run; move them away first";
    case Status::Kind::Ok:
    case Status::Kind::Interrupted:
    case Status::Kind::System:
      break;
    default:
      return varnex::RefusalText(failure);
  }
  // Only the input's own reads fail under its path: an output file of that name would be the
  // input itself, which is never opened.
  if (failure.path() == state.inputPath) {
    return state.inputPath + " could not be read: " + failure.reason();
  }
  return varnex::SystemFailureText(failure);
}

WalkContext WalkContextOf(const RunState& state) {
  WalkContext context;
  context.selectedOnly = state.options.selectedOnly;
  context.callingFilter = state.callingFilter;
  context.calledFilter = state.calledFilter;
  context.lastBlock = state.blockCount - 1;
  context.dateKeyed = state.options.multiFile && !state.options.byCount;
  // The tools' forms give a call date as YYYY-MM-DD, a date that tools read as one.
  context.dates =
      CallDateRule(state.takenYear, state.takenDayOfYear, state.toolForm != varnex::ToolForm::None);
  context.form = LineFormOf(state);
  return context;
}

Status RunWalk(RunState& state) {
  Status walked = !state.options.multiFile ? WalkSingleFile(state)
                  : state.options.byCount  ? WalkByCount(state)
                                           : WalkByDate(state);
  if (walked.ok() && KeepsSingleFileOpen(state))
    state.inputFileNo.Close();
  else if (walked.ok())
    varnex::CloseAllFiles(state);
  return walked;
}

void StartRun(RunState& state) {
  state.runStarted = state.clock.Monotonic();
  SetPointer(state, MousePointer::Hourglass);
  state.blockIndex = 0;
  state.curDateKey = varnex::kNoDateKey;
  state.appendMode = false;
  if (!state.merge.continues) {
    // A later input of a merge goes on with the files of the inputs before it.
    state.fileSequence = 0;
    state.lastSplitCount = -1;
    state.outputFiles.dates().ForgetOpened();
  }
  state.delimiter = varnex::DelimiterOf(state.window.combo1);
  state.recordCount = 0;
  state.counts = {};
  BuildFieldList(state);
}

Status WalkSingleFile(RunState& state) {
  return Walk<WalkKind::SingleFile>(state);
}
Status WalkByCount(RunState& state) {
  return Walk<WalkKind::ByCount>(state);
}
Status WalkByDate(RunState& state) {
  return Walk<WalkKind::ByDate>(state);
}

const std::uint8_t* ReadRecord(RunState& state, RecordWalk& walk, std::int64_t block, int r) {
  const std::int64_t position = RecordOffset(state.headerOffset, state.blockExtra, block, r) + 1;
  varnex::InputReader& input = state.inputFileNo;
  if (!input.Holds(position, kRecordSize))
    return nullptr;
  // A record inside the piece read ahead is used where it lies, the bytes a field reads past it
  // being there too; one across the piece's end is copied.
  static_assert(varnex::InputReader::kPeekReadPast >= kRecordReadPast);
  if (const std::uint8_t* bytes = input.Peek(position, kRecordSize))
    return bytes;
  return input.Read(position, walk.copy.data(), kRecordSize) ? walk.copy.data() : nullptr;
}

void ShowProgress(RunState& state, std::int64_t blocksDone) {
  if (state.progressStep < 1 || blocksDone % state.progressStep != 0)
    return;
  const std::int64_t percent = blocksDone / state.progressStep;
  if (percent <= 100)
    state.window.lblProgress = varnex::DecimalText(percent) + "%";
}

void ShowBlockLabel(RunState& state) {
  // Made in the label's own room: it changes after every block.
  std::string& label = state.window.lblrcd;
  label.assign("-< Tape Block Being Read :");
  char digits[24];
  label.append(digits, varnex::PutDecimal(digits, state.blockIndex + 1));
  state.ui.Repaint();
}

namespace {

// The last flush of the run's files: every file of the run and the folder's entries on the disk
// (the single file of a merge's input before its last stays open, its lines counted).
Status FlushRunFiles(RunState& state) {
  varnex::OutputFiles& files = state.outputFiles;
  if (KeepsSingleFileOpen(state))
    return files.KeepSingleOpenForNext();
  if (Status written = FlushDateFiles(state); !written.ok())
    return written;
  if (Status flushed = files.PutOnDisk(); !flushed.ok())
    return flushed;
  if (!files.folder().is_open() && !state.toStandardOutput) {
    // A new single file's name is on the disk too.
    if (const int error = varnex::port::SyncFolderOf(state.window.txtSingFile); error != 0)
      return Status::FromErrno(state.window.txtSingFile, error);
  }
  return Status::Ok();
}

}  // namespace

Status FinishRun(RunState& state) {
  if (Status flushed = FlushRunFiles(state); !flushed.ok())
    return flushed;
  // An input rewritten in place while it was read gave lines of two files.
  if (Status unchanged = state.inputFileNo.CheckUnchanged(); !unchanged.ok())
    return unchanged;
  // The run ends here as one outcome: a stop asked for up to this point (the last flush
  // included) interrupts it, one asked for after it waits for the next input.
  if (varnex::StopRequested())
    return Status::Failure(Status::Kind::Interrupted, state.inputPath);
  const auto elapsed = state.clock.Monotonic() - state.runStarted;
  const std::int64_t seconds =
      elapsed.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  const std::string summary =
      "Successfully Done.   Total " + varnex::DecimalText(state.recordCount) +
      "   Records have been Written in " + varnex::DecimalText(seconds) + " Secs";
  const std::string title = "Data Extraction Completed";
  if (state.outputFiles.folder().is_open()) {
    if (Status kept = KeepManifest(state, !state.merge.active || state.merge.last); !kept.ok())
      return kept;
    if (Status synced = state.outputFiles.folder().SyncFiles({}); !synced.ok())
      return synced;
  }
  state.runDecided = true;
  SetPointer(state, MousePointer::Default);
  state.window.lblProgress = "100%";
  Safely([&] {
    state.ui.Repaint();
    state.ui.ShowMessage(summary, title, MessageIcon::Information);
  });
  state.window.lblProgress.clear();
  return Status::Ok();
}

}  // namespace Modmain
