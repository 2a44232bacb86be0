/*
 * Lists the items on one tooth and asks whether to add another. The constructor shows a notice
 * when there are no items and otherwise a table sized to its rows, with the add button below in
 * both cases. Nothing is stored here: view() runs the dialog and passes the answer back to its
 * caller.
 */
#include "ui/screens/patient_detail/tooth_items_dialog.h"

#include "ui/screens/patient_detail/plan_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/row_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kMaxRowsInView = 6;
} // namespace

ToothItemsDialog::ToothItemsDialog(int fdi, const Rows& items, QWidget* parent)
    : DialogScaffold(QStringLiteral("السن %1").arg(fdi), 520, parent)
{
    setObjectName(QStringLiteral("toothItemsDialog"));
    if (items.isEmpty()) {
        contentLayout()->addWidget(planNoticeBox(QStringLiteral("لا بنود على هذا السن في الخطة."),
                                                 QStringLiteral("toothItemsEmpty"), this));
    } else {
        auto* table = new RowTable({{QStringLiteral("الإجراء"), QStringLiteral("procedure_name")},
                                    {QStringLiteral("الحالة"), QStringLiteral("status")},
                                    {QStringLiteral("السعر"), QStringLiteral("price"), RowColumn::Kind::Money}},
                                   this);
        table->setObjectName(QStringLiteral("toothItemsTable"));
        table->setRows(items);
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        // As tall as its rows, up to a few; more scroll.
        table->resizeRowsToContents();
        // Starts with the header and both frame edges, then adds the measured rows. With 3 items
        // all three are counted; with 9 only the first six are, and the other three are reached by
        // scrolling. The rows must be resized first, or the old heights would be added up.
        int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
        for (int row = 0; row < qMin(int(items.size()), kMaxRowsInView); ++row)
            height += table->verticalHeader()->sectionSize(row);
        table->setFixedHeight(height);
        contentLayout()->addWidget(table);
    }
    QPushButton* add = addButton(QStringLiteral("إضافة بند لهذا السن"), ActionKind::Primary, QStringLiteral("addToothItemButton"));
    add->setIcon(AppTheme::icon(QStringLiteral("add"), Qt::white));
    add->setIconSize(QSize(18, 18));
    addCancelButton(QStringLiteral("إغلاق"), QStringLiteral("closeButton"));
    // Accepting is how the dialog answers yes; view() then returns true, and closing it any other
    // way adds nothing.
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
}

bool ToothItemsDialog::view(QWidget* parent, int fdi, const Rows& items)
{
    return runModal(new ToothItemsDialog(fdi, items, parent));
}

} // namespace clinic
