/*
 * Runs the system's open and save dialogs for a FileDialogRequest and turns what they return into
 * a FileDialogAnswer. Run widens the request's texts, builds the filter string and the flags, and
 * fills an OPENFILENAMEW whose file buffer starts out holding the suggested name. On acceptance,
 * Chosen splits that buffer into full paths. PlatformFileDialogs hands out one shared instance.
 */
#include "vcl/Dialogs.h"

#include <vector>

#include "rtl/windows/WideText.h"
#include "vcl/Platform.h"
#include "vcl/win/Win.h"

#include <commdlg.h>

namespace vcl {
namespace {

// "Name|*.a;*.b|Other|*.c" as the system takes it: the parts each ended by a zero, and the
// whole by one more.
std::wstring SystemFilter(const std::string& filter) {
    std::wstring parts = rtl::WidenShown(filter);
    for (wchar_t& c : parts)
        if (c == L'|') c = L'\0';
    // The last part's end and the whole's end: "Text|*.txt" becomes "Text", zero, "*.txt", zero,
    // zero.
    return parts + std::wstring(2, L'\0');
}

DWORD Flags(const FileDialogRequest& request) {
    DWORD flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (request.options & ofAllowMultiSelect) flags |= OFN_ALLOWMULTISELECT;
    if (request.options & ofPathMustExist) flags |= OFN_PATHMUSTEXIST;
    if (request.options & ofFileMustExist) flags |= OFN_FILEMUSTEXIST;
    if (request.options & ofHideReadOnly) flags |= OFN_HIDEREADONLY;
    if (request.options & ofEnableSizing) flags |= OFN_ENABLESIZING;
    return flags;
}

// The chosen files: one full path, or, of several, the folder followed by the names.
std::vector<std::string> Chosen(const wchar_t* answer) {
    std::vector<std::wstring> parts;
    // Each step skips a part and its zero, and the loop stops at the empty part that the double
    // zero makes. For example, "C:\Music", "a.mp3", "b.mp3" gives three parts.
    for (const wchar_t* part = answer; *part; part += parts.back().size() + 1) parts.emplace_back(part);
    std::vector<std::string> files;
    if (parts.size() == 1) {
        files.push_back(rtl::Narrow(parts.front()));
        return files;
    }
    std::wstring folder = parts.front();
    // A root folder such as "C:\" already ends with the separator.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(rtl::Narrow(folder + parts[i]));
    return files;
}

// The system's open and save dialogs, run modally over the main window.
class SystemFileDialogs : public FileDialogService {
public:
    FileDialogAnswer Run(const FileDialogRequest& request) override {
        const std::wstring filter = SystemFilter(request.filter);
        const std::wstring title = rtl::WidenShown(request.title);
        const std::wstring defaultExt = rtl::WidenShown(request.defaultExt);
        // Room for the many names a multiple selection returns.
        std::vector<wchar_t> file(64 * 1024, L'\0');
        const std::wstring name = rtl::WidenShown(request.fileName);
        // At most size - 1 characters, so the name always keeps a terminating zero.
        name.copy(file.data(), std::min(name.size(), file.size() - 1));

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = win::OwnerWindow();
        // With no filter asked for, the system gets none rather than a string of bare zeros.
        dialog.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
        dialog.nFilterIndex = DWORD(request.filterIndex);
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = DWORD(file.size());
        dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
        dialog.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
        dialog.Flags = Flags(request);

        FileDialogAnswer answer;
        answer.filterIndex = request.filterIndex;
        // On cancel or failure, the answer returns before accepted is set, still holding the
        // request's filter index.
        if (!(request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return answer;
        answer.accepted = true;
        answer.files = Chosen(file.data());
        answer.filterIndex = int(dialog.nFilterIndex);
        return answer;
    }
};

}  // namespace

FileDialogService& PlatformFileDialogs() {
    static SystemFileDialogs dialogs;
    return dialogs;
}

}  // namespace vcl
