#pragma once

// The sound library's own description of one of its error codes (what its get_error call
// answers); "Unknown error" for a code it does not define. The text is static.
const char* fmod_error_text(int error_code);
