/*
 * Shows lab orders as document lines and lets them be marked received. reload() switches to the
 * loading state, reads through the callback given at construction and builds one line per order;
 * receive() finds the order by the line's index, so lines and orders_ must keep the same sequence.
 * After a successful change it only emits orderReceived and leaves reading again to the listener.
 */
#include "ui/screens/patient_detail/lab_order_lines.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/snackbar.h"

namespace clinic {

LabOrderLines::LabOrderLines(ClinicRepo& repo, Read read, SubtitleOf subtitleOf, QWidget* parent)
    : DocumentLineList(parent), repo_(repo), read_(std::move(read)), subtitleOf_(std::move(subtitleOf))
{
    setObjectName(QStringLiteral("labOrderLines"));
    connect(this, &DocumentLineList::actionTriggered, this, &LabOrderLines::receive);
}

void LabOrderLines::reload()
{
    setLoading();
    // Each call takes a new number, so only the latest waiting read runs: after two quick first
    // calls generation_ is 2, and the callback holding 1 returns at once.
    runAfterNextPaint(this, [this, generation = ++generation_] {
        if (generation != generation_)
            return;
        try {
            orders_ = read_();
        } catch (const std::exception& error) {
            // Rows of an earlier read must not stay behind an empty list, where receive() could
            // still index them.
            orders_.clear();
            Snackbar::showFailure(this, error);
        }
        QList<DocumentLine> lines;
        for (const Row& order : orders_) {
            const QString status = text(order, QStringLiteral("status"));
            DocumentLine line;
            line.title = text(order, QStringLiteral("order_no")) + QStringLiteral(" • ") + text(order, QStringLiteral("lab_name"));
            line.subtitle = subtitleOf_(order);
            line.trailing = moneyInRtlText(number(order, QStringLiteral("cost")));
            line.actionText = QStringLiteral("استلام");
            line.actionEnabled = words::labOrderCanBeReceived(status);
            lines.append(line);
        }
        setLines(lines);
    });
}

void LabOrderLines::receive(int index)
{
    if (index < 0 || index >= orders_.size())
        return;
    try {
        repo_.markLabOrderReceived(integer(orders_[index], QStringLiteral("id")));
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        return;
    }
    Q_EMIT orderReceived();
}

} // namespace clinic
