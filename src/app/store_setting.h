#pragma once
// Where this installation's clinic lives, chosen once by whoever installs it and remembered in
// the data folder's "settings.ini": the file of the data folder (nothing set), or a PostgreSQL
// server named by its target (a connection URI or a service name; never a password).

#include <QString>

namespace clinic {

class StoreSetting {
public:
    explicit StoreSetting(QString folder) : folder_(std::move(folder)) {}

    // The server's target, "" for the data folder's file.
    QString server() const;
    // Remembers `target` for the next starts; "" goes back to the file. Throws ClinicError
    // (FolderUnwritable) when the setting cannot be written.
    void setServer(const QString& target) const;

private:
    QString path() const;
    QString folder_;
};

} // namespace clinic
