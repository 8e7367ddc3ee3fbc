#pragma once
// A read-only view of a whole open file, mapped instead of copied, its pages mapped in the
// one call that makes it. Should the file shrink while it is mapped, a read past its new end
// finds zeros instead of ending the process with SIGBUS, and Damaged() says so. One view is
// open at a time.
#include <cstddef>
#include <cstdint>

namespace host {

class FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView() { Unmap(); }

  // Maps the first size bytes of the open file; false (nothing mapped) when the file cannot
  // be mapped or another view is open.
  bool Map(intptr_t handle, uint64_t size);
  void Unmap();
  bool Mapped() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  // The file shrank under the view: some bytes read as zero that were not.
  bool Damaged() const;

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace host
