#include "app/startup.h"

#include "app/backup_copy_text.h"
#include "app/command_line.h"
#include "app/data_safety_actions.h"
#include "app/doriro_clinic_app.h"
#include "app/instance_lock.h"
#include "app/qt_words.h"
#include "app/window_placement.h"
#include "core/auth/password_key.h"
#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/db/change_listener.h"
#include "core/db/daily_backup.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/admin_password_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/wheel_guard.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTranslator>

#include <memory>

namespace clinic {

namespace {

// A message before any window exists; `details` (the technical text) sits behind a button.
void showMessage(const QString& icon, QRgb color, const QString& text, const QString& details = QString())
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("عيادة الأسنان"), text, QMessageBox::Ok);
    box.setIconPixmap(AppTheme::icon(icon, QColor(color)).pixmap(QSize(48, 48), box.devicePixelRatioF()));
    box.setDetailedText(details);
    box.exec();
}

} // namespace

void prepareApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("doriro-clinic"));
    QApplication::setApplicationDisplayName(QStringLiteral("عيادة الأسنان"));
    QApplication::setOrganizationName(QStringLiteral("OLVA Doriro"));
    QApplication::setApplicationVersion(clinicVersion());
    // Ties the window to the installed desktop entry (its name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("doriro-clinic"));

    // Arabic with Latin digits, so that the figures Qt writes (spin boxes, dates) match the
    // amounts and numbers the application writes itself.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/assets/i18n/qtbase_ar.qm")))
        QApplication::installTranslator(translator);
    QApplication::installTranslator(new QtWordsTranslator(&app));

    AppTheme::light().apply(app);
    WheelGuard::install();
}

QString startupFailureText(const std::exception& error)
{
    switch (failureKindOf(error)) {
    case FailureKind::FolderUnwritable: return QStringLiteral("تعذّر إنشاء مجلد البيانات في مجلد المستندات");
    case FailureKind::ReadOnly:
        return QStringLiteral("ملف قاعدة البيانات أو مجلده للقراءة فقط؛ اسمح بالكتابة فيهما ثم أعد تشغيل البرنامج");
    case FailureKind::Busy:
        return QStringLiteral("ملف قاعدة البيانات مقفل من برنامج آخر؛ أغلق ذلك البرنامج ثم أعد تشغيل البرنامج");
    case FailureKind::NewerVersion:
        return QStringLiteral("قاعدة البيانات أُنشئت بإصدار أحدث من هذا البرنامج؛ حدّث البرنامج لفتحها. لم يُغيَّر الملف");
    case FailureKind::MissingTables: return QStringLiteral("ملف قاعدة البيانات لا يحوي الجداول المطلوبة");
    case FailureKind::Other: return QStringLiteral("حدث خطأ غير متوقع أثناء فتح قاعدة البيانات");
    default: return failureMessage(error);
    }
}

QString takeInitialAdminPassword(QTextStream& terminal)
{
    const char* name = "DORIRO_ADMIN_PASSWORD";
    QString password = qEnvironmentVariable(name);
    qunsetenv(name);
    const bool refused = !password.isEmpty() && !isLongEnoughPassword(password);
    AdminPasswordDialog::setInstallerPasswordRefused(refused);
    if (!refused)
        return password;
    password.fill(QChar(0));
    terminal << QLatin1String(name) << QStringLiteral(": لم تُعتمد كلمة المرور، ") << passwordTooShortMessage()
             << QStringLiteral(". يطلب البرنامج كلمة مرور المدير في نافذته عند إنشاء الحساب.") << Qt::endl;
    return QString();
}

namespace {

bool isDamaged(const std::exception& error)
{
    const FailureKind kind = failureKindOf(error);
    return kind == FailureKind::Corrupt || kind == FailureKind::NotADatabase;
}

// Puts `backup` in place; tells where the replaced file was kept, whatever the outcome. True when
// the database is open on it.
bool restoreAtStart(AppDb& appDb, const QString& backup)
{
    try {
        const QString kept = appDb.restoreFrom(backup);
        if (!kept.isEmpty())
            showMessage(QStringLiteral("info"), colors::primary,
                        QStringLiteral("استُعيدت النسخة الاحتياطية.\n\nحُفظ الملف السابق في:\n%1").arg(isolatedPath(kept)));
        return true;
    } catch (const std::exception& error) {
        const auto* restore = dynamic_cast<const RestoreError*>(&error);
        const QString kept = restore && !restore->keptCopy().isEmpty()
                                 ? QStringLiteral("\n\nحُفظ الملف السابق في:\n%1").arg(isolatedPath(restore->keptCopy()))
                                 : QString();
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("تعذّرت استعادة النسخة.\n%1.%2").arg(failureMessage(error), kept),
                    QString::fromUtf8(error.what()));
        return false;
    }
}

