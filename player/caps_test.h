#pragma once

// The OpenGL capability test: opens the hidden 640 x 480 "Test Caps" window with a 32-bit
// pixel format, initialises the extension entry points and requires OpenGL 1.3 with
// GL_ARB_vertex_program and GL_ARB_fragment_program; without them the process ends with the
// capability message and exit code 0. When the window cannot be set up, an "ERROR" box names
// the step and start-up goes on without the test.
void test_caps();

// Sets up the test window and makes its context current; false after the "ERROR" box.
bool create_caps_test_window(int width, int height, const char* title, int colour_bits);
// Releases the context and the window ("SHUTDOWN ERROR" boxes name a step that fails).
void destroy_caps_test_window();

// Whether the version text ("major.minor...") is at least major.minor.
bool version_at_least(const char* version, int major, int minor);
