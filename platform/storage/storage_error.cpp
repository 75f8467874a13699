/*
 * Keeps one process-wide function pointer that receives storage warnings; being atomic, it can be
 * swapped while other threads report, and a null sink restores standard error.
 */
#include "platform/storage/storage_error.h"

#include <atomic>
#include <iostream>

namespace engine::storage {
namespace {

void ToStandardError(const std::string& message) {
    std::cerr << "warning: " << message << '\n';
}

std::atomic<void (*)(const std::string&)> gSink{&ToStandardError};

}  // namespace

void ReportWarning(const std::string& message) {
    gSink.load()(message);
}

void SetWarningSink(void (*sink)(const std::string& message)) {
    gSink.store(sink != nullptr ? sink : &ToStandardError);
}

}  // namespace engine::storage
