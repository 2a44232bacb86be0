#include "ui/screens/labs/labs_list_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace clinic {

CardText LabsListTab::labCard(const Row& lab)
{
    const double balance = number(lab, QStringLiteral("balance"));
    CardText card;
    card.leadingIcon = QStringLiteral("science");
    card.title = text(lab, QStringLiteral("name"));
    card.subtitle = text(lab, QStringLiteral("code")) + QStringLiteral("  •  ") + text(lab, QStringLiteral("phone"));
    card.trailingCaption = QStringLiteral("رصيد");
    card.trailing = moneyInRtlText(balance);
    if (balance > 0)
        card.trailingColor = QColor(colors::orange);
    return card;
}

LabsListTab::LabsListTab(ClinicRepo& repo, QWidget* parent)
    : CardListTab(labCard, QStringLiteral("لا يوجد بيانات"), parent)
{
    setObjectName(QStringLiteral("labsListTab"));
    search_ = new TextField(QStringLiteral("بحث بالاسم/الهاتف/الكود"), this);
    search_->setObjectName(QStringLiteral("labSearchField"));
    search_->setLeadingIcon(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    auto* band = new QWidget(this);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 0, 12, 0);
    bandLayout->addWidget(search_);
    setHeader(band);
    setPageRead(CardListPager::whole([this, &repo] { return repo.listLabs(search_->text()); }));
    connect(search_, &QLineEdit::textChanged, this, &CardListTab::readAgain);
}

void LabsListTab::clearSearch()
{
    const QSignalBlocker quiet(search_);
    search_->clear();
}

} // namespace clinic
