#pragma once

// The call log writer: formats the text (with the platform's own "%p"), writes it to the
// debugger output and appends it unchanged to the call log file; when the file cannot be
// written the text reaches the debugger output only. Give it whole lines, line break
// included: each call is appended by one write, which another process appending to the same
// log cannot split.
void stub_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
