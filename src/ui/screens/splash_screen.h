#pragma once
// The first page: the logo, the product name and a small progress indicator for two seconds.
// Then, if it is still the top page, it asks for the administrator's first password when the
// database waits for one, and says it has finished.

#include <QWidget>

namespace clinic {

class ClinicRepo;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 2000;

    explicit SplashScreen(ClinicRepo& repo, QWidget* parent = nullptr);

Q_SIGNALS:
    // The two seconds are over (and the first administrator password, if one was needed, is
    // stored): the login screen may take this page's place.
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void proceed();

    ClinicRepo& repo_;
    bool started_ = false;
};

} // namespace clinic
