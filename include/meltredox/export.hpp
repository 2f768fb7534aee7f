#pragma once

// Symbols of the public API are the only ones the shared library exports; everything else is
// compiled with hidden visibility.
#if defined(_WIN32)
#define MELTREDOX_API
#else
#define MELTREDOX_API __attribute__((visibility("default")))
#endif
