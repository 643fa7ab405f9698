// Dialog templates of the three rule editors and the ids of their controls.
#pragma once

#define IDD_STRICT_EDITOR   102
#define IDD_REGULAR_EDITOR  131
#define IDD_KEYWORD_EDITOR  132

// Buttons shared by the editors (and the main window).
#define IDC_STOP_FILTER      1001
#define IDC_SAVE_SETTINGS    1007
#define IDC_RESTART_FILTER   1009
#define IDC_SHOW_STATUS      1019

// Strict protection editor (102).
#define IDC_STRICT_DIRS          1002
#define IDC_STRICT_ALLOWED_DIRS  1004
#define IDC_STRICT_TYPES         1005
#define IDC_STRICT_DIR_TYPES     1006

// Regular protection editor (131).
#define IDC_REGULAR_DIRS          1024
#define IDC_REGULAR_NAMES         1025
#define IDC_REGULAR_ALLOWED_DIRS  1026
#define IDC_REGULAR_NAME_PARTS    1032

// Keyword interception editor (132).
#define IDC_SCAN_DIRS          1032
#define IDC_SCAN_SCRIPT_TYPES  1035
#define IDC_SCAN_KEYWORDS      1036
#define IDC_SCAN_ALLOWED       1037
#define IDC_SCAN_RESTART       1039
#define IDC_SCAN_STOP          1040
#define IDC_SCAN_STATUS        1041
