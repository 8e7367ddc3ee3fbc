/*
 * Builds one simulated board, puts the chosen card in front of it and connects both to a simulated
 * port back end. The constructor does the wiring, but port users reach it only after Install makes
 * this back end the current one. The Channel methods turn the same options into the values a
 * caller needs to open the matching channel. Destruction undoes Install before the cards and the
 * board go away.
 */
#include "portdrv/simulated_bus.h"

#include <cstdio>
#include <cstdlib>

namespace portdrv {
namespace {

constexpr uint32_t kFirstPciDevice = 3;  // the card sits at bus 0, device 3, function 0

}  // namespace

SimulatedBus::SimulatedBus(const SimulatedBusOptions& options)
    : options_(options), board_(std::make_unique<board::Board>(options.board)) {
  // Counts up with each PCI function attached. With a PCI card at 3 the further ones start at 4;
  // with an ISA card, an ECP port or no card they start at 3. Used as a slot, the plain device
  // number means function 0.
  uint32_t device = kFirstPciDevice;
  if (options_.card) {
    switch (options_.kind) {
      case BusKind::Isa:
        isa_ = std::make_unique<board::IsaCard>(*board_, options_.isa);
        hal_.Attach(*isa_);
        break;
      case BusKind::Pci:
        pci_ = std::make_unique<board::PciCard>(*board_, options_.pci);
        hal_.Attach(*pci_);
        hal_.AttachPci(0, device++, pci_->config());
        break;
      case BusKind::Ecp:
        ecp_ = std::make_unique<board::EcpPort>(*board_, options_.ecp);
        hal_.Attach(*ecp_);
        break;
    }
  }
  for (const board::PciCardOptions& more : options_.morePci) {
    morePci_.push_back(std::make_unique<board::PciCard>(*board_, more));
    // Only the configuration space is attached, so these cards answer the PCI search but decode no
    // ports.
    hal_.AttachPci(0, device++, morePci_.back()->config());
  }
}

SimulatedBus::~SimulatedBus() {
  // An object that was never installed must leave the current back end and the environment alone,
  // as they may belong to another one.
  if (!installed_) return;
  InstallPortHal(nullptr);
  if (options_.kind == BusKind::Ecp) unsetenv("VXO_LPT1");
}

void SimulatedBus::Install() {
  InstallPortHal(&hal_);
  if (options_.kind == BusKind::Ecp) {
    char base[16];
    // Hexadecimal without a prefix: base 0x378 becomes "378".
    std::snprintf(base, sizeof base, "%X", options_.ecp.base);
    setenv("VXO_LPT1", base, 1);
  }
  installed_ = true;
}

int SimulatedBus::ChannelKind() const {
  switch (options_.kind) {
    case BusKind::Isa: return 9;
    case BusKind::Pci: return 10;
    default: return 11;
  }
}

int SimulatedBus::ChannelParameter() const {
  switch (options_.kind) {
    case BusKind::Isa: return options_.isa.base;
    case BusKind::Pci: return 0;
    default: return 1;
  }
}

std::string SimulatedBus::ChannelOption() const {
  char option[16];
  switch (options_.kind) {
    // The mask keeps three digits: base 0x300 gives "-ISA:300".
    case BusKind::Isa: std::snprintf(option, sizeof option, "-ISA:%03X", options_.isa.base & 0xFFF); break;
    case BusKind::Pci: std::snprintf(option, sizeof option, "-PCI"); break;
    default: std::snprintf(option, sizeof option, "-LPT1"); break;
  }
  return option;
}

// The match is case-sensitive, and *kind keeps its value when the name is unknown.
bool ParseBusKind(const std::string& name, BusKind* kind) {
  if (name == "isa") *kind = BusKind::Isa;
  else if (name == "pci") *kind = BusKind::Pci;
  else if (name == "ecp") *kind = BusKind::Ecp;
  else return false;
  return true;
}

}  // namespace portdrv
