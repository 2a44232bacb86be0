/*
 * Shows one patient's account: a chooser on top and below it a message, a progress ring or the
 * totals over the rows. After the first paint the newest patient is read and selected, and from
 * then on each change of selection goes through showStatementOf. That function shows the ring and
 * puts off the read until the ring has been painted, because the read blocks the interface. The
 * counter generation_ ties each delayed read to the selection that asked for it, so an outdated
 * one is dropped.
 */
#include "ui/screens/statement_screen.h"

#include "core/db/failure.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/print/print_documents.h"
#include "ui/screens/patient_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/statement_columns.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace clinic {

namespace {

const QString kNoPatients = QStringLiteral("لا يوجد مرضى");

// The statement's columns as a card: "2026-03-01 10:00:00  •  فاتورة  •  INV-000012" over
// "مدين: 100.00  |  دائن: 0.00  |  رصيد: 100.00".
CardText statementCard(const Row& row)
{
    QStringList texts;
    QStringList amounts;
    // Columns are sorted by kind and not by name, so the card follows statementColumns in content
    // and order. Money columns go to the lower line with their headings, the others to the title
    // without them.
    for (const RowColumn& column : statementColumns()) {
        if (column.kind == RowColumn::Kind::Money)
            amounts << column.heading + QStringLiteral(": ") + columnText(row, column);
        else
            texts << columnText(row, column);
    }
    CardText card;
    card.title = texts.join(QStringLiteral("  •  "));
    card.subtitle = amounts.join(QStringLiteral("  |  "));
    card.chevron = false;
    return card;
}

QLabel* summaryLabel(const QString& objectName, int size, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(AppTheme::font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A card with the list cards' side margin.
QHBoxLayout* band(QWidget* card)
{
    // Created without a parent; the addLayout call of the caller takes ownership.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(card);
    return layout;
}


} // namespace

StatementScreen::StatementScreen(ClinicRepo& repo, QWidget* parent)
    : PageFrame(QStringLiteral("كشف حساب"), parent), repo_(repo)
{
    setObjectName(QStringLiteral("statementScreen"));
    QToolButton* print = appBar()->addIconButton(QStringLiteral("print"), QStringLiteral("طباعة الكشف"),
                                             QStringLiteral("printStatementAction"));
    connect(print, &QToolButton::clicked, this, [this] {
        // choice_ is created further down in this constructor. Reading it here is fine because the
        // lambda runs only on a click.
        if (const std::optional<qint64> patientId = choice_->selectedPatientId())
            printPatientStatement(this, repo_, *patientId);
        else
            Snackbar::showMessage(this, QStringLiteral("اختر مريضاً"));
    });
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    // Cards of the list keep their own side margin; the cards above line up with them.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    // The patient card: "المريض: " and the choice, a thin bar while the newest patient is read.
    auto* patientCard = new CardFrame(body);
    patientCard->setObjectName(QStringLiteral("statementPatientCard"));
    auto* patientRow = new QHBoxLayout(patientCard);
    patientRow->setContentsMargins(16, 10, 16, 10);
    patientRow->setSpacing(12);
    auto* caption = new QLabel(QStringLiteral("المريض: "), patientCard);
    caption->setFont(AppTheme::font(15, QFont::Bold));
    patientRow->addWidget(caption);
    chooserArea_ = new QStackedWidget(patientCard);
    patientsLoading_ = new QProgressBar(chooserArea_);
    patientsLoading_->setObjectName(QStringLiteral("patientsLoading"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    patientsLoading_->setRange(0, 0);
    patientsLoading_->setTextVisible(false);
    patientsLoading_->setFixedHeight(4);
    auto* loadingPage = new QWidget(chooserArea_);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(patientsLoading_);
    loadingLayout->addStretch(1);
    choice_ = new PatientChoice(repo_, PatientChoice::Matches::Popup, chooserArea_);
    choice_->setChosenText([](const Row& patient) {
        return text(patient, QStringLiteral("code")) + QStringLiteral(" • ") + text(patient, QStringLiteral("name"));
    });
    noPatients_ = new QLabel(kNoPatients, chooserArea_);
    noPatients_->setObjectName(QStringLiteral("noPatients"));
    // The first page added is the one a stacked widget shows, so the chooser starts with the
    // loading bar until chooseNewestPatient switches it.
    chooserArea_->addWidget(loadingPage);
    chooserArea_->addWidget(choice_);
    chooserArea_->addWidget(noPatients_);
    // The height is fixed to that of the chooser, so the card does not jump when the bar or the
    // text takes its place.
    chooserArea_->setFixedHeight(choice_->sizeHint().height());
    patientRow->addWidget(chooserArea_, 1);
    column->addLayout(band(patientCard));

    // The statement: a message, the ring, or the summary over the rows.
    statementArea_ = new QStackedWidget(body);
    message_ = new QLabel(statementArea_);
    message_->setObjectName(QStringLiteral("statementMessage"));
    message_->setFont(AppTheme::font(15));
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    ring_ = new ProgressRing(statementArea_);
    statement_ = new QWidget(statementArea_);
    auto* statementColumn = new QVBoxLayout(statement_);
    statementColumn->setContentsMargins(0, 0, 0, 0);
    statementColumn->setSpacing(4);
    auto* summary = new CardFrame(statement_);
    summary->setObjectName(QStringLiteral("statementSummary"));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 14, 16, 14);
    debit_ = summaryLabel(QStringLiteral("summaryDebit"), 15, QFont::Bold, summary);
    credit_ = summaryLabel(QStringLiteral("summaryCredit"), 15, QFont::Bold, summary);
    balance_ = summaryLabel(QStringLiteral("summaryBalance"), 17, QFont::Black, summary);
    summaryRow->addWidget(debit_, 1);
    summaryRow->addWidget(credit_, 1);
    summaryRow->addWidget(balance_, 1);
    statementColumn->addLayout(band(summary));
    rows_ = new CardListView(statementCard, statement_);
    rows_->setObjectName(QStringLiteral("statementRows"));
    statementColumn->addWidget(rows_, 1);
    // The order matters: showMessage selects page 0 and showStatementOf page 1 by number, since
    // the label and the ring sit inside centred pages. Only statement_ is itself a page and can be
    // selected as a widget.
    statementArea_->addWidget(centredPage(message_, statementArea_));
    statementArea_->addWidget(centredPage(ring_, statementArea_));
    statementArea_->addWidget(statement_);
    column->addWidget(statementArea_, 1);
    setBody(body);

    connect(choice_, &PatientChoice::selectionChanged, this, &StatementScreen::showStatementOf);
    showMessage(QStringLiteral("اختر مريضاً"));
    // Put off until the page has been painted, so the loading bar is visible while the database is
    // read.
    runAfterNextPaint(this, [this] { chooseNewestPatient(); });
}

void StatementScreen::chooseNewestPatient()
{
    Row newest;
    try {
        // An empty search text, no starting id and a limit of 1 ask for the first patient of the
        // list alone.
        newest = repo_.listPatientsPage(QString(), std::nullopt, 1).row(0);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);
        // A server away is said as such; any other failure reads as a clinic without patients.
        noPatients_->setText(failureKindOf(error) == FailureKind::ServerUnreachable
                                 ? CardListView::serverUnreachableText()
                                 : kNoPatients);
        chooserArea_->setCurrentWidget(noPatients_);
        return;
    }
    if (newest.isEmpty()) {
        noPatients_->setText(kNoPatients);
        chooserArea_->setCurrentWidget(noPatients_);
        return;
    }
    chooserArea_->setCurrentWidget(choice_);
    choice_->setSelectedPatient(newest);
    // Called directly so that the first statement does not depend on setSelectedPatient sending
    // selectionChanged. Should that signal come as well, the counter lets only the later request
    // read.
    showStatementOf(choice_->selectedPatientId());
}

void StatementScreen::showStatementOf(std::optional<qint64> patientId)
{
    // Raised before the check for an empty selection, so clearing the patient also cancels a read
    // still waiting. If patient A gets 1 and B then gets 2, A's delayed read arrives with 1, finds
    // 2 and stops.
    const int generation = ++generation_;
    if (!patientId) {
        showMessage(QStringLiteral("اختر مريضاً"));
        return;
    }
    statementArea_->setCurrentIndex(1);
    // The id and the counter are captured by value, so the delayed call keeps the values of its
    // own request whatever is chosen later.
    runAfterNextPaint(ring_, [this, id = *patientId, generation] { readStatement(id, generation); });
}

void StatementScreen::readStatement(qint64 patientId, int generation)
{
    if (generation != generation_)
        return;   // another patient was chosen meanwhile
    Rows statement;
    try {
        statement = repo_.patientStatement(patientId);
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // and the statement reads as empty
    }
    // A failed read and a patient without movements both end here. The previous patient's figures
    // are hidden by the message and not left on show under the new name.
    if (statement.isEmpty()) {
        showMessage(QStringLiteral("لا يوجد حركة"));
        return;
    }
    // The totals must be taken before the rows are moved into the list below, which leaves
    // statement without dependable content.
    const ClinicRepo::StatementSummary summary = ClinicRepo::statementSummary(statement);
    debit_->setText(QStringLiteral("مدين: ") + moneyInRtlText(summary.debit));
    credit_->setText(QStringLiteral("دائن: ") + moneyInRtlText(summary.credit));
    balance_->setText(QStringLiteral("الرصيد: ") + moneyInRtlText(summary.balance));
    rows_->setRows(std::move(statement));
    // Switched last, once labels and rows are filled, so the figures of an earlier patient never
    // appear in between.
    statementArea_->setCurrentWidget(statement_);
}

void StatementScreen::showMessage(const QString& message)
{
    // Used for the prompt to choose a patient as well as for an empty statement; the text is set
    // before the page is brought forward.
    message_->setText(message);
    statementArea_->setCurrentIndex(0);
}

} // namespace clinic
