/*
 * Edits the four lists of the keyword check. Opening fills the members from the rule files and
 * shows them; saving takes the text back from the boxes, cleans each list in its own way and
 * writes them in order. The directories, script types and keywords must each be filled in or
 * confirmed as empty before anything is written.
 */
#include "CScanFileDlg.h"

#include "AfxMessageBox.h"
#include "DataExchange.h"
#include "EditorSteps.h"
#include "EditorTexts.h"
#include "FilterControl.h"
#include "ListEdits.h"
#include "RuleList.h"

IMPLEMENT_DYNAMIC(CScanFileDlg, CDialog)

CScanFileDlg::CScanFileDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CScanFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCAN_DIRS, m_editMonitoredDirs);
    DDX_Text(pDX, IDC_SCAN_DIRS, m_monitoredDirs);
    DDX_Control(pDX, IDC_SCAN_SCRIPT_TYPES, m_editScriptTypes);
    DDX_Text(pDX, IDC_SCAN_SCRIPT_TYPES, m_scriptTypes);
    DDX_Control(pDX, IDC_SCAN_KEYWORDS, m_editKeywords);
    DDX_Text(pDX, IDC_SCAN_KEYWORDS, m_keywords);
    DDX_Control(pDX, IDC_SCAN_ALLOWED, m_editAllowedNames);
    DDX_Text(pDX, IDC_SCAN_ALLOWED, m_allowedNames);
}

BEGIN_MESSAGE_MAP(CScanFileDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_SETTINGS, SaveKeywordLists)
    ON_BN_CLICKED_FN(IDC_SCAN_RESTART, RestartFilter)
    ON_BN_CLICKED_FN(IDC_SCAN_STOP, StopFilter)
    ON_BN_CLICKED_FN(IDC_SCAN_STATUS, ShowFilterStatus)
END_MESSAGE_MAP()

BOOL CScanFileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadListText(kScanMonitoredDirs, m_monitoredDirs);
    LoadListText(kScanScriptTypes, m_scriptTypes);
    LoadListText(kScanKeywords, m_keywords);
    LoadListText(kScanAllowedPaths, m_allowedNames);
    // Must follow the four loads, since it copies the members into the boxes as they stand at this
    // moment.
    UpdateData(FALSE);
    return TRUE;
}

void CScanFileDlg::SaveKeywordLists()
{
    if (AfxMessageBox(kAskSaveSettings, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    UpdateData(TRUE);

    m_monitoredDirs = TidyListText(m_monitoredDirs);
    if (!ConfirmUnfilledList(m_monitoredDirs, kMinMonitoredDirsText, kAskNoMonitoredDirs, m_editMonitoredDirs))
        return;
    // Script types are stored without dots, so ".asp" and "asp" both become "asp". A text of dots
    // alone becomes empty and brings up the question below.
    m_scriptTypes = TidyScriptTypes(m_scriptTypes);
    if (!ConfirmUnfilledList(m_scriptTypes, kMinOtherListText, kAskNoScriptTypes, m_editScriptTypes))
        return;
    m_keywords = TidyListText(m_keywords);
    if (!ConfirmUnfilledList(m_keywords, kMinOtherListText, kAskNoKeywords, m_editKeywords))
        return;
    // Runs after tidying and the question. A line such as "eval(*base64" is saved as
    // "*eval(*base64*"; if no line holds a "*", the tidied text is saved as it is.
    m_keywords = NormaliseKeywords(m_keywords);
    // This white list gets no question, because leaving it empty is an ordinary choice.
    m_allowedNames = TidyListText(m_allowedNames);

    // The chain stops at the first failure, so the lists after it are not written and the focus
    // goes to the box of the failed one.
    if (!SaveListOrFocus(kScanMonitoredDirs, m_monitoredDirs, m_editMonitoredDirs) ||
        !SaveListOrFocus(kScanScriptTypes, m_scriptTypes, m_editScriptTypes) ||
        !SaveListOrFocus(kScanKeywords, m_keywords, m_editKeywords))
        return;
    // A failed white list has been reported; it only keeps the completion notice back.
    if (SaveRuleList(kScanAllowedPaths, m_allowedNames) == 1)
        AfxMessageBox(kSaveComplete, MB_OK | MB_ICONINFORMATION);
}
