#pragma once
// A clinic-wide section that lists one kind of document (invoices, receipts), newest first, read
// in pages so that it opens at once on a clinic of any size. A card opens its patient's file;
// the list is read again, in place, when the file closes.

#include "ui/widgets/card_list_model.h"
#include "ui/widgets/page_frame.h"

namespace clinic {

class CardListHost;
class CardListView;
class ClinicRepo;

class DocumentListScreen : public PageFrame {
    Q_OBJECT
public:
    CardListView* list() const;

public Q_SLOTS:
    // Reads the list again; the position in the list is kept when `keepPosition`.
    void refresh(bool keepPosition = false);

protected:
    // `columns`: those the card reads; the patient's id and the document's are kept besides.
    DocumentListScreen(ClinicRepo& repo, const QString& title, CardTextOf cardOf, QStringList columns, const QString& emptyText,
                       CardListModel::PageRead read, QWidget* parent);

    // The patient's file as a page over the section.
    void openPatientFile(qint64 patientId);

    ClinicRepo& repo_;

private:
    CardListHost* host_;
};

} // namespace clinic
