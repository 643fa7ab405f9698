// The administrator's word that the current content of files is to be the baseline, as
// `qelFileMonRules baseline accept` leaves it in the locked Baseline folder for the guard's next
// start: who asked and when, then either every protected file or the named ones, each with the hash
// its content had when the administrator asked (a file changed since is not taken).
#pragma once
#include "Digest.h"

#include <optional>
#include <string>
#include <vector>

namespace guard {

struct AcceptRequest {
    std::string who;    // user name and time, one line
    bool all = false;   // every file that differs from the baseline, and every new protected one
    struct File {
        Digest hash{};
        std::string path;
    };
    std::vector<File> files;
};

std::string FormatAcceptRequest(const AcceptRequest& request);
// nullopt for text that is not such a request.
std::optional<AcceptRequest> ParseAcceptRequest(const std::string& text);

} // namespace guard
