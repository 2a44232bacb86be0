#pragma once
// "السن 16": the items of a plan that sit on one tooth of its chart (name, status, price), and
// "إضافة بند لهذا السن". The dialog only answers whether the person asked for a new item; the
// card opens the item dialog after this one has closed, so the two never stack.

#include "core/db/sql.h"
#include "ui/widgets/dialog_scaffold.h"

namespace clinic {

class ToothItemsDialog : public DialogScaffold {
    Q_OBJECT
public:
    ToothItemsDialog(int fdi, const Rows& items, QWidget* parent = nullptr);

    // Shows the tooth's items; true when "إضافة بند لهذا السن" was pressed.
    static bool view(QWidget* parent, int fdi, const Rows& items);
};

} // namespace clinic
