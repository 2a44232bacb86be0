/*
 * Carries out the administrator's menu entries: the clinic's data, backup and restore. Backup and
 * restore check the administrator again when triggered, ask for a path, and leave the long work to
 * runAfterNextPaint so that the progress message is seen first. A successful restore emits
 * databaseReplaced, on which the shell ends the session. The AppDb and the path choosers are
 * shared by every instance, and setAppDb must run before offered() for backup and restore to
 * appear in the menu.
 */
#include "app/data_safety_actions.h"

#include "app/backup_copy_text.h"

#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/db/history_marks.h"
#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/clinic_profile_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/snackbar.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace clinic {

namespace {

// Not owned here, so it must outlive its use by the actions. While it is null, backup and restore
// are not offered and restore() returns at once.
AppDb* appDbInUse = nullptr;

// Returns a reference to the one stored chooser, so setChoosers can replace it. The default is
// built at the first call.
DataSafetyActions::PathChooser& folderChooser()
{
    static DataSafetyActions::PathChooser choose = [](QWidget* parent, const QString& startIn) {
        return chooseFolder(parent, QStringLiteral("اختر مجلد النسخة الاحتياطية"), startIn);
    };
    return choose;
}

DataSafetyActions::PathChooser& backupFileChooser()
{
    static DataSafetyActions::PathChooser choose = [](QWidget* parent, const QString& startIn) {
        return chooseFileToOpen(parent, QStringLiteral("اختر النسخة المراد استعادتها"), startIn,
                                QStringLiteral("قواعد البيانات (*.db)"));
    };
    return choose;
}

QAction* menuAction(const QString& icon, const QString& text, const QString& name, QObject* parent)
{
    auto* action = new QAction(AppTheme::icon(icon), text, parent);
    action->setObjectName(name);
    return action;
}

} // namespace

void DataSafetyActions::setAppDb(AppDb* appDb) { appDbInUse = appDb; }

void DataSafetyActions::setChoosers(PathChooser folder, PathChooser backupFile)
{
    // Replaces both choosers for the whole process, including instances that already exist, since
    // they look the chooser up at each use.
    folderChooser() = std::move(folder);
    backupFileChooser() = std::move(backupFile);
}

// The anchor is also the QObject parent: this object is deleted with it, so the anchor serves as
// the host for messages and dialogs throughout.
DataSafetyActions::DataSafetyActions(ClinicRepo& repo, QWidget* anchor)
    : QObject(anchor), repo_(repo), anchor_(anchor)
{
    setObjectName(QStringLiteral("dataSafetyActions"));
    profile_ = menuAction(QStringLiteral("store"), QStringLiteral("بيانات العيادة"), QStringLiteral("clinicProfileAction"), this);
    backup_ = menuAction(QStringLiteral("backup"), QStringLiteral("نسخة احتياطية"), QStringLiteral("backupAction"), this);
    restore_ = menuAction(QStringLiteral("restore"), QStringLiteral("استعادة نسخة"), QStringLiteral("restoreAction"), this);
    // Queued: each runs once the menu has closed and its click has returned.
    connect(profile_, &QAction::triggered, this, [this] { ClinicProfileDialog::edit(anchor_, repo_); }, Qt::QueuedConnection);
    connect(backup_, &QAction::triggered, this, &DataSafetyActions::backUp, Qt::QueuedConnection);
    connect(restore_, &QAction::triggered, this, &DataSafetyActions::restore, Qt::QueuedConnection);
}

QList<QAction*> DataSafetyActions::offered() const
{
    // Answers for the user at the moment of the call. The shell asks once, when it builds the
    // menu, so a right lost later is caught by stillAdministrator().
    if (!repo_.currentUserIsAdmin())
        return {};
    if (!appDbInUse)
        return {profile_};
    return {profile_, backup_, restore_};
}

bool DataSafetyActions::stillAdministrator()
{
    // requireAdmin reports a refusal by throwing. It is caught here because an exception must not
    // leave a slot into Qt's event loop.
    try {
        repo_.requireAdmin();
        return true;
    } catch (const std::exception& error) {
        Snackbar::showMessage(anchor_, failureMessage(error));
        return false;
    }
}

void DataSafetyActions::setBusy(bool busy)
{
    // Keeps a second backup or restore from being started while the first waits for the paint. The
    // clinic's data entry stays enabled.
    backup_->setEnabled(!busy);
    restore_->setEnabled(!busy);
}

void DataSafetyActions::backUp()
{
    if (!stillAdministrator())
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = folderChooser()(anchor_, documents);
    // An empty path means that no folder was chosen. It is tested before the actions are disabled,
    // so there is nothing to undo.
    if (folder.isEmpty())
        return;
    // The copy runs on the one connection, between two user actions, so no save can meet a
    // locked file; the message is painted before it starts.
    setBusy(true);
    Snackbar::showMessage(anchor_, QStringLiteral("جارٍ حفظ النسخة الاحتياطية…"));
    // The folder is captured by value, because backUp() has returned by the time this runs.
    runAfterNextPaint(anchor_, [this, folder] {
        try {
            const QString written = BackupFiles::writeInto(repo_.database(), folder);
            Snackbar::showMessage(anchor_, QStringLiteral("حُفظت النسخة الاحتياطية: %1").arg(isolatedPath(written)));
        } catch (const std::exception& error) {
            // Two kinds name the folder in their reason. diskFullText isolates the path itself, so
            // it gets the plain one, while the other sentence isolates it here.
            const FailureKind kind = failureKindOf(error);
            const QString reason = kind == FailureKind::FolderUnwritable
                                       ? QStringLiteral("لا يمكن الكتابة في المجلد %1").arg(isolatedPath(folder))
                                   : kind == FailureKind::DiskFull ? diskFullText(folder)
                                                                   : failureMessage(error);
            Snackbar::showMessage(anchor_, QStringLiteral("تعذّر حفظ النسخة الاحتياطية: %1").arg(reason));
        }
        // Reached after success and after a caught failure alike, so the entries become usable
        // again.
        setBusy(false);
    });
}

