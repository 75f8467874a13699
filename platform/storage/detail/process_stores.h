// Links between the process-wide stores of this module.
#pragma once

namespace engine::storage::detail {

// Drops the process-wide settings store so that the next Settings() builds one on the current data
// files.
void ForgetSettings();

}  // namespace engine::storage::detail
