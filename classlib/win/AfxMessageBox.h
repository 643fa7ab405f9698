// Modal message boxes captioned with the application name and owned by the active window.
#pragma once

// The program file's name without folder and extension, e.g. "qelFileMonConfig".
const char* AfxGetAppName();

int AfxMessageBox(const char* text, unsigned type = 0 /* MB_OK */, unsigned helpId = 0);
