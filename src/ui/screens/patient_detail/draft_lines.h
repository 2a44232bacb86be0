#pragma once
// The working list of an editor's draft lines: copies of the lines it was opened with, the lines
// the item and lab-order dialogs add, each shown with a button that removes it.

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/document_lines.h"

#include <functional>

class QAbstractButton;

namespace clinic {

class DraftLines : public DocumentLineList {
    Q_OBJECT
public:
    // How one draft line shows; its button removes the line.
    using LineOf = std::function<DocumentLine(const ClinicRepo::LineItem& item)>;

    DraftLines(const ClinicRepo::LineItems& start, LineOf lineOf, QWidget* parent = nullptr);

    const ClinicRepo::LineItems& items() const { return items_; }
    void append(const ClinicRepo::LineItem& item);
    // `addItem` opens the item dialog and `addLabOrder` the lab-order item dialog; a line either
    // makes is appended.
    void offerDialogs(ClinicRepo& repo, QAbstractButton* addItem, QAbstractButton* addLabOrder);

    // Shows `mark` after the subtitle of each line whose flag is set (lines past the flags are
    // unmarked), until the next call.
    void setMarks(const QList<bool>& marked, const QString& mark);

Q_SIGNALS:
    void itemsChanged();

private:
    void redraw();
    void draw();

    ClinicRepo::LineItems items_;
    LineOf lineOf_;
    QList<bool> marked_;
    QString mark_;
};

} // namespace clinic
