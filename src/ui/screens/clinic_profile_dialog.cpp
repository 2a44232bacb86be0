/*
 * Loads the clinic's profile into a form and writes it back as a whole. The constructor reads the
 * profile, builds the fields and calls fill(), which also keeps the row version; save() gathers
 * the same fields and sends them with that version, so a save over a profile changed meanwhile can
 * be told apart. Administrators get the save button and a reader that refills the form from the
 * stored profile. For anyone else the same form is made read-only and has only a closing button.
 */
#include "ui/screens/clinic_profile_dialog.h"

#include "ui/screens/working_hours_editor.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace clinic {

namespace {

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setFont(AppTheme::font(15, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::primary).name()));
    return title;
}

} // namespace

ClinicProfileDialog::ClinicProfileDialog(ClinicRepo& repo, QWidget* parent)
    : DialogScaffold(QStringLiteral("بيانات العيادة"), 520, parent), repo_(repo)
{
    setObjectName(QStringLiteral("clinicProfileDialog"));
    // Declared outside the try so that the form still opens, with default values, when the read
    // fails.
    ClinicRepo::ClinicProfile profile;
    try {
        profile = repo_.clinicProfile();
    } catch (const std::exception& error) {
        // Shown over the parent, because this dialog is still being built and is not on screen
        // yet.
        Snackbar::showFailure(parent, error);
        // Empty fields that were never read are not saved over the stored profile: the save is
        // refused as one made over another version, with the offer to show the stored profile.
        profile.rowVersion = -1;
    }

    auto* hint = new QLabel(QStringLiteral("تظهر هذه البيانات في رأس الفواتير والسندات والكشوف المطبوعة. "
                                           "إذا ترك الاسم فارغاً يطبع اسم البرنامج."),
                            this);
    hint->setWordWrap(true);
    hint->setObjectName(QStringLiteral("profileHint"));
    contentLayout()->addWidget(hint);

    name_ = addField(QStringLiteral("اسم العيادة"), QStringLiteral("profileNameField"));
    address_ = addField(QStringLiteral("العنوان"), QStringLiteral("profileAddressField"));
    contentLayout()->addWidget(name_);
    contentLayout()->addWidget(address_);
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(10);
    phone_ = addField(QStringLiteral("الهاتف"), QStringLiteral("profilePhoneField"));
    taxNo_ = addField(QStringLiteral("الرقم الضريبي"), QStringLiteral("profileTaxNoField"));
    contactRow->addWidget(phone_);
    contactRow->addWidget(taxNo_);
    contentLayout()->addLayout(contactRow);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->setSpacing(10);
    currency_ = addField(QStringLiteral("اسم العملة (ريال)"), QStringLiteral("profileCurrencyField"));
    hundredth_ = addField(QStringLiteral("اسم جزء المائة (هللة)"), QStringLiteral("profileHundredthField"));
    currencyRow->addWidget(currency_);
    currencyRow->addWidget(hundredth_);
    contentLayout()->addLayout(currencyRow);
    footer_ = addField(QStringLiteral("سطر أسفل الصفحة"), QStringLiteral("profileFooterField"));
    contentLayout()->addWidget(footer_);

    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(sectionTitle(QStringLiteral("ساعات العمل"), this));
    hours_ = new WorkingHoursEditor(this);
    contentLayout()->addWidget(hours_);
    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(sectionTitle(QStringLiteral("المتابعة"), this));
    recallMonths_ = new QSpinBox(this);
    recallMonths_->setObjectName(QStringLiteral("recallMonthsSpin"));
    recallMonths_->setAccessibleName(QStringLiteral("أشهر المتابعة"));
    recallMonths_->setRange(1, ClinicRepo::kLongestRecallMonths);
    recallMonths_->setMinimumWidth(80);
    auto* recallRow = new QHBoxLayout;
    recallRow->setSpacing(8);
    auto* recallBefore = new QLabel(QStringLiteral("يُذكر في القائمة من مضى على آخر زيارة له أكثر من"), this);
    recallBefore->setBuddy(recallMonths_);
    recallRow->addWidget(recallBefore);
    recallRow->addWidget(recallMonths_);
    recallRow->addWidget(new QLabel(QStringLiteral("أشهر"), this));
    recallRow->addStretch(1);
    contentLayout()->addLayout(recallRow);
    // Has to come after the last field is created, since fill() writes to every one of them.
    fill(profile);

    if (repo_.currentUserIsAdmin()) {
        addCancelButton();
        saveButton_ = addButton(QStringLiteral("حفظ"), ActionKind::Primary, QStringLiteral("saveButton"));
        connect(saveButton_, &QPushButton::clicked, this, &ClinicProfileDialog::save);
        // Replaces whatever was typed with the stored profile. It goes through fill(), so the
        // version is renewed along with the fields and the next save is made against what is now
        // shown.
        setCurrentDataReader([this] {
            fill(repo_.clinicProfile());
            return true;
        });
        name_->setFocus();
    } else {
        // These must be all the fields that fill() sets, or one would look editable to a user who
        // cannot save. saveButton_ stays null on this path, and save() is not connected to
        // anything.
        for (TextField* field : {name_, address_, phone_, taxNo_, currency_, hundredth_, footer_})
            field->setReadOnly(true);
        hours_->setReadOnly(true);
        // Read-only stops the spin box's arrows as well as typing.
        recallMonths_->setReadOnly(true);
        auto* adminOnly = new QLabel(QStringLiteral("تعديل بيانات العيادة للمدير فقط"), this);
        adminOnly->setObjectName(QStringLiteral("adminOnlyLabel"));
        adminOnly->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
        contentLayout()->addWidget(adminOnly);
        addCancelButton(QStringLiteral("إغلاق"));
    }
}

