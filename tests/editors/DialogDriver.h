// Drives real modal dialogs in-process: once a dialog is up, a script types into it and presses
// its buttons, then the dialog is closed with Esc unless the script ended it.
#pragma once
#include "CDialog.h"

#include <functional>
#include <string>

using DialogScript = std::function<void(HWND dialog)>;

// Runs the dialog modally with the script; returns what DoModal returned.
INT_PTR RunDialog(CDialog& dialog, DialogScript script);

// For a script that is about to press a button which opens another modal dialog: runs the
// script on the next dialog window other than owner that becomes active, then closes it with
// Esc. Returns at once; the dialog is handled from inside its own modal loop.
void OnNextDialog(HWND owner, DialogScript script);

// What the script does to a dialog.
void SetText(HWND dialog, int id, const std::string& text);
std::string GetText(HWND dialog, int id);
void Click(HWND dialog, int id);
int FocusedId(HWND dialog);

// Dispatches queued messages, keyboard ones through the dialog's own keyboard handling.
void PumpMessages(HWND dialog);
