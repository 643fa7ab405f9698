// Strict protection editor: monitored directories, where only white-listed files may be written.
#pragma once
#include "CDialog.h"
#include "CEdit.h"
#include "CString.h"
#include "EditorIds.h"

class CqelFileMonConfigDlg : public CDialog {
public:
    enum { IDD = IDD_STRICT_EDITOR };

    explicit CqelFileMonConfigDlg(CWnd* parent = nullptr);

    CString m_monitoredDirs;     // list 1, edit 1002
    CString m_allowedTypes;      // list 2, edit 1005
    CString m_allowedDirs;       // list 3, edit 1004
    CString m_allowedDirTypes;   // list 4, edit 1006
    CEdit m_editMonitoredDirs;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void SaveStrictLists();

    DECLARE_MESSAGE_MAP()
};
