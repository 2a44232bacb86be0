/*
 * Asks for a lab order's new status in a bottom sheet and stores it when it differs from the
 * current one. The result tells the caller whether anything was written, so a dismissed sheet, an
 * unchanged word and a failed write all give false.
 */
#include "ui/screens/lab_order_status.h"

#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/snackbar.h"

namespace clinic {

bool changeLabOrderStatus(QWidget* from, ClinicRepo& repo, const Row& order, const QString& heading)
{
    // Each text is both the label on the sheet and the word stored as the status, so changing one
    // changes the data. choose() answers with an index into this list.
    const QList<BottomSheet::Choice> choices = {{QStringLiteral("send"), words::kOrderSent},
                                                {QStringLiteral("inventory_2"), words::kOrderReceived},
                                                {QStringLiteral("block"), words::kCancelled}};
    const std::optional<int> chosen = BottomSheet::choose(from, heading, choices);
    if (!chosen)
        return false;
    const QString status = choices.at(*chosen).text;
    if (status == text(order, QStringLiteral("status")))
        return false;
    try {
        repo.setLabOrderStatus(integer(order, QStringLiteral("id")), status);
    } catch (const std::exception& error) {
        Snackbar::showFailure(from, error);
        return false;
    }
    return true;
}

} // namespace clinic
