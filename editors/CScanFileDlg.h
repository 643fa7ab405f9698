// Keyword interception editor: directories and script types to examine, web-shell keywords and
// the names exempt from the examination.
#pragma once
#include "CDialog.h"
#include "CEdit.h"
#include "CString.h"
#include "EditorIds.h"

class CScanFileDlg : public CDialog {
    DECLARE_DYNAMIC(CScanFileDlg)
public:
    enum { IDD = IDD_KEYWORD_EDITOR };

    explicit CScanFileDlg(CWnd* parent = nullptr);

    CEdit m_editMonitoredDirs;   // list 1, edit 1032
    CString m_monitoredDirs;
    CEdit m_editScriptTypes;     // list 2, edit 1035
    CString m_scriptTypes;
    CEdit m_editKeywords;        // list 3, edit 1036
    CString m_keywords;
    CEdit m_editAllowedNames;    // list 4, edit 1037
    CString m_allowedNames;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void SaveKeywordLists();

    DECLARE_MESSAGE_MAP()
};
