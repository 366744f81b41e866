#pragma once

#include <string>
#include <vector>

namespace platform {

// Fills names with the plug-in module files of folder: regular files (links followed)
// whose names end in ".dll" or ".so", case ignored, in the order the file system lists
// them; names carry no folder. False, with names empty, when the folder cannot be opened.
bool list_plugin_files(const char* folder, std::vector<std::string>& names);

}  // namespace platform
