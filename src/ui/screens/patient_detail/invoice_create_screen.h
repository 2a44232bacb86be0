#pragma once
// "فاتورة جديدة" (and " • " with the caption when there is one): an invoice of a plan, written
// from the plan's open items, procedures added with the item dialog and lab orders added as
// lines, with a discount and a tax rate. The summary follows every change; "حفظ الفاتورة" issues
// the invoice and closes the page with true.

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/editor_page.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace clinic {

class DraftLines;
class SumLine;
class TextField;

class InvoiceCreateScreen : public EditorPage {
    Q_OBJECT
public:
    InvoiceCreateScreen(ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                        const ClinicRepo::LineItems& items, const QString& caption = QString(),
                        QWidget* parent = nullptr);

    // Pushes the editor on the navigation stack that shows `from`; `onClosed(true)` after a save.
    static bool open(QWidget* from, ClinicRepo& repo, qint64 patientId, qint64 caseId, const QString& doctorName,
                     const ClinicRepo::LineItems& items, std::function<void(bool saved)> onClosed);

private:
    void refreshSummary();
    void save();

    ClinicRepo& repo_;
    const qint64 patientId_;
    const qint64 caseId_;
    TextField* doctor_;
    TextField* discount_;
    TextField* taxRate_;
    QPlainTextEdit* note_;
    QLabel* count_;
    DraftLines* lines_;
    SumLine* subtotal_;
    SumLine* discountSum_;
    SumLine* tax_;
    SumLine* total_;
    QToolButton* saveAction_;
};

} // namespace clinic
