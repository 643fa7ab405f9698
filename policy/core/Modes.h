// The names of the judges and of the detector's setting, in one place: the guard's log and manifest,
// the rules tool's JSON and the ini all say them the same way.
#pragma once
#include <optional>
#include <string_view>

namespace policy {

// The mode behind a verdict. For a read: Keyword when a keyword of list 10 decided (or list 11 lifted
// the scan), Detector when the web-shell detector judged the content a shell.
enum class Mode { None, Strict, Regular, Keyword, Detector };

// "strict", "regular", "keyword", "detector"; "" for None.
const char* ModeName(Mode mode);

// What the web-shell detector's findings do where keyword interception applies: refuse the read like
// a keyword (Enforce), only be reported (Audit), or the detector does not read at all (Off).
enum class DetectorSetting { Enforce, Audit, Off };

inline constexpr DetectorSetting kDefaultDetectorSetting = DetectorSetting::Enforce;

// "enforce", "audit", "off".
const char* DetectorSettingName(DetectorSetting setting);
// Those names, and "on" for enforce, in any ASCII case; nullopt for anything else.
std::optional<DetectorSetting> ParseDetectorSetting(std::string_view text);

} // namespace policy
