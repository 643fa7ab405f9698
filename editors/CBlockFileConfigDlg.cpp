/*
 * Moves four rule lists between their files and the edit boxes. Opening loads the files into the
 * members and shows them; saving reads the boxes, tidies and checks the text, then writes the
 * files one after another. All questions come before the first write, so a No leaves every file as
 * it was. A write that fails does not undo the earlier ones.
 */
#include "CBlockFileConfigDlg.h"

#include "AfxMessageBox.h"
#include "DataExchange.h"
#include "EditorSteps.h"
#include "EditorTexts.h"
#include "FilterControl.h"
#include "ListEdits.h"
#include "RuleList.h"

IMPLEMENT_DYNAMIC(CBlockFileConfigDlg, CDialog)

CBlockFileConfigDlg::CBlockFileConfigDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Serves both directions: UpdateData(FALSE) copies members to boxes and UpdateData(TRUE) copies
// boxes to members. The CEdit members are bound to the boxes whose lists can send the focus back.
void CBlockFileConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REGULAR_DIRS, m_monitoredDirs);
    DDX_Text(pDX, IDC_REGULAR_NAMES, m_blockedNames);
    DDX_Text(pDX, IDC_REGULAR_ALLOWED_DIRS, m_allowedDirs);
    DDX_Control(pDX, IDC_REGULAR_DIRS, m_editMonitoredDirs);
    DDX_Control(pDX, IDC_REGULAR_NAMES, m_editBlockedNames);
    DDX_Text(pDX, IDC_REGULAR_NAME_PARTS, m_blockedParts);
    DDX_Control(pDX, IDC_REGULAR_NAME_PARTS, m_editBlockedParts);
}

BEGIN_MESSAGE_MAP(CBlockFileConfigDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_SETTINGS, SaveRegularLists)
    ON_BN_CLICKED_FN(IDC_RESTART_FILTER, RestartFilter)
    ON_BN_CLICKED_FN(IDC_STOP_FILTER, StopFilter)
    ON_BN_CLICKED_FN(IDC_SHOW_STATUS, ShowFilterStatus)
END_MESSAGE_MAP()

BOOL CBlockFileConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadListText(kRegularMonitoredDirs, m_monitoredDirs);
    LoadListText(kRegularBlockedNames, m_blockedNames);
    LoadListText(kRegularBlockedParts, m_blockedParts);
    LoadListText(kRegularAllowedDirs, m_allowedDirs);
    // The loaded text is only in the members until this call shows it.
    UpdateData(FALSE);
    return TRUE;
}

void CBlockFileConfigDlg::SaveRegularLists()
{
    if (AfxMessageBox(kAskSaveSettings, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // From here the members hold what was typed. Later tidying changes the members and the saved
    // text, not what the boxes show.
    UpdateData(TRUE);

    m_monitoredDirs = TidyListText(m_monitoredDirs);
    if (!ConfirmUnfilledList(m_monitoredDirs, kMinMonitoredDirsText, kAskNoMonitoredDirs, m_editMonitoredDirs))
        return;
    m_blockedNames = TidyListText(m_blockedNames);
    // Both black lists are tidied before the test because either can satisfy it. With names empty
    // and parts "abc" no question is asked; with both empty there is one question, and No puts the
    // focus on the names box.
    m_blockedParts = TidyListText(m_blockedParts);
    // One filled-in black list is enough.
    if (!IsListFilledIn(m_blockedParts, kMinOtherListText) &&
        !ConfirmUnfilledList(m_blockedNames, kMinOtherListText, kAskNoFileNames, m_editBlockedNames))
        return;

    if (!SaveListOrFocus(kRegularMonitoredDirs, m_monitoredDirs, m_editMonitoredDirs) ||
        !SaveListOrFocus(kRegularBlockedNames, m_blockedNames, m_editBlockedNames) ||
        !SaveListOrFocus(kRegularBlockedParts, m_blockedParts, m_editBlockedParts))
        return;
    // A failed white list has been reported; it only keeps the completion notice back.
    if (SaveRuleList(kRegularAllowedDirs, m_allowedDirs) == 1)
        AfxMessageBox(kSaveComplete, MB_OK | MB_ICONINFORMATION);
}
