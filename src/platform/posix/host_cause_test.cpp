/*
 * Runs a table of errno values through CauseOfErrno and checks both the cause given and whether
 * that cause has a text.
 */
#include "platform/posix/host_cause.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(HostCauseTest, NamesTheErrorsOfFileServersAndDisks) {
  struct Case {
    int error;
    HostCause cause;
  };
  const Case cases[] = {
      {ENOTCONN, HostCause::kNotConnected},
      {ECONNRESET, HostCause::kNotConnected},
      {EHOSTUNREACH, HostCause::kNotConnected},
      {EIO, HostCause::kIoError},
      {ESTALE, HostCause::kStale},
      {EBUSY, HostCause::kBusy},
      {ENOENT, HostCause::kNone},
      {EACCES, HostCause::kNone},
      {0, HostCause::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CauseOfErrno(c.error), c.cause) << c.error;
    // Fails both ways: a cause such as kStale must have a text, and kNone, as for ENOENT, must
    // have none.
    EXPECT_EQ(HostCauseText(c.cause).empty(), c.cause == HostCause::kNone) << c.error;
  }
}

}  // namespace
}  // namespace taviko
