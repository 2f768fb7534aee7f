#ifndef MELTREDOX_EXPORT_HPP
#define MELTREDOX_EXPORT_HPP

/* The mark of the public API, for C and C++ alike: the symbols the shared library exports, and
 * on Windows the ones a consumer of the DLL imports. Everything else is compiled hidden.
 * MELTREDOX_BUILDING is set while the library itself is compiled; a consumer of the static
 * library gets MELTREDOX_STATIC from the CMake package, so that it imports nothing. */
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(MELTREDOX_BUILDING)
#define MELTREDOX_API __declspec(dllexport)
#elif defined(MELTREDOX_STATIC)
#define MELTREDOX_API
#else
#define MELTREDOX_API __declspec(dllimport)
#endif
#else
#define MELTREDOX_API __attribute__((visibility("default")))
#endif

#endif
