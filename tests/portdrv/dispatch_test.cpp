// The port access driver's requests over the simulated back end: every control code's status
// and bytes, grants and revokes for the caller only, refusals that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "portdrv/dispatch.h"
#include "portdrv/driver_codes.h"
#include "portdrv/simulated_port_hal.h"

namespace {

using namespace portdrv;

// Ports 0x300-0x30F: a byte read of port p gives p & 0xFF, wider reads the bytes from p up.
class PatternCard : public board::BusDevice {
 public:
  // The upper end is exclusive: 0x30F answers, 0x310 does not.
  bool Decodes(uint32_t port) const override { return port >= 0x300 && port < 0x310; }
  uint32_t In(uint32_t port, unsigned bits) override {
    uint32_t value = 0;
    // Lowest port in the lowest byte: 32 bits at 0x304 give 0x04, 0x05, 0x06 and 0x07 from the
    // bottom up, that is 0x07060504.
    for (unsigned i = 0; i < bits / 8; ++i) value |= ((port + i) & 0xFF) << (8 * i);
    return value;
  }
  void Out(uint32_t port, unsigned bits, uint32_t value) override {
    // Width, port and value in decimal: a byte 0x34 written to 0x301 is kept as "8@769=52".
    writes.push_back(std::to_string(bits) + "@" + std::to_string(port) + "=" + std::to_string(value));
  }
  std::vector<std::string> writes;
};

// Starts the service over a simulated back end with the pattern card attached, and provides two
// handles. The caller of a request is whatever process hal_.current names at that moment, so a
// test switches process by setting it.
class PortDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortDriver();
    hal_.Attach(card_);
    // Has to precede StartService, whose result comes from the installed back end.
    InstallPortHal(&hal_);
    ASSERT_EQ(StartService(), STATUS_SUCCESS);
  }
  void TearDown() override {
    // Some tests have closed these handles already or never opened them, so closing such a handle
    // must do no harm. The handles go while the service and the back end are still there.
    CloseDevice(first_);
    CloseDevice(second_);
    StopService();
    InstallPortHal(nullptr);
    ResetPortDriver();
  }
  // Opens a handle as process, with the ranges declared.
  void Open(DeviceHandle& handle, ProcessId process, std::vector<PortRange> ranges) {
    // Stays set after the return. A test that opens handles for two processes must set it again
    // before acting as the first.
    hal_.current = process;
    ASSERT_EQ(OpenDevice(handle), STATUS_SUCCESS);
    // Declaring gives no access yet; it sets which ports a later grant on this handle may cover.
    for (const PortRange& r : ranges) DeclarePorts(handle, r.first, r.count);
  }
  // The byte counts are passed apart from the data, so a test can claim a buffer shorter than the
  // one it has. Only the first output word is handed back.
  uint32_t Control(DeviceHandle& handle, uint32_t code, std::vector<uint32_t> in, uint32_t inBytes, uint32_t outBytes,
                   uint32_t* returned, uint32_t* out = nullptr) {
    // The fill pattern shows whether the driver wrote any output: a request that leaves the buffer
    // alone gives 0xDEADBEEF.
    std::vector<uint32_t> output(4, 0xDEADBEEF);
    uint32_t status = DeviceIoControl(handle, code, in.data(), inBytes, output.data(), outBytes, returned);
    if (out) *out = output[0];
    return status;
  }
  uint32_t Grant(DeviceHandle& handle, uint32_t port) {
    uint32_t returned;
    return Control(handle, IOCTL_VXODEV_GRANT_IO, {port}, 4, 0, &returned);
  }

  PatternCard card_;
  SimulatedPortHal hal_;
  DeviceHandle first_, second_;
};

