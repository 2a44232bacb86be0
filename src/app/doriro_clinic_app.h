#pragma once
// The application's one window, "عيادة الأسنان": a navigation stack of full pages that starts
// with the splash screen. The repository it is given serves every page for the whole run.

#include <QSize>
#include <QWidget>

namespace clinic {

class ClinicRepo;
class NavigationStack;

class DoriroClinicApp : public QWidget {
    Q_OBJECT
public:
    // The size the window opens at when the screen has room for it (see window_placement.h).
    static constexpr QSize kDefaultSize{1280, 800};

    explicit DoriroClinicApp(ClinicRepo& repo, QWidget* parent = nullptr);

    NavigationStack* navigation() const { return navigation_; }

private:
    void showLogin(ClinicRepo& repo);

    NavigationStack* navigation_;
};

} // namespace clinic
