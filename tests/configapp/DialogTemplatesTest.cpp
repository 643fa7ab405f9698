/*
 * Compares four dialog resources with a table of what they should contain: size, styles, font,
 * caption and every control in order. ReadDialogTemplate turns a resource into a DialogTemplate,
 * and the single test walks the table and the result side by side. No window is opened, so the
 * check covers the template itself and not what a dialog does to its controls at run time. The
 * style constants spell out complete values, because styles are compared for equality and not for
 * single flags.
 */
#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// DS_SETFONT is left out because the test strips it from the style it read before comparing.
constexpr DWORD kFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// ES_WANTRETURN lets Enter start a new line in the box instead of pressing the dialog's default
// button, which lists with one entry per line need.
constexpr DWORD kEditBase = ES_MULTILINE | WS_BORDER | WS_TABSTOP | ES_WANTRETURN | WS_VISIBLE | WS_CHILD;
// ES_AUTOHSCROLL keeps a long line such as a folder path unwrapped, and WS_HSCROLL adds the bar to
// reach its end.
constexpr DWORD kEditBoth = kEditBase | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
// Has no horizontal bar but keeps ES_AUTOHSCROLL, so a long line moves sideways with the caret
// instead of wrapping.
constexpr DWORD kEditVertical = kEditBase | WS_VSCROLL | ES_AUTOHSCROLL;
constexpr DWORD kEditVerticalAuto = kEditVertical | ES_AUTOVSCROLL;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_CHILD;
// Each dialog in the table has exactly one control with this style, but not the same one: 1033 in
// dialog 130, the close button 1 in 102, and 1007 in 131 and 132.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_CHILD;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP | WS_VISIBLE | WS_CHILD;   // LTEXT

// Rows are matched with controls by position and not by id, since all labels carry the id -1.
struct Expected {
    int id;
    const char* className;
    DWORD style;
    // Dialog units, not pixels. In dialog 130 the first button ends at 11 + 75 = 86 and the next
    // begins at 93, a gap of 7.
    short x, y, cx, cy;
    const char* text;   // null: not compared here
};

struct ExpectedDialog {
    int templateId;
    short cx, cy;
    DWORD style;
    // WS_EX_APPWINDOW, which gives a visible window its own taskbar button, for 130 and 102; 0 for
    // the other two.
    DWORD exStyle;
    int pointSize;
    const char* font;
    const char* caption;
    std::vector<Expected> controls;   // in tab order
};

