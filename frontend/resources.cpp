/*
 * Builds the menus and dialogs the frontend later asks for by number, and registers them with the
 * ui layer. The frame's menu, the menus of the command and code windows and the load progress
 * dialog are described here; the remaining ones come from one registration function per group of
 * windows. Menus and windows are tied together by arithmetic: a window's menu is numbered
 * kWindowMenuBase plus the window number. Registration has to come before a window or dialog that
 * uses the resource is opened.
 */
#include "frontend/resources.h"

#include "frontend/command_ids.h"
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

// The group counts below depend on the order of the frame's top-level menus: 1 + 2 + 2 + 2 + 1
// makes the eight entries from file to help. Adding, removing or moving one means adjusting the
// counts as well, or menus end up in the wrong group. An entry with command 0 and a list of its
// own opens a submenu, as the one for saving the three user layouts does.
void RegisterFrontendResources() {
  // Groups: File 1, Edit 2 (edit, search), Container 2 (view, run), Window 2 (window, settings),
  // Help 1. A debugger window's own menu goes into the Object group.
  ui::RegisterMenuResource(kFrameMenu, {
      {"ﾌｧｲﾙ(&F)", 0, {{"ﾛｰﾄﾞ(&L)..", kCmLoad}, {"再ﾛｰﾄﾞ(&R)", kCmReload}, {"ﾓｼﾞｭｰﾙ(&M)..", kCmModule}, {},
                       {"終了(&X)", ui::CM_EXIT}}},
      {"編集(&E)", 0, {{"貼り付け(&P)", kCmPaste}, {"ﾍﾟｰｼﾞ複写(&C)", kCmPageCopy}}},
      {"検索(&S)", 0, {{"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
      {"表示(&V)", 0, {{"ｽﾃｰﾀｽﾊﾞｰ(&S)", kStatusBarId}, {"ﾂｰﾙﾊﾞｰ(&T)", kToolbarId}, {"ｳｲﾝﾄﾞｳﾊﾞｰ(&W)", kWindowBarId}}},
      {"実行(&R)", 0, {{"ﾌﾟﾛｸﾞﾗﾑ実行(&G)\tF5", kCmGo}, {"ｶﾑ(&C)\tF7", kCmCome}, {"ﾄﾚｰｽ(&T)\tF8", kCmTrace},
                       {"ｽﾃｯﾌﾟ(&S)\tF10", kCmStep}, {"ﾘﾀｰﾝ実行(&U)\tCtrl+F5", kCmReturn}, {"強制ﾌﾞﾚｰｸ(&B)\tESC", kCmForceBreak},
                       {"ﾌﾞﾚｰｸﾎﾟｲﾝﾄ(&P)\tF9", kCmBreakpoint}, {},
                       {"ｴﾐｭﾚｰｼｮﾝROM設定(&R)..", kCmEmulationRom}, {"CPU環境設定(&V)..", kCmCpuEnvironment}}},
      {"ｳｲﾝﾄﾞｳ(&W)", 0, {{"ｶｽｹｰﾄﾞ(&C)", ui::CM_CASCADECHILDREN}, {"ﾀｲﾙ(&T)", ui::CM_TILECHILDREN},
                         {"ｱｲｺﾝ整列(&I)", ui::CM_ARRANGEICONS}, {},
                         {"ﾕｰｻﾞ配置1(&1)\tCtrl+1", kCmUserLayout1}, {"ﾕｰｻﾞ配置2(&2)\tCtrl+2", kCmUserLayout2}, {"ﾕｰｻﾞ配置3(&3)\tCtrl+3", kCmUserLayout3},
                         {"ｳｲﾝﾄﾞｳ配置保存(&S)..", 0, {{"ﾕｰｻﾞ配置1(&1)", kCmSaveLayout1}, {"ﾕｰｻﾞ配置2(&2)", kCmSaveLayout2}, {"ﾕｰｻﾞ配置3(&3)", kCmSaveLayout3}}},
                         {}, {"ｺﾏﾝﾄﾞ(&M)", ActivateWindowCommand(kCommandWindowNumber)}}},
      {"設定(&O)", 0, {{"色選択(&S)..", kCmColors}, {"ﾂｰﾙﾊﾞｰ設定(&T)..", kCmToolbarSettings}, {"ﾌｫﾝﾄ設定(&F)..", kCmFont},
                       {"ｵﾌﾟｼｮﾝ設定(&O)..", kCmOptions}, {"ｳｲﾝﾄﾞｳﾘｻｲｽﾞ(&R)", kCmResizeWindows}, {"環境設定(&C)", kCmEnvironment}, {},
                       {"ﾋﾝﾄ(&H)", kCmHint}}},
      {"ﾍﾙﾌﾟ(&H)", 0, {{"目次(&C)", kCmHelpContents}, {"ｷｰﾜｰﾄﾞで検索(&S)...", kCmHelpSearch}, {}, {"ORVALEについて(&A)...", kCmAbout}}},
  });
  // These entries carry the same command ids as the frame's edit and search menus, so a choice
  // means the same from either place. The key names after the tab are part of the caption; no key
  // is bound in this function, so a changed key has to be changed in the captions too.
  ui::RegisterMenuResource(kWindowMenuBase + kCommandWindowNumber, {
      {"ｺﾏﾝﾄﾞ(&C)", 0, {{"貼り付け(&P)\tShift+Ins", kCmPaste}, {"ﾍﾟｰｼﾞ複写(&C)\tCtrl+Ins", kCmPageCopy}, {},
                        {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
  // The two code windows' menu (kCmCodeViewSwitch and kCmCodeLineNumber are retitled for the view shown).
  for (int n : {kCodeWindow, kCode1Window})
    ui::RegisterMenuResource(kWindowMenuBase + n, {
        {"ｺｰﾄﾞ(&C)", 0, {{"ｱｾﾝﾌﾞﾗ(&A)\tF3", kCmCodeViewSwitch}, {"ﾓｼﾞｭｰﾙ(&M)..\tF1", kCmModule}, {"行番号(&L)..\tCtrl+QL", kCmCodeLineNumber},
                         {"先頭(&T)\tCtrl+QR", kCmCodeTop}, {"最後(&B)\tCtrl+QC", kCmCodeBottom}, {"PC位置(&P)\tCtrl+QP", kCmCodePcPosition}, {},
                         {"ﾌｧｲﾙﾛｯｸ(&O)", kCmCodeFileLock}, {"関数ﾛｯｸ(&U)", kCmCodeFunctionLock}, {"ﾌﾘｯﾌﾟﾓｰﾄﾞ(&X)", kCmCodeFlip}, {},
                         {"ｳｫｯﾁ(&W)\tCtrl+W", kCmWatch}, {"ｲﾝｽﾍﾟｸﾄ(&I)\tF6", kCmInspect}, {},
                         {"ﾍﾟｰｼﾞ複写(&C)\tCtrl+Ins", kCmPageCopy}, {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
    });
  // Each of these functions registers the resources of its own windows or dialogs. A new group
  // needs a call here, or its numbers stay unknown to the ui layer.
  RegisterListWindowResources();
  RegisterMemoWindowResources();
  RegisterHistoryWindowResources();
  // Includes the register value dialog, which EditRegisterValue opens by its number.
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
