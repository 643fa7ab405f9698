/*
 * Turns a message into a time-stamped line at the end of a size-limited text file. WriteLog runs
 * the chain: it checks the text, derives the program folder from the executable's path, settles
 * the limit and the file path, and only then touches the file. A step that refuses ends the chain
 * with 0, and the path builders fill their output only on success.
 */
#include "LogWriter.h"

#include "EventLog.h"
#include "ProgramPath.h"
#include "SharingRetry.h"

#include <ctime>

namespace wd {

namespace {
const char kLongPathPrefix[] = "\\\\?\\";
}

uint64_t ClampLogLimit(uint64_t limit)
{
    // A limit of 100 MiB falls back to 1 MiB, not to 50 MiB.
    return (limit >= kLogLimitMin && limit <= kLogLimitMax) ? limit : kLogLimitMin;
}

bool ProgramFolderFromPath(const CString& programPath, CString& folder)
{
    CString result = FolderOf(programPath);
    // The prefix must go before doubled backslashes are collapsed, or it would no longer match.
    result.Replace(kLongPathPrefix, "");
    result += '\\';
    result.Replace("\\\\", "\\");
    // C:\x.exe gives C:\, the shortest accepted result; the length test also guards the two index
    // reads. A network path fails because its second character is no colon.
    if (result.GetLength() < 3 || result[1] != ':' || result[2] != '\\')
        return false;
    folder = result;
    return true;
}

bool BuildLogPath(const CString& folder, const CString& subFolder, const CString& fileName, CString& path)
{
    CString result;
    result.Format("%s\\%s\\%s", folder.GetString(), subFolder.GetString(), fileName.GetString());
    // The folder's own backslash and an empty sub-folder leave a run of up to four.
    result.Replace("\\\\", "\\");
    result.Replace("\\\\", "\\");
    if (result.GetLength() >= kPathBufferChars)
        return false;
    path = result;
    return true;
}

int AppendLogLine(const CString& path, const CString& text, uint64_t limit)
{
    CFile file;
    if (!OpenWithSharingRetry(file, path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate |
                                              CFile::shareExclusive))
        return 0;
    try {
        // The check comes before the write, so the file can end up over the limit by the line just
        // added.
        if (file.GetLength() > limit)
            file.SetLength(0);
        CString line = FormatLogTime(_time64(nullptr)) + text + "\r\n";
        // The file opens with its old content and the position at the start; without this seek the
        // line would overwrite the oldest text.
        file.SeekToEnd();
        file.Write(line.GetString(), static_cast<unsigned>(line.GetLength()));
        file.Close();
        return 1;
    } catch (const CFileException&) {
        return 0; // the file object closes its handle
    }
}

} // namespace wd

int GetProgramFolder(CString& folder)
{
    CString path;
    if (!wd::GetOwnPath(path)) {
        EventLogPathError();
        return 0;
    }
    return wd::ProgramFolderFromPath(path, folder) ? 1 : 0;
}

CString FormatLogTime(int64_t secondsSince1970)
{
    __time64_t time = secondsSince1970;
    struct tm local = {};
    // A time that cannot be converted gives an empty prefix, and AppendLogLine still writes the
    // text.
    if (_localtime64_s(&local, &time) != 0)
        return CString();
    char buffer[128];
    size_t length = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S - ", &local);
    if (length == 0)
        return CString();
    return CString(buffer, static_cast<int>(length));
}

int WriteLog(CString text, CString subFolder, CString fileName, uint64_t limit)
{
    if (text.GetLength() < wd::kMinLogTextBytes)
        return 0;
    CString folder;
    if (!GetProgramFolder(folder) || folder.GetLength() > wd::kMaxProgramFolderChars)
        return 0;
    if (fileName.IsEmpty())
        return 0;
    limit = wd::ClampLogLimit(limit);
    CString path;
    if (!wd::BuildLogPath(folder, subFolder, fileName, path))
        return 0;
    return wd::AppendLogLine(path, text, limit);
}
