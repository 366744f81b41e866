#pragma once

namespace platform {
struct Module;
}

// The folder the running program's file is in, with a trailing '/'; empty when it cannot be
// told.
const char* program_folder();

// Loads a module that the original platform would find through its library search, by
// explicit paths only: the program's own folder first, then "./name" in the current folder.
// Null when neither loads.
platform::Module* load_module_beside_program(const char* name);
