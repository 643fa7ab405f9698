/*
 * Runs scripts inside modal dialogs by means of thread timers, since DoModal does not return to
 * its caller while the dialog is up. Schedule queues a finder with its script; OnTimer polls from
 * the running message loop and calls the script once the finder gives a visible window. A window
 * that outlives its script goes to EndLater, and OnLeftoverTimer ends it. The two global lists own
 * their entries and need no lock, as the callbacks run on the thread that set the timers.
 */
#include "DialogDriver.h"

#include "CWnd.h"
#include "MessageBoxCatcher.h"

#include <vector>

namespace {
struct Pending {
    std::function<HWND()> find;
    DialogScript script;
    UINT_PTR timer = 0;
    // Ticks without a visible dialog. At 500, about 5 seconds at 10 ms each, the script is dropped
    // without being run.
    int waits = 0;
};

std::vector<Pending*> g_pending;

// A dialog that its script left open is ended a few timer ticks later, once what the script posted
// (a key, a close) has had its turn, with a result that no button of the product gives.
struct Leftover {
    HWND dialog;
    UINT_PTR timer;
    int ticks = 0;
};
std::vector<Leftover*> g_leftovers;

void CALLBACK OnLeftoverTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    for (size_t i = 0; i < g_leftovers.size(); ++i) {
        Leftover* leftover = g_leftovers[i];
        // Ticks count only for the entry's own timer, so the fifth comes after about 50 ms.
        if (leftover->timer != timer || ++leftover->ticks < 5)
            continue;
        KillTimer(nullptr, timer);
        g_leftovers.erase(g_leftovers.begin() + static_cast<long>(i));
        // A dialog that has closed by now keeps the result it closed with.
        if (IsWindow(leftover->dialog) && IsWindowVisible(leftover->dialog))
            EndDialog(leftover->dialog, kEndedByDriver);
        delete leftover;
        return;
    }
}

void EndLater(HWND dialog)
{
    Leftover* leftover = new Leftover{dialog, 0};
    leftover->timer = SetTimer(nullptr, 0, 10, OnLeftoverTimer);
    g_leftovers.push_back(leftover);
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    for (size_t i = 0; i < g_pending.size(); ++i) {
        Pending* pending = g_pending[i];
        if (pending->timer != timer)
            continue;
        HWND dialog = pending->find();
        if (!dialog || !IsWindowVisible(dialog)) {
            // Give up after a few seconds rather than hang the test run.
            if (++pending->waits < 500)
                return;
            KillTimer(nullptr, timer);
            g_pending.erase(g_pending.begin() + static_cast<long>(i));
            delete pending;
            return;
        }
        KillTimer(nullptr, timer);
        // Timer and entry go before the script runs: the script may open another dialog, whose
        // message loop calls OnTimer again and changes the list. A live entry would run its script
        // twice.
        g_pending.erase(g_pending.begin() + static_cast<long>(i));
        pending->script(dialog);
        // Also true right after a button ended the dialog, because the window is destroyed only
        // when its modal loop returns; the check in OnLeftoverTimer sorts that out.
        if (IsWindow(dialog))
            EndLater(dialog);
        delete pending;
        return;
    }
}

void Schedule(std::function<HWND()> find, DialogScript script)
{
    Pending* pending = new Pending{std::move(find), std::move(script)};
    // Without a window SetTimer picks the id itself, and OnTimer finds the entry by it. The
    // callback needs a message loop, so it cannot come before the push_back.
    pending->timer = SetTimer(nullptr, 0, 10, OnTimer);
    g_pending.push_back(pending);
}
}

INT_PTR RunDialog(CDialog& dialog, DialogScript script)
{
    Schedule([&dialog] { return dialog.GetSafeHwnd(); }, std::move(script));
    return dialog.DoModal();
}

void OnNextDialog(HWND owner, DialogScript script)
{
    Schedule(
        [owner]() -> HWND {
            HWND active = GetActiveWindow();
            char className[16] = {};
            GetClassNameA(active, className, sizeof(className));
            // Message boxes have the class #32770 too, hence the extra test below.
            bool isDialog = active && active != owner && lstrcmpA(className, "#32770") == 0;
            return isDialog && !IsMessageBoxWindow(active) ? active : nullptr;
        },
        std::move(script));
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

std::string GetText(HWND dialog, int id) { return GetWindowTextOf(GetDlgItem(dialog, id)).Bytes(); }

void Click(HWND dialog, int id)
{
    // Sent, not posted: it returns only when the handler is done, so OnNextDialog has to be called
    // before a click that opens a dialog.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PressEscape(HWND dialog)
{
    HWND focus = GetFocus();
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

void PressCloseBox(HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

int FocusedId(HWND dialog)
{
    HWND focus = GetFocus();
    return focus && GetParent(focus) == dialog ? GetDlgCtrlID(focus) : 0;
}

void PumpMessages(HWND dialog)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A message handled here has already been dispatched and must not be dispatched again.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
