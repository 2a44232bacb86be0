/*
 * Turns typing into delayed one-page reads, and a match into the chosen patient. Each edit
 * restarts typingPause_, whose timeout runs search; search reads the repository and passes the
 * rows to showMatches, which fills the popup's model or the list. Picking a match goes through
 * choose, which stores the patient and then announces it. The constructor creates either
 * completer_ with popupModel_ or list_, and the other methods test those pointers. selectedId_
 * also tells whether the field holds a query or the text of a chosen patient.
 */
#include "ui/screens/patient_choice.h"

#include "core/db/failure.h"
#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace clinic {

namespace {

// Rows visible at once in the popup; a search can bring up to kMatchLimit, and the rest are
// reached by scrolling.
constexpr int kPopupRows = 6;

// "name" over "P-0001  •  0599  •  الطبيب: doctor".
CardText matchCard(const Row& patient)
{
    CardText card;
    card.leadingIcon = QStringLiteral("person");
    card.title = text(patient, QStringLiteral("name"));
    // Joining a list avoids stray separators: with no phone, the code is followed directly by the
    // doctor, and with neither the code stands alone.
    QStringList parts{text(patient, QStringLiteral("code"))};
    const QString phone = text(patient, QStringLiteral("phone")).trimmed();
    if (!phone.isEmpty())
        parts << phone;
    const QString doctor = text(patient, QStringLiteral("doctor_name"));
    if (!doctor.isEmpty())
        parts << QStringLiteral("الطبيب: ") + doctor;
    card.subtitle = parts.join(QStringLiteral("  •  "));
    card.chevron = false;
    return card;
}

QString nameAndCode(const Row& patient)
{
    return nameWithCode(text(patient, QStringLiteral("name")), text(patient, QStringLiteral("code")));
}

} // namespace

PatientChoice::PatientChoice(ClinicRepo& repo, Matches matches, QWidget* parent, const QString& label)
    : QWidget(parent), repo_(repo), mode_(matches), field_(new TextField(label, this)),
      typingPause_(new QTimer(this)), chosenText_(nameAndCode)
{
    setObjectName(QStringLiteral("patientChoice"));
    field_->setObjectName(QStringLiteral("patientSearchField"));
    field_->setLeadingIcon(QStringLiteral("search"));
    field_->setClearButtonEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(field_);

    // Starting a running timer restarts it, so keys pressed 100 ms apart cause one search, 150 ms
    // after the last of them.
    typingPause_->setSingleShot(true);
    typingPause_->setInterval(kTypingPauseMs);
    connect(typingPause_, &QTimer::timeout, this, &PatientChoice::search);
    // textEdited reports the user's edits but not setText, so setSelectedPatient can write into
    // the field without clearing the choice it has just made.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        // Typing starts a new choice: the patient shown before is no longer chosen.
        if (selectedId_) {
            // Cleared before the signal, so a slot that asks for selectedPatientId() already sees
            // no choice.
            selectedId_.reset();
            Q_EMIT selectionChanged(std::nullopt);
        }
        typingPause_->start();
    });

    if (mode_ == Matches::Popup) {
        popupModel_ = new CardListModel(matchCard, this);
        // Created without a parent because setPopup hands it to the completer, which then owns it.
        auto* popup = new QListView;
        popup->setObjectName(QStringLiteral("patientMatches"));
        popup->setUniformItemSizes(true);
        popup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Having no parent, the popup has no widget to inherit its direction from; it is copied
        // from this one.
        popup->setLayoutDirection(layoutDirection());
        completer_ = new QCompleter(popupModel_, this);
        // The store has matched already: the completer shows every row it is given, and only
        // this field drives it (it never writes into the field by itself).
        completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer_->setMaxVisibleItems(kPopupRows);
        completer_->setWidget(field_);
        completer_->setPopup(popup);
        popup->setItemDelegate(new CardDelegate(popup));   // after setPopup, which sets its own
        connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
                [this](const QModelIndex& index) { choose(index.data(CardListModel::RowRole).toMap()); });
        // A click in the field or the down key shows the matches of what it holds.
        field_->installEventFilter(this);
    } else {
        list_ = new CardListView(matchCard, this);
        list_->view()->setObjectName(QStringLiteral("patientMatches"));
        list_->setEmptyText(QStringLiteral("لا يوجد مرضى"));
        layout->addWidget(list_, 1);
        connect(list_, &CardListView::rowActivated, this, [this](const Row& patient) { choose(patient); });
        connect(field_, &QLineEdit::returnPressed, this, [this] {
            // Enter takes the first match once the matches of the text are shown.
            if (!typingPause_->isActive() && list_->model()->rowCount() > 0)
                choose(list_->model()->rowAt(0));
        });
        // The newest patients show once the dialog has painted.
        runAfterNextPaint(list_, [this] { search(); });
    }
}

