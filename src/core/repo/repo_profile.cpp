// The clinic's profile: one row, printed on every document.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"

namespace clinic {

ClinicRepo::ClinicProfile ClinicRepo::clinicProfile() const
{
    const Row row = sql_.row(QStringLiteral("SELECT name, address, phone, tax_no, currency_name, hundredth_name, footer "
                                            "FROM clinic_profile WHERE id = 1"));
    ClinicProfile profile;
    profile.name = text(row, QStringLiteral("name"));
    profile.address = text(row, QStringLiteral("address"));
    profile.phone = text(row, QStringLiteral("phone"));
    profile.taxNo = text(row, QStringLiteral("tax_no"));
    profile.currencyName = text(row, QStringLiteral("currency_name"));
    profile.hundredthName = text(row, QStringLiteral("hundredth_name"));
    profile.footer = text(row, QStringLiteral("footer"));
    return profile;
}

void ClinicRepo::saveClinicProfile(const ClinicProfile& profile)
{
    requireAdmin();
    const QString name = profile.name.trimmed();
    Transaction tx(db_);
    sql_.exec(QStringLiteral("INSERT INTO clinic_profile (id, name, address, phone, tax_no, currency_name, hundredth_name, "
                             "footer, updated_at, updated_by) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT(id) DO UPDATE SET name = excluded.name, address = excluded.address, "
                             "phone = excluded.phone, tax_no = excluded.tax_no, currency_name = excluded.currency_name, "
                             "hundredth_name = excluded.hundredth_name, footer = excluded.footer, "
                             "updated_at = excluded.updated_at, updated_by = excluded.updated_by"),
              {name, profile.address.trimmed(), profile.phone.trimmed(), profile.taxNo.trimmed(),
               profile.currencyName.trimmed(), profile.hundredthName.trimmed(), profile.footer.trimmed(), sql_.now(),
               userIdValue()});
    log(QStringLiteral("update"), QStringLiteral("clinic_profile"), 1, name);
    tx.commit();
}

} // namespace clinic
