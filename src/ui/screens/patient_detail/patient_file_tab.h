#pragma once
// A tab of the patient's file. It reads its content when it is first shown, not when the file is
// built, so a reload of the file reads only the tab in view; refresh() reads it again after a
// change (at once when it is in view, otherwise when it is next shown). A tab of cards reads
// through its CardListHost; a tab of other content gives showLoading() and read().

#include "core/repo/clinic_repo.h"
#include "ui/screens/patient_detail/patient_tabs.h"
#include "ui/widgets/card_list_model.h"

#include <QWidget>

class QPushButton;

namespace clinic {

class CardListHost;
class CardListView;
class ReadWhenShown;

class PatientFileTab : public QWidget {
    Q_OBJECT
public:
    explicit PatientFileTab(const PatientFileContext& file, QWidget* parent = nullptr);

    virtual void refresh();
    // How many times the content was read (a tab never shown reads nothing).
    virtual int reads() const;

protected:
    ClinicRepo& repo() const { return file_.repo; }
    qint64 patientId() const { return file_.patientId; }
    // After a change this tab made: the header and every tab read again.
    void reloadFile() const;
    // The file's reload callback itself, for a view that saves while it is open over the window.
    const std::function<void()>& fileReload() const { return file_.reload; }
    // After a dialog or page opened from the tab: the whole file after a change, else this tab.
    void afterChange(bool changed);
    // The plan chooser, then the visit or invoice editor of the chosen plan with the items it can
    // still carry out; after the page closes, afterChange with what it saved.
    void openPlanEditor(ClinicRepo::PlanDocument document);
    // The floating button at the tab's bottom end corner.
    QPushButton* setFloatingAction(const QString& icon, const QString& label, const QString& objectName);

    // A tab of other content than cards: shows the progress, then reads and shows the content
    // (a failed read shows its reason and an empty content).
    virtual void showLoading() {}
    virtual void read() {}

    void showEvent(QShowEvent* event) override;

private:
    PatientFileContext file_;
    ReadWhenShown* reader_ = nullptr;   // made by the first refresh of a tab of other content
    bool shown_ = false;
};

// A tab that lists the patient's documents as cards; a refresh keeps the reader's place.
class PatientListTab : public PatientFileTab {
    Q_OBJECT
public:
    PatientListTab(const PatientFileContext& file, CardTextOf cardOf, const QString& emptyText, QWidget* parent = nullptr);

    CardListView* list() const;
    void refresh() override;
    int reads() const override;

protected:
    // The patient's rows; throws on a failure of the store.
    virtual Rows fetch() const = 0;

private:
    CardListHost* host_;
};

} // namespace clinic
