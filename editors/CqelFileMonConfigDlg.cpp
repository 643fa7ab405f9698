/*
 * Edits the directories under strict protection and three white lists. Opening loads the files and
 * shows them; saving reads the boxes back, then checks and writes the directories before the white
 * lists. If the directories are refused or cannot be written, no white list is touched.
 */
#include "CqelFileMonConfigDlg.h"

#include "AfxMessageBox.h"
#include "DataExchange.h"
#include "EditorSteps.h"
#include "EditorTexts.h"
#include "FilterControl.h"
#include "ListEdits.h"
#include "RuleList.h"

CqelFileMonConfigDlg::CqelFileMonConfigDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CqelFileMonConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STRICT_DIRS, m_monitoredDirs);
    DDX_Text(pDX, IDC_STRICT_TYPES, m_allowedTypes);
    DDX_Text(pDX, IDC_STRICT_ALLOWED_DIRS, m_allowedDirs);
    DDX_Text(pDX, IDC_STRICT_DIR_TYPES, m_allowedDirTypes);
    // Only the directories need a control member, since theirs is the only box that a failed step
    // gives the focus to.
    DDX_Control(pDX, IDC_STRICT_DIRS, m_editMonitoredDirs);
}

BEGIN_MESSAGE_MAP(CqelFileMonConfigDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_SETTINGS, SaveStrictLists)
    ON_BN_CLICKED_FN(IDC_RESTART_FILTER, RestartFilter)
    ON_BN_CLICKED_FN(IDC_STOP_FILTER, StopFilter)
END_MESSAGE_MAP()

BOOL CqelFileMonConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadListText(kStrictMonitoredDirs, m_monitoredDirs);
    LoadListText(kStrictAllowedTypes, m_allowedTypes);
    LoadListText(kStrictAllowedDirs, m_allowedDirs);
    LoadListText(kStrictAllowedDirTypes, m_allowedDirTypes);
    UpdateData(FALSE);
    return TRUE;
}

void CqelFileMonConfigDlg::SaveStrictLists()
{
    if (AfxMessageBox(kAskSaveSettings, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    UpdateData(TRUE);

    m_monitoredDirs = TidyListText(m_monitoredDirs);
    // The left side asks and the right side writes, so a No returns before any file is changed.
    if (!ConfirmUnfilledList(m_monitoredDirs, kMinMonitoredDirsText, kAskNoMonitoredDirs, m_editMonitoredDirs) ||
        !SaveListOrFocus(kStrictMonitoredDirs, m_monitoredDirs, m_editMonitoredDirs))
        return;

    // The white lists are saved whatever the one before gave; a failure has been reported and
    // only keeps the completion notice from claiming success.
    bool allSaved = SaveRuleList(kStrictAllowedTypes, m_allowedTypes) == 1;
    // The save stands left of && on purpose: with allSaved first, an earlier failure would skip
    // this write. One failure keeps allSaved false to the end.
    allSaved = SaveRuleList(kStrictAllowedDirs, m_allowedDirs) == 1 && allSaved;
    allSaved = SaveRuleList(kStrictAllowedDirTypes, m_allowedDirTypes) == 1 && allSaved;
    // The notice needs all three white lists saved; the directories were already written to get
    // here.
    if (allSaved)
        AfxMessageBox(kSaveComplete, MB_OK | MB_ICONINFORMATION);
}
