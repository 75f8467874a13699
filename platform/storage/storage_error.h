// The one error type of the storage layer: a file or folder that could not be read or written.
#pragma once

#include <string>

#include "platform/base/error.h"

namespace engine::storage {

// The message names the file or folder and the reason, ready for a log line.
class StorageError : public Error {
public:
    using Error::Error;
};

// A file that exists but was not read at all because of what it is: not a regular file, or larger
// than its kind may be. Unlike other read errors it can be moved aside without reading it.
class RefusedFileError : public StorageError {
public:
    using StorageError::StorageError;
};

// Sends a warning of the storage layer (a settings file set aside, a leftover that could not be
// removed) to the host's log. Until the host installs a sink, warnings go to standard error.
void ReportWarning(const std::string& message);
void SetWarningSink(void (*sink)(const std::string& message));

}  // namespace engine::storage
