#pragma once

class PlayerC;

// Register the blur plug-in module's classes with the player: every descriptor from index 0
// while the index is below the module's count (asked again before each registration). The
// module is mapped from the "DLL" resource of that name, or loaded from the file beside the
// program (then "./name"); it stays loaded until the process ends. A module that cannot be
// mapped or loaded, that lacks the two exports or answers a null descriptor, ends the process
// with "%s failed to be loaded." (exit code 1).
void load_blur_plugin_from_resource(const char* resource_name, PlayerC& player);
void load_blur_plugin_from_disk(const char* file_name, PlayerC& player);
