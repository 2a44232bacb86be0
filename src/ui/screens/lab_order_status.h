#pragma once
// Changing a lab order's status from a list: the status sheet with "مرسل", "مستلم" and "ملغى".

#include "core/db/sql.h"

class QWidget;

namespace clinic {

class ClinicRepo;

// Opens the sheet headed `heading` for `order` (a lab-order row with id and status). A word that
// differs from the order's status is stored; a failure shows its reason and changes nothing.
// True when the status changed, so the caller reads its lists again.
bool changeLabOrderStatus(QWidget* from, ClinicRepo& repo, const Row& order, const QString& heading);

} // namespace clinic
