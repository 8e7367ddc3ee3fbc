// String resources, the clipboard and the single-instance lock.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/messages.h"
#include "ui/qt/window_impl.h"
#include "ui/services.h"

namespace ui {

int LoadString(unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const char* text = host::StringResource(static_cast<int>(id));
  if (!text) {
    buffer[0] = '\0';
    return 0;
  }
  int n = static_cast<int>(std::min(std::strlen(text), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

std::string GetResourceString(unsigned id) {
  const char* text = host::StringResource(static_cast<int>(id));
  return text ? text : "";
}

bool SetClipboardText(const std::string& cp932) {
  std::string lf;
  lf.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i)
    if (!(cp932[i] == '\r' && i + 1 < cp932.size() && cp932[i + 1] == '\n')) lf += cp932[i];
  QGuiApplication::clipboard()->setText(ToQt(lf));
  return true;
}

bool GetClipboardText(std::string& cp932) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  std::string text = FromQt(data->text());
  cp932.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) cp932 += '\r';
    cp932 += text[i];
  }
  return true;
}

bool IsClipboardTextAvailable() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

bool AcquireInstanceLock(const char* name) {
  // An abstract socket name: the system frees it when the process ends, however it ends. It is
  // one per user session: the user and the session's runtime directory (hashed, FNV-1a, to keep
  // the name short) are part of it.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  uint64_t session = 14695981039346656037ull;
  for (const char* p = runtime ? runtime : ""; *p; ++p) session = (session ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(session));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string key = "vxo-instance-" + std::to_string(::getuid()) + "-" + hash + "-" + (name ? name : "");
  size_t n = std::min(key.size(), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, key.data(), n);
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open for the life of the process
}

}  // namespace ui
