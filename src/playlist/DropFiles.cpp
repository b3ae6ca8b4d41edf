// Files and folders dropped onto the playlist from a file manager are appended,
// ticked, in the order given: a music file as "Get Music..." takes it, a folder as
// its music files, and a playlist file as the existing entries it lists. Nothing
// is replaced or played, and the current entry stays.

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/Unit1.h"
#include "playlist/AddMusic.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"

namespace {

namespace fs = std::filesystem;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares a run of digits at each position by its value; moves both past their runs.
int CompareNumbers(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1])) ++j;
    const std::size_t startA = i, startB = j;
    while (i < a.size() && IsDigit(a[i])) ++i;
    while (j < b.size() && IsDigit(b[j])) ++j;
    if (i - startA != j - startB) return i - startA < j - startB ? -1 : 1;
    return a.compare(startA, i - startA, b, startB, j - startB);
}

// Names as file managers order them: letters without regard to case, numbers by their
// value ("2" before "10"). Names equal under that rule keep their byte order.
bool NameBefore(const std::string& a, const std::string& b) {
    const std::string x = rtl::AsciiLowerCase(a), y = rtl::AsciiLowerCase(b);
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (IsDigit(x[i]) && IsDigit(y[j])) {
            if (const int order = CompareNumbers(x, i, y, j); order != 0) return order < 0;
        } else if (x[i] != y[j]) {
            return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
        } else {
            ++i;
            ++j;
        }
    }
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    return a < b;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// A folder's music files as a file manager shows the folder: hidden names left out,
// subfolders first, each with its own files, then the files; every level sorted by
// name. A folder reached twice through links is read once; one that cannot be read is
// passed over.
void CollectFolder(const std::string& folder, std::set<fs::path>& seen, std::vector<std::string>& music) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error || !seen.insert(real).second) return;
    std::vector<std::string> folders, files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.front() == '.') continue;
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back(name);
        else if (IsMusicPath(name))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end(), NameBefore);
    std::sort(files.begin(), files.end(), NameBefore);
    for (const std::string& name : folders) CollectFolder(Join(folder, name), seen, music);
    for (const std::string& name : files) music.push_back(Join(folder, name));
}

}  // namespace

void TForm1::l1DropFiles(TObject*, const std::vector<std::string>& Files) {
    for (const std::string& path : Files) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::set<fs::path> seen;
            std::vector<std::string> music;
            CollectFolder(path, seen, music);
            for (const std::string& file : music) l1->SetChecked(l1->Add(file), true);
        } else if (rtl::AsciiUpperCase(rtl::ExtractFileExt(path)) == ".QPL") {
            AppendPlaylist(path);
        } else if (IsMusicPath(path)) {
            l1->SetChecked(l1->Add(path), true);
        }
    }
}
