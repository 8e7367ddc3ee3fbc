#pragma once
// Serves a board on a pseudo-terminal: the debugger opens the slave side like a serial port.
#include <csignal>
#include <cstdint>
#include <string>

#include "board/board.h"

namespace board {

class PtyLink {
 public:
  PtyLink() = default;
  ~PtyLink();
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // Creates the pseudo-terminal (raw, 8 bits); false with a reason on failure.
  bool Open(std::string* error);
  const std::string& path() const { return path_; }

  // Serves one debugger after another until *stop is set. With baud > 0 the bytes in each
  // direction are paced at baud / 10 a second. When the debugger closes the line, the board
  // is told (Board::Hangup) and unread output is dropped.
  void Serve(Board& board, uint32_t baud, const volatile std::sig_atomic_t* stop);

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace board
