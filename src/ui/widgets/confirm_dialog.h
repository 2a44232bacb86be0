#pragma once
// A question before an action that cannot be undone: a title, a sentence, "إلغاء" and the
// action's own button in the danger colour.

#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ConfirmDialog : public DialogScaffold {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, QWidget* parent = nullptr);

    // Opens the question over `parent` and waits: true when the action was confirmed.
    static bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmText);
};

} // namespace clinic
