// A modal dialog built from a dialog template in the program's resources.
#pragma once
#include "CWnd.h"

#include <map>
#include <memory>

class CDataExchange;
class CDialog;

// One command of a message map: a button id and either a member of the dialog or a free
// function (commands that several dialogs share).
struct CCmdMapEntry {
    UINT id;
    void (CDialog::*member)();
    void (*function)();
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog; IDOK, IDCANCEL or the value given to EndDialog, -1 when
    // the template cannot be loaded.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    // TRUE copies the controls into the members, FALSE shows the members in the controls.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The control with that id, or null; the object lives as long as the dialog's window.
    CWnd* GetDlgItem(int id);

    UINT GetTemplateId() const { return m_templateId; }

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual const CCmdMapEntry* GetCommandMap() const { return nullptr; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND FindOwner() const;

    UINT m_templateId;
    CWnd* m_pParentWnd;
    std::map<int, std::unique_ptr<CWnd>> m_items;
};

// A message map: a table of button ids and their handlers, searched when a button is clicked.
#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const CCmdMapEntry* GetCommandMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)               \
    const CCmdMapEntry* theClass::GetCommandMap() const      \
    {                                                        \
        typedef theClass ThisClass;                          \
        static const CCmdMapEntry entries[] = {

#define ON_BN_CLICKED(id, memberFxn) {static_cast<UINT>(id), static_cast<void (CDialog::*)()>(&ThisClass::memberFxn), nullptr},
#define ON_BN_CLICKED_FN(id, function) {static_cast<UINT>(id), nullptr, &function},

#define END_MESSAGE_MAP()      \
            {0, nullptr, nullptr} \
        };                     \
        return entries;        \
    }
