#pragma once
// The patient's fields, shared by the new-patient and the edit dialogs: the file number
// (read-only), the treating doctor, name, phone, gender and age, IBAN and notes.

#include "core/db/sql.h"

#include <QWidget>

class QComboBox;
class QPlainTextEdit;

namespace clinic {

class ClinicRepo;
class CodeField;
class DoctorChoice;
class TextField;

// The age as stored: the trimmed text as a whole number, null when it is not one (empty,
// a decimal number, letters).
QVariant ageValue(const QString& text);

class PatientForm : public QWidget {
    Q_OBJECT
public:
    // The new-patient dialog labels the file number "الكود" and puts gender before age; the edit
    // dialog says "رقم الملف" and puts age first.
    enum class Variant { NewPatient, EditPatient };

    PatientForm(ClinicRepo& repo, Variant variant, QWidget* parent = nullptr);

    TextField* codeField() const { return code_; }
    DoctorChoice* doctorChoice() const { return doctor_; }
    // Shows the small progress indicator at the file number's end.
    void setCodeLoading(bool loading);
    bool isCodeLoading() const;

    // Fields and selected doctor from a patient row (null values read as empty).
    void fill(const Row& patient);
    // The first check that fails ("اسم المريض مطلوب", "اختيار الطبيب المعالج إجباري"), or "".
    QString validationMessage() const;
    // name, phone, doctor_id, gender, age, iban and notes as the store takes them.
    Row values() const;

private:
    TextField* code_;
    CodeField* codeCell_;
    DoctorChoice* doctor_;
    TextField* name_;
    TextField* phone_;
    QComboBox* gender_;
    TextField* age_;
    TextField* iban_;
    QPlainTextEdit* notes_;
};

} // namespace clinic
