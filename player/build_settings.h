#pragma once

// Settings of the build (CMake cache variables SORVANTE_WELCOME_TEXT and SORVANTE_WEB_ADDRESS);
// these defaults stand when the build gives none.
#ifndef SORVANTE_WELCOME_TEXT
#define SORVANTE_WELCOME_TEXT "Sorvante Player"
#endif
#ifndef SORVANTE_WEB_ADDRESS
#define SORVANTE_WEB_ADDRESS "https://example.org/"
#endif
