#pragma once
// A patient's file, "ملف المريض": a full page over the shell with the patient's header and eight
// tabs. reload() starts a new generation after a change: the header and every tab read their data
// again in the widgets already on screen. They are never rebuilt under a dialog opened from one of
// them, which returns into the widget that opened it once the user closes it.

#include "ui/widgets/page_frame.h"

#include <functional>

class QTabWidget;
class QToolButton;

namespace clinic {

class ClinicRepo;
class PatientHeader;

class PatientDetailScreen : public PageFrame {
    Q_OBJECT
public:
    PatientDetailScreen(ClinicRepo& repo, qint64 patientId, QWidget* parent = nullptr);

    // Pushes the file of `patientId` on the navigation stack that shows `from`; `onClosed` runs
    // when the file is closed (it gives no result). False when `from` is in no stack.
    static bool open(QWidget* from, ClinicRepo& repo, qint64 patientId, std::function<void()> onClosed = {});

    qint64 patientId() const { return patientId_; }
    int generation() const { return generation_; }
    // The tabs of the current generation; null while the patient is read or when there is none.
    QTabWidget* tabs() const { return tabs_; }

public Q_SLOTS:
    // Raises the generation: the header and all tabs read their data again.
    void reload();

private:
    // The first build: the header and the tabs, or "غير موجود".
    void showPatient(int generation);
    // A later generation: a new header with the patient read again, and every tab reads again.
    void refreshPatient();
    void showMissing();
    void editPatient();
    void deletePatient();

    ClinicRepo& repo_;
    const qint64 patientId_;
    int generation_ = 0;
    int currentTab_ = 0;   // the tab shown survives a reload
    QTabWidget* tabs_ = nullptr;
    PatientHeader* header_ = nullptr;
};

} // namespace clinic
