/*
 * Shows one card per signed-in session. The list host reads the sessions from the repository, and
 * sessionCard compares each one with this workstation's session to mark its own card.
 */
#include "ui/screens/users/signed_in_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"

namespace clinic {

SignedInTab::SignedInTab(ClinicRepo& repo, QWidget* parent)
    : CardListHost([&repo](const Row& session) { return sessionCard(session, repo.currentSessionId()); },
                   QStringLiteral("لا يوجد أحد متصل الآن"), parent)
{
    setObjectName(QStringLiteral("signedInTab"));
    list()->setObjectName(QStringLiteral("signedInList"));
    list()->setAccessibleName(QStringLiteral("المتصلون الآن"));
    setPageRead(CardListModel::whole([&repo] { return repo.signedInWorkstations(); }));
}

CardText SignedInTab::sessionCard(const Row& session, std::optional<qint64> ownSession)
{
    CardText card;
    card.leadingIcon = QStringLiteral("computer");
    const QString fullName = text(session, QStringLiteral("full_name"));
    // An account without a full name is shown by its user name, or by a dash if that is null.
    card.title = fullName.isEmpty() ? nullAsDash(session.value(QStringLiteral("username"))) : fullName;
    card.subtitle = QStringLiteral("الجهاز: ") + orDash(text(session, QStringLiteral("host"))) +
                    QStringLiteral(" • منذ: ") + text(session, QStringLiteral("signed_in_at"));
    // Without a session of its own, no card is marked.
    if (ownSession && *ownSession == integer(session, QStringLiteral("id"))) {
        card.trailing = QStringLiteral("هذا الجهاز");
        card.trailingColor = QColor(colors::green);
    }
    card.chevron = false;
    return card;
}

} // namespace clinic
