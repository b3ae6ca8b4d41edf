/*
 * Makes a uniquely named folder under the system's temporary folder and, on destruction, deletes
 * it with everything inside through RemoveTree; the `\\?\` prefix lets the wide-character calls
 * reach paths past the classic length limit.
 */
#include "support/TempFolder.h"

#include <windows.h>

#include <atomic>

#include "rtl/windows/WideText.h"

namespace {

// Removes the folder and all in it, also below the classic path limit, which
// std::filesystem does not lift.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Skipping the self and parent entries keeps the recursion from looping back up the
            // tree.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // Clearing read-only first, since DeleteFileW refuses read-only files.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    // Only empty folders can be removed, so this comes after the loop.
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> count{0};
    // The process id, tick count and counter keep names apart across concurrent test processes and
    // within one.
    const std::wstring name = L"quilby-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(count++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() { RemoveTree(LR"(\\?\)" + path_.wstring()); }

std::string TempFolder::operator/(const std::wstring& name) const { return rtl::Narrow((path_ / name).wstring()); }
