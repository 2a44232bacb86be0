#include "ui/screens/patients_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_pager.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/search_card.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// "P-0001 • name" over "phone  •  الطبيب: doctor  •  رصيد: 0.00"; without a phone the line
// still starts with its separator, so every card's doctor and balance stand in the same place.
CardText patientCard(const Row& patient)
{
    CardText card;
    card.title = text(patient, QStringLiteral("code")) + QStringLiteral(" • ") + text(patient, QStringLiteral("name"));
    QString doctor = text(patient, QStringLiteral("doctor_name"));
    if (patient.value(QStringLiteral("doctor_name")).isNull())
        doctor = QStringLiteral("غير محدد");
    card.subtitle = text(patient, QStringLiteral("phone")) + QStringLiteral("  •  الطبيب: ") + doctor +
                    QStringLiteral("  •  رصيد: ") + moneyText(number(patient, QStringLiteral("balance")));
    return card;
}

} // namespace

PatientsScreen::PatientsScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المرضى"), parent), repo_(repo)
{
    setObjectName(QStringLiteral("patientsScreen"));
    QToolButton* add = appBar()->addAction(QStringLiteral("person_add"), QStringLiteral("مريض جديد"),
                                           QStringLiteral("newPatientAction"));
    QToolButton* refreshAction = appBar()->addAction(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshAction"));
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Patients});
    connect(add, &QToolButton::clicked, this, &PatientsScreen::addPatient);
    connect(refreshAction, &QToolButton::clicked, this, [this] { refresh(); });

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* searchCard = new SearchCard(QStringLiteral("بحث (اسم/هاتف/كود)"), body);
    search_ = searchCard->field();
    connect(searchCard, &SearchCard::searchRequested, this, [this] { refresh(); });

    auto* searchBand = new QHBoxLayout;
    searchBand->setContentsMargins(12, 0, 12, 0);
    searchBand->addWidget(searchCard);
    column->addLayout(searchBand);

    list_ = new CardListView(patientCard, body);
    list_->setObjectName(QStringLiteral("patientsList"));
    list_->setEmptyText(QStringLiteral("لا يوجد مرضى"));
    connect(list_, &CardListView::rowActivated, this,
            [this](const Row& patient) { openPatient(integer(patient, QStringLiteral("id"))); });
    pager_ = new CardListPager(list_);
    column->addWidget(list_, 1);
    setBody(body);

    // The frame paints first; the list is read right after.
    refresh();
}

void PatientsScreen::refresh(bool keepPosition)
{
    pager_->read([this, search = search_->text()](std::optional<qint64> beforeId, int limit) {
        return repo_.listPatientsPage(search, beforeId, limit);
    }, keepPosition);
}

void PatientsScreen::addPatient()
{
    // False as well when the screen went away while the dialog was open.
    if (runModal(new PatientDialog(repo_, this)))
        refresh();
}

void PatientsScreen::openPatient(qint64 patientId)
{
    // The file may change the balance or remove the patient: read the list again on return.
    QPointer<PatientsScreen> self = this;
    PatientDetailScreen::open(this, repo_, patientId, [self] {
        if (self)
            self->refresh(true);
    });
}

} // namespace clinic
