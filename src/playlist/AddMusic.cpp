// "Get Music...": the music files among those picked are appended to the
// playlist, ticked, in the dialog's order.

#include "playlist/AddMusic.h"

#include <algorithm>

#include "app/Unit1.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"

bool IsMusicFile(const std::string& Extension) {
    return std::find(MusicExtensions.begin(), MusicExtensions.end(), Extension) != MusicExtensions.end();
}

bool IsMusicPath(const std::string& Path) { return IsMusicFile(rtl::AsciiUpperCase(rtl::ExtractFileExt(Path))); }

void TForm1::OpenButtonClick(TObject*) {
    if (!open1->Execute()) return;
    for (const std::string& path : open1->Files)
        if (IsMusicPath(path)) l1->SetChecked(l1->Add(path), true);
}
