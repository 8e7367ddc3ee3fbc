#pragma once
// Which device COM<n> is, and whether a name can be a serial port at all. The library opens
// the device with it; the target client uses it to say why an open failed. Inline: both the
// library and the programs that compile its objects in carry a copy.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace commdrv {

struct SerialDevice {
  std::string name;      // the path that is opened
  std::string variable;  // VXO_COM<n>
  bool fromVariable = false;  // the variable named it (set and not empty)
  bool variableEmpty = false;  // the variable is set but empty: the default device is used
};

inline SerialDevice SerialDeviceFor(int port) {
  SerialDevice device;
  char text[32];
  std::snprintf(text, sizeof text, "VXO_COM%d", port);
  device.variable = text;
  const char* named = std::getenv(text);
  if (named != nullptr && *named != '\0') {
    device.name = named;
    device.fromVariable = true;
    return device;
  }
  device.variableEmpty = named != nullptr;
  std::snprintf(text, sizeof text, "/dev/ttyS%d", port - 1);
  device.name = text;
  return device;
}

inline std::string SerialDeviceName(int port) { return SerialDeviceFor(port).name; }

// The device COM<port> is and where its name came from: "COM1: /dev/ttyS0 (VXO_COM1 is empty)".
inline std::string SerialDeviceLabel(int port) {
  const SerialDevice device = SerialDeviceFor(port);
  std::string text = "COM" + std::to_string(port) + ": " + device.name;
  if (device.fromVariable) text += " (" + device.variable + ")";
  else if (device.variableEmpty) text += " (" + device.variable + " is empty)";
  return text;
}

// What the name is when it cannot be a serial port; nullptr for a character device. Checked
// with stat, so a FIFO is never opened (its open would wait for a writer).
inline const char* SerialDeviceUnfit(const std::string& name, int& error) {
  struct stat info;
  error = 0;
  if (stat(name.c_str(), &info) != 0) {
    error = errno;
    return errno == ENOENT || errno == ENOTDIR ? "does not exist" : "cannot be examined";
  }
  if (S_ISCHR(info.st_mode)) return nullptr;
  if (S_ISREG(info.st_mode)) return "is a regular file, not a serial port";
  if (S_ISDIR(info.st_mode)) return "is a directory, not a serial port";
  if (S_ISFIFO(info.st_mode)) return "is a FIFO, not a serial port";
  if (S_ISSOCK(info.st_mode)) return "is a socket, not a serial port";
  return "is not a character device";
}

// Why COM<port> could not be opened, for the user: the device, where its name came from and
// what stands in the way. Called after a failed open; it opens nothing but a character device,
// and that without blocking, to see whether another program holds it.
inline std::string DescribeSerialOpenFailure(int port) {
  const SerialDevice device = SerialDeviceFor(port);
  std::string text = SerialDeviceLabel(port);
  int error = 0;
  if (const char* unfit = SerialDeviceUnfit(device.name, error)) {
    text += std::string(" ") + unfit;
    if (error != 0 && error != ENOENT && error != ENOTDIR) text += std::string(": ") + std::strerror(error);
    return text;
  }
  const int fd = open(device.name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int openError = errno;
    if (openError == EBUSY) return text + " is in use by another program";
    return text + " cannot be opened: " + std::strerror(openError);
  }
  std::string why;
  if (!isatty(fd)) why = " is not a terminal";
  else if (flock(fd, LOCK_EX | LOCK_NB) != 0) why = errno == EWOULDBLOCK ? " is in use by another program" : " cannot be locked";
  else why = " does not take the line settings";
  close(fd);  // the lock goes with the descriptor
  return text + why;
}

}  // namespace commdrv
