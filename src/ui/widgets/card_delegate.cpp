#include "ui/widgets/card_delegate.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace clinic {

namespace {
constexpr int kOuterSide = 12;     // between the list's edges and the card
constexpr int kOuterGap = 4;       // above and below each card
constexpr int kPadding = 14;       // inside the card
constexpr int kLeading = 40;       // avatar or icon circle
constexpr int kPictureWidth = 80;  // a leading picture, as tall as the card's content
constexpr qreal kPictureRadius = 6.0;
constexpr int kChevron = 20;
constexpr int kGap = 12;
constexpr int kTitleHeight = 22;
constexpr int kSubtitleLineHeight = 19;
constexpr qreal kRadius = 12.0;
constexpr int kAction = 36;        // round icon button at the end edge
constexpr int kActionIcon = 22;

QRect innerRect(const QRect& bounds)
{
    return bounds.adjusted(kOuterSide + kPadding, kOuterGap + kPadding, -kOuterSide - kPadding, -kOuterGap - kPadding);
}
} // namespace

CardDelegate::CardDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      titleFont_(AppTheme::font(15, QFont::DemiBold)),
      subtitleFont_(AppTheme::font(13)),
      trailingFont_(AppTheme::font(15, QFont::Bold)),
      avatarFont_(AppTheme::font(15, QFont::Bold)),
      avatarSmallFont_(AppTheme::font(12, QFont::Bold))
{
}

void CardDelegate::setSubtitleLines(int lines)
{
    subtitleLines_ = qBound(1, lines, 2);
}

int CardDelegate::rowHeight() const
{
    return 2 * kOuterGap + 2 * kPadding + kTitleHeight + 2 + subtitleLines_ * kSubtitleLineHeight;
}

