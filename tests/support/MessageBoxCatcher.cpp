/*
 * A hook on the calling thread sees each sent message after its window has handled it. When a
 * message box has finished WM_INITDIALOG, the catcher reads its caption, text, style and owner,
 * chooses an answer and posts the matching button click, which the box handles in its own message
 * loop. The static hook procedure finds the catcher through g_active, so the catcher created last
 * gets the boxes.
 */
#include "MessageBoxCatcher.h"

namespace {
MessageBoxCatcher* g_active = nullptr;

// The box is not shown yet when WM_INITDIALOG returns: ask the control's own style, not
// IsWindowVisible, which also looks at the (still hidden) box.
bool IsShownControl(HWND control) { return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE); }

std::string WindowText(HWND window)
{
    char text[8192] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

int DefaultButtonOf(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The low four bits of a button's style are its kind, so they are compared as a number,
        // not tested as flags.
        if ((GetWindowLongA(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON && IsShownControl(child))
            return GetDlgCtrlID(child);
    }
    return IDOK;
}
}

// Ordinary dialogs have the class #32770 too, so the children decide: one that is neither a button
// nor a static, or a button with an id outside IDOK to IDCONTINUE, rules the window out. At least
// one button is needed.
bool IsMessageBoxWindow(HWND dialog)
{
    char className[64] = {};
    GetClassNameA(dialog, className, sizeof(className));
    if (lstrcmpA(className, "#32770") != 0)
        return false;
    bool hasButton = false;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameA(child, className, sizeof(className));
        int id = GetDlgCtrlID(child);
        if (lstrcmpiA(className, "Button") == 0) {
            if (id < IDOK || id > IDCONTINUE)
                return false;
            hasButton = true;
        } else if (lstrcmpiA(className, "Static") != 0) {
            return false;
        }
    }
    return hasButton;
}

unsigned RebuildMessageBoxStyle(HWND box)
{
    auto has = [box](int id) { return IsShownControl(GetDlgItem(box, id)); };
    unsigned style = MB_OK;
    // Button ids by position, for the default button below; 0 means there is no such button.
    int order[3] = {IDOK, 0, 0};
    // The three-button set is tested first, because a Yes/No/Cancel box would also pass the Yes/No
    // test.
    if (has(IDYES) && has(IDNO) && has(IDCANCEL)) { style = MB_YESNOCANCEL; order[0] = IDYES; order[1] = IDNO; order[2] = IDCANCEL; }
    else if (has(IDYES) && has(IDNO)) { style = MB_YESNO; order[0] = IDYES; order[1] = IDNO; }
    else if (has(IDOK) && has(IDCANCEL)) { style = MB_OKCANCEL; order[1] = IDCANCEL; }
    else if (has(IDRETRY) && has(IDCANCEL)) { style = MB_RETRYCANCEL; order[0] = IDRETRY; order[1] = IDCANCEL; }

    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (!icon)
            continue;
        // LoadIcon gives the same shared handle for a system icon each time, so comparing handles
        // is enough to tell which icon it is.
        if (icon == LoadIcon(nullptr, IDI_QUESTION)) style |= MB_ICONQUESTION;
        else if (icon == LoadIcon(nullptr, IDI_INFORMATION)) style |= MB_ICONINFORMATION;
        else if (icon == LoadIcon(nullptr, IDI_WARNING)) style |= MB_ICONWARNING;
        else if (icon == LoadIcon(nullptr, IDI_ERROR)) style |= MB_ICONERROR;
    }

    // A Yes/No box with the question icon and No as default gives 0x04 | 0x20 | 0x100 = 0x124. A
    // default in first place adds no bits.
    int def = DefaultButtonOf(box);
    if (def == order[1]) style |= MB_DEFBUTTON2;
    else if (order[2] && def == order[2]) style |= MB_DEFBUTTON3;
    return style;
}

MessageBoxCatcher::MessageBoxCatcher(std::deque<int> answers) : m_answers(std::move(answers))
{
    g_active = this;
    m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, HookProc, nullptr, GetCurrentThreadId());
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    // A catcher created later may have taken over; its registration must stay.
    if (g_active == this)
        g_active = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && g_active) {
        const CWPRETSTRUCT* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (message->message == WM_INITDIALOG && IsMessageBoxWindow(message->hwnd))
            g_active->OnDialogShown(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxCatcher::OnDialogShown(HWND box)
{
    CaughtBox caught;
    caught.caption = WindowText(box);
    // The message text is in the static with the id 0xFFFF.
    caught.text = WindowText(GetDlgItem(box, 0xFFFF));
    caught.style = RebuildMessageBoxStyle(box);
    caught.owner = GetWindow(box, GW_OWNER);
    if (m_answers.empty()) {
        caught.answer = DefaultButtonOf(box);
    } else {
        caught.answer = m_answers.front();
        m_answers.pop_front();
    }
    m_boxes.push_back(caught);
    // Posted, not sent: the box is still being set up inside this hook, and the click must wait
    // until its message loop runs.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(caught.answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, caught.answer)));
}
