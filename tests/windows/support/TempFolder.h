#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 path of a name inside the folder, as the program keeps paths.
    std::string operator/(const std::wstring& name) const;

private:
    std::filesystem::path path_;
};
