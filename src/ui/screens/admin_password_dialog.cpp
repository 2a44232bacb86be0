#include "ui/screens/admin_password_dialog.h"

#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

AdminPasswordDialog::AdminPasswordDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("كلمة مرور المدير"), 400, parent), repo_(repo)
{
    setObjectName(QStringLiteral("adminPasswordDialog"));

    auto* intro = new QLabel(QStringLiteral("هذا أول تشغيل للبرنامج. اختر كلمة مرور لحساب المدير (admin) "
                                            "واكتبها مرتين للتأكيد؛ ستُطلب عند تسجيل الدخول."),
                             this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));

    password_ = new TextField(QStringLiteral("كلمة المرور الجديدة"), this);
    password_->setObjectName(QStringLiteral("newPasswordField"));
    confirmation_ = new TextField(QStringLiteral("تأكيد كلمة المرور"), this);
    confirmation_->setObjectName(QStringLiteral("confirmPasswordField"));
    for (TextField* field : {password_, confirmation_}) {
        field->setEchoMode(QLineEdit::Password);
        field->setLeadingIcon(QStringLiteral("lock"));
    }

    contentLayout()->addWidget(intro);
    contentLayout()->addWidget(password_);
    contentLayout()->addWidget(confirmation_);

    addCancelAction(QStringLiteral("خروج"), QStringLiteral("adminPasswordExit"));
    saveButton_ = addAction(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("adminPasswordSave"));
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("check"), Qt::white));
    connect(saveButton_, &QPushButton::clicked, this, &AdminPasswordDialog::save);
    password_->setFocus();
}

void AdminPasswordDialog::save()
{
    const QString password = password_->text();
    if (password.trimmed().isEmpty()) {
        Snackbar::showMessage(this, QStringLiteral("اكتب كلمة المرور"));
        password_->setFocus();
        return;
    }
    if (password.trimmed() != confirmation_->text().trimmed()) {
        Snackbar::showMessage(this, QStringLiteral("كلمتا المرور غير متطابقتين"));
        confirmation_->setFocus();
        return;
    }
    // Hashing takes a moment; the busy state is painted before it starts.
    saveAndAccept(saveButton_, [&] { repo_.setInitialAdminPassword(password); });
}

} // namespace clinic
