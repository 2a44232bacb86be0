#pragma once
// ClinicRepo: the one object through which every screen reads and writes the clinic's data.
// Methods are synchronous on the single connection; a write that spans several tables runs in
// one transaction together with its activity-log entry. Reads return rows as column -> value maps.
// Failures throw DbError (the database's own error) or StoreError (a refusal with a short message).
// Records that several workstations may edit (patients, plans, laboratories, suppliers, the
// clinic's data, accounts) are read with their row_version and saved over it: a save over a
// version that another workstation has saved since is refused (StoreError EditedElsewhere) and
// one of a record that is gone too (NotFound); see core/repo/record_version.h.

#include "core/db/compact_rows.h"
#include "core/db/sql.h"
#include "core/repo/fixed_words.h"
#include "core/repo/working_hours.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace clinic {

class ClinicRepo {
public:
    explicit ClinicRepo(QSqlDatabase db);
    ClinicRepo(const ClinicRepo&) = delete;
    ClinicRepo& operator=(const ClinicRepo&) = delete;

    QSqlDatabase database() const { return db_; }

    // ---- Signed-in user ------------------------------------------------------------------
    // The system user until a login succeeds: no id, "system", "System".
    std::optional<qint64> currentUserId() const { return currentUserId_; }
    QString currentUsername() const { return currentUsername_; }
    QString currentFullName() const { return currentFullName_; }
    // Role of the signed-in account at its sign-in ("" for the system user): what screens offer.
    // Administrator-only writes read the account again (requireAdmin).
    QString currentRole() const { return currentRole_; }
    bool currentUserIsAdmin() const { return currentRole_ == words::kRoleAdmin; }
    // Administrator-only writes start here (restoring a copy too): the signed-in account is read
    // again and must still be an active administrator (StoreError AdminOnly otherwise).
    void requireAdmin() const;

    // Signs in an active account; returns its row, or an empty row when the name and password
    // do not match. A key that verifies but is legacy or weaker than today's is replaced. The
    // workstation's session starts (replacing one of an earlier sign-in) and sessions no longer
    // seen are cleaned away.
    Row login(const QString& username, const QString& password);
    // Logs "logout" under the signed-in user, removes the workstation's session and goes back to
    // the system user. Nothing happens while the system user is signed in.
    void signOut();
    // Back to the system user without a log entry: the database under the session was replaced
    // by a restored copy, whose accounts hold.
    void endSessionWithoutLog();

    // ---- Workstations signed in ------------------------------------------------------------
    // The name this workstation goes by in the activity log and the list of who is signed in:
    // the machine's host name, read once per process. A test stands in for another machine.
    QString workstationHost() const { return host_; }
    void setWorkstationHost(const QString& host) { host_ = host; }
    // A signed-in workstation is one seen within this many seconds by the clinic's clock.
    static constexpr int kSessionSeenWithinSeconds = 60;
    // Whether the session needs refreshing (keepSessionAlive) to stay listed: on a server, where
    // several workstations sign in; on the file one workstation works, and its list is its own
    // sign-in.
    bool sessionNeedsHeartbeat() const;
    // Tells the clinic this workstation's sign-in is still there. Brings back a session cleaned
    // away while the server could not be reached. Nothing while the system user is signed in.
    void keepSessionAlive();
    // The id of this workstation's session; none while the system user is signed in.
    std::optional<qint64> currentSessionId() const;
    // Who is signed in now and where: id, user_id, username, full_name, host, signed_in_at and
    // last_seen_at, newest sign-in first. On a server every session seen within
    // kSessionSeenWithinSeconds; on the file this workstation's sign-in.
    Rows signedInWorkstations() const;

    // First start without an installation password: the "admin" account holds a key that never
    // verifies until a password is set here. Refused once the account has a usable key.
    bool adminNeedsPassword() const;
    void setInitialAdminPassword(const QString& password);

    // ---- Document numbers ----------------------------------------------------------------
    QString nextPatientCode() const;
    QString nextDoctorCode() const;
    QString nextCaseNo() const;
    QString nextVisitNo() const;
    QString nextInvNo() const;
    QString nextReceiptNo() const;
    QString nextLabCode() const;
    QString nextLabOrderNo() const;
    QString nextLabPaymentNo() const;
    QString nextSupplierCode() const;
    QString nextItemSku() const;
    QString nextPurchaseNo() const;
    QString nextSupplierPaymentNo() const;

    // How the code given with a new patient, laboratory or supplier is taken; a blank code takes
    // the next free one either way. `savedCode`, when given, receives the code the record was
    // saved with.
    enum class GivenCode {
        Kept,      // typed by the person: saved as given, refused (Unique) when another record has it
        Preview,   // shown by a dialog since it opened: saved while still free, otherwise the next
                   // free code, drawn inside the save (another workstation may have saved it meanwhile)
    };

