#pragma once

#include <string>

#include "platform/base/error.h"

namespace engine::gl {

// Compiles and links a program from GLSL sources; the failure names the program, the stage and
// gives the compiler's log. Needs a current GL context.
Result<unsigned int> CompileProgram(const std::string& name, const char* vertexSource,
                                    const char* fragmentSource);

}  // namespace engine::gl
