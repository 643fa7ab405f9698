// A security descriptor's DACL as one line of text, so tests compare what Windows would enforce
// whatever form the SDDL was written in.
#pragma once
#include <windows.h>

#include <string>

// "protected; S-1-5-18 allow OICI 0x001f01ff; ..." in ACE order; "no DACL" when it has none.
std::string DaclSummary(PSECURITY_DESCRIPTOR descriptor);

// The summary of the install folder's descriptor: SYSTEM and Administrators full control, Users
// read and execute, inherited by everything below, nothing from above.
inline const std::string kLockedFolderDacl =
    "protected; S-1-5-18 allow OICI 0x001f01ff; S-1-5-32-544 allow OICI 0x001f01ff; "
    "S-1-5-32-545 allow OICI 0x001200a9";
