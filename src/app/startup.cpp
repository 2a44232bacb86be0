#include "app/startup.h"

#include "app/doriro_clinic_app.h"
#include "app/instance_lock.h"
#include "core/db/app_db.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/failure_message.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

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

    // Arabic with Latin digits, so that the figures Qt writes (spin boxes, dates) match the
    // amounts and numbers the application writes itself.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates));
    QApplication::setLayoutDirection(Qt::RightToLeft);

    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/assets/i18n/qtbase_ar.qm")))
        QApplication::installTranslator(translator);

    AppTheme::light().apply(app);
}

QString startupFailureText(const std::exception& error)
{
    if (dynamic_cast<const DbError*>(&error))
        return failureMessage(error);
    // AppDb names the step that failed in its message.
    const QString message = QString::fromUtf8(error.what());
    if (message.startsWith(QLatin1String("cannot create the folder")))
        return QStringLiteral("تعذّر إنشاء مجلد البيانات في مجلد المستندات");
    if (message.startsWith(QLatin1String("cannot read the seed")))
        return QStringLiteral("تعذّرت قراءة قاعدة البيانات الأولية المرفقة بالبرنامج");
    if (message.startsWith(QLatin1String("cannot write")))
        return QStringLiteral("تعذّرت كتابة ملف قاعدة البيانات");
    if (message.startsWith(QLatin1String("cannot open")))
        return QStringLiteral("تعذّر فتح ملف قاعدة البيانات");
    if (message.contains(QLatin1String("is missing from the database")))
        return QStringLiteral("ملف قاعدة البيانات لا يحوي الجداول المطلوبة");
    return QStringLiteral("حدث خطأ غير متوقع أثناء فتح قاعدة البيانات");
}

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
    appDb.setInitialAdminPassword(qEnvironmentVariable("DORIRO_ADMIN_PASSWORD"));
    QSqlDatabase db;
    try {
        db = appDb.open();
    } catch (const std::exception& error) {
        showMessage(QStringLiteral("error"), colors::red,
                    QStringLiteral("تعذّر فتح قاعدة بيانات العيادة.\n%1.\n\nالملف: %2")
                        .arg(startupFailureText(error), QDir::toNativeSeparators(appDb.databasePath())),
                    QString::fromUtf8(error.what()));
        return 1;
    }

    ClinicRepo repo(db);
    DoriroClinicApp window(repo);
    window.show();
    return app.exec();
}

} // namespace clinic