    // ---- Patients and doctors ------------------------------------------------------------
    // Patients, newest first, each with doctor_name and doctor_commission_percent (null when the
    // doctor row is missing) and balance (invoices less receipts, rounded to two decimals). A
    // blank search lists all; otherwise name, phone, code or the doctor's name contains it.
    Rows listPatients(const QString& q = QString()) const;
    // One page of listPatients: the same rows in the same order, only those whose id is below
    // `beforeId` (from the newest when none), at most `limit` of them (all when negative). A
    // long list read page by page shows its first cards at once; its pages come as read from the
    // statement, without a map per row.
    CompactRows listPatientsPage(const QString& q, std::optional<qint64> beforeId, int limit) const;
    // One patient as listed; empty when there is none.
    Row getPatient(qint64 id) const;
    // Columns of patients only (an unknown key throws StoreError before anything is written).
    // doctor_id of at least 1 is required: StoreError "doctor_id is required for patient". A
    // blank code takes the next "P" code (GivenCode for a given one). Returns the new id.
    qint64 createPatient(const Row& values, GivenCode given = GivenCode::Kept, QString* savedCode = nullptr);
    // Same rules as createPatient; the id, code and created_at keys are ignored (they never change).
    // The row_version key is the version the patient was read at (written whatever the stored
    // version without one); so for updateLab and updateSupplier.
    void updatePatient(qint64 id, const Row& values);
    // The patient's plans and their items go with it. Refused by the database (DbError, foreign
    // key) while invoices, receipts, visits, lab orders or attachments refer to the patient.
    void deletePatient(qint64 id);
    // Invoices less receipts, not rounded: positive means the patient owes the clinic.
    double patientBalance(qint64 id) const;
    // Keys code, name, phone, commission_percent, notes and is_active (1 when missing); others
    // are ignored. A blank code takes the next "DR" code. Returns the new id.
    qint64 createDoctor(const Row& values);
    // Active doctors first, newest first, each with patients_count, cases_count, total_billed
    // and total_collected.
    Rows listDoctors() const;

    // The total a document or plan line stores: qty x price rounded to two decimals.
    static double lineTotal(double qty, double price);

    // ---- Treatment plans -----------------------------------------------------------------
    // Cases by status (open, in progress, completed, any other), newest first within each, with
    // patient_name, patient_code, doctor_name, commission_percent and the figures planned_total,
    // plan_items_count, total_billed, total_paid, visits_count, balance, doctor_share_paid and
    // doctor_share_billed. Only the patient's cases when one is given.
    Rows listCases(std::optional<qint64> patientId = std::nullopt) const;
    // One page of the clinic-wide listCases: the same rows in the same order, only those after
    // the case `beforeId` in that order (from the first when none), at most `limit` of them (all
    // when negative).
    CompactRows listCasesPage(std::optional<qint64> beforeId, int limit) const;
    // A case with patient_name, doctor_name and commission_percent; empty when there is none.
    Row getCase(qint64 caseId) const;
    // One item of a plan as the plan dialog edits it and saveTreatmentPlan stores it.
    struct PlanItem {
        PlanItem() = default;
        PlanItem(const QString& name, double itemQty = 1, double itemPrice = 0, const QString& itemStatus = QString())
            : procedureName(name), qty(itemQty), price(itemPrice), status(itemStatus)
        {
        }

        std::optional<qint64> procedureId;   // the saved procedure it was picked from
        QString procedureName;               // stored trimmed; an item without one is dropped
        QString toothNo;                     // tooth or area, stored trimmed
        double qty = 1;
        double price = 0;
        QString status;                      // stored trimmed; "مخطط" when blank
        QString note;                        // stored trimmed

        double lineTotal() const { return ClinicRepo::lineTotal(qty, price); }
        // An item as listTreatmentPlanItems reads it (a missing qty counts as 1, price as 0).
        static PlanItem fromRow(const Row& row);
    };
    using PlanItems = QList<PlanItem>;
    // What a working list of items comes to before it is saved: the sum of qty x price, not
    // rounded line by line.
    static double planItemsTotal(const PlanItems& items);
    // Saves a plan and its whole item list in one transaction and makes its doctor the patient's
    // treating doctor. Without a case id a new plan gets the next "CASE" number; an edit replaces
    // every item (StoreError "case not found" for an unknown case). Items with a blank
    // procedure name are dropped. An edit is saved over `seenVersion`, the case's row_version
    // when the plan and its items were read (whatever the stored version without one). Returns
    // the case id.
    qint64 saveTreatmentPlan(qint64 patientId, std::optional<qint64> caseId, qint64 doctorId, const QString& title,
                             const QString& status, const QString& notes, const PlanItems& items,
                             std::optional<qint64> seenVersion = std::nullopt);
    // The plan's items in id order with procedure_master_name and default_price of the linked
    // procedure, after the backfill below has brought them up to date.
    Rows listTreatmentPlanItems(qint64 caseId) const;
    // A plan's value ("قيمة الخطة"): the sum of its listed items' line totals, or the case row's
    // planned_total while no items are listed (not read yet, or none).
    static double planValue(const Row& plan, const Rows& items);
    // Gives every invoice and visit line of the case a plan item (see syncTreatmentPlanItemsOn);
    // writes nothing when the items are already up to date.
    void backfillTreatmentPlanItemsFromMovements(qint64 caseId) const;
    // Status rule of plan-item synchronisation; pure.
    static QString mergePlanItemStatus(const QString& current, const QString& incoming);
    // The procedures catalogue in name order.
    Rows listProcedures() const;
    // StoreError "procedure name is required" for a blank name. Returns the new id.
    qint64 createProcedure(const QString& name, double defaultPrice);

