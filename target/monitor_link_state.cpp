/*
 * Holds the shared link state and its hooks; a reset closes an open log before its handle is
 * overwritten.
 */
#include "target/monitor_link_state.h"

#include "host/files.h"
#include "target/link_hooks.h"

MonitorLinkState MonitorLink;

host::Hook<void()> LinkIdleHook{"LinkIdleHook"};
host::Hook<int()> LinkStopRequestHook{"LinkStopRequestHook"};

void ResetMonitorLinkState() {
  if (MonitorLink.log.logFile >= 0) host::CloseFile(MonitorLink.log.logFile);
  MonitorLink = MonitorLinkState{};
}
