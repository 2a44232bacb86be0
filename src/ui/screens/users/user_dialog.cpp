/*
 * Collects the data of a new account in a modal form and creates it in the repository. save()
 * checks the input in steps, from missing fields to a password that is too short, and only then
 * hands the work to saveAndAccept, which runs it and closes the dialog on success.
 */
#include "ui/screens/users/user_dialog.h"

#include "core/auth/password_key.h"
#include "core/format/display_words.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/password_field.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

UserDialog::UserDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("مستخدم جديد"), 460, parent), repo_(repo)
{
    setObjectName(QStringLiteral("userDialog"));

    username_ = new TextField(QStringLiteral("اسم المستخدم"), QStringLiteral("usernameField"), this);
    username_->setLeadingIcon(QStringLiteral("person"));
    fullName_ = new TextField(QStringLiteral("الاسم الكامل"), QStringLiteral("fullNameField"), this);
    fullName_->setLeadingIcon(QStringLiteral("badge"));
    password_ = new PasswordField(QStringLiteral("كلمة المرور المؤقتة"), this);
    password_->setObjectName(QStringLiteral("passwordField"));
    role_ = new QComboBox(this);
    role_->setObjectName(QStringLiteral("roleField"));
    // The list shows the translated label and keeps the stored word as item data; save() reads the
    // data, so a changed translation does not affect what is stored.
    for (const QString& word : words::roles())
        role_->addItem(roleLabel(word), word);
    // The ordinary user role is preselected, so any other role has to be chosen deliberately.
    role_->setCurrentIndex(role_->findData(words::kRoleUser));

    contentLayout()->addWidget(username_);
    contentLayout()->addWidget(fullName_);
    contentLayout()->addWidget(password_);
    contentLayout()->addWidget(withCaption(QStringLiteral("الصلاحية"), role_, this));

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, &UserDialog::save);
    username_->setFocus();
}

bool UserDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new UserDialog(repo, parent));
}

void UserDialog::save()
{
    if (isBusy())
        return;
    // Without a user name or a password there is nothing to save yet.
    if (username_->text().trimmed().isEmpty() || password_->text().trimmed().isEmpty())
        return;
    // The length is checked on the password as typed. Trimming serves only the test for emptiness
    // above, so spaces at either end count and are passed on to createUser.
    if (!isLongEnoughPassword(password_->text())) {
        Snackbar::showMessage(this, passwordTooShortMessage());
        // The dialog stays open with the entries kept, and the cursor goes back to the field to
        // correct.
        password_->setFocus();
        return;
    }
    // Hashing takes a moment; the busy state is painted before it starts.
    saveAndAccept(saveButton_, [this] {
        repo_.createUser(username_->text(), password_->text(), fullName_->text(), role_->currentData().toString());
    }, {.duplicate = QStringLiteral("اسم المستخدم موجود من قبل")});
}

} // namespace clinic
