#pragma once
// Message numbers and the codes that travel with them, with their usual names and values.
#include <cstdint>

#include "ui/types.h"

namespace ui {

// Window messages.
inline constexpr unsigned WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                          WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                          WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                          WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024, WM_NCHITTEST = 0x0084,
                          WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                          WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_INITDIALOG = 0x0110,
                          WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114,
                          WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F,
                          WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                          WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                          WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
                          WM_MDIACTIVATE = 0x0222, WM_CTLCOLOREDIT = 0x0133, WM_SIZING = 0x0214, WM_USER = 0x0400;

// First number handed out by RegisterWindowMessage.
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;

// WM_SIZE types.
inline constexpr unsigned SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND commands (the low four bits are the system's own).
inline constexpr unsigned SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                          SC_NEXTWINDOW = 0xF040, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;

// WM_VSCROLL codes and scroll bar selectors.
inline constexpr unsigned SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
                          SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
inline constexpr int SB_HORZ = 0, SB_VERT = 1;

// WM_MOUSEACTIVATE answers.
inline constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;

// Mouse message key flags (wParam).
inline constexpr unsigned MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                          MK_MBUTTON = 0x0010;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
inline constexpr unsigned VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                          VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                          VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                          VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                          VK_HELP = 0x2F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
                          VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
                          VK_F12 = 0x7B;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000, WS_MAXIMIZEBOX = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                          WS_THICKFRAME = 0x00040000, WS_SYSMENU = 0x00080000, WS_HSCROLL = 0x00100000,
                          WS_VSCROLL = 0x00200000, WS_CAPTION = 0x00C00000, WS_MAXIMIZE = 0x01000000,
                          WS_CLIPCHILDREN = 0x02000000, WS_VISIBLE = 0x10000000, WS_MINIMIZE = 0x20000000,
                          WS_CHILD = 0x40000000, WS_POPUP = 0x80000000,
                          WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Class styles.
inline constexpr unsigned CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3,
                     SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;

// Message boxes: buttons, icons, default button, modality, and the answers.
inline constexpr unsigned MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_ICONSTOP = 0x0010,
                          MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
                          MB_ICONINFORMATION = 0x0040, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_APPLMODAL = 0x0000,
                          MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
// Cursors and icons by their system numbers.
inline constexpr int IDC_ARROW = 32512, IDC_SIZEWE = 32644, IDI_HAND = 32513;

// Command ids the layer answers itself.
inline constexpr unsigned CM_EXIT = 24310, CM_CASCADECHILDREN = 24361, CM_TILECHILDREN = 24362,
                          CM_ARRANGEICONS = 24364, CM_CLOSECHILDREN = 24365;
// The edit control's commands (TEditFile).
inline constexpr unsigned CM_EDITUNDO = 24321, CM_EDITCUT = 24322, CM_EDITCOPY = 24323, CM_EDITPASTE = 24324,
                          CM_EDITDELETE = 24325, CM_EDITCLEAR = 24326, CM_FILESAVE = 24333;

// Control notifications (the high word of a WM_COMMAND wParam from a control).
inline constexpr unsigned BN_CLICKED = 0, EN_CHANGE = 0x0300, LBN_SELCHANGE = 1, LBN_DBLCLK = 2,
                          CBN_SELCHANGE = 1, CBN_EDITCHANGE = 5, LBN_SETFOCUS = 4;
// A list box with its list keys on (TListBox::EnableListKeys): Del or Ctrl+G was pressed in it.
inline constexpr unsigned LBN_DELETEKEY = 0x0400;

// System metrics.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
                     SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
                     SM_CYVSCROLL = 20, SM_CXSIZE = 30, SM_CYSIZE = 31;

// System colours.
inline constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
                     COLOR_BTNFACE = 15, COLOR_BTNTEXT = 18, COLOR_APPWORKSPACE = 12, COLOR_GRAYTEXT = 17;

// Menu flags.
inline constexpr unsigned MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_ENABLED = 0x0000,
                          MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
                          MF_STRING = 0x0000, MF_SEPARATOR = 0x0800;
inline constexpr unsigned TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002;

// Background modes of a device context.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;

// ExtTextOut options.
inline constexpr unsigned ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;

}  // namespace ui
