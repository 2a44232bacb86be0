/*
 * Builds a page as a column without gaps: the app bar, then a body that takes the remaining
 * height. An empty body is installed at construction, so callers replace it through setBody. The
 * floating button stays outside the column and is kept above the body by stacking order.
 */
#include "ui/widgets/page_frame.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/floating_action.h"

#include <QVBoxLayout>

namespace clinic {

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
        body_->hide();   // nothing of it paints (or reads after its paint) until it goes
        body_->deleteLater();
    }
    body_ = body;
    layout_->addWidget(body_, 1);
    // A body added later would otherwise be stacked over the button and cover it.
    if (floating_)
        floating_->raise();
}

QPushButton* PageFrame::setFloatingAction(const QString& icon, const QString& label, const QString& objectName)
{
    // Later calls change the existing button, so a pointer returned earlier stays valid.
    if (!floating_)
        floating_ = new FloatingActionButton(this);
    floating_->setAction(icon, label, objectName);
    return floating_;
}

QWidget* centredPage(QWidget* child, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    // The stretches split the spare height 1 to 2: of 300 pixels, 100 go above the child and 200
    // below.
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
