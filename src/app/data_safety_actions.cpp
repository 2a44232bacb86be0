#include "app/data_safety_actions.h"

#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/clinic_profile_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace clinic {

namespace {

AppDb* appDbInUse = nullptr;

DataSafetyActions::PathChooser& folderChooser()
{
    static DataSafetyActions::PathChooser choose = [](QWidget* parent, const QString& startIn) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("اختر مجلد النسخة الاحتياطية"), startIn);
    };
    return choose;
}

DataSafetyActions::PathChooser& backupFileChooser()
{
    static DataSafetyActions::PathChooser choose = [](QWidget* parent, const QString& startIn) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("اختر النسخة المراد استعادتها"), startIn,
                                            QStringLiteral("قواعد البيانات (*.db)"));
    };
    return choose;
}

QPushButton* actionButton(const QString& text, const QString& icon, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(AppTheme::icon(icon, Qt::white), text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(13, QFont::Bold));
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: 1px solid rgba(255,255,255,0.45);"
        " border-radius: 10px; padding: 7px 10px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.12); }"
        "QPushButton:disabled { color: rgba(255,255,255,0.6); }"));
    return button;
}

} // namespace

void DataSafetyActions::setAppDb(AppDb* appDb) { appDbInUse = appDb; }

void DataSafetyActions::setChoosers(PathChooser folder, PathChooser backupFile)
{
    folderChooser() = std::move(folder);
    backupFileChooser() = std::move(backupFile);
}

DataSafetyActions::DataSafetyActions(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("dataSafetyActions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    backupButton_ = actionButton(QStringLiteral("نسخة احتياطية"), QStringLiteral("backup"), QStringLiteral("backupButton"), this);
    restoreButton_ = actionButton(QStringLiteral("استعادة نسخة"), QStringLiteral("restore"), QStringLiteral("restoreButton"), this);
    auto* profile = actionButton(QStringLiteral("بيانات العيادة"), QStringLiteral("store"), QStringLiteral("clinicProfileButton"), this);
    column->addWidget(profile);
    column->addWidget(backupButton_);
    column->addWidget(restoreButton_);
    connect(profile, &QPushButton::clicked, this, [this] { ClinicProfileDialog::edit(this, repo_); });
    backupBusy_ = new ButtonBusyIndicator(backupButton_);
    restoreBusy_ = new ButtonBusyIndicator(restoreButton_);
    connect(backupButton_, &QPushButton::clicked, this, &DataSafetyActions::backUp);
    connect(restoreButton_, &QPushButton::clicked, this, &DataSafetyActions::restore);
    setVisible(appDbInUse && repo_.currentUserIsAdmin());
}

void DataSafetyActions::backUp()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = folderChooser()(this, documents);
    if (folder.isEmpty())
        return;
    // The copy runs on the one connection, between two user actions, so no save can meet a
    // locked file; the busy ring is painted before it starts.
    backupBusy_->setBusy(true);
    restoreButton_->setEnabled(false);
    runAfterNextPaint(this, [this, folder] {
        try {
            const QString written = BackupFiles::writeInto(repo_.database(), folder);
            Snackbar::showMessage(this, QStringLiteral("حُفظت النسخة الاحتياطية: %1").arg(isolatedPath(written)));
        } catch (const std::exception& error) {
            const QString reason = failureKindOf(error) == FailureKind::FolderUnwritable
                                       ? QStringLiteral("لا يمكن الكتابة في المجلد %1").arg(isolatedPath(folder))
                                       : failureMessage(error);
            Snackbar::showMessage(this, QStringLiteral("تعذّر حفظ النسخة الاحتياطية: %1").arg(reason));
        }
        backupBusy_->setBusy(false);
        restoreButton_->setEnabled(true);
    });
}

void DataSafetyActions::restore()
{
    if (!appDbInUse)
        return;
    const QString path = backupFileChooser()(this, appDbInUse->backupsFolder());
    if (path.isEmpty())
        return;
    try {
        BackupFiles::check(path);
    } catch (const std::exception& error) {
        Snackbar::showMessage(this, QStringLiteral("لا يمكن استعادة هذا الملف: %1").arg(failureMessage(error)));
        return;
    }
    const bool confirmed = ConfirmDialog::ask(
        this, QStringLiteral("استعادة نسخة"),
        QStringLiteral("ستحل النسخة «%1» محل بيانات العيادة الحالية، ثم تعود إلى شاشة الدخول. "
                       "تُحفظ البيانات الحالية أولاً في مجلد النسخ الاحتياطية.")
            .arg(isolatedPath(QFileInfo(path).fileName())),
        QStringLiteral("استعادة"));
    if (confirmed)
        restoreFrom(path);
}

void DataSafetyActions::restoreFrom(const QString& path)
{
    restoreBusy_->setBusy(true);
    backupButton_->setEnabled(false);
    runAfterNextPaint(this, [this, path] {
        QWidget* anchor = window();
        QString kept;
        try {
            kept = appDbInUse->restoreFrom(path);
        } catch (const std::exception& error) {
            restoreBusy_->setBusy(false);
            backupButton_->setEnabled(true);
            const auto* restore = dynamic_cast<const RestoreError*>(&error);
            const QString keptCopy = restore ? restore->keptCopy() : QString();
            Snackbar::showMessage(this, keptCopy.isEmpty()
                                            ? QStringLiteral("تعذّرت الاستعادة: %1؛ لم يتغير شيء").arg(failureMessage(error))
                                            : QStringLiteral("تعذّرت الاستعادة: %1؛ بقيت البيانات كما كانت، ونسختها في %2")
                                                  .arg(failureMessage(error), isolatedPath(keptCopy)));
            return;
        }
        Q_EMIT databaseReplaced();   // this widget goes with the shell
        Snackbar::showMessage(anchor, kept.isEmpty() ? QStringLiteral("تمت استعادة النسخة؛ سجّل الدخول من جديد")
                                                     : QStringLiteral("تمت استعادة النسخة؛ حُفظت البيانات السابقة في %1. سجّل الدخول من جديد")
                                                           .arg(isolatedPath(kept)));
    });
}

} // namespace clinic
