#pragma once
// The sign-in page: user name and password in a card; on success it says so (the root puts the
// shell in its place for good), on a refusal a message at the bottom of the window and both
// fields keep their text.

#include <QWidget>

class QPushButton;

namespace clinic {

class ButtonBusyIndicator;
class ClinicRepo;
class PasswordField;
class TextField;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }

Q_SIGNALS:
    // An account signed in; the page that follows takes this one's place for good.
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void signIn();
    void finishSignIn(const QString& username, const QString& password);
    void setBusy(bool busy);

    ClinicRepo& repo_;
    TextField* username_;
    PasswordField* password_;
    QPushButton* signInButton_;
    ButtonBusyIndicator* spinner_;
    bool busy_ = false;
};

} // namespace clinic
