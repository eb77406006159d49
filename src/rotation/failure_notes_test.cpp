/*
 * Checks which text is chosen for a raised error, with and without a host cause.
 */
#include "rotation/failure_notes.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(PlainReasonTest, TheHostsCauseComesBeforeTheKind) {
  EXPECT_EQ(PlainReason(RunError(ErrorKind::kDeviceUnavailable, "current directory")),
            "no such drive, or its current directory cannot be had");
  EXPECT_EQ(PlainReason(RunError(ErrorKind::kDeviceUnavailable, "current directory",
                                 HostCause::kNotConnected)),
            HostCauseText(HostCause::kNotConnected));
  // The text is written out here instead of being asked of HostCauseText, so a change to that
  // wording shows up.
  EXPECT_EQ(PlainReason(RunError(ErrorKind::kFileNotFound, "delete", HostCause::kBusy)),
            "the file is in use (the file server refuses while it is open)");
}

}  // namespace
}  // namespace taviko
