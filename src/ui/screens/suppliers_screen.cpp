/*
 * Lists the suppliers as cards and opens the supplier dialog for adding or editing. The list host
 * pulls its rows through a read function that passes the current search text to the repository.
 * The add button and an activated card both lead to openSupplier, and a dialog that reports a
 * change triggers a reload, so the cards follow the store.
 */
#include "ui/screens/suppliers_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/supplier_dialog.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_list_host.h"

#include <QToolButton>

namespace clinic {

namespace {

// "SUP-0001 • name" over "phone  •  IBAN".
CardText supplierCard(const Row& supplier)
{
    CardText card;
    card.leadingIcon = QStringLiteral("local_shipping");
    card.title = text(supplier, QStringLiteral("code")) + QStringLiteral(" • ") + text(supplier, QStringLiteral("name"));
    card.subtitle = text(supplier, QStringLiteral("phone")) + QStringLiteral("  •  ") + text(supplier, QStringLiteral("iban"));
    return card;
}

} // namespace

SuppliersScreen::SuppliersScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("الموردون"), parent), repo_(repo)
{
    setObjectName(QStringLiteral("suppliersScreen"));
    QToolButton* add = appBar()->addIconButton(QStringLiteral("add"), QStringLiteral("إضافة مورد"), QStringLiteral("addSupplierButton"));
    QToolButton* refresh = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"), QStringLiteral("refreshButton"));
    // The empty row is the signal for openSupplier to create a supplier instead of editing one.
    connect(add, &QToolButton::clicked, this, [this] { openSupplier(Row()); });
    connect(refresh, &QToolButton::clicked, this, &SuppliersScreen::reload);

    list_ = new CardListHost(supplierCard, QStringLiteral("لا يوجد موردون"), this);
    list_->setObjectName(QStringLiteral("suppliersList"));
    list_->addSearch(QStringLiteral("بحث (اسم/هاتف/كود)"), CardListHost::Search::OnRequest);
    // The search text is fetched inside the function, at the time of each read, so a reload uses
    // what the field holds then and not what it held at construction.
    list_->setPageRead(CardListModel::whole([this] { return repo_.listSuppliers(list_->searchText()); }));
    connect(list_->list(), &CardListView::rowActivated, this, &SuppliersScreen::openSupplier);
    setBody(list_);
}

void SuppliersScreen::reload()
{
    list_->reload();
}

void SuppliersScreen::openSupplier(const Row& supplier)
{
    // False as well when the screen went away with the dialog.
    const bool saved = supplier.isEmpty() ? SupplierDialog::create(this, repo_) : SupplierDialog::edit(this, repo_, supplier);
    if (saved)
        reload();
}

} // namespace clinic
