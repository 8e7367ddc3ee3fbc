#include "host/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "host/paths.h"

namespace host {

BeneathWords Beneath;

namespace {

constexpr int kLinkLimit = 40;  // as the kernel's own limit on links followed in one name
constexpr int kRaceRetries = 8;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int OpenWithKernel(int folder, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(static_cast<unsigned>(flags | O_CLOEXEC));
  how.mode = (flags & O_CREAT) ? mode : 0;  // openat2 refuses a mode it would not use
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // EAGAIN: a rename meanwhile kept the kernel from proving that a ".." stays beneath.
    if (errno != EAGAIN || attempt == kRaceRetries) return -1;
  }
}

// The parts of a name with empty and "." parts dropped; a name ending in '/' or "." ends in a
// "." part, which stands for the folder reached.
std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    if (slash == std::string::npos) {
      if (parts.empty() || path.back() == '/' || part == ".") parts.emplace_back(".");
      break;
    }
    pos = slash + 1;
  }
  return parts;
}

bool ReadLinkText(int folder, const std::string& name, std::string& text) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The resolution of openat2 beneath the folder, a part at a time: the folders walked form a
// stack, ".." pops one but never the first, a symbolic link's text takes its part's place
// (absolute text is refused) and no part is opened through a link (O_NOFOLLOW), so a link
// put in place meanwhile fails the open.
int OpenByWalk(int folder, const std::string& path, int flags, mode_t mode) {
  if (!path.empty() && path[0] == '/') {
    errno = EXDEV;
    return -1;
  }
  std::vector<Descriptor> folders;
  folders.emplace_back(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (folders.back().get() < 0) return -1;
  std::deque<std::string> parts = PartsOf(path);
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const int top = folders.back().get();
    const bool last = parts.empty();
    if (part == ".") {
      if (last) return ::openat(top, ".", flags | O_CLOEXEC, mode);
      continue;
    }
    if (part == "..") {
      if (folders.size() == 1) {
        errno = EXDEV;
        return -1;
      }
      folders.pop_back();
      if (last) parts.emplace_back(".");
      continue;
    }
    struct stat st;
    if (::fstatat(top, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      if (last && (flags & O_CREAT) && (flags & O_EXCL)) {
        errno = EEXIST;
        return -1;
      }
      std::string text;
      if (++links > kLinkLimit) {
        errno = ELOOP;
        return -1;
      }
      if (!ReadLinkText(top, part, text)) return -1;
      if (text.empty() || text[0] == '/') {
        errno = EXDEV;
        return -1;
      }
      std::deque<std::string> more = PartsOf(text);
      if (!last && more.back() == ".") more.pop_back();
      parts.insert(parts.begin(), more.begin(), more.end());
      continue;
    }
    if (last) return ::openat(top, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    folders.emplace_back(::openat(top, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folders.back().get() < 0) return -1;
  }
  return ::openat(folders.back().get(), ".", flags | O_CLOEXEC, mode);
}

int OpenUnder(int folder, const std::string& path, int flags, mode_t mode) {
  if (!Beneath.walkParts) {
    const int fd = OpenWithKernel(folder, path, flags, mode);
    if (fd >= 0 || errno != ENOSYS) return fd;
    Beneath.walkParts = true;
  }
  return OpenByWalk(folder, path, flags, mode);
}

// 0 when the name leads to something beneath the folder, else the errno of the attempt.
int Presence(int folder, const std::string& path) {
  const Descriptor fd(OpenUnder(folder, path, O_PATH, 0));
  return fd.get() >= 0 ? 0 : errno;
}

// The entry of the folder (a name beneath) equal to part but for letter case.
bool FindCaseless(int root, const std::string& folder, const std::string& part, std::string& found) {
  return FindEntryIgnoringCase(OpenUnder(root, folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0), part, found);
}

// Each part missing as spelt becomes the entry of its folder that matches it without regard to
// letter case, when there is one.
std::string MatchCase(int folder, const std::string& path) {
  if (Presence(folder, path) == 0) return path;
  std::string done;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    std::string found;
    if (!part.empty() && part != "." && part != ".." && Presence(folder, done + part) == ENOENT &&
        FindCaseless(folder, done, part, found))
      part = found;
    done += part;
    if (slash == std::string::npos) break;
    done += '/';
    pos = slash + 1;
  }
  return done;
}

}  // namespace

int OpenBeneath(std::string_view name, int flags, mode_t mode) {
  std::string path;
  if (!SystemSpelling(name, path)) {
    errno = EILSEQ;
    return -1;
  }
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (path[0] == '/') {
    errno = EXDEV;
    return -1;
  }
  const Descriptor folder(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return -1;
  return OpenUnder(folder.get(), MatchCase(folder.get(), path), flags, mode);
}

}  // namespace host
