#pragma once

#include <cstdint>

// The thread message that sets the loading window's bar (first parameter: percent).
constexpr std::uint32_t WM_LOADING_PROGRESS = 0x401;
// The number of progress calls a load is expected to make.
constexpr int EXPECTED_PROGRESS_CALLS = 155;

// Starts the loading window's thread; its message queue exists before it starts, and the
// call returns once the thread has taken the window system (or found none), so that boxes
// other threads ask for meanwhile are shown by it.
void start_loading_thread();
// Posts the quit message to the loading thread and waits for it to end. Nothing when the
// thread was not started.
void stop_loading_thread();

// The player's progress callback: counts the calls and posts WM_LOADING_PROGRESS with
// calls so far x 100 / 155, truncated; the fraction is ignored.
void on_load_progress(float fraction);

// The percentage the n-th call (1 for the first) posts.
int progress_percent(int calls);
