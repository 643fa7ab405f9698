/*
 * Parses argument lists into a ToolCommand and checks which are accepted and where the values
 * land. One table pairs each argument list with the expected answer and verb, covering wrong
 * operand counts, options that belong to other verbs and misspelled words. A second test looks at
 * the fields of accepted commands. ParseToolCommand returns false and fills in an error text when
 * it refuses.
 */
#include "ToolCommand.h"

#include <gtest/gtest.h>

using rules::Verb;

namespace {
// The verb is compared only when ok is true; in a refused row it just tells the reader which
// command was meant.
struct Case {
    std::vector<std::string> args;
    bool ok;
    Verb verb;
};
}

TEST(ToolCommand, VerbsTakeTheirOperandsAndOptionsOnly)
{
    // Rows stand in pairs around a limit. List takes one name at most, publish exactly two paths,
    // and accept none or several. Import-keywords needs either a file or --recommended, not both.
    // An option with a value is refused when the value is missing or, for --older-than, negative.
    // No arguments at all are refused, while --help is accepted, though both rows name Help.
    const Case cases[] = {
        {{"list"}, true, Verb::List},
        {{"list", "FileMonChkDir.dat", "--json", "--utf8"}, true, Verb::List},
        {{"list", "a", "b"}, false, Verb::List},
        {{"check", "--json"}, true, Verb::Check},
        {{"check", "--dry-run"}, false, Verb::Check},
        {{"explain"}, false, Verb::Explain},
        {{"explain", "d:\\web\\a.asp"}, true, Verb::Explain},
        {{"export", "rules.txt"}, true, Verb::Export},
        {{"export", "rules.txt", "--json"}, false, Verb::Export},
        {{"import", "rules.txt", "--dry-run"}, true, Verb::Import},
        {{"scan", "d:\\web", "e:\\site", "--json"}, true, Verb::Scan},
        {{"scan"}, false, Verb::Scan},
        {{"scan", "d:\\web", "--no-detector"}, true, Verb::Scan},
        {{"explain", "d:\\web\\a.asp", "--no-detector"}, false, Verb::Explain},
        {{"keywords", "--recommended"}, true, Verb::Keywords},
        {{"keywords"}, false, Verb::Keywords},
        {{"import-keywords", "--recommended", "--merge", "--dry-run"}, true, Verb::ImportKeywords},
        {{"import-keywords", "set.txt"}, true, Verb::ImportKeywords},
        {{"import-keywords"}, false, Verb::ImportKeywords},
        {{"import-keywords", "set.txt", "--recommended"}, false, Verb::ImportKeywords},
        {{"quarantine", "list", "--json"}, true, Verb::QuarantineList},
        {{"quarantine", "restore", "17", "--to", "d:\\back.asp"}, true, Verb::QuarantineRestore},
        {{"quarantine", "restore", "17", "--to"}, false, Verb::QuarantineRestore},
        {{"quarantine", "purge", "--older-than", "30"}, true, Verb::QuarantinePurge},
        {{"quarantine", "purge", "--older-than", "-3"}, false, Verb::QuarantinePurge},
        {{"quarantine", "purge"}, false, Verb::QuarantinePurge},
        {{"quarantine"}, false, Verb::Help},
        {{"baseline", "accept"}, true, Verb::BaselineAccept},
        {{"baseline", "accept", "d:\\web\\a.asp", "d:\\web\\b.asp"}, true, Verb::BaselineAccept},
        {{"baseline", "accept", "--json"}, false, Verb::BaselineAccept},
        {{"baseline", "publish", "c:\\staging\\a.asp", "d:\\web\\a.asp"}, true, Verb::BaselinePublish},
        {{"baseline", "publish", "c:\\staging"}, false, Verb::BaselinePublish},
        {{"baseline", "publish", "a", "b", "c"}, false, Verb::BaselinePublish},
        {{"lsit"}, false, Verb::Help},
        {{"list", "--jsno"}, false, Verb::List},
        {{}, false, Verb::Help},
        {{"--help"}, true, Verb::Help},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        // A new command and error for each row, so that nothing left by the row before can make a
        // check pass.
        rules::ToolCommand command;
        std::string error;
        // The error is streamed after the call has filled it in, so a row refused by mistake shows
        // its reason.
        EXPECT_EQ(rules::ParseToolCommand(c.args, command, error), c.ok) << joined << error;
        if (c.ok)
            EXPECT_EQ(command.verb, c.verb) << joined;
        else
            EXPECT_FALSE(error.empty()) << joined;
    }
}

TEST(ToolCommand, OptionsAndOperandsLandInTheirPlaces)
{
    rules::ToolCommand command;
    std::string error;
    // The option takes the argument right after it, so "5" remains the only operand although it
    // follows. A path with a blank is still one argument, since the list is already split.
    ASSERT_TRUE(rules::ParseToolCommand({"quarantine", "restore", "--to", "d:\\x y\\a.asp", "5", "--utf8"}, command, error));
    EXPECT_EQ(command.operands, std::vector<std::string>{"5"});
    EXPECT_EQ(command.to, "d:\\x y\\a.asp");
    EXPECT_TRUE(command.utf8);
    // The same object is parsed into again; the checks after each call read only fields which that
    // call's arguments concern.
    ASSERT_TRUE(rules::ParseToolCommand({"quarantine", "purge", "--older-than", "30"}, command, error));
    EXPECT_EQ(command.olderThanDays, 30);
    ASSERT_TRUE(rules::ParseToolCommand({"import-keywords", "--recommended", "--merge"}, command, error));
    // dryRun must be false, as the option was not given.
    EXPECT_TRUE(command.recommended && command.merge && !command.dryRun);
}
