/*
 * Edits one laboratory's name, phone, code and notes, or adds a new one. Whether lab_ is empty
 * decides the mode everywhere: the title, the delete button, and whether save() updates or
 * creates. Saving and deleting both run through the scaffold's saveAndAccept(), which also takes
 * the wording for refusals. In edit mode lab_ also holds the row version sent with an update, so
 * it must stay in step with what the fields were filled from.
 */
#include "ui/screens/labs/lab_dialog.h"

#include "core/format/format.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

LabDialog::LabDialog(ClinicRepo& repo, const Row& lab, QWidget* parent)
    : DialogScaffold(lab.isEmpty() ? QStringLiteral("معمل جديد") : QStringLiteral("تعديل معمل"), 520, parent),
      repo_(repo), lab_(lab)
{
    setObjectName(QStringLiteral("labDialog"));
    name_ = new TextField(QStringLiteral("الاسم"), QStringLiteral("labNameField"), this);
    phone_ = new TextField(QStringLiteral("الهاتف"), QStringLiteral("labPhoneField"), this);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    code_ = new TextField(QStringLiteral("الكود (اختياري)"), this);
    code_->setObjectName(QStringLiteral("labCodeField"));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("labNotesField"));
    notes_->setTabChangesFocus(true);
    // Room for three lines plus 22 pixels for the frame and margins: with a line spacing of 20 the
    // box is 3 * 20 + 22 = 82 high.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 22);

    fill();

    contentLayout()->addWidget(name_);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(phone_, 1);
    row->addWidget(code_, 1);
    contentLayout()->addLayout(row);
    contentLayout()->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));

    if (editing()) {
        delete_ = addButton(QStringLiteral("حذف"), ActionKind::Danger, QStringLiteral("deleteButton"));
        connect(delete_, &QPushButton::clicked, this, &LabDialog::remove);
        // Only an existing laboratory can be read again, since readCurrent() looks it up by the id
        // in lab_.
        setCurrentDataReader([this] { return readCurrent(); });
    }
    addCancelButton();
    save_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, &LabDialog::save);
    name_->setFocus();
}

void LabDialog::fill()
{
    name_->setText(text(lab_, QStringLiteral("name")));
    phone_->setText(text(lab_, QStringLiteral("phone")));
    code_->setText(text(lab_, QStringLiteral("code")));
    notes_->setPlainText(text(lab_, QStringLiteral("notes")));
}

// Replaces lab_ together with the fields, so the next save sends the row version that belongs to
// the values now shown. What the user had typed is overwritten. When the laboratory is gone, lab_
// and the fields stay as they were.
bool LabDialog::readCurrent()
{
    const Row lab = repo_.getLab(integer(lab_, QStringLiteral("id")));
    if (lab.isEmpty())
        return false;
    lab_ = lab;
    fill();
    return true;
}

bool LabDialog::create(QWidget* parent, ClinicRepo& repo)
{
    return runModal(new LabDialog(repo, Row(), parent));
}

bool LabDialog::edit(QWidget* parent, ClinicRepo& repo, const Row& lab)
{
    return runModal(new LabDialog(repo, lab, parent));
}

void LabDialog::save()
{
    const QString name = name_->text().trimmed();
    // A name of spaces only counts as empty after trimming, and the dialog then stays open with
    // nothing written.
    if (isBusy() || name.isEmpty())
        return;
    const Row values = {{QStringLiteral("name"), name},
                        {QStringLiteral("phone"), phone_->text().trimmed()},
                        {QStringLiteral("code"), code_->text().trimmed()},
                        {QStringLiteral("notes"), notes_->toPlainText().trimmed()}};
    // Filled by createLab() inside the lambda below and read after saveAndAccept() returns, so it
    // has to live outside the lambda.
    QString code;
    const bool saved = saveAndAccept(save_, [&] {
        if (editing()) {
            Row edited = values;
            // The version the row had when it was last read goes back with the edit, so the store
            // can tell which state of the row the edit was based on.
            edited.insert(QStringLiteral("row_version"), lab_.value(QStringLiteral("row_version")));
            repo_.updateLab(integer(lab_, QStringLiteral("id")), edited);   // the store keeps the old code
        } else {
            Row withIban = values;
            withIban.insert(QStringLiteral("iban"), QString());
            // A typed code is kept or refused; a blank one takes the next free code.
            repo_.createLab(withIban, ClinicRepo::GivenCode::Kept, &code);
        }
    }, {.duplicate = QStringLiteral("الرمز موجود من قبل")});
    // Only a new laboratory's code is announced, as it may have been assigned by the store rather
    // than typed. The message goes on the parent because this dialog has been accepted by then.
    if (saved && !editing())
        Snackbar::showMessage(parentWidget(), QStringLiteral("تم حفظ المعمل بالكود ") + isolatedLtr(code));
}

void LabDialog::remove()
{
    // The busy check comes first, so no confirmation opens while a save or delete is running.
    if (isBusy() || !ConfirmDialog::confirm(this, QStringLiteral("حذف"), QStringLiteral("هل أنت متأكد؟"), QStringLiteral("حذف")))
        return;
    // A laboratory with orders or payments is refused by the database: the reason shows and the
    // dialog stays open.
    FailureWording wording;
    wording.refusedDelete = QStringLiteral("لا يمكن حذف المعمل لوجود طلبات أو سندات صرف مرتبطة به");
    saveAndAccept(delete_, [this] { repo_.deleteLab(integer(lab_, QStringLiteral("id"))); }, wording);
}

} // namespace clinic
