#include "ui/screens/patient_detail/invoice_item_dialog.h"

#include "core/format/format.h"
#include "ui/screens/patient_detail/create_procedure_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/linear_progress.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

InvoiceItemDialog::InvoiceItemDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("إضافة بند"), 520, parent), repo_(repo)
{
    setObjectName(QStringLiteral("invoiceItemDialog"));
    progress_ = new LinearProgress(this);

    procedure_ = new QComboBox(this);
    procedure_->setObjectName(QStringLiteral("procedureCombo"));
    procedure_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    procedure_->setMinimumContentsLength(12);
    procedure_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* newProcedure = new QPushButton(AppTheme::icon(QStringLiteral("add")), QStringLiteral("إجراء جديد"), this);
    newProcedure->setObjectName(QStringLiteral("newProcedureButton"));
    newProcedure->setIconSize(QSize(18, 18));
    newProcedure->setAutoDefault(false);
    AppTheme::setButtonKind(newProcedure, AppTheme::ButtonKind::Outlined);
    auto* procedureRow = new QHBoxLayout;
    procedureRow->setSpacing(8);
    procedureRow->addWidget(withCaption(QStringLiteral("الإجراء"), procedure_, this), 1);
    procedureRow->addWidget(newProcedure, 0, Qt::AlignBottom);

    qty_ = numberField(QStringLiteral("الكمية"), QStringLiteral("qtyField"), QStringLiteral("1"), this);
    price_ = numberField(QStringLiteral("السعر"), QStringLiteral("priceField"), QStringLiteral("0"), this);

    contentLayout()->addWidget(progress_);
    contentLayout()->addLayout(procedureRow);
    contentLayout()->addWidget(qty_);
    contentLayout()->addWidget(price_);

    addCancelButton();
    addButton_ = addButton(QStringLiteral("إضافة"), ActionKind::Primary, QStringLiteral("addButton"));
    addButton_->setEnabled(false);   // until the procedures are read
    connect(addButton_, &QPushButton::clicked, this, &InvoiceItemDialog::add);
    connect(procedure_, &QComboBox::activated, this, &InvoiceItemDialog::choose);
    connect(newProcedure, &QPushButton::clicked, this, [this] {
        if (CreateProcedureDialog::create(this, repo_))
            load();
    });
    // The dialog shows with its progress bar; the procedures are read right after.
    QTimer::singleShot(0, this, &InvoiceItemDialog::load);
}

std::optional<ClinicRepo::LineItem> InvoiceItemDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new InvoiceItemDialog(repo, parent), [](const InvoiceItemDialog& closed) { return closed.item(); });
}

void InvoiceItemDialog::load()
{
    progress_->show();
    addButton_->setEnabled(false);
    try {
        procedures_ = repo_.listProcedures();
    } catch (const std::exception& error) {
        procedures_.clear();   // and the choice reads as empty
        Snackbar::showFailure(this, error);
    }
    procedure_->clear();
    for (const Row& procedure : procedures_)
        procedure_->addItem(text(procedure, QStringLiteral("name")), integer(procedure, QStringLiteral("id")));
    const int kept = chosenId_ ? procedure_->findData(*chosenId_) : -1;
    if (kept >= 0)
        procedure_->setCurrentIndex(kept);
    else if (!procedures_.isEmpty())
        choose(0);   // the first procedure by name, with its default price
    else
        chosenId_.reset();
    progress_->hide();
    addButton_->setEnabled(true);
}

void InvoiceItemDialog::choose(int index)
{
    if (index < 0 || index >= procedures_.size())
        return;
    procedure_->setCurrentIndex(index);
    chosenId_ = integer(procedures_[index], QStringLiteral("id"));
    price_->setText(moneyText(number(procedures_[index], QStringLiteral("default_price"))));
}

void InvoiceItemDialog::add()
{
    const int index = chosenId_ ? procedure_->findData(*chosenId_) : -1;
    if (index < 0)
        return;
    ClinicRepo::LineItem item;
    item.procedureName = text(procedures_[index], QStringLiteral("name"));
    item.qty = readNumber(qty_->text()).value_or(1);
    item.price = parseNumber(price_->text());
    item_ = item;
    accept();
}

} // namespace clinic