    // ---- Visits --------------------------------------------------------------------------
    // A lab order asked for on a visit or invoice line. It is placed only when labId > 0 and the
    // trimmed work type is not empty; work type and note are stored trimmed.
    struct LabOrderRequest {
        qint64 labId = 0;
        QString workType;
        double cost = 0;
        QString note;
        std::optional<qint64> visitId;   // read by createInvoice: the visit the order came from

        bool placesOrder() const { return labId > 0 && !workType.trimmed().isEmpty(); }
    };
    // One draft line of the visit and invoice editors.
    struct LineItem {
        QString procedureName;   // stored trimmed
        double qty = 1;
        double price = 0;
        std::optional<LabOrderRequest> labOrder;

        double lineTotal() const { return ClinicRepo::lineTotal(qty, price); }
    };
    using LineItems = QList<LineItem>;

    // Records a visit in one transaction: the visit and its named lines (blank names are
    // dropped), the automatic invoice when autoInvoice is on and a line is left to charge, one
    // lab order per valid request, the plan-item synchronisation and the log entry. A line that
    // carries out work its plan billed already (visitLinesBilledBefore, worked out again inside
    // the transaction) is recorded on the visit and marks its item carried out, but is charged
    // on no invoice. The visit, its invoice and its lab orders are written for `doctorId`, the
    // doctor who did the work, when given (NotFound when there is no such doctor); otherwise for
    // the plan's. Returns the visit id.
    qint64 createVisit(qint64 patientId, qint64 caseId, const QString& doctor, const QString& note,
                       const LineItems& items, bool autoInvoice, std::optional<qint64> doctorId = std::nullopt);
    // For each of a visit's lines, whether it carries out work the plan billed already: it takes
    // the lowest-id item of the same name, quantity and price that is billed and still to carry
    // out (words::planItemBilledAwaitingWork), one line per item. Lab-order lines never do.
    QList<bool> visitLinesBilledBefore(qint64 caseId, const LineItems& lines) const;
    // Visits, invoices and lab orders are read with doctor_name: the doctor the document shows,
    // its doctor's name or, when it has none, the name written on it.
    // The patient's visits (of one case when given), newest first, with case_title, doctor_name,
    // patient_name, invoice_no and invoice_total.
    Rows listVisits(qint64 patientId, std::optional<qint64> caseId = std::nullopt) const;
    // One visit as listVisits gives it; an empty row when there is none.
    Row getVisit(qint64 visitId) const;
    Rows visitItems(qint64 visitId) const;

    // ---- Invoices and receipts -----------------------------------------------------------
    // Issues an invoice for every given line (blank names included) in one transaction with its
    // lab orders, the plan-item synchronisation and the log entry. The subtotal keeps the raw
    // sum; tax on (subtotal - discount, at least 0) and the total are rounded to two decimals.
    // Returns the invoice id.
    qint64 createInvoice(qint64 patientId, qint64 caseId, const QString& doctor, const QString& note,
                         const LineItems& items, double discount, double taxRatePercent);
    struct InvoiceTotals {
        double subtotal = 0;   // the raw sum of qty x price
        double tax = 0;
        double total = 0;
    };
    // The figures createInvoice stores, for an editor's summary before saving.
    static InvoiceTotals invoiceTotals(const LineItems& items, double discount, double taxRatePercent);
    // Newest first, with patient_name, case_no, case_title, doctor_name and visit_no.
    Rows listInvoices(std::optional<qint64> patientId = std::nullopt,
                      std::optional<qint64> caseId = std::nullopt) const;
    // One page of the clinic-wide listInvoices: the same rows in the same order, only those whose
    // id is below `beforeId` (from the newest when none), at most `limit` (all when negative).
    CompactRows listInvoicesPage(std::optional<qint64> beforeId, int limit) const;
    // One invoice as listInvoices gives it (without case_no); an empty row when there is none.
    Row getInvoice(qint64 invoiceId) const;
    Rows invoiceItems(qint64 invoiceId) const;
    // Sum of the receipts against the invoice, rounded to two decimals.
    double invoicePaid(qint64 invoiceId) const;
    // What others already hold of an invoice: receipts against it, or a paper of it printed
    // (or saved as PDF). An invoice held so is never changed without the user's say.
    struct InvoiceStanding {
        QString invNo;
        double total = 0;
        double paid = 0;        // the receipts against it, rounded to two decimals
        bool printed = false;
        bool held() const { return paid > 0 || printed; }
    };
    // StoreError NotFound for an unknown invoice.
    InvoiceStanding invoiceStanding(qint64 invoiceId) const;
    // Records that a paper of the invoice was made; the first time is kept.
    void markInvoicePrinted(qint64 invoiceId);
    // What remains to pay on an invoice: total less paid, rounded to two decimals, never below 0
    // (a receipt may pay beyond the total).
    static double invoiceRemaining(double total, double paid);
    // Whether nothing is left to pay: a remainder of 0.0001 or less.
    static bool invoicePaidUp(double remaining);
    // The case's plan items that are not cancelled, as editor lines, in plan order. Brings the
    // plan up to date from its past movements first.
    LineItems treatmentPlanItemsForInvoice(qint64 caseId);
    // What a new document prepared from a plan starts with: the items it can still carry out. An
    // invoice offers the items not billed yet, a visit those not performed yet ("منفذ", or
    // "منجز" by hand), billed or not (visitLinesBilledBefore); neither offers a cancelled one.
    // Same order and lines as above.
    enum class PlanDocument { Visit, Invoice };
    LineItems treatmentPlanItemsStillOpen(qint64 caseId, PlanDocument document);
    // With an invoice, the receipt takes the invoice's case (whatever caseId says) and doctor.
    // A blank method is stored as "كاش". Returns the receipt id.
    qint64 createReceipt(qint64 patientId, double amount, const QString& method, const QString& note,
                         std::optional<qint64> caseId = std::nullopt,
                         std::optional<qint64> invoiceId = std::nullopt);
    // Newest first, with patient_name, inv_no, case_title and doctor_name.
    Rows listReceipts(std::optional<qint64> patientId = std::nullopt,
                      std::optional<qint64> caseId = std::nullopt) const;
    // One page of the clinic-wide listReceipts, as listInvoicesPage.
    CompactRows listReceiptsPage(std::optional<qint64> beforeId, int limit) const;
    // The invoice's receipts, newest first, with patient_name and case_title.
    Rows listInvoiceReceipts(qint64 invoiceId) const;
    // One receipt as listReceipts gives it, with patient_code too; an empty row when none.
    Row getReceipt(qint64 receiptId) const;

