// The remote-admin family: a page that lets whoever calls it act on the server's databases or mail,
// with the visitor choosing the target. Facts are gathered call by call and judged on the whole page.
#pragma once
#include "Analysis.h"
#include "NameLists.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include "NameTable.h"

#include <unordered_set>
#include <vector>

namespace policy::detector {

class RemoteAdmin {
public:
    void Reset();
    // A PHP call by its lower-case name with its arguments as evaluated; `offset` and `step` where it is
    // (the step is only put together for a finding: most calls make none).
    using StepOf = std::function<DetectorStep()>;
    void Call(const analysis::CallName& name, const std::vector<Value>& args, uint64_t offset, const StepOf& step);
    // After the last statement; `includes`: the page includes other files (it is part of an application).
    std::optional<Finding> Judge(bool includes) const;
    // register_globals: a file read, opened or deleted by `variable` ("$file"), which nothing may have set.
    void UnsetFileUse(const std::string& variable, Finding at);
    // A PHP string literal of the page: the form fields it writes out (name="file").
    void FormText(std::string_view text);
    // After the last statement, when a variable nothing sets is the visitor's: a file used by a variable
    // that nothing in the file sets and that the page's own form posts.
    std::optional<Finding> JudgeGlobals(const NameSetTable& assigned) const;

private:
    bool m_keepsSettings = false;   // request data or a page of settings written to a file
    std::optional<Finding> m_connect;   // a database server the visitor names
    std::optional<Finding> m_query;     // SQL text the visitor sends, sent whole
    std::optional<Finding> m_mail;      // mail to the visitor's recipients with the visitor's text
    bool m_scriptOpened = false;        // a file named as a script opened for writing
    std::optional<Finding> m_dropped;   // text fetched from another server written as a script
    std::optional<Finding> m_metabase;  // the IIS metabase opened
    std::vector<std::pair<std::string, Finding>> m_unsetFiles;   // by variable, "$file"
    std::unordered_set<std::string> m_fields;                    // form fields the page writes out, "$file"
};

// The argument of a PHP query call that holds the SQL text, or -1; `args`: how many were given.
int SqlArgument(const analysis::CallName& name, size_t args);

// The PHP calls that list or enter a folder given as their first argument.
bool IsFolderListing(const analysis::CallName& name);

// A PHP call that reads a whole file named by its first argument.
bool IsFileRead(const analysis::CallName& name, const std::vector<Value>& args);

// An ASP or ASP.NET call on a path given as its first argument that lists the folder or sends out the
// whole file: FileSystemObject.GetFolder, new DirectoryInfo, Directory.GetFiles; Response.WriteFile,
// File.ReadAllText.
enum class Browse : uint8_t { None, Folder, File };
Browse FileBrowsing(const std::string& name, std::string_view last);

// A value taken from $_FILES (its source is the first step of its chain).
bool FromUpload(const Value& value);

// A page under a PHP name whose first line starts another interpreter (#!/usr/bin/perl) and that
// opens no PHP code: a CGI script planted where the server would show or run it.
bool ForeignInterpreter(std::string_view firstLine);

// The start of a page under a PHP name that opens no PHP code holds a <% %> block: ASP, ASP.NET or
// JSP code, which a PHP server serves as text and a server of that language runs.
bool ForeignServerPage(std::string_view head);

} // namespace policy::detector
