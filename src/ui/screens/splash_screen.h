#pragma once
// The first page: the logo, the product name and a small progress indicator for two seconds.
// Then, if it is still the top page, it asks for the administrator's first password when the
// database waits for one, and puts the login screen in its place.

#include <QWidget>

namespace clinic {

class ClinicRepo;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 2000;

    explicit SplashScreen(ClinicRepo& repo, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void proceed();
    void openLogin();

    ClinicRepo& repo_;
    bool started_ = false;
};

} // namespace clinic
