/*
 * Builds the password form and checks its fields before the supplied save_ function runs. The
 * static entry points differ in what they put into Options and Save: changeOwn asks for the
 * current password, while resetFor works with an account id and a row version. Both show the
 * dialog through runModal and return its result. Pressing save leads to save(), which stops at the
 * first failed check and otherwise runs save_ through saveAndAccept.
 */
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

#include <memory>

namespace clinic {

namespace {

PasswordField* passwordField(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* field = new PasswordField(label, parent);
    field->setObjectName(objectName);
    return field;
}

} // namespace

// The fields are added in the order they are filled in. current_ stays null unless
// options.askCurrent is set, and later code tests that pointer because the options are not kept.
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
    // The number comes from kMinPasswordLength, so the hint follows a change of that constant.
    auto* hint = new QLabel(QStringLiteral("%1 أحرف على الأقل.").arg(kMinPasswordLength), this);
    hint->setObjectName(QStringLiteral("passwordHint"));
    hint->setFont(AppTheme::font(12));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    contentLayout()->addWidget(hint);

    addCancelButton(options.cancelText, options.cancelObjectName);
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, options.saveObjectName);
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("check"), Qt::white));
    connect(saveButton_, &QPushButton::clicked, this, &PasswordDialog::save);
    // Saving is all the dialog does: Enter in the confirmation saves.
    setLastFieldSaves();
    (current_ ? current_ : password_)->setFocus();
}

bool PasswordDialog::changeOwn(QWidget* parent, ClinicRepo& repo)
{
    Options options;
    options.title = QStringLiteral("تغيير كلمة المرور");
    options.intro = QStringLiteral("اكتب كلمة المرور الحالية، ثم الجديدة مرتين للتأكيد.");
    options.askCurrent = true;
    // The function holds repo by reference, so the repository has to outlive the dialog.
    return runModal(new PasswordDialog(options, [&repo](const QString& current, const QString& password) {
        repo.changePassword(current, password);
    }, parent));
}

bool PasswordDialog::resetFor(QWidget* parent, ClinicRepo& repo, const Row& user)
{
    // The id is copied out of the row because both functions below capture it by value and then no
    // longer depend on the caller's row.
    const qint64 userId = integer(user, QStringLiteral("id"));
    Options options;
    options.title = QStringLiteral("إعادة تعيين كلمة المرور");
    options.intro = QStringLiteral("كلمة مرور مؤقتة جديدة للمستخدم %1. أبلغه بها ليغيّرها بعد تسجيل الدخول.")
                        .arg(text(user, QStringLiteral("username")));
    options.newLabel = QStringLiteral("كلمة المرور المؤقتة");
    // The account's version travels with the dialog: a password the account's owner (or another
    // administrator) set after the list was read is not replaced unseen.
    auto version = std::make_shared<qint64>(integer(user, QStringLiteral("row_version")));
    // This function and the reader below share one version through the pointer. If the list row
    // held version 3 and the reader later finds 5, the next save sends 5; a version captured by
    // value would still send 3. The first argument goes unused because askCurrent stays false
    // here.
    auto* dialog = new PasswordDialog(options, [&repo, userId, version](const QString&, const QString& password) {
        repo.resetUserPassword(userId, password, *version);
    }, parent);
    // The account as it is now: its version; what was typed is the new password, and stays.
    dialog->setCurrentDataReader([&repo, userId, version] {
        const Row current = repo.getUser(userId);
        // An account that is no longer found reports false and leaves the shared version as it
        // was.
        if (current.isEmpty())
            return false;
        *version = integer(current, QStringLiteral("row_version"));
        return true;
    });
    return runModal(dialog);
}

// The checks run from the top field down, so the message and the focus concern the first field
// that needs attention. Nothing reaches save_ until all of them pass.
void PasswordDialog::save()
{
    if (isBusy())
        return;
    // Returns nothing, which lets each check below report and leave save() in a single return
    // statement.
    const auto refuse = [this](const QString& message, QWidget* field) {
        Snackbar::showMessage(this, message);
        field->setFocus();
    };
    const QString current = current_ ? current_->text() : QString();
    const QString password = password_->text();
    // Trimming serves only to detect a blank entry; save_ receives the current password as it was
    // typed. The check is skipped when the dialog has no such field.
    if (current_ && current.trimmed().isEmpty())
        return refuse(QStringLiteral("اكتب كلمة المرور الحالية"), current_);
    if (password.trimmed().isEmpty())
        return refuse(QStringLiteral("اكتب كلمة المرور"), password_);
    // Tested before the agreement, so a short password with a different confirmation is reported
    // as too short first.
    if (!isLongEnoughPassword(password))
        return refuse(passwordTooShortMessage(), password_);
    // Spaces at either end are left out of the comparison: "abc" and "abc " count as the same.
    if (password.trimmed() != confirmation_->text().trimmed())
        return refuse(QStringLiteral("كلمتا المرور غير متطابقتين"), confirmation_);
    // Hashing takes a moment; the busy state is painted before it starts.
    saveAndAccept(saveButton_, [&] { save_(current, password); });
}

} // namespace clinic
