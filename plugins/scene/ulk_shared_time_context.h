#pragma once

class TimeContextC;

// The scene plug-in's one time context: 120 beats per minute with the timing words 4 and 2
// (2048 ticks per second) until a host call brings its own. Every importer or player
// operation that receives a time context copies it here first; calls that receive none
// (import, save) hand this one to the scene. Main thread only.
TimeContextC& UlkSharedTimeContext();

// Copies the settings of the given context (null leaves the shared one as it is).
void UpdateUlkSharedTimeContext(const TimeContextC* time_context);
