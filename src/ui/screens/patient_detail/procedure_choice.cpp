/*
 * Keeps a drop-down, the rows behind it and the chosen id in step. load() fills rows and drop-down
 * in the same order, so an index into one fits the other, and chosen() and choose() rely on that.
 * The choice is held as an id because an index could point at another procedure after a new read.
 */
#include "ui/screens/patient_detail/procedure_choice.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace clinic {

ProcedureChoice::ProcedureChoice(ClinicRepo& repo, const QString& caption, const QString& addText, QWidget* parent)
    : QWidget(parent), repo_(repo)
{
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("procedureCombo"));
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo_->setMinimumContentsLength(12);
    // The width follows the twelve characters set above, not the longest name, so a long procedure
    // name does not widen the form.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* add = new QPushButton(AppTheme::icon(QStringLiteral("add")), addText, this);
    add->setObjectName(QStringLiteral("newProcedureButton"));
    add->setAccessibleName(addText);
    add->setIconSize(QSize(18, 18));
    // Otherwise Enter in a surrounding dialog could press this button.
    add->setAutoDefault(false);
    AppTheme::setButtonKind(add, AppTheme::ButtonKind::Outlined);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(withCaption(caption, combo_, this), 1);
    row->addWidget(add, 0, Qt::AlignBottom);

    connect(combo_, &QComboBox::activated, this, &ProcedureChoice::choose);
    connect(add, &QPushButton::clicked, this, [this] {
        if (CreateProcedureDialog::create(this, repo_))
            load();
    });
}

void ProcedureChoice::load()
{
    try {
        procedures_ = repo_.listProcedures();
    } catch (const std::exception& error) {
        procedures_.clear();
        Snackbar::showFailure(this, error);
    }
    combo_->clear();
    for (const Row& procedure : procedures_)
        combo_->addItem(text(procedure, QStringLiteral("name")), integer(procedure, QStringLiteral("id")));
    // Finds the earlier choice, or one given through setChosenId(), in the new list. When it is
    // not there, the drop-down shows nothing and the id is dropped; a failed read lists nothing
    // and so ends the same way.
    const int kept = chosenId_ ? combo_->findData(*chosenId_) : -1;
    combo_->setCurrentIndex(kept);
    if (kept < 0)
        chosenId_.reset();
    Q_EMIT loaded();
}

std::optional<Row> ProcedureChoice::chosen() const
{
    const int index = chosenId_ ? combo_->findData(*chosenId_) : -1;
    if (index < 0)
        return std::nullopt;
    return procedures_[index];
}

void ProcedureChoice::choose(int index)
{
    if (index < 0 || index >= procedures_.size())
        return;
    // Needed when code makes the choice. It does not lead back here, since `activated` is emitted
    // only for a person's pick.
    combo_->setCurrentIndex(index);
    chosenId_ = integer(procedures_[index], QStringLiteral("id"));
    Q_EMIT procedureChosen(procedures_[index]);
}

} // namespace clinic
