// Reads a dialog template (DIALOGEX) back from the program's resources, as Windows gets it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct TemplateControl {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    std::string className;   // "Button", "Edit", "Static" for the predefined classes
    std::string text;        // code page 936
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short cx = 0, cy = 0;
    std::string caption;     // code page 936
    int pointSize = 0;
    std::string font;        // code page 936
    std::vector<TemplateControl> controls;
};

// False when the program has no such DIALOGEX resource.
bool ReadDialogTemplate(int templateId, DialogTemplate& dialog);
