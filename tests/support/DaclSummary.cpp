/*
 * Walks a descriptor's DACL entry by entry and appends one piece of text per ACE to a prefix that
 * tells whether inheritance from above is blocked. The pieces keep the stored order, so two lists
 * with the same entries in a different order give different lines.
 */
#include "DaclSummary.h"

#include <sddl.h>

#include <cstdio>

std::string DaclSummary(PSECURITY_DESCRIPTOR descriptor)
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // A DACL that is present but null also ends here, so it gives the same text as an absent one.
    if (!descriptor || !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl ||
        !GetSecurityDescriptorControl(descriptor, &control, &revision))
        return "no DACL";
    std::string summary = (control & SE_DACL_PROTECTED) ? "protected" : "inherits";
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header)))
            return summary + "; unreadable ACE";
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) {
            summary += "; other ACE";
            continue;
        }
        // Allowed and denied ACEs share their layout.
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        // Stays null when the conversion fails, and "?" is printed instead; otherwise the string
        // is owned here and goes back through LocalFree.
        char* sid = nullptr;
        ConvertSidToStringSidA(&ace->SidStart, &sid);
        std::string flags;
        if (header->AceFlags & OBJECT_INHERIT_ACE) flags += "OI";
        if (header->AceFlags & CONTAINER_INHERIT_ACE) flags += "CI";
        if (header->AceFlags & INHERIT_ONLY_ACE) flags += "IO";
        char mask[16];
        std::snprintf(mask, sizeof(mask), "0x%08lx", static_cast<unsigned long>(ace->Mask));
        summary += std::string("; ") + (sid ? sid : "?") + (header->AceType == ACCESS_ALLOWED_ACE_TYPE ? " allow " : " deny ") +
                   (flags.empty() ? "-" : flags) + " " + mask;
        if (sid)
            LocalFree(sid);
    }
    return summary;
}