QRect CardDelegate::actionRect(const QRect& itemRect, Qt::LayoutDirection direction, int action, int count)
{
    const QRect inner = innerRect(itemRect);
    // The last action sits at the end edge; the others before it in reading order.
    const int right = inner.right() + 6 - (count - 1 - action) * kAction;
    const QRect logical(right - kAction + 1, inner.center().y() - kAction / 2 + 1, kAction, kAction);
    return QStyle::visualRect(direction, itemRect, logical);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {kLeading + 2 * kPadding, rowHeight()};
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CardText card = index.data(CardListModel::CardRole).value<CardText>();
    const Qt::LayoutDirection direction = option.direction;
    const QRect bounds = option.rect;
    // Rectangles below are logical (start edge on the left) until visual() maps them.
    auto visual = [&](const QRect& logical) { return QStyle::visualRect(direction, bounds, logical); };
    const Qt::Alignment startAligned = QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignVCenter;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);

    const QRect cardRect = bounds.adjusted(kOuterSide, kOuterGap, -kOuterSide, -kOuterGap);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool current = (option.state & QStyle::State_Selected) || (option.state & QStyle::State_HasFocus);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(cardRect).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter->fillPath(outline, hovered ? QColor(0xFFF4F9FA) : QColor(colors::surface));
    painter->setPen(QPen(current ? QColor(colors::primary) : QColor(colors::outline), current ? 1.5 : 1.0));
    painter->drawPath(outline);

    const QRect inner = innerRect(bounds);
    int textStart = inner.left();
    int textEnd = inner.right();

    // A leading picture, fitted whole into its rounded box; otherwise an avatar or icon in a
    // tinted circle.
    if (!card.leadingImage.isNull()) {
        const QRect box = visual(QRect(inner.left(), inner.top(), kPictureWidth, inner.height()));
        QPainterPath frame;
        frame.addRoundedRect(QRectF(box), kPictureRadius, kPictureRadius);
        painter->fillPath(frame, QColor(colors::tint));
        painter->save();
        painter->setClipPath(frame);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QRect fitted(QPoint(), card.leadingImage.size().scaled(box.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(box.center());
        painter->drawImage(fitted, card.leadingImage);
        painter->restore();
        textStart += kPictureWidth + kGap;
    } else if (!card.avatar.isEmpty() || !card.leadingIcon.isEmpty()) {
        const QColor accent = card.leadingColor.isValid() ? card.leadingColor : QColor(colors::primary);
        const QRect circle = visual(QRect(inner.left(), inner.center().y() - kLeading / 2 + 1, kLeading, kLeading));
        QColor fill = accent;
        fill.setAlphaF(0.13);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(circle);
        if (!card.avatar.isEmpty()) {
            // Longer avatar texts (a four-digit code) take the smaller font to stay inside the circle.
            const bool fits = QFontMetrics(avatarFont_).horizontalAdvance(card.avatar) <= kLeading - 10;
            painter->setFont(fits ? avatarFont_ : avatarSmallFont_);
            painter->setPen(accent);
            painter->drawText(circle, Qt::AlignCenter, card.avatar);
        } else {
            AppTheme::paintIcon(*painter, QRectF(circle).adjusted(9, 9, -9, -9), card.leadingIcon, accent);
        }
        textStart += kLeading + kGap;
    }

    // Chevron at the end edge, pointing onwards (to the left in a right-to-left window).
    if (card.chevron) {
        const QRect chevron(inner.right() - kChevron + 1, inner.center().y() - kChevron / 2 + 1, kChevron, kChevron);
        AppTheme::paintIcon(*painter, visual(chevron),
                            direction == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                            QColor(colors::muted));
        textEnd -= kChevron + kGap / 2;
    }

    // Action buttons at the end edge, each a glyph in a round hover target.
    const int actionCount = int(card.actions.size());
    for (int i = 0; i < actionCount; ++i) {
        const CardAction& action = card.actions[i];
        const QRect target = actionRect(bounds, direction, i, actionCount);
        const int inset = (kAction - kActionIcon) / 2;
        AppTheme::paintIcon(*painter, QRectF(target.adjusted(inset, inset, -inset, -inset)), action.icon,
                            action.color.isValid() ? action.color : QColor(colors::primary));
    }
    if (actionCount > 0)
        textEnd -= actionCount * kAction - 6 + kGap / 2;

    // Title block (and trailing block) vertically centred in the card.
    const int blockHeight = kTitleHeight + 2 + subtitleLines_ * kSubtitleLineHeight;
    const int top = inner.center().y() - blockHeight / 2 + 1;

    // Trailing text, at most 40 % of the card so the title always keeps room. With a detail
    // line both lines sit at the end edge, level with the title and the first subtitle line.
    if (!card.trailing.isEmpty()) {
        const QFontMetrics metrics(trailingFont_);
        const QFontMetrics detailMetrics(subtitleFont_);
        const int available = textEnd - textStart;
        int natural = metrics.horizontalAdvance(card.trailing) + 2;
        if (!card.trailingDetail.isEmpty())
            natural = qMax(natural, detailMetrics.horizontalAdvance(card.trailingDetail) + 2);
        const int width = qMin(natural, available * 2 / 5);
        const int left = textEnd - width + 1;
        painter->setFont(trailingFont_);
        painter->setPen(card.trailingColor.isValid() ? card.trailingColor : QColor(colors::onSurface));
        if (!card.trailingCaption.isEmpty() && card.trailingDetail.isEmpty()) {
            painter->drawText(visual(QRect(left, top + kSubtitleLineHeight, width, kTitleHeight)), Qt::AlignCenter,
                              metrics.elidedText(card.trailing, Qt::ElideRight, width));
            painter->setFont(subtitleFont_);
            painter->setPen(QColor(colors::muted));
            painter->drawText(visual(QRect(left, top, width, kSubtitleLineHeight)), Qt::AlignCenter,
                              detailMetrics.elidedText(card.trailingCaption, Qt::ElideRight, width));
        } else if (card.trailingDetail.isEmpty()) {
            painter->drawText(visual(QRect(left, inner.top(), width, inner.height())), Qt::AlignCenter,
                              metrics.elidedText(card.trailing, Qt::ElideRight, width));
        } else {
            const Qt::Alignment endAligned = QStyle::visualAlignment(direction, Qt::AlignRight) | Qt::AlignVCenter;
            painter->drawText(visual(QRect(left, top, width, kTitleHeight)), endAligned,
                              metrics.elidedText(card.trailing, Qt::ElideRight, width));
            painter->setFont(subtitleFont_);
            painter->setPen(QColor(colors::muted));
            painter->drawText(visual(QRect(left, top + kTitleHeight + 2, width, kSubtitleLineHeight)), endAligned,
                              detailMetrics.elidedText(card.trailingDetail, Qt::ElideRight, width));
        }
        textEnd -= width + kGap;
    }

    // Title and subtitle, elided at their end.
    const int textWidth = qMax(0, textEnd - textStart + 1);
    const QRect title(textStart, card.subtitle.isEmpty() ? inner.top() : top, textWidth,
                      card.subtitle.isEmpty() ? inner.height() : kTitleHeight);
    painter->setFont(titleFont_);
    painter->setPen(QColor(colors::onSurface));
    painter->drawText(visual(title), startAligned, QFontMetrics(titleFont_).elidedText(card.title, Qt::ElideRight, textWidth));

    if (!card.subtitle.isEmpty()) {
        const QFontMetrics metrics(subtitleFont_);
        painter->setFont(subtitleFont_);
        painter->setPen(QColor(colors::muted));
        const QStringList lines = card.subtitle.split(QLatin1Char('\n'));
        for (int i = 0; i < subtitleLines_ && i < lines.size(); ++i) {
            // The last line given room carries whatever is left.
            const QString text = i == subtitleLines_ - 1 ? lines.mid(i).join(QStringLiteral(" · ")) : lines[i];
            const QRect line(textStart, top + kTitleHeight + 2 + i * kSubtitleLineHeight, textWidth, kSubtitleLineHeight);
            painter->drawText(visual(line), startAligned, metrics.elidedText(text, Qt::ElideRight, textWidth));
        }
    }
    painter->restore();
}

} // namespace clinic
