// The board's PCI card found by the driver's lookups: both card tables, the match index, the
// debug texts, and the Linux back end's configuration spaces read from a sysfs-shaped folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/pci_card.h"
#include "portdrv/debug_print.h"
#include "portdrv/dispatch.h"
#include "portdrv/driver_codes.h"
#include "portdrv/linux_port_hal.h"
#include "portdrv/pci_search.h"
#include "portdrv/simulated_port_hal.h"

namespace {

using namespace portdrv;

// A card to place: its ids, the configuration offset of its base register, and the I/O base held
// there. The bus is 0 unless given.
struct Card {
  uint16_t vendor, device;
  uint8_t baseRegister;
  uint16_t ioBase;
  uint32_t bus = 0;
};

// The answers of GET_BOARD_PORT (flag 0, index 0) and FIND_BOARD_PORT with the input given.
class Lookups : public ::testing::Test {
 protected:
  // Builds a fresh back end with the cards in the order given, and makes it the installed one. The
  // fixture keeps both the cards and the back end alive for the test.
  void Place(const std::vector<Card>& cards, uint32_t buses = 1) {
    hal_ = std::make_unique<SimulatedPortHal>();
    hal_->buses = buses;
    cards_.clear();
    // Device numbers rise from 2 in list order and do not restart on another bus, so a card's
    // place in the list decides which slot is met first.
    uint32_t device = 2;
    for (const Card& c : cards) {
      board::PciCardOptions o;
      o.vendor = c.vendor;
      o.device = c.device;
      o.base_register = c.baseRegister;
      o.io_base = c.ioBase;
      cards_.push_back(std::make_unique<board::PciCard>(board_, o));
      hal_->AttachPci(c.bus, device++, cards_.back()->config());
    }
    InstallPortHal(hal_.get());
  }
  // Runs a full life of the driver for one question, from reset and start to stop, so no answer
  // can come from state left by an earlier case.
  uint32_t Ask(uint32_t code, uint32_t input) {
    ResetPortDriver();
    EXPECT_EQ(StartService(), STATUS_SUCCESS);
    DeviceHandle handle;
    EXPECT_EQ(OpenDevice(handle), STATUS_SUCCESS);
    uint32_t value = 0, returned = 0;
    EXPECT_EQ(DeviceIoControl(handle, code, &input, sizeof input, &value, sizeof value, &returned), STATUS_SUCCESS);
    EXPECT_EQ(returned, 4u);
    CloseDevice(handle);
    StopService();
    return value;
  }
  void TearDown() override {
    InstallPortHal(nullptr);
    // The sink of the debug text test refers to a string local to that test, which is gone by now.
    SetDebugSink(nullptr);
    ResetPortDriver();
  }
  board::Board board_;
  std::vector<std::unique_ptr<board::PciCard>> cards_;
  std::unique_ptr<SimulatedPortHal> hal_;
};

TEST_F(Lookups, BothCardTablesAndTheMatchIndex) {
  // The answers below are these bases with bit 0 set, 0xD000 giving 0xD001: a PCI base register
  // marks I/O space with that bit, and the lookup returns it along with the address.
  const Card board20{0x1410, 0x0020, 0x14, 0xD000};
  const Card plx{0x10B5, 0x906E, 0x14, 0xE480};
  const Card first11{0x1410, 0x0011, 0x10, 0xC000};
  const Card second11{0x1410, 0x0011, 0x10, 0xC100};
  // The input holds the flag in its low byte and the match index in the next: 0x0101 is flag 1,
  // index 1, the second 0x0011 card. In "the first pair wins" the other card sits in the lower
  // slot, so the order of the table counts before the order of the slots.
  struct Case {
    const char* what;
    std::vector<Card> cards;
    uint32_t code, input, answer;
  } cases[] = {
      {"no card", {}, IOCTL_VXODEV_GET_BOARD_PORT, 0, kNoBoardPort},
      {"the second pair only", {plx}, IOCTL_VXODEV_GET_BOARD_PORT, 0, 0xE481},
      {"the first pair wins", {plx, board20}, IOCTL_VXODEV_GET_BOARD_PORT, 0, 0xD001},
      {"flag 0 with index 1", {board20, plx}, IOCTL_VXODEV_FIND_BOARD_PORT, 0x0100, kNoBoardPort},
      {"first 0x0011 card", {first11, board20, second11}, IOCTL_VXODEV_FIND_BOARD_PORT, 0x0001, 0xC001},
      {"second 0x0011 card", {first11, board20, second11}, IOCTL_VXODEV_FIND_BOARD_PORT, 0x0101, 0xC101},
      {"no third 0x0011 card", {first11, second11}, IOCTL_VXODEV_FIND_BOARD_PORT, 0x0201, kNoBoardPort},
      {"0x0011 cards are not the board", {first11}, IOCTL_VXODEV_GET_BOARD_PORT, 0, kNoBoardPort},
  };
  for (const Case& c : cases) {
    Place(c.cards);
    EXPECT_EQ(Ask(c.code, c.input), c.answer) << c.what;
  }
}

TEST_F(Lookups, HeaderOnlyReadsAndLaterBusesStillFindTheCard) {
  // The card sits on the second of two buses, so the search has to go on after finding nothing on
  // bus 0.
  Place({{0x1410, 0x0020, 0x14, 0xD000, 1}}, 2);
  // The header is enough, since it holds the ids and the base register at 0x14.
  hal_->configBytes = kPciHeaderSize;
  EXPECT_EQ(Ask(IOCTL_VXODEV_GET_BOARD_PORT, 0), 0xD001u);
  hal_->configBytes = 2;  // not even the header: nothing to judge
  EXPECT_EQ(Ask(IOCTL_VXODEV_GET_BOARD_PORT, 0), kNoBoardPort);
}

TEST_F(Lookups, DebugTextsOfTheLoadAndTheSearch) {
  Place({{0x10B5, 0x906E, 0x14, 0xE480}});
  std::string text;
  // Collects the output in one string, so that expected texts can run over several lines.
  SetDebugSink([&text](std::string_view line) { text += line; });
  Ask(IOCTL_VXODEV_GET_BOARD_PORT, 0);
  // rfind with position 0 matches at the start alone, so these lines must come first.
  EXPECT_EQ(text.rfind("VxoDev : Start DriverEntry().\nVxoDev : Start PciFindDevice\n", 0), 0u) << text.substr(0, 200);
  // Slot packs the device in the low five bits and the function above them: device 2, function 1
  // is 2 + 32 = 0x22. A return of 2 is an empty slot, 0x100 a full 256 bytes, and 0 a bus that
  // does not exist. After that 0 a new search starts, here for the second card pair.
  for (const char* expected : {
           "HalGetBusData : BusNumber=00 Device/Func=00000000/00000000 Slot=00000000\nHalGetBusData : Return=0002\n",
           "HalGetBusData : BusNumber=00 Device/Func=00000002/00000001 Slot=00000022\n",
           "HalGetBusData : BusNumber=00 Device/Func=00000002/00000000 Slot=00000002\nHalGetBusData : Return=0100\n"
           " VendorId/DeviceId=000010b5/0000906e\n",
           "HalGetBusData : BusNumber=01 Device/Func=00000000/00000000 Slot=00000000\nHalGetBusData : Return=0000\n"
           "VxoDev : Start PciFindDevice\n",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

// A folder shaped like /sys/bus/pci/devices, with config files of the sizes given.
class SysfsFolder {
 public:
  SysfsFolder() {
    // mkdtemp writes the chosen name into the array it is given, so this cannot be a pointer to a
    // literal.
    char pattern[] = "/tmp/vxosysfsXXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~SysfsFolder() { std::filesystem::remove_all(path_); }
  // Writes one function's configuration file, with ids and base register in little-endian order as
  // PCI has them. The size must be at least 0x18 to hold the register at 0x14. A second call with
  // the same name replaces the file.
  void Function(const std::string& name, uint16_t vendor, uint16_t device, uint32_t base14, size_t size) {
    std::filesystem::create_directories(path_ + "/" + name);
    std::vector<uint8_t> config(size, 0);
    config[0] = static_cast<uint8_t>(vendor);
    config[1] = static_cast<uint8_t>(vendor >> 8);
    config[2] = static_cast<uint8_t>(device);
    config[3] = static_cast<uint8_t>(device >> 8);
    for (int i = 0; i < 4; ++i) config[0x14 + i] = static_cast<uint8_t>(base14 >> (8 * i));
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path_ + "/" + name + "/config", std::ios::binary)
        .write(reinterpret_cast<const char*>(config.data()), static_cast<std::streamsize>(config.size()));
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(LinuxPortHal, ConfigurationSpacesComeFromTheDeviceFolder) {
  SysfsFolder sysfs;
  sysfs.Function("0000:00:00.0", 0x8086, 0x1237, 0, 256);
  sysfs.Function("0000:00:1f.3", 0x10B5, 0x906E, 0xE401, 64);  // as an unprivileged reader sees it
  sysfs.Function("0000:03:00.0", 0x1410, 0x0020, 0xD001, 64);  // behind a gap of buses
  sysfs.Function("0001:00:02.0", 0x1410, 0x0020, 0xB001, 64);  // another domain: not reached
  LinuxPortHal hal(sysfs.path());
  hal.Start();
  uint8_t buffer[256];
  // The slot is device | function << 5, so 0x1F | 3 << 5 is the folder 00:1f.3. Its file has 64
  // bytes, and a request for 256 returns just those.
  struct Case {
    uint32_t bus, slot, offset, size, got;
  } cases[] = {
      {0, 0, 0, 256, 256}, {0, 0x1F | 3 << 5, 0, 256, 64}, {0, 0x1F | 3 << 5, 0x14, 2, 2},
      {0, 5, 0, 256, 2},  // an empty slot
      {2, 0, 0, 256, 2},  // a bus number below the last one
      {4, 0, 0, 256, 0},  // beyond the last bus
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hal.ReadConfig(c.bus, c.slot, c.offset, buffer, c.size), c.got) << c.bus << " " << c.slot;
  }
  // Asked again because the loop has since reused the buffer. The two bytes are 0xFFFF, the vendor
  // id that stands for no device.
  EXPECT_EQ(hal.ReadConfig(0, 5, 0, buffer, 256), 2u);
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(buffer[1], 0xFF);

  InstallPortHal(&hal);
  ResetPortDriver();
  EXPECT_EQ(GetBoardPciPort(0, 0), 0xD001u);  // the first pair, on bus 3
  // Gives the card on bus 3 an id the table does not have. The next lookup falls back to the
  // second pair on bus 0, without a new Start, so the file is read afresh for each lookup.
  sysfs.Function("0000:03:00.0", 0x1410, 0x0021, 0xD001, 64);
  EXPECT_EQ(GetBoardPciPort(0, 0), 0xE401u);
  // The back end is local to this test, so it is taken out before it goes out of scope.
  InstallPortHal(nullptr);
}

}  // namespace
