#include "ui/screens/doctors_cases_screen.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/text_field.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace clinic {

namespace doctors_cases {

// One tab of the section: a card list read from the store. The screen hands every tab its
// refresh generation; a tab reads its list the first time it is shown in a generation, right
// after it has painted its progress indicator, so switching tabs costs nothing until a refresh.
class ListTab : public QWidget {
public:
    ListTab(CardTextOf cardOf, const QString& emptyText, std::function<Rows()> read, QWidget* parent)
        : QWidget(parent), list_(new CardListView(std::move(cardOf), this)), read_(std::move(read))
    {
        list_->setEmptyText(emptyText);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 0);
        layout->addWidget(list_);
    }

    CardListView* list() const { return list_; }

    void setGeneration(int generation)
    {
        generation_ = generation;
        if (isVisible())
            scheduleRead();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (readGeneration_ != generation_)
            scheduleRead();
    }

private:
    void scheduleRead()
    {
        if (readPending_)
            return;
        readPending_ = true;
        if (list_->state() != CardListView::State::List)
            list_->setLoading();
        runAfterNextPaint(this, [this] { readNow(); });
    }

    void readNow()
    {
        readPending_ = false;
        readGeneration_ = generation_;
        Rows rows;
        try {
            rows = read_();
        } catch (const std::exception&) {
            // A failed read shows like an empty result.
            rows.clear();
        }
        // A refresh keeps the reader where they were in the list.
        QScrollBar* scroll = list_->view()->verticalScrollBar();
        const int position = scroll->value();
        list_->setRows(std::move(rows));
        scroll->setValue(position);
    }

    CardListView* list_;
    std::function<Rows()> read_;
    int generation_ = 0;
    int readGeneration_ = -1;
    bool readPending_ = false;
};

namespace {

QString countText(const Row& row, const QString& column)
{
    return QString::number(integer(row, column));
}

// The doctor's code without its "DR-" prefix (DR-0007 shows 0007); "DR" without a code.
QString doctorAvatar(const Row& doctor)
{
    const QString code = text(doctor, QStringLiteral("code"));
    return code.isEmpty() ? QStringLiteral("DR") : QString(code).remove(QStringLiteral("DR-"));
}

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
    card.trailingDetail = QStringLiteral("حصة الطبيب: ") + moneyInRtlText(collected * percent / 100);
    card.chevron = false;
    return card;
}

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
        notes_->setTabChangesFocus(true);
        const int lineHeight = notes_->fontMetrics().lineSpacing();
        notes_->setFixedHeight(2 * lineHeight + 26);
        contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));

        name_->setFocus();
        addCancelAction();
        save_ = addAction(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
    }

private:
    TextField* addField(const QString& label, const QString& objectName)
    {
        auto* field = new TextField(label, this);
        field->setObjectName(objectName);
        contentLayout()->addWidget(field);
        return field;
    }

    void save()
    {
        if (isBusy() || name_->text().trimmed().isEmpty())
            return;
        saveAndAccept(save_, [this] {
            // The store trims the texts and gives the next code and the active mark.
            repo_.createDoctor({{QStringLiteral("name"), name_->text()},
                                {QStringLiteral("phone"), phone_->text()},
                                {QStringLiteral("commission_percent"), parseNumber(percent_->text())},
                                {QStringLiteral("notes"), notes_->toPlainText()}});
        });
    }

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

    QToolButton* refreshButton = appBar()->addAction(QStringLiteral("refresh"), QStringLiteral("تحديث"),
                                                     QStringLiteral("refreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, &DoctorsCasesScreen::refresh);
    auto* addButton = new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white), QStringLiteral("طبيب"));
    addButton->setObjectName(QStringLiteral("addDoctorButton"));
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setIconSize(QSize(20, 20));
    addButton->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 16px; }"));
    appBar()->addTrailingWidget(addButton);
    connect(addButton, &QPushButton::clicked, this, &DoctorsCasesScreen::addDoctor);

    doctorsTab_ = new ListTab(doctorCard, QStringLiteral("لا يوجد أطباء بعد"), [this] { return repo_.listDoctors(); },
                              pages_);
    doctorsTab_->setObjectName(QStringLiteral("doctorsTab"));
    casesTab_ = new ListTab(caseCard, QStringLiteral("لا يوجد خطط علاج بعد"), [this] { return repo_.listCases(); },
                            pages_);
    casesTab_->setObjectName(QStringLiteral("casesTab"));
    connect(casesTab_->list(), &CardListView::rowActivated, this,
            [this](const Row& plan) { openPatientFile(integer(plan, QStringLiteral("patient_id"))); });
    pages_->addWidget(doctorsTab_);
    pages_->addWidget(casesTab_);
    setBody(pages_);

    QTabBar* tabs = appBar()->setTabs({QStringLiteral("الأطباء"), QStringLiteral("خطط العلاج")});
    connect(tabs, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

void DoctorsCasesScreen::refresh()
{
    ++generation_;
    doctorsTab_->setGeneration(generation_);
    casesTab_->setGeneration(generation_);
}

void DoctorsCasesScreen::addDoctor()
{
    auto* dialog = new DoctorDialog(repo_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            refresh();
    });
    dialog->open();
}

void DoctorsCasesScreen::openPatientFile(qint64 patientId)
{
    if (patientId <= 0)
        return;
    // The file may have changed the patient's plans and figures: both lists are read again
    // when it closes, keeping their place.
    QPointer<DoctorsCasesScreen> self(this);
    PatientDetailScreen::open(this, repo_, patientId, [self] {
        if (self)
            self->refresh();
    });
}

} // namespace clinic
