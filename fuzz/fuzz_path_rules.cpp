// Any rule lists and any path: the decisions must never crash, and must agree with each other.
#include "Engine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace policy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first line is the path; every further line is an entry of the list its first byte picks.
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t end = text.find('\n');
    const std::string path = text.substr(0, end);
    RuleSet rules;
    while (end != std::string::npos && end + 1 < text.size()) {
        const size_t start = end + 1;
        end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            rules[static_cast<ListId>(static_cast<unsigned char>(line[0]) % kListCount)].push_back(line.substr(1));
    }
    const Engine engine(rules);

    const Verdict change = engine.DecideChange(path);
    const Explanation why = engine.Explain(path);
    if (change.refused != (why.strict.refused || why.regular.refused))
        std::abort();
    if (change.refused && !change.rule)
        std::abort();
    const ReadScope scope = engine.ScopeOfRead(path);
    if (scope.scanned != why.keywordScanned || (scope.scanned && !scope.monitoredBy))
        std::abort();
    const std::optional<KeywordMatch> match = FindKeyword(engine.Keywords(), path.data(), path.size());
    const Verdict read = engine.DecideRead(scope, match);
    if (read.refused != (scope.scanned && match.has_value()))
        std::abort();
    return 0;
}
