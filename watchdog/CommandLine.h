// The switch given as the program's first argument.
#pragma once

namespace wd {

enum class Switch { none, install, uninstall, start, stop };

// Compared as a whole, ignoring the case of ASCII letters; anything else means service mode.
Switch ParseSwitch(const char* argument);

} // namespace wd
