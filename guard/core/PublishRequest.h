// baseline publish: the administrator's staged file or folder, copied into the protected site by the
// running guard and taken into the baseline in the same step. The request names who, the staged
// source, the target in the site and each staged file's hash as the tool saw it; the guard answers
// with how many files it placed, or why it refused.
#pragma once
#include "Digest.h"
#include "GuardWorld.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace guard {

// In the locked Baseline folder: the tool's request, and the guard's answer to it.
inline constexpr char kPublishRequestName[] = "publish.txt";
inline constexpr char kPublishAnswerName[] = "published.txt";

struct PublishRequest {
    std::string who;      // user name and time, one line
    std::string source;   // the staged file or folder
    std::string target;   // where it goes in the site
    struct File {
        Digest hash{};
        std::string relative;   // below source and target; empty when the source is one file
    };
    std::vector<File> files;
};

std::string FormatPublishRequest(const PublishRequest& request);
// nullopt for text that is not such a request.
std::optional<PublishRequest> ParsePublishRequest(const std::string& text);

struct PublishAnswer {
    std::string refused;                 // empty when the publish was carried out
    uint64_t placed = 0;
    std::vector<std::string> notTaken;   // staged files changed since the request, or that failed
};

std::string FormatPublishAnswer(const PublishAnswer& answer);
std::optional<PublishAnswer> ParsePublishAnswer(const std::string& text);

// What the guard will do with a request: the files to place, or why none is.
struct PublishPlan {
    enum Refusal { None, OutsideSite, LinkInPath, NotAFolder, BadName, NoSource };
    Refusal refused = None;
    struct Copy {
        std::string from, to;
        Digest hash{};
    };
    std::vector<Copy> copies;
    std::vector<std::string> changed;   // staged files no longer as the request says: not taken
};

// roots: the monitored folders, normalised.
PublishPlan PlanPublish(const PublishRequest& request, const std::vector<std::string>& roots, GuardWorld& world);

} // namespace guard
