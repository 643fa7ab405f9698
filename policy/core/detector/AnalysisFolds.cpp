// PHP functions that build text out of lists, numbers and formats (implode, sprintf, base_convert, strtr,
// str_split, array_map ...), folded when all they are given is known: how names of functions are put
// together at run time without a literal that says them.
#include "AnalysisParts.h"
#include "NameLists.h"

#include "Fold.h"

namespace policy::detector {

using namespace analysis;

namespace {

using ItemList = std::vector<std::pair<std::string, std::string>>;

// The items of a list written out in full, each key once: the texts PHP's list functions see.
const ItemList* WholeList(const Value& list) {
    // A null return covers three cases alike: not a list, a list some of whose items were left
    // out, and an empty one. Callers test only the pointer, and then rely on front() and back()
    // having an item.
    if (!(list.flags & kList) || (list.flags & kPartList) || list.items().empty())
        return nullptr;
    const ItemList& items = list.items();
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t k = i + 1; k < items.size(); ++k)
            if (items[i].first == items[k].first)
                return nullptr;   // a key written twice: the later item replaces the earlier in place
    // The pointer leads into the list's own items, so it may be used only while that Value lives
    // and stays unchanged.
    return &items;
}

// A list of these texts keyed 0, 1, ..., each kept as an array written out keeps its items.
Value ListOf(const std::vector<std::string>& texts, uint32_t flags) {
    Value list;
    list.flags = kList | kBuilt | flags;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Past 256 items, or for a text over 256 bytes, the item is dropped and the list marked
        // kPartList, which WholeList refuses. Splitting 300 letters one by one keeps items 0 to
        // 255, and a later implode of them is not folded rather than folded to a shortened text.
        if (i < 256 && texts[i].size() <= 256)
            list.AddItem(std::to_string(i), texts[i]);
        else
            list.flags |= kPartList;
    }
    return list;
}

// sprintf() of a format that only puts in texts, whole numbers and characters (%s, %d, %c, %%).
std::optional<std::string> Format(std::string_view format, const std::vector<std::string_view>& values) {
    std::string out;
    // Index of the next value to put in. Only %s, %d and %c move it on; %% uses no value, and
    // values left over at the end are ignored.
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // Steps on to the letter after the percent sign; a format that ends in a bare % is given
        // up.
        if (++i >= format.size())
            return std::nullopt;
        const char conversion = format[i];
        if (conversion == '%') {
            out += '%';
            continue;
        }
        // Too few values or any other conversion gives up the whole format. Widths and flags go
        // the same way: in %05d the character looked at is 0, which is none of the three letters.
        if (next >= values.size() || (conversion != 's' && conversion != 'd' && conversion != 'c'))
            return std::nullopt;
        const std::string_view value = values[next++];
        if (conversion == 's') {
            out += value;
        } else {
            const std::optional<long long> n = NumberOf(value);
            if (!n)
                return std::nullopt;
            // %c keeps the low eight bits, so 97 and 353 (256 + 97) both give "a".
            out += conversion == 'd' ? std::to_string(*n) : std::string(1, static_cast<char>(*n & 0xFF));
        }
        // Checked only after a value is put in; literal text that grows too long is caught by the
        // caller's own length check.
        if (out.size() > kMaxKnownText)
            return std::nullopt;
    }
    return out;
}

// What array_map() makes of each item with a function that only reshapes text.
std::optional<std::string> Reshaped(std::string_view function, const std::string& text) {
    // The name must already be in lower case, which the array_map fold sees to. A function not
    // handled here gives nullopt, and that one item stops the fold of the whole list.
    if (function == "chr") {
        const std::optional<long long> n = NumberOf(text);
        return n ? std::optional<std::string>(std::string(1, static_cast<char>(*n & 0xFF))) : std::nullopt;
    }
    if (function == "strrev")
        return std::string(text.rbegin(), text.rend());
    if (function == "strtolower" || function == "strtoupper" || function == "ucfirst" || function == "lcfirst")
        return Lower(text);   // names are compared in any case
    // The length 6 is spelled out because the set ends in a NUL byte; built from the bare literal,
    // the view would stop before it and NULs would not be trimmed.
    if (function == "trim")
        return TrimChars(text, std::string_view(" \t\n\r\v\0", 6), true, true);
    if (function == "base64_decode")
        return Base64Decode(text);
    if (function == "str_rot13")
        return Rot13(text);
    if (function == "hex2bin")
        return HexDecode(text);
    if (function == "urldecode" || function == "rawurldecode")
        return UrlDecode(text);
    return std::nullopt;
}

} // namespace

