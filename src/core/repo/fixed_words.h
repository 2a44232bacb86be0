#pragma once
// The fixed words the clinic stores in status, method, kind, unit, gender and role columns.
// The store writes and compares exactly these texts, and screens offer them by name, so a word
// is spelled once here and nowhere else.

#include <QString>
#include <QStringList>

namespace clinic::words {

// Treatment plan (case) status, in the order the plan dialog offers them.
inline const QString kCaseOpen = QStringLiteral("مفتوحة");
inline const QString kCaseInProgress = QStringLiteral("قيد التنفيذ");
inline const QString kCaseCompleted = QStringLiteral("مكتملة");
inline const QString kCaseSuspended = QStringLiteral("موقوفة");
inline QStringList caseStatuses() { return {kCaseOpen, kCaseInProgress, kCaseCompleted, kCaseSuspended}; }

// Plan item status chosen by the user, in the order the item dialog offers them. Items also
// carry the words the plan synchronisation writes (see repo_plans.cpp).
inline const QString kItemPlanned = QStringLiteral("مخطط");
inline const QString kItemInProgress = QStringLiteral("قيد التنفيذ");
inline const QString kItemDone = QStringLiteral("منجز");
inline const QString kCancelled = QStringLiteral("ملغى");   // a cancelled plan item or lab order
inline QStringList itemStatuses() { return {kItemPlanned, kItemInProgress, kItemDone, kCancelled}; }
// The word of every status the plan synchronisation writes for work done ("منفذ", "منفذ ومفوتر",
// "منفذ / مفوتر").
inline const QString kItemCarriedOut = QStringLiteral("منفذ");
// Whether a plan item's work is still to carry out: neither done by hand, carried out (a status
// that holds kItemCarriedOut) nor cancelled. The store's statements bind the same words
// (billing::stillToCarryOut).
inline bool planItemStillToCarryOut(const QString& status)
{
    const QString word = status.trimmed();
    return word != kCancelled && word != kItemDone && !word.contains(kItemCarriedOut);
}

// The word the plan synchronisation merges into the status of an item an invoice bills
// ("مفوتر", "منفذ ومفوتر", "مرسل للمعمل ومفوتر", "منفذ / مفوتر").
inline const QString kItemBilled = QStringLiteral("مفوتر");
// Whether a plan item was billed ("مفوتر", "مرسل للمعمل ومفوتر") while its work is still to carry
// out: a visit that carries it out records the work without charging it again.
inline bool planItemBilledAwaitingWork(const QString& status)
{
    return planItemStillToCarryOut(status) && status.contains(kItemBilled);
}

// The group a plan item's status word falls in, for pictures of the plan (one colour each),
// in the order a legend lists them.
enum class PlanItemGroup { Planned, InProgress, Performed, Billed, Cancelled };
inline QList<PlanItemGroup> planItemGroups()
{
    return {PlanItemGroup::Planned, PlanItemGroup::InProgress, PlanItemGroup::Performed, PlanItemGroup::Billed,
            PlanItemGroup::Cancelled};
}
// Cancelled is the word itself; a status that holds the billed word is billed (whether or not
// the work was carried out too); one that holds the carried-out word, or "منجز" set by hand, is
// performed; "قيد التنفيذ" is in progress. Anything else, blank or a word the clinic typed
// itself, is planned: like planItemStillToCarryOut, an unknown word counts as work still to do.
inline PlanItemGroup planItemGroup(const QString& status)
{
    const QString word = status.trimmed();
    if (word == kCancelled)
        return PlanItemGroup::Cancelled;
    if (word.contains(kItemBilled))
        return PlanItemGroup::Billed;
    if (word == kItemDone || word.contains(kItemCarriedOut))
        return PlanItemGroup::Performed;
    if (word == kItemInProgress)
        return PlanItemGroup::InProgress;
    return PlanItemGroup::Planned;
}
// The group's name in a legend.
inline QString planItemGroupName(PlanItemGroup group)
{
    switch (group) {
    case PlanItemGroup::Planned: return kItemPlanned;
    case PlanItemGroup::InProgress: return kItemInProgress;
    case PlanItemGroup::Performed: return kItemCarriedOut;
    case PlanItemGroup::Billed: return kItemBilled;
    case PlanItemGroup::Cancelled: return kCancelled;
    }
    return kItemPlanned;
}

// Lab order status, in the order the status sheet offers them.
inline const QString kOrderSent = QStringLiteral("مرسل");
inline const QString kOrderReceived = QStringLiteral("مستلم");
inline QStringList orderStatuses() { return {kOrderSent, kOrderReceived, kCancelled}; }
// Whether an order with this status is still awaited from its laboratory and can be received:
// neither received nor cancelled (an order without a status can). The store's statements bind
// the same two words (billing::awaitingReceipt).
inline bool labOrderCanBeReceived(const QString& status) { return status != kOrderReceived && status != kCancelled; }

// Payment methods. Receipts and lab payments offer cash, bank and card; a purchase's payment
// offers cash, bank and wallet.
inline const QString kCash = QStringLiteral("كاش");
inline const QString kBank = QStringLiteral("بنك");
inline const QString kCard = QStringLiteral("بطاقة");
inline const QString kWallet = QStringLiteral("محفظة");
inline QStringList paymentMethods() { return {kCash, kBank, kCard}; }
inline QStringList purchasePaymentMethods() { return {kCash, kBank, kWallet}; }

// The unit of count an item takes when none is given.
inline const QString kUnitPiece = QStringLiteral("قطعة");

// What a purchase writes on the stock moves it brings in.
inline const QString kPurchaseRefType = QStringLiteral("فاتورة شراء");
inline const QString kPurchaseMoveNote = QStringLiteral("شراء من مورد");

// Account roles, in the order the user dialog offers them. Only "admin" grants anything more.
inline const QString kRoleAdmin = QStringLiteral("admin");
inline const QString kRoleUser = QStringLiteral("user");
inline const QString kRoleDoctor = QStringLiteral("doctor");
inline const QString kRoleAccountant = QStringLiteral("accountant");
inline QStringList roles() { return {kRoleAdmin, kRoleUser, kRoleDoctor, kRoleAccountant}; }

// Appointment status, in the order a block's menu offers them; a new booking is "محجوز".
// A cancelled appointment carries kCancelled.
inline const QString kAppointmentBooked = QStringLiteral("محجوز");
inline const QString kAppointmentArrived = QStringLiteral("حضر");
inline const QString kAppointmentDone = QStringLiteral("تم");
inline const QString kAppointmentMissed = QStringLiteral("لم يحضر");
inline QStringList appointmentStatuses()
{
    return {kAppointmentBooked, kAppointmentArrived, kAppointmentDone, kAppointmentMissed, kCancelled};
}
// Whether an appointment with this status holds its doctor's time: every status but cancelled
// and "did not come" (their time may be booked again).
inline bool appointmentHoldsTime(const QString& status) { return status != kCancelled && status != kAppointmentMissed; }

} // namespace clinic::words
