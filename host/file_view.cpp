#include "host/file_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

// The open view, as the SIGBUS handler sees it.
struct ViewGuardWords {
  std::atomic<uint8_t*> start{nullptr};
  std::atomic<size_t> length{0};
  volatile sig_atomic_t damaged = 0;
  struct sigaction previous = {};
};
ViewGuardWords Guard;

// A page of the view past the file's end: the rest of the view becomes zero pages and the
// read goes on. A fault elsewhere goes back to the handler that was there before, which then
// meets the same fault.
void OnBusError(int, siginfo_t* info, void*) {
  uint8_t* start = Guard.start.load();
  const size_t length = Guard.length.load();
  auto* at = static_cast<uint8_t*>(info->si_addr);
  if (start && at >= start && at < start + length) {
    const uintptr_t pageMask = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1;
    auto* page = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(at) & ~pageMask);
    if (mmap(page, static_cast<size_t>(start + length - page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      Guard.damaged = 1;
      return;
    }
  }
  sigaction(SIGBUS, &Guard.previous, nullptr);
}

}  // namespace

bool FileView::Map(intptr_t handle, uint64_t size) {
  Unmap();
  if (size == 0 || size > SIZE_MAX || Guard.start.load()) return false;
  void* at = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, static_cast<int>(handle), 0);
  if (at == MAP_FAILED) return false;
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  Guard.damaged = 0;
  Guard.length = static_cast<size_t>(size);
  Guard.start = static_cast<uint8_t*>(at);
  if (sigaction(SIGBUS, &action, &Guard.previous) != 0) {
    Guard.start = nullptr;
    munmap(at, static_cast<size_t>(size));
    return false;
  }
  data_ = static_cast<const uint8_t*>(at);
  size_ = size;
  return true;
}

void FileView::Unmap() {
  if (!data_) return;
  sigaction(SIGBUS, &Guard.previous, nullptr);
  Guard.start = nullptr;
  Guard.length = 0;
  munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
  data_ = nullptr;
  size_ = 0;
}

bool FileView::Damaged() const { return data_ && Guard.damaged; }

}  // namespace host
