#pragma once
// OpenGL inside the window front end: ES 3.0 or desktop 3.3 core, one shader source for both.
// A browser's WebGL 2 is ES 3.0 itself; elsewhere libepoxy loads whichever the driver gives.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace mt::desktop::gl {

/// The first line(s) of every shader for the current context.
std::string shaderHeader();

/// Compiles and links a program; 0 with the compiler's message in `error`.
GLuint buildProgram(const std::string& vertexBody, const std::string& fragmentBody, std::string& error);

}  // namespace mt::desktop::gl
