#include "ui/screens/admin_password_dialog.h"

#include "core/repo/clinic_repo.h"

namespace clinic {

namespace {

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

AdminPasswordDialog::AdminPasswordDialog(ClinicRepo& repo, QWidget* parent)
    : PasswordDialog(firstPasswordOptions(),
                     [&repo](const QString&, const QString& password) { repo.setInitialAdminPassword(password); }, parent)
{
    setObjectName(QStringLiteral("adminPasswordDialog"));
}

} // namespace clinic
