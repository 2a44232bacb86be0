/*
 * Shows doctors and treatment plans as two card lists, stacked in one body and switched by the
 * tabs of the title bar. The constructor gives each list a function that reads rows from the store
 * and another that turns a row into card text. DoctorDialog writes a new doctor to the store and
 * hands nothing back to the lists. An accepted dialog, a closed patient file and the refresh
 * button all lead to refresh(), so new data reaches the cards by being read again.
 */
#include "ui/screens/doctors_cases_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/text_field.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace doctors_cases {

namespace {

// Prints a count as a plain integer, unlike the amounts, which go through moneyInRtlText().
QString countText(const Row& row, const QString& column)
{
    return QString::number(integer(row, column));
}

// The doctor's code without its "DR-" prefix (DR-0007 shows 0007); "DR" without a code.
QString doctorAvatar(const Row& doctor)
{
    const QString code = text(doctor, QStringLiteral("code"));
    // remove() edits its string in place and code is const, hence the temporary copy.
    return code.isEmpty() ? QStringLiteral("DR") : QString(code).remove(QStringLiteral("DR-"));
}

// The counts and totals come ready in the row; the doctor's share is the one figure worked out
// here.
CardText doctorCard(const Row& doctor)
{
    const double percent = number(doctor, QStringLiteral("commission_percent"));
    const double collected = number(doctor, QStringLiteral("total_collected"));
    CardText card;
    card.avatar = doctorAvatar(doctor);
    card.title = text(doctor, QStringLiteral("name"));
    card.subtitle = QStringLiteral("نسبة الطبيب: ") + moneyInRtlText(percent) + QStringLiteral("% • مرضى: ") +
                    countText(doctor, QStringLiteral("patients_count")) + QStringLiteral(" • خطط العلاج: ") +
                    countText(doctor, QStringLiteral("cases_count")) + QStringLiteral(" • الفواتير: ") +
                    moneyInRtlText(number(doctor, QStringLiteral("total_billed")));
    card.trailing = QStringLiteral("المحصّل: ") + moneyInRtlText(collected);
    // The share is taken from what was collected, not from what was billed: 2000 collected at 30
    // percent gives 600, whatever total_billed says.
    card.trailingDetail = QStringLiteral("حصة الطبيب: ") + moneyInRtlText(collected * percent / 100);
    // No action is connected to the doctors' cards, so they drop the chevron. The plan cards keep
    // the default, since they open a patient's file.
    card.chevron = false;
    return card;
}

// Each column read here must also be named in the keepColumns() call of the casesTab_ setup.
CardText caseCard(const Row& plan)
{
    CardText card;
    card.leadingIcon = QStringLiteral("folder_shared");
    card.title = text(plan, QStringLiteral("case_no")) + QStringLiteral(" • ") + text(plan, QStringLiteral("title"));
    card.subtitle = QStringLiteral("المريض: ") + text(plan, QStringLiteral("patient_name")) +
                    QStringLiteral(" • الطبيب: ") + text(plan, QStringLiteral("doctor_name")) +
                    QStringLiteral(" • جلسات: ") + countText(plan, QStringLiteral("visits_count"));
    card.trailing = QStringLiteral("الرصيد: ") + moneyInRtlText(number(plan, QStringLiteral("balance")));
    return card;
}

// "إضافة طبيب": name, phone, commission and notes; saves one doctor through the store.
class DoctorDialog : public DialogScaffold {
public:
    DoctorDialog(ClinicRepo& repo, QWidget* parent) : DialogScaffold(QStringLiteral("إضافة طبيب"), 480, parent), repo_(repo)
    {
        setObjectName(QStringLiteral("doctorDialog"));
        name_ = addField(QStringLiteral("اسم الطبيب"), QStringLiteral("doctorNameField"));
        phone_ = addField(QStringLiteral("الهاتف"), QStringLiteral("doctorPhoneField"));
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        percent_ = addField(QStringLiteral("نسبة الطبيب %"), QStringLiteral("doctorPercentField"));
        percent_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        percent_->setText(QStringLiteral("0"));

        notes_ = new QPlainTextEdit(this);
        notes_->setObjectName(QStringLiteral("doctorNotesField"));
        // Tab moves on to the next control; by default a QPlainTextEdit would insert a tab
        // character and hold the keyboard focus.
        notes_->setTabChangesFocus(true);
        const int lineHeight = notes_->fontMetrics().lineSpacing();
        // The height follows the font: a line spacing of 20 pixels gives 2 * 20 + 26 = 66, enough
        // for two lines of notes. Longer notes scroll.
        notes_->setFixedHeight(2 * lineHeight + 26);
        contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));

        name_->setFocus();
        addCancelButton();
        save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
    }