    // ---- Patient statement ---------------------------------------------------------------
    // Every invoice (debit) and receipt (credit) of the patient, of one case when given (receipts
    // by their own case), by time stamp; at equal times invoices come first, each kind in id
    // order. Rows: dt, type, ref, debit, credit and the running balance rounded at each step.
    Rows patientStatement(qint64 patientId, std::optional<qint64> caseId = std::nullopt) const;
    struct StatementSummary {
        double debit = 0;     // the sum of debits, rounded to two decimals
        double credit = 0;    // the sum of credits, rounded to two decimals
        double balance = 0;   // the last row's running balance (debit less credit without one)
    };
    // The totals every statement shows under or above its rows; all 0 for an empty statement.
    static StatementSummary statementSummary(const Rows& statement);

    // ---- Attachments ---------------------------------------------------------------------
    // "attachments" beside the database file, where the clinic keeps its copies of attached files.
    QString attachmentsFolder() const;
    // Attaches a file of the user's: copies it into the attachments folder (see
    // AttachmentStore::storeCopy) and records the copy under its original file name. When the
    // record fails, the copy goes too, so no file is left that no record names. Throws ClinicError
    // for a copy that cannot be made (nothing is recorded then). Returns the new id.
    qint64 attachFile(qint64 patientId, qint64 caseId, const QString& sourcePath);
    // Records a file already copied into the attachments folder (by its place relative to the
    // data folder; a file elsewhere by its full path). Returns the new id.
    qint64 addAttachment(qint64 patientId, qint64 caseId, const QString& fileName, const QString& storedPath);
    // The patient's attachments, newest first, with case_title and the case doctor's doctor_name;
    // stored_path is the file's full path.
    Rows listAttachments(qint64 patientId) const;
    // Removes the record, then its copy when that lies in the attachments folder: a file named
    // elsewhere is not the clinic's and stays, and a copy already gone or that cannot be removed
    // changes nothing.
    void deleteAttachment(qint64 attachmentId);

