// Catches the message boxes that the calling thread shows, records what they say and answers
// them, so that code which asks the user runs for real in a test.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

struct CaughtBox {
    std::string caption;
    std::string text;      // code page 936 bytes
    unsigned style = 0;    // rebuilt from the box: buttons | icon | default button, e.g. 0x24
    HWND owner = nullptr;
    int answer = 0;        // the button pressed
};

class MessageBoxCatcher {
public:
    // answers: the buttons to press (IDYES, IDNO, IDOK...), one per box in order; once they run
    // out, each box gets its default button.
    explicit MessageBoxCatcher(std::deque<int> answers = {});
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const std::vector<CaughtBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void OnDialogShown(HWND box);

    HHOOK m_hook = nullptr;
    std::deque<int> m_answers;
    std::vector<CaughtBox> m_boxes;
};

// Whether a dialog window is a message box (only statics and standard buttons as children).
bool IsMessageBoxWindow(HWND dialog);

// Reads a message box's buttons, icon and default button back into MB_* style bits.
unsigned RebuildMessageBoxStyle(HWND box);
