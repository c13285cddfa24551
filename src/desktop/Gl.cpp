/*
 * Builds shader programs from bodies without a version line, putting the current context's header
 * in front of each before compiling and linking. A failed step deletes the objects made so far,
 * leaves the driver's log in the error text and returns 0. The caller owns the program it gets.
 */
#include "desktop/Gl.h"

#include "desktop/Platform.h"

namespace mt::desktop::gl {

std::string shaderHeader() {
  if (desktopGl()) return "#version 330 core\n";
  // ES fragment shaders have no default float precision, so one is declared here.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

namespace {
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint buildProgram(const std::string& vertexBody, const std::string& fragmentBody, std::string& error) {
  std::string header = shaderHeader();
  GLuint vs = compile(GL_VERTEX_SHADER, header + vertexBody, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; they go when the program does, on the
  // failure path below too.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace mt::desktop::gl