TEST_F(PortDriver, EveryCodeAnswersWithItsStatusAndBytes) {
  Open(first_, 1, {{0x300, 0x10}});
  ASSERT_EQ(Grant(first_, 0x300), STATUS_SUCCESS);
  // A grant covers the group of eight ports around the one named, so these two together open 0x300
  // to 0x30F.
  ASSERT_EQ(Grant(first_, 0x308), STATUS_SUCCESS);
  // The expected value is the first output word, and 0xDEADBEEF there means the output was left
  // untouched.
  struct Case {
    uint32_t code;
    std::vector<uint32_t> in;
    uint32_t inBytes, outBytes;
    uint32_t status, returned, value;
  } cases[] = {
      {IOCTL_VXODEV_READ_PORT_UCHAR, {0x301}, 4, 4, STATUS_SUCCESS, 4, 0x01},  // an odd port as it is
      {IOCTL_VXODEV_READ_PORT_USHORT, {0x301}, 4, 4, STATUS_SUCCESS, 4, 0x0100},  // the word at 0x300
      {IOCTL_VXODEV_READ_PORT_ULONG, {0x10304}, 4, 4, STATUS_SUCCESS, 4, 0x07060504},  // low 16 bits address
      {IOCTL_VXODEV_GET_BOARD_PORT, {}, 0, 4, STATUS_SUCCESS, 4, kNoBoardPort},
      {IOCTL_VXODEV_FIND_BOARD_PORT, {0x0001}, 4, 4, STATUS_SUCCESS, 4, kNoBoardPort},
      {IOCTL_VXODEV_NOP_0, {}, 0, 0, STATUS_SUCCESS, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_NOP_1, {}, 0, 0, STATUS_SUCCESS, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_REVOKE_IO + 4, {0x300}, 4, 4, STATUS_INVALID_DEVICE_REQUEST, 0, 0xDEADBEEF},
      // Buffers too short for the code: nothing is read.
      {IOCTL_VXODEV_READ_PORT_UCHAR, {0x301}, 4, 3, STATUS_BUFFER_TOO_SMALL, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_READ_PORT_ULONG, {0x300}, 2, 4, STATUS_BUFFER_TOO_SMALL, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_GET_BOARD_PORT, {}, 0, 2, STATUS_BUFFER_TOO_SMALL, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_FIND_BOARD_PORT, {0x0001}, 0, 4, STATUS_BUFFER_TOO_SMALL, 0, 0xDEADBEEF},
      // Ports the caller does not hold.
      {IOCTL_VXODEV_READ_PORT_UCHAR, {0x310}, 4, 4, STATUS_ACCESS_DENIED, 0, 0xDEADBEEF},
      {IOCTL_VXODEV_READ_PORT_ULONG, {0x30E}, 4, 4, STATUS_ACCESS_DENIED, 0, 0xDEADBEEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " in " << c.inBytes << " out " << c.outBytes);
    // Starts at 99, so an expected 0 proves that the call stored the count itself.
    uint32_t returned = 99, value = 0;
    EXPECT_EQ(Control(first_, c.code, c.in, c.inBytes, c.outBytes, &returned, &value), c.status);
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(PortDriver, WritesReachGrantedPortsOnlyAndWholeBuffersOnly) {
  Open(first_, 1, {{0x300, 0x10}});
  // Opens 0x300 to 0x307 alone; 0x308 is declared but stays closed for the refusals below.
  ASSERT_EQ(Grant(first_, 0x300), STATUS_SUCCESS);
  // The input is two words, port then value, hence 8 bytes; with 7 the value would be incomplete.
  struct Case {
    uint32_t code, port, value, inBytes, status;
  } cases[] = {
      {IOCTL_VXODEV_WRITE_PORT_UCHAR, 0x301, 0x1234, 8, STATUS_SUCCESS},
      {IOCTL_VXODEV_WRITE_PORT_USHORT, 0x302, 0x12345678, 8, STATUS_SUCCESS},
      {IOCTL_VXODEV_WRITE_PORT_ULONG, 0x304, 0x12345678, 8, STATUS_SUCCESS},
      {IOCTL_VXODEV_WRITE_PORT_UCHAR, 0x301, 0x55, 7, STATUS_BUFFER_TOO_SMALL},
      {IOCTL_VXODEV_WRITE_PORT_UCHAR, 0x308, 0x55, 8, STATUS_ACCESS_DENIED},
      {IOCTL_VXODEV_WRITE_PORT_ULONG, 0x306, 0x55, 8, STATUS_ACCESS_DENIED},  // runs into 0x308
  };
  for (const Case& c : cases) {
    uint32_t returned = 99;
    EXPECT_EQ(Control(first_, c.code, {c.port, c.value}, c.inBytes, 0, &returned), c.status) << std::hex << c.code;
    EXPECT_EQ(returned, 0u);
  }
  // Three entries for six requests: the refused ones never reached the card. Values are cut to the
  // access width: 0x1234 as a byte is 0x34 = 52, and 0x12345678 as a word is 0x5678 = 22136.
  EXPECT_EQ(card_.writes, (std::vector<std::string>{"8@769=52", "16@770=22136", "32@772=305419896"}));
}

TEST_F(PortDriver, GrantsAndRevokesReachTheCallerOnly) {
  // The third range, 0x306 to 0x308, crosses a group boundary on purpose: two of its ports lie in
  // the group at 0x300 and one in the group at 0x308.
  Open(first_, 1, {{0x3F8, 8}, {0x278, 8}, {0x306, 3}});
  Open(second_, 2, {{0x3F8, 8}});

  hal_.current = 1;
  EXPECT_EQ(Grant(first_, 0x3F9), STATUS_SUCCESS);
  EXPECT_EQ(Grant(first_, 0x278), STATUS_SUCCESS);
  // Only declared ports of a group, and every group a range touches needs its own grant.
  EXPECT_EQ(Grant(first_, 0x306), STATUS_SUCCESS);
  // Of the group at 0x300 the caller gets 0x306 and 0x307. 0x305 is in the group but undeclared,
  // and 0x308 is declared but in the next group.
  EXPECT_TRUE(hal_.Holds(1, 0x307));
  EXPECT_FALSE(hal_.Holds(1, 0x305));
  EXPECT_FALSE(hal_.Holds(1, 0x308));
  EXPECT_EQ(Grant(first_, 0x308), STATUS_SUCCESS);
  EXPECT_TRUE(hal_.Holds(1, 0x308));
  EXPECT_FALSE(hal_.Holds(1, 0x309));
  // Undeclared ports, and another process's handle, are refused with nothing changed.
  EXPECT_EQ(Grant(first_, 0x378), STATUS_ACCESS_DENIED);
  // The range is declared on this handle, but the handle was opened by process 2 while process 1
  // is the caller.
  EXPECT_EQ(Grant(second_, 0x3F8), STATUS_ACCESS_DENIED);
  EXPECT_FALSE(hal_.Holds(1, 0x378));
  // First and last port of both groups; the grant named 0x3F9, yet 0x3F8 and 0x3FF are open as
  // well. PortGranted asks the driver's own record and Holds the back end's, and the two have to
  // agree.
  for (uint32_t p : {0x3F8u, 0x3FFu, 0x278u, 0x27Fu}) {
    EXPECT_TRUE(PortGranted(1, static_cast<uint16_t>(p))) << std::hex << p;
    EXPECT_TRUE(hal_.Holds(1, static_cast<uint16_t>(p))) << std::hex << p;
    EXPECT_FALSE(hal_.Holds(2, static_cast<uint16_t>(p))) << std::hex << p;
  }

  hal_.current = 2;
  uint32_t returned;
  // Process 1 holds this port, which gives process 2 nothing.
  EXPECT_EQ(Control(second_, IOCTL_VXODEV_READ_PORT_UCHAR, {0x3F8}, 4, 4, &returned), STATUS_ACCESS_DENIED);
  // Revoking with nothing held succeeds, and must leave the ports of process 1 alone.
  EXPECT_EQ(Control(second_, IOCTL_VXODEV_REVOKE_IO, {}, 0, 0, &returned), STATUS_SUCCESS);
  EXPECT_TRUE(hal_.Holds(1, 0x3F8));
  EXPECT_EQ(Grant(second_, 0x3FC), STATUS_SUCCESS);
  CloseDevice(second_);  // its last handle: its ports go
  EXPECT_FALSE(hal_.Holds(2, 0x3F8));
  EXPECT_TRUE(hal_.Holds(1, 0x3F8));

  hal_.current = 1;
  EXPECT_EQ(Control(first_, IOCTL_VXODEV_REVOKE_IO, {}, 0, 0, &returned), STATUS_SUCCESS);
  EXPECT_FALSE(hal_.Holds(1, 0x3F8));
  EXPECT_FALSE(PortGranted(1, 0x278));
  // The revoke took the ports but not the declaration, so the same handle can be granted them
  // again.
  EXPECT_EQ(Grant(first_, 0x278), STATUS_SUCCESS);
  CloseDevice(first_);
  EXPECT_FALSE(hal_.Holds(1, 0x278));
}

TEST_F(PortDriver, RefusedOrShortGrantsChangeNothing) {
  Open(first_, 1, {{0x300, 0x10}});
  uint32_t returned;
  // A port number needs four bytes. Three, or none, are refused before any grant is tried.
  EXPECT_EQ(Control(first_, IOCTL_VXODEV_GRANT_IO, {0x300}, 3, 0, &returned), STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(Control(first_, IOCTL_VXODEV_GRANT_IO, {}, 0, 0, &returned), STATUS_BUFFER_TOO_SMALL);
  // Here the back end refuses although the port is declared. The driver must not record a grant
  // that the back end did not make, or its own check would later let an access through.
  hal_.refuseGrants = true;
  EXPECT_EQ(Grant(first_, 0x300), STATUS_ACCESS_DENIED);
  EXPECT_FALSE(PortGranted(1, 0x300));
  EXPECT_FALSE(hal_.Holds(1, 0x300));
  EXPECT_EQ(hal_.accesses(), 0u);
}

TEST_F(PortDriver, RequestsOtherThanControlAndAServiceThatIsNotThere) {
  Open(first_, 1, {});
  Open(second_, 1, {});  // the device is not exclusive
  // A request of another kind is turned away by both dispatch routines with no bytes reported.
  Request r;
  r.kind = RequestKind::Read;
  EXPECT_EQ(DispatchCreateClose(first_, r), STATUS_INVALID_DEVICE_REQUEST);
  EXPECT_EQ(DispatchDeviceControl(first_, r), STATUS_INVALID_DEVICE_REQUEST);
  EXPECT_EQ(r.information, 0u);
  CloseDevice(first_);
  CloseDevice(second_);
  uint32_t returned;
  // The handle is closed, so even a request that does nothing fails.
  EXPECT_EQ(Control(first_, IOCTL_VXODEV_NOP_0, {}, 0, 0, &returned), STATUS_INVALID_HANDLE);

  StopService();
  EXPECT_FALSE(ServiceLoaded());
  DeviceHandle third;
  EXPECT_EQ(OpenDevice(third), STATUS_NO_SUCH_DEVICE);
  // A back end that fails to start leaves the service unloaded, and its status reaches the caller
  // unchanged.
  hal_.startStatus = STATUS_NOT_SUPPORTED;
  EXPECT_EQ(StartService(), STATUS_NOT_SUPPORTED);
  EXPECT_FALSE(ServiceLoaded());
  hal_.startStatus = STATUS_SUCCESS;
  // The start succeeds this time; the access failure shows when a handle is opened, which then
  // stays closed.
  hal_.accessStatus = STATUS_ACCESS_DENIED;
  ASSERT_EQ(StartService(), STATUS_SUCCESS);
  EXPECT_EQ(OpenDevice(third), STATUS_ACCESS_DENIED);
  EXPECT_FALSE(third.open);
}

// Each thread takes every second group: one 0x1000, 0x1010 and so on, the other 0x1008, 0x1018 and
// so on. Neighbouring groups are thus granted from different threads, where an unguarded update of
// shared state could drop one. Together the 4096 grants cover all 0x8000 declared ports.
TEST_F(PortDriver, GrantsFromTwoThreadsAtOnceLoseNothing) {
  Open(first_, 1, {{0x1000, 0x8000}});
  auto grantEvery = [this](uint32_t from) {
    for (uint32_t port = from; port < 0x9000; port += 16) EXPECT_EQ(Grant(first_, port), STATUS_SUCCESS);
  };
  std::thread a(grantEvery, 0x1000), b(grantEvery, 0x1008);
  a.join();
  b.join();
  for (uint32_t port = 0x1000; port < 0x9000; ++port) {
    ASSERT_TRUE(PortGranted(1, static_cast<uint16_t>(port))) << std::hex << port;
    ASSERT_TRUE(hal_.Holds(1, static_cast<uint16_t>(port))) << std::hex << port;
  }
}

}  // namespace
