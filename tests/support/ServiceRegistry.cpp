#include "ServiceRegistry.h"

namespace {
std::string KeyOf(const char* service) { return std::string("SYSTEM\\CurrentControlSet\\Services\\") + service; }
}

std::string ServiceRegistryString(const char* service, const char* value)
{
    char data[1024] = {};
    DWORD size = sizeof(data);
    const DWORD strings = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, KeyOf(service).c_str(), value, strings, nullptr, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return data;
}

DWORD ServiceRegistryDword(const char* service, const char* value)
{
    DWORD data = 0xFFFFFFFF;
    DWORD size = sizeof(data);
    if (RegGetValueA(HKEY_LOCAL_MACHINE, KeyOf(service).c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return data;
}
