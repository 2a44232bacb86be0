#pragma once
// "إنشاء جلسة": a visit of a plan, written from the plan's open items, procedures added with the
// item dialog and lab orders added as lines. With the switch on, saving also issues the visit's
// invoice for the lines not billed before: a line that carries out work its plan billed already
// is marked so and charged nothing, and when every line is such the switch is off and says why.
// The page closes with true once the visit is recorded, and says the visit's number and its
// invoice's.

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/editor_page.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace clinic {

class DraftLines;
class SwitchButton;
class TextField;

class VisitCreateScreen : public EditorPage {
    Q_OBJECT
public:
    // The doctor the editor shows. With an id, the doctor who did the work, for whom the visit and
    // its invoice are written; without, the plan's doctor, whom the store takes.
    struct Doctor {
        QString name;
        std::optional<qint64> id;
    };

    VisitCreateScreen(ClinicRepo& repo, qint64 patientId, qint64 caseId, const Doctor& doctor,
                      const ClinicRepo::LineItems& items, QWidget* parent = nullptr);

    // Pushes the editor on the navigation stack that shows `from`; `onClosed(true)` after a save.
    static bool open(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const Doctor& doctor,
                     const ClinicRepo::LineItems& items, std::function<void(bool saved)> onClosed);

private:
    void save();
    // Marks the lines billed before and sets the switch and its words by them.
    void linesChanged();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const qint64 caseId_;
    const std::optional<qint64> doctorId_;
    TextField* doctor_;
    QPlainTextEdit* note_;
    SwitchButton* autoInvoice_;
    QLabel* invoiceHint_;
    // The switch as the user left it while some line was still to charge.
    bool autoInvoiceWanted_ = true;
    DraftLines* lines_;
    QPushButton* saveButton_;
};

} // namespace clinic
