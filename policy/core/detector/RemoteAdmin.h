// The remote-admin family: a page that lets whoever calls it act on the server's databases or mail,
// with the visitor choosing the target. Facts are gathered call by call and judged on the whole page.
#pragma once
#include "Analysis.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace policy::detector {

class RemoteAdmin {
public:
    void Reset();
    // A PHP call by its lower-case name with its arguments as evaluated; `offset` and `step` where it is
    // (the step is only put together for a finding: most calls make none).
    using StepOf = std::function<DetectorStep()>;
    void Call(const std::string& name, const std::vector<Value>& args, uint64_t offset, const StepOf& step);
    // After the last statement; `includes`: the page includes other files (it is part of an application).
    std::optional<Finding> Judge(bool includes) const;

private:
    bool m_keepsSettings = false;   // request data or a page of settings written to a file
    std::optional<Finding> m_connect;   // a database server the visitor names
    std::optional<Finding> m_query;     // SQL text the visitor sends, sent whole
    std::optional<Finding> m_mail;      // mail to the visitor's recipients with the visitor's text
};

// The argument of a PHP query call that holds the SQL text, or -1; `args`: how many were given.
int SqlArgument(const std::string& name, size_t args);

// The PHP calls that list or enter a folder given as their first argument.
bool IsFolderListing(const std::string& name);

// A PHP call that reads a whole file named by its first argument.
bool IsFileRead(const std::string& name, const std::vector<Value>& args);

// A value taken from $_FILES (its source is the first step of its chain).
bool FromUpload(const Value& value);

// A page under a PHP name whose first line starts another interpreter (#!/usr/bin/perl) and that
// opens no PHP code: a CGI script planted where the server would show or run it.
bool ForeignInterpreter(std::string_view firstLine);

} // namespace policy::detector
