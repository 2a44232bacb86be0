#include "ui/screens/patients_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// Cards read before the list first shows, then per later page. A pause between pages leaves
// every page its own turn of the event loop, so scrolling and typing stay smooth while a long
// list fills.
constexpr int kFirstPage = 100;
constexpr int kNextPage = 500;
constexpr int kPagePause = 10;   // ms

// "P-0001 • name" over "phone  •  الطبيب: doctor  •  رصيد: 0.00".
CardText patientCard(const Row& patient)
{
    CardText card;
    card.title = text(patient, QStringLiteral("code")) + QStringLiteral(" • ") + text(patient, QStringLiteral("name"));
    const QString phone = text(patient, QStringLiteral("phone")).trimmed();
    QString doctor = text(patient, QStringLiteral("doctor_name"));
    if (patient.value(QStringLiteral("doctor_name")).isNull())
        doctor = QStringLiteral("غير محدد");
    QStringList parts;
    if (!phone.isEmpty())   // no leading separator when there is no phone
        parts << phone;
    parts << QStringLiteral("الطبيب: ") + doctor
          << QStringLiteral("رصيد: ") + moneyText(number(patient, QStringLiteral("balance")));
    card.subtitle = parts.join(QStringLiteral("  •  "));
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
    QToolButton* exportAction = appBar()->addAction(QStringLiteral("file_download"), QStringLiteral("تصدير CSV"),
                                                    QStringLiteral("exportAction"));
    connect(add, &QToolButton::clicked, this, &PatientsScreen::addPatient);
    connect(exportAction, &QToolButton::clicked, this,
            [this] { exportList(this, repo_, ClinicRepo::ExportList::Patients); });
    connect(refreshAction, &QToolButton::clicked, this, [this] { refresh(); });

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* searchCard = new CardFrame(body);
    searchCard->setObjectName(QStringLiteral("searchCard"));
    auto* searchRow = new QHBoxLayout(searchCard);
    searchRow->setContentsMargins(12, 6, 12, 6);
    searchRow->setSpacing(10);
    search_ = new TextField(QStringLiteral("بحث (اسم/هاتف/كود)"), searchCard);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setLeadingIcon(QStringLiteral("search"));
    search_->setClearButtonEnabled(true);
    auto* searchButton = new QPushButton(QStringLiteral("بحث"), searchCard);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setCursor(Qt::PointingHandCursor);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(searchButton);
    connect(search_, &QLineEdit::returnPressed, this, [this] { refresh(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { refresh(); });

    auto* searchBand = new QHBoxLayout;
    searchBand->setContentsMargins(12, 0, 12, 0);
    searchBand->addWidget(searchCard);
    column->addLayout(searchBand);

    list_ = new CardListView(patientCard, body);
    list_->setObjectName(QStringLiteral("patientsList"));
    list_->setEmptyText(QStringLiteral("لا يوجد مرضى"));
    connect(list_, &CardListView::rowActivated, this,
            [this](const Row& patient) { openPatient(integer(patient, QStringLiteral("id"))); });
    column->addWidget(list_, 1);
    setBody(body);

    // The frame paints first; the list is read right after.
    refresh();
}

void PatientsScreen::refresh(bool keepPosition)
{
    const int generation = ++readGeneration_;
    // Coming back to the list: read at least down to the cards that were in view.
    QListView* view = list_->view();
    int rows = kFirstPage;
    int scroll = 0;
    int current = -1;
    if (keepPosition && list_->state() == CardListView::State::List) {
        const QModelIndex lastInView = view->indexAt(QPoint(view->viewport()->width() / 2, view->viewport()->height() - 1));
        rows = qMax(rows, (lastInView.isValid() ? lastInView.row() : list_->model()->rowCount()) + kFirstPage);
        scroll = view->verticalScrollBar()->value();
        current = view->currentIndex().row();
    }
    list_->setLoading();
    runAfterNextPaint(list_, [this, generation, search = search_->text(), rows, scroll, current] {
        readFirstPage(generation, search, rows, scroll, current);
    });
}

void PatientsScreen::readFirstPage(int generation, const QString& search, int rows, int scroll, int current)
{
    if (generation != readGeneration_)
        return;
    Rows page;
    try {
        page = repo_.listPatientsPage(search, std::nullopt, rows);
    } catch (const std::exception& error) {
        // The list reads as empty; the reason is worth telling rather than "no patients" alone.
        Snackbar::showFailure(this, error);
        list_->setRows({});
        return;
    }
    const bool more = page.size() == rows;
    list_->setRows(std::move(page));
    if (current >= 0 && current < list_->model()->rowCount())
        list_->view()->setCurrentIndex(list_->model()->index(current));
    list_->view()->verticalScrollBar()->setValue(scroll);
    if (more)
        QTimer::singleShot(kPagePause, this, [this, generation, search] { readNextPage(generation, search); });
}

void PatientsScreen::readNextPage(int generation, const QString& search)
{
    if (generation != readGeneration_)
        return;
    const qint64 lastId = integer(list_->model()->rowAt(list_->model()->rowCount() - 1), QStringLiteral("id"));
    Rows page;
    try {
        page = repo_.listPatientsPage(search, lastId, kNextPage);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // the cards read so far stay
        return;
    }
    const bool more = page.size() == kNextPage;
    list_->appendRows(page);
    if (more)
        QTimer::singleShot(kPagePause, this, [this, generation, search] { readNextPage(generation, search); });
}

void PatientsScreen::addPatient()
{
    QPointer<PatientDialog> dialog = new PatientDialog(repo_, this);
    const bool saved = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;   // the screen went away while the dialog was open
    delete dialog;
    if (saved)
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