private:
    // Adds the field to the layout at once, so the order of the calls is the order of the fields
    // on screen.
    TextField* addField(const QString& label, const QString& objectName)
    {
        auto* field = new TextField(label, objectName, this);
        contentLayout()->addWidget(field);
        return field;
    }

    void save()
    {
        // A click during a running save, or with a blank name, does nothing: the dialog stays open
        // and shows no message.
        if (isBusy() || name_->text().trimmed().isEmpty())
            return;
        // The new id is not kept, because addDoctor() needs no more than the accepted result to
        // read the lists again.
        saveAndAccept(save_, [this] {
            // The store trims the texts and gives the next code and the active mark.
            repo_.createDoctor({{QStringLiteral("name"), name_->text()},
                                {QStringLiteral("phone"), phone_->text()},
                                {QStringLiteral("commission_percent"), parseNumber(percent_->text())},
                                {QStringLiteral("notes"), notes_->toPlainText()}});
        });
    }

    // Held by reference, so the repo must outlive the dialog.
    ClinicRepo& repo_;
    TextField* name_;
    TextField* phone_;
    TextField* percent_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
};

} // namespace

} // namespace doctors_cases

using namespace doctors_cases;

DoctorsCasesScreen::DoctorsCasesScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("الأطباء وخطط العلاج"), parent), repo_(repo), pages_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("doctorsCasesScreen"));

    QToolButton* refreshButton = appBar()->addIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, &DoctorsCasesScreen::refresh);
    auto* addButton = new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white), QStringLiteral("طبيب"));
    addButton->setObjectName(QStringLiteral("addDoctorButton"));
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setIconSize(QSize(20, 20));
    addButton->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 16px; }"));
    appBar()->addTrailingWidget(addButton);
    connect(addButton, &QPushButton::clicked, this, &DoctorsCasesScreen::addDoctor);

    doctorsTab_ = new CardListHost(doctorCard, QStringLiteral("لا يوجد أطباء بعد"), pages_);
    doctorsTab_->setObjectName(QStringLiteral("doctorsTab"));
    // Doctors are read as one whole list, without pages. The function is kept and runs again on
    // later reads, so it must not depend on locals of this constructor.
    doctorsTab_->setPageRead(CardListModel::whole([this] { return repo_.listDoctors(); }));
    casesTab_ = new CardListHost(caseCard, QStringLiteral("لا يوجد خطط علاج بعد"), pages_);
    casesTab_->setObjectName(QStringLiteral("casesTab"));
    // Plans grow with the clinic: read in pages, the first cards at once.
    casesTab_->setPageRead([this](std::optional<qint64> beforeId, int limit) { return repo_.listCasesPage(beforeId, limit); });
    // The first six columns are those caseCard() reads; patient_id is not shown but is needed by
    // the rowActivated handler below.
    casesTab_->keepColumns({QStringLiteral("case_no"), QStringLiteral("title"), QStringLiteral("patient_name"),
                            QStringLiteral("doctor_name"), QStringLiteral("visits_count"), QStringLiteral("balance"),
                            QStringLiteral("patient_id")});
    connect(casesTab_->list(), &CardListView::rowActivated, this,
            [this](const Row& plan) { openPatientFile(integer(plan, QStringLiteral("patient_id"))); });
    // The order matters: the tab index is used directly as the page index, so doctors must be page
    // 0 and plans page 1, as in the setTabs() call.
    pages_->addWidget(doctorsTab_);
    pages_->addWidget(casesTab_);
    setBody(pages_);

    QTabBar* tabs = appBar()->setTabs({QStringLiteral("الأطباء"), QStringLiteral("خطط العلاج")});
    connect(tabs, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

void DoctorsCasesScreen::refresh()
{
    doctorsTab_->refresh();
    casesTab_->refresh();
}

void DoctorsCasesScreen::addDoctor()
{
    // Unlike a modal call that waits, open() returns at once. The dialog therefore lives on the
    // heap and deletes itself on close, and its result arrives through the finished signal.
    auto* dialog = new DoctorDialog(repo_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the screen as context object, the connection ends if the screen is destroyed first, so
    // the lambda cannot run on a dead screen.
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            refresh();
    });
    dialog->open();
}

void DoctorsCasesScreen::openPatientFile(qint64 patientId)
{
    // A plan row without a positive patient id opens nothing.
    if (patientId <= 0)
        return;
    // The file may have changed the patient's plans and figures: both lists are read again
    // when it closes, keeping their place.
    QPointer<DoctorsCasesScreen> self(this);
    // The callback runs when the file closes, which may be after this screen is gone. The QPointer
    // then reads as null and the refresh is skipped.
    PatientDetailScreen::open(this, repo_, patientId, [self] {
        if (self)
            self->refresh();
    });
}

} // namespace clinic
