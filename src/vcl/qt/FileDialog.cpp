#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "vcl/Application.h"
#include "vcl/Platform.h"
#include "vcl/qt/Widget.h"

namespace vcl {
namespace {

QString Decode(const std::string& text) { return QFile::decodeName(text.c_str()); }
std::string Encode(const QString& text) { return QFile::encodeName(text).toStdString(); }

// "Name|*.a;*.b|Other|*.c" becomes "Name (*.a *.b)" and "Other (*.c)".
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

// The names in the name box: each one in double quotes when there are
// several, otherwise the whole text.
QStringList TypedNames(const QString& text) {
    if (!text.contains('"')) return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList names;
    const QStringList parts = text.split('"');
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty()) names << parts[i];
    return names;
}

bool IsPattern(const QString& name) { return name.contains('*') || name.contains('?'); }

// Whether the widget lies inside one of that kind within the dialog.
template <class Kind>
bool Inside(const QWidget* widget, const QWidget* dialog) {
    for (const QWidget* up = widget->parentWidget(); up && up != dialog; up = up->parentWidget())
        if (qobject_cast<const Kind*>(up)) return true;
    return false;
}

// The parts of Qt's own dialog that are not in its interface: the name box and the accept
// button. Qt names them "fileNameEdit" and "buttonBox"; under other names they are the
// dialog's one line edit outside its lists and boxes, and its one button box. A part not
// found either way is none, and the dialog then behaves as Qt's own.
QLineEdit* NameBoxOf(const QFileDialog& dialog) {
    if (auto* box = dialog.findChild<QLineEdit*>("fileNameEdit")) return box;
    QLineEdit* found = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (Inside<QAbstractItemView>(edit, &dialog) || Inside<QComboBox>(edit, &dialog)) continue;
        if (found) return nullptr;
        found = edit;
    }
    return found;
}

QPushButton* AcceptButtonOf(const QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    if (const auto all = dialog.findChildren<QDialogButtonBox*>(); !buttons && all.size() == 1) buttons = all.front();
    if (!buttons) return nullptr;
    const bool save = dialog.acceptMode() == QFileDialog::AcceptSave;
    if (QPushButton* button = buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)) return button;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// Qt's own file dialog, taking every existing file that the name box names,
// whatever the filter lets the list show: left to itself, Qt's dialog refuses
// the files that its list hides once it has listed their folder, and drops
// them from a choice of several. A pattern typed there lists the folder
// through it. The name box and the accept button are looked up where they are
// used, as Qt builds and names them itself.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* owner, const FileDialogRequest& request)
        : QFileDialog(owner, QString::fromStdString(request.title)) {
        // The platform's native dialog has a name box of its own, out of reach.
        setOption(DontUseNativeDialog);
        setAcceptMode(request.save ? AcceptSave : AcceptOpen);
        if (request.save)
            setFileMode(AnyFile);
        else if (request.options & ofAllowMultiSelect)
            setFileMode(ExistingFiles);
        else
            setFileMode(request.options & ofFileMustExist ? ExistingFile : AnyFile);
        setOption(DontConfirmOverwrite);
        setDefaultSuffix(QString::fromStdString(request.defaultExt));
        filters_ = NameFilters(request.filter);
        setNameFilters(filters_);
        if (request.filterIndex >= 1 && request.filterIndex <= filters_.size())
            selectNameFilter(filters_[request.filterIndex - 1]);
        // A first name such as "*.mp3" stands in the name box as it is.
        const QString name = Decode(request.fileName);
        if (!name.isEmpty()) selectFile(name);

        // Qt greys the button out for names that its list does not show, and
        // lets it be for a choice of which only some exist. This runs after
        // Qt's own check of the name box and after every change it makes.
        if (QLineEdit* nameBox = NameBoxOf(*this))
            connect(nameBox, &QLineEdit::textChanged, this, [this] { SyncAcceptButton(); });
        if (QPushButton* button = AcceptButtonOf(*this)) button->installEventFilter(this);
        SyncAcceptButton();
    }

    // The full paths chosen at the confirmed use, in the order of the name box.
    const QStringList& Chosen() const { return chosen_; }
    // The number of the filter shown at the end, from 1.
    int FilterIndex() const { return int(filters_.indexOf(selectedNameFilter())) + 1; }

