/*
 * Forwards calls to the Windows functions through m_hWnd and defines the root record of the
 * runtime class chain, whose null base ends the search in IsDerivedFrom.
 */
#include "CWnd.h"

#include <vector>

const CRuntimeClass CWnd::classCWnd = {"CWnd", nullptr};

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

HWND CWnd::SetFocus() const { return ::SetFocus(m_hWnd); }

void CWnd::SetWindowText(const char* text) const { ::SetWindowTextA(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const { text = GetWindowTextOf(m_hWnd); }

// Returns the icon that was set before, as WM_SETICON reports it.
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL,
                                               reinterpret_cast<LPARAM>(icon)));
}

CString GetWindowTextOf(HWND window)
{
    // The length may be over-estimated for double-byte text; the copy tells the real one.
    int length = ::GetWindowTextLengthA(window);
    if (length <= 0)
        return CString();
    // GetWindowTextA counts the terminator in the size it is given but not in its result: a length
    // of 5 needs a buffer of 6 and gives at most 5 back.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(window, buffer.data(), length + 1);
    return CString(buffer.data(), copied > 0 ? copied : 0);
}
