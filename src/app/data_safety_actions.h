#pragma once
// The administrator's entries of the account menu: "بيانات العيادة" edits the clinic's profile
// printed on its papers, "نسخة احتياطية" writes a copy of the database into a chosen folder,
// "استعادة نسخة" puts a checked copy in place of it. Other users are offered none of them.

#include <QObject>

#include <functional>

class QAction;
class QWidget;

namespace clinic {

class AppDb;
class ClinicRepo;

class DataSafetyActions : public QObject {
    Q_OBJECT
public:
    // The database file behind the repository; start-up sets it (tests set their own). Without
    // one the backup and restore entries are not offered.
    static void setAppDb(AppDb* appDb);
    // How a folder or a file is chosen: the native dialogs by default; tests answer themselves.
    using PathChooser = std::function<QString(QWidget* parent, const QString& startIn)>;
    static void setChoosers(PathChooser folder, PathChooser backupFile);

    // `anchor` is the widget the dialogs open over and the messages show on (the shell).
    DataSafetyActions(ClinicRepo& repo, QWidget* anchor);

    // The entries the signed-in user is offered, in menu order; empty for a non-administrator.
    QList<QAction*> offered() const;

Q_SIGNALS:
    // The database was replaced by a restored copy: the signed-in session no longer applies.
    void databaseReplaced();

private:
    void backUp();
    void restore();
    void restoreFrom(const QString& path);
    // The store's own check of the signed-in account, with its refusal shown; false when refused.
    bool stillAdministrator();
    void setBusy(bool busy);

    ClinicRepo& repo_;
    QWidget* anchor_;
    QAction* profile_;
    QAction* backup_;
    QAction* restore_;
};

} // namespace clinic
