#pragma once
// Every dialog that sets a password: the new password twice (and, to change one's own, the
// current one first), checked for length and agreement before the store is called; the store's
// refusal ("the current password is wrong") shows in the dialog, above its buttons, and the dialog
// stays open. The fields hide what is typed, each with an eye that shows it. Enter in the
// confirmation saves (Enter in an earlier field moves on).

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

#include <functional>

namespace clinic {

class ClinicRepo;
class PasswordField;

class PasswordDialog : public DialogScaffold {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString intro;              // a sentence above the fields; none when empty
        bool askCurrent = false;    // "كلمة المرور الحالية" first
        QString newLabel = QStringLiteral("كلمة المرور الجديدة");
        QString cancelText;         // "إلغاء" when empty
        QString saveObjectName = QStringLiteral("saveButton");
        QString cancelObjectName = QStringLiteral("cancelButton");
    };
    // Stores the password; throws on a refusal. `current` is empty unless asked for.
    using Save = std::function<void(const QString& current, const QString& password)>;

    PasswordDialog(const Options& options, Save save, QWidget* parent = nullptr);

    // "تغيير كلمة المرور" for the signed-in user. True when the password was changed.
    static bool changeOwn(QWidget* parent, ClinicRepo& repo);
    // An administrator gives the account `user` (a row of listUsers) a new temporary password,
    // over the version of the account that row holds. True when it was set.
    static bool resetFor(QWidget* parent, ClinicRepo& repo, const Row& user);

private:
    void save();

    Save save_;
    PasswordField* current_ = nullptr;
    PasswordField* password_;
    PasswordField* confirmation_;
    QPushButton* saveButton_;
};

} // namespace clinic
