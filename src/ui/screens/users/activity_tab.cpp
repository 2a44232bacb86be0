#include "ui/screens/users/activity_tab.h"

#include "core/format/display_words.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_list_view.h"

#include <QVBoxLayout>

namespace clinic {

ActivityTab::ActivityTab(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("activityTab"));
    list_ = new CardListView(&ActivityTab::entryCard, this);
    list_->setObjectName(QStringLiteral("activityList"));
    list_->setEmptyText(QStringLiteral("لا يوجد حركات مسجلة"));
    list_->setSubtitleLines(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(list_);
    runAfterNextPaint(list_, [this] { load(); });
}

CardText ActivityTab::entryCard(const Row& entry)
{
    CardText card;
    card.leadingIcon = QStringLiteral("history");
    card.title = activityActionLabel(text(entry, QStringLiteral("action"))) + QStringLiteral(" • ") +
                 tableLabel(text(entry, QStringLiteral("entity"))) + QStringLiteral(" #") +
                 text(entry, QStringLiteral("entity_id"));
    card.subtitle = text(entry, QStringLiteral("dt")) + QStringLiteral(" • المستخدم: ") +
                    nullAsDash(entry.value(QStringLiteral("username"))) + QLatin1Char('\n') +
                    text(entry, QStringLiteral("details"));
    card.chevron = false;
    return card;
}

void ActivityTab::load()
{
    Rows entries;
    try {
        entries = repo_.activityLog();
    } catch (const std::exception&) {
        // A failed read shows as "لا يوجد حركات مسجلة".
    }
    list_->setRows(std::move(entries));
}

} // namespace clinic
