/*
 * Adds, edits or deletes one supplier in a modal form. The row held in supplier_ steers it all:
 * with a positive id the dialog fills its fields from that row and offers deletion, otherwise it
 * starts empty and fetches a preview code after the first paint. Saving and deleting both run
 * through saveAndAccept with their own wording for an expected refusal. After an edit-mode reread,
 * supplier_ and the fields change together, so a later save works from the row on display.
 */
#include "ui/screens/supplier_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/code_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// An empty row, as create() passes, has no positive id and so means a new supplier.
bool editing(const Row& supplier)
{
    return integer(supplier, QStringLiteral("id")) > 0;
}

} // namespace

SupplierDialog::SupplierDialog(ClinicRepo& repo, const Row& supplier, QWidget* parent)
    : DialogScaffold(editing(supplier) ? QStringLiteral("تعديل مورد") : QStringLiteral("مورد جديد"), 520, parent),
      repo_(repo), supplier_(supplier)
{
    setObjectName(QStringLiteral("supplierDialog"));
    code_ = new CodeField(QStringLiteral("الكود"), QStringLiteral("codeField"), this);
    name_ = new TextField(QStringLiteral("الاسم"), QStringLiteral("nameField"), this);
    phone_ = new TextField(QStringLiteral("الهاتف"), QStringLiteral("phoneField"), this);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    iban_ = new TextField(QStringLiteral("رقم الحساب الدولي (IBAN)"), QStringLiteral("ibanField"), this);
    iban_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    notes_ = noteEdit(3, QStringLiteral("notesField"), this);
    contentLayout()->addWidget(code_);
    contentLayout()->addWidget(name_);
    contentLayout()->addWidget(phone_);
    contentLayout()->addWidget(iban_);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));

    // Without a stored supplier there is nothing to delete, so delete_ stays null in add mode;
    // code that touches it has to check the mode first.
    if (editing(supplier_)) {
        delete_ = addButton(QStringLiteral("حذف"), ActionKind::Danger, QStringLiteral("deleteButton"));
        delete_->setIcon(AppTheme::icon(QStringLiteral("delete_outline"), Qt::white));
        connect(delete_, &QPushButton::clicked, this, &SupplierDialog::remove);
    }
    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &SupplierDialog::save);

    // In edit mode the fields start from the row the caller passed, without a read from the store.
    // The reader handed to the base class is what fetches the stored row later.
    if (editing(supplier_)) {
        fill();
        setCurrentDataReader([this] { return readCurrent(); });
    } else {
        // The dialog paints first; the next code is read right after.
        code_->setLoading(true);
        runAfterNextPaint(this, [this] { loadCode(); });
    }
    name_->setFocus();
}

// Overwrites all five fields, so text typed but not saved is lost when readCurrent calls this.
void SupplierDialog::fill()
{
    code_->edit()->setText(text(supplier_, QStringLiteral("code")));
    name_->setText(text(supplier_, QStringLiteral("name")));
    phone_->setText(text(supplier_, QStringLiteral("phone")));
    iban_->setText(text(supplier_, QStringLiteral("iban")));
    notes_->setPlainText(text(supplier_, QStringLiteral("notes")));
}

// Replaces supplier_ before refilling the fields, so the row_version that save() sends belongs to
// the values shown. When the supplier is gone, both the old row and the typed text are left as
// they were.
bool SupplierDialog::readCurrent()
{
    const Row supplier = repo_.getSupplier(integer(supplier_, QStringLiteral("id")));
    if (supplier.isEmpty())
        return false;
    supplier_ = supplier;
    fill();
    return true;
}

bool SupplierDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new SupplierDialog(repo, Row(), parent));
}

bool SupplierDialog::edit(QWidget* parent, ClinicRepo& repo, const Row& supplier)
{
    return runModal(new SupplierDialog(repo, supplier, parent));
}

void SupplierDialog::loadCode()
{
    try {
        code_->edit()->setText(repo_.nextSupplierCode());
    } catch (const std::exception&) {
        // The field stays empty; createSupplier draws the code when the supplier is saved.
    }
    // Reached after a failed read too, because the catch block swallows the exception; otherwise
    // the field would go on showing its loading state.
    code_->setLoading(false);
}

void SupplierDialog::save()
{
    // A name made only of spaces counts as empty, and the click then does nothing. The busy test
    // keeps a second click from starting another save.
    if (isBusy() || name_->text().trimmed().isEmpty())
        return;
    Row values{{QStringLiteral("code"), code_->edit()->text().trimmed()},
                     {QStringLiteral("name"), name_->text().trimmed()},
                     {QStringLiteral("phone"), phone_->text().trimmed()},
                     {QStringLiteral("iban"), iban_->text().trimmed()},
                     {QStringLiteral("notes"), notes_->toPlainText().trimmed()}};
    // An update carries the version of the row the fields were filled from; a new supplier has
    // none to send.
    if (editing(supplier_))
        values.insert(QStringLiteral("row_version"), supplier_.value(QStringLiteral("row_version")));
    // Filled by createSupplier through the pointer. The lambda captures these locals by reference
    // and code is read straight afterwards, so the work must be finished when saveAndAccept
    // returns.
    QString code;
    const bool saved = saveAndAccept(save_, [&] {
        if (editing(supplier_))
            repo_.updateSupplier(integer(supplier_, QStringLiteral("id")), values);   // the stored code stays
        else   // the code shown was read when the dialog opened: another workstation may have taken it
            repo_.createSupplier(values, ClinicRepo::GivenCode::Preview, &code);
    }, {.duplicate = QStringLiteral("الرمز موجود من قبل")});
    // Names the code that was stored, which can differ from the preview: if SUP-0007 was shown but
    // taken in the meantime, the user learns the new one here. The message goes to the parent,
    // since the dialog itself has been accepted.
    if (saved && !editing(supplier_))
        Snackbar::showMessage(parentWidget(), QStringLiteral("تم حفظ المورد بالكود ") + isolatedLtr(code));
}

void SupplierDialog::remove()
{
    // The busy test comes first, so no question is asked while another operation is running.
    if (isBusy() || !ConfirmDialog::confirm(this, QStringLiteral("حذف المورد"),
                                        QStringLiteral("هل أنت متأكد من حذف المورد «%1»؟").arg(text(supplier_, QStringLiteral("name"))),
                                        QStringLiteral("حذف")))
        return;
    FailureWording wording;
    wording.refusedDelete = QStringLiteral("لا يمكن حذف مورد له فواتير شراء أو سندات صرف");
    // A successful delete accepts the dialog just as a save does, which is why edit() returns true
    // for both and the caller reloads its list either way.
    saveAndAccept(delete_, [this] { repo_.deleteSupplier(integer(supplier_, QStringLiteral("id"))); }, wording);
}

} // namespace clinic
