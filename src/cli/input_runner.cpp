#include "cli/input_runner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <sstream>
#include <thread>

#include "cli/memory_reserve.h"
#include "core/stop_request.h"
#include "port/threads.h"

namespace varnex::cli {

void InputTurns::Wait(std::size_t input) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return turn_ >= input; });
}

void InputTurns::Pass(std::size_t input) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (turn_ <= input)
      turn_ = input + 1;
  }
  changed_.notify_all();
}

void InputTurns::WaitForEarlier(std::size_t input) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return doneBefore_ >= input; });
}

void InputTurns::Done(std::size_t input) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_[input] = true;
    while (doneBefore_ < done_.size() && done_[doneBefore_])
      ++doneBefore_;
  }
  changed_.notify_all();
}

void PrintInterrupted(CliPort& port, const std::string& output) {
  port.EndProgress();
  port.PrintLine("ERROR: interrupted; the output in " + output + " is incomplete");
}

void PrintNotStarted(CliPort& port, const std::string& input, std::size_t after) {
  port.EndProgress();
  port.PrintLine("ERROR: interrupted after " + input + "; " +
                 (after == 1 ? std::string("the input after it is")
                             : "the " + std::to_string(after) + " inputs after it are") +
                 " not converted");
}

bool StopKeptInputsFromStarting(const std::vector<InputResult>& results) {
  return StopRequested() && std::any_of(results.begin(), results.end(),
                                        [](const InputResult& r) { return !r.started; });
}

namespace {

// One input converted at once with others: its lines as its own port kept them, its result,
// and whether it ran out of memory where its port could not keep the line. Written before the
// input is Done in the turns, read after.
struct KeptInput {
  // Room for an input's lines made before it starts, so that they are kept even when memory
  // runs out during its run.
  KeptInput() {
    std::string room;
    room.reserve(kRoomForLines);
    lines.str(std::move(room));
  }
  static constexpr std::size_t kRoomForLines = 16 * 1024;

  std::ostringstream lines;
  InputResult result;
  bool outOfMemory = false;
};

// One input on `port`; an allocation that fails outside its run (which reports its own) ends
// it as out of memory.
InputResult RunGuarded(const RunInput& run, std::size_t input, CliPort& port, InputTurns& turns) {
  InputResult result;
  try {
    result = run(input, port, turns);
  } catch (const std::bad_alloc&) {
    port.PrintOutOfMemory();
    result = InputResult{};
    result.outcome = Outcome::Failed;
  }
  result.started = true;
  RenewMemoryReserve();  // for the next input, if memory came back
  return result;
}

// After the inputs of a batch: the last line of a stop that kept inputs from starting.
void SayWhatAStopKept(CliPort& port, const std::vector<std::string>& inputs,
                      const std::vector<InputResult>& results) {
  if (!StopKeptInputsFromStarting(results))
    return;
  std::size_t started = 0;
  while (started < results.size() && results[started].started)
    ++started;
  if (started > 0 && results[started - 1].outcome != Outcome::Interrupted)
    PrintNotStarted(port, inputs[started - 1], inputs.size() - started);
}

// The inputs one after another on the command's own port, stopping after the first that was
// interrupted or once a stop was requested.
std::vector<InputResult> RunOneAtATime(const std::vector<std::string>& inputs, CliPort& port,
                                       const RunInput& run) {
  std::vector<InputResult> results(inputs.size());
  InputTurns turns(inputs.size());
  for (std::size_t input = 0; input < inputs.size(); ++input) {
    if (input > 0 && StopRequested())
      break;
    results[input] = RunGuarded(run, input, port, turns);
    turns.Done(input);
    if (results[input].outcome == Outcome::Interrupted) {
      PrintInterrupted(port, results[input].output);
      break;
    }
  }
  SayWhatAStopKept(port, inputs, results);
  return results;
}

}  // namespace

std::vector<InputResult> RunInputs(const std::vector<std::string>& names, std::size_t jobs,
                                   CliPort& port, const RunInput& run) {
  const std::size_t inputs = names.size();
  if (jobs <= 1 || inputs <= 1)
    return RunOneAtATime(names, port, run);

  std::vector<std::unique_ptr<KeptInput>> kept;
  for (std::size_t input = 0; input < inputs; ++input)
    kept.push_back(std::make_unique<KeptInput>());
  InputTurns turns(inputs);
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    for (std::size_t input = next++; input < inputs; input = next++) {
      KeptInput& mine = *kept[input];
      if (!StopRequested()) {
        try {
          CliPort own(mine.lines, nullptr, port.clock());
          own.SetQuiet(port.quiet());
          own.NameInputs(port.namesInputs());
          mine.result = RunGuarded(run, input, own, turns);
        } catch (const std::bad_alloc&) {
          mine.result = InputResult{Outcome::Failed, "", 0, true};
          mine.outOfMemory = true;
        }
      }
      turns.Pass(input);  // an input that never started takes no turn
      turns.Done(input);
    }
  };
  std::vector<InputResult> results(inputs);
  std::vector<std::thread> workers;
  workers.reserve(std::min(jobs, inputs));
  GiveBackMemoryReserve();  // room for the failure of a thread the system cannot start
  for (std::size_t job = 0; job < std::min(jobs, inputs); ++job) {
    try {
      workers.emplace_back(work);
    } catch (const std::exception&) {
      break;  // no thread for it now: the workers started take its inputs
    }
  }
  RenewMemoryReserve();
  if (workers.empty())
    work();  // no worker at all: the inputs run here, one after another

  // Each input's lines once it and every input before it are done. Nothing may leave this loop
  // while the workers run: an allocation that fails here costs a line.
  for (std::size_t input = 0; input < inputs; ++input) {
    turns.WaitForEarlier(input + 1);  // this input and every one before it are done
    KeptInput& done = *kept[input];
    port.PrintKept(done.lines.view());
    if (done.outOfMemory)
      port.PrintOutOfMemory();
    results[input] = std::move(done.result);
    try {
      if (results[input].outcome == Outcome::Interrupted)
        PrintInterrupted(port, results[input].output);
      port.ShowInputsDone(input + 1, inputs);
    } catch (const std::bad_alloc&) {
    }
  }
  for (std::thread& worker : workers)
    worker.join();
  port.EndProgress();
  SayWhatAStopKept(port, names, results);
  return results;
}

std::size_t JobsFor(int requested) {
  if (requested > 0)
    return static_cast<std::size_t>(requested);
  return static_cast<std::size_t>(port::UsableCores());
}

}  // namespace varnex::cli