TextField* ClinicProfileDialog::addField(const QString& label, const QString& objectName)
{
    return new TextField(label, objectName, this);
}

// The fields and the version are always taken from the same profile. Setting the fields without
// the version would let save() send new values under an old version, or the reverse.
void ClinicProfileDialog::fill(const ClinicRepo::ClinicProfile& profile)
{
    name_->setText(profile.name);
    address_->setText(profile.address);
    phone_->setText(profile.phone);
    taxNo_->setText(profile.taxNo);
    currency_->setText(profile.currencyName);
    hundredth_->setText(profile.hundredthName);
    footer_->setText(profile.footer);
    hours_->setHours(profile.workingHours);
    // The spin box holds the value within its range, so a stored 0 would show as 1 and be saved as
    // 1.
    recallMonths_->setValue(profile.recallMonths);
    version_ = profile.rowVersion;
}

bool ClinicProfileDialog::edit(QWidget* parent, ClinicRepo& repo)
{
    // Comes back only when the dialog has closed; the dialog is handed to runModal() and not
    // touched here again.
    return runModal(new ClinicProfileDialog(repo, parent));
}

void ClinicProfileDialog::save()
{
    // The working hours are checked before anything is gathered. A problem is told to the user and
    // the dialog stays open with all that was typed.
    const QString problem = hours_->validationMessage();
    if (!problem.isEmpty()) {
        Snackbar::showMessage(this, problem);
        return;
    }
    // Starts from an empty profile, not from the one that was read. A member added to
    // ClinicProfile must therefore be carried both by fill() and here, or it reaches the
    // repository with its default value.
    ClinicRepo::ClinicProfile profile;
    profile.name = name_->text();
    profile.address = address_->text();
    profile.phone = phone_->text();
    profile.taxNo = taxNo_->text();
    profile.currencyName = currency_->text();
    profile.hundredthName = hundredth_->text();
    profile.footer = footer_->text();
    profile.workingHours = hours_->hours();
    profile.recallMonths = recallMonths_->value();
    // The version of the profile the user was looking at, or -1 when the read failed.
    profile.rowVersion = version_;
    // The function captures the local profile by reference, which relies on saveAndAccept()
    // running it before this method returns.
    saveAndAccept(saveButton_, [&] { repo_.saveClinicProfile(profile); });
}

} // namespace clinic
