// Regular protection editor: monitored directories and the black lists of file names.
#pragma once
#include "CDialog.h"
#include "CEdit.h"
#include "CString.h"
#include "EditorIds.h"

class CBlockFileConfigDlg : public CDialog {
    DECLARE_DYNAMIC(CBlockFileConfigDlg)
public:
    enum { IDD = IDD_REGULAR_EDITOR };

    explicit CBlockFileConfigDlg(CWnd* parent = nullptr);

    CString m_monitoredDirs;    // list 1, edit 1024
    CString m_blockedNames;     // list 2, edit 1025
    CString m_allowedDirs;      // list 4, edit 1026
    CEdit m_editMonitoredDirs;
    CEdit m_editBlockedNames;
    CString m_blockedParts;     // list 3, edit 1032
    CEdit m_editBlockedParts;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void SaveRegularLists();

    DECLARE_MESSAGE_MAP()
};
