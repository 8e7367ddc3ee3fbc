/*
 * Registers the disassembler's hook table and the link's two single hooks with unset, the caller's
 * collection of missing hooks.
 */
#include "target/link_hooks.h"

#include "target/disassembler_text.h"

void CheckLinkHooks(host::UnsetHooks& unset) {
  const DisassemblerHookTable& d = DisasmHooks;
  unset.AddTable("DisasmHooks", d, d.ReadCodeHalfword, d.RegisterVariableText, d.AddressSymbolText,
                 d.ReadGeneralRegister);
  unset.AddHook(LinkIdleHook);
  unset.AddHook(LinkStopRequestHook);
}
