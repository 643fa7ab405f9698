/*
 * Moves text or a handle between one control and a dialog member; for an id without a control,
 * DDX_Text leaves the member unchanged and DDX_Control sets a null handle.
 */
#include "DataExchange.h"

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    HWND control = pDX->PrepareCtrl(id);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = GetWindowTextOf(control);
    else
        ::SetWindowTextA(control, value);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    control.m_hWnd = pDX->PrepareCtrl(id);
}
