// Makes the next step of a file replacement fail as a full, read-only or dying disk would, so that
// tests can show what the game does then. Nothing is armed unless a test arms it; each armed fault
// fires once, on the next replacement that reaches its step, in any thread.
#pragma once

namespace engine::storage {

enum class WriteStep {
    Open,    // creating the temporary file
    Write,   // writing its bytes
    Sync,    // syncing it to the disk
    Rename,  // moving it over the target
};

// The next `step` fails with `error` (an errno value such as ENOSPC, EACCES or EIO).
void FailNextWrite(WriteStep step, int error);

// The next write of the bytes stores only the first half of them and then fails with ENOSPC, as a
// disk that fills up mid-write does.
void ShortenNextWrite();

// Disarms everything still armed.
void ClearWriteFaults();

}  // namespace engine::storage
