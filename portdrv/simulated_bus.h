#pragma once
// A simulated PC bus with the board's card on it, in front of a board in this process, and
// the port back end that reaches it. Install() puts the back end under the communication
// library, which then opens the channel with ChannelKind() and ChannelParameter() (the
// debugger's option ChannelOption()) as it would on a PC with the card.
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/ecp_port.h"
#include "board/isa_card.h"
#include "board/pci_card.h"
#include "portdrv/simulated_port_hal.h"

namespace portdrv {

enum class BusKind { Isa, Pci, Ecp };

struct SimulatedBusOptions {
  BusKind kind = BusKind::Isa;
  bool card = true;  // false: nothing answers on the bus
  board::BoardOptions board;
  board::IsaCardOptions isa;
  board::PciCardOptions pci;
  board::EcpPortOptions ecp;
  // Further PCI functions on bus 0 after the card (configuration space only).
  std::vector<board::PciCardOptions> morePci;
};

class SimulatedBus {
 public:
  explicit SimulatedBus(const SimulatedBusOptions& options = {});
  ~SimulatedBus();
  SimulatedBus(const SimulatedBus&) = delete;
  SimulatedBus& operator=(const SimulatedBus&) = delete;

  // Installs the back end; for the ECP port VXO_LPT1 names its base. Undone at destruction.
  void Install();

  board::Board& board() { return *board_; }
  SimulatedPortHal& hal() { return hal_; }
  board::IsaCard* isa() { return isa_.get(); }
  board::PciCard* pci() { return pci_.get(); }
  board::EcpPort* ecp() { return ecp_.get(); }

  int ChannelKind() const;
  int ChannelParameter() const;
  std::string ChannelOption() const;

 private:
  SimulatedBusOptions options_;
  std::unique_ptr<board::Board> board_;
  std::unique_ptr<board::IsaCard> isa_;
  std::unique_ptr<board::PciCard> pci_;
  std::unique_ptr<board::EcpPort> ecp_;
  std::vector<std::unique_ptr<board::PciCard>> morePci_;
  SimulatedPortHal hal_;
  bool installed_ = false;
};

// "isa", "pci" or "ecp"; false for anything else.
bool ParseBusKind(const std::string& name, BusKind* kind);

}  // namespace portdrv
