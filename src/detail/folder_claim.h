// The claim of a multi-file run on its output folder: the folder is opened and locked for the
// run, its manifest tells whose output it holds, and the run takes the folder only when it holds
// nothing but the output of an earlier run of the same input (which is removed first) or no
// output at all. Files of another input, or files named like output that no manifest claims, are
// never touched: the run is refused before anything is written. While the run writes, the
// manifest lists every file before it is made; at the end it holds the counts.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "core/run_state.h"
#include "core/status.h"

namespace Modmain {

// Whether `name` is named like an output file of a run: Det_*.txt or file<N>.txt (and the same
// names ending in .csv or .jsonl).
bool IsOutputName(const std::string& name);

// Opens and locks outputDir and takes it for the run, as above; `created` is the error of the
// step that made the folder, the reason when it is no folder now. Fails naming the folder (or
// the file at fault): InUse, FolderOfAnotherInput (the reason names that input),
// FolderOfAMerge (the reason names the merge's inputs), FolderOfUnknownRun, OutputIsInput, or a
// failure of the system.
varnex::Status ClaimOutputFolder(varnex::RunState& state, std::error_code created);

// A later input of a merge goes into the folder its first input claimed: the manifest lists it
// after the inputs before it.
varnex::Status ListMergedInput(varnex::RunState& state);

// The run's first manifest, with the options of the run that has started (after StartRun). A
// later input of a merge writes it again, listing that input.
varnex::Status StartManifest(varnex::RunState& state);

// Lists `name` in the manifest before the file is made, with the names the run will make next
// (`ahead`), so that the manifest is written again only now and then.
varnex::Status ListBeforeMaking(varnex::RunState& state, const std::string& name,
                                const std::vector<std::string>& ahead = {});

// The counts of the run so far: a merge counts every input that went in, those before this one
// and this one so far.
varnex::ManifestCounts CountsSoFar(const varnex::RunState& state);
// And their damaged stretches, each with the input it is in.
std::vector<varnex::ManifestDamage> DamageSoFar(const varnex::RunState& state);

// Writes the manifest with the counts of the run so far, completed or not.
varnex::Status KeepManifest(varnex::RunState& state, bool completed);

// Lets the folder go: its lock file goes, the folder is closed.
void ReleaseOutputFolder(varnex::RunState& state);

}  // namespace Modmain
