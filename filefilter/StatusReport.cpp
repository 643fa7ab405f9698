/*
 * Builds two texts from the same reports: the status text with the entries of every list, and a
 * shorter event message that names only the lists with problems. Both take their formats from
 * FilterTexts.h, so the arguments here must match those placeholders in number, order and type.
 * The reports are only read; writing the texts out is left to the caller.
 */
#include "StatusReport.h"

#include "FilterTexts.h"

namespace ff {

namespace {

int CountEntries(const std::vector<ListReport>& lists)
{
    int entries = 0;
    for (const ListReport& list : lists)
        entries += static_cast<int>(list.entries.size());
    return entries;
}

CString ListLine(const ListReport& list)
{
    CString line;
    switch (list.state) {
    // The size is cast because %d takes an int from the variable arguments, and size_t can be
    // wider.
    case ListState::Loaded: line.Format(text::kListLoaded, list.path.GetString(), static_cast<int>(list.entries.size())); break;
    case ListState::Empty: line.Format(text::kListEmpty, list.path.GetString()); break;
    case ListState::Missing: line.Format(text::kListMissing, list.path.GetString()); break;
    case ListState::Unreadable: line.Format(text::kListUnreadable, list.path.GetString()); break;
    }
    // Damage is added whatever the state is: a loaded list with 3 entries and 2 damaged records
    // gives "3 条" followed by "，损坏记录 2 条（已跳过）".
    if (list.damagedRecords > 0)
        line.AppendFormat(text::kListDamaged, list.damagedRecords);
    return line + "\r\n";
}

// The names of the lists that match, joined for one event line; empty when none does.
template <typename Match>
CString NamesWhere(const std::vector<ListReport>& lists, Match match)
{
    CString names;
    for (const ListReport& list : lists) {
        if (!match(list))
            continue;
        // The separator goes before each name but the first, so nothing trails after the last one.
        if (!names.IsEmpty())
            names += text::kNameSeparator;
        // Needs a report whose file is set, as ReportRuleList does; a default ListReport holds
        // null.
        names += list.file->name;
    }
    return names;
}

} // namespace

CString FormatStatus(const std::vector<ListReport>& lists, const char* startedAt)
{
    int missing = 0, damaged = 0;
    for (const ListReport& list : lists) {
        missing += list.state == ListState::Missing ? 1 : 0;
        // Counts lists, not records: a list with 5 damaged records adds 1.
        damaged += list.damagedRecords > 0 ? 1 : 0;
    }
    CString status = text::kStatusTitle;
    status.AppendFormat(text::kStatusStarted, startedAt);
    status.AppendFormat(text::kSummary, static_cast<int>(lists.size()), CountEntries(lists), missing, damaged);
    for (const ListReport& list : lists) {
        status += "\r\n";
        status += ListLine(list);
        for (const LoadedEntry& entry : list.entries) {
            if (entry.shown == entry.rule)
                status.AppendFormat(text::kEntry, entry.shown.GetString());
            else
                status.AppendFormat(text::kEntryWithDevice, entry.shown.GetString(), entry.rule.GetString());
        }
    }
    return status;
}

CString FormatLoadEvent(const std::vector<ListReport>& lists, bool& problems)
{
    CString message;
    message.Format(text::kEventLoaded, static_cast<int>(lists.size()), CountEntries(lists));
    struct Problem {
        const char* format;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*match)(const ListReport&);
    };
    // The order here is the order of the lines in the message. An Empty list matches none of the
    // state tests, so it is no problem by itself.
    const Problem kinds[] = {
        {text::kEventMissing, [](const ListReport& l) { return l.state == ListState::Missing; }},
        {text::kEventUnreadable, [](const ListReport& l) { return l.state == ListState::Unreadable; }},
        {text::kEventDamaged, [](const ListReport& l) { return l.damagedRecords > 0; }},
    };
    // Cleared first, so a value left in the caller's flag cannot carry over.
    problems = false;
    for (const Problem& kind : kinds) {
        CString names = NamesWhere(lists, kind.match);
        if (names.IsEmpty())
            continue;
        problems = true;
        message.AppendFormat(kind.format, names.GetString());
    }
    return message;
}

} // namespace ff
