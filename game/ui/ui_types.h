// The component types of the interface toolkit, for the scene files that name them.
#pragma once

namespace Corvane {

// Once per process, after the widgets' types and before anything is loaded.
void RegisterUiTypes();

}  // namespace Corvane
