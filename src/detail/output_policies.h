// The output policies of a detail-billing run: the output directory and the location line, the
// single file, the numbered files of the No of Records mode and the date files of the Datewise
// mode. They decide which file a record goes to and open it through the run's OutputFiles
// (core/output_files.h), which keeps the files and their account; each opening writes the head of
// the run's form (WriteFileHead): the header block and column-name line in the fixed-width form,
// the header row in CSV.
//
// The output file written now is state.outputFileNo; at most one output file is open at a time.
// The Datewise mode keeps the lines of each date in a buffer of its date file (DateFiles) and
// opens a date file only to write its buffer. Every open closes the file before it and checks
// that close; an open, a close or the header lines that fail come back as a failure naming the
// output file, and the walk ends there. The files of the multi-file modes are made inside the run's
// claimed output folder, by name, never through a symbolic link, and listed in its manifest
// before they are made. An output file that would be the input file itself is never opened: that
// failure is of the kind OutputIsInput.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_state.h"
#include "core/status.h"
#include "detail/folder_claim.h"
#include "detail/output_layout.h"
#include "detail/walk_context.h"

namespace Modmain {

// The output directory's name: the folder of the file named in txtIPF (the current folder when
// it names none), then D-M-YY_FDTIL of the header date; absolute and lexically normalised, no
// symbolic link resolved. On Windows, where txtIPF starts with a drive letter (after "\\?\" too,
// the prefix of long paths), the folder is at the root of that drive instead
// ("C:\D-M-YY_FDTIL"); network paths (\\server\share\...) are kept as they are.
std::string OutputDirectoryName(const varnex::RunState& state);
// Step 1 of the directory rule: outputDir.
void BuildOutputDir(varnex::RunState& state);
// Step 2: creates outputDir when "Multi File " is selected now, and the folders above it that
// are missing when an output parent is given. A folder that is there already is no failure; the
// failure of a creation is handed back, for the claim of the folder (detail/folder_claim.h) to
// report when the folder is not there.
OutputDirCreation CreateOutputDir(varnex::RunState& state);
// Steps 3 and 4: the caption of lbldir, by the option buttons as they stand now.
void SetOutputLocationLine(varnex::RunState& state);

// Whether `path` names the input file itself (by file identity, not by spelling).
bool IsInputFile(const varnex::RunState& state, const std::string& path);

// Opens txtSingFile for output, with the head of the form. The file is locked against
// another conversion before it is emptied (a failure of the kind InUse when one holds it), and
// refused (InOutputFolder) when it lies in the output folder of a multi-file run. A later input
// of a merge goes on with the file the first one opened.
varnex::Status OpenSingleFile(varnex::RunState& state);
// Before each record of the No of Records mode: opens file1.txt at the first record, and the
// next numbered file at the first record read after recordCount reached a further multiple of
// recordsPerFile (which must be at least 1).
varnex::Status CheckSplitByCount(varnex::RunState& state);
// For a walk that takes the calls of a block at once: whether CheckSplitByCount opens a file at
// one of its checks before them, the last of which comes `linesBefore` record lines after the
// first (0: the next check alone); and the checks made, none of which opened a file.
bool SplitsWithin(const varnex::RunState& state, std::int64_t linesBefore);
void PassSplitChecks(varnex::RunState& state, std::int64_t linesBefore);
// The date file of `dateKey` becomes the one written now (SwitchDateFile's work after the date
// changed); and room for a line in the buffer of `file`, made by writing its buffer or another's
// to its file (PutDateLine's work when the buffer is full): `size` bytes of it.
void SwitchToDateOf(varnex::RunState& state, std::int32_t dateKey);
varnex::Status MakeRoomFor(varnex::RunState& state, std::size_t size, varnex::DateFile& file,
                           varnex::DateFile* victim, char*& at);

// Before each record line of the Datewise mode, for every call (selected or not): when the
// call's date key (its two day bytes, DateKeyOf) differs from the call before, the date file of
// the call's date becomes the one written now (DateFiles::current): the one of that key, else the
// one of that name (two keys of days that are no dates can make one name), else a new one, named
// by the record date of the key. No file is opened here: PutDateLine and FlushDateFiles write
// the files. appendMode tells whether the output has met the date file before (its lines go after
// those before them).
inline void SwitchDateFile(varnex::RunState& state, std::int32_t dateKey) {
  state.appendMode = false;
  if (dateKey != state.curDateKey)
    SwitchToDateOf(state, dateKey);
}
// The line of a selected call into the buffer of the date file written now. A buffer that has no
// room goes to its file first, or another one's does (DateFiles::RoomFor); an open, a write or a
// close that fails there comes back, naming the file. `record` is followed by kRecordReadPast
// readable bytes.
inline varnex::Status PutDateLine(varnex::RunState& state, const WalkContext& context,
                                  RecordScratch& scratch, const std::uint8_t* record) {
  varnex::DateFiles& dates = state.outputFiles.dates();
  varnex::DateFile& file = *dates.current();
  varnex::DateFile* victim;
  char* at = dates.RoomFor(file, RecordLineRoom(context), victim);
  if (at == nullptr) [[unlikely]] {
    if (varnex::Status made = MakeRoomFor(state, RecordLineRoom(context), file, victim, at);
        !made.ok())
      return made;
  }
  dates.Take(file, WriteRecordLine(context, scratch, record, at));
  return varnex::Status::Ok();
}
// Whole lines composed elsewhere (by the workers of a run), `lines` of them in `size` bytes, into
// the buffer of the date file written now, as PutDateLine puts one.
varnex::Status PutDateLines(varnex::RunState& state, const char* text, std::size_t size,
                            std::int64_t lines);
// At the end of a Datewise input, however it ends: the lines left in the buffers go to their
// files, and every date met has its file (the head alone for one whose calls the filters left
// out). Every file is written whatever fails; the first failure comes back, those of other files
// are kept as further failures (OutputFiles::furtherFailures).
varnex::Status FlushDateFiles(varnex::RunState& state);

}  // namespace Modmain
