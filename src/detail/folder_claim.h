// The claim of a multi-file run on its output folder: the folder is opened and locked for the
// run, its manifest tells whose output it holds, and the run takes the folder only when it holds
// nothing but the output of an earlier run of the same input (by the rule of core/paths.h) or no
// output at all. Files of another input, files named like output that no manifest claims, a
// folder others may change, and a folder where a name the run removes or replaces is one of its
// inputs are never touched: every check comes before anything changes, and a refused run leaves
// the folder as it was. The earlier run's files are then moved aside, and removed once the run's
// own manifest replaced the earlier one (the run has its files), or moved back when the run
// could not start. While the run writes, the manifest lists every file before it is made; at
// the end it holds the counts, and says "completed" only of files that are there.
#pragma once

#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/status.h"

namespace Modmain {

// How the step that made outputDir went (detail/output_policies.h, CreateOutputDir): the failure
// of a creation that failed, naming outputDir with the system's reason (taken when it failed),
// and whether this run made the folder.
struct OutputDirCreation {
  varnex::Status failure = varnex::Status::Ok();
  bool made = false;
};

// Opens and locks outputDir and takes it for the run, as above; `creation` is how the step that
// made the folder went: its failure is reported when it is no folder now, and a folder it did
// not make is checked for others who may change it. Fails naming the folder (or the file at
// fault): InUse, FolderOfAnotherInput (the reason names that input), FolderOfAMerge (the reason
// names the merge's inputs), FolderOfUnknownRun, FolderOthersMayChange, OutputIsInput, or a
// failure of the system.
varnex::Status ClaimOutputFolder(varnex::RunState& state, const OutputDirCreation& creation);

// A later input of a merge goes into the folder its first input claimed: the manifest lists it
// after the inputs before it.
varnex::Status ListMergedInput(varnex::RunState& state);

// The run's first manifest, with the options of the run that has started (after StartRun). A
// later input of a merge writes it again, listing that input.
varnex::Status StartManifest(varnex::RunState& state);

// The counts of the run so far: a merge counts every input that went in, those before this one
// and this one so far.
varnex::ManifestCounts CountsSoFar(const varnex::RunState& state);
// And their damaged stretches, each with the input it is in.
std::vector<varnex::ManifestDamage> DamageSoFar(const varnex::RunState& state);

// Writes the manifest with the counts of the run so far, completed or not.
varnex::Status KeepManifest(varnex::RunState& state, bool completed);

// Lets the folder go: the earlier files moved aside are removed when the run's manifest
// replaced the earlier one, else moved back; its lock file goes, the folder is closed.
void ReleaseOutputFolder(varnex::RunState& state);

}  // namespace Modmain