    // ---- Laboratories --------------------------------------------------------------------
    // Newest first, each with total_cost (orders not cancelled), total_paid and the lab's balance
    // (what the clinic still owes: total_cost less total_paid, rounded to two decimals). A blank search
    // lists all; otherwise name, phone or code contains the trimmed text.
    Rows listLabs(const QString& q = QString()) const;
    // Columns of labs only (StoreError otherwise); a blank code takes the next "LAB" code
    // (GivenCode for a given one).
    qint64 createLab(const Row& values, GivenCode given = GivenCode::Kept, QString* savedCode = nullptr);
    // The stored laboratory; empty when there is none.
    Row getLab(qint64 labId) const;
    // The id, code and created_at of a laboratory never change; those keys are ignored.
    void updateLab(qint64 labId, const Row& values);
    // Refused by the database (DbError, foreign key) while orders or payments refer to it.
    void deleteLab(qint64 labId);
    // Newest first, with patient_name, lab_name, invoice_no, visit_no, case_title, doctor_name.
    Rows listLabOrders(std::optional<qint64> patientId = std::nullopt,
                       std::optional<qint64> caseId = std::nullopt) const;
    // One page of the clinic-wide listLabOrders, as listInvoicesPage.
    CompactRows listLabOrdersPage(std::optional<qint64> beforeId, int limit) const;
    // An order placed by hand: status "مرسل", no invoice. With a case, the case's doctor stands
    // in for the typed doctor. Returns the order id.
    qint64 createLabOrder(qint64 patientId, qint64 labId, const QString& workType, double cost,
                          bool billToPatient, const QString& doctor, const QString& note,
                          std::optional<qint64> caseId = std::nullopt);
    // Where an order placed from a recorded visit is billed when the visit has an invoice.
    enum class LabCharge {
        Unchosen,         // on the visit's invoice, unless that invoice is held (refused then)
        OnVisitInvoice,   // a line more on the visit's invoice, even a held one
        OnNewInvoice,     // an invoice of its own; the visit keeps its invoice
    };
    // An order placed from a recorded visit and billed as `charge` says (on an invoice made now,
    // which becomes the visit's, when the visit has none), in one transaction. Its plan line
    // lands on the plan item whose work it is, when there is one. Throws StoreError "visit not
    // found", and StoreError InvoiceHeld when the visit's invoice is paid in part or printed
    // (invoiceStanding) and no charge was chosen.
    qint64 createLabOrderForVisit(qint64 visitId, qint64 labId, const QString& workType, double cost,
                                  const QString& note, LabCharge charge = LabCharge::Unchosen);
    // Any of "مرسل", "مستلم", "ملغى"; "مستلم" stamps received_dt and updates the plan item.
    void setLabOrderStatus(qint64 orderId, const QString& status);
    // Receives an order that is neither received nor cancelled, keeping an earlier received_dt.
    void markLabOrderReceived(qint64 orderId);
    // Newest first, with lab_name, invoice_no and visit_no.
    Rows listLabOrdersForVisit(qint64 visitId) const;
    // Newest first, with lab_name, case_title and visit_no.
    Rows listLabOrdersForInvoice(qint64 invoiceId) const;
    // A blank method is stored as "كاش". Returns the voucher id.
    qint64 createLabPayment(qint64 labId, double amount, const QString& method, const QString& note);
    // Every voucher, newest first, with lab_name.
    Rows listLabPaymentsDetailed() const;

    // ---- Inventory -----------------------------------------------------------------------
    // Items, newest first, each with its on-hand quantity under "qty" (the sum of all its moves
    // in every warehouse, 0.0 without moves). A blank search lists all; otherwise the name or
    // the code contains the trimmed text.
    Rows listItems(const QString& q = QString()) const;
    // Columns sku, name, unit, min_qty, notes and optionally last_purchase_cost; a blank sku
    // takes the next "ITM" code, a blank unit is stored as "قطعة". Returns the new id.
    qint64 createItem(const Row& values);
    Rows listWarehouses() const;
    // Signed quantity: positive brings stock in, negative takes it out; never checked against
    // what is on hand. Returns the new move's id.
    qint64 createStockMove(qint64 itemId, qint64 warehouseId, double qty, const QString& refType,
                           const QString& refNo, const QString& note);
    // The latest moves, newest first, with wh_name, item_name, unit and user_name.
    Rows listStockMoves(int limit = 200) const;
    // Items with a minimum above 0 whose on-hand quantity is at or below it.
    int lowStockCount() const;

    // ---- Suppliers and purchases ---------------------------------------------------------
    // Newest first; a blank search lists all, otherwise name, phone or code contains it.
    Rows listSuppliers(const QString& q = QString()) const;
    // A blank code takes the next "SUP" code (GivenCode for a given one). Returns the new id.
    qint64 createSupplier(const Row& values, GivenCode given = GivenCode::Kept, QString* savedCode = nullptr);
    // The stored supplier; empty when there is none.
    Row getSupplier(qint64 id) const;
    // The id, code and created_at of a supplier never change; those keys are ignored.
    void updateSupplier(qint64 id, const Row& values);
    // Refused by the database (DbError, foreign key) while purchases or payments refer to it.
    void deleteSupplier(qint64 id);
    // Posts a whole purchase in one transaction: header, lines, stock moves into the warehouse,
    // each item's last purchase cost and, when paid > 0, a payment voucher. Line requests carry
    // item_id, qty, unit_cost and note; lines without an item or with qty <= 0 are dropped, and
    // when none is left the call throws StoreError "No purchase lines". Returns the purchase id.
    qint64 createPurchaseInvoice(const Rows& lines, const QString& note, const QString& method,
                                 qint64 supplierId, qint64 warehouseId, double paid);
    // Newest first, with supplier_name, warehouse_name and due (total less its vouchers).
    Rows listPurchaseInvoices() const;
    // Newest first, with supplier_name and purchase_no (null for a voucher of no purchase).
    Rows listSupplierPayments() const;

    // ---- Users and activity log ----------------------------------------------------------
    // Administrators only (StoreError otherwise). The user name and the password are required;
    // a blank full name becomes the user name, a blank role "user". Returns the new id.
    qint64 createUser(const QString& username, const QString& password,
                      const QString& fullName = QString(), const QString& role = QString());
    // Accounts, newest first, without their password keys.
    Rows listUsers() const;
    // One account as listUsers gives it; empty when there is none.
    Row getUser(qint64 userId) const;
    // New passwords (here, in createUser and for the first administrator) have at least
    // kMinPasswordLength characters after trimming: StoreError "password is too short".
    // The signed-in user's own password: StoreError "current password is wrong" when the current
    // one does not verify, "not signed in" for the system user.
    void changePassword(const QString& currentPassword, const QString& newPassword);
    // Administrators only. A new temporary password for an account (StoreError "user not found"),
    // saved over `seenVersion`, the account's row_version when it was read.
    void resetUserPassword(qint64 userId, const QString& temporaryPassword,
                           std::optional<qint64> seenVersion = std::nullopt);
    // Administrators only. A deactivated account cannot sign in; the last active administrator
    // cannot be deactivated (StoreError "the last active administrator cannot be deactivated").
    // Saved over `seenVersion` as above; an account already in that state is left as it is.
    void setUserActive(qint64 userId, bool active, std::optional<qint64> seenVersion = std::nullopt);
    // The latest 300 log entries, newest first.
    Rows activityLog() const;

