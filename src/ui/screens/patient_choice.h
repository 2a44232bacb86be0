#pragma once
// Choosing a patient from a clinic of any size: a search field whose matches (name, phone, file
// number or the treating doctor's name, as listPatients matches them) show as the user types.
// Each pause in typing reads ONE page of matches, newest first; the whole patient list is never
// read. The matches show in a popup under the field, or in a list below it (the chooser dialog).

#include "core/db/sql.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCompleter;
class QListView;
class QTimer;

namespace clinic {

class CardListModel;
class CardListView;
class ClinicRepo;
class TextField;

class PatientChoice : public QWidget {
    Q_OBJECT
public:
    enum class Matches { Popup, List };

    // Matches read per search, and the pause in typing that starts a search.
    static constexpr int kMatchLimit = 50;
    static constexpr int kTypingPauseMs = 150;

    // `label` is the field's own label ("بحث..." where a caption names the choice).
    PatientChoice(ClinicRepo& repo, Matches matches, QWidget* parent = nullptr,
                  const QString& label = QStringLiteral("بحث..."));

    std::optional<qint64> selectedPatientId() const { return selectedId_; }
    // Shows `patient` as chosen, its text in the field; an empty row clears the choice.
    void setSelectedPatient(const Row& patient);
    // How a chosen patient reads in the field; "name (code)" unless told.
    void setChosenText(std::function<QString(const Row&)> chosenText);

    TextField* field() const { return field_; }
    // The view the matches show in (the popup or the list) and its rows.
    QListView* matchesView() const;
    Rows matches() const;

    // Reads the matches of the field's text now: what one pause in typing does.
    void search();

Q_SIGNALS:
    // A patient was chosen from the matches, or the choice was cleared by typing.
    void selectionChanged(std::optional<qint64> patientId);
    // The matches of a search are shown.
    void matchesShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const Row& patient);
    void showMatches(Rows rows);

    ClinicRepo& repo_;
    Matches mode_;
    TextField* field_;
    QTimer* typingPause_;
    std::function<QString(const Row&)> chosenText_;
    std::optional<qint64> selectedId_;
    // Popup: a completer over the field with its own model; List: a card list below the field.
    QCompleter* completer_ = nullptr;
    CardListModel* popupModel_ = nullptr;
    CardListView* list_ = nullptr;
};

} // namespace clinic
