#include "host/file_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A file cut short while it is mapped: the bytes it kept read as before, those past its new
// end read as zero instead of ending the process, and the view says it was damaged.
TEST(FileView, AFileCutShortUnderTheViewReadsZerosAndSaysSo) {
  char path[] = "/tmp/vxo-file-view-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::vector<uint8_t> bytes(256 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

  host::FileView view;
  ASSERT_TRUE(view.Map(fd, bytes.size()));
  EXPECT_EQ(view.data()[100000], bytes[100000]);
  EXPECT_FALSE(view.Damaged());
  host::FileView second;
  EXPECT_FALSE(second.Map(fd, bytes.size()));  // one view at a time

  ASSERT_EQ(ftruncate(fd, 4096), 0);
  EXPECT_EQ(view.data()[100], bytes[100]);
  EXPECT_EQ(view.data()[200000], 0);
  EXPECT_EQ(view.data()[bytes.size() - 1], 0);
  EXPECT_TRUE(view.Damaged());

  view.Unmap();
  EXPECT_FALSE(view.Mapped());
  EXPECT_TRUE(second.Map(fd, 4096));
  EXPECT_FALSE(second.Damaged());
  second.Unmap();
  close(fd);
  unlink(path);
}

}  // namespace
