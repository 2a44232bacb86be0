#include "ui/screens/document_list_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/widgets/card_list_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace clinic {

DocumentListScreen::DocumentListScreen(ClinicRepo& repo, const QString& title, CardTextOf cardOf,
                                       const QString& emptyText, CardListPager::PageRead read, QWidget* parent)
    : PageFrame(title, parent), repo_(repo), read_(std::move(read))
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    list_ = new CardListView(std::move(cardOf), body);
    list_->setEmptyText(emptyText);
    pager_ = new CardListPager(list_);
    column->addWidget(list_);
    setBody(body);
    connect(list_, &CardListView::rowActivated, this,
            [this](const Row& document) { openPatientFile(integer(document, QStringLiteral("patient_id"))); });
    // The frame paints first; the list is read right after.
    refresh();
}

void DocumentListScreen::refresh(bool keepPosition)
{
    pager_->read(read_, keepPosition);
}

void DocumentListScreen::openPatientFile(qint64 patientId)
{
    // The file may add, pay or remove documents: the list is read again on return, in place.
    QPointer<DocumentListScreen> self = this;
    PatientDetailScreen::open(this, repo_, patientId, [self] {
        if (self)
            self->refresh(true);
    });
}

} // namespace clinic
