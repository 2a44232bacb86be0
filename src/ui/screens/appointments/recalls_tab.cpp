/*
 * Shows the recall rows as cards, with print and export buttons above them. The host pulls its
 * rows through a function that asks the repository, and a row comes back to the tab with the
 * list's signals: a click on the card opens the patient's file, the card's button books an
 * appointment. Both paths lead back to refresh(), which makes the host read again, for the tab
 * keeps no rows of its own. Printing and export are handed the repository, not the rows on screen.
 */
#include "ui/screens/appointments/recalls_tab.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/export/export_list.h"
#include "ui/print/print_documents.h"
#include "ui/screens/appointments/appointment_dialog.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/card_list_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// Book is 0 and is compared with the action number in the list's signal. recallCard() puts the
// booking action first in card.actions, so the two orders have to change together.
enum Action { Book };

QPushButton* toolButton(const QString& icon, const QString& label, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(AppTheme::icon(icon), label, parent);
    button->setObjectName(objectName);
    button->setIconSize(QSize(18, 18));
    // Keeps Enter from pressing the button should the tab ever stand inside a dialog.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setButtonKind(button, AppTheme::ButtonKind::Tonal);
    return button;
}

} // namespace

RecallsTab::RecallsTab(ClinicRepo& repo, QWidget* parent)
    : QWidget(parent), repo_(repo), host_(new CardListHost(recallCard, QStringLiteral("لا يوجد مرضى للمتابعة"), this))
{
    setObjectName(QStringLiteral("recallsTab"));
    list()->setObjectName(QStringLiteral("recallsList"));
    // Two lines because recallCard() puts one line break in the subtitle: the contact facts above,
    // the reason for the recall below.
    list()->setSubtitleLines(2);
    // The months are read with the list, so a change in the clinic's data shows at the next read.
    host_->setPageRead(CardListModel::whole([this] { return repo_.listRecalls(repo_.clinicProfile().recallMonths); }));
    connect(list(), &CardListView::rowActivated, this, [this](const Row& recall) { openFile(recall); });
    connect(list(), &CardListView::actionTriggered, this, [this](const Row& recall, int, int action) {
        if (action == Book)
            book(recall);
    });

    QPushButton* print = toolButton(QStringLiteral("print"), QStringLiteral("طباعة القائمة"), QStringLiteral("printRecallsButton"), this);
    QPushButton* exportCsv = toolButton(QStringLiteral("file_download"), QStringLiteral("تصدير CSV"), QStringLiteral("exportRecallsButton"), this);
    connect(print, &QPushButton::clicked, this, [this] { printRecalls(this, repo_); });
    connect(exportCsv, &QPushButton::clicked, this, [this] { exportList(this, repo_, ClinicRepo::ExportList::Recalls); });
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(16, 12, 16, 0);
    tools->setSpacing(8);
    tools->addWidget(print);
    tools->addWidget(exportCsv);
    tools->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(tools);
    // The stretch of 1 gives the list all the spare height; the row of buttons keeps its own.
    column->addWidget(host_, 1);
}

// Static and built from the row alone, so the constructor can pass it to the host as a plain
// function.
CardText RecallsTab::recallCard(const Row& recall)
{
    CardText card;
    const QString name = text(recall, QStringLiteral("patient_name"));
    card.avatar = PatientHeader::avatarText(name);
    card.title = nameWithCode(name, text(recall, QStringLiteral("patient_code")));
    // Only the first ten characters of the last visit are kept, so 2024-03-05 10:30 shows as
    // 2024-03-05. The date is isolated left to right so that the Arabic text around it does not
    // reorder its parts.
    card.subtitle = QStringLiteral("الهاتف: ") + orDash(text(recall, QStringLiteral("patient_phone"))) +
                    QStringLiteral("  •  الطبيب: ") + orDash(text(recall, QStringLiteral("doctor_name"))) +
                    QStringLiteral("  •  آخر زيارة: ") + isolatedLtr(orDash(text(recall, QStringLiteral("last_visit_dt")).left(10))) +
                    QLatin1Char('\n') + text(recall, QStringLiteral("recall_reason"));
    card.actions = {{QStringLiteral("event_available"), QStringLiteral("حجز موعد"), QColor()}};
    return card;
}

CardListView* RecallsTab::list() const
{
    return host_->list();
}

void RecallsTab::refresh()
{
    host_->refresh();
}

void RecallsTab::book(const Row& recall)
{
    // The tab may be destroyed while the dialog waits for an answer; the guarded pointer is then
    // null and the refresh is skipped.
    QPointer<RecallsTab> self = this;
    const bool booked = bool(AppointmentDialog::createForPatient(this, repo_, integer(recall, QStringLiteral("patient_id"))));
    // Booked, the patient has an appointment to come and leaves the list.
    if (self && booked)
        self->refresh();
}

void RecallsTab::openFile(const Row& recall)
{
    // The function handed over below may be called after this tab is gone, so it holds a guarded
    // pointer instead of a bare this.
    QPointer<RecallsTab> self = this;
    PatientDetailScreen::open(this, repo_, integer(recall, QStringLiteral("patient_id")), [self] {
        if (self)
            self->refresh();
    });
}

} // namespace clinic