    // ---- Appointments ----------------------------------------------------------------------
    // Every signed-in user may book, move, change and cancel any appointment; each write is one
    // transaction with its log entry (entity "appointments"). Times are the clinic's local time,
    // to the minute. An appointment holds its doctor's time from start to start + duration unless
    // its status does not (words::appointmentHoldsTime); two that hold time never overlap for one
    // doctor (AppointmentClash). Touching ends (one ends at 10:15, the next starts at 10:15) do
    // not overlap.
    struct AppointmentRequest {
        qint64 patientId = 0;
        qint64 doctorId = 0;
        QDateTime start;              // seconds are dropped
        int durationMinutes = WorkingHours::kDefaultSlotMinutes;
        std::optional<qint64> caseId; // the plan it serves
        QString reason;               // stored trimmed
        QString note;                 // stored trimmed
    };
    // Books an appointment "محجوز". StoreError Required for no patient, no doctor, an invalid
    // start or a duration below 1 minute; AppointmentClash when the doctor's time is held.
    // Working hours are not checked here (bookingOutsideHours tells the screen to ask first).
    // Returns the new id.
    qint64 bookAppointment(const AppointmentRequest& request);
    // Changes what a booking dialog edits (doctor, start, duration, plan, reason, note; the
    // patient stays), over `seenVersion`, the appointment's row_version when it was read.
    // Checked against the doctor's other appointments, never against itself.
    void updateAppointment(qint64 id, const AppointmentRequest& request, std::optional<qint64> seenVersion = std::nullopt);
    // A drag in the book: a new start, duration and doctor, checked as updateAppointment.
    void moveAppointment(qint64 id, const QDateTime& start, int durationMinutes, qint64 doctorId,
                         std::optional<qint64> seenVersion = std::nullopt);
    // One of words::appointmentStatuses(); another word is StoreError Required. A status that
    // holds time again (a cancelled appointment booked back) is checked for overlap first.
    void setAppointmentStatus(qint64 id, const QString& status, std::optional<qint64> seenVersion = std::nullopt);
    void cancelAppointment(qint64 id, std::optional<qint64> seenVersion = std::nullopt);
    // Whether a booking of `minutes` from `start` falls outside the clinic's working hours.
    bool bookingOutsideHours(const QDateTime& start, int minutes) const;

    // Appointments are read with: id, patient_id, doctor_id, case_id, starts_at and ends_at
    // ("yyyy-MM-dd HH:mm:ss"), duration_min, reason, status, note, row_version, patient_name,
    // patient_code, patient_phone, doctor_name and case_title.
    // One appointment; empty when there is none.
    Row getAppointment(qint64 id) const;
    // Those starting on the days [from, to] (both included), by start then doctor; cancelled
    // ones included. Only the doctor's when one is given.
    Rows listAppointments(const QDate& from, const QDate& to, std::optional<qint64> doctorId = std::nullopt) const;
    // The patient's appointments, latest start first.
    Rows listPatientAppointments(qint64 patientId) const;
    // The patient's first appointment from now on that holds time; empty when there is none.
    Row nextAppointment(qint64 patientId) const;
    // A day in figures, for the dashboard and the assistant.
    struct AppointmentDay {
        // The day's appointments that stand: the sum of byStatus over every status word but
        // cancelled, so that the figures shown beside it add up to it.
        int total = 0;
        QMap<QString, int> byStatus;      // status word -> count (cancelled included)
        Rows next;                        // still booked, from now on that day, soonest first
    };
    AppointmentDay appointmentDay(const QDate& day, int upcoming = 3) const;

    // ---- Recalls ("المتابعة") -----------------------------------------------------------------
    static constexpr int kDefaultRecallMonths = 6;
    // The clinic's profile takes 1 to this many months (StoreError Required otherwise).
    static constexpr int kLongestRecallMonths = 60;
    // Patients to call back, none of whom has an appointment from now on that holds time:
    // those with an open plan (status "مفتوحة" or "قيد التنفيذ") that still has items to carry out
    // (neither done, carried out nor cancelled), and those whose last visit is more than
    // `monthsSinceVisit` months ago. Each once: patient_id, patient_code, patient_name,
    // patient_phone, doctor_name, last_visit_dt (null without visits), open_items (items still to
    // carry out on open plans) and recall_reason ("خطة علاج غير مكتملة", "آخر زيارة منذ أكثر من
    // N أشهر", or both joined by " · "); longest-waiting first (oldest last visit, then no visit).
    Rows listRecalls(int monthsSinceVisit) const;

