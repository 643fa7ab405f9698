// Dialog data exchange: copies between a dialog's members and its controls.
#pragma once
#include "CDialog.h"
#include "CString.h"

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control's handle; null when the template has no such control.
    HWND PrepareCtrl(int id) const { return ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id); }

    BOOL m_bSaveAndValidate;   // TRUE: controls to members
    CDialog* m_pDlgWnd;
};

// The whole text of the control, with no length limit and no validation.
void DDX_Text(CDataExchange* pDX, int id, CString& value);

// Binds a control member to the control with that id.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