protected:
    void accept() override {
        QLineEdit* nameBox = NameBoxOf(*this);
        QStringList names = nameBox ? TypedNames(nameBox->text()) : QStringList();
        if (names.isEmpty()) {  // a folder picked in the list, or no name box known: Qt's own way
            chosen_ = selectedFiles();
            QFileDialog::accept();
            return;
        }
        if (names.size() == 1 && IsPattern(names[0]) && !QFileInfo::exists(PathOf(names[0]))) {
            ListThrough(names[0]);
            return;
        }
        if (fileMode() != ExistingFiles) names = names.mid(0, 1);
        QStringList paths;
        for (const QString& name : names) paths << PathOf(name);
        if (paths.size() == 1 && QFileInfo(paths[0]).isDir()) {
            setDirectory(paths[0]);
            nameBox->clear();
            return;
        }
        if (MustExist()) {
            for (qsizetype i = 0; i < paths.size(); ++i) {
                if (QFileInfo(paths[i]).isFile()) continue;
                QMessageBox::warning(
                    this, windowTitle(),
                    tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(names[i]));
                return;
            }
        }
        chosen_ = paths;
        QDialog::accept();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && watched == AcceptButtonOf(*this)) SyncAcceptButton();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    // The path a typed name stands for: a relative name lies in the folder
    // shown, "~" is the home folder, and a name without an extension gets the
    // default one, unless the name as typed is a folder or, when opening, an
    // existing file while the name with the extension is none.
    QString PathOf(QString name) const {
        if (name == "~" || name.startsWith("~/")) name.replace(0, 1, QDir::homePath());
        const QString path = QDir::cleanPath(directory().absoluteFilePath(name));
        const QFileInfo typed(path);
        if (defaultSuffix().isEmpty() || typed.fileName().contains('.') || typed.isDir()) return path;
        const QString withSuffix = path + '.' + defaultSuffix();
        const bool keepTyped = acceptMode() == AcceptOpen && typed.exists() && !QFileInfo::exists(withSuffix);
        return keepTyped ? path : withSuffix;
    }

    bool MustExist() const { return fileMode() == ExistingFile || fileMode() == ExistingFiles; }

    // When files must exist, the button is available exactly for the names that
    // accept() acts on: a pattern, or names that all exist. Otherwise Qt's own
    // check stands, and so it does for an empty name box (a folder picked in
    // the list).
    void SyncAcceptButton() {
        QLineEdit* nameBox = NameBoxOf(*this);
        QPushButton* acceptButton = AcceptButtonOf(*this);
        if (!nameBox || !acceptButton) return;
        const QStringList names = TypedNames(nameBox->text());
        if (names.isEmpty() || !MustExist()) return;
        const bool pattern = names.size() == 1 && IsPattern(names[0]);
        acceptButton->setEnabled(pattern || std::all_of(names.begin(), names.end(), [this](const QString& name) {
                                     return QFileInfo::exists(PathOf(name));
                                 }));
    }

    // A pattern ("*.wav", "/music/*.mid;*.rmi") lists its folder through it,
    // until another filter is chosen; the filter box stays as it is. Without
    // the list's model at hand the pattern becomes the filter.
    void ListThrough(const QString& typed) {
        const QFileInfo pattern(directory().absoluteFilePath(typed));
        setDirectory(pattern.absolutePath());
        const QStringList patterns = pattern.fileName().split(';', Qt::SkipEmptyParts);
        if (auto* list = findChild<QFileSystemModel*>())
            list->setNameFilters(patterns);
        else
            setNameFilter(patterns.join(' '));
    }

    QStringList filters_;
    QStringList chosen_;
};

class QtFileDialogs : public FileDialogService {
public:
    FileDialogAnswer Run(const FileDialogRequest& request) override {
        QWidget* owner = Application && Application->MainForm ? WidgetOf(Application->MainForm) : nullptr;
        FileDialog dialog(owner, request);
        FileDialogAnswer answer;
        answer.filterIndex = request.filterIndex;
        if (dialog.exec() != QDialog::Accepted) return answer;
        answer.accepted = true;
        for (const QString& file : dialog.Chosen()) answer.files.push_back(Encode(file));
        if (dialog.FilterIndex() >= 1) answer.filterIndex = dialog.FilterIndex();
        return answer;
    }
};

}  // namespace

FileDialogService& PlatformFileDialogs() {
    static QtFileDialogs dialogs;
    return dialogs;
}

}  // namespace vcl
