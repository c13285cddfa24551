#pragma once
// OpenGL inside the desktop front end: ES 3.0 or desktop 3.3 core through libepoxy, one shader
// source for both.
#include <epoxy/gl.h>

#include <string>

namespace mt::desktop::gl {

/// The first line(s) of every shader for the current context.
std::string shaderHeader();

/// Compiles and links a program; 0 with the compiler's message in `error`.
GLuint buildProgram(const std::string& vertexBody, const std::string& fragmentBody, std::string& error);

}  // namespace mt::desktop::gl
