// Each program that reports events is the message file of its event source. Loaded as Event
// Viewer loads it, every message of its table formats to the exact text.
#include <windows.h>

#include "EventMessages.h"
#include "ProductMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Message {
    DWORD symbol;   // what the programs report with
    DWORD id;       // what the event carries, and subscriptions filter on
    std::vector<const char*> strings;
    std::string text;
};

const Message kMessages[] = {
    {MSG_WATCHDOG_TRACE, 0xC0020001, {"qelFileMonSvc", "SvcInit()...; GetLastError() = 2"},
     "qelFileMonSvc: SvcInit()...; GetLastError() = 2"},
    {MSG_WATCHDOG_NO_OWN_PATH, 60001,
     {"qelFileMonSvc.exe", "函数 GetModuleFileName(NULL, szPathTemp, sizeof(szPathTemp)) 失败！", ""},
     "qelFileMonSvc.exe：函数 GetModuleFileName(NULL, szPathTemp, sizeof(szPathTemp)) 失败！"},
    // Lines and percent signs of the text are kept; nothing is added at its end.
    {MSG_FILTER_INFO, 1, {"qelFileMon 已启动：规则列表 12 个，条目共 3 条。\r\n缺失：a、b"},
     "qelFileMon 已启动：规则列表 12 个，条目共 3 条。\r\n缺失：a、b"},
    {MSG_FILTER_WARNING, 2, {"qelFileMon 无法写入状态文件“C:\\100%\\%1.txt”。"},
     "qelFileMon 无法写入状态文件“C:\\100%\\%1.txt”。"},
    {MSG_GUARD_ACTION, 3, {"已还原 d:\\web\\index.asp"}, "已还原 d:\\web\\index.asp"},
    {MSG_GUARD_AUDIT, 4, {"审计模式：将删除 d:\\web\\up\\x.asp"}, "审计模式：将删除 d:\\web\\up\\x.asp"},
    {MSG_GUARD_ERROR, 5, {"无法还原 d:\\web\\index.asp：拒绝访问"}, "无法还原 d:\\web\\index.asp：拒绝访问"},
};

const char* const kPrograms[] = {WATCHDOG_PROGRAM, FILTER_PROGRAM};

// The program as built, its path on Wine's Z: drive in Windows form.
std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

struct TableEntry {
    DWORD id;
    WORD flags;
};

// The entries of the program's message table, read as the layout of MESSAGE_RESOURCE_DATA.
std::vector<TableEntry> TableEntries(const std::string& program)
{
    std::vector<TableEntry> entries;
    std::unique_ptr<HINSTANCE__, decltype(&FreeLibrary)> module(
        LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), &FreeLibrary);
    HRSRC found = module ? FindResourceA(module.get(), MAKEINTRESOURCEA(1), RT_MESSAGETABLE) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module.get(), found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return entries;
    auto dword = [&](size_t offset) {
        DWORD value;
        std::memcpy(&value, data + offset, sizeof(value));
        return value;
    };
    auto word = [&](size_t offset) {
        WORD value;
        std::memcpy(&value, data + offset, sizeof(value));
        return value;
    };
    for (DWORD block = 0; block < dword(0); ++block) {
        const size_t at = 4 + block * 12;
        size_t entry = dword(at + 8);
        for (DWORD id = dword(at); id <= dword(at + 4); ++id) {
            entries.push_back({id, word(entry + 2)});
            entry += word(entry);
        }
    }
    return entries;
}

} // namespace

TEST(MessageTable, SymbolicNamesStandForTheIdsEventsCarry)
{
    for (const Message& m : kMessages)
        EXPECT_EQ(m.symbol, m.id) << std::hex << m.id;
}

TEST(MessageTable, EachProgramFormatsEveryMessageToItsExactText)
{
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        for (const Message& m : kMessages)
            EXPECT_EQ(FormatEventMessage(WindowsPath(program), m.id, m.strings), m.text) << std::hex << m.id;
    }
}

// The messages above are the whole table, and every text is UTF-16, which Event Viewer shows the
// same whatever the code page of the Windows that reads it.
TEST(MessageTable, HoldsExactlyTheseMessagesInUtf16)
{
    std::set<DWORD> expected;
    for (const Message& m : kMessages)
        expected.insert(m.id);
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        std::set<DWORD> ids;
        for (const TableEntry& entry : TableEntries(WindowsPath(program))) {
            ids.insert(entry.id);
            EXPECT_EQ(entry.flags, MESSAGE_RESOURCE_UNICODE) << std::hex << entry.id;
        }
        EXPECT_EQ(ids, expected);
    }
}
