#include "ui/screens/patients_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/modal.h"

#include <QPointer>
#include <QToolButton>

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
                    QStringLiteral("  •  رصيد: ") + moneyInRtlText(number(patient, QStringLiteral("balance")));
    return card;
}

} // namespace

PatientsScreen::PatientsScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("المرضى"), parent), repo_(repo)
{
    setObjectName(QStringLiteral("patientsScreen"));
    QToolButton* add = appBar()->addIconButton(QStringLiteral("person_add"), QStringLiteral("مريض جديد"),
                                           QStringLiteral("newPatientAction"));
    QToolButton* refreshAction = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshAction"));
    addExportAction(appBar(), this, repo_, {ClinicRepo::ExportList::Patients});
    connect(add, &QToolButton::clicked, this, &PatientsScreen::addPatient);
    connect(refreshAction, &QToolButton::clicked, this, [this] { refresh(); });

    host_ = new CardListHost(patientCard, QStringLiteral("لا يوجد مرضى"), this);
    host_->addSearch(QStringLiteral("بحث (اسم/هاتف/كود)"), CardListHost::Search::OnRequest);
    host_->list()->setObjectName(QStringLiteral("patientsList"));
    // Patients grow with the clinic: read in pages, the first cards at once.
    host_->setPageRead([this](std::optional<qint64> beforeId, int limit) {
        return repo_.listPatientsPage(host_->searchText(), beforeId, limit);
    });
    host_->keepColumns({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("doctor_name"),
                        QStringLiteral("balance")});
    connect(host_->list(), &CardListView::rowActivated, this,
            [this](const Row& patient) { openPatient(integer(patient, QStringLiteral("id"))); });
    setBody(host_);
}

CardListView* PatientsScreen::list() const
{
    return host_->list();
}

void PatientsScreen::refresh(bool keepPosition)
{
    if (keepPosition)
        host_->refresh();
    else
        host_->reload();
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
