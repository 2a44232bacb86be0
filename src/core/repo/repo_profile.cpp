// The clinic's profile: one row, printed on every document.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"
#include "core/repo/record_version.h"
#include "core/repo/stored_text.h"

namespace clinic {

ClinicRepo::ClinicProfile ClinicRepo::clinicProfile() const
{
    const Row row = sql_.row(QStringLiteral("SELECT name, address, phone, tax_no, currency_name, hundredth_name, footer, "
                                            "working_hours, recall_months, row_version FROM clinic_profile WHERE id = 1"));
    ClinicProfile profile;
    profile.name = text(row, QStringLiteral("name"));
    profile.address = text(row, QStringLiteral("address"));
    profile.phone = text(row, QStringLiteral("phone"));
    profile.taxNo = text(row, QStringLiteral("tax_no"));
    profile.currencyName = text(row, QStringLiteral("currency_name"));
    profile.hundredthName = text(row, QStringLiteral("hundredth_name"));
    profile.footer = text(row, QStringLiteral("footer"));
    // A blank text (never saved) reads as the default hours, as does no row at all.
    profile.workingHours = WorkingHours::fromText(text(row, QStringLiteral("working_hours")));
    if (!row.isEmpty())
        profile.recallMonths = int(integer(row, QStringLiteral("recall_months")));
    // Before the first save there is no row: its first version is 0.
    profile.rowVersion = integer(row, QLatin1String(kRowVersion));
    return profile;
}

void ClinicRepo::saveClinicProfile(const ClinicProfile& profile)
{
    requireAdmin();
    if (profile.recallMonths < 1 || profile.recallMonths > kLongestRecallMonths)
        throw StoreError(FailureKind::Required, QStringLiteral("recall months must be from 1 to %1").arg(kLongestRecallMonths));
    if (!profile.workingHours.isValid())
        throw StoreError(FailureKind::Required, QStringLiteral("every open day must close after it opens"));
    const QString name = storedText(profile.name);
    Transaction tx(db_);
    // The first save finds no row: an empty one at version 0 is the profile every workstation
    // read, so that of two first saves the second is refused like any other.
    sql_.exec(sql_.dialect().insertOrIgnore(QStringLiteral("clinic_profile (id)"), QStringLiteral("(1)")));
    updateRecord(sql_, {QStringLiteral("clinic_profile"), 1, profile.rowVersion, QStringLiteral("clinic profile not found")},
                 QStringLiteral("name = ?, address = ?, phone = ?, tax_no = ?, currency_name = ?, hundredth_name = ?, "
                                "footer = ?, working_hours = ?, recall_months = ?, updated_at = ?, updated_by = ?"),
                 {name, storedText(profile.address), storedText(profile.phone), storedText(profile.taxNo),
                  storedText(profile.currencyName), storedText(profile.hundredthName), storedText(profile.footer),
                  profile.workingHours.toText(), profile.recallMonths, sql_.now(), userIdValue()});
    log(QStringLiteral("update"), QStringLiteral("clinic_profile"), 1, name);
    tx.commit();
}

} // namespace clinic
