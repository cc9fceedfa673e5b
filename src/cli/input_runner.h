// The inputs of a batch, converted one after another or up to N at once.
//
// One at a time, each input prints straight on the command's port, as it goes. Several at once,
// each runs on a run state and a port of its own whose lines are kept; they are printed whole, in
// input order, once the input and every input before it are done, so that the output is the
// output of one at a time. What a batch decides between inputs (the inputs given twice, the
// output folders and reports each takes, the inputs an earlier one may write) is decided in input
// order: an input takes its turn (InputTurns) before it looks at its output, and passes it on
// before it writes. On a terminal, standard error shows how many inputs are done out of all.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "core/outcome.h"

namespace varnex::cli {

// How one input of a batch ended, the output it wrote to (its folder, file or report), the
// record lines that reached it, and whether it started at all (a stop keeps the later ones
// from starting).
struct InputResult {
  Outcome outcome = Outcome::Stopped;
  std::string output;
  std::int64_t lines = 0;
  bool started = false;
};

// The order in which the inputs of a batch take their outputs.
class InputTurns {
 public:
  explicit InputTurns(std::size_t inputs) : done_(inputs, false) {}

  // Waits until every input before `input` has passed its turn.
  void Wait(std::size_t input);
  // `input` has taken its output, or takes none: the next input may take its own. Passing a
  // turn again does nothing.
  void Pass(std::size_t input);
  // Waits until every input before `input` is done.
  void WaitForEarlier(std::size_t input);
  void Done(std::size_t input);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t turn_ = 0;        // the input whose turn it is
  std::size_t doneBefore_ = 0;  // the inputs before it are all done
  std::vector<bool> done_;
};

// An input's turn, passed on when it goes.
class InputTurn {
 public:
  InputTurn(InputTurns& turns, std::size_t input) : turns_(turns), input_(input) {
    turns_.Wait(input_);
  }
  ~InputTurn() { turns_.Pass(input_); }
  InputTurn(const InputTurn&) = delete;
  InputTurn& operator=(const InputTurn&) = delete;

  // Waits until every input before this one is done (within the turn).
  void WaitForEarlier() { turns_.WaitForEarlier(input_); }

 private:
  InputTurns& turns_;
  std::size_t input_;
};

// Converts one input of the batch on `port`, taking its turn in `turns`.
using RunInput = std::function<InputResult(std::size_t input, CliPort& port, InputTurns& turns)>;

// Converts the inputs named `inputs`, up to `jobs` at once (at least 1), printing their lines,
// quiet when `port` is. Stops starting inputs once a stop is requested: the interrupted line of
// every input a stop cut short, or the line of the inputs a stop kept from starting. Hands back
// every input's result in input order; an input never started is Stopped with no output. An
// allocation that fails outside an input's run ends that input with the out-of-memory line,
// failed; a worker that cannot be started leaves its inputs to the others, or to the main thread.
std::vector<InputResult> RunInputs(const std::vector<std::string>& inputs, std::size_t jobs,
                                   CliPort& port, const RunInput& run);

// The last line of a run the user interrupted: "ERROR: interrupted; the output in OUTPUT is
// incomplete".
void PrintInterrupted(CliPort& port, const std::string& output);
// The last line of a batch whose later inputs a stop kept from starting, after `input` ended:
// "ERROR: interrupted after INPUT; the input after it is not converted" (or "the N inputs").
void PrintNotStarted(CliPort& port, const std::string& input, std::size_t after);

// Whether a stop kept an input of `results` from starting.
bool StopKeptInputsFromStarting(const std::vector<InputResult>& results);

// The steps after an input's run, which never change how it ended: an allocation that fails
// there costs a line, not the outcome the run's files and manifest already tell.
template <class Steps>
void AfterTheRun(Steps steps) {
  try {
    steps();
  } catch (const std::bad_alloc&) {
  }
}

// The inputs converted at once for --jobs N: N, or with 0 one for each processor the process
// may use (port::UsableCores).
std::size_t JobsFor(int requested);

}  // namespace varnex::cli
