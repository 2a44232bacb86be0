/*
 * Asks for a file to open, a file to save or a folder through QFileDialog. Each public function
 * sets up its own dialog, then chosenPath adds the date proxy, runs it modally and turns the
 * outcome into a path or an empty string.
 */
#include "ui/widgets/file_choice.h"

#include "ui/widgets/modal.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace clinic {

namespace {

// The file list of Qt's dialog with its dates in the program's locale.
class DatesInProgramLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
            // The source model takes its own indexes, hence mapToSource; with any other kind of
            // source the cell keeps the text it had.
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString chosenPath(QFileDialog* dialog)
{
    dialog->setProxyModel(new DatesInProgramLocale(dialog));
    return runModal(dialog, [](const QFileDialog& closed) {
        const QStringList files = closed.selectedFiles();
        // The result is checked first because a cancelled dialog can still have a file selected,
        // which must not count as a choice.
        return closed.result() == QDialog::Accepted && !files.isEmpty() ? files.first() : QString();
    });
}

} // namespace

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, caption, folder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return chosenPath(dialog);
}

QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    // Splits the suggestion: "/docs/list.pdf" opens "/docs" with "list.pdf" typed in, and a bare
    // name resolves against the current directory.
    const QFileInfo offered(suggested);
    auto* dialog = new QFileDialog(parent, caption, offered.absolutePath(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(offered.fileName());
    return chosenPath(dialog);
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& startIn)
{
    auto* dialog = new QFileDialog(parent, caption, startIn);
    dialog->setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, set just above.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return chosenPath(dialog);
}

} // namespace clinic