// A damaged file: names the copy of this clinic that holds the newest work and passes the checks,
// with what it holds, and offers to put it in place. True when it was restored and the database
// is open.
bool offerRestoreOfNewestBackup(AppDb& appDb)
{
    const BackupCopy newest = BackupFiles::newestUsable(appDb.backupsFolder(), rememberedClinic(appDb.folder()));
    if (newest.path.isEmpty()) {
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("ملف قاعدة بيانات العيادة تالف، ولا توجد نسخة احتياطية سليمة منها في:\n%1")
                        .arg(isolatedPath(appDb.backupsFolder())));
        return false;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("عيادة الأسنان"),
                    QStringLiteral("ملف قاعدة بيانات العيادة تالف.\n\nالنسخة الاحتياطية السليمة التي تحمل أحدث عمل:\n%1\n%2\n\n"
                                   "هل تريد استعادتها الآن؟ يُحفظ الملف التالف في مجلد النسخ الاحتياطية.")
                        .arg(isolatedPath(newest.path), backupCopyText(newest)),
                    QMessageBox::NoButton);
    QPushButton* restore = box.addButton(QStringLiteral("استعادة النسخة"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("إغلاق"), QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == restore && restoreAtStart(appDb, newest.path);
}

enum class MissingFileChoice { Restore, StartNew, Close };

// No database file but copies in the backups folder: the file was lost, or the folder moved.
// A new, empty clinic is started only when the user says so.
MissingFileChoice askAboutMissingFile(const AppDb& appDb, const BackupCopy& newest)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("عيادة الأسنان"),
                    QStringLiteral("لا يوجد ملف قاعدة بيانات العيادة في:\n%1\n\nلكن في مجلد النسخ الاحتياطية نسخ منها؛ "
                                   "النسخة السليمة التي تحمل أحدث عمل:\n%2\n%3\n\nهل تريد استعادتها، أم بدء عيادة جديدة فارغة؟")
                        .arg(isolatedPath(appDb.folder()), isolatedPath(newest.path), backupCopyText(newest)),
                    QMessageBox::NoButton);
    QPushButton* restore = box.addButton(QStringLiteral("استعادة النسخة"), QMessageBox::AcceptRole);
    QPushButton* startNew = box.addButton(QStringLiteral("بدء عيادة جديدة"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("إغلاق"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == restore)
        return MissingFileChoice::Restore;
    return box.clickedButton() == startNew ? MissingFileChoice::StartNew : MissingFileChoice::Close;
}

QString unreachableServerReason(const QString& message)
{
    switch (ServerTarget::reasonOf(message)) {
    case ServerTarget::Unreachable::Refused: return QStringLiteral("الخادم لا يستقبل الاتصالات: قد يكون متوقفاً أو المنفذ مغلقاً");
    case ServerTarget::Unreachable::TimedOut:
        return QStringLiteral("لم يرد الخادم خلال %1 ثوانٍ؛ تحقّق من الشبكة").arg(ServerTarget::kConnectTimeoutSeconds);
    case ServerTarget::Unreachable::UnknownHost: return QStringLiteral("اسم الخادم غير معروف على الشبكة");
    case ServerTarget::Unreachable::NotAllowed:
        return QStringLiteral("الخادم لا يسمح لهذا الجهاز بالاتصال؛ أضِف شبكة العيادة إلى pg_hba.conf على الخادم");
    case ServerTarget::Unreachable::WrongLogin:
        return QStringLiteral("رفض الخادم اسم المستخدم أو كلمة المرور؛ تحقّق منهما في ملف ‎.pgpass");
    case ServerTarget::Unreachable::NoDatabase: return QStringLiteral("قاعدة البيانات المذكورة غير موجودة على الخادم");
    case ServerTarget::Unreachable::Other: break;
    }
    return QStringLiteral("تعذّر الاتصال بالخادم");
}

// Opens the clinic on its server; one that cannot be reached is named with the reason and tried
// again when asked (each attempt gives up after ServerTarget::kConnectTimeoutSeconds). False when
// the program should end.
bool openOnServer(AppDb& appDb)
{
    for (;;) {
        try {
            appDb.open();
            return true;
        } catch (const std::exception& error) {
            const QString server = isolatedPath(appDb.server().text());
            if (failureKindOf(error) != FailureKind::ServerUnreachable) {
                showMessage(QStringLiteral("error"), colors::red,
                            QStringLiteral("تعذّر فتح قاعدة بيانات العيادة على الخادم.\n%1.\n\nالخادم: %2")
                                .arg(startupFailureText(error), server),
                            QString::fromUtf8(error.what()));
                return false;
            }
            QMessageBox box(QMessageBox::Warning, QStringLiteral("عيادة الأسنان"),
                            QStringLiteral("تعذّر الاتصال بخادم قاعدة بيانات العيادة.\n%1.\n\nالخادم: %2")
                                .arg(unreachableServerReason(QString::fromUtf8(error.what())), server),
                            QMessageBox::NoButton);
            box.setDetailedText(QString::fromUtf8(error.what()).trimmed());
            QPushButton* retry = box.addButton(QStringLiteral("إعادة المحاولة"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("إغلاق"), QMessageBox::RejectRole);
            box.setDefaultButton(retry);
            box.exec();
            if (box.clickedButton() != retry)
                return false;
        }
    }
}

// Opens the clinic's database, offering a backup when the file is damaged or missing. False
// when the program should end.
bool openDatabase(AppDb& appDb)
{
    if (appDb.onServer())
        return openOnServer(appDb);
    if (!appDb.hasDatabaseFile()) {
        const BackupCopy newest = BackupFiles::newestUsable(appDb.backupsFolder(), rememberedClinic(appDb.folder()));
        if (!newest.path.isEmpty()) {
            switch (askAboutMissingFile(appDb, newest)) {
            case MissingFileChoice::Restore: return restoreAtStart(appDb, newest.path);
            case MissingFileChoice::Close: return false;
            case MissingFileChoice::StartNew: break;
            }
        }
    }
    try {
        appDb.open();
        return true;
    } catch (const std::exception& error) {
        if (isDamaged(error))
            return offerRestoreOfNewestBackup(appDb);
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("تعذّر فتح قاعدة بيانات العيادة.\n%1.\n\nالملف: %2")
                        .arg(startupFailureText(error), isolatedPath(appDb.databasePath())),
                    QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace

int runClinicApp(QApplication& app)
{
    const QString folder = AppDb::defaultFolder();
    InstanceLock lock(folder);
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        showMessage(QStringLiteral("info"), colors::primary,
                    QStringLiteral("البرنامج يعمل بالفعل على هذا الجهاز. استخدم النافذة المفتوحة."));
        return 2;
    case InstanceLock::Result::Failed:
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("تعذّر بدء البرنامج: لا يمكن الكتابة في مجلد البيانات."),
                    QDir::toNativeSeparators(lock.path()));
        return 1;
    }

    AppDb& appDb = AppDb::instance();
    QTextStream terminal(stderr);
    appDb.setInitialAdminPassword(takeInitialAdminPassword(terminal));
    try {
        useChosenStore(appDb);
    } catch (const std::exception& error) {
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("تعذّر بدء البرنامج.\n%1.").arg(failureMessage(error)), QString::fromUtf8(error.what()));
        return 1;
    }
    if (!openDatabase(appDb))
        return 1;
    QSqlDatabase db = appDb.open();

    // A copy each day, at start and whenever the date changes while the program runs; a failure
    // is told but does not stop the clinic's work.
    DailyBackupTimer dailyBackup(db, appDb.backupsFolder());
    QObject::connect(&dailyBackup, &DailyBackupTimer::failed, &dailyBackup, [&appDb](FailureKind kind, const QString& details) {
        showMessage(QStringLiteral("warning"), colors::red,
                    QStringLiteral("تعذّر حفظ النسخة الاحتياطية اليومية.\n%1.\n\nالمجلد: %2")
                        .arg(failureMessage(ClinicError(kind, details)), isolatedPath(appDb.backupsFolder())),
                    details);
    });
    dailyBackup.backUpIfDue();
    dailyBackup.start();

    ClinicRepo repo(db);
    DataSafetyActions::setAppDb(&appDb);
    DoriroClinicApp window(repo);
    // Several workstations share the server: the window follows what the others write, and
    // watches the link to the server. The file has one workstation and nothing to follow.
    std::unique_ptr<ChangeListener> changes;
    if (appDb.onServer()) {
        changes = std::make_unique<ChangeListener>(appDb.server());
        QObject::connect(changes.get(), &ChangeListener::changed, &window, &DoriroClinicApp::showChanges);
    }
    showWithinScreen(&window, DoriroClinicApp::kDefaultSize);
    const int status = app.exec();
    // Closing the window signs out: the workstation leaves the list of who is signed in. A
    // server out of reach only keeps the session listed until it is no longer seen.
    try {
        repo.signOut();
    } catch (const std::exception&) {
    }
    return status;
}

} // namespace clinic
