/*
 * Builds the patient's input fields, loads them from a stored row and turns them back into a row
 * to save. The widgets hold the whole state; nothing of the row given to fill is kept aside.
 * values does not check anything, so validationMessage has to be asked first, as
 * PatientDialog::save does, and the row taken only when the message is empty.
 */
#include "ui/screens/patient_form.h"

#include "core/format/format.h"
#include "ui/screens/doctor_choice.h"
#include "ui/widgets/code_field.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr int kFloatingLabelRoom = 9;   // the style sheet's margins of a floating-label field

TextField* field(const QString& label, const QString& objectName, QWidget* parent)
{
    auto* edit = new TextField(label, objectName, parent);
    return edit;
}

} // namespace

// The ok flag decides, not the number, so a typed 0 stays a value while text that is no whole
// number becomes null: "35" gives 35, "3.5" gives null.
QVariant ageValue(const QString& text)
{
    bool ok = false;
    const qint64 age = parseWholeNumber(text, &ok);
    return ok ? QVariant(age) : QVariant();
}

PatientForm::PatientForm(ClinicRepo& repo, Variant variant, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("patientForm"));
    const bool newPatient = variant == Variant::NewPatient;

    codeCell_ = new CodeField(newPatient ? QStringLiteral("الكود") : QStringLiteral("رقم الملف"), QStringLiteral("codeField"),
                              this);
    // code_ is the edit inside codeCell_, so the cell has to be made first. The layout takes the
    // cell, while codeField() hands out the edit.
    code_ = codeCell_->edit();

    // A new patient's treating doctor is the person's choice: a default one goes unnoticed into
    // the plans, visits and commissions that follow.
    doctor_ = new DoctorChoice(repo, this, DoctorChoice::Variant::Patient,
                               newPatient ? DoctorChoice::Unlisted::Nobody : DoctorChoice::Unlisted::FirstListed);
    name_ = field(QStringLiteral("الاسم *"), QStringLiteral("nameField"), this);
    phone_ = field(QStringLiteral("الهاتف"), QStringLiteral("phoneField"), this);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    gender_ = new QComboBox(this);
    gender_->setObjectName(QStringLiteral("genderCombo"));
    // Each entry carries the word to store as its data. The dash carries an empty string, so
    // values() returns "" for it and not the dash.
    gender_->addItem(QStringLiteral("—"), QString());
    gender_->addItem(QStringLiteral("ذكر"), QStringLiteral("ذكر"));
    gender_->addItem(QStringLiteral("أنثى"), QStringLiteral("أنثى"));
    age_ = field(QStringLiteral("العمر"), QStringLiteral("ageField"), this);
    // An input hint only guides on-screen keyboards and blocks nothing that is typed or pasted, so
    // ageValue still has to cope with other text.
    age_->setInputMethodHints(Qt::ImhDigitsOnly);
    iban_ = field(QStringLiteral("رقم الحساب الدولي (IBAN)"), QStringLiteral("ibanField"), this);
    iban_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);

    notes_ = noteEdit(3, QStringLiteral("notesField"), this);

    QWidget* gender = withCaption(QStringLiteral("الجنس"), gender_, this);
    // A floating-label field keeps as much room under its outline as above it: the drop-down
    // beside the age takes the same, so that both outlines line up.
    gender->layout()->setContentsMargins(0, 0, 0, kFloatingLabelRoom);
    auto* genderAndAge = new QHBoxLayout;
    genderAndAge->setSpacing(12);
    if (newPatient) {
        genderAndAge->addWidget(gender, 1, Qt::AlignBottom);
        genderAndAge->addWidget(age_, 1, Qt::AlignBottom);
    } else {
        genderAndAge->addWidget(age_, 1, Qt::AlignBottom);
        genderAndAge->addWidget(gender, 1, Qt::AlignBottom);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);   // floating-label fields bring their own room above and below
    column->addWidget(codeCell_);
    column->addWidget(doctor_);
    column->addSpacing(kFloatingLabelRoom);
    column->addWidget(name_);
    column->addWidget(phone_);
    column->addLayout(genderAndAge);
    column->addWidget(iban_);
    column->addWidget(withCaption(QStringLiteral("ملاحظات"), notes_, this));
}

void PatientForm::setCodeLoading(bool loading)
{
    codeCell_->setLoading(loading);
}

bool PatientForm::isCodeLoading() const
{
    return codeCell_->isLoading();
}

void PatientForm::fill(const Row& patient)
{
    code_->setText(text(patient, QStringLiteral("code")));
    name_->setText(text(patient, QStringLiteral("name")));
    phone_->setText(text(patient, QStringLiteral("phone")));
    iban_->setText(text(patient, QStringLiteral("iban")));
    notes_->setPlainText(text(patient, QStringLiteral("notes")));
    age_->setText(text(patient, QStringLiteral("age")));
    // A gender word the list does not know is kept as it was stored.
    const QString gender = text(patient, QStringLiteral("gender"));
    // findData gives -1 for a word not in the list, which is then added; filling again with the
    // same word finds that entry. Without it the index would become -1 and values() would return
    // an empty gender.
    if (gender_->findData(gender) < 0)
        gender_->addItem(gender, gender);
    gender_->setCurrentIndex(gender_->findData(gender));
    const QVariant doctorId = patient.value(QStringLiteral("doctor_id"));
    // A null id has to become "no doctor" here, because toLongLong() on a null value gives 0,
    // which would pass for a doctor's id.
    doctor_->setSelectedDoctorId(doctorId.isNull() ? std::nullopt : std::optional<qint64>(doctorId.toLongLong()));
}

// The name is checked before the doctor, and one message is returned at a time. A name of spaces
// alone counts as missing, in step with values(), which trims it.
QString PatientForm::validationMessage() const
{
    if (name_->text().trimmed().isEmpty())
        return QStringLiteral("اسم المريض مطلوب");
    if (!doctor_->selectedDoctorId())
        return QStringLiteral("اختيار الطبيب المعالج إجباري");
    return QString();
}

// The file number is not among the keys; PatientDialog::save adds it as "code". A missing doctor
// or an age that is no whole number goes out as null, while blank text fields go out as empty
// strings.
Row PatientForm::values() const
{
    return {
        {QStringLiteral("name"), name_->text().trimmed()},
        {QStringLiteral("phone"), phone_->text().trimmed()},
        {QStringLiteral("doctor_id"), doctor_->selectedDoctorId() ? QVariant(*doctor_->selectedDoctorId()) : QVariant()},
        {QStringLiteral("gender"), gender_->currentData().toString()},
        {QStringLiteral("age"), ageValue(age_->text())},
        {QStringLiteral("iban"), iban_->text().trimmed()},
        {QStringLiteral("notes"), notes_->toPlainText().trimmed()},
    };
}

} // namespace clinic
