/*
 * Holds an editor's draft lines as values and rebuilds the rows on screen from them after a
 * change. Adding and removing go through redraw, which draws and then emits itemsChanged; setMarks
 * draws without the signal, because the items stay the same.
 */
#include "ui/screens/patient_detail/draft_lines.h"

#include "ui/screens/patient_detail/invoice_item_dialog.h"
#include "ui/screens/patient_detail/lab_order_request_dialog.h"

#include <QAbstractButton>

namespace clinic {

DraftLines::DraftLines(const ClinicRepo::LineItems& start, LineOf lineOf, QWidget* parent)
    : DocumentLineList(parent), items_(start), lineOf_(std::move(lineOf))
{
    setObjectName(QStringLiteral("draftLines"));
    connect(this, &DocumentLineList::actionTriggered, this, [this](int index) {
        // draw makes one row per item in the same order, so a row's index is its position in
        // items_.
        if (index < 0 || index >= items_.size())
            return;
        items_.removeAt(index);
        redraw();
    });
    // Nobody can be connected to itemsChanged yet, so the owner must take its first reading of the
    // items itself.
    redraw();
}

void DraftLines::append(const ClinicRepo::LineItem& item)
{
    items_.append(item);
    redraw();
}

void DraftLines::offerDialogs(ClinicRepo& repo, QAbstractButton* addItem, QAbstractButton* addLabOrder)
{
    connect(addItem, &QAbstractButton::clicked, this, [this, &repo] {
        if (const auto item = InvoiceItemDialog::create(window(), repo))
            append(*item);
    });
    connect(addLabOrder, &QAbstractButton::clicked, this, [this, &repo] {
        if (const auto item = LabOrderRequestDialog::create(window(), repo))
            append(*item);
    });
}

void DraftLines::setMarks(const QList<bool>& marked, const QString& mark)
{
    if (marked == marked_ && mark == mark_)
        return;
    marked_ = marked;
    mark_ = mark;
    draw();
}

void DraftLines::redraw()
{
    draw();
    Q_EMIT itemsChanged();
}

void DraftLines::draw()
{
    QList<DocumentLine> lines;
    lines.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        DocumentLine line = lineOf_(items_.at(i));
        // Flags go by position, and value() gives false past the end: with the single flag true
        // and three items, the first row alone is marked.
        if (marked_.value(i))
            line.subtitle += QStringLiteral(" • ") + mark_;
        lines.append(line);
    }
    setLines(lines);
}

} // namespace clinic
