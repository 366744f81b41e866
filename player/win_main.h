#pragma once

// The program: reads the one optional switch, exports the embedded resources or plays the
// show, and returns the process exit code (the player's run result after playback). The
// argument list is the parsed command line; argv[0] is the program's path as it was started.
int win_main(int argc, char** argv);
