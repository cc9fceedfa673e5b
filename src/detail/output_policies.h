// The output policies of a detail-billing run: the output directory and the location line, the
// single file, the numbered files of the No of Records mode and the date files of the Datewise
// mode. They decide which file a record goes to and open it through the run's OutputFiles
// (core/output_files.h), which keeps the files and their account; each opening writes the head of
// the run's form (WriteFileHead): the header block and column-name line in the fixed-width form,
// the header row in CSV.
//
// The output file written now is state.outputFileNo. The Datewise mode keeps up to
// DateFiles::kMostOpen date files open; otherwise at most one output file is open at a time.
// Every open closes the file before it (or the least recently used date file) and checks that
// close; an open, a close or the header lines that fail come back as a failure naming the output
// file, and the walk ends there. The files of the multi-file modes are made inside the run's
// claimed output folder, by name, never through a symbolic link, and listed in its manifest
// before they are made. An output file that would be the input file itself is never opened: that
// failure is of the kind OutputIsInput.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_state.h"
#include "core/status.h"
#include "detail/folder_claim.h"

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
// Before each record line of the Datewise mode, for every call (selected or not): when the
// call's date key (its two day bytes, DateKeyOf) differs from the record before, the
// open date file is kept open and that of the record's date becomes the output file: one kept
// open is written on (by key, or by name where two keys of days that are no dates make one
// name), else it is opened (its name from the record date of the key), the least recently used date
// file being closed first when DateFiles::MostOpen() are open. A date file this run has opened and
// closed is reopened for append without a second head, so a date that comes back after other dates
// loses none of its lines; one first met is opened for output. appendMode tells whether the
// record's date file is one this run had opened before.
varnex::Status SwitchDateFile(varnex::RunState& state, std::int32_t dateKey);

}  // namespace Modmain
