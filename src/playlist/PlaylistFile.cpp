// Playlists in plain text files, one entry's text per line. Saving writes every
// entry, ticked or not; loading empties the playlist first and takes, ticked, the
// lines that name existing files. A playlist file dropped onto the list is
// appended the same way, without emptying it.

#include <stdexcept>

#include "app/Unit1.h"
#include "rtl/FileTests.h"
#include "rtl/TextReader.h"
#include "rtl/TextWriter.h"

namespace {

// A line end inside an entry's text would split it, or lose a CR, at the next
// load; such a playlist is refused whole before any file is touched.
void CheckSavable(const vcl::TCheckListBox& list) {
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        const std::string& text = list.Text(i);
        if (text.find_first_of("\r\n") == std::string::npos) continue;
        std::string shown;
        for (const char c : text) {
            if (c == '\n')
                shown += "\\n";
            else if (c == '\r')
                shown += "\\r";
            else
                shown += c;
        }
        throw std::runtime_error("Entry " + std::to_string(i + 1) + ", \"" + shown +
                                 "\", holds a line break, which a playlist file cannot hold; nothing was saved");
    }
}

}  // namespace

void TForm1::SaveButtonClick(TObject*) {
    if (!sd1->Execute()) return;
    CheckSavable(*l1);
    rtl::TTextWriter file(sd1->FileName);
    const int count = l1->Count();
    for (int i = 0; i < count; ++i) file.WriteLine(l1->Text(i));
    file.Commit();
}

void TForm1::LoadButtonClick(TObject*) {
    if (!OD2->Execute()) return;
    l1->Clear();
    AppendPlaylist(OD2->FileName);
}

void TForm1::AppendPlaylist(const std::string& FileName) {
    rtl::TTextReader file(FileName);
    while (!file.Eof()) {
        // A line too long to be kept is longer than any path, so it names no file.
        const std::optional<std::string> line = file.ReadLine();
        if (line && rtl::FileExists(*line)) l1->SetChecked(l1->Add(*line), true);
    }
    file.Close();
}
