#include "cli/input_runner.h"

#include <atomic>
#include <memory>
#include <new>
#include <sstream>
#include <thread>

#include "core/stop_request.h"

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

namespace {

// One input converted at once with others: its lines as its own port kept them, its result,
// and whether it started. Written before the input is Done in the turns, read after.
struct KeptInput {
  std::ostringstream lines;
  InputResult result;
  bool started = false;
};

// The inputs one after another on the command's own port, stopping after the first that was
// interrupted or during which a stop was requested.
std::vector<InputResult> RunOneAtATime(std::size_t inputs, CliPort& port, const RunInput& run) {
  std::vector<InputResult> results(inputs);
  InputTurns turns(inputs);
  for (std::size_t input = 0; input < inputs; ++input) {
    results[input] = run(input, port, turns);
    turns.Done(input);
    if (results[input].outcome == Outcome::Interrupted || StopRequested()) {
      PrintInterrupted(port, results[input].output);
      break;
    }
  }
  return results;
}

}  // namespace

std::vector<InputResult> RunInputs(std::size_t inputs, std::size_t jobs, CliPort& port,
                                   const RunInput& run) {
  if (jobs <= 1 || inputs <= 1)
    return RunOneAtATime(inputs, port, run);

  std::vector<std::unique_ptr<KeptInput>> kept;
  for (std::size_t input = 0; input < inputs; ++input)
    kept.push_back(std::make_unique<KeptInput>());
  InputTurns turns(inputs);
  std::atomic<std::size_t> next{0};

  const auto work = [&] {
    for (std::size_t input = next++; input < inputs; input = next++) {
      KeptInput& mine = *kept[input];
      if (!StopRequested()) {
        mine.started = true;
        CliPort own(mine.lines, nullptr, port.clock());
        own.SetQuiet(port.quiet());
        own.NameInputs(port.namesInputs());
        try {
          mine.result = run(input, own, turns);
        } catch (const std::bad_alloc&) {
          mine.lines << kOutOfMemoryLine;
          mine.result = {Outcome::Failed, ""};
        }
      }
      turns.Pass(input);  // an input that never started takes no turn
      turns.Done(input);
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t job = 0; job < std::min(jobs, inputs); ++job)
    workers.emplace_back(work);

  // Each input's lines once it and every input before it are done.
  std::vector<InputResult> results(inputs);
  bool interrupted = false;
  std::size_t started = 0;  // the inputs up to the last one started
  for (std::size_t input = 0; input < inputs; ++input) {
    turns.WaitForEarlier(input + 1);  // this input and every one before it are done
    const KeptInput& done = *kept[input];
    port.PrintKept(done.lines.str());
    results[input] = done.result;
    if (done.started)
      started = input + 1;
    if (done.result.outcome == Outcome::Interrupted) {
      PrintInterrupted(port, done.result.output);
      interrupted = true;
    }
    port.ShowInputsDone(input + 1, inputs);
  }
  for (std::thread& worker : workers)
    worker.join();
  port.EndProgress();
  // A stop asked for between the inputs' records: the last one started says so.
  if (StopRequested() && !interrupted && started > 0)
    PrintInterrupted(port, results[started - 1].output);
  return results;
}

std::size_t JobsFor(int requested) {
  if (requested > 0)
    return static_cast<std::size_t>(requested);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace varnex::cli
