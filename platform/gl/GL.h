#pragma once

// The OpenGL ES API the engine draws with: core ES 3 plus the extension constants it names
// (GL_BGRA_EXT, GL_HALF_FLOAT_OES). Include this instead of the system GL headers.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
