/*
 * Checks the mount table rules on literal lines and numbers, so no mount, server or special right
 * is needed. The lines go through ParseMountInfoLine first and the resulting entry through
 * LocalLocksOfMount, which means that a parsing mistake can also show up as a wrong lock answer.
 * The option matching and the choice by magic number are tested directly as well.
 */
#include "platform/posix/mount_table.h"

#include <gtest/gtest.h>

namespace taviko {
namespace {

TEST(MountTableTest, ParsesTheFieldsOfAMountInfoLine) {
  // The doubled backslash puts a literal \040 into the line, as the kernel writes a blank. Two
  // optional fields move the "-" from index 6 to 8, and the line end must not stick to the last
  // option.
  std::optional<MountInfoEntry> entry = ParseMountInfoLine(
      "36 35 98:0 /mnt1 /srv/my\\040bbs rw,noatime master:1 shared:7 - ext3 /dev/root "
      "rw,errors=continue\n");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->device, "98:0");
  EXPECT_EQ(entry->mount_point, "/srv/my bbs");
  EXPECT_EQ(entry->type, "ext3");
  EXPECT_EQ(entry->source, "/dev/root");
  EXPECT_EQ(entry->options, "rw,noatime,rw,errors=continue");

  // No optional fields, no file system options.
  entry = ParseMountInfoLine("50 32 0:44 / /tmp/m1 rw - fuse.sshfs root@host:/srv");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->type, "fuse.sshfs");
  EXPECT_EQ(entry->source, "root@host:/srv");
  EXPECT_EQ(entry->options, "rw");

  // In turn: no fields at all; six fields with nothing after them; a type without the "-" before
  // it; a type without a source.
  for (const char* broken : {"", "36 35 98:0 / /mnt rw", "36 35 98:0 / /mnt rw master:1 ext3",
                             "36 35 98:0 / /mnt rw - ext3"})
    EXPECT_FALSE(ParseMountInfoLine(broken).has_value()) << broken;
}

TEST(MountTableTest, TellsTheMountsWhoseLocksStayOnThisMachine) {
  struct Case {
    const char* line;
    const char* stays_local;  // nullptr: the locks reach other machines
  };
  // Several lines differ from a neighbour in just what decides: nolock against nolockd,
  // local_lock=none against flock, cifs with and without nobrl. The bindfs line reaches nullopt
  // through its source, which begins with "/", while the rclone source "remote:bbs" does not.
  const Case cases[] = {
      {"22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw", nullptr},
      {"50 32 0:44 / /bbs rw,nosuid,nodev - fuse.sshfs bbs@files:/srv/bbs rw,user_id=0", "sshfs"},
      {"51 32 0:45 / /bbs rw,nosuid,nodev - fuse.smbnetfs smbnetfs rw,user_id=0", "smbnetfs"},
      {"52 32 0:46 / /bbs rw,relatime - fuse.glusterfs files:bbs rw,default_permissions", nullptr},
      {"53 32 0:47 / /bbs rw - fuse.ceph-fuse ceph-fuse rw", nullptr},
      {"54 32 0:48 / /bbs rw - fuse.rclone remote:bbs rw", "a FUSE file system (fuse.rclone)"},
      {"55 32 0:49 / /bbs rw - fuse.bindfs /srv/bbs rw", nullptr},
      {"56 32 8:17 / /media/usb rw - fuseblk /dev/sdb1 rw", nullptr},
      {"60 32 0:50 / /bbs rw - nfs files:/srv rw,vers=3,hard,nolock,proto=tcp",
       "NFS mounted nolock"},
      {"61 32 0:51 / /bbs rw - nfs4 files:/srv rw,vers=4.2,local_lock=none", nullptr},
      {"62 32 0:52 / /bbs rw - nfs4 files:/srv rw,vers=4.2,local_lock=flock", "NFS mounted nolock"},
      {"63 32 0:53 / /bbs rw - nfs files:/srv rw,vers=3,local_lock=all", "NFS mounted nolock"},
      {"64 32 0:54 / /bbs rw - nfs files:/srv rw,vers=3,nolockd", nullptr},
      {"70 32 0:55 / /bbs rw - cifs //files/bbs rw,vers=3.1.1,cache=strict", nullptr},
      {"71 32 0:56 / /bbs rw - cifs //files/bbs rw,vers=3.1.1,nobrl", "SMB mounted nobrl"},
      {"72 32 253:3 / /bbs rw - gfs2 /dev/vg/bbs rw,localflocks", "gfs2 mounted localflocks"},
      {"73 32 253:4 / /bbs rw - ocfs2 /dev/vg/bbs rw,heartbeat=local", nullptr},
      {"74 32 0:57 / /bbs rw - vboxsf bbs rw", "vboxsf"},
  };
  for (const Case& c : cases) {
    std::optional<MountInfoEntry> entry = ParseMountInfoLine(c.line);
    // Stops the whole test at a line that does not parse, because the entry is dereferenced next.
    ASSERT_TRUE(entry.has_value()) << c.line;
    std::optional<std::string> local = LocalLocksOfMount(*entry);
    // The null case has to be split off first: comparing a std::string with a null pointer is
    // undefined.
    if (c.stays_local == nullptr) {
      EXPECT_FALSE(local.has_value()) << c.line << ": " << local.value_or("");
    } else {
      EXPECT_EQ(local.value_or("(reaches)"), c.stays_local) << c.line;
    }
  }
}

TEST(MountTableTest, FallsBackOnTheFileSystemMagic) {
  EXPECT_EQ(LocalLocksOfMagic(0x65735546).value_or(""), "a FUSE file system");
  EXPECT_EQ(LocalLocksOfMagic(0x517B).value_or(""), "smbfs");
  EXPECT_FALSE(LocalLocksOfMagic(0xEF53).has_value());      // ext4
  EXPECT_FALSE(LocalLocksOfMagic(0x6969).has_value());      // NFS: its options decide
  EXPECT_FALSE(LocalLocksOfMagic(0xFF534D42).has_value());  // the kernel's SMB client
}

TEST(MountTableTest, FindsWholeOptionsOnly) {
  EXPECT_TRUE(HasMountOption("rw,nolock", "nolock"));
  EXPECT_TRUE(HasMountOption("nolock", "nolock"));
  EXPECT_FALSE(HasMountOption("rw,nolockd", "nolock"));
  // Empty options are compared once, as one empty word, which differs from "nolock".
  EXPECT_FALSE(HasMountOption("", "nolock"));
  EXPECT_TRUE(HasMountOption("a,local_lock=all,b", "local_lock=all"));
}

}  // namespace
}  // namespace taviko
