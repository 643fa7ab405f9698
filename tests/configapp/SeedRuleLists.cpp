// Writes a few sample rule lists, so that the editors have something to show in screenshots.
#include "RuleList.h"

#include <windows.h>

// Creates the installation folder and then its config folder, in that order because
// CreateDirectoryA makes only the last part of a path, and passes every sample to SaveRuleList.
// Folders that already exist do no harm, as those results are not looked at. The exit code is the
// number of lists that could not be saved, so 0 means that all were written.
int main()
{
    CreateDirectoryA("C:\\OrviFileMon", nullptr);
    CreateDirectoryA("C:\\OrviFileMon\\config", nullptr);
    const struct {
        const RuleFile& file;
        const char* text;
    } samples[] = {
        {kStrictMonitoredDirs, "d:\\home\\web1\\wwwroot\r\nd:\\home\\web2\\wwwroot"},
        {kStrictAllowedTypes, "MDB\r\nLDB"},
        {kStrictAllowedDirs, "d:\\home\\web1\\wwwroot\\UploadFiles"},
        {kStrictAllowedDirTypes, "jpg\r\ngif\r\nrar\r\nzip"},
        {kRegularMonitoredDirs, "d:\\home\\web1\\wwwroot"},
        {kRegularBlockedNames, "global.asa\r\nglobal.asax"},
        {kRegularBlockedParts, ".asp;\r\n.php;"},
        {kRegularAllowedDirs, "d:\\home\\web1\\wwwroot\\UploadFiles"},
        {kScanMonitoredDirs, "d:\\home\\web1\\wwwroot"},
        {kScanScriptTypes, "asp\r\nphp\r\naspx"},
        {kScanKeywords, "wscript.shell\r\n*fsockopen*(*udp://*)*\r\n*eval*(*gzuncompress*(*base64_decode*(*"},
        {kScanAllowedPaths, "d:\\home\\web1\\wwwroot\\admin\\editor.asp"},
    };
    int failures = 0;
    for (const auto& sample : samples) {
        // Path, record width and device-name setting come from the RuleFile itself, so a sample
        // cannot disagree with them.
        if (SaveRuleList(sample.file.path, 0, sample.file.recordWidth, sample.file.useDeviceNames, sample.text) != 1)
            ++failures;
    }
    return failures;
}
