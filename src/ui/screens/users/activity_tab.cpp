/*
 * Shows the activity log as read-only cards. The constructor gives the list host a function that
 * reads the log and entryCard, which turns one log row into the text of a card.
 */
#include "ui/screens/users/activity_tab.h"

#include "core/format/display_words.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/card_list_view.h"

namespace clinic {

ActivityTab::ActivityTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost(&ActivityTab::entryCard, QStringLiteral("لا يوجد حركات مسجلة"), parent)
{
    setObjectName(QStringLiteral("activityTab"));
    list()->setObjectName(QStringLiteral("activityList"));
    // entryCard puts a line break before the details, so the subtitle needs two lines to show
    // them.
    list()->setSubtitleLines(2);
    // The repository is captured by reference and must outlive this tab.
    setPageRead(CardListModel::whole([&repo] { return repo.activityLog(); }));
}

CardText ActivityTab::entryCard(const Row& entry)
{
    CardText card;
    card.leadingIcon = QStringLiteral("history");
    card.title = activityActionLabel(text(entry, QStringLiteral("action"))) + QStringLiteral(" • ") +
                 tableLabel(text(entry, QStringLiteral("entity"))) + QStringLiteral(" #") +
                 text(entry, QStringLiteral("entity_id"));
    // Entries written before workstations were recorded name none.
    const QString host = text(entry, QStringLiteral("host"));
    card.subtitle = text(entry, QStringLiteral("dt")) + QStringLiteral(" • المستخدم: ") +
                    nullAsDash(entry.value(QStringLiteral("username"))) +
                    (host.isEmpty() ? QString() : QStringLiteral(" • الجهاز: ") + host) + QLatin1Char('\n') +
                    text(entry, QStringLiteral("details"));
    // An entry opens nothing, so the card shows no arrow.
    card.chevron = false;
    return card;
}

} // namespace clinic
