#pragma once
// "سندات الصرف": every payment voucher to a laboratory, newest first.

#include "ui/widgets/card_list_host.h"

namespace clinic {

class ClinicRepo;

class LabPaymentsTab : public CardListHost {
    Q_OBJECT
public:
    LabPaymentsTab(ClinicRepo& repo, QWidget* parent);
};

} // namespace clinic
