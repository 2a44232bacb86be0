/*
 * Fills a combo box with the laboratories once, when it is built, and answers which one is picked.
 * Each item carries its laboratory's id and its bare name beside the visible text, so callers
 * never have to take the "name (code)" label apart.
 */
#include "ui/screens/labs/lab_choice.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/snackbar.h"

#include <exception>

namespace clinic {

namespace {
// addItem() keeps the id under Qt::UserRole, so the name needs a role of its own.
constexpr int kNameRole = Qt::UserRole + 1;
} // namespace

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
    for (const Row& lab : labs) {
        const QString name = text(lab, QStringLiteral("name"));
        addItem(nameWithCode(name, text(lab, QStringLiteral("code"))), integer(lab, QStringLiteral("id")));
        setItemData(count() - 1, name, kNameRole);
    }
    // Whatever adding items did to the current index, the box starts at -1, which both getters
    // read as no choice.
    setCurrentIndex(-1);
}

std::optional<qint64> LabChoice::selectedLabId() const
{
    return currentIndex() < 0 ? std::nullopt : std::optional<qint64>(currentData().toLongLong());
}

QString LabChoice::selectedLabName() const
{
    return currentIndex() < 0 ? QString() : currentData(kNameRole).toString();
}

} // namespace clinic
