#pragma once
// The invoices section, "الفواتير": every invoice of the clinic, newest first. A card opens its
// patient's file; "فاتورة جديدة" chooses a patient and opens the file, where invoices are made.

#include "ui/screens/document_list_screen.h"

namespace clinic {

class InvoicesScreen : public DocumentListScreen {
    Q_OBJECT
public:
    explicit InvoicesScreen(ClinicRepo& repo, QWidget* parent = nullptr);

private:
    void newInvoice();
};

} // namespace clinic
