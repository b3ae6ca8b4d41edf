/*
 * Finds the program's folder and loads, queries and unloads dynamic modules through the wide
 * Windows API, with UTF-8 paths widened at the boundary. LoadModule returns null on failure and
 * fills error with the path and the system's message. The handle it returns is what ModuleEntry
 * and UnloadModule take.
 */
#include "media/ModuleLoader.h"

#include <windows.h>

#include <algorithm>

#include "media/windows/SystemMessage.h"
#include "rtl/windows/WideText.h"

namespace media {

const char* const kEngineModuleName = "quilby_audio.dll";

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the buffer's size when the path was cut short, so a full buffer
    // doubles and retries: 260, then 520, then 1040. A zero length gives up with ".".
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return ".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string folder = rtl::Narrow(path);
    // With no separator find_last_of gives npos, and substr keeps the whole path.
    return folder.substr(0, folder.find_last_of("\\/"));
}

void* LoadModule(const std::string& path, std::string& error) {
    std::wstring wide = rtl::WidenShown(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    // The module's own folder is searched for what it needs in turn.
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // error is written only on failure; a successful load leaves it as it was.
    if (!module) error = path + ": " + SystemMessage(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* ModuleEntry(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace media
