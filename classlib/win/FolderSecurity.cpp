/*
 * Turns SDDL text into a security descriptor and can put its DACL on an existing file or folder.
 */
#include "FolderSecurity.h"

#include <aclapi.h>
#include <sddl.h>

SecurityFromSddl::SecurityFromSddl(const char* sddl)
{
    if (!sddl || !ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &m_descriptor, nullptr))
        m_descriptor = nullptr;
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = m_descriptor;
    m_attributes.bInheritHandle = FALSE;
}

SecurityFromSddl::~SecurityFromSddl()
{
    // The conversion function allocates the descriptor, and LocalFree is its matching release.
    if (m_descriptor)
        LocalFree(m_descriptor);
}

DWORD ApplySddlDacl(const char* path, const char* sddl)
{
    SecurityFromSddl security(sddl);
    if (!security.IsValid())
        return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // Text without a DACL part, such as one naming only an owner, is refused here; a null DACL
    // would otherwise grant everyone full access.
    if (!GetSecurityDescriptorDacl(security.Descriptor(), &present, &dacl, &defaulted) || !present ||
        !GetSecurityDescriptorControl(security.Descriptor(), &control, &revision))
        return ERROR_INVALID_SECURITY_DESCR;
    // One of the two flags is passed each time, so text without the P also turns inheritance from
    // the parent back on.
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // The dacl pointer refers to memory inside the descriptor, so security must outlive this call.
    return SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
}