void DataSafetyActions::restore()
{
    if (!appDbInUse || !stillAdministrator())
        return;
    // Every workstation works on a server's clinic: a copy never replaces it under them.
    if (appDbInUse->onServer()) {
        // The error is built but not thrown: it serves to get the same wording that a thrown one
        // would give.
        Snackbar::showMessage(anchor_, failureMessage(ClinicError(FailureKind::RestoreOnServer, QString())));
        return;
    }
    const QString path = backupFileChooser()(anchor_, appDbInUse->backupsFolder());
    if (path.isEmpty())
        return;
    // Tested before the file is checked or read: a restore would replace the very file it is meant
    // to read from.
    if (BackupFiles::restoreWouldReplace(appDbInUse->databasePath(), path)) {
        Snackbar::showMessage(anchor_, QStringLiteral("لا يمكن استعادة هذا الملف: %1").arg(restoreReplacesSourceText()));
        return;
    }
    try {
        // Reports an unusable file by throwing, so the description and the question below are
        // reached just for a file that passed.
        BackupFiles::check(path);
    } catch (const std::exception& error) {
        Snackbar::showMessage(anchor_, QStringLiteral("لا يمكن استعادة هذا الملف: %1").arg(failureMessage(error)));
        return;
    }
    // What the copy holds, said before anything changes: a copy of another clinic or one that
    // misses work the clinic holds now is restored only knowingly.
    const BackupCopy chosen = BackupFiles::read(path);
    const HistoryMarks current = HistoryMarks::of(Sql(repo_.database()));
    // At most one warning is given. Another clinic is tested first, since asking whether the copy
    // holds all current work makes sense within one clinic. A copy without known marks gets no
    // notice.
    QString notice;
    if (chosen.marks.known() && !chosen.marks.sameClinicAs(current))
        notice = QStringLiteral("\nتنبيه: هذه النسخة من عيادة أخرى غير العيادة الحالية.");
    else if (chosen.marks.known() && !chosen.marks.holdsAllOf(current))
        notice = QStringLiteral("\nتنبيه: البيانات الحالية فيها عمل لا تحمله هذه النسخة؛ يبقى محفوظاً في نسخة ما قبل الاستعادة.");
    // The shell may be destroyed while the question is open, and this object with it. The guard is
    // a local, so it can be tested afterwards without touching a member.
    const QPointer<QWidget> anchor = anchor_;
    // The three values go in through one arg() call. With chained calls, a file named "50%2.db"
    // would have its own "%2" replaced by the next value.
    const bool confirmed = ConfirmDialog::confirm(
        anchor_, QStringLiteral("استعادة نسخة"),
        QStringLiteral("ستحل النسخة «%1» محل بيانات العيادة الحالية، ثم تعود إلى شاشة الدخول. "
                       "تُحفظ البيانات الحالية أولاً في مجلد النسخ الاحتياطية.\n%2%3")
            .arg(isolatedPath(QFileInfo(path).fileName()), backupCopyText(chosen), notice),
        QStringLiteral("استعادة"));
    if (confirmed && anchor)
        restoreFrom(path);
}

void DataSafetyActions::restoreFrom(const QString& path)
{
    setBusy(true);
    Snackbar::showMessage(anchor_, QStringLiteral("جارٍ استعادة النسخة…"));
    runAfterNextPaint(anchor_, [this, path] {
        // Fetched while the anchor still exists: the closing message needs a widget that outlives
        // the shell.
        QWidget* window = anchor_->window();
        QString kept;
        try {
            kept = appDbInUse->restoreFrom(path);
        } catch (const std::exception& error) {
            // Done on failure alone; after a success this object is gone and has no entries to
            // enable.
            setBusy(false);
            // The cast gives null for other exceptions. An empty kept path then selects the
            // sentence that nothing changed; otherwise the message says where the copy of the data
            // lies.
            const auto* restore = dynamic_cast<const RestoreError*>(&error);
            const QString keptCopy = restore ? restore->keptCopy() : QString();
            // A full disk is reported for the data folder, not for the folder the chosen copy came
            // from.
            const QString reason = failureKindOf(error) == FailureKind::DiskFull
                                       ? diskFullText(appDbInUse->folder())
                                       : failureMessage(error);
            Snackbar::showMessage(anchor_, keptCopy.isEmpty()
                                               ? QStringLiteral("تعذّرت الاستعادة: %1؛ لم يتغير شيء").arg(reason)
                                               : QStringLiteral("تعذّرت الاستعادة: %1؛ بقيت البيانات كما كانت، ونسختها في %2")
                                                     .arg(reason, isolatedPath(keptCopy)));
            return;
        }
        Q_EMIT databaseReplaced();   // the shell, and this object with it, goes
        // Only the locals `window` and `kept` may be used from here on, as the members went with
        // this object.
        Snackbar::showMessage(window, kept.isEmpty() ? QStringLiteral("تمت استعادة النسخة؛ سجّل الدخول من جديد")
                                                     : QStringLiteral("تمت استعادة النسخة؛ حُفظت البيانات السابقة في %1. سجّل الدخول من جديد")
                                                           .arg(isolatedPath(kept)));
    });
}

} // namespace clinic
