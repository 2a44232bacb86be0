#pragma once
// The application's one window, "عيادة الأسنان": a navigation stack of full pages that starts
// with the splash screen. The repository it is given serves every page for the whole run. On a
// server, a banner across the top says when the server cannot be reached, and the pages follow
// what the other workstations write (showChanges).

#include <QSize>
#include <QWidget>

namespace clinic {

class ClinicRepo;
class NavigationStack;
struct ChangeBatch;

class DoriroClinicApp : public QWidget {
    Q_OBJECT
public:
    // The size the window opens at when the screen has room for it (see window_placement.h).
    static constexpr QSize kDefaultSize{1280, 800};

    explicit DoriroClinicApp(ClinicRepo& repo, QWidget* parent = nullptr);

    NavigationStack* navigation() const { return navigation_; }
    // The pages that show what `batch` touched read again in place.
    void showChanges(const ChangeBatch& batch);

private:
    void showLogin(ClinicRepo& repo);

    NavigationStack* navigation_;
};

} // namespace clinic
