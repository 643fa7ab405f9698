// Why an operation on a file did not happen: a Windows error code, or one of these.
#pragma once
#include <cstdint>

namespace guard {

enum class FileFailure { None, OutsideRoot, LinkFollowed, DamagedBaseline, Busy, Windows };

struct FileOutcome {
    FileFailure failure = FileFailure::None;
    uint32_t error = 0;   // the Windows error of FileFailure::Windows and Busy
    explicit operator bool() const { return failure == FileFailure::None; }
};

} // namespace guard
