#include "rtl/SystemFiles.h"

#include <windows.h>

#include <random>

#include "rtl/FilePath.h"
#include "rtl/InOutError.h"
#include "rtl/windows/SystemPath.h"
#include "rtl/windows/WideText.h"

namespace rtl::sys {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

[[noreturn]] void Fail(const std::string& path) { throw EInOutError(int(GetLastError()), path); }

std::wstring RandomName() {
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<int> pick(0, sizeof kLetters / sizeof kLetters[0] - 2);
    std::wstring name = L"~qpl-";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    return name;
}

// The folder part of the path with its separator ("C:\Music\", "C:", "\"), empty for a
// bare name: a new file there lands beside the path's file.
std::string FolderWithSeparator(const std::string& path) {
    const std::size_t separator = path.find_last_of(kPathDelimiters);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

FileHandle OpenForReading(const std::string& path) {
    const std::wstring name = SystemPath(path);
    // A folder opened as a file is refused by the system itself, with code 5.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(path);
    // A console, a printer port or a pipe would make reading wait on someone else.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        throw EInOutError(ERROR_ACCESS_DENIED, path);
    }
    return reinterpret_cast<FileHandle>(file);
}

std::size_t ReadSome(FileHandle file, char* data, std::size_t size, const std::string& path) {
    DWORD read = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : DWORD(size);
    if (!ReadFile(AsHandle(file), data, wanted, &read, nullptr)) {
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        Fail(path);
    }
    return read;
}

void WriteAll(FileHandle file, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        if (!WriteFile(AsHandle(file), data, chunk, &written, nullptr)) Fail(path);
        if (written == 0) throw EInOutError(ERROR_WRITE_FAULT, path);
        data += written;
        size -= written;
    }
}

void CloseFile(FileHandle file, const std::string& path) {
    if (!CloseHandle(AsHandle(file))) Fail(path);
}

Replacement CreateReplacement(const std::string& path) {
    Replacement replacement;
    replacement.target = path;
    const std::wstring target = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a missing file may be created; a missing folder on the way is the system's 3.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) Fail(path);
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw EInOutError(ERROR_ACCESS_DENIED, path);
        // Fails where opening the target for writing would: a read-only file, one that
        // another program holds without sharing, something that is no file on a disk.
        const HANDLE probe =
            CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) Fail(path);
        const bool onDisk = GetFileType(probe) == FILE_TYPE_DISK;
        CloseHandle(probe);
        if (!onDisk) throw EInOutError(ERROR_ACCESS_DENIED, path);
    }
    const std::string folder = FolderWithSeparator(path);
    for (int attempt = 0; replacement.file == kNoFile; ++attempt) {
        const std::string temp = folder + Narrow(RandomName());
        const HANDLE file = CreateFileW(SystemPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            replacement.file = reinterpret_cast<FileHandle>(file);
            replacement.temp = temp;
        } else if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100) {
            Fail(path);
        }
    }
    return replacement;
}

void PutInPlace(Replacement& replacement) {
    const std::string& path = replacement.target;
    if (!FlushFileBuffers(AsHandle(replacement.file))) Fail(path);
    const HANDLE file = AsHandle(replacement.file);
    replacement.file = kNoFile;
    if (!CloseHandle(file)) Fail(path);
    const std::wstring target = SystemPath(path);
    const std::wstring temp = SystemPath(replacement.temp);
    // ReplaceFileW keeps what belongs to the old file (its access rights, its creation time)
    // on the new one. The attributes that a user gives a file are carried over here, as not
    // every implementation of it does.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(temp.c_str(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    // The old file is kept under a name of its own until the new one is in place: where the
    // replace fails half-way (the old file moved aside, the new one not moved in), it is put
    // back, so the target is never lost.
    const std::wstring backup = SystemPath(FolderWithSeparator(path) + Narrow(RandomName()));
    if (ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
    } else {
        DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(backup.c_str(), target.c_str(), 0);
        // A target that is missing (or went away meanwhile) takes a plain move.
        if (error == ERROR_FILE_NOT_FOUND) {
            if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                error = ERROR_SUCCESS;
            else
                error = GetLastError();
        }
        if (error != ERROR_SUCCESS) throw EInOutError(int(error), path);
    }
    replacement.temp.clear();
}

void Discard(Replacement& replacement) noexcept {
    if (replacement.file != kNoFile) CloseHandle(AsHandle(replacement.file));
    replacement.file = kNoFile;
    if (!replacement.temp.empty()) {
        try {
            DeleteFileW(SystemPath(replacement.temp).c_str());
        } catch (const EInOutError&) {
            // It was made under this name, so the name converts.
        }
    }
    replacement.temp.clear();
}

}  // namespace rtl::sys
