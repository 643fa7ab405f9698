/*
 * Parses an extended dialog template from the running program's resources into a DialogTemplate.
 * ReadDialogTemplate finds the resource, and Reader walks its bytes with a single cursor, so the
 * fields have to be read in their stored order, including those that are thrown away. Texts are
 * turned from UTF-16 into code page 936 on the way.
 */
#include "DialogTemplate.h"

namespace {
class Reader {
public:
    explicit Reader(const BYTE* data) : m_at(data), m_start(data) {}

    // Copied with memcpy because the cursor may stand at an address that is not aligned for the
    // type.
    WORD Word() { WORD value; memcpy(&value, m_at, 2); m_at += 2; return value; }
    DWORD Dword() { DWORD value; memcpy(&value, m_at, 4); m_at += 4; return value; }
    short Short() { return static_cast<short>(Word()); }
    void Skip(size_t bytes) { m_at += bytes; }
    // Counts from the start of the template: offset 50 moves to 52, and 52 stays.
    void AlignDword() { while ((m_at - m_start) % 4) ++m_at; }

    std::string WideString()
    {
        std::wstring wide;
        for (WORD ch = Word(); ch; ch = Word())
            wide += static_cast<wchar_t>(ch);
        return ToAnsi(wide);
    }

    // A string, an ordinal (0xFFFF then a number) or nothing.
    std::string StringOrOrdinal(int* ordinal = nullptr)
    {
        WORD first;
        // Only a look ahead: for a plain string this word is its first character, and WideString
        // must still find it.
        memcpy(&first, m_at, 2);
        if (first == 0) { m_at += 2; return ""; }
        if (first == 0xFFFF) {
            m_at += 2;
            // The words 0xFFFF 0x0080 give "#128" and the ordinal 128, which PredefinedClass turns
            // into "Button".
            WORD value = Word();
            if (ordinal) *ordinal = value;
            return "#" + std::to_string(value);
        }
        return WideString();
    }

    static std::string ToAnsi(const std::wstring& wide)
    {
        if (wide.empty()) return "";
        // The first call only measures. The length is passed without the terminator, so the result
        // has none either; an empty text returns earlier because a length of 0 makes the call
        // fail.
        int length = WideCharToMultiByte(936, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(936, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
        return text;
    }

private:
    const BYTE* m_at;
    const BYTE* m_start;
};

std::string PredefinedClass(int ordinal)
{
    switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return "#" + std::to_string(ordinal);
    }
}
}

bool ReadDialogTemplate(int templateId, DialogTemplate& dialog)
{
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (!resource) return false;
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
    if (!data) return false;
    Reader reader(data);
    // Version 1, then the signature 0xFFFF. A template in the older DIALOG format does not begin
    // this way and is refused.
    if (reader.Word() != 1 || reader.Word() != 0xFFFF) return false;
    reader.Dword();  // help id
    dialog.exStyle = reader.Dword();
    dialog.style = reader.Dword();
    WORD count = reader.Word();
    reader.Short();
    reader.Short();
    dialog.cx = reader.Short();
    dialog.cy = reader.Short();
    reader.StringOrOrdinal();  // menu
    reader.StringOrOrdinal();  // window class
    dialog.caption = reader.WideString();
    // The font fields are stored only with this style; reading them without it would eat into the
    // first control.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.Word();
        reader.Word();   // weight
        reader.Skip(2);  // italic, charset
        dialog.font = reader.WideString();
    }
    for (WORD i = 0; i < count; ++i) {
        reader.AlignDword();
        TemplateControl control;
        reader.Dword();  // help id
        control.exStyle = reader.Dword();
        control.style = reader.Dword();
        control.x = reader.Short();
        control.y = reader.Short();
        control.cx = reader.Short();
        control.cy = reader.Short();
        // The low word is sign-extended: 0xFFFF becomes -1, the usual id of static texts, and 1007
        // stays 1007.
        control.id = static_cast<int>(static_cast<short>(reader.Dword() & 0xFFFF));
        int ordinal = 0;
        control.className = reader.StringOrOrdinal(&ordinal);
        if (ordinal) control.className = PredefinedClass(ordinal);
        control.text = reader.StringOrOrdinal();
        WORD extra = reader.Word();
        // Creation data of the control, counted in bytes; the next control starts after it.
        reader.Skip(extra);
        dialog.controls.push_back(control);
    }
    return true;
}
