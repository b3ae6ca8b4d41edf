/*
 * Linux versions built on dlopen and dlsym: a module resolves all its symbols at load and keeps
 * them local.
 */
#include "media/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace media {

const char* const kEngineModuleName = "libquilby_audio.so";

std::string ProgramFolder() {
    char path[PATH_MAX];
    // One byte is kept free because readlink does not terminate its result. A failure falls back
    // to ".", and the file name after the last slash is cut off.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string folder(path, std::size_t(length));
    return folder.substr(0, folder.find_last_of('/'));
}

void* LoadModule(const std::string& path, std::string& error) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) error = dlerror();
    return module;
}

void* ModuleEntry(void* module, const char* name) { return dlsym(module, name); }

void UnloadModule(void* module) { dlclose(module); }

}  // namespace media
