// What the editor tests share: a clean installation folder, the stored lists, the texts the
// administrator must see.
#pragma once
#include "MessageBoxCatcher.h"
#include "RuleFiles.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <string>

inline const std::string kInstallFolder = "C:\\OrviFileMon";
inline const std::string kConfigFolder = "C:\\OrviFileMon\\config";

// The list as the editors would load it ("" for a missing file); entries end with CR LF.
std::string StoredList(const RuleFile& file);

// The rule list file's bytes, "" when missing.
inline std::string RawFile(const RuleFile& file) { return ReadBytes(file.path); }

// Saves a list directly, as an earlier session of the editor would have.
void StoreList(const RuleFile& file, const std::string& text);

// Whether none of an editor's four rule list files exists.
bool NoneWritten(const RuleFile* const (&files)[4]);

// Turns a rule list file into a folder, so that writing it fails.
void BlockFile(const RuleFile& file);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveTree(kInstallFolder);
        MakeFolders(kConfigFolder);
    }
    void TearDown() override { RemoveTree(kInstallFolder); }
};

// Message box styles: confirmation, empty-list question, notice.
inline constexpr unsigned kAskYesDefault = MB_YESNO | MB_ICONQUESTION;                   // 0x24
inline constexpr unsigned kAskNoDefault = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;    // 0x124
inline constexpr unsigned kNotice = MB_OK | MB_ICONINFORMATION;                          // 0x40

inline constexpr char kExpectAskSave[] = "确定保存配置文件吗？";
inline constexpr char kExpectSaved[] = "保存完成！\r\n\r\n\r\n请点“重启文件监控”，新的配置即可生效。";
inline constexpr char kExpectNoDirs[] =
    "当前未填写需要监控的目录！请至少填写一个需要监控的目录，例如\r\n\r\n\r\nd:\\home\\web111\\wwwroot\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控目录名。";
inline constexpr char kExpectNoFileNames[] =
    "当前未填写需要监控的文件名！请至少填写一个需要监控的文件名，例如\r\n\r\n\r\nglobal.asa\r\nglobal.asax\r\n111.asp\r\n"
    "222.htm\r\n\r\n\r\n如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的文件名。";
inline constexpr char kExpectNoScripts[] =
    "当前未填写需要监控的脚本名！请至少填写一个需要监控的脚本名，例如\r\n\r\n\r\nasp\r\nphp\r\naspx\r\n\r\n\r\n"
    "如果想清空配置，请点“是”，保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的脚本名。";
inline constexpr char kExpectNoKeywords[] =
    "当前未填写需要木马关键字名单！请至少填写一个关键字，例如\r\n\r\n\r\nwscript.shell\r\nshell.application\r\n"
    "*fsockopen*(*udp://*)*\r\n*eval*(*gzuncompress*(*base64_decode*(*\r\n\r\n\r\n如果想清空配置，请点“是”，"
    "保存一个“空”的配置文件，过滤器将不做任何监控。否则请点“否”，返回填写需要监控的关键字。";
inline constexpr char kExpectSystemDrive[] =
    "当前 Windows 安装在“C:\\”盘，填写的监控目录必须是系统盘“C:\\”之外的目录，目的是为了防止设置的规则有错误，"
    "导致系统盘无法正常写入文件。\r\n\r\n\r\n如果情况特殊，网站 wwwroot 目录也在系统盘上等，"
    "需要禁止在系统盘写入指定类型的文件，请联系我们获取定制版本。";

// Checks one caught box: its text, style, the application name as caption and the owner.
void ExpectBox(const CaughtBox& box, const char* text, unsigned style, HWND owner);
