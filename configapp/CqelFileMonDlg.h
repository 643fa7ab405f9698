// The main window: explains the protection modes, opens the three editors and runs the
// file-filter commands.
#pragma once
#include "CDialog.h"
#include "resource.h"

class CqelFileMonDlg : public CDialog {
    DECLARE_DYNAMIC(CqelFileMonDlg)
public:
    enum { IDD = IDD_MAIN_WINDOW };

    explicit CqelFileMonDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;

    void OpenKeywordEditor();
    void OpenRegularEditor();
    void OpenStrictEditor();

    HICON m_hIcon;

    DECLARE_MESSAGE_MAP()
};
