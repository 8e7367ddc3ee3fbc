#include "portdrv/port_hal.h"

#include "portdrv/linux_port_hal.h"

namespace portdrv {
namespace {

struct HalSlot {
  LinuxPortHal machine;          // this machine's ports
  PortHal* installed = nullptr;  // a back end put in its place
};
HalSlot Hal;

}  // namespace

PortHal& CurrentPortHal() { return Hal.installed != nullptr ? *Hal.installed : Hal.machine; }

void InstallPortHal(PortHal* hal) { Hal.installed = hal; }

}  // namespace portdrv