// Emits no selectionChanged, so code can preset a patient without being called back; choose adds
// the signal for a pick by the user.
void PatientChoice::setSelectedPatient(const Row& patient)
{
    // A search still waiting from earlier typing would otherwise run after the choice and bring up
    // matches again.
    typingPause_->stop();
    selectedId_ = patient.isEmpty() ? std::nullopt : std::optional<qint64>(integer(patient, QStringLiteral("id")));
    field_->setText(patient.isEmpty() ? QString() : chosenText_(patient));
}

void PatientChoice::setChosenText(std::function<QString(const Row&)> chosenText)
{
    chosenText_ = std::move(chosenText);
}

QListView* PatientChoice::matchesView() const
{
    // The cast holds because the constructor gives the completer a QListView as its popup.
    return completer_ ? static_cast<QListView*>(completer_->popup()) : list_->view();
}

Rows PatientChoice::matches() const
{
    return popupModel_ ? popupModel_->rows() : list_->model()->rows();
}

void PatientChoice::search()
{
    // A click or the down key can come here while a pause is still running; without the stop, its
    // timeout would repeat the read.
    typingPause_->stop();
    // The text a chosen patient shows is not a search: the matches then start from the newest.
    const QString query = selectedId_ ? QString() : field_->text();
    Rows rows;
    try {
        rows = repo_.listPatientsPage(query, std::nullopt, kMatchLimit).rows();
    } catch (const std::exception& error) {
        Snackbar::showFailure(this, error);   // and no matches
        // The list shows the kind of failure in place of rows and ends here without matchesShown.
        // The popup has no such display: it goes on with empty rows, which hide it, and
        // matchesShown is still emitted.
        if (list_) {
            list_->showReadFailure(failureKindOf(error));
            return;
        }
    }
    showMatches(std::move(rows));
}

void PatientChoice::showMatches(Rows rows)
{
    if (list_) {
        list_->setRows(std::move(rows));
    } else {
        // Must be read before the next line moves the rows away.
        const bool any = !rows.isEmpty();
        popupModel_->setRows(std::move(rows));
        // The focus may have moved on since the search was requested; the popup then stays closed
        // instead of opening while the user is elsewhere.
        if (any && field_->hasFocus())
            completer_->complete();
        else
            completer_->popup()->hide();
    }
    Q_EMIT matchesShown();
}

void PatientChoice::choose(const Row& patient)
{
    // An index without row data turns into an empty map, which must not clear the present choice.
    if (patient.isEmpty())
        return;
    if (completer_)
        completer_->popup()->hide();
    setSelectedPatient(patient);
    // Comes after setSelectedPatient, so slots find the new id and the field's new text in place.
    Q_EMIT selectionChanged(selectedId_);
}

bool PatientChoice::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only in popup mode, after completer_ is created, so the pointer is
    // set here. While the popup is open, these events start no new search.
    if (watched == field_ && !completer_->popup()->isVisible()) {
        const bool click = event->type() == QEvent::MouseButtonPress;
        const bool down = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down;
        if (click || down)
            QTimer::singleShot(0, this, [this] { search(); });   // once the field has the focus
    }
    // The event is passed on, not consumed, so the field still places its cursor on a click.
    return QWidget::eventFilter(watched, event);
}

} // namespace clinic
