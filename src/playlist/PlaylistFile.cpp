// Playlists in plain text files, one entry's text per line. Saving writes every
// entry, ticked or not; loading empties the playlist first and takes, ticked, the
// lines that name existing files.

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
    rtl::TTextReader file(OD2->FileName);
    while (!file.Eof()) {
        // A line too long to be kept is longer than any path, so it names no file.
        const std::optional<std::string> line = file.ReadLine();
        if (line && rtl::FileExists(*line)) l1->SetChecked(l1->Add(*line), true);
    }
    file.Close();
}
