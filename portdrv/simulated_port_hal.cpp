/*
 * Stands in for port hardware: an access is first counted against the current process's grant,
 * then routed to the first attached card that decodes the port. Grants are only recorded, not
 * enforced, so an access outside them still reaches the card and shows up in outsideGrant.
 * SetPortAccess fills the per-process maps that Count and Holds consult, and the lock covers those
 * maps and the counters but not the card calls. Configuration reads go through a separate list of
 * attached spaces.
 */
#include "portdrv/simulated_port_hal.h"

#include <algorithm>
#include <cstring>

#include "host/tick.h"

namespace portdrv {

void SimulatedPortHal::Attach(board::BusDevice& card) {
  // The hook moves time only while the fake clock is active; under the real clock an idle poll
  // changes nothing.
  card.SetIdleHook([] {
    if (host::FakeClockActive()) host::AdvanceFakeClock(1);
  });
  cards_.push_back(&card);
}

void SimulatedPortHal::AttachPci(uint32_t bus, uint32_t slot, const uint8_t* config) {
  // Keeps the pointer, so later changes the card makes to its space are visible to ReadConfig.
  pci_.push_back({bus, slot, config});
}

bool SimulatedPortHal::SetPortAccess(ProcessId process, uint16_t first, uint32_t count, bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  // The refusal settings apply to opening only; ports can still be closed while they are set.
  if (count == 0 || first + count > 0x10000u || (on && (refuseGrants || accessStatus != 0))) return false;
  auto& map = grants_[process];
  for (uint32_t p = first; p < first + count; ++p) map[p] = on;
  return true;
}

board::BusDevice* SimulatedPortHal::Route(uint16_t port) const {
  // Where two cards decode the same port, the one attached first answers.
  for (board::BusDevice* card : cards_) {
    if (card->Decodes(port)) return card;
  }
  return nullptr;
}

void SimulatedPortHal::Count(uint16_t port, unsigned bits) {
  std::lock_guard<std::mutex> hold(lock_);
  ++accesses_;
  auto it = grants_.find(current);
  // Each byte of the access needs its own grant. A 16-bit access at 0x300 checks 0x300 and 0x301,
  // and one missing port counts the whole access once as outside. At 0xFFFF the second byte lies
  // past the last port and counts as outside too.
  for (uint32_t p = port; p < port + bits / 8u; ++p) {
    if (p > 0xFFFF || it == grants_.end() || !it->second[p]) {
      ++outsideGrant_;
      return;
    }
  }
}

uint32_t SimulatedPortHal::In(uint16_t port, unsigned bits) {
  Count(port, bits);
  if (board::BusDevice* card = Route(port)) return card->In(port, bits);
  return bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;  // nothing answers
}

void SimulatedPortHal::Out(uint16_t port, unsigned bits, uint32_t value) {
  Count(port, bits);
  if (board::BusDevice* card = Route(port)) card->Out(port, bits, value);
}

uint32_t SimulatedPortHal::ReadConfig(uint32_t bus, uint32_t slot, uint32_t offset, uint8_t* buffer,
                                      uint32_t size) {
  if (bus >= buses || buffer == nullptr || size == 0) return 0;
  for (const PciSlot& s : pci_) {
    if (s.bus != bus || s.slot != slot) continue;
    const uint32_t shown = std::min<uint32_t>(configBytes, 256);
    // With configBytes 64, offset 0x40 returns 0, while 8 bytes asked for at 0x3C return 4.
    if (offset >= shown) return 0;
    const uint32_t n = std::min(size, shown - offset);
    std::memcpy(buffer, s.config + offset, n);
    return n;
  }
  const uint32_t n = std::min<uint32_t>(size, 2);  // an empty slot: vendor id 0xFFFF
  std::memset(buffer, 0xFF, n);
  return n;
}

uint64_t SimulatedPortHal::accesses() const {
  std::lock_guard<std::mutex> hold(lock_);
  return accesses_;
}

uint64_t SimulatedPortHal::outsideGrant() const {
  std::lock_guard<std::mutex> hold(lock_);
  return outsideGrant_;
}

bool SimulatedPortHal::Holds(ProcessId process, uint16_t port) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = grants_.find(process);
  // A process with no recorded grant holds nothing; the lookup adds no entry for it.
  return it != grants_.end() && it->second[port];
}

}  // namespace portdrv
