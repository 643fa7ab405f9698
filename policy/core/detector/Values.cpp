/*
 * Merges and labels tracked values: flags and params are united, and a chain of steps travels with
 * the kTaint flag. Named adds a step to a copy through KeepChain, which holds the chain to
 * kMaxChain steps.
 */
#include "AnalysisParts.h"
#include "Fold.h"
#include "NameLists.h"

namespace policy::detector::analysis {

void KeepChain(std::vector<DetectorStep>& chain, DetectorStep step) {
    if (!chain.empty() && chain.back().line == step.line && chain.back().text == step.text)
        return;
    // A full chain loses its second step, so the first one stays as the origin beside the newest.
    // This needs kMaxChain to be at least 2.
    if (chain.size() >= kMaxChain)
        chain.erase(chain.begin() + 1);
    chain.push_back(std::move(step));
}

void MergeMarked(Value& into, const Value& other) {
    // An existing marked chain is kept. This test must come before the flags are merged, or kTaint
    // from the other value would look like our own.
    if ((other.flags & kTaint) && (!(into.flags & kTaint) || into.chain.empty()))
        into.chain = other.chain;
    into.flags |= other.flags;
    into.params |= other.params;
    // Only a part the other value carries is copied.
    if (into.unset().empty() && !other.unset().empty())
        into.SetUnset(other.unset());
    if (into.origin().empty() && !other.origin().empty())
        into.SetOrigin(other.origin());
}

Value Named(const Value& value, uint64_t line, const std::string& name) {
    Value v = value;
    std::string shown = name.substr(0, 40);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    KeepChain(v.chain, DetectorStep{line, "names \"" + shown + "\""});
    return v;
}

Value Known(std::string text, uint32_t flags) {
    Value v;
    v.known = true;
    v.text = std::move(text);
    v.flags = flags;
    return v;
}

const std::string* SinkAlternative(const Value& value) {
    for (const std::string& other : value.alternatives()) {
        // Only the comparison uses the lowered copy; the caller gets the alternative as spelled.
        const std::string lower = Lower(other);
        if (IsPhpCodeSink(lower) || IsPhpExecSink(lower))
            return &other;
    }
    return nullptr;
}

} // namespace policy::detector::analysis
