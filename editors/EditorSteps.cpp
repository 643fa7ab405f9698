/*
 * Shared load, confirm and save steps that turn the result codes of the rule list calls into what
 * an editor shows or focuses.
 */
#include "EditorSteps.h"

#include "AfxMessageBox.h"
#include "ListEdits.h"
#include "RuleList.h"

void LoadListText(const RuleFile& file, CString& text)
{
    // Clears the text on failure, so nothing from a failed load reaches the edit box.
    if (LoadRuleList(file, &text) != 1)
        text.Empty();
}

bool ConfirmUnfilledList(const CString& text, int minLength, const char* question, CEdit& edit)
{
    // A filled-in list passes without a question. A text at or over the size limit is asked about
    // too.
    if (IsListFilledIn(text, minLength) || AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    edit.SetFocus();
    return false;
}

bool SaveListOrFocus(const RuleFile& file, const CString& text, CEdit& edit)
{
    if (SaveRuleList(file, text) == 1)
        return true;
    edit.SetFocus();
    return false;
}
