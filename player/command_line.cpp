/*
 * Maps the program's single optional argument to a start-up mode: no argument gives
 * play_from_resources, two or more give invalid, and a known switch gives its mode, so "/SA" also
 * selects all_from_files.
 */
#include "player/command_line.h"

#include <strings.h>

StartupMode parse_command_line(int argc, const char* const* argv) {
  if (argc <= 1 || argv == nullptr) return StartupMode::play_from_resources;
  if (argc > 2) return StartupMode::invalid;
  struct Switch {
    const char* text;
    StartupMode mode;
  };
  static constexpr Switch switches[] = {
      {"/ed", StartupMode::export_dlls},     {"/em", StartupMode::export_media},
      {"/ea", StartupMode::export_all},      {"/sd", StartupMode::dlls_from_files},
      {"/sm", StartupMode::media_from_files}, {"/sa", StartupMode::all_from_files},
  };
  const char* argument = argv[1] != nullptr ? argv[1] : "";
  for (const Switch& entry : switches) {
    if (::strcasecmp(argument, entry.text) == 0) return entry.mode;
  }
  // An unknown switch, or a null argv[1] read as "", still plays from resources rather than being
  // refused.
  return StartupMode::play_from_resources;
}

bool dlls_from_files(StartupMode mode) {
  return mode == StartupMode::dlls_from_files || mode == StartupMode::all_from_files;
}

bool media_from_files(StartupMode mode) {
  return mode == StartupMode::media_from_files || mode == StartupMode::all_from_files;
}