    // ---- Clinic profile -------------------------------------------------------------------
    // What the clinic prints at the head and foot of its documents. Every text may be empty.
    struct ClinicProfile {
        QString name;
        QString address;
        QString phone;
        QString taxNo;
        QString currencyName;    // for amounts in words, e.g. "ريال"
        QString hundredthName;   // e.g. "هللة"
        QString footer;          // one line at the foot of every page
        // When the appointment book expects patients; a booking outside asks to be confirmed.
        WorkingHours workingHours = WorkingHours::defaults();
        // The recall list names a patient whose last visit is older than this many months.
        int recallMonths = kDefaultRecallMonths;
        // The version read (0 before the first save); a profile not read from the store has
        // none and is saved whatever the stored version.
        std::optional<qint64> rowVersion;
    };
    // The stored profile; all texts empty until an administrator saves one.
    ClinicProfile clinicProfile() const;
    // Administrators only (StoreError otherwise). Texts are stored trimmed, over the profile's
    // rowVersion; logged as an update.
    void saveClinicProfile(const ClinicProfile& profile);

    // ---- Exported lists -------------------------------------------------------------------
    // The clinic-wide lists that export to a spreadsheet, each read whole, newest first (the
    // recall list in its own order).
    enum class ExportList {
        Patients,          // with balances
        Invoices,          // with paid and remaining
        Receipts,
        LabOrders,
        LabPayments,
        Items,             // with stock on hand
        StockMoves,
        Purchases,         // with paid and due
        SupplierPayments,
        ActivityLog,
        Recalls,           // listRecalls over the profile's recallMonths, in its order
    };
    struct ExportColumn {
        enum class Kind { Text, Money, Number };
        QString title;   // Arabic column title
        Kind kind = Kind::Text;
    };
    // The list's columns, in the order of the values readExportList hands on.
    static QList<ExportColumn> exportColumns(ExportList list);
    // How many rows the list holds (for a progress indicator).
    qint64 exportRowCount(ExportList list) const;
    // Reads the list with one statement and hands its rows on `batchSize` at a time, so a long
    // list never sits in memory whole. Stops when onBatch returns false; returns whether the
    // whole list was read.
    bool readExportList(ExportList list, int batchSize,
                        const std::function<bool(const QList<QVariantList>&)>& onBatch) const;

    // ---- Dashboard -----------------------------------------------------------------------
    // The day's figures: patients, inv_today, rcp_today, ar_total, lab_pending, lab_ap_total,
    // low_stock. Sums are doubles and counts integers; a null from the database reads as 0.
    Row dashboardKpis() const;
    // Figures behind the insight engine's alerts, one statement each, so that the dashboard
    // never loads whole lists to count them.
    // Lab orders still awaited from their laboratory: sent, neither received nor cancelled (a
    // status other than "مستلم" and "ملغى"; a missing status is not counted). The dashboard's
    // lab_pending is this same count.
    qint64 unreceivedLabOrderCount() const;
    // The patient who owes the most: id, name and balance (invoices less receipts, rounded to
    // two decimals); an empty row when no patient owes anything.
    Row topPatientBalance() const;
    // What the assistant says about patients, in one statement: "patients" (all of them),
    // "owing" (patients whose balance, rounded to two decimals, is above 0) and "newest_name"
    // (the name of the patient with the highest id; null without patients).
    Row patientsOverview() const;
    // What the assistant says about laboratories, over the listed lab orders (patient and
    // laboratory present): "orders", "unreceived" (orders that can still be received: neither
    // received nor cancelled, see words::labOrderCanBeReceived) and the newest such order's
    // "order_no" and "work_type" (absent when there is none).
    Row labOrdersOverview() const;

    // ---- Dashboard charts ------------------------------------------------------------------
    // Each figure is one statement grouped by month or day over the index on the documents'
    // dt; every month or day of the span comes back, 0 when nothing was written in it. Spans end
    // with today by the clinic's clock. Amounts are rounded to two decimals.
    struct MonthMoney {
        QDate month;              // the month's first day
        double invoiced = 0;      // invoices dated in the month
        double collected = 0;     // receipts dated in the month
        double outstanding = 0;   // patients' balance at the month's end: invoices less receipts
                                  // dated before the next month (undated ones count as old)
    };
    // The `months` months ending with the current one, oldest first.
    QList<MonthMoney> monthlyMoney(int months) const;
    struct DayCollections {
        QDate day;
        double collected = 0;     // receipts dated that day
    };
    // The `days` days ending with today, oldest first.
    QList<DayCollections> dailyCollections(int days) const;
    struct ProcedureFigures {
        QString name;             // the line's procedure name, trimmed
        double performed = 0;     // quantities carried out
        double revenue = 0;       // the lines' totals
    };
    // The procedures carried out most in the `months` months ending with the current one (the
    // span of monthlyMoney), from the visits' lines; the most performed first (then the higher
    // revenue, then the name), at most `limit` of them.
    QList<ProcedureFigures> topProcedures(int months, int limit = 10) const;

private:
    // Today by the clinic's clock: on a server, the same day for every workstation.
    QDate clinicToday() const;
    // One activity-log entry; inside a transaction when the caller has one open.
    void log(const QString& action, const QString& entity, const QVariant& entityId,
             const QString& details = QString()) const;
    // Next number "PREFIX-000123": continues from the highest numeric counter stored with the
    // prefix (so P-10000 follows P-9999), zero-filled to the width.
    QString nextCode(const QString& prefix, const QString& table, int width,
                     const QString& column = QStringLiteral("code")) const;

