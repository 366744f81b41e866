/*
 * Entry point that hands the arguments to win_main and returns its exit code unchanged.
 */
#include "player/win_main.h"

int main(int argc, char** argv) { return win_main(argc, argv); }
