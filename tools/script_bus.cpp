/*
 * Puts a simulated bus in place and keeps it in one file-wide object until the process ends. The
 * kind is parsed first, then the work directory is settled, and the bus is created and installed
 * last, so a failed start leaves no bus installed.
 */
#include "tools/script_bus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "portdrv/simulated_bus.h"

namespace {

struct ScriptBus {
  std::unique_ptr<portdrv::SimulatedBus> bus;
  std::string folder;  // the private work directory, when one was made
};
ScriptBus scriptBus;

void StopScriptBus() {
  scriptBus.bus.reset();
  // The folder name is set only for a directory made here, so one supplied by the caller is left
  // alone.
  if (!scriptBus.folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scriptBus.folder, ignored);
    scriptBus.folder.clear();
  }
}

}  // namespace

bool StartScriptBus(const std::string& kind, std::string& workdir, std::string& channelOption) {
  namespace fs = std::filesystem;
  portdrv::SimulatedBusOptions options;
  if (!portdrv::ParseBusKind(kind, &options.kind)) {
    std::fprintf(stderr, "engine-script: --bus takes isa, pci or ecp, not %s\n", kind.c_str());
    return false;
  }
  // Registered before the folder is made, so the folder is also removed when the copy below fails
  // and the function returns early.
  std::atexit(StopScriptBus);
  if (workdir.empty()) {
    char pattern[] = "/tmp/vxoscriptXXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    scriptBus.folder = pattern;
    std::error_code ignored;
    const fs::path config = fs::read_symlink("/proc/self/exe", ignored).parent_path() / "VXODEBUG.CFG";
    std::error_code error;
    fs::copy_file(config, fs::path(scriptBus.folder) / "VXODEBUG.CFG", error);
    if (error) {
      std::fprintf(stderr, "engine-script: no %s\n", config.c_str());
      return false;
    }
    workdir = scriptBus.folder;
  }
  scriptBus.bus = std::make_unique<portdrv::SimulatedBus>(options);
  scriptBus.bus->Install();
  channelOption = scriptBus.bus->ChannelOption();
  return true;
}
