// Objects of ASP and ASP.NET pages that carry code, commands or files: streams that keep a
// download, database commands, writers on a path the visitor names, a process's standard input and
// Assembly.Load fetched by reflection.
#include "AnalysisParts.h"
#include "NameLists.h"
#include "RemoteAdmin.h"

#include "Fold.h"

namespace policy::detector {

using namespace analysis;

std::optional<Value> Analysis::ObjectCall(const std::string& name, std::string_view last, const Value* receiver,
                                          const std::vector<Value>& args, const Value& all, size_t at) {
    auto arg = [&](size_t i) -> const Value& {
        static const Value none;
        return i < args.size() ? args[i] : none;
    };
    const bool net = m_language == ScriptLanguage::AspNet;
    // A folder listed or a file sent whole from a path the visitor names: a file browser.
    if (const Browse browse = FileBrowsing(name, last); browse != Browse::None && !args.empty()) {
        if (VisitorPath(arg(0), browse == Browse::Folder))
            Sink(browse == Browse::File ? RuleId::NetVisitorFileRead
                 : net                  ? RuleId::NetVisitorFolderList
                                        : RuleId::AspVisitorFolderList,
                 arg(0), at);
        if (browse == Browse::Folder && (arg(0).flags & kLead))
            ParamSink(arg(0), kListSink);
    }
    if (net) {
        NoteRegistryRoot(name, at);
        if (In(last, {"getsubkeynames", "getvaluenames"}))
            m_subKeysListed = true;
    }
    // What a stream is given to write is in the stream: a download kept in an ADODB.Stream.
    if (In(last, {"write", "writetext"}) && m_dialect == Dialect::Vb && name.find('.') != std::string::npos &&
        (arg(0).flags & kRemote)) {
        auto stream = m_vars.find(name.substr(0, name.rfind('.')));
        if (stream != m_vars.end()) {
            stream->second.flags |= kRemote;
            stream->second.chain = arg(0).chain;
        }
    }
    // Known text written to a page the server runs: File.WriteAllText(path, text), or a writer opened on
    // the page (File.CreateText, new StreamWriter, CreateTextFile) and then written.
    const auto scriptType = [](const Value& path) { return path.known ? PageType(path.text) : std::string(); };
    if (In(last, {"writealltext", "appendalltext"}) && args.size() >= 2 && !scriptType(arg(0)).empty())
        WrittenPage(scriptType(arg(0)), arg(1), at);
    if (In(last, {"createtext", "appendtext", "createtextfile", "opentextfile", "streamwriter", "new streamwriter"}))
        m_pageWriter = scriptType(arg(0));
    if (In(last, {"write", "writeline"}) && !m_pageWriter.empty() && receiver && !HasPart(name, "response"))
        WrittenPage(m_pageWriter, arg(0), at);
    // A page fetched from elsewhere saved as a script: a dropper.
    if ((last == "savetofile" && receiver && (receiver->flags & kRemote) && arg(0).known && IsScriptName(arg(0).text)) ||
        (last == "downloadfile" && args.size() >= 2 && arg(1).known && IsScriptName(arg(1).text))) {
        const Value& to = last == "savetofile" ? arg(0) : arg(1);
        Value both = Named(to, at);
        if (receiver)
            both.chain = receiver->chain, KeepChain(both.chain, StepAt(at));
        Sink(net ? RuleId::NetDownloadPlanted : RuleId::AspDownloadPlanted, both, at);
        return Value(all);
    }
    // JScript's new Function(text): eval under another name.
    if ((name == "new function" || (name == "function" && !net)) && m_dialect == Dialect::C) {
        if (all.flags & (kRequest | kControl | kRemote))
            Sink(net ? RuleId::NetRequestToEval : RuleId::AspRequestToExecute, all, at);
        else if (all.flags & kDecoded)
            Sink(RuleId::AspDecodedToExecute, all, at);
        return Value(all);
    }
    if (net) {
        // A PowerShell script the visitor sends (PowerShell.Create().AddScript(...), a runspace's pipeline).
        if (last == "addscript" && (all.flags & (kRequest | kControl | kDecoded))) {
            Sink(RuleId::NetRequestToProcess, all, at);
            return Value(all);
        }
        // Formatters and readers that make objects of any type the data names: fed the request, they run
        // what the visitor sends (gadget chains), as XAML and XSLT with scripts on do.
        const std::string_view made = std::string_view(last).substr(last.rfind("new ", 0) == 0 ? 4 : 0);
        if (StartsWith(name, "new ") &&
            (In(made, {"binaryformatter", "losformatter", "objectstateformatter", "soapformatter",
                       "netdatacontractserializer"}) ||
             // with a type resolver; with its switches (document() and scripts) given
             (In(made, {"javascriptserializer", "xsltsettings"}) && !args.empty()))) {
            Value v;
            v.flags = kAnyType;
            return v;
        }
        if (last == "trustedxslt" && HasPart(name, "xsltsettings")) {
            Value v;
            v.flags = kAnyType;
            return v;
        }
        const bool reads = In(last, {"deserialize", "readobject", "unsafedeserialize"}) && receiver && (receiver->flags & kAnyType);
        const bool xaml = In(last, {"parse", "load"}) && HasPart(name, "xamlreader");
        const bool xslt = last == "load" && args.size() >= 2 && (arg(1).flags & kAnyType);
        if ((reads || xaml || xslt) && (arg(0).flags & (kRequest | kControl))) {
            Sink(RuleId::NetRequestToAssembly, arg(0), at);
            return Value(all);
        }
        // VB's CallByName(object, name, ...) with a method the visitor names.
        if (last == "callbyname" && (arg(1).flags & (kRequest | kControl))) {
            Sink(RuleId::NetRequestToAssembly, arg(1), at);
            return Value(all);
        }
        // An assembly from a path the visitor names, or a type named by the visitor (whose assembly the
        // name may give) resolved to be made or called by reflection.
        if ((In(last, {"loadfrom", "loadfile", "unsafeloadfrom"}) && HasPart(name, "assembly")) ||
            (last == "gettype" && name != last && !args.empty())) {
            // The visitor's text must start it: a plugin or report picked by name in the site's own folder
            // or namespace ("~/plugins/" + name, "App.Reports." + name) is the site's choice.
            if ((arg(0).flags & (kRequest | kControl)) && (arg(0).flags & kLead)) {
                Sink(RuleId::NetRequestToAssembly, arg(0), at);
                return Value(all);
            }
        }
        // Source compiled at run time (CodeDom), JScript evaluated from VB or C#, C# script, VB's Shell(): code
        // or a command from the visitor under other names.
        const bool script = In(last, {"evaluateasync", "runasync", "evaluate", "run"}) && HasPart(name, "csharpscript");
        if ((script || In(last, {"compileassemblyfromsource", "jscriptevaluate", "shell"})) &&
            (last != "shell" || HasPart(name, "interaction") || name == last) && (all.flags & (kRequest | kControl | kDecoded))) {
            Sink(last == "compileassemblyfromsource" ? RuleId::NetRequestToAssembly
                 : last == "shell"                    ? RuleId::NetRequestToProcess
                                                      : RuleId::NetRequestToEval,
                 all, at);
            return Value(all);
        }
        // Native code the visitor sends, copied into memory the page allocated and then run (a shellcode loader).
        if (In(last, {"virtualalloc", "virtualallocex"}))
            m_nativeMemory = true;
        if (m_nativeMemory && last == "copy" && HasPart(name, "marshal") && (arg(0).flags & (kRequest | kControl))) {
            Sink(RuleId::NetRequestToAssembly, arg(0), at);
            return Value(all);
        }
    }
    if (m_language == ScriptLanguage::AspNet || m_dialect == Dialect::C) {
        // Written to a process's standard input: the commands a shell runs.
        if (In(last, {"write", "writeline"}) && HasPart(name, "standardinput") && (all.flags & (kRequest | kControl))) {
            Sink(RuleId::NetRequestToProcess, all, at);
            return Value(all);
        }
        // A database command that is all the visitor's, or runs xp_cmdshell with the visitor's text.
        const std::string cls = name.substr(name.find_last_of(". ") + 1);   // the class a "new" makes
        if (name.rfind("new ", 0) == 0 &&
            In(cls, {"sqlcommand", "oledbcommand", "odbccommand", "sqldataadapter", "oledbdataadapter", "odbcdataadapter"})) {
            SqlSink(arg(0), at);
            return Value();
        }
        // A file saved in the page's own folder under a name the visitor gives: an uploader that plants pages.
        if (((name.rfind("new ", 0) == 0 && In(cls, {"streamwriter", "filestream"})) ||
             In(last, {"saveas", "writeallbytes", "writealltext", "copy", "move", "create"})) &&
            (arg(In(last, {"copy", "move"}) ? 1 : 0).flags & kPageFolder) && (arg(In(last, {"copy", "move"}) ? 1 : 0).flags & kRequest)) {
            Sink(RuleId::NetUploadPlanted, arg(In(last, {"copy", "move"}) ? 1 : 0), at);
            return Value();
        }
        // A file the visitor names opened for writing; the visitor's text written to it.
        if (((name.rfind("new ", 0) == 0 && In(cls, {"streamwriter", "filestream"})) ||
             (In(last, {"createtext", "appendtext", "create"}) && HasPart(name, "file"))) &&
            (arg(0).flags & (kRequest | kControl)) && (arg(0).flags & kLead) && !m_requestOpened) {
            m_requestOpened = true;
            m_requestOpenedAt = {RuleId::NetRequestToFile, at < m_end ? m_tokens[at].offset : 0, arg(0).chain};
            KeepChain(m_requestOpenedAt.chain, StepAt(at));
        }
        // new FileInfo(path the visitor names).CreateText(): the same file opened for writing.
        if (name.rfind("new ", 0) == 0 && cls == "fileinfo" && (arg(0).flags & (kRequest | kControl)) && (arg(0).flags & kLead) &&
            !m_visitorFile) {
            m_visitorFile = true;
            m_visitorFileAt = {RuleId::NetRequestToFile, at < m_end ? m_tokens[at].offset : 0, arg(0).chain};
            KeepChain(m_visitorFileAt.chain, StepAt(at));
        }
        if (In(last, {"createtext", "appendtext", "openwrite"}) && m_visitorFile && !m_requestOpened) {
            m_requestOpened = true;
            m_requestOpenedAt = m_visitorFileAt;
        }
        if (In(last, {"write", "writeline"}) && m_requestOpened && (arg(0).flags & (kRequest | kControl))) {
            std::vector<DetectorStep> chain = m_requestOpenedAt.chain;
            for (const DetectorStep& step : arg(0).chain)
                KeepChain(chain, step);
            KeepChain(chain, StepAt(at));
            Report(RuleId::NetRequestToFile, at, std::move(chain));
        }
        // Assembly.Load fetched by reflection and invoked with the request's bytes.
        if (last == "getmethod" && arg(0).known && Lower(arg(0).text) == "load") {
            Value v;
            v.flags = kLoadMethod;
            KeepChain(v.chain, StepAt(at));
            return Value(v);
        }
        if (last == "invoke" && receiver && (receiver->flags & kLoadMethod) && (all.flags & (kRequest | kDecoded | kControl))) {
            Sink(RuleId::NetRequestToAssembly, all, at);
            return Value(all);
        }
    }
    return std::nullopt;
}

} // namespace policy::detector
