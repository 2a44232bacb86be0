/*
 * Sets up a progress bar as a thin strip without text or a known end, coloured from the theme.
 */
#include "ui/widgets/linear_progress.h"

#include "ui/theme/app_theme.h"

namespace clinic {

LinearProgress::LinearProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("linearProgress"));
    setRange(0, 0);   // no known end: the bar runs back and forth
    setTextVisible(false);
    setFixedHeight(4);
    // The radius of 2 is half the fixed height of 4, which makes the ends fully round.
    setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 2px; }"
                                 "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                      .arg(QColor(colors::tint).name(), QColor(colors::primary).name()));
}

} // namespace clinic
