/*
 * Finds the board's card by walking PCI configuration space through the current port back end,
 * then reads the 16-bit word at the register offset listed for that card. GetBoardPciPort picks
 * which ids to look for and passes them to PciFindDevice; the bus and slot found there go to
 * ReadBaseWord. The scan relies on the back end's return counts: 0 stops it, and a count below the
 * standard header skips the slot.
 */
#include "portdrv/pci_search.h"

#include <cstring>

#include "portdrv/debug_print.h"
#include "portdrv/driver_codes.h"
#include "portdrv/port_hal.h"

namespace portdrv {
namespace {

constexpr uint32_t kBuses = 256;
constexpr uint32_t kDevices = 32;
constexpr uint32_t kFunctions = 8;

struct BoardCard {
  uint16_t vendor, device;
  uint32_t baseRegister;  // offset of the configuration word read
};
constexpr BoardCard kFlaggedCard = {0x1410, 0x0011, 0x10};
// Tried in this order: the second card is looked for only when the first search finds nothing.
constexpr BoardCard kBoardCards[] = {{0x1410, 0x0020, 0x14}, {0x10B5, 0x906E, 0x14}};

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// The card's configuration word, or 0xFFFF when it cannot be read.
uint32_t ReadBaseWord(uint32_t bus, uint32_t slot, uint32_t offset) {
  // A partial read counts as a failure, so a lone low byte is never combined with filler.
  uint8_t word[2] = {0xFF, 0xFF};
  if (CurrentPortHal().ReadConfig(bus, slot, offset, word, sizeof word) < sizeof word) return 0xFFFF;
  return Word(word);
}

}  // namespace

// Functions vary fastest, then devices, then buses, and index counts matches in that order. The
// outputs bus and slot are written only on success, but config is overwritten by every probe.
int PciFindDevice(uint16_t vendor, uint16_t device, uint32_t* bus, uint32_t* slot,
                  uint8_t config[kPciConfigSize], uint32_t index) {
  DbgPrint("VxoDev : Start PciFindDevice\n");
  PortHal& hal = CurrentPortHal();
  for (uint32_t b = 0; b < kBuses; ++b) {
    for (uint32_t d = 0; d < kDevices; ++d) {
      for (uint32_t f = 0; f < kFunctions; ++f) {
        // Device 3, function 1 gives 3 | 1 << 5 = 0x23.
        const uint32_t s = d | f << 5;
        DbgPrint("HalGetBusData : BusNumber=%02x Device/Func=%08lx/%08lx Slot=%08lx\n", b,
                 static_cast<unsigned long>(d), static_cast<unsigned long>(f), static_cast<unsigned long>(s));
        // After a short read the bytes beyond those returned are 0xFF, not left over from the
        // previous slot.
        std::memset(config, 0xFF, kPciConfigSize);
        const uint32_t got = hal.ReadConfig(b, s, 0, config, kPciConfigSize);
        DbgPrint("HalGetBusData : Return=%04x\n", got);
        if (got == 0) return 0;  // no such bus: the search ends
        // An empty slot returns 2 bytes and is passed over here; an unprivileged read of 64 bytes
        // is just enough.
        if (got < kPciHeaderSize) continue;
        const uint16_t v = Word(config), id = Word(config + 2);
        if (v != vendor || (id != device && device != 0)) continue;
        DbgPrint(" VendorId/DeviceId=%08lx/%08lx\n", static_cast<unsigned long>(v), static_cast<unsigned long>(id));
        if (index == 0) {
          *bus = b;
          *slot = s;
          return 1;
        }
        --index;
      }
    }
  }
  return 0;
}

uint32_t GetBoardPciPort(uint32_t flag, uint32_t index) {
  uint8_t config[kPciConfigSize];
  uint32_t bus = 0, slot = 0;
  if (flag != 0) {
    if (!PciFindDevice(kFlaggedCard.vendor, kFlaggedCard.device, &bus, &slot, config, index)) return kNoBoardPort;
    return ReadBaseWord(bus, slot, kFlaggedCard.baseRegister);
  }
  for (const BoardCard& card : kBoardCards) {
    // The index starts afresh for each entry: index 1 with one card of the first kind and two of
    // the second gives the second card of the second kind.
    if (PciFindDevice(card.vendor, card.device, &bus, &slot, config, index)) return ReadBaseWord(bus, slot, card.baseRegister);
  }
  return kNoBoardPort;
}

}  // namespace portdrv