// The order of the rows is part of the expectation: a control added to a resource needs its row at
// the same place in the list, or every later row is compared with the wrong control.
const ExpectedDialog kDialogs[] = {
    {130, 425, 287, kFrame, WS_EX_APPWINDOW, 8, "MS Shell Dlg",
     "Orvi网站文件防篡改助手 V1.30 官方网站 www.orvi-soft.example",
     {
         {1033, "Button", kDefault, 11, 217, 75, 19, "木马关键字拦截"},
         {1020, "Button", kButton, 93, 217, 75, 19, "防篡改 - 常规保护"},
         {1021, "Button", kButton, 175, 217, 75, 19, "防篡改 - 严格保护"},
         {1009, "Button", kButton, 257, 217, 75, 19, "重启文件监控"},
         {1001, "Button", kButton, 339, 217, 75, 19, "停止文件监控"},
         {1019, "Button", kButton, 11, 247, 75, 19, "显示监控状态"},
         {1034, "Button", kButton, 93, 247, 75, 19, "使用说明"},
         {1008, "Button", kButton, 257, 247, 75, 19, "官方网站"},
         {1, "Button", kButton, 339, 247, 75, 19, "关闭"},
         {-1, "Static", kLabel, 14, 14, 366, 60,
          "操作说明\r\n\r\n（1）木马特征关键字过滤拦截\r\n\r\n　　在 IIS读取 ASP / PHP / ASPX ... 文件之前，对文件内容进行检查，"
          "如果包含指定的关键字，例如包含这样的 eval(gzuncompress(base64_decode 预设关键字，就禁止 IIS读取此文件（白名单文件例外）。"
          "这样可以防止 APS/PHP/ASPX ... 网页木马脚本文件运行。"},
         {-1, "Static", kLabel, 14, 86, 366, 52,
          "（2）文件防篡改（常规模式、严格模式）\r\n\r\n　　对服务器中指定的 WEB 目录进行写入拦截，给文件目录加上一把保护锁。"
          "保护 html / asp / php / aspx 等文件不被写入和修改。\r\n\r\n　　例如，服务器WEB目录是 d:\\home\\网站一\\wwwroot"},
         {-1, "Static", kLabel, 14, 143, 366, 37,
          "　　我们设置规则后，目录 d:\\home\\网站一\\wwwroot 里的任何写入和修改都被禁止，同时可以设置文件目录白名单，例如，"
          "允许 MDB 数据库文件写入，以及特殊目录，例如 BBS论坛的上传目录 UploadFiles 可以写入指定类型 .rar / .zip / .jpg 的文件。"
          "其他类型的 .asp / .php / .apsx 等一律拦截，这样可以保护服务器不被上传 asp / php / aspx 等木马文件。"},
     }},
    {102, 429, 411, kFrame | WS_VISIBLE, WS_EX_APPWINDOW, 9, "宋体",
     "文件防篡改（严格保护模式） - 只允许白名单内的文件写入或修改，其他文件一概拦截",
     {
         {1007, "Button", kButton, 15, 371, 73, 22, "保存设置"},
         {1009, "Button", kButton, 96, 371, 73, 22, "重启文件监控"},
         {1001, "Button", kButton, 177, 371, 73, 22, "停止文件监控"},
         {1, "Button", kDefault, 339, 371, 73, 22, "关闭"},
         {1002, "Edit", kEditBoth, 12, 24, 395, 69, ""},
         {1005, "Edit", kEditVertical, 12, 115, 122, 60, ""},
         {1004, "Edit", kEditBoth, 12, 199, 395, 69, ""},
         {1006, "Edit", kEditVertical, 12, 294, 122, 60, ""},
         {-1, "Static", kLabel, 12, 11, 274, 8, "文件防篡改 - 需要监控的目录（每行填写一个目录）"},
         {-1, "Static", kLabel, 12, 187, 201, 8, "监控目录白名单"},
         {-1, "Static", kLabel, 140, 126, 251, 44, "例如：MS ACCESS 2003 数据库和一些临时文件\r\n\r\nMDB\r\nLDB"},
         {-1, "Static", kLabel, 142, 295, 198, 55,
          "　　设置监控目录白名单后，“白名单”目录有可能写入 ASP / PHP / ASPX 等有一定危险的文件。\r\n\r\n"
          "　　这里可以设置“白名单”目录中只允许写入的文件类型，例如，jpg / gif / rar / zip / doc 等图片、"
          "论坛上传的 rar / zip 附件等才可以写入。这样设置后，对于论坛上传图片、附件等就不会拦截了。"},
         {-1, "Static", kLabel, 12, 103, 212, 10, "全局文件类型白名单"},
         {-1, "Static", kLabel, 12, 281, 161, 10, "监控目录白名单中只允许写入的文件类型"},
     }},
    {131, 449, 402, kFrame, 0, 8, "MS Shell Dlg", "文件防篡改（常规保护模式） - 只拦截黑名单中设置的文件名",
     {
         {1007, "Button", kDefault, 14, 367, 73, 19, "保存设置"},
         {1009, "Button", kButton, 100, 367, 73, 19, "重启文件监控"},
         {1001, "Button", kButton, 186, 367, 73, 19, "停止文件监控"},
         {1019, "Button", kButton, 272, 367, 73, 19, "显示监控状态"},
         {1, "Button", kButton, 358, 367, 73, 19, "关闭"},
         {1024, "Edit", kEditBoth, 15, 25, 413, 64, ""},
         {1025, "Edit", kEditVertical, 15, 115, 165, 64, ""},
         {1032, "Edit", kEditVertical, 15, 202, 165, 64, ""},
         {1026, "Edit", kEditBoth, 15, 290, 413, 64, ""},
         {-1, "Static", kLabel, 15, 12, 245, 8, "文件黑名单 - 需要监控的目录（每行填写一个目录名）"},
         {-1, "Static", kLabel, 15, 102, 237, 8, "文件名黑名单（1），匹配完整文件名（每行填写一个完整文件名）"},
         {-1, "Static", kLabel, 15, 277, 184, 8, "目录白名单（每行填写一个目录名）"},
         {-1, "Static", kLabel, 188, 115, 239, 67,
          "　　这里填写的完整文件名，对文件名作完整匹配，这里的文件名会禁止 IIS写入或修改，这样可以防止 IIS写入或修改指定的文件。\r\n\r\n"
          "　　例如，部分木马会在网站虚拟目录的根目录下生成一个 global.asa 文件，导致一打开网站就执行 global.asa 里的程序代码。"
          "通过设置这个文件黑名单，可以防止 IIS写入或修改这个文件（不影响 FTP上传或修改，也不影响网站正常的 global.asa 访问），"
          "这样就可以防止 ASP/PHP木马生成或修改这个文件。"},
         {-1, "Static", kLabel, 15, 188, 218, 10, "文件名黑名单（2），匹配文件名中包含的部分连续的字符"},
         {-1, "Static", kLabel, 189, 204, 230, 61,
          "　　这里填写文件名中包含的部分连续字符，如果文件名中包含这样的字符，就会被禁止写入或修改。\r\n\r\n"
          "　　这样的目的是防止一些包含特殊字符的文件被写入，例如，要拦截 xxx.asp;yyy.jpg 这样的特殊文件名木马，"
          "那么规则填写 .asp; 字符。这样 IIS就无法写入或修改类似 111.asp;222.jpg 等包含 .asp; 字符的文件了。"},
     }},
    {132, 478, 414, kFrame, 0, 8, "MS Shell Dlg", "文件关键字过滤拦截",
     {
         {1007, "Button", kDefault, 25, 372, 70, 19, "保存设置"},
         {1039, "Button", kButton, 112, 372, 70, 19, "重启文件监控"},
         {1040, "Button", kButton, 199, 372, 70, 19, "停止文件监控"},
         {1041, "Button", kButton, 286, 372, 70, 19, "显示监控状态"},
         {1, "Button", kButton, 373, 372, 70, 19, "关闭"},
         {1032, "Edit", kEditVerticalAuto, 16, 24, 447, 67, ""},
         {1035, "Edit", kEditVertical, 16, 114, 195, 67, ""},
         {1036, "Edit", kEditVertical, 16, 200, 195, 67, ""},
         {1037, "Edit", kEditVertical, 16, 288, 447, 67, ""},
         {-1, "Static", kLabel, 16, 12, 216, 8, "文件关键字过滤拦截 - 需要监控的目录（每行填写一个目录）"},
         {-1, "Static", kLabel, 16, 101, 170, 8, "需要监控的文件脚本类型，例如 ASP / PHP / ASPX"},
         {-1, "Static", kLabel, 16, 189, 177, 8, "木马文件特征关键字列表（每行填写一个关键字）"},
         {-1, "Static", kLabel, 16, 275, 241, 8, "文件名与目录名白名单（每行填写一个完整目录名或完整的文件名）"},
         {-1, "Static", kLabel, 219, 115, 234, 68,
          "需要监控的脚本类型（不要填写脚本的点“.”），例如\r\n\r\nasp\r\nphp\r\naspx\r\n\r\n"
          "特别说明：一般只需要填写程序类脚本，其他 html / rar / jpg 等静态脚本不需要填写。"},
         {-1, "Static", kLabel, 221, 198, 243, 69,
          "　　每行填写一个木马特征关键字，如果此文件中包含此关键字特征，就禁止IIS读取此文件，例如\r\n\r\n"
          "wscript.shell\r\n*fsockopen*(*udp://*)*\r\n*eval*(*gzuncompress*(*base64_decode*(* \r\n\r\n"
          "（更多特征码，请参考《使用说明》或联系我们的客服人员获取）"},
     }},
};
}

