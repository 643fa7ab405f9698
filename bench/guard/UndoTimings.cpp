#include "UndoTimings.h"

#include "BenchFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The guard also sees the echoes of its own undo (the quarantine's rename, the restore's temporary
// file): each write waits until they have gone by, so that it is timed alone.
constexpr DWORD kSettleMs = 30;

// Milliseconds from start until done() holds; negative when it did not within the timeout.
double WaitFor(double start, const std::function<bool()>& done)
{
    while (!done()) {
        if (Now() - start > kUndoTimeoutSeconds)
            return -1;
        Sleep(1);
    }
    return (Now() - start) * 1000.0;
}

void Record(double ms, UndoSeries& series)
{
    if (ms < 0)
        ++series.late;
    else
        series.ms.push_back(ms);
    Sleep(kSettleMs);
}

// Writes new files one after the other, each once the one before is gone, timing each until it goes.
UndoSeries TimeDrops(const std::string& folder, const char* name, int writes, const std::function<std::string(int)>& content)
{
    UndoSeries series;
    for (int i = 0; i < writes; ++i) {
        const std::string path = folder + "\\" + name + std::to_string(i) + ".php";
        const double start = Now();
        if (!WriteNew(path, content(i)) && !Exists(path)) {
            ++series.refused;
            continue;
        }
        Record(WaitFor(start, [&] { return !Exists(path); }), series);
    }
    return series;
}

} // namespace

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

UndoSeries TimeNewFiles(const std::string& folder, int writes)
{
    return TimeDrops(folder, "bench_new_", writes,
                     [](int i) { return "<?php echo 'written by the benchmark, " + std::to_string(i) + "'; ?>\n"; });
}

UndoSeries TimeDroppedShells(const std::string& folder, int writes, const std::string& page)
{
    return TimeDrops(folder, "dropped_", writes, [&](int) { return page; });
}

UndoSeries TimeChangedFile(const std::string& path, int writes)
{
    UndoSeries series;
    uint64_t size = 0, lastWrite = 0;
    const std::string original = ReadAll(path);
    if (!SizeAndTime(path, size, lastWrite)) {
        series.late = writes;
        return series;
    }
    // A restore puts back the baseline's bytes and its last write time: both are looked at, without
    // opening the file, which would keep the guard from replacing it.
    auto restored = [&] {
        uint64_t nowSize = 0, nowTime = 0;
        return SizeAndTime(path, nowSize, nowTime) && nowSize == size && nowTime == lastWrite;
    };
    for (int i = 0; i < writes; ++i) {
        const double start = Now();
        // Refused while the guard holds the file for its undo: then nothing was written.
        if (!WriteNew(path, "defaced by the benchmark, " + std::to_string(i) + "\n") && restored()) {
            ++series.refused;
            continue;
        }
        Record(WaitFor(start, restored), series);
    }
    if (ReadAll(path) != original)
        ++series.late;
    return series;
}

StormResult DropStorm(const std::string& folder, int files, double timeoutSeconds)
{
    StormResult result;
    const double start = Now();
    for (int i = 0; i < files; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "\\storm_%04d.php", i);
        WriteNew(folder + name, "<?php /* one of a storm: " + std::to_string(i) + " */ ?>\n");
    }
    result.writeSeconds = Now() - start;
    for (;;) {
        result.left = CountNamed(folder, "storm_");
        if (result.left == 0 || Now() - start > timeoutSeconds)
            break;
        Sleep(10);
    }
    result.undoneSeconds = Now() - start;
    return result;
}
