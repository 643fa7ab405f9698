// Resource ids of qelFileMonConfig.
#pragma once
#include "EditorIds.h"

#define IDR_MAINFRAME      128
#define IDD_MAIN_WINDOW    130

// Main window buttons besides the shared ones of EditorIds.h.
#define IDC_OPEN_PRODUCT_PAGE  1008
#define IDC_OPEN_REGULAR       1020
#define IDC_OPEN_STRICT        1021
#define IDC_OPEN_KEYWORD       1033
#define IDC_OPEN_HELP_PAGE     1034

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
