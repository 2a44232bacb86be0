#include "app/doriro_clinic_app.h"

#include "ui/screens/splash_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"

#include <QVBoxLayout>

namespace clinic {

DoriroClinicApp::DoriroClinicApp(ClinicRepo& repo, QWidget* parent)
    : QWidget(parent), navigation_(new NavigationStack(this))
{
    setObjectName(QStringLiteral("doriroClinicApp"));
    setWindowTitle(QStringLiteral("عيادة الأسنان"));
    setWindowIcon(QIcon(AppTheme::logo()));
    setMinimumSize(760, 540);
    resize(1280, 800);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigation_);
    navigation_->push(new SplashScreen(repo));
}

} // namespace clinic
