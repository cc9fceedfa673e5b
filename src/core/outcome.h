// Outcome: how a command of the core ended, as the front ends read it. The window shows only
// the messages a command gave; varnex-cli and its batches take their exit status and totals from
// this value, never from the text or title of a message.
#pragma once

namespace varnex {

enum class Outcome {
  // The command ran to its end: the summary of an extraction, the "DONE" of a TAXIL report.
  Completed,
  // It ran to its end, then warned that the input may be incomplete.
  Warned,
  // It stopped on a message before its run wrote anything: a missing name, a wrong file, a
  // refused output.
  Stopped,
  // Its run failed: an input that could not be read, an output that could not be written.
  Failed,
  // The user stopped it (varnex-cli: an interrupt signal); its output is incomplete.
  Interrupted,
};

// Whether the command ran to its end, with or without a warning.
inline bool RanToItsEnd(Outcome outcome) {
  return outcome == Outcome::Completed || outcome == Outcome::Warned;
}

}  // namespace varnex
