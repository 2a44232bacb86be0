#pragma once
// The receipts section, "سندات القبض": every receipt voucher of the clinic, newest first. A card
// opens its patient's file; "سند قبض جديد" chooses a patient and records a receipt with no plan
// and no invoice.

#include "ui/screens/document_list_screen.h"

namespace clinic {

class ReceiptsScreen : public DocumentListScreen {
    Q_OBJECT
public:
    explicit ReceiptsScreen(ClinicRepo& repo, QWidget* parent = nullptr);

private:
    void newReceipt();
};

} // namespace clinic
