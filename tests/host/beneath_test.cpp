// Names opened beneath the work folder: inside it they open as the users write them; an
// absolute name, "..", or a symbolic link leaving it is refused before anything is opened or
// created, by the kernel's resolution and by the walk part by part alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/beneath.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(int fd) {
  std::string text;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// <top>/work is the current folder; <top>/outside holds secret.txt.
class Beneath : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vxo-beneath-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    top_ = pattern;
    old_ = fs::current_path();
    fs::create_directories(top_ + "/work/Sub");
    fs::create_directories(top_ + "/outside");
    std::ofstream(top_ + "/outside/secret.txt") << "secret";
    std::ofstream(top_ + "/work/Sub/Inner.txt") << "inner";
    fs::current_path(top_ + "/work");
    fs::create_directory_symlink("Sub", "in");                   // inside
    fs::create_symlink("Sub/Inner.txt", "inner-link");           // inside
    fs::create_directory_symlink("../outside", "out");           // leaves
    fs::create_directory_symlink(top_ + "/work/Sub", "abs");     // absolute, though inside
    fs::create_directory_symlink("../work/Sub", "round");        // leaves and comes back
    fs::create_symlink("../outside/made.txt", "dangling");       // leaves, to nothing yet
    fs::create_symlink("loop", "loop");
    host::Beneath.walkParts = GetParam();
  }
  void TearDown() override {
    host::Beneath.walkParts = false;
    fs::current_path(old_);
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }
  std::vector<std::string> Outside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(top_ + "/outside")) names.push_back(e.path().filename());
    return names;
  }
  std::string top_;
  fs::path old_;
};

TEST_P(Beneath, NamesInsideOpenAsWritten) {
  for (const char* name : {"Sub/Inner.txt", "sub\\INNER.TXT", "C:SUB\\inner.txt", "in/Inner.txt", "IN/inner.txt",
                           "inner-link", "./Sub/../Sub/Inner.txt", "in/../Sub/Inner.txt", "Sub//Inner.txt"}) {
    const int fd = host::OpenBeneath(name, O_RDONLY, 0);
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    EXPECT_EQ(Contents(fd), "inner") << name;
    ::close(fd);
  }
  // A new file lands in the folder spelt either way; an existing one keeps its spelling.
  int fd = host::OpenBeneath("SUB\\New.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);
  EXPECT_TRUE(fs::is_regular_file("Sub/New.txt"));
  fd = host::OpenBeneath("sub/inner.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);
  EXPECT_EQ(fs::file_size("Sub/Inner.txt"), 0u);
  EXPECT_FALSE(fs::exists("Sub/inner.TXT"));
  // Missing stays missing; a loop of links is an error.
  EXPECT_EQ(host::OpenBeneath("Sub/none.txt", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(host::OpenBeneath("loop", O_RDONLY, 0), -1);
}

TEST_P(Beneath, NamesLeavingTheFolderAreRefusedBeforeAnythingIsOpened) {
  const std::string secret = top_ + "/outside/secret.txt";
  const std::vector<std::string> names = {
      secret, "../outside/secret.txt", "..\\outside\\secret.txt", "C:..\\outside\\secret.txt",
      "Sub/../../outside/secret.txt", "out/secret.txt", "OUT/secret.txt", "abs/Inner.txt", "round/Inner.txt",
      "dangling", "in/../../outside/secret.txt", "..", top_ + "/outside/new.txt", "../outside/new.txt",
      "out/new.txt", "../work-new.txt"};
  for (const std::string& name : names) {
    for (int flags : {O_RDONLY, O_RDWR | O_CREAT | O_TRUNC, O_WRONLY | O_CREAT | O_EXCL}) {
      errno = 0;
      EXPECT_EQ(host::OpenBeneath(name, flags, 0644), -1) << name << " flags " << flags;
      // Exclusive creation stops at the link itself, which exists.
      const int expected = name == "dangling" && (flags & O_EXCL) ? EEXIST : EXDEV;
      EXPECT_EQ(errno, expected) << name << " flags " << flags;
    }
  }
  // A file of the system is named only to be read: a faulty build must not harm it.
  EXPECT_EQ(host::OpenBeneath("/etc/passwd", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, EXDEV);
  EXPECT_EQ(Outside(), std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(fs::file_size(secret), 6u);
  EXPECT_FALSE(fs::exists(top_ + "/work-new.txt"));
}

INSTANTIATE_TEST_SUITE_P(KernelAndWalk, Beneath, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Walk" : "Kernel"; });

}  // namespace
