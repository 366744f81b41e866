#pragma once

// Loads the OpenGL entry points beyond version 1.1 (through GLEW) once a context is current;
// true once they are loaded. Only the first successful call loads them: the addresses the
// loader hands out serve every context of the process, and loading them again for each
// context and renderer cost about 3,800 lookups, each one a system call, every time. Without
// a current context nothing is loaded and the next call tries again.
bool load_gl_entry_points();
