#include "ui/widgets/page_frame.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace clinic {

namespace {
constexpr int kFloatingMargin = 16;
} // namespace

PageFrame::PageFrame(const QString& title, QWidget* parent)
    : QWidget(parent), appBar_(new AppBar(title, this)), layout_(new QVBoxLayout(this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(colors::page));
    setPalette(pal);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(appBar_);
    setBody(new QWidget(this));
}

void PageFrame::setBody(QWidget* body)
{
    if (body_) {
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = body;
    layout_->addWidget(body_, 1);
    if (floating_)
        floating_->raise();
}

QPushButton* PageFrame::setFloatingAction(const QString& icon, const QString& label, const QString& objectName)
{
    if (!floating_) {
        floating_ = new QPushButton(this);
        floating_->setCursor(Qt::PointingHandCursor);
        floating_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 14px 20px; }"));
    }
    floating_->setObjectName(objectName);
    floating_->setText(label);
    floating_->setIcon(AppTheme::icon(icon, Qt::white));
    floating_->setIconSize(QSize(22, 22));
    floating_->adjustSize();
    floating_->show();
    floating_->raise();
    placeFloatingAction();
    return floating_;
}

void PageFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloatingAction();
}

void PageFrame::placeFloatingAction()
{
    if (!floating_)
        return;
    const QSize size = floating_->sizeHint();
    // Bottom end corner: bottom left in a right-to-left window.
    const QRect logical(width() - size.width() - kFloatingMargin, height() - size.height() - kFloatingMargin,
                        size.width(), size.height());
    floating_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
}

QWidget* centredPage(QWidget* child, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

CardFrame::CardFrame(QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
}

} // namespace clinic
