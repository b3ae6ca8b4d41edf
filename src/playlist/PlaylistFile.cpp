// Playlists in plain text files, one entry's text per line. Saving writes every
// entry, ticked or not; loading empties the playlist first and takes, ticked, the
// lines that name existing files. A playlist file dropped onto the list is
// appended the same way, without emptying it.

#include "app/Unit1.h"
#include "rtl/FileTests.h"
#include "rtl/TextReader.h"
#include "rtl/TextWriter.h"

void TForm1::SaveButtonClick(TObject*) {
    if (!sd1->Execute()) return;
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
        const std::string line = file.ReadLine();
        if (rtl::FileExists(line)) l1->SetChecked(l1->Add(line), true);
    }
    file.Close();
}
