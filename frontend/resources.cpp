#include "frontend/resources.h"

#include "frontend/debug_dialogs.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/history_window.h"
#include "frontend/io_window.h"
#include "frontend/ins_window.h"
#include "frontend/list_windows.h"
#include "frontend/load_progress.h"
#include "frontend/memo_window.h"
#include "frontend/option_dialog.h"
#include "frontend/toolbar.h"
#include "ui/ui.h"

namespace frontend {

using ui::TMenuItemTemplate;

void RegisterFrontendResources() {
  // Groups: File 1, Edit 2 (edit, search), Container 2 (view, run), Window 2 (window, settings),
  // Help 1. A debugger window's own menu goes into the Object group.
  ui::RegisterMenuResource(kFrameMenu, {
      {"ﾌｧｲﾙ(&F)", 0, {{"ﾛｰﾄﾞ(&L)..", 406}, {"再ﾛｰﾄﾞ(&R)", 407}, {"ﾓｼﾞｭｰﾙ(&M)..", 447}, {},
                       {"終了(&X)", ui::CM_EXIT}}},
      {"編集(&E)", 0, {{"貼り付け(&P)", 409}, {"ﾍﾟｰｼﾞ複写(&C)", 410}}},
      {"検索(&S)", 0, {{"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
      {"表示(&V)", 0, {{"ｽﾃｰﾀｽﾊﾞｰ(&S)", 32040}, {"ﾂｰﾙﾊﾞｰ(&T)", 32041}, {"ｳｲﾝﾄﾞｳﾊﾞｰ(&W)", 32042}}},
      {"実行(&R)", 0, {{"ﾌﾟﾛｸﾞﾗﾑ実行(&G)\tF5", 411}, {"ｶﾑ(&C)\tF7", 412}, {"ﾄﾚｰｽ(&T)\tF8", 413},
                       {"ｽﾃｯﾌﾟ(&S)\tF10", 414}, {"ﾘﾀｰﾝ実行(&U)\tCtrl+F5", 415}, {"強制ﾌﾞﾚｰｸ(&B)\tESC", 416},
                       {"ﾌﾞﾚｰｸﾎﾟｲﾝﾄ(&P)\tF9", 417}, {},
                       {"ｴﾐｭﾚｰｼｮﾝROM設定(&R)..", 512}, {"CPU環境設定(&V)..", 513}}},
      {"ｳｲﾝﾄﾞｳ(&W)", 0, {{"ｶｽｹｰﾄﾞ(&C)", ui::CM_CASCADECHILDREN}, {"ﾀｲﾙ(&T)", ui::CM_TILECHILDREN},
                         {"ｱｲｺﾝ整列(&I)", ui::CM_ARRANGEICONS}, {},
                         {"ﾕｰｻﾞ配置1(&1)\tCtrl+1", 424}, {"ﾕｰｻﾞ配置2(&2)\tCtrl+2", 425}, {"ﾕｰｻﾞ配置3(&3)\tCtrl+3", 426},
                         {"ｳｲﾝﾄﾞｳ配置保存(&S)..", 0, {{"ﾕｰｻﾞ配置1(&1)", 427}, {"ﾕｰｻﾞ配置2(&2)", 428}, {"ﾕｰｻﾞ配置3(&3)", 429}}},
                         {}, {"ｺﾏﾝﾄﾞ(&M)", 542}}},
      {"設定(&O)", 0, {{"色選択(&S)..", 400}, {"ﾂｰﾙﾊﾞｰ設定(&T)..", 402}, {"ﾌｫﾝﾄ設定(&F)..", 403},
                       {"ｵﾌﾟｼｮﾝ設定(&O)..", 404}, {"ｳｲﾝﾄﾞｳﾘｻｲｽﾞ(&R)", 405}, {"環境設定(&C)", 511}, {},
                       {"ﾋﾝﾄ(&H)", 419}}},
      {"ﾍﾙﾌﾟ(&H)", 0, {{"目次(&C)", 486}, {"ｷｰﾜｰﾄﾞで検索(&S)...", 487}, {}, {"ORVALEについて(&A)...", 530}}},
  });
  ui::RegisterMenuResource(kWindowMenuBase + kCommandWindowNumber, {
      {"ｺﾏﾝﾄﾞ(&C)", 0, {{"貼り付け(&P)\tShift+Ins", 409}, {"ﾍﾟｰｼﾞ複写(&C)\tCtrl+Ins", 410}, {},
                        {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
  });
  // The two code windows' menu (items 445 and 446 are retitled for the view shown).
  for (int n : {kCodeWindow, kCode1Window})
    ui::RegisterMenuResource(kWindowMenuBase + n, {
        {"ｺｰﾄﾞ(&C)", 0, {{"ｱｾﾝﾌﾞﾗ(&A)\tF3", 445}, {"ﾓｼﾞｭｰﾙ(&M)..\tF1", 447}, {"行番号(&L)..\tCtrl+QL", 446},
                         {"先頭(&T)\tCtrl+QR", 448}, {"最後(&B)\tCtrl+QC", 449}, {"PC位置(&P)\tCtrl+QP", 450}, {},
                         {"ﾌｧｲﾙﾛｯｸ(&O)", 451}, {"関数ﾛｯｸ(&U)", 452}, {"ﾌﾘｯﾌﾟﾓｰﾄﾞ(&X)", 453}, {},
                         {"ｳｫｯﾁ(&W)\tCtrl+W", 422}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", 423}, {},
                         {"ﾍﾟｰｼﾞ複写(&C)\tCtrl+Ins", 410}, {"文字列の検索..(&F)", 482}, {"次を検索(&N)", 483}}},
    });
  RegisterListWindowResources();
  RegisterMemoWindowResources();
  RegisterHistoryWindowResources();
  RegisterOptionDialogResources();
  RegisterBarResources();
  RegisterIoWindowResources();
  RegisterInsWindowResources();
  RegisterDebugDialogResources();
  // The load's progress: the bar and its percentage (the title is the file's name).
  ui::RegisterDialogResource(kProgressDialog, {"", {{ui::ControlKind::ProgressBar, kProgressBar, "", 0, 0},
                                                    {ui::ControlKind::Static, kProgressText, "0 %", 1, 0}}});
}

}  // namespace frontend
