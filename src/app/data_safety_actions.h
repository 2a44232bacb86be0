#pragma once
// The administrator's actions at the foot of the sidebar: "بيانات العيادة" edits the clinic's
// profile printed on its papers, "نسخة احتياطية" writes a copy of the database into a chosen
// folder, "استعادة نسخة" puts a checked copy in place of it. Other users do not see them.

#include <QWidget>

#include <functional>

class QPushButton;

namespace clinic {

class AppDb;
class ButtonBusyIndicator;
class ClinicRepo;

class DataSafetyActions : public QWidget {
    Q_OBJECT
public:
    // The database file behind the repository; start-up sets it (tests set their own). Without
    // one the actions stay hidden.
    static void setAppDb(AppDb* appDb);
    // How a folder or a file is chosen: the native dialogs by default; tests answer themselves.
    using PathChooser = std::function<QString(QWidget* parent, const QString& startIn)>;
    static void setChoosers(PathChooser folder, PathChooser backupFile);

    explicit DataSafetyActions(ClinicRepo& repo, QWidget* parent = nullptr);

Q_SIGNALS:
    // The database was replaced by a restored copy: the signed-in session no longer applies.
    void databaseReplaced();

private:
    void backUp();
    void restore();
    void restoreFrom(const QString& path);

    ClinicRepo& repo_;
    QPushButton* backupButton_;
    QPushButton* restoreButton_;
    ButtonBusyIndicator* backupBusy_;
    ButtonBusyIndicator* restoreBusy_;
};

} // namespace clinic
