#include "CScanFileDlg.h"

#include "AfxMessageBox.h"
#include "DataExchange.h"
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
    if (LoadRuleList(kScanMonitoredDirs, &m_monitoredDirs) != 1)
        m_monitoredDirs.Empty();
    if (LoadRuleList(kScanScriptTypes, &m_scriptTypes) != 1)
        m_scriptTypes.Empty();
    if (LoadRuleList(kScanKeywords, &m_keywords) != 1)
        m_keywords.Empty();
    if (LoadRuleList(kScanAllowedPaths, &m_allowedNames) != 1)
        m_allowedNames.Empty();
    UpdateData(FALSE);
    return TRUE;
}

void CScanFileDlg::SaveKeywordLists()
{
    if (AfxMessageBox(kAskSaveSettings, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    UpdateData(TRUE);

    const unsigned askEmpty = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    m_monitoredDirs = TidyListText(m_monitoredDirs);
    if (!IsListFilledIn(m_monitoredDirs, 3) && AfxMessageBox(kAskNoMonitoredDirs, askEmpty) != IDYES) {
        m_editMonitoredDirs.SetFocus();
        return;
    }
    m_scriptTypes = TidyScriptTypes(m_scriptTypes);
    if (!IsListFilledIn(m_scriptTypes, 1) && AfxMessageBox(kAskNoScriptTypes, askEmpty) != IDYES) {
        m_editScriptTypes.SetFocus();
        return;
    }
    m_keywords = TidyListText(m_keywords);
    if (!IsListFilledIn(m_keywords, 1) && AfxMessageBox(kAskNoKeywords, askEmpty) != IDYES) {
        m_editKeywords.SetFocus();
        return;
    }
    m_keywords = NormaliseKeywords(m_keywords);
    m_allowedNames = TidyListText(m_allowedNames);

    if (SaveRuleList(kScanMonitoredDirs, m_monitoredDirs) != 1) {
        m_editMonitoredDirs.SetFocus();
        return;
    }
    if (SaveRuleList(kScanScriptTypes, m_scriptTypes) != 1) {
        m_editScriptTypes.SetFocus();
        return;
    }
    if (SaveRuleList(kScanKeywords, m_keywords) != 1) {
        m_editKeywords.SetFocus();
        return;
    }
    // A failed white list has been reported; it only keeps the completion notice back.
    if (SaveRuleList(kScanAllowedPaths, m_allowedNames) == 1)
        AfxMessageBox(kSaveComplete, MB_OK | MB_ICONINFORMATION);
}
