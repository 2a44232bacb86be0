#pragma once
// The suppliers section, "الموردون": a search over name, phone and code that runs on Enter or
// "بحث", the suppliers newest first, and the supplier dialog to add one or to edit or delete a
// listed one.

#include "core/db/sql.h"
#include "ui/widgets/page_frame.h"

namespace clinic {

class ClinicRepo;
class CardListHost;

class SuppliersScreen : public PageFrame {
    Q_OBJECT
public:
    explicit SuppliersScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    CardListHost* listTab() const { return list_; }

public Q_SLOTS:
    // Reads the list again with the search field's text.
    void reload();

private:
    void openSupplier(const Row& supplier);

    ClinicRepo& repo_;
    CardListHost* list_;
};

} // namespace clinic
