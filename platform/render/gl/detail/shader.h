#pragma once

#include <string>

namespace engine::gl {

// Compiles and links a program from GLSL sources; 0 with a message naming the program, the stage
// and the compiler's log in error. Needs a current GL context.
unsigned int CompileProgram(const std::string& name, const char* vertexSource,
                            const char* fragmentSource, std::string& error);

}  // namespace engine::gl
