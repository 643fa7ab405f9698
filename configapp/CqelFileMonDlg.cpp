#include "CqelFileMonDlg.h"

#include "CBlockFileConfigDlg.h"
#include "CScanFileDlg.h"
#include "CWinApp.h"
#include "CqelFileMonConfigDlg.h"
#include "CreateFolderPath.h"
#include "FilterControl.h"
#include "FolderSecurity.h"
#include "ProductFacts.h"

IMPLEMENT_DYNAMIC(CqelFileMonDlg, CDialog)

CqelFileMonDlg::CqelFileMonDlg(CWnd* parent)
    : CDialog(IDD, parent), m_hIcon(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)))
{
}

BEGIN_MESSAGE_MAP(CqelFileMonDlg, CDialog)
    ON_BN_CLICKED(IDC_OPEN_KEYWORD, OpenKeywordEditor)
    ON_BN_CLICKED(IDC_OPEN_REGULAR, OpenRegularEditor)
    ON_BN_CLICKED(IDC_OPEN_STRICT, OpenStrictEditor)
    ON_BN_CLICKED_FN(IDC_RESTART_FILTER, RestartFilter)
    ON_BN_CLICKED_FN(IDC_STOP_FILTER, StopFilter)
    ON_BN_CLICKED_FN(IDC_SHOW_STATUS, ShowFilterStatus)
    ON_BN_CLICKED_FN(IDC_OPEN_HELP_PAGE, OpenHelpPage)
    ON_BN_CLICKED_FN(IDC_OPEN_PRODUCT_PAGE, OpenProductPage)
END_MESSAGE_MAP()

BOOL CqelFileMonDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Nothing to tell the user here: without these folders the saves report their own failure.
    // Folders made here are locked like the installer locks them: no user may replace a program
    // or a rule list in them.
    SecurityFromSddl security(product::kFolderSddl);
    CreateFolderPath(product::kConfigFolder, security.Attributes());
    CreateFolderPath(product::kLogFolder, security.Attributes());
    return TRUE;
}

// Each press makes a fresh editor, which reads its lists from disk as they are now.
void CqelFileMonDlg::OpenKeywordEditor()
{
    CScanFileDlg editor;
    editor.DoModal();
}

void CqelFileMonDlg::OpenRegularEditor()
{
    CBlockFileConfigDlg editor;
    editor.DoModal();
}

void CqelFileMonDlg::OpenStrictEditor()
{
    CqelFileMonConfigDlg editor;
    editor.DoModal();
}
