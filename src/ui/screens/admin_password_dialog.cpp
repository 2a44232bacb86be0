/*
 * Asks for the administrator's first password by filling the general PasswordDialog with its own
 * wording and a save action that hands the chosen password to the repository. Start-up code may
 * first record that the installation's password was refused. The constructor reads that record
 * once and, if it is set, adds a red explanation to the form.
 */
#include "ui/screens/admin_password_dialog.h"

#include "core/auth/password_key.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clinic {

namespace {

// Shared by the whole process and read only while a dialog is being constructed, so it must be set
// before the dialog is built; a later change leaves an open dialog as it is.
bool installerPasswordRefused = false;

PasswordDialog::Options firstPasswordOptions()
{
    PasswordDialog::Options options;
    options.title = QStringLiteral("كلمة مرور المدير");
    options.intro = QStringLiteral("هذا أول تشغيل للبرنامج. اختر كلمة مرور لحساب المدير (admin) "
                                   "واكتبها مرتين للتأكيد؛ ستُطلب عند تسجيل الدخول.");
    options.cancelText = QStringLiteral("خروج");
    options.saveObjectName = QStringLiteral("adminPasswordSave");
    options.cancelObjectName = QStringLiteral("adminPasswordExit");
    return options;
}

} // namespace

// The save action ignores its first argument, since a first password has no use for it here, and
// passes only the second to the repository.
AdminPasswordDialog::AdminPasswordDialog(ClinicRepo& repo, QWidget* parent)
    : PasswordDialog(firstPasswordOptions(),
                     [&repo](const QString&, const QString& password) { repo.setInitialAdminPassword(password); }, parent)
{
    setObjectName(QStringLiteral("adminPasswordDialog"));
    if (!installerPasswordRefused)
        return;
    auto* refusal = new QLabel(installerPasswordRefusal(), this);
    refusal->setObjectName(QStringLiteral("installerPasswordRefusal"));
    refusal->setWordWrap(true);
    refusal->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::red).name()));
    // Under the sentence that says why the dialog is there.
    const auto* intro = findChild<QLabel*>(QStringLiteral("passwordIntro"));
    // One past the introduction's own place: an introduction at index 0 puts the refusal at 1.
    contentLayout()->insertWidget(contentLayout()->indexOf(intro) + 1, refusal);
}

void AdminPasswordDialog::setInstallerPasswordRefused(bool refused)
{
    installerPasswordRefused = refused;
}

QString AdminPasswordDialog::installerPasswordRefusal()
{
    // The variable's name runs left to right inside the sentence.
    return QStringLiteral("لم تُعتمد كلمة المرور المحددة في %1 لأنها أقصر من %2 أحرف؛ اختر كلمة مرور المدير هنا.")
        .arg(QChar(0x2066) + QStringLiteral("DORIRO_ADMIN_PASSWORD") + QChar(0x2069))
        .arg(kMinPasswordLength);
}

} // namespace clinic
