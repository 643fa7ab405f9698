// An edit control bound to a dialog member with DDX_Control.
#pragma once
#include "CWnd.h"

class CEdit : public CWnd {
public:
    CEdit() = default;
};
