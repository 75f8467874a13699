/*
 * Builds a linked GL program from a vertex and a fragment source, and turns a failure to compile
 * or link into a message that carries the driver's log. CompileProgram runs CompileStage for one
 * stage and then the other before it links, and InfoLog reads the log of either kind of object.
 * Objects made before a failure are deleted, so the caller gets a program to own only on success.
 */
#include "platform/render/gl/detail/shader.h"

#include <vector>

#include <epoxy/gl.h>

namespace engine::gl {

namespace {
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length and reports 0 when there is no log, so at least
    // one zero byte is kept for the string built below.
    std::vector<char> text(std::size_t(length > 0 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, GLsizei(text.size()), nullptr, text.data())
            : glGetShaderInfoLog(object, GLsizei(text.size()), nullptr, text.data());
    std::string log(text.data());
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) {
        log.pop_back();
    }
    return log.empty() ? "(no log)" : log;
}

Result<GLuint> CompileStage(GLenum stage, const char* source, const std::string& name) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string error = "the " + name + " shader failed to compile (" +
                            (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                            " stage): " + InfoLog(shader, false);
        glDeleteShader(shader);
        return Failure{std::move(error)};
    }
    return shader;
}
}  // namespace

Result<unsigned int> CompileProgram(const std::string& name, const char* vertexSource,
                                    const char* fragmentSource) {
    const Result<GLuint> vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
    if (!vertex) {
        return Failure{vertex.error()};
    }
    const Result<GLuint> fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!fragment) {
        glDeleteShader(*vertex);
        return Failure{fragment.error()};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vertex);
    glAttachShader(program, *fragment);
    glLinkProgram(program);
    // A shader deleted while attached is only marked for deletion and goes away with the program,
    // so from here the program is the one handle left to manage.
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string error = "the " + name + " shader failed to link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return Failure{std::move(error)};
    }
    return program;
}

}  // namespace engine::gl
