/*
 * Turns the enums into the fixed lower-case words used in output, and parses detector settings
 * back from text.
 */
#include "Modes.h"

#include "PathText.h"

namespace policy {

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Strict: return "strict";
    case Mode::Regular: return "regular";
    case Mode::Keyword: return "keyword";
    case Mode::Detector: return "detector";
    // Leaves the switch for the empty string below, as would a value outside the enumerators.
    case Mode::None: break;
    }
    return "";
}

const char* DetectorSettingName(DetectorSetting setting)
{
    switch (setting) {
    case DetectorSetting::Enforce: return "enforce";
    case DetectorSetting::Audit: return "audit";
    case DetectorSetting::Off: return "off";
    }
    return "";
}

std::optional<DetectorSetting> ParseDetectorSetting(std::string_view text)
{
    // Folding first lets plain lower-case comparisons suffice; "ON" gives Enforce, which
    // DetectorSettingName writes back as "enforce".
    const std::string folded = FoldCase(text);
    if (folded == "enforce" || folded == "on")
        return DetectorSetting::Enforce;
    if (folded == "audit")
        return DetectorSetting::Audit;
    if (folded == "off")
        return DetectorSetting::Off;
    return std::nullopt;
}

} // namespace policy
