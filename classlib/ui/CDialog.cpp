/*
 * Runs a modal dialog from a template. DoModal passes the object through DialogBoxParamA to
 * DialogProc, which stores it in DWLP_USER at WM_INITDIALOG and from then on routes WM_COMMAND to
 * OnCommand. UpdateData moves data through DoDataExchange: to the controls at the start, back to
 * the members on OK. The window handle and the control objects in m_items last until WM_NCDESTROY.
 */
#include "CDialog.h"

#include "CWinApp.h"
#include "DataExchange.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

HWND CDialog::FindOwner() const
{
    if (m_pParentWnd)
        return m_pParentWnd->GetSafeHwnd();
    // Without a parent, the main window owns the dialog, unless this is the main window.
    CWnd* main = AfxGetMainWnd();
    if (main && main != this && main->GetSafeHwnd())
        return main->GetSafeHwnd();
    return GetActiveWindow();
}

INT_PTR CDialog::DoModal()
{
    return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), FindOwner(),
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

CWnd* CDialog::GetDlgItem(int id)
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item)
        return nullptr;
    // One object is kept per id, so repeated calls return the same pointer; its handle is
    // refreshed each time.
    std::unique_ptr<CWnd>& slot = m_items[id];
    if (!slot)
        slot = std::make_unique<CWnd>();
    slot->m_hWnd = item;
    return slot.get();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    // Clicks, Enter and Esc arrive with notification code 0; edit notifications are ignored.
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    UINT id = LOWORD(wParam);
    if (const CCmdMapEntry* entry = GetCommandMap()) {
        // The table ends at the entry whose three fields are all zero, so an entry with id 0 and a
        // handler is still searched.
        for (; entry->id != 0 || entry->member || entry->function; ++entry) {
            if (entry->id != id)
                continue;
            // The first match ends the search, so an entry for IDOK or IDCANCEL takes the place of
            // OnOK or OnCancel.
            if (entry->member)
                (this->*(entry->member))();
            else
                entry->function();
            return TRUE;
        }
    }
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        CDialog* self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        // Set before OnInitDialog, because the data exchange finds the controls through this
        // handle.
        self->m_hWnd = hwnd;
        return self->OnInitDialog();
    }
    CDialog* self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when nothing is stored yet.
    if (!self)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return self->OnCommand(wParam, lParam);
    case WM_NCDESTROY:
        self->m_items.clear();
        self->m_hWnd = nullptr;
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        break;
    default:
        break;
    }
    return FALSE;
}
