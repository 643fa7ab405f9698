// Steps that every rule editor takes when it opens and when it saves.
#pragma once
#include "CEdit.h"
#include "CString.h"
#include "RuleFiles.h"

// Loads a list for its edit box; a list that cannot be loaded shows as empty.
void LoadListText(const RuleFile& file, CString& text);

// For a list that is not filled in (shorter than minLength bytes), asks whether to go on, No
// being the default; on No the keyboard focus goes to the list's box. True when the save goes on.
bool ConfirmUnfilledList(const CString& text, int minLength, const char* question, CEdit& edit);

// Saves a list whose failure ends the save; on failure the focus goes to the list's box.
bool SaveListOrFocus(const RuleFile& file, const CString& text, CEdit& edit);
