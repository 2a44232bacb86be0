#pragma once
// The columns of a patient's account statement (ClinicRepo::patientStatement), defined once for
// every place that shows one: the patient's "كشف حساب" tab, a plan's statement, the printed
// paper and the statement section's cards. Text columns first, then the three amounts.

#include "ui/widgets/row_table.h"

namespace clinic {

// "تاريخ", "نوع", "مرجع", "مدين", "دائن", "رصيد".
const QList<RowColumn>& statementColumns();

} // namespace clinic
