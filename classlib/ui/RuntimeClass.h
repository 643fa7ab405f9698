// Class name and base of a window class, for code that asks what kind of dialog it holds.
#pragma once
#include <cstring>

// Identifies a class by the address of its static record, which links to the record of its base.
// DECLARE_DYNAMIC declares the record and the GetRuntimeClass override, and IMPLEMENT_DYNAMIC
// defines them. IsDerivedFrom follows the links up to the null base at the root.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;

    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
            // Addresses are compared, not names, and a class counts as derived from itself.
            if (c == base)
                return true;
        }
        return false;
    }
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)                                  \
public:                                                            \
    static const CRuntimeClass class##theClass;                    \
    const CRuntimeClass* GetRuntimeClass() const override;

// For CDialog and CWnd this defines CDialog::classCDialog as {"CDialog", &CWnd::classCWnd}.
#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                          \
    const CRuntimeClass theClass::class##theClass = {#theClass, RUNTIME_CLASS(baseClass)}; \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }
