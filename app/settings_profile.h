// The application's settings file, SQ-5v5.INI, and the four profile
// functions that every module uses on it: read an integer, read a text,
// write an integer, write a text, by section and key.
#pragma once

#include <string>

// The name of the settings file: beside the program when that folder can be
// written, else in the user's configuration folder (which is then created).
inline constexpr char kProfileFileName[] = "SQ-5v5.INI";
std::string ChooseProfilePath(const std::string& programFolder);

// The path the profile functions work on, set once at start-up.
void SetProfileName(const std::string& path);
const std::string& GetProfileName();

// Reads never fail: an absent file or key gives the default.
int GetProfileInt(const char* section, const char* key, int defaultValue);
std::string GetProfileString(const char* section, const char* key,
                             const char* defaultValue);
// The same into a buffer of `size` bytes, cut without splitting a two-byte
// character; returns the length stored.
int GetProfileString(const char* section, const char* key,
                     const char* defaultValue, char* buffer, int size);

// Writes return 1 on success and 0 on failure; the reason of the last
// failure is kept (an errno value) for the caller's message. A null value
// removes the key; a null key removes the whole section.
int WriteProfileInt(const char* section, const char* key, int value);
int WriteProfileString(const char* section, const char* key,
                       const char* value);
int GetLastProfileError();
