/*
 * Shows and hides a warning strip by the server link's signals, starting from the state found at
 * construction.
 */
#include "ui/widgets/server_link_banner.h"

#include "core/db/server_link.h"
#include "ui/theme/app_theme.h"

namespace clinic {

QString ServerLinkBanner::text()
{
    return QStringLiteral("انقطع الاتصال بالخادم — تتم إعادة المحاولة");
}

ServerLinkBanner::ServerLinkBanner(QWidget* parent) : QLabel(text(), parent)
{
    setObjectName(QStringLiteral("serverLinkBanner"));
    setAccessibleName(text());
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFont(AppTheme::font(14, QFont::DemiBold));
    setStyleSheet(QStringLiteral("QLabel#serverLinkBanner { background: %1; color: %2; padding: 8px 16px; }")
                      .arg(QColor(colors::red).name(), QColor(colors::surface).name()));
    // The link changes state on the listener's thread; the strip follows on its own.
    const ServerLink& link = ServerLink::instance();
    connect(&link, &ServerLink::lost, this, &QWidget::show, Qt::QueuedConnection);
    // The state is read when the queued call runs: if the link was lost again meanwhile, a late
    // restored signal does not hide the strip.
    connect(&link, &ServerLink::restored, this, [this] { setVisible(ServerLink::instance().isDown()); }, Qt::QueuedConnection);
    // Read after connecting, so that a loss in between still arrives as a signal.
    setVisible(link.isDown());
}

} // namespace clinic
