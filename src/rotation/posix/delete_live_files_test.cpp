/*
 * Runs the deletion on real files in a temporary tree, seen through a DOS view as drive C. It
 * checks what a pattern leaves behind when one of its matches cannot be deleted, first with errors
 * ignored and then with the first error stopping the run.
 */
#include "rotation/delete_live_files.h"

#include <gtest/gtest.h>

#include "base/error_regime.h"
#include "base/run_error.h"
#include "platform/file_system.h"
#include "platform/posix/dos_view.h"
#include "testing/kind_of.h"
#include "testing/posix/temp_tree.h"

namespace taviko {
namespace {

std::unique_ptr<FileSystem> HostOver(const TempTree& tree) {
  return OpenHostFileSystem(DosView::FromSetting("C=" + tree.root(), tree.root()));
}

TEST(DeleteLiveFilesOnHostTest, DeletionByAPatternStopsAtTheFirstFileThatStays) {
  TempTree tree;
  tree.File("s/a.txt");
  // Mode 0444 makes this the read-only match in the middle, between one file that goes and one
  // that must stay.
  tree.File("s/b.txt", "x", 0444);
  tree.File("s/c.txt");
  tree.File("s/x.dat");
  std::unique_ptr<FileSystem> files = HostOver(tree);
  RunConfig config;
  // With the extension added the name is the pattern "C:\S\*.TXT", which selects the three text
  // files.
  config.base_path = "C:\\S\\*";
  for (RotationSlot& slot : config.slots) slot.extension = "N/A";
  config.slots[0].extension = "TXT";
  config.slots[1].extension = "DAT";
  StepRunner steps;
  steps.Set(ErrorRegime::kIgnoreAndContinue);
  DeleteLiveFiles(config, *files, steps);
  EXPECT_FALSE(tree.Exists("s/a.txt"));
  EXPECT_TRUE(tree.Exists("s/b.txt"));
  EXPECT_TRUE(tree.Exists("s/c.txt"));   // after the refused one: left alone
  EXPECT_FALSE(tree.Exists("s/x.dat"));  // the next slot still deletes

  config.slots[1].extension = "N/A";
  steps.Set(ErrorRegime::kReportAndStop);
  // a.txt is gone by now, so b.txt is the first match and its refusal comes out as the error.
  EXPECT_EQ(KindOf([&] { DeleteLiveFiles(config, *files, steps); }),
            ErrorKind::kPathFileAccessError);
}

}  // namespace
}  // namespace taviko
