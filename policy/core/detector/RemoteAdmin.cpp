/*
 * Gathers signs, one call at a time, that a PHP script hands its visitor control of databases,
 * mail or server files, then settles on one finding. Call() tests the name and argument values of
 * a call and keeps the first hit of each kind, while FormText() and UnsetFileUse() collect the two
 * halves that JudgeGlobals() matches up. Judge() only reads what Call() has stored, so the judging
 * comes after the whole script has been fed in, and Reset() comes before the next one. The free
 * functions keep no state and classify a name, a value or the opening text by themselves.
 */
#include "RemoteAdmin.h"

#include "AnalysisParts.h"
#include "ByteScan.h"
#include "Fold.h"
#include "NameLists.h"

#include <cctype>

namespace policy::detector {

using namespace analysis;

namespace {

// step is invoked only here, so a step is built only when a finding is really made.
Finding At(RuleId rule, uint64_t offset, const Value& value, const RemoteAdmin::StepOf& step) {
    Finding f;
    f.rule = rule;
    f.offset = offset;
    f.chain = value.chain;
    KeepChain(f.chain, step());
    return f;
}

bool Visitors(const Value& v) { return (v.flags & kRequest) != 0; }

// The argument holding the server of a connect call, or -1.
int HostArg(const CallName& name) {
    // Indexes count from 0. oci_connect takes user and password first, so its server is argument
    // 2; the others in this list begin with the server or a connection string.
    if (In(name, {"mysql_connect", "mysql_pconnect", "mysqli_connect", "new mysqli", "mssql_connect",
                  "mssql_pconnect", "sqlsrv_connect", "oci_connect", "ocilogon", "ibase_connect", "new pdo",
                  "pg_connect", "pg_pconnect", "odbc_connect", "sybase_connect"}))
        return In(name, {"oci_connect", "ocilogon"}) ? 2 : 0;
    if (In(name, {"mysqli_real_connect"}))
        return 1;
    return -1;
}

} // namespace

// Index of the SQL text, or -1 for a call that runs none. The index may lie past the arguments
// really passed, so callers compare it with the count before using it.
int SqlArgument(const CallName& name, size_t args) {
    if (In(name, {"mysql_query", "mysql_unbuffered_query", "mssql_query", "sqlsrv_query", "sybase_query",
                  "sqlite_query", "sqlite_exec"}))
        return In(name, {"sqlsrv_query"}) ? 1 : 0;
    if (In(name, {"mysql_db_query"}))
        return 1;
    if (In(name, {"mysqli_query", "mysqli_multi_query", "mysqli_real_query", "odbc_exec", "oci_parse", "ociparse",
                  "ibase_query"}))
        return 1;
    // pg_query([connection,] sql)
    if (In(name, {"pg_query", "pg_exec", "pg_send_query"}))
        return args >= 2 ? 1 : 0;
    return -1;
}

// Everything gathered must go: an m_scriptOpened left set, for instance, would make a write in the
// next script look like one into a script file.
void RemoteAdmin::Reset() {
    m_keepsSettings = false;
    m_connect.reset();
    m_query.reset();
    m_mail.reset();
    m_scriptOpened = false;
    m_dropped.reset();
    m_metabase.reset();
    m_unsetFiles.clear();
    m_fields.clear();
}

void RemoteAdmin::UnsetFileUse(const std::string& variable, Finding at) {
    // Uses beyond the first 32 are dropped, which bounds memory; JudgeGlobals() reports the
    // earliest match in this order.
    if (m_unsetFiles.size() < 32)
        m_unsetFiles.emplace_back(variable, std::move(at));
}

void RemoteAdmin::FormText(std::string_view text) {
    // name="file", name='file', name=file: the field arrives as $file under register_globals.
    // At a place that may start name=: the field written there. True, to stop, once the fields are at their cap.
    const auto field = [this](std::string_view literal, size_t at) {
        if (m_fields.size() >= 256)
            return true;
        // The character before must not continue a word, so filename="x" does not yield a field
        // called x.
        if (literal.compare(at, 5, "name=") != 0 ||
            (at > 0 && (std::isalnum(static_cast<unsigned char>(literal[at - 1])) || literal[at - 1] == '_')))
            return false;
        size_t from = at + 5;
        if (from < literal.size() && (literal[from] == '"' || literal[from] == '\''))
            ++from;
        size_t to = from;
        while (to < literal.size() && (std::isalnum(static_cast<unsigned char>(literal[to])) || literal[to] == '_'))
            ++to;
        // The "$" makes the entry comparable with the variable names kept by UnsetFileUse().
        // name="up[]" stops at the bracket and gives $up; name="" gives nothing.
        if (to > from)
            m_fields.insert("$" + std::string(literal.substr(from, to - from)));
        return false;
    };
#if defined(__SSE2__)
    // Asked of every literal: only where an 'n' has a '=' four bytes on.
    const auto starts = [](__m128i x, __m128i ahead) {
        // In "name=" the 'n' and the '=' are four bytes apart; this is only a cheap filter, and
        // field() checks the whole word.
        return _mm_movemask_epi8(_mm_and_si128(BytesEqual(x, 'n'), BytesEqual(ahead, '=')));
    };
    ForEachStart<4, 5>(text, starts, field);
#else
    for (size_t at = text.find("name="); at != std::string_view::npos; at = text.find("name=", at + 5))
        if (field(text, at))
            break;
#endif
}

// A finding needs both halves: the variable is never assigned in the script, and a form field
// bears its name.
std::optional<Finding> RemoteAdmin::JudgeGlobals(const NameSetTable& assigned) const {
    for (const auto& [variable, finding] : m_unsetFiles)
        if (!assigned.count(variable) && m_fields.count(variable))
            return finding;
    return std::nullopt;
}

void RemoteAdmin::Call(const CallName& name, const std::vector<Value>& args, uint64_t offset,
                       const StepOf& step) {
    const int host = HostArg(name);
    if (host >= 0 && static_cast<size_t>(host) < args.size() && Visitors(args[host]) && !m_connect)
        m_connect = At(RuleId::PhpVisitorDatabase, offset, args[host], step);
    // The settings an installer saves: the visitor's values or a page of configuration.
    if (In(name, {"fwrite", "fputs", "file_put_contents"}) && args.size() >= 2 &&
        (Visitors(args[1]) || (args[1].known && args[1].text.find("<?") != std::string::npos)))
        m_keepsSettings = true;
    // The argument count decides for pg_query: with one argument the SQL is at 0, with two it is
    // at 1.
    const int sql = SqlArgument(name, args.size());
    if (sql >= 0 && static_cast<size_t>(sql) < args.size()) {
        const Value& text = args[sql];
        // Request data in the query is not enough: the value must also carry kLead and must not
        // carry kViaCall.
        if (Visitors(text) && (text.flags & kLead) && !(text.flags & kViaCall) && !m_query)
            m_query = At(RuleId::PhpVisitorSql, offset, text, step);
    }
    // A known path is judged by its text, an unknown one only by the kScriptEnd flag.
    auto script = [](const Value& path) {
        return (path.known && IsScriptName(path.text)) || (!path.known && (path.flags & kScriptEnd));
    };
    // Modes such as "wb" or "a+" count, "r" and "r+" do not. The flag is not tied to a handle, so
    // the open has to be seen before the fwrite that relies on it.
    if (In(name, {"fopen"}) && args.size() >= 2 && script(args[0]) && args[1].known &&
        args[1].text.find_first_of("wax") != std::string::npos)
        m_scriptOpened = true;
    if (!m_dropped && args.size() >= 2 && (args[1].flags & kFetched) &&
        ((In(name, {"fwrite", "fputs"}) && m_scriptOpened) || (In(name, {"file_put_contents"}) && script(args[0]))))
        m_dropped = At(RuleId::PhpFetchedScriptWritten, offset, args[1], step);
    if (In(name, {"new com"}) && !args.empty() && args[0].known && !m_metabase &&
        Lower(args[0].text.substr(0, 6)) == "iis://")
        m_metabase = At(RuleId::PhpServerMetabase, offset, args[0], step);
    if (In(name, {"mail"}) && args.size() >= 3 && Visitors(args[0]) && (Visitors(args[1]) || Visitors(args[2])) &&
        !m_mail) {
        // Merge() works on a copy because args is const; the message is preferred to the subject
        // when both come from the visitor.
        Value both = args[0];
        Merge(both, Visitors(args[2]) ? args[2] : args[1]);
        m_mail = At(RuleId::PhpVisitorMail, offset, both, step);
    }
}

// The order is the precedence. The first three findings stand even when includes is true; the
// connection and mail findings are then withheld.
std::optional<Finding> RemoteAdmin::Judge(bool includes) const {
    if (m_dropped)
        return m_dropped;
    if (m_query)
        return m_query;
    if (m_metabase)
        return m_metabase;
    if (includes)
        return std::nullopt;
    // An installer saves the connection it was given; a client for whoever calls it keeps nothing.
    if (m_connect && !m_keepsSettings)
        return m_connect;
    if (m_mail)
        return m_mail;
    return std::nullopt;
}

bool IsFolderListing(const CallName& name) {
    return In(name, {"opendir", "scandir", "glob", "dir", "chdir", "new directoryiterator",
                     "new recursivedirectoryiterator", "new filesystemiterator", "new globiterator"});
}

bool IsFileRead(const CallName& name, const std::vector<Value>& args) {
    if (args.empty())   // no path: nothing is read (and the callers look at the first argument)
        return false;
    // copy() reads its first argument whole, wherever it writes it.
    if (In(name, {"readfile", "file_get_contents", "file", "highlight_file", "show_source", "copy"}))
        return true;
    // new SplFileObject($path) opens for reading unless told otherwise.
    const bool spl = name == "new splfileobject";
    // The mode defaults to "r" when left out.
    if (spl && args.size() == 1)
        return true;
    // "r" and "rb" pass; "r+" can write and fails, as does a mode whose value is not known.
    return (spl || name == "fopen") && args.size() >= 2 && args[1].known && !args[1].text.empty() &&
           args[1].text[0] == 'r' && args[1].text.find('+') == std::string::npos;
}

// Names are compared with lower-case literals, so both must arrive lowered. Apart from getfolder,
// a method name counts only beside a fitting part: getfiles needs "directory", readalltext needs
// "file".
Browse FileBrowsing(const std::string& name, std::string_view last) {
    if (last == "getfolder" ||
        (name.rfind("new ", 0) == 0 && (last == "directoryinfo" || name == "new directoryinfo")) ||
        (HasPart(name, "directory") && In(last, {"getfiles", "getdirectories", "getfilesystementries", "enumeratefiles",
                                                 "enumeratedirectories", "enumeratefilesystementries"})))
        return Browse::Folder;
    if ((HasPart(name, "response") && In(last, {"writefile", "transmitfile"})) ||
        (HasPart(name, "file") && In(last, {"readalltext", "readallbytes", "readalllines", "openread", "opentext"})))
        return Browse::File;
    return Browse::None;
}

bool FromUpload(const Value& value) {
    return value.origin().find("_FILES") != std::string::npos ||
           (!value.chain.empty() && value.chain.front().text.find("_FILES") != std::string::npos);
}

// "#!/usr/bin/perl" gives true; "#!/usr/bin/php" gives false, and a line that also mentions php is
// never foreign. Only the first 128 characters are examined.
bool ForeignInterpreter(std::string_view firstLine) {
    if (firstLine.rfind("#!", 0) != 0)
        return false;
    const std::string line = Lower(std::string(firstLine.substr(0, 128)));
    for (const char* other : {"perl", "python", "ruby", "/sh", "bash"})
        if (line.find(other) != std::string::npos)
            return line.find("php") == std::string::npos;
    return false;
}

bool ForeignServerPage(std::string_view head) {
    const size_t open = head.find("<%");
    // Searching from open + 2 keeps the '%' of "<%" from serving twice, so "<%>" is not taken as a
    // closed block.
    return open != std::string_view::npos && head.find("%>", open + 2) != std::string_view::npos;
}

} // namespace policy::detector
