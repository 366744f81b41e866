#pragma once

namespace platform {

// Opens the address with the desktop's default handler: GIO first, then "xdg-open" started
// with the address as its one argument (never through a shell). True when one of them took
// it; the handler runs on its own and is not waited for.
bool open_web_page(const char* address);

}  // namespace platform