    // The signed-in user's id for created_by / updated_by (null before any login).
    QVariant userIdValue() const;

    // ---- Treatment-plan synchronisation (owned by the treatment plans area) --------------
    friend class TestPlans;  // drives the synchronisation helpers directly
    // Brings a plan's items up to date with executed or billed lines (entries carry
    // procedure_name, qty, price, the origin note under "__plan_note" and, to land on one item
    // whatever its name, its id under "__plan_item_id"). Runs on the
    // connection, so inside the caller's transaction when there is one. Writes no log entry.
    void syncTreatmentPlanItemsOn(const Rows& entries, const QVariant& caseId, const QString& statusWord) const;
    // visitLinesBilledBefore with the plan item each line carries out.
    QList<std::optional<qint64>> billedPlanWorkOf(qint64 caseId, const LineItems& lines) const;
    // One page of plans in listCases order after the case `beforeId`, without the shares worked
    // out from their sums.
    CompactRows casesPage(std::optional<qint64> beforeId, int limit) const;
    // The case's doctor when the case exists, otherwise the given doctor id (or none) and the
    // trimmed doctor text. Result keys: "doctor_id" (integer or null) and "doctor" (text).
    Row resolveCaseDoctor(const QVariant& caseId, const QVariant& doctorId, const QString& doctor = QString()) const;

    // ---- Documents written by the visits, billing and labs areas ---------------------------
    // Patient, case, doctor and one time stamp: what every row of one visit, invoice or lab-order
    // operation shares. The doctor is the one given by id (NotFound when there is no such doctor),
    // otherwise the case's (resolveCaseDoctor).
    struct DocumentParty {
        qint64 patientId = 0;
        QVariant caseId;     // null without a case
        QVariant doctorId;   // null without a doctor
        QString doctor;      // the doctor's name as text
        QString dt;
    };
    DocumentParty documentParty(qint64 patientId, const QVariant& caseId, const QString& doctor,
                                std::optional<qint64> doctorId = std::nullopt) const;
    qint64 insertInvoice(const DocumentParty& party, const QString& invNo, double subtotal, double discount,
                         double tax, double total, const QString& note) const;
    // One line of visit_items or invoice_items.
    void insertDocumentLine(const QString& table, const QString& parentColumn, qint64 parentId,
                            const LineItem& line, double lineTotal) const;
    // A lab order in status "مرسل", sent at the party's time stamp.
    qint64 insertLabOrder(const DocumentParty& party, const QString& orderNo, const LabOrderRequest& request,
                          const QVariant& visitId, const QVariant& invoiceId, bool billToPatient = true) const;
    // A received order of a case marks its plan item "مستلم من المعمل".
    void syncReceivedLabOrder(const Row& order) const;
    // The plan line a received order lands on: "طلب معمل: <work>", or the editors' line
    // "طلب معمل: <work> - <laboratory>" when the order's plan holds that one.
    QString receivedLabWorkName(const Row& order) const;

    // This workstation's row of workstation_sessions while someone is signed in.
    struct WorkstationSession {
        qint64 id = 0;
        QString signedInAt;
    };
    // Writes the session of the signed-in user, signed in at `signedInAt` and seen `now`.
    WorkstationSession insertSession(const QString& signedInAt, const QString& now) const;
    // The oldest last_seen_at of a session still signed in, by the clinic's clock `now`.
    static QString sessionSeenSince(const QString& now);

    // Checks a new password's length and returns its key (hashed before any write lock).
    static QString newPasswordKey(const QString& password);

    // Writes of "a map of columns": only columns of the table are accepted, every value bound.
    // An unknown key throws StoreError before anything is written.
    void requireKnownColumns(const QString& table, const Row& values) const;
    qint64 insertRow(const QString& table, const Row& values) const;
    // Saved over the version under the row_version key, when there is one (updateRecord).
    void updateRow(const QString& table, qint64 id, Row values) const;

    // ---- Coded records (patients, laboratories, suppliers): one row and its log entry, in one
    // transaction. How the log names the record on creation.
    enum class LoggedAs { Name, CodeAndName };
    // Inserts the record with the caller's code (trimmed, taken as `given` says) or else the next
    // one, drawn inside the transaction, and its creation time and author.
    qint64 createCodedRecord(const QString& table, Row values, QString (ClinicRepo::*nextCode)() const,
                             LoggedAs loggedAs, GivenCode given, QString* savedCode);
    // A record keeps its id, code and creation time whatever the caller passes.
    void updateCodedRecord(const QString& table, qint64 id, Row values);
    void deleteRecord(const QString& table, qint64 id);

    QSqlDatabase db_;
    Sql sql_;
    std::optional<qint64> currentUserId_;
    QString currentUsername_ = QStringLiteral("system");
    QString currentFullName_ = QStringLiteral("System");
    QString currentRole_;
    QString host_;
    std::optional<WorkstationSession> session_;
};

} // namespace clinic
