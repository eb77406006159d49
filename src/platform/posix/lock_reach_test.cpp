#include "platform/lock_reach.h"

#include <gtest/gtest.h>

#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

// The shared file systems themselves are tried by the end-to-end tests
// (tests/e2e/shared_*_test.sh); here, the answers that need no server.
TEST(LocksStayLocalTest, ALocalDirectoryAndOneThatCannotBeAskedSayNothing) {
  TempTree tree;
  EXPECT_FALSE(LocksStayLocal(tree.root()).has_value());
  EXPECT_FALSE(LocksStayLocal(tree.Path("no-such-directory")).has_value());
  EXPECT_FALSE(LocksStayLocal("").has_value());
}

}  // namespace
}  // namespace taviko
