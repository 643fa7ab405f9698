/*
 * Runs a table of arguments through ParseSwitch: the four switches in mixed case, then near misses
 * that must give none.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, SwitchesMatchWholeIgnoringCase)
{
    using wd::Switch;
    // The misses cover a missing or different lead character, a trailing space, an extra letter,
    // the beginning that /start and /stop share, an empty string and null.
    struct {
        const char* argument;
        Switch expected;
    } cases[] = {
        {"/install", Switch::install},     {"/INSTALL", Switch::install},   {"/InStAlL", Switch::install},
        {"/uninstall", Switch::uninstall}, {"/Uninstall", Switch::uninstall},
        {"/start", Switch::start},         {"/START", Switch::start},
        {"/stop", Switch::stop},           {"/sToP", Switch::stop},
        {"install", Switch::none},         {"-install", Switch::none},      {"/install ", Switch::none},
        {"/installx", Switch::none},       {"/st", Switch::none},           {"", Switch::none},
        {nullptr, Switch::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wd::ParseSwitch(c.argument), c.expected) << (c.argument ? c.argument : "(null)");
}
