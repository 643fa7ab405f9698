// Drives real modal dialogs in-process: once a dialog is up, a script types into it and presses
// its buttons. A dialog that the script leaves open is ended with kEndedByDriver, a result no
// button of the product gives, so a test that expects IDCANCEL sees whether Esc really worked.
#pragma once
#include "CDialog.h"

#include <functional>
#include <string>

using DialogScript = std::function<void(HWND dialog)>;

inline constexpr INT_PTR kEndedByDriver = 0xD71;

// Runs the dialog modally with the script; returns what DoModal returned.
INT_PTR RunDialog(CDialog& dialog, DialogScript script);

// For a script that is about to press a button which opens another modal dialog: runs the
// script on the next dialog window other than owner that becomes active, then ends it like
// RunDialog does. Returns at once; the dialog is handled from inside its own modal loop.
void OnNextDialog(HWND owner, DialogScript script);

// What the script does to a dialog.
void SetText(HWND dialog, int id, const std::string& text);
std::string GetText(HWND dialog, int id);
void Click(HWND dialog, int id);
// A real Escape key to the focused control, and the caption's close box; both only posted, so they
// take effect once the script has returned to the dialog's own modal loop.
void PressEscape(HWND dialog);
void PressCloseBox(HWND dialog);
int FocusedId(HWND dialog);

// Dispatches queued messages, keyboard ones through the dialog's own keyboard handling.
void PumpMessages(HWND dialog);

// The ways to close a dialog without any of its other buttons, with what DoModal returns for each.
struct CloseWay {
    const char* how;
    DialogScript close;
    INT_PTR result;
};
inline const CloseWay kCloseWays[] = {
    {"关闭", [](HWND h) { Click(h, IDOK); }, IDOK},
    {"Esc", [](HWND h) { PressEscape(h); }, IDCANCEL},
    {"close box", [](HWND h) { PressCloseBox(h); }, IDCANCEL},
};
