#pragma once

#include <cstddef>
#include <string>

// The bytes of the embedded resource (type, name) and their count, or null and 0 when the
// program carries no such resource. Never freed.
const void* get_resource_data(const char* type, const char* name, std::size_t* size);

// The drive and folder part of the program's path as the command line gives it (argv[0]):
// everything up to and including the last '/'; empty for a bare name or none, so that the
// files land in the current folder.
std::string export_folder_of(const char* program_path);

// Write one resource to a file in the folder (created or replaced whole, never through a link
// at its name). Each ends the process with "%s failed to be exported." (exit code 1) when the
// resource is missing or the file cannot be written; a failed write leaves no part of the file,
// and a file it was to replace stays as it was.
void export_dll_resource(const std::string& folder, const char* name);  // "DLL"/name -> name
void export_demo(const std::string& folder, const char* name);   // "DMO"/name -> name.dmo
void export_music(const std::string& folder, const char* name);  // "MP3"/name -> name.mp3
