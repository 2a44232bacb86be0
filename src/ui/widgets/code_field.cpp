/*
 * Lays a progress ring over a read-only text field in the same grid cell; setLoading() toggles
 * just the ring and leaves the text alone.
 */
#include "ui/widgets/code_field.h"

#include "ui/widgets/progress_ring.h"
#include "ui/widgets/text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace clinic {

CodeField::CodeField(const QString& label, const QString& objectName, QWidget* parent)
    : QWidget(parent), edit_(new TextField(label, objectName, this))
{
    edit_->setReadOnly(true);
    // Tab passes the field by, while a click still focuses it so that its text can be selected.
    edit_->setFocusPolicy(Qt::ClickFocus);
    // The small ring sits over the field's end edge (the left edge in a right-to-left window).
    auto* overlay = new QWidget(this);
    // The overlay covers the whole field, so clicks have to pass through it.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overlayRow = new QHBoxLayout(overlay);
    overlayRow->setContentsMargins(14, 0, 14, 0);
    overlayRow->addStretch(1);
    ring_ = new ProgressRing(overlay, 18, 2.0);
    ring_->setObjectName(QStringLiteral("codeLoading"));
    ring_->hide();
    overlayRow->addWidget(ring_, 0, Qt::AlignVCenter);
    auto* cell = new QGridLayout(this);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(edit_, 0, 0);
    cell->addWidget(overlay, 0, 0);
}

void CodeField::setLoading(bool loading)
{
    ring_->setVisible(loading);
}

bool CodeField::isLoading() const
{
    // isHidden() reads the ring's own flag, so the answer does not depend on the window being
    // shown.
    return !ring_->isHidden();
}

} // namespace clinic
