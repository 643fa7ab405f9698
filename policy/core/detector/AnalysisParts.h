// What the parts of the analysis share: its limits, the sink kinds and the small value operations.
#pragma once
#include "Analysis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace policy::detector::analysis {

constexpr size_t kMaxKnownText = 4096;
constexpr size_t kMaxVariables = 8192;
constexpr size_t kMaxFunctions = 1024;
constexpr size_t kMaxChain = 6;
constexpr int kMaxDepth = 64;
constexpr size_t kMaxParams = 16;

// Weak sinks, named only when request data leads the value and overruled by code or a command: the
// folder a listing reads (a file browser), the SQL text a query sends (a query box); and the address
// a page fetches, named only for an "ip:" search of the visitor's (a reverse-IP lookup).
enum : uint8_t { kNoSink = 0, kCodeSink = 1, kExecSink = 2, kListSink = 3, kSqlSink = 4, kLookupSink = 5 };
inline bool IsWeakSink(uint8_t sink) { return sink >= kListSink; }
// Whether a parameter that reaches `held` is said to reach `found` instead: code or a command over a
// weak sink, any other sink over a fetched address.
inline bool Overrides(uint8_t found, uint8_t held) {
    return held == kNoSink || (held == kLookupSink && found != kLookupSink) || (IsWeakSink(held) && !IsWeakSink(found));
}

constexpr uint32_t kTaint = kRequest | kDecoded | kControl | kParam | kRemote | kStored;

void KeepChain(std::vector<DetectorStep>& chain, DetectorStep step);
// The taint of two values brought together: the chain of the marked one.
void MergeMarked(Value& into, const Value& other);
// Inline: most values carry no mark and no rare parts (so no unset name and no request item), and only
// their flags are joined.
inline void Merge(Value& into, const Value& other) {
    if ((other.flags & kTaint) || (other.HasRareParts() && (!other.unset().empty() || !other.origin().empty()))) {
        MergeMarked(into, other);
        return;
    }
    into.flags |= other.flags;
    into.params |= other.params;
}
// The value with a step that names the function it holds, for the chain.
Value Named(const Value& value, uint64_t line, const std::string& name);
Value Known(std::string text, uint32_t flags = 0);
// A PHP code or command function among the other constants a value may hold, or none.
const std::string* SinkAlternative(const Value& value);

} // namespace policy::detector::analysis
