#pragma once

// Where the start-up takes its resources from, chosen by the one optional switch.
enum class StartupMode {
  play_from_resources,  // no switch, or an unknown one
  export_dlls,          // "/ed"
  export_media,         // "/em"
  export_all,           // "/ea"
  dlls_from_files,      // "/sd"
  media_from_files,     // "/sm"
  all_from_files,       // "/sa"
  invalid,              // more than one argument
};

// The mode for the program's arguments (argv[0] is the program itself); switches are
// compared ignoring case.
StartupMode parse_command_line(int argc, const char* const* argv);

// True for the modes that take the libraries or the media from files.
bool dlls_from_files(StartupMode mode);
bool media_from_files(StartupMode mode);
