// Calling conventions, export markers and the few OS differences the
// plug-in and the simulated server share.
#pragma once

#ifdef _WIN32
#  define EMB_DLLEXPORT extern "C" __declspec(dllexport)
#  define EMB_STDCALL __stdcall
#else
#  define EMB_DLLEXPORT extern "C" __attribute__((visibility("default")))
#  define EMB_STDCALL
#endif

// The engine declares its hand-over function stdcall on Windows.
#define EMB_ENGINE_API EMB_STDCALL

// printf-style argument checking for our own logging helpers.
#if defined(__GNUC__)
#  define EMB_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#  define EMB_PRINTF(fmt, args)
#endif
