// A window seen through its handle: the few calls the dialogs make on themselves and their controls.
#pragma once
#include "CString.h"
#include "RuntimeClass.h"

// SendMessage, SetWindowText and GetWindowText are macros of windows.h: every user must see the
// members under the same names.
#include <windows.h>

class CWnd {
public:
    static const CRuntimeClass classCWnd;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCWnd; }
    bool IsKindOf(const CRuntimeClass* base) const { return GetRuntimeClass()->IsDerivedFrom(base); }

    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HWND SetFocus() const;
    void SetWindowText(const char* text) const;
    void GetWindowText(CString& text) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HICON SetIcon(HICON icon, BOOL bigIcon) const;

    HWND m_hWnd = nullptr;
};

// Whole window text, whatever its length.
CString GetWindowTextOf(HWND window);
