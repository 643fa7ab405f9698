/*
 * Reads and writes rule lists through the product's own list functions, so the tests see what an
 * editor would load, and compares caught message boxes with what is expected.
 */
#include "EditorTestSupport.h"

#include "AfxMessageBox.h"
#include "RuleList.h"

std::string StoredList(const RuleFile& file)
{
    CString text;
    EXPECT_EQ(LoadRuleList(file, &text), 1);
    return text.Bytes();
}

void StoreList(const RuleFile& file, const std::string& text)
{
    ASSERT_EQ(SaveRuleList(file.path, 0, file.recordWidth, file.useDeviceNames, CString(text)), 1);
}

bool NoneWritten(const RuleFile* const (&files)[4])
{
    for (const RuleFile* file : files) {
        if (FileExists(file->path))
            return false;
    }
    return true;
}

void BlockFile(const RuleFile& file)
{
    // An existing file has to go first, as a folder cannot take its name.
    RemoveTree(file.path);
    MakeFolders(file.path);
}

void ExpectBox(const CaughtBox& box, const char* text, unsigned style, HWND owner)
{
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.style, style) << box.text;
    EXPECT_EQ(box.caption, AfxGetAppName());
    // Null means that the owner does not matter.
    if (owner) {
        EXPECT_EQ(box.owner, owner);
    }
}
