/*
 * Asks for a procedure's name and default price and stores them through the repo when the save
 * button is pressed; create() runs the dialog modally and passes on its result.
 */
#include "ui/screens/patient_detail/create_procedure_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

CreateProcedureDialog::CreateProcedureDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("إجراء جديد"), 480, parent), repo_(repo)
{
    setObjectName(QStringLiteral("createProcedureDialog"));
    name_ = new TextField(QStringLiteral("اسم الإجراء"), QStringLiteral("procedureNameField"), this);
    price_ = numberField(QStringLiteral("السعر الافتراضي"), QStringLiteral("procedurePriceField"), QStringLiteral("0"), this);
    contentLayout()->addWidget(name_);
    contentLayout()->addWidget(price_);

    addCancelButton();
    saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    saveButton_->setIcon(AppTheme::icon(QStringLiteral("save"), Qt::white));
    saveButton_->setIconSize(QSize(18, 18));
    connect(saveButton_, &QPushButton::clicked, this, &CreateProcedureDialog::save);
    // Typing can start at once in the name, the one field save() insists on.
    name_->setFocus();
}

bool CreateProcedureDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new CreateProcedureDialog(repo, parent));
}

void CreateProcedureDialog::save()
{
    const QString name = name_->text().trimmed();
    // A name of nothing but spaces trims to empty; the dialog then stays open and nothing is
    // stored.
    if (name.isEmpty())
        return;
    const double price = parseNumber(price_->text());
    // The lambda borrows name and price by reference, so it may run only while save() is still on
    // the stack.
    saveAndAccept(saveButton_, [&] { repo_.createProcedure(name, price); });
}

} // namespace clinic
