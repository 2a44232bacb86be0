#include "ui/screens/labs/lab_choice.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/snackbar.h"

#include <exception>

namespace clinic {

LabChoice::LabChoice(ClinicRepo& repo, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("labCombo"));
    setPlaceholderText(QStringLiteral("اختر المعمل"));
    Rows labs;
    try {
        labs = repo.listLabs();
    } catch (const std::exception& error) {
        Snackbar::showFailure(parent, error);   // and the drop-down stays empty
    }
    for (const Row& lab : labs)
        addItem(nameWithCode(text(lab, QStringLiteral("name")), text(lab, QStringLiteral("code"))), integer(lab, QStringLiteral("id")));
    setCurrentIndex(-1);
}

std::optional<qint64> LabChoice::selectedLabId() const
{
    return currentIndex() < 0 ? std::nullopt : std::optional<qint64>(currentData().toLongLong());
}

} // namespace clinic
