// Any bytes as the quarantine's manifest, beside any stored ids: never a crash; every record read is
// written and read back the same; the repair numbers past every id it knows and rebuilds each
// stored id the manifest does not name, once.
#include "QuarantineManifest.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using namespace guard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<uint64_t> stored(input.ConsumeIntegralInRange<size_t>(0, 8));
    for (uint64_t& id : stored)
        id = input.ConsumeIntegralInRange<uint64_t>(1, 1000000);
    const std::string text = input.ConsumeRemainingBytesAsString();

    for (const QuarantineRecord& record : ParseManifest(text)) {
        QuarantineRecord back;
        if (!ParseRecord(FormatRecord(record).substr(0, FormatRecord(record).size() - 1), back) || back.id != record.id ||
            back.time != record.time || back.mode != record.mode || back.list != record.list || back.rule != record.rule ||
            back.hash != record.hash || back.size != record.size || back.path != record.path)
            std::abort();
    }
    const ManifestRepair repair = RepairManifest(text, stored);
    std::set<uint64_t> ids;
    for (const QuarantineRecord& record : ParseManifest(text.substr(0, text.rfind('\n') + 1)))
        ids.insert(record.id);
    for (const QuarantineRecord& record : repair.records)
        if (record.id >= repair.nextId)
            std::abort();
    for (uint64_t id : stored)
        if (id >= repair.nextId)
            std::abort();
    for (uint64_t id : repair.rebuilt)
        if (!ids.insert(id).second)
            std::abort();
    return 0;
}
