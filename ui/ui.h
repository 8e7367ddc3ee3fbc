#pragma once
// The window layer: the classes, messages and services the front end's windows are written
// against, over Qt Widgets (nothing of Qt shows through these headers). Include this one header.
//
// Groups and where they are:
//  - types.h: WPARAM/LPARAM/LRESULT, HWND (a TWindow*), HMENU, TPoint, TSize, TRect, TColor, LOGFONT,
//    TEXTMETRIC, MINMAXINFO; messages.h: WM_*, SC_*, SB_*, SIZE_*, MK_*, VK_*, WS_*, CS_*, SW_*, MB_*/ID*,
//    CM_* (exit 24310, cascade 24361, tile 24362, arrange icons 24364), notifications, SM_*, COLOR_*.
//  - response_table.h: TResponseEntry tables built with OnMessage<WM_x, &C::Handler>(),
//    OnCommand<id, &C::Cm>(), OnEnabler<id, &C::Ce>(), OnNotify<id, code, &C::Fn>(),
//    OnRegisteredMessage<&idVariable, &C::Fn>(); each class's Find searches its own table, then its
//    base's. Handler signatures per message are listed there. TCommandEnabler (Enable, SetCheck, SetText).
//  - application.h: TApplication (InitMainWindow, Run, CanClose, IdleAction, SetMainWindow, nCmdShow),
//    PostQuitMessage, PumpWaitingMessages, RegisterWindowMessage, GetTickCount, MessageBeep,
//    TWaitCursor, GetSystemMetrics, GetSysColor.
//  - window.h: TWindow: Attr (Style, X, Y, W, H, Id), Create/Destroy/CloseWindow/CanClose,
//    SetupWindow/CleanupWindow, GetWindowClass (CS_DBLCLKS for double clicks), SendMessage/PostMessage,
//    DefWindowProc/DefaultProcessing, EvCommand/EvCommandEnable, caption, ShowWindow, IsIconic,
//    IsZoomed, BringWindowToTop, SetFocus/GetFocus, client/window rectangles and point mapping,
//    Invalidate/InvalidateRect/Validate/ValidateRect/UpdateWindow/ScrollWindow, Paint(TDC&, erase, rect),
//    the vertical scroll bar, SetTimer/KillTimer, SetCapture/ReleaseCapture, the caret
//    (CreateCaret, ShowCaret, HideCaret, SetCaretPos, DestroyCaret); GetKeyState/GetAsyncKeyState.
//  - mdi.h: TFrameWindow (menu descriptor, MergeMenu/RestoreMenu, GetMenu, command route and
//    popup enablers), TMDIFrame, TDecoratedMDIFrame (Insert bars at Top/Left/Bottom; a command with a
//    bar's id shows or hides it), TMDIClient (active child, cascade, tile; Ctrl+F4/Ctrl+F6 through
//    PreProcessMsg), TMDIChild (menu descriptor merged while active).
//  - menu.h: RegisterMenuResource (UTF-8 templates), TMenuDescr (six merge groups), TMenu by handle
//    (items by id or position, enable, check, modify text, TrackPopupMenu).
//  - gdi.h: TFont (from LOGFONT; cells: GetAveWidth x GetHeight), TBrush, TPen, TDC (colours, cell text
//    in CP932 with TextOut/ExtTextOut, fills, lines, focus rectangle, invert), TClientDC, TPaintDC.
//  - bars.h: TControlBar with TButtonGadget/TSeparatorGadget, TStatusBar with TTextGadget,
//    RegisterBitmapResource.
//  - dialog.h: RegisterDialogResource (controls on a grid), TDialog (Execute, CmOk, CmCancel, items by
//    id), TStatic, TEdit, TComboBox with TComboBoxData, TListBox, TCheckBox, TRadioButton, TButton.
//  - scroll_bar.h: TScrollBar, a scroll-bar control (a window may drive it as its own bar).
//  - edit_file.h: TEditFile, a multi-line edit control on a CP932 text file (load, save, caret
//    lines, search, the edit commands), with TControlColorDC for WM_CTLCOLOREDIT.
//  - services.h: MessageBox, InstallHostDialogs, LoadString/GetResourceString, the clipboard,
//    AcquireInstanceLock. testing.h: helpers for tests (grab, input, answering boxes).
//
// Conventions: one thread; SendMessage runs the handler at once, PostMessage queues; WM_PAINT comes
// once nothing else waits; timers and posted messages keep coming inside modal loops (message boxes,
// dialogs, popup menus). Text is CP932 everywhere except resource templates (UTF-8 in the source).
#include "ui/application.h"
#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/edit_file.h"
#include "ui/font_dialog.h"
#include "ui/gdi.h"
#include "ui/help.h"
#include "ui/mdi.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/response_table.h"
#include "ui/scroll_bar.h"
#include "ui/services.h"
#include "ui/types.h"
#include "ui/window.h"
