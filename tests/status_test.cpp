// Status, the outcome of a step that can fail: an ok status is of its own kind and names
// nothing; a failure keeps its kind, file, reason and step, and the refusals say what they refuse.
#include "core/status.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "port/file.h"

namespace {

using varnex::Status;

TEST(Status, OkIsOfItsOwnKindAndNamesNothing) {
  const Status ok = Status::Ok();
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.kind(), Status::Kind::Ok);
  EXPECT_EQ(ok.path(), "");
  EXPECT_EQ(ok.reason(), "");
  // A failure of the system is of another kind than ok.
  EXPECT_EQ(Status::Failure("out.txt", "disk full").kind(), Status::Kind::System);
}

TEST(Status, FailureKeepsWhatFailedAndWhy) {
  const Status failure = Status::FromErrno("in.dat", ENOENT, Status::Step::Read);
  EXPECT_FALSE(failure.ok());
  EXPECT_EQ(failure.kind(), Status::Kind::System);
  EXPECT_EQ(failure.path(), "in.dat");
  EXPECT_EQ(failure.reason(), varnex::port::ErrorText(ENOENT));
  EXPECT_EQ(failure.step(), Status::Step::Read);
  const Status copy = failure;  // copies share what failed
  EXPECT_EQ(copy.path(), "in.dat");
  EXPECT_EQ(Status::OutOfMemory().kind(), Status::Kind::OutOfMemory);
}

TEST(Status, MessagesOfTheFailuresThatSayItAll) {
  using Kind = Status::Kind;
  EXPECT_EQ(varnex::OutputRefusalText(Kind::OutputIsInput, "a.dat"),
            "a.dat is the input file; choose another output file");
  EXPECT_EQ(varnex::OutputRefusalText(Kind::OutputIsSwitchFile, "b.dat"),
            "b.dat is a switch file; choose another output file");
  EXPECT_EQ(varnex::OutputRefusalText(Kind::InUse, "c.txt"),
            "c.txt is in use by another conversion");
  for (const Kind kind : {Kind::Ok, Kind::System, Kind::Interrupted})
    EXPECT_EQ(varnex::OutputRefusalText(kind, "d.txt"), "");
  EXPECT_EQ(varnex::SystemFailureText(Status::Failure("e.txt", "No space left on device")),
            "e.txt could not be written: No space left on device");
  EXPECT_EQ(
      varnex::SystemFailureText(Status::Failure("f.dat", "Input/output error", Status::Step::Read)),
      "f.dat could not be read: Input/output error");
  EXPECT_EQ(varnex::RefusalText(Status::OutOfMemory()), varnex::kOutOfMemoryText);
}

}  // namespace
