#pragma once
// The card of a payment voucher, to a laboratory or to a supplier.

#include "ui/widgets/card_list_model.h"

namespace clinic {

// "voucher_no  •  <party>" over "dt  •  method", the amount at the end; a voucher opens nothing.
CardTextOf voucherCard(const QString& partyColumn, const QString& icon);

} // namespace clinic
