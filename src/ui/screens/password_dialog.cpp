#include "ui/screens/password_dialog.h"

#include "core/auth/password_key.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/password_field.h"
#include "ui/widgets/snackbar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

PasswordField* passwordField(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* field = new PasswordField(label, parent);
    field->setObjectName(objectName);
    return field;
}

} // namespace

PasswordDialog::PasswordDialog(const Options& options, Save save, QWidget* parent)
    : DialogScaffold(options.title, 400, parent), save_(std::move(save))
{
    setObjectName(QStringLiteral("passwordDialog"));
    if (!options.intro.isEmpty()) {
        auto* intro = new QLabel(options.intro, this);
        intro->setObjectName(QStringLiteral("passwordIntro"));
        intro->setWordWrap(true);
        intro->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
        contentLayout()->addWidget(intro);
    }
    if (options.askCurrent) {
        current_ = passwordField(QStringLiteral("كلمة المرور الحالية"), QStringLiteral("currentPasswordField"), this);
        contentLayout()->addWidget(current_);
    }
    password_ = passwordField(options.newLabel, QStringLiteral("newPasswordField"), this);
    confirmation_ = passwordField(QStringLiteral("تأكيد كلمة المرور"), QStringLiteral("confirmPasswordField"), this);
    contentLayout()->addWidget(password_);
    contentLayout()->addWidget(confirmation_);
    auto* hint = new QLabel(QStringLiteral("%1 أحرف على الأقل.").arg(kMinPasswordLength), this);
    hint->setObjectName(QStringLiteral("passwordHint"));
    hint->setFont(AppTheme::font(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    contentLayout()->addWidget(hint);

    addCancelButton(options.cancelText, options.cancelObjectName);
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, options.saveObjectName);
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("check"), Qt::white));
    connect(saveButton_, &QPushButton::clicked, this, &PasswordDialog::save);
    (current_ ? current_ : password_)->setFocus();
}

bool PasswordDialog::changeOwn(QWidget* parent, ClinicRepo& repo)
{
    Options options;
    options.title = QStringLiteral("تغيير كلمة المرور");
    options.intro = QStringLiteral("اكتب كلمة المرور الحالية، ثم الجديدة مرتين للتأكيد.");
    options.askCurrent = true;
    return runModal(new PasswordDialog(options, [&repo](const QString& current, const QString& password) {
        repo.changePassword(current, password);
    }, parent));
}

bool PasswordDialog::resetFor(QWidget* parent, ClinicRepo& repo, qint64 userId, const QString& username)
{
    Options options;
    options.title = QStringLiteral("إعادة تعيين كلمة المرور");
    options.intro = QStringLiteral("كلمة مرور مؤقتة جديدة للمستخدم %1. أبلغه بها ليغيّرها بعد تسجيل الدخول.").arg(username);
    options.newLabel = QStringLiteral("كلمة المرور المؤقتة");
    return runModal(new PasswordDialog(options, [&repo, userId](const QString&, const QString& password) {
        repo.resetUserPassword(userId, password);
    }, parent));
}

void PasswordDialog::save()
{
    if (isBusy())
        return;
    const auto refuse = [this](const QString& message, QWidget* field) {
        Snackbar::showMessage(this, message);
        field->setFocus();
    };
    const QString current = current_ ? current_->text() : QString();
    const QString password = password_->text();
    if (current_ && current.trimmed().isEmpty())
        return refuse(QStringLiteral("اكتب كلمة المرور الحالية"), current_);
    if (password.trimmed().isEmpty())
        return refuse(QStringLiteral("اكتب كلمة المرور"), password_);
    if (!isLongEnoughPassword(password))
        return refuse(passwordTooShortMessage(), password_);
    if (password.trimmed() != confirmation_->text().trimmed())
        return refuse(QStringLiteral("كلمتا المرور غير متطابقتين"), confirmation_);
    // Hashing takes a moment; the busy state is painted before it starts.
    saveAndAccept(saveButton_, [&] { save_(current, password); });
}

} // namespace clinic
