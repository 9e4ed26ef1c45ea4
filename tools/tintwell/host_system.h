// What the command-line host needs from the operating system: loading the plugin library,
// the program's own location, paths as UTF-8 text, and the console. One implementation per
// platform (linux/, windows/).
#pragma once

#include <filesystem>
#include <string>

namespace tw::host {

// The plugin's file name on this platform (Tintwell.wdx, or Tintwell.wdx64 for 64-bit
// Windows hosts).
const char* PluginFileName();

// Loads a library by its UTF-8 path; nullptr and the reason in error on failure.
void* OpenLibrary(const std::string& utf8Path, std::string& error);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The folder the running program lives in; empty when unknown.
std::filesystem::path ProgramFolder();

// Paths to and from the host's UTF-8 text.
std::filesystem::path PathFromUtf8(const std::string& utf8Path);
std::string Utf8FromPath(const std::filesystem::path& path);

// Makes the standard streams write the program's UTF-8 bytes as they are (Windows: no
// line-end translation, UTF-8 on the console), so the output is the same on every system.
void PrepareStandardStreams();

// Whether the standard error stream is a terminal (the progress bar draws only there).
bool StandardErrorIsTerminal();

}  // namespace tw::host
