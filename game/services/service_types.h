// The component types of the services that scene files name.
#pragma once

namespace Corvane {

// Once per process, after the widgets' and the interface toolkit's types.
void RegisterServiceTypes();

}  // namespace Corvane
