// What the installer wrote into the registry under HKEY_LOCAL_MACHINE: service keys, event sources.
#pragma once
#include <windows.h>

#include <string>

// A string value as stored (not expanded), with its type when asked; "<missing>" when absent or not
// a string. A DWORD value; 0xFFFFFFFF when absent or not a DWORD.
std::string MachineRegistryString(const std::string& key, const char* value, DWORD* type = nullptr);
DWORD MachineRegistryDword(const std::string& key, const char* value);
bool MachineKeyExists(const std::string& key);

// The same of HKLM\SYSTEM\CurrentControlSet\Services\<service>.
std::string ServiceRegistryString(const char* service, const char* value);
DWORD ServiceRegistryDword(const char* service, const char* value);

// The key of an event source of the Application log.
std::string EventSourceKey(const char* source);
