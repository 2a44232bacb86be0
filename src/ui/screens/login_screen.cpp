/*
 * Builds the centred sign-in card and runs one sign-in attempt at a time. The button and Enter in
 * either field lead to signIn, which raises busy_ and passes copies of both texts to finishSignIn
 * on a later turn of the event loop. There a thrown error and an empty account row each end in a
 * message, while a filled row ends in signedIn. All three outcomes must clear the busy state,
 * because signIn ignores requests while it is set.
 */
#include "ui/screens/login_screen.h"

#include "core/repo/clinic_repo.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/password_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kCardMaxWidth = 430;
} // namespace

LoginScreen::LoginScreen(ClinicRepo& repo, QWidget* parent) : QWidget(parent), repo_(repo)
{
    setObjectName(QStringLiteral("loginScreen"));
    // A child widget leaves its background to its parent unless it fills its own, so the palette
    // colour set below would not show without this.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(colors::loginPage));
    setPalette(pal);

    auto* card = new CardFrame(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(kCardMaxWidth);
    // Maximum makes the size hint the greatest height the card takes; spare height goes to the
    // stretches above and below it.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    card->setMinimumWidth(300);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(10);

    auto* logo = new QLabel(card);
    logo->setPixmap(AppTheme::logo(92, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("border: none;"));

    auto* title = new QLabel(QStringLiteral("تسجيل دخول OLVA Doriro"), card);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(20, QFont::Black));
    title->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(QColor(colors::primary).name()));

    username_ = new TextField(QStringLiteral("اسم المستخدم"), QStringLiteral("usernameField"), card);
    username_->setLeadingIcon(QStringLiteral("person"));
    username_->setText(QStringLiteral("admin"));

    password_ = new PasswordField(QStringLiteral("كلمة المرور"), card);
    password_->setObjectName(QStringLiteral("passwordField"));

    signInButton_ = new QPushButton(AppTheme::icon(QStringLiteral("login"), Qt::white), QStringLiteral("دخول"), card);
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    signInButton_->setIconSize(QSize(20, 20));
    signInButton_->setCursor(Qt::PointingHandCursor);
    spinner_ = new ButtonBusyIndicator(signInButton_);

    auto* hint = new QLabel(QStringLiteral("الحساب الافتراضي: admin\nيمكن تغييره لاحقًا من شاشة المستخدمين."), card);
    hint->setObjectName(QStringLiteral("loginHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(AppTheme::font(12));
    hint->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(QColor(colors::muted).name()));

    column->addWidget(logo);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(username_);
    column->addWidget(password_);
    column->addSpacing(4);
    column->addWidget(signInButton_);
    column->addSpacing(4);
    column->addWidget(hint);

    // The card takes the width it may (up to its maximum), centred; the margins take the rest.
    auto* across = new QHBoxLayout;
    // With a page 800 wide, the margins leave 768; a share of 100/102 would give the card about
    // 753, so its maximum of 430 applies and about 169 remains on each side.
    across->addStretch(1);
    across->addWidget(card, 100);
    across->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 16);
    page->addStretch(1);
    page->addLayout(across);
    page->addStretch(1);

    connect(signInButton_, &QPushButton::clicked, this, &LoginScreen::signIn);
    connect(username_, &QLineEdit::returnPressed, this, &LoginScreen::signIn);
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::signIn);
}

// Runs at every show, not just the first, so the focus returns to the password whenever the page
// comes back.
void LoginScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The user name is filled in already: start in the password.
    password_->setFocus();
}

void LoginScreen::signIn()
{
    // Enter in either field reaches this method without going through the button, so the guard has
    // to stand here and not only in the button's look.
    if (busy_)
        return;
    setBusy(true);
    // Verifying the key takes a moment: let the busy button paint first.
    QTimer::singleShot(0, this, [this, username = username_->text(), password = password_->text()] {
        // The texts were copied when the attempt began, so typing in the meantime does not alter
        // it. The page is the timer's context object: if it is destroyed first, this call is
        // dropped.
        finishSignIn(username, password);
    });
}

void LoginScreen::finishSignIn(const QString& username, const QString& password)
{
    Row account;
    try {
        account = repo_.login(username, password);
    } catch (const std::exception& error) {
        // Say why (an unreadable database, say) rather than leave the user guessing.
        setBusy(false);
        Snackbar::showFailure(this, error);
        return;
    }
    // A refusal comes back as an empty row, not as an exception, so it needs its own branch and
    // wording.
    if (account.isEmpty()) {
        setBusy(false);
        Snackbar::showMessage(this, QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"));
        return;
    }
    setBusy(false);
    Snackbar::dismiss(this);   // an earlier refusal no longer applies
    // Emitted last, after the page's own state is settled, because a connected slot may take the
    // page away; keep any use of members above this line.
    Q_EMIT signedIn();
}

// Sets the flag that signIn tests and the indicator on the button together, so that the two cannot
// disagree.
void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    spinner_->setBusy(busy);
}

} // namespace clinic
