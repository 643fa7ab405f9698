// Saves and loads the largest rule list a file holds (5,242 monitored directories on d:, device
// names on) and compares it with a raw write and read of 1 MiB in the same folder.
#include "DeviceForm.h"
#include "RuleList.h"
#include "VolumeDevices.h"
#include "WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

namespace {
const char kFolder[] = "C:\\OrviFileMon\\config";
const int kEntries = 5242;
const int kRounds = 5;

double Now()
{
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool WriteFlushed(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main()
{
    CreateDirectoryA("C:\\OrviFileMon", nullptr);
    CreateDirectoryA(kFolder, nullptr);
    const std::string list = std::string(kFolder) + "\\FileMonChkDir.dat";
    const std::string raw = std::string(kFolder) + "\\raw.bin";

    CString text;
    for (int i = 0; i < kEntries; ++i)
        text.AppendFormat("d:\\sites\\customer%05d\\wwwroot\r\n", i);

    std::vector<double> listTimes, rawTimes, rawFlushedTimes;
    CString loaded;
    for (int round = 0; round < kRounds; ++round) {
        double start = Now();
        if (!SaveRuleList(list.c_str(), 1, 200, 1, text) || !LoadRuleList(list.c_str(), 200, 1, &loaded))
            return std::printf("save or load failed\n"), 1;
        listTimes.push_back(Now() - start);

        std::string bytes(static_cast<size_t>(kEntries) * 200, 'r');
        CString back;
        start = Now();
        if (!WriteWholeFile(raw.c_str(), bytes.data(), bytes.size()) || !ReadWholeFile(raw.c_str(), back))
            return std::printf("raw write or read failed\n"), 1;
        rawTimes.push_back(Now() - start);

        // A save flushes its file before it takes the list's place; the fair raw figure does too.
        start = Now();
        if (!WriteFlushed(raw, bytes) || !ReadWholeFile(raw.c_str(), back))
            return std::printf("raw flushed write or read failed\n"), 1;
        rawFlushedTimes.push_back(Now() - start);
    }
    if (loaded != text)
        return std::printf("the list did not come back as saved\n"), 1;

    // For comparison: the conversion done entry by entry, each with its own look at the volumes.
    double start = Now();
    for (int i = 0; i < 200; ++i) {
        CString entry;
        entry.Format("d:\\sites\\customer%05d\\wwwroot", i);
        ToDeviceForm(entry);
    }
    double perEntry = (Now() - start) / 200.0;

    // Where a save and a load spend their time: the volume tables each asks of the system once,
    // the encoding, the durable replace, the read and the decoding.
    std::vector<double> volumeTimes, prepareTimes, writeTimes, loadTimes;
    for (int round = 0; round < kRounds; ++round) {
        double at = Now();
        const std::bitset<26> named = DriveRootsNamedIn(text);
        SnapshotDriveDevices(&named);
        ListDeviceLetters();
        volumeTimes.push_back(Now() - at);

        std::string content;
        CString refusal, failure;
        at = Now();
        PrepareRuleFile(list.c_str(), 1, 200, 1, text, content, refusal);
        prepareTimes.push_back(Now() - at);
        at = Now();
        WriteRuleFile(list.c_str(), content, failure);
        writeTimes.push_back(Now() - at);
        at = Now();
        LoadRuleList(list.c_str(), 200, 1, &loaded);
        loadTimes.push_back(Now() - at);
    }

    double listMs = Median(listTimes), rawMs = Median(rawTimes), rawFlushedMs = Median(rawFlushedTimes);
    std::printf("maximal list (%d entries, 200-byte records, device names): save+load %.1f ms\n", kEntries, listMs);
    std::printf("raw 1 MiB write+flush+read in the same folder:              %.1f ms\n", rawFlushedMs);
    std::printf("raw 1 MiB write+read, not flushed:                          %.1f ms\n", rawMs);
    std::printf("ratio to the flushed raw write: %.2f (target: at most 3)\n", listMs / rawFlushedMs);
    std::printf("ratio to the unflushed raw write: %.2f\n", listMs / rawMs);
    std::printf("of which: encode %.1f ms, durable replace %.1f ms, load %.1f ms; the two volume tables %.1f ms\n",
                Median(prepareTimes), Median(writeTimes), Median(loadTimes), Median(volumeTimes));
    std::printf("device form looked up entry by entry: %.3f ms an entry, %.0f ms for the list\n", perEntry,
                perEntry * kEntries);
    DeleteFileA(raw.c_str());
    DeleteFileA(list.c_str());
    return 0;
}
