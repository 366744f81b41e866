#pragma once

// Whether the name is one of the names in an OpenGL extension string (the space-separated
// list glGetString(GL_EXTENSIONS) answers). Names match whole: a listed name that merely
// begins or ends with the name ("GL_ARB_fragment_program_shadow" for
// "GL_ARB_fragment_program") is another extension, and every listed name is looked at, not
// only the first one that contains the text. False for a null or empty list or name.
bool is_gl_extension_listed(const char* extensions, const char* name);

// Whether the current context's extension string lists the name, matched as above. False
// without a current context.
bool is_current_gl_extension(const char* name);
