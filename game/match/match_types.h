// Registers every match component type with the reflection registry, so that level templates can
// name them. Call it once before loading a level (the program does at start-up).
#pragma once

void RegisterMatchTypes();
