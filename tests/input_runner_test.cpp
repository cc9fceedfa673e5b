// The inputs of a batch one after another or several at once: the lines of each printed whole
// and in input order whatever order they end in, the turns taken in input order, and a stop that
// keeps the later inputs from starting.
#include "cli/input_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/stop_request.h"
#include "support/recording_port.h"

namespace {

using varnex::Outcome;
using varnex::cli::CliPort;
using varnex::cli::InputResult;
using varnex::cli::InputTurn;
using varnex::cli::InputTurns;

class InputRunnerTest : public ::testing::Test {
 protected:
  void TearDown() override { varnex::RequestStop(0); }

  // Runs the inputs, each printing two lines of its own and taking its turn in between; the
  // earlier inputs take longer, so that with several at once the later ones end first.
  std::vector<InputResult> Run(std::size_t jobs) {
    port.NameInputs(true);
    return varnex::cli::RunInputs(
        inputs, jobs, port, [&](std::size_t input, CliPort& own, InputTurns& turns) {
          own.StartInput(inputs[input]);
          own.PrintLine("first line of " + inputs[input]);
          {
            InputTurn turn(turns, input);
            const std::lock_guard<std::mutex> lock(mutex);
            turnOrder.push_back(input);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(30 * (inputs.size() - input)));
          own.PrintLine("last line of " + inputs[input]);
          if (input == stopAfter)
            varnex::RequestStop(SIGINT);
          own.EndInput(Outcome::Completed);
          return InputResult{Outcome::Completed, "out" + inputs[input], 1, true};
        });
  }
  std::string Expected(std::size_t count) const {
    std::string lines;
    for (std::size_t input = 0; input < count; ++input) {
      lines += "==> " + inputs[input] + " <==\nfirst line of " + inputs[input] + "\nlast line of " +
               inputs[input] + "\n";
    }
    return lines;
  }

  std::vector<std::string> inputs = {"a.dat", "b.dat", "c.dat", "d.dat"};
  std::size_t stopAfter = inputs.size();
  std::ostringstream out;
  varnex::testing::FixedClock clock;
  CliPort port{out, nullptr, clock};
  std::mutex mutex;
  std::vector<std::size_t> turnOrder;
};

TEST_F(InputRunnerTest, SeveralAtOncePrintAsOneAtATimeWould) {
  for (const std::size_t jobs : {1, 3, 8}) {
    out.str("");
    turnOrder.clear();
    const std::vector<InputResult> results = Run(jobs);
    EXPECT_EQ(out.str(), Expected(inputs.size())) << jobs;
    EXPECT_EQ(turnOrder, (std::vector<std::size_t>{0, 1, 2, 3})) << jobs;
    ASSERT_EQ(results.size(), inputs.size());
    for (std::size_t input = 0; input < inputs.size(); ++input) {
      EXPECT_TRUE(results[input].started);
      EXPECT_EQ(results[input].output, "out" + inputs[input]);
    }
  }
}

// A stop during the second input, one at a time: it ends as it is reported, the later inputs
// never start, and the last line says so.
TEST_F(InputRunnerTest, AStopKeepsTheLaterInputsFromStarting) {
  stopAfter = 1;
  const std::vector<InputResult> results = Run(1);
  EXPECT_EQ(out.str(), Expected(2) +
                           "ERROR: interrupted after b.dat; the 2 inputs after it are "
                           "not converted\n");
  EXPECT_TRUE(results[1].started);
  EXPECT_FALSE(results[2].started);
  EXPECT_FALSE(results[3].started);
  EXPECT_TRUE(varnex::cli::StopKeptInputsFromStarting(results));
}

}  // namespace
