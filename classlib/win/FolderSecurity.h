// Security descriptors written as SDDL text, for the folders a program creates or locks down.
#pragma once
#include <windows.h>

// A security descriptor made from its SDDL text; freed when it goes. Invalid when the text is not
// valid SDDL.
class SecurityFromSddl {
public:
    explicit SecurityFromSddl(const char* sddl);
    ~SecurityFromSddl();
    SecurityFromSddl(const SecurityFromSddl&) = delete;
    SecurityFromSddl& operator=(const SecurityFromSddl&) = delete;

    bool IsValid() const { return m_descriptor != nullptr; }
    PSECURITY_DESCRIPTOR Descriptor() const { return m_descriptor; }
    // For CreateDirectory and CreateFile; null when invalid, which means default security.
    SECURITY_ATTRIBUTES* Attributes() { return IsValid() ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes = {};
};

// Sets the DACL of the SDDL text on an existing file or folder, protected from inheritance when
// the text says so ("D:P..."); the folder's children inherit it. 0 on success, else the error.
DWORD ApplySddlDacl(const char* path, const char* sddl);
