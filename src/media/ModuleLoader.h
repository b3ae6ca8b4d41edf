#pragma once
// Loading a module of the program's own and finding its entry points, the system's way: dlopen
// on Linux, LoadLibraryW on Windows (windows/ModuleLoader.cpp). Paths are UTF-8, "/" or the
// system's separator.

#include <string>

namespace media {

extern const char* const kEngineModuleName;  // the engine module's file name

// The folder of the running program.
std::string ProgramFolder();
// The module at `path`, or nullptr with the system's reason.
void* LoadModule(const std::string& path, std::string& error);
void* ModuleEntry(void* module, const char* name);  // nullptr when it has none of that name
void UnloadModule(void* module);

}  // namespace media
