#pragma once
// The working list of an editor's draft lines: copies of the lines it was opened with, the lines
// the item and lab-order dialogs add, each shown with a button that removes it.

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/document_lines.h"

#include <functional>

namespace clinic {

class DraftLines : public DocumentLineList {
    Q_OBJECT
public:
    // How one draft line shows; its button removes the line.
    using LineOf = std::function<DocumentLine(const ClinicRepo::LineItem& item)>;

    DraftLines(const ClinicRepo::LineItems& start, LineOf lineOf, QWidget* parent = nullptr);

    const ClinicRepo::LineItems& items() const { return items_; }
    void append(const ClinicRepo::LineItem& item);

    // "الكمية: 2.00  •  السعر: 150.00" with the numbers written by `number`.
    static QString qtyAndPrice(const ClinicRepo::LineItem& item, const std::function<QString(double)>& number);

Q_SIGNALS:
    void itemsChanged();

private:
    void redraw();

    ClinicRepo::LineItems items_;
    LineOf lineOf_;
};

} // namespace clinic
