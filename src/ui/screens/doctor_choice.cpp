/*
 * Lets a person pick a doctor from a drop-down or add a new one, and keeps the chosen id in
 * selected_. The combo box only mirrors that id: reload rebuilds its entries, settles which id
 * stays selected and calls showSelection to display it. The list is empty until the first reload,
 * which the constructor leaves to the owner. selectionChanged reports a person's pick, an added
 * doctor and a change made by reload, but not setSelectedDoctorId.
 */
#include "ui/screens/doctor_choice.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/doctor_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace clinic {

DoctorChoice::DoctorChoice(ClinicRepo& repo, QWidget* parent, Variant variant, Unlisted unlisted)
    : QWidget(parent), repo_(repo), showsCommission_(variant == Variant::TreatmentPlan), unlisted_(unlisted)
{
    setObjectName(QStringLiteral("doctorChoice"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("doctorCombo"));
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo_->setMinimumContentsLength(12);
    // The width hint comes from the 12-character minimum, not the longest entry, so a long
    // doctor's name does not widen the dialog.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (unlisted_ == Unlisted::Nobody)
        combo_->setPlaceholderText(QStringLiteral("اختر الطبيب"));

    add_ = new QPushButton(AppTheme::icon(QStringLiteral("add")), QStringLiteral("طبيب"), this);
    add_->setObjectName(QStringLiteral("addDoctorButton"));
    add_->setIconSize(QSize(18, 18));
    add_->setCursor(Qt::PointingHandCursor);
    // Inside a dialog, Enter would otherwise be able to press this button and open the new-doctor
    // dialog.
    add_->setAutoDefault(false);
    AppTheme::setButtonKind(add_, AppTheme::ButtonKind::Outlined);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString caption = showsCommission_ ? QStringLiteral("الطبيب المعالج") : QStringLiteral("الطبيب المعالج *");
    row->addWidget(withCaption(caption, combo_, this), 1);
    row->addWidget(add_, 0, Qt::AlignBottom);

    // activated fires when a person picks an entry, not on setCurrentIndex, so rebuilding the list
    // or showing a selection does not come back through here.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        selected_ = combo_->itemData(index).toLongLong();
        Q_EMIT selectionChanged(selected_);
    });
    connect(add_, &QPushButton::clicked, this, &DoctorChoice::addDoctor);
}

// An id that is not in the list yet is kept in selected_ while the combo box shows no entry; the
// next reload decides whether it stays.
void DoctorChoice::setSelectedDoctorId(std::optional<qint64> id)
{
    selected_ = id;
    showSelection();
}

void DoctorChoice::reload()
{
    Rows doctors;
    try {
        doctors = repo_.listDoctors();
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // and the list reads as empty
    }
    combo_->clear();
    for (const Row& doctor : doctors) {
        QString entry = text(doctor, QStringLiteral("code")) + QStringLiteral(" • ") + text(doctor, QStringLiteral("name"));
        if (showsCommission_)
            entry += QStringLiteral(" • ") + moneyInRtlText(number(doctor, QStringLiteral("commission_percent"))) + QLatin1Char('%');
        combo_->addItem(entry, integer(doctor, QStringLiteral("id")));
    }
    const std::optional<qint64> before = selected_;
    // With 7 selected and doctors 9 and 4 listed, FirstListed moves the selection to 9 and Nobody
    // clears it; both emit the signal below. Had 7 been listed, it would stay and nothing would be
    // emitted.
    if (!selected_ || combo_->findData(*selected_) < 0) {
        const bool firstListed = unlisted_ == Unlisted::FirstListed && !doctors.isEmpty();
        selected_ = firstListed ? std::optional<qint64>(integer(doctors.first(), QStringLiteral("id"))) : std::nullopt;
    }
    showSelection();
    if (selected_ != before)
        Q_EMIT selectionChanged(selected_);
}

void DoctorChoice::showSelection()
{
    // findData gives -1 for an id that is not listed, which clears the combo box just as having no
    // selection does.
    combo_->setCurrentIndex(selected_ ? combo_->findData(*selected_) : -1);
}

void DoctorChoice::addDoctor()
{
    const std::optional<qint64> created = NewDoctorDialog::create(window(), repo_);
    if (!created)
        return;
    // Set before reload so that the rule there finds the new doctor listed and keeps it. Reload
    // then sees no change and stays silent, so the signal is emitted here.
    selected_ = created;
    reload();
    Q_EMIT selectionChanged(selected_);
}

} // namespace clinic
