/*
 * Reads values and keys below HKEY_LOCAL_MACHINE. The service functions just build the key's path
 * and pass it to the machine ones, and a failed read comes back as a marker value, so that a test
 * can compare results directly.
 */
#include "ServiceRegistry.h"

namespace {
std::string KeyOf(const char* service) { return std::string("SYSTEM\\CurrentControlSet\\Services\\") + service; }
}

std::string MachineRegistryString(const std::string& key, const char* value, DWORD* type)
{
    char data[1024] = {};
    DWORD size = sizeof(data);
    // RRF_NOEXPAND keeps names such as %SystemRoot% as they are stored; a value of another type
    // makes the call fail.
    const DWORD strings = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    // A string that does not fit into the 1024 bytes with its terminator also fails and reads as
    // "<missing>".
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, strings, type, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return data;
}

DWORD MachineRegistryDword(const std::string& key, const char* value)
{
    // A stored 0xFFFFFFFF can't be told from a missing value.
    DWORD data = 0xFFFFFFFF;
    DWORD size = sizeof(data);
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return data;
}

bool MachineKeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

std::string ServiceRegistryString(const char* service, const char* value) { return MachineRegistryString(KeyOf(service), value); }

DWORD ServiceRegistryDword(const char* service, const char* value) { return MachineRegistryDword(KeyOf(service), value); }

std::string EventSourceKey(const char* source)
{
    return std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + source;
}
