/*
 * Gives document sections a shared frame around one card list, while the caller supplies the card
 * builder, the columns and the paged read. Activating a card takes patient_id from its row and
 * opens that patient's file, whose closing callback refreshes the list.
 */
#include "ui/screens/document_list_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>

namespace clinic {

DocumentListScreen::DocumentListScreen(ClinicRepo& repo, const QString& title, CardTextOf cardOf, QStringList columns,
                                       const QString& emptyText, CardListModel::PageRead read, QWidget* parent)
    : PageFrame(title, parent), repo_(repo), host_(new CardListHost(std::move(cardOf), emptyText, this))
{
    host_->setPageRead(std::move(read));
    // The activation handler below reads patient_id, so it is kept even when the card itself does
    // not show it.
    host_->keepColumns(columns << QStringLiteral("id") << QStringLiteral("patient_id"));
    setBody(host_);
    connect(host_->list(), &CardListView::rowActivated, this,
            [this](const Row& document) { openPatientFile(integer(document, QStringLiteral("patient_id"))); });
}

CardListView* DocumentListScreen::list() const
{
    return host_->list();
}

void DocumentListScreen::refresh(bool keepPosition)
{
    // The host's refresh() keeps the place in the list; reload() starts afresh.
    if (keepPosition)
        host_->refresh();
    else
        host_->reload();
}

void DocumentListScreen::openPatientFile(qint64 patientId)
{
    // The file may add, pay or remove documents: the list is read again on return, in place.
    QPointer<DocumentListScreen> self = this;
    // The QPointer turns null if the section is destroyed while the file is open, and the callback
    // then does nothing.
    PatientDetailScreen::open(this, repo_, patientId, [self] {
        if (self)
            self->refresh(true);
    });
}

} // namespace clinic
