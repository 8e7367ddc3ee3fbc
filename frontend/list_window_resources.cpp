// The list windows' menus: each window's one popup, merged into the frame's bar while it is active.
#include "frontend/front_state.h"
#include "frontend/frame.h"
#include "frontend/list_windows.h"
#include "frontend/memory_dialogs.h"
#include "ui/ui.h"

namespace frontend {

void RegisterListWindowResources() {
  using ui::RegisterMenuResource;
  RegisterMemoryDialogResources();
  RegisterMenuResource(kWindowMenuBase + kWatchWindow, {
      {"ｳｫｯﾁ(&A)", 0, {{"ｳｫｯﾁ追加(&A)..\tIns", 474}, {"取り消し(&C)\tDel", 472}, {"全て取り消し(&l)\tF3", 473}, {},
                       {"要素の表示(&+)\tEnter", 475}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", 423}, {"ｳｫｯﾁ(&W)\tF7", 422}, {},
                       {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  RegisterMenuResource(kWindowMenuBase + kMemoryWindow, {
      {"ﾒﾓﾘ(&M)", 0, {{"ﾊﾞｲﾄ表示(&B)\tB", 430}, {"ﾜｰﾄﾞ表示(&W)\tW", 431}, {"ﾀﾞﾌﾞﾙﾜｰﾄﾞ表示(&D)\tD", 432},
                      {"ｼｮｰﾄﾌﾛｰﾄ(&S)\tS", 433}, {"ﾛﾝｸﾞﾌﾛｰﾄ(&L)\tL", 434}, {"ASCII表示(&C)\tC", 436}, {},
                      {"16進数表示(&H)\tH", 437}, {"10進数表示(&1)\t1", 438}, {},
                      {"ｱﾄﾞﾚｽ設定(&A)..\tF7", 439}, {"ﾃﾞｰﾀ変更(&E)..\tF6", 440}, {},
                      {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  RegisterMenuResource(kWindowMenuBase + kRegisterWindow, {
      {"ﾚｼﾞｽﾀ(&G)", 0, {{"初期化(&Z)\tF3", 455}, {"ｲﾝｸﾘﾒﾝﾄ(&+)", 456}, {"ﾃﾞｸﾘﾒﾝﾄ(&-)", 457},
                        {"値の変更(&C)\tEnter", 454}, {},
                        {"CPUﾚｼﾞｽﾀ", 0, {{"10進数表示(&D)\tF9", 458}, {"ｼﾝﾎﾞﾙ表示(&S)\tF6", 460},
                                          {"ﾒﾓﾘ表示(&M)\tF7", 459}}},
                        {"ｼｽﾃﾑﾚｼﾞｽﾀ表示(&0)", 489}}},
  });
  RegisterMenuResource(kWindowMenuBase + kStackWindow, {
      {"ｽﾀｯｸ(&T)", 0, {{"ｼﾝﾎﾞﾙ表示(&S)\tF6", 470}, {"ｱﾄﾞﾚｽ表示(&A)\tF7", 471}, {},
                       {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  RegisterMenuResource(kWindowMenuBase + kLocalWindow, {
      {"ﾛｰｶﾙ(&L)", 0, {{"要素表示(&+)\tEnter", 477}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", 423}, {"ｳｫｯﾁ(&W)\tF7", 422},
                       {"ｵﾌｾｯﾄ(&O)\tF9", 476}, {}, {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  RegisterMenuResource(kWindowMenuBase + kBackTraceWindow, {
      {"ﾊﾞｯｸﾄﾚｰｽ(&B)", 0, {{"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", 423}, {"ｿｰｽ(&S)\tF9", 468}, {"ｱﾄﾞﾚｽ(&A)\tF7", 469}, {},
                           {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  RegisterMenuResource(kWindowMenuBase + kBreakWindow, {
      {"ﾌﾞﾚｰｸ(&B)", 0, {{"ﾌﾞﾚｰｸ設定(&A)..\tIns", 461}, {"禁止(&D)\tF9,Enter", 462}, {"削除(&C)\tDel", 463},
                        {"全て削除(&l)\tF3", 464}, {}, {"ｱｸｾｽﾌﾞﾚｰｸ(&B)..\tF7", 465}, {},
                        {"設定のﾛｰﾄﾞ(&O)\tF6", 466}, {"設定のｾｰﾌﾞ(&S)\tF4", 467}}},
  });
}

}  // namespace frontend
