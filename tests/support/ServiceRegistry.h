// What a service's registry key holds, as its installer wrote it.
#pragma once
#include <windows.h>

#include <string>

// A string value of HKLM\SYSTEM\CurrentControlSet\Services\<service>, unexpanded; "<missing>" when
// absent or not a string.
std::string ServiceRegistryString(const char* service, const char* value);
// A DWORD value of the same key; 0xFFFFFFFF when absent or not a DWORD.
DWORD ServiceRegistryDword(const char* service, const char* value);
