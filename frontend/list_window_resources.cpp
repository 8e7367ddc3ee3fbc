// The list windows' menus: each window's one popup, merged into the frame's bar while it is active.
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/frame.h"
#include "frontend/list_windows.h"
#include "frontend/memory_dialogs.h"
#include "ui/ui.h"

namespace frontend {

// Each menu is registered under kWindowMenuBase plus its window's number, so the sum must stay in
// step with the window numbers. Find, find next, inspect and watch use the same command in several
// menus, so the command alone does not tell which window it was chosen for.
void RegisterListWindowResources() {
  using ui::RegisterMenuResource;
  RegisterMemoryDialogResources();
  // The text after a tab is only the label of a key and binds nothing; a changed key needs the
  // window's own key handling changed with it.
  RegisterMenuResource(kWindowMenuBase + kWatchWindow, {
      {"ｳｫｯﾁ(&A)", 0, {{"ｳｫｯﾁ追加(&A)..\tIns", kCmWatchAdd}, {"取り消し(&C)\tDel", kCmWatchDelete}, {"全て取り消し(&l)\tF3", kCmWatchDeleteAll}, {},
                       {"要素の表示(&+)\tEnter", kCmWatchExpand}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", kCmInspect}, {"ｳｫｯﾁ(&W)\tF7", kCmWatch}, {},
                       {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  // The empty entries split the choices into unit, number base, address and data, and search.
  RegisterMenuResource(kWindowMenuBase + kMemoryWindow, {
      {"ﾒﾓﾘ(&M)", 0, {{"ﾊﾞｲﾄ表示(&B)\tB", kCmMemoryByte}, {"ﾜｰﾄﾞ表示(&W)\tW", kCmMemoryWord}, {"ﾀﾞﾌﾞﾙﾜｰﾄﾞ表示(&D)\tD", kCmMemoryDword},
                      {"ｼｮｰﾄﾌﾛｰﾄ(&S)\tS", kCmMemorySingle}, {"ﾛﾝｸﾞﾌﾛｰﾄ(&L)\tL", kCmMemoryDouble}, {"ASCII表示(&C)\tC", kCmMemoryAscii}, {},
                      {"16進数表示(&H)\tH", kCmMemoryHex}, {"10進数表示(&1)\t1", kCmMemoryDecimal}, {},
                      {"ｱﾄﾞﾚｽ設定(&A)..\tF7", kCmMemoryAddress}, {"ﾃﾞｰﾀ変更(&E)..\tF6", kCmMemoryData}, {},
                      {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  // The CPU register choices sit in a nested popup, which carries command 0 because it only opens
  // its list. This menu and the breakpoint one have no search entries.
  RegisterMenuResource(kWindowMenuBase + kRegisterWindow, {
      {"ﾚｼﾞｽﾀ(&G)", 0, {{"初期化(&Z)\tF3", kCmRegisterClear}, {"ｲﾝｸﾘﾒﾝﾄ(&+)", kCmRegisterIncrement}, {"ﾃﾞｸﾘﾒﾝﾄ(&-)", kCmRegisterDecrement},
                        {"値の変更(&C)\tEnter", kCmRegisterChange}, {},
                        {"CPUﾚｼﾞｽﾀ", 0, {{"10進数表示(&D)\tF9", kCmRegisterDecimal}, {"ｼﾝﾎﾞﾙ表示(&S)\tF6", kCmRegisterSymbol},
                                          {"ﾒﾓﾘ表示(&M)\tF7", kCmRegisterMemory}}},
                        {"ｼｽﾃﾑﾚｼﾞｽﾀ表示(&0)", kCmRegisterSystem}}},
  });
  RegisterMenuResource(kWindowMenuBase + kStackWindow, {
      {"ｽﾀｯｸ(&T)", 0, {{"ｼﾝﾎﾞﾙ表示(&S)\tF6", kCmStackSymbol}, {"ｱﾄﾞﾚｽ表示(&A)\tF7", kCmStackAddress}, {},
                       {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  // F6 and F7 stand for inspect and watch here as in the watch menu, but for other commands in the
  // memory, register, stack and breakpoint menus.
  RegisterMenuResource(kWindowMenuBase + kLocalWindow, {
      {"ﾛｰｶﾙ(&L)", 0, {{"要素表示(&+)\tEnter", kCmLocalExpand}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", kCmInspect}, {"ｳｫｯﾁ(&W)\tF7", kCmWatch},
                       {"ｵﾌｾｯﾄ(&O)\tF9", kCmLocalOffset}, {}, {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  RegisterMenuResource(kWindowMenuBase + kBackTraceWindow, {
      {"ﾊﾞｯｸﾄﾚｰｽ(&B)", 0, {{"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", kCmInspect}, {"ｿｰｽ(&S)\tF9", kCmBackTraceSource}, {"ｱﾄﾞﾚｽ(&A)\tF7", kCmBackTraceAddress}, {},
                           {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  // The toggle's label names two keys, F9 and Enter, for one command.
  RegisterMenuResource(kWindowMenuBase + kBreakWindow, {
      {"ﾌﾞﾚｰｸ(&B)", 0, {{"ﾌﾞﾚｰｸ設定(&A)..\tIns", kCmBreakAdd}, {"禁止(&D)\tF9,Enter", kCmBreakToggle}, {"削除(&C)\tDel", kCmBreakDelete},
                        {"全て削除(&l)\tF3", kCmBreakDeleteAll}, {}, {"ｱｸｾｽﾌﾞﾚｰｸ(&B)..\tF7", kCmAccessBreak}, {},
                        {"設定のﾛｰﾄﾞ(&O)\tF6", kCmBreakLoad}, {"設定のｾｰﾌﾞ(&S)\tF4", kCmBreakSave}}},
  });
}

}  // namespace frontend