std::optional<Value> Analysis::FoldPhpText(const CallName& last, const std::vector<Value>& args, const Value& all) const {
    // The functions folded below: a call of any other is let go at once.
    static constexpr CallSet folded{"implode", "join", "current", "reset", "end", "array_pop", "array_shift", "sprintf",
                                    "vsprintf", "base_convert", "strtr", "str_replace", "trim", "ltrim", "rtrim",
                                    "str_split", "array_map", "array_reverse", "unserialize", "json_decode",
                                    "html_entity_decode", "htmlspecialchars_decode", "basename", "str_pad"};
    // This set is the gate to every branch below, so a new fold needs its name here too or it is
    // never reached.
    if (!folded.Has(last))
        return std::nullopt;
    // An argument that was not given reads as a default Value, so branches may ask for arg(1)
    // without a size check. Where "not given" and "given but unknown" must differ, they look at
    // args.size().
    auto arg = [&](size_t i) -> const Value& {
        static const Value none;
        return i < args.size() ? args[i] : none;
    };
    // The taint bits of all the arguments go onto each result, text or list, so folding a text
    // does not lose where it came from.
    const uint32_t taint = all.flags & kTaint;
    // Text results leave through here, which holds them to kMaxKnownText: a longer one is not
    // folded at all, never cut short.
    const auto text = [taint](std::string folded) -> std::optional<Value> {
        if (folded.size() > kMaxKnownText)
            return std::nullopt;
        return Known(std::move(folded), kBuilt | taint);
    };
    // implode(glue, pieces), implode(pieces), and the old order implode(pieces, glue); current() and the
    // like take one item.
    if (In(last, {"implode", "join", "current", "reset", "end", "array_pop", "array_shift"})) {
        const bool glue = last == "implode" || last == "join";
        // A list in second place makes the first argument the glue; otherwise the first argument
        // must be the list. implode('s', array('a', 'ert')) and implode(array('a', 'ert'), 's')
        // both give "asert".
        const bool second = glue && (arg(1).flags & kList);
        const Value& separator = second ? arg(0) : arg(1);
        const ItemList* items = WholeList(second ? arg(1) : arg(0));
        // An unknown glue stops the fold only when one was passed; with the pieces alone they are
        // joined with nothing between.
        if (!items || (glue && args.size() > 1 && !separator.known))
            return std::nullopt;
        if (!glue)
            return text(last == "end" || last == "array_pop" ? items->back().second : items->front().second);
        std::string joined;
        // The loop may stop early once the text is too long; the half-joined result is then over
        // the limit and text() refuses it.
        for (size_t i = 0; i < items->size() && joined.size() <= kMaxKnownText; ++i)
            joined += (i && args.size() > 1 ? separator.text : std::string()) + (*items)[i].second;
        return text(std::move(joined));
    }
    if ((last == "sprintf" || last == "vsprintf") && arg(0).known) {
        // These are views into the texts of args, which outlive the call to Format.
        std::vector<std::string_view> values;
        if (last == "vsprintf") {
            const ItemList* items = WholeList(arg(1));
            if (!items)
                return std::nullopt;
            for (const auto& item : *items)
                values.push_back(item.second);
        } else {
            for (size_t i = 1; i < args.size(); ++i) {
                if (!args[i].known)
                    return std::nullopt;
                values.push_back(args[i].text);
            }
        }
        std::optional<std::string> made = Format(arg(0).text, values);
        return made ? text(std::move(*made)) : std::nullopt;
    }
    if (last == "base_convert" && arg(0).known && arg(1).number && arg(2).number) {
        std::optional<std::string> made = BaseConvert(arg(0).text, static_cast<int>(*arg(1).number), static_cast<int>(*arg(2).number));
        return made ? text(std::move(*made)) : std::nullopt;
    }
    // Each place of the text is tried against each key: bounded, as every fold is, whatever the page.
    if (last == "strtr" && args.size() == 2 && arg(0).known) {
        const ItemList* pairs = WholeList(arg(1));
        // The work is bounded by text length times number of pairs: 4096 bytes with 16 pairs is
        // just 65536 and passes, with 17 pairs it does not.
        if (!pairs || arg(0).text.size() * pairs->size() > 64 * 1024)
            return std::nullopt;
        return text(TranslatePairs(arg(0).text, *pairs));
    }
    // str_replace(array(...), $with, $text): each search replaced in turn.
    if (last == "str_replace" && args.size() == 3 && arg(2).known && (arg(1).known || WholeList(arg(1)))) {
        const ItemList* search = WholeList(arg(0));
        if (!search)
            return std::nullopt;
        // Null here means one known text replaces every search; otherwise replacements are paired
        // with searches by position.
        const ItemList* with = arg(1).known ? nullptr : WholeList(arg(1));
        std::string folded = arg(2).text;
        for (size_t i = 0; i < search->size(); ++i) {
            const std::string& from = (*search)[i].second;
            // A search with no partner in a shorter replacement list is deleted, as PHP does.
            const std::string to = with ? (i < with->size() ? (*with)[i].second : std::string()) : arg(1).text;
            // An empty search would match at every place without moving p forward, and the loop
            // below might never end.
            if (from.empty())
                continue;
            // Each round scans the result of the one before, but not what it has itself just put
            // in. Searching x, y with y, z turns "ax" into "ay" and then "az".
            std::string out;
            size_t p = 0;
            for (size_t f; (f = folded.find(from, p)) != std::string::npos && out.size() <= kMaxKnownText; p = f + from.size())
                out.append(folded, p, f - p).append(to);
            out.append(folded, p);
            // The scan above stops once the output is too long, leaving it unfinished, so it has
            // to be dropped here.
            if (out.size() > kMaxKnownText)
                return std::nullopt;
            folded = std::move(out);
        }
        return text(std::move(folded));
    }
    // Each test names the function that leaves a side alone: rtrim skips the left, ltrim the
    // right, and trim does both.
    if (In(last, {"trim", "ltrim", "rtrim"}) && args.size() == 2 && arg(0).known && arg(1).known)
        return text(TrimChars(arg(0).text, arg(1).text, last != "rtrim", last != "ltrim"));
    if (last == "str_split" && arg(0).known && arg(0).text.size() <= 4096) {
        // No length given means 1; one that is unknown, zero or negative becomes 0 and is given
        // up, since a step of 0 would never get through the text. "assert" with 4 gives "asse" and
        // "rt".
        const size_t n = args.size() > 1 ? (arg(1).number && *arg(1).number > 0 ? static_cast<size_t>(*arg(1).number) : 0) : 1;
        if (n == 0)
            return std::nullopt;
        std::vector<std::string> pieces;
        for (size_t i = 0; i < arg(0).text.size(); i += n)
            pieces.push_back(arg(0).text.substr(i, n));
        return ListOf(pieces, taint);
    }
    if (last == "array_map" && args.size() == 2 && arg(0).known) {
        const ItemList* items = WholeList(arg(1));
        const std::string function = Lower(arg(0).text);
        std::vector<std::string> mapped;
        // Without a whole list the loop does not run, and the return after it gives nullopt.
        for (size_t i = 0; items && i < items->size(); ++i) {
            std::optional<std::string> one = Reshaped(function, (*items)[i].second);
            if (!one)
                return std::nullopt;
            mapped.push_back(std::move(*one));
        }
        return items ? std::optional<Value>(ListOf(mapped, taint)) : std::nullopt;
    }
    if (last == "array_reverse" && args.size() == 1) {
        const ItemList* items = WholeList(arg(0));
        if (!items)
            return std::nullopt;
        std::vector<std::string> reversed;
        // The test comes before the decrement, so the unsigned index runs from the last item down
        // to 0 without wrapping.
        for (size_t i = items->size(); i-- > 0;)
            reversed.push_back((*items)[i].second);
        return ListOf(reversed, taint);
    }
    // The folds above may have a list as first argument; those from here on all read it as a known
    // text.
    if (!arg(0).known)
        return std::nullopt;
    const std::string& first = arg(0).text;
    // A string kept serialized or as JSON: unserialize('s:6:"assert";'), json_decode('"assert"').
    if (last == "unserialize" && first.size() > 6 && first.compare(0, 2, "s:") == 0 && first.back() == ';') {
        const size_t quote = first.find(':', 2);
        const std::optional<long long> n = quote == std::string::npos ? std::nullopt : NumberOf(first.substr(2, quote - 2));
        // The stated length must account for the whole text. In s:6:"assert"; the second colon is
        // at 3, and 3 + 4 + 6 is 13, the full size, the 4 being that colon, two quotes and the
        // semicolon. The content then starts at 5.
        if (n && *n >= 0 && quote + 4 + static_cast<size_t>(*n) == first.size() && first[quote + 1] == '"' &&
            first[first.size() - 2] == '"')
            return text(first.substr(quote + 2, static_cast<size_t>(*n)));
        return std::nullopt;
    }
    // With no backslash there are no escapes to undo, so the text between the quotes is the value.
    // The size test keeps a lone quote from counting as both ends.
    if (last == "json_decode" && first.size() >= 2 && first.front() == '"' && first.back() == '"' &&
        first.find('\\') == std::string::npos)
        return text(first.substr(1, first.size() - 2));
    if (In(last, {"html_entity_decode", "htmlspecialchars_decode"}))
        return text(DecodeEntities(first));
    // basename('/x/assert'), with the suffix it is told to cut.
    if (last == "basename") {
        std::string base = first.substr(first.find_last_of('/') == std::string::npos ? 0 : first.find_last_of('/') + 1);
        // The suffix is cut only from a longer name, as in PHP: "assert.php" less ".php" is
        // "assert", while a file called just ".php" keeps its name.
        if (arg(1).known && !arg(1).text.empty() && base.size() > arg(1).text.size() && EndsWith(base, arg(1).text))
            base.resize(base.size() - arg(1).text.size());
        return text(std::move(base));
    }
    // str_pad('ass', 6, 'ert'): padded on the right unless told otherwise.
    if (last == "str_pad" && arg(1).number && *arg(1).number <= 256 && (args.size() < 3 || (arg(2).known && !arg(2).text.empty()))) {
        const std::string pad = args.size() < 3 ? std::string(" ") : arg(2).text;
        // The side is compared as the constant's name; an unknown or different value matches none
        // of the three below and the call is not folded.
        const std::string side = args.size() < 4 ? std::string("STR_PAD_RIGHT") : arg(3).known ? arg(3).text : std::string();
        const size_t want = static_cast<size_t>(*arg(1).number);
        if (want <= first.size())
            return text(first);
        const size_t total = want - first.size();
        // For both sides the odd character goes to the right: 'ass' padded to 6 needs 3, of which
        // 1 goes left and 2 right.
        const size_t left = side == "STR_PAD_LEFT" ? total : side == "STR_PAD_BOTH" ? total / 2 : side == "STR_PAD_RIGHT" ? 0 : std::string::npos;
        if (left == std::string::npos)
            return std::nullopt;
        // The pad text starts afresh on each side: 'x' padded to 6 with 'ab' on both sides gets
        // "ab" before and "aba" after.
        auto padding = [&](size_t n) {
            std::string out;
            for (size_t i = 0; i < n; ++i)
                out += pad[i % pad.size()];
            return out;
        };
        return text(padding(left) + first + padding(total - left));
    }
    return std::nullopt;
}

} // namespace policy::detector