TEST(DialogTemplates, MatchTheirLayoutControlByControl)
{
    for (const ExpectedDialog& expected : kDialogs) {
        SCOPED_TRACE(expected.templateId);
        DialogTemplate dialog;
        // A template that cannot be read ends the whole test, as the checks below would only look
        // at an unfilled dialog; dialogs later in the table are then not compared.
        ASSERT_TRUE(ReadDialogTemplate(expected.templateId, dialog));
        EXPECT_EQ(dialog.cx, expected.cx);
        EXPECT_EQ(dialog.cy, expected.cy);
        // No minimise or maximise box; DS_SETFONT comes with the font.
        EXPECT_EQ(dialog.style & ~DS_SETFONT, expected.style);
        EXPECT_EQ(dialog.exStyle, expected.exStyle);
        EXPECT_EQ(dialog.pointSize, expected.pointSize);
        EXPECT_EQ(dialog.font, expected.font);
        EXPECT_EQ(dialog.caption, expected.caption);
        // Fatal on purpose: the loop uses one index for both lists and would read past the end of
        // the shorter one.
        ASSERT_EQ(dialog.controls.size(), expected.controls.size());
        for (size_t i = 0; i < expected.controls.size(); ++i) {
            const TemplateControl& got = dialog.controls[i];
            const Expected& want = expected.controls[i];
            // Adds the row's index to a failure message, the only way to tell labels with the same
            // id apart.
            SCOPED_TRACE(i);
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.className, want.className);
            // The message repeats both values in hexadecimal, where a differing style bit is
            // easier to find than in decimal.
            EXPECT_EQ(got.style, want.style) << std::hex << got.style << " " << want.style;
            // The table has no column for this because no control is expected to have an extended
            // style; the edits get their frame from WS_BORDER.
            EXPECT_EQ(got.exStyle, 0u);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.text, want.text);
        }
    }
}
