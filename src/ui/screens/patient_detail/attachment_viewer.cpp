/*
 * Shows a list of attachments one at a time in a modal dialog, on a stack of four pages: picture,
 * PDF, message and loading. showAttachment clears what the last file left and chooses the page by
 * the file's kind. Pictures are decoded on a worker thread and return through showPicture, while a
 * PDF is loaded on the spot. The page in front then decides what zooming acts on and which
 * controls are enabled, so updateControls has to run after the page has changed.
 */
#include "ui/screens/patient_detail/attachment_viewer.h"

#include "ui/screens/patient_detail/attachment_files.h"
#include "ui/screens/patient_detail/attachment_picture_view.h"
#include "ui/screens/patient_detail/attachment_preview.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace clinic {

namespace {

// A step out divides by the same factor, so one step in and one out return to the same zoom unless
// a limit cut one of them short.
constexpr qreal kZoomStep = 1.25;
// Pictures are decoded at most this large: sharper than any screen when fitted, and a photo of
// tens of millions of pixels costs a fraction of its memory.
constexpr QSize kDecodeBound{4096, 4096};

QLabel* label(const QString& text, const QFont& font, QRgb color, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setFont(font);
    made->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QColor(color).name()));
    return made;
}

QSlider* toneSlider(const QString& name, const QString& objectName, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(objectName);
    // The range setTone expects; the middle, 0, leaves the picture as it is.
    slider->setRange(-100, 100);
    slider->setValue(0);
    slider->setFixedWidth(140);
    // A plain groove: the level runs both ways from the middle, so no side of it is "filled".
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                                         "QSlider::handle:horizontal { width: 16px; margin: -6px 0; border-radius: 8px;"
                                         " background: %2; }")
                              .arg(QColor(colors::outline).name(), QColor(colors::primary).name()));
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    return slider;
}

QPushButton* toolButton(const QString& icon, const QString& text, const QString& objectName, QWidget* parent)
{
    QPushButton* button = AppTheme::iconButton(icon, text, AppTheme::ButtonKind::Text, objectName, parent);
    // Reached by Tab but not by a click, so after a click the keys still go to the picture or the
    // pages.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

AttachmentViewer::AttachmentViewer(Rows attachments, int index, QWidget* parent)
    : QDialog(parent), attachments_(std::move(attachments)), decoder_(new QThreadPool(this))
{
    setObjectName(QStringLiteral("attachmentViewer"));
    setModal(true);
    // One thread means pictures are decoded one after another, so walking quickly through large
    // photos never holds several decodes in memory at once.
    decoder_->setMaxThreadCount(1);
    setStyleSheet(QStringLiteral("QDialog#attachmentViewer { background: %1; }").arg(QColor(colors::page).name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("viewerTopBar"));
    buildTopBar(top);
    column->addWidget(top);

    stage_ = new QStackedWidget(this);
    picture_ = new AttachmentPictureView(stage_);
    pdf_ = new QPdfDocument(this);
    pdfView_ = new QPdfView(stage_);
    pdfView_->setObjectName(QStringLiteral("viewerPdf"));
    pdfView_->setAccessibleName(QStringLiteral("ملف PDF"));
    pdfView_->setDocument(pdf_);
    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    // Only the starting mode: showPdf fits each document anew through fitToWindow, which also sets
    // pdfFitting_.
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitInView);
    pdfView_->setFrameShape(QFrame::NoFrame);
    // Pages keep their own direction, and their scroll bars the plain one.
    pdfView_->setLayoutDirection(Qt::LeftToRight);

    messagePage_ = new QWidget(stage_);
    messagePage_->setObjectName(QStringLiteral("viewerMessagePage"));
    messagePage_->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(colors::nearBlack).name()));
    auto* message = new QVBoxLayout(messagePage_);
    message->addStretch(1);
    messageIcon_ = new QLabel(messagePage_);
    messageIcon_->setAlignment(Qt::AlignCenter);
    messageHeadline_ = label(QString(), AppTheme::font(20, QFont::DemiBold), colors::surface, messagePage_);
    messageHeadline_->setObjectName(QStringLiteral("viewerMessageHeadline"));
    messageHeadline_->setAlignment(Qt::AlignCenter);
    messageReason_ = label(QString(), AppTheme::font(16), colors::outline, messagePage_);
    messageReason_->setObjectName(QStringLiteral("viewerMessage"));
    messageReason_->setAlignment(Qt::AlignCenter);
    messageReason_->setWordWrap(true);
    openWithSystem_ = AppTheme::iconButton(QStringLiteral("open_in_new"), QStringLiteral("فتح بالبرنامج الافتراضي"),
                                           AppTheme::ButtonKind::Filled, QStringLiteral("viewerOpenWithSystem"),
                                           messagePage_);
    // The casts give the braced list a single element type, without which the loop cannot deduce
    // it.
    for (QWidget* part : {static_cast<QWidget*>(messageIcon_), static_cast<QWidget*>(messageHeadline_),
                          static_cast<QWidget*>(messageReason_)})
        message->addWidget(part);
    message->addSpacing(12);
    message->addWidget(openWithSystem_, 0, Qt::AlignCenter);
    message->addStretch(1);

    loading_ = label(QStringLiteral("جارٍ فتح الملف…"), AppTheme::font(16), colors::outline, stage_);
    loading_->setObjectName(QStringLiteral("viewerLoading"));
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setStyleSheet(loading_->styleSheet()
                            + QStringLiteral("QLabel { background: %1; }").arg(QColor(colors::nearBlack).name()));

    for (QWidget* page : {static_cast<QWidget*>(picture_), static_cast<QWidget*>(pdfView_), messagePage_,
                          static_cast<QWidget*>(loading_)})
        stage_->addWidget(page);
    column->addWidget(stage_, 1);

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("viewerToolBar"));
    buildToolBar(tools);
    column->addWidget(tools);

    // The views are watched for key presses, since they hold the focus, and their viewports for
    // the wheel and the mouse, since those events arrive there.
    for (QWidget* view : {static_cast<QWidget*>(picture_), static_cast<QWidget*>(pdfView_)})
        view->installEventFilter(this);
    for (QWidget* viewport : {picture_->viewport(), pdfView_->viewport()})
        viewport->installEventFilter(this);

    // These connections wait until buildToolBar has run: updateZoomLabel writes to zoomLabel_, and
    // systemProgram_ must exist before a click can be passed on to it.
    connect(picture_, &AttachmentPictureView::zoomChanged, this, &AttachmentViewer::updateZoomLabel);
    connect(pdfView_, &QPdfView::zoomFactorChanged, this, &AttachmentViewer::updateZoomLabel);
    // The message page's button presses the tool bar's, so opening a file has one handler, in
    // buildToolBar.
    connect(openWithSystem_, &QPushButton::clicked, systemProgram_, &QPushButton::click);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(QSize(1280, 800).boundedTo(screen.size()));
    // Comes last because it fills widgets of both bars and of the stage. An index past the end is
    // pulled back: 7 in a list of three opens the third attachment.
    showAttachment(qBound(0, index, int(attachments_.size()) - 1));
}

AttachmentViewer::~AttachmentViewer()
{
    // A decode under way delivers to this dialog: it ends first, one that has not started never does.
    decoder_->clear();
    // Has to happen here, while the dialog is still whole, because a running job holds a pointer
    // to it and posts its result there.
    decoder_->waitForDone();
}

void AttachmentViewer::view(const Rows& attachments, int index, QWidget* parent)
{
    // The dialog holds its own copy of the rows, so later changes to the caller's list do not
    // reach it.
    runModal(new AttachmentViewer(attachments, index, parent));
}

void AttachmentViewer::buildTopBar(QWidget* bar)
{
    // Lets the bar, a plain QWidget, paint the background given in its style sheet.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#viewerTopBar { background: %1; }").arg(QColor(colors::titleBar).name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(8);
    kindIcon_ = new QLabel(bar);
    title_ = label(QString(), AppTheme::font(17, QFont::DemiBold), colors::onSurface, bar);
    title_->setObjectName(QStringLiteral("viewerTitle"));
    // A file name is shown letter for letter, even when it contains something that looks like
    // markup.
    title_->setTextFormat(Qt::PlainText);
    position_ = label(QString(), AppTheme::font(14), colors::muted, bar);
    position_->setObjectName(QStringLiteral("viewerPosition"));
    // The icon font mirrors its arrows in a right-to-left window by itself: named as in a
    // left-to-right one, "السابق" points to the start edge and "التالي" onwards.
    previous_ = AppTheme::iconButton(QStringLiteral("chevron_left"), QStringLiteral("السابق"),
                                     AppTheme::ButtonKind::Tonal, QStringLiteral("viewerPrevious"), bar);
    next_ = AppTheme::iconButton(QStringLiteral("chevron_right"), QStringLiteral("التالي"), AppTheme::ButtonKind::Tonal,
                                 QStringLiteral("viewerNext"), bar);
    auto* close = AppTheme::iconButton(QStringLiteral("close"), QStringLiteral("إغلاق"), AppTheme::ButtonKind::Text,
                                       QStringLiteral("viewerClose"), bar);
    row->addWidget(kindIcon_);
    // The title alone stretches, which pushes the position and the buttons to the far end.
    row->addWidget(title_, 1);
    row->addWidget(position_);
    row->addSpacing(12);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addSpacing(12);
    row->addWidget(close);
    // As with the tools below, a click leaves the focus where it was, so the arrow keys go on
    // working.
    for (QPushButton* button : {previous_, next_, close})
        button->setFocusPolicy(Qt::TabFocus);
    connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step(+1); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void AttachmentViewer::buildToolBar(QWidget* bar)
{
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#viewerToolBar { background: %1; border-top: 1px solid %2; }")
                           .arg(QColor(colors::surface).name(), QColor(colors::outline).name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(4);
    zoomOut_ = toolButton(QStringLiteral("zoom_out"), QStringLiteral("تصغير"), QStringLiteral("viewerZoomOut"), bar);
    zoomLabel_ = label(QString(), AppTheme::font(14, QFont::DemiBold), colors::onSurface, bar);
    zoomLabel_->setObjectName(QStringLiteral("viewerZoom"));
    // A least width steadies the buttons beside it while the percentage gains or loses a digit.
    zoomLabel_->setMinimumWidth(56);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    zoomIn_ = toolButton(QStringLiteral("zoom_in"), QStringLiteral("تكبير"), QStringLiteral("viewerZoomIn"), bar);
    fit_ = toolButton(QStringLiteral("fit_screen"), QStringLiteral("ملء النافذة"), QStringLiteral("viewerFit"), bar);
    rotate_ = toolButton(QStringLiteral("rotate_right"), QStringLiteral("تدوير"), QStringLiteral("viewerRotate"), bar);
    brightness_ = toneSlider(QStringLiteral("السطوع"), QStringLiteral("viewerBrightness"), bar);
    contrast_ = toneSlider(QStringLiteral("التباين"), QStringLiteral("viewerContrast"), bar);
    resetTone_ = toolButton(QStringLiteral("restart_alt"), QStringLiteral("إعادة الضبط"), QStringLiteral("viewerResetTone"),
                            bar);
    systemProgram_ = toolButton(QStringLiteral("open_in_new"), QStringLiteral("فتح بالبرنامج الافتراضي"),
                                QStringLiteral("viewerSystemProgram"), bar);

    for (QWidget* part : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomLabel_),
                          static_cast<QWidget*>(zoomIn_), static_cast<QWidget*>(fit_), static_cast<QWidget*>(rotate_)})
        row->addWidget(part);
    row->addSpacing(16);
    // Adds an icon, a name and the slider as one group. It captures by reference, which holds
    // because it is called only within this function.
    auto addTone = [&](const QString& icon, const QString& name, QSlider* slider) {
        auto* glyph = new QLabel(bar);
        glyph->setPixmap(AppTheme::icon(icon, QColor(colors::muted)).pixmap(20, 20));
        glyph->setToolTip(name);
        row->addWidget(glyph);
        row->addWidget(label(name, AppTheme::font(13), colors::muted, bar));
        row->addWidget(slider);
        row->addSpacing(8);
    };
    addTone(QStringLiteral("brightness_6"), QStringLiteral("السطوع"), brightness_);
    addTone(QStringLiteral("contrast"), QStringLiteral("التباين"), contrast_);
    row->addWidget(resetTone_);
    row->addStretch(1);
    row->addWidget(systemProgram_);

    connect(zoomOut_, &QPushButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });
    connect(zoomIn_, &QPushButton::clicked, this, [this] { zoomBy(kZoomStep); });
    connect(fit_, &QPushButton::clicked, this, &AttachmentViewer::fitToWindow);
    // Goes straight to the picture, as the button is enabled only on that page; the view's
    // zoomChanged then refreshes the percentage.
    connect(rotate_, &QPushButton::clicked, this, [this] { picture_->rotateQuarter(); });
    connect(brightness_, &QSlider::valueChanged, this, &AttachmentViewer::applyTone);
    connect(contrast_, &QSlider::valueChanged, this, &AttachmentViewer::applyTone);
    connect(resetTone_, &QPushButton::clicked, this, &AttachmentViewer::resetTone);
    // The path is looked up at the click, so it is that of the attachment shown then.
    connect(systemProgram_, &QPushButton::clicked, this, [this] {
        if (index_ >= 0)
            AttachmentDesktop::current().openFile(text(attachments_[index_], QStringLiteral("stored_path")));
    });
}

void AttachmentViewer::showAttachment(int index)
{
    // An index outside the list changes nothing: the present attachment stays.
    if (index < 0 || index >= attachments_.size())
        return;
    index_ = index;
    // Makes every decode asked for earlier out of date. If picture A was requested under token 4
    // and the user moves on, the token becomes 5 and A's result is ignored when it comes, even if
    // a PDF or a message is now in front.
    ++token_;
    const Row& attachment = attachments_[index];
    const QString name = text(attachment, QStringLiteral("file_name"));
    const QString place = QStringLiteral("%1 من %2").arg(index + 1).arg(attachments_.size());
    // Both values go in with one call, so a file name that itself contains "%1" or "%2" is not
    // taken for a placeholder.
    setWindowTitle(QStringLiteral("%1 — %2").arg(name, place));
    title_->setText(name);
    position_->setText(place);
    {
        // Without the blockers, setting the sliders back would run applyTone and redraw the old
        // picture just before it is cleared. The inner braces end the blocking at once.
        const QSignalBlocker quietBrightness(brightness_);
        const QSignalBlocker quietContrast(contrast_);
        brightness_->setValue(0);
        contrast_->setValue(0);
    }
    // Both views are emptied whatever the new kind is, so the last file is let go and no part of
    // it can show up under the new name.
    pdf_->close();
    picture_->setPicture(QImage());

    const QString path = text(attachment, QStringLiteral("stored_path"));
    const PreviewKind kind = previewKindOf(path);
    const QString glyph = kind == PreviewKind::Picture ? QStringLiteral("image")
                          : kind == PreviewKind::Pdf   ? QStringLiteral("picture_as_pdf")
                                                       : QStringLiteral("description");
    kindIcon_->setPixmap(AppTheme::icon(glyph, QColor(colors::primary)).pixmap(24, 24));
    if (kind == PreviewKind::Other) {
        showMessage(QStringLiteral("description"), QStringLiteral("لا يُعرض هذا النوع من الملفات هنا"),
                    QStringLiteral("يمكن فتحه بالبرنامج المخصص له على هذا الجهاز."), true);
    } else if (!QFileInfo(path).isFile()) {
        showMessage(QStringLiteral("broken_image"), QStringLiteral("تعذّر عرض الملف"), previewReason::missingFile(),
                    false);
    } else if (kind == PreviewKind::Pdf) {
        showPdf(path);
    } else {
        stage_->setCurrentWidget(loading_);
        // With no view in front the dialog itself takes the keys, so the user can walk on while a
        // picture is still being decoded.
        setFocus();
        // Token and path are copied into the job, because the members may belong to another
        // attachment by the time it runs. The worker only decodes; the queued call brings the
        // result back to the dialog's thread, where widgets may be touched.
        decoder_->start([this, token = token_, path] {
            const DecodedPicture picture = decodePicture(path, kDecodeBound);
            QMetaObject::invokeMethod(this, [this, token, picture] { showPicture(token, picture); },
                                      Qt::QueuedConnection);
        });
    }
    // For a picture this runs with the loading page in front and turns zoom and tone off;
    // showPicture calls it again once the image is there.
    updateControls();
}

void AttachmentViewer::showPicture(int token, const DecodedPicture& picture)
{
    // The user has moved to another attachment since this decode was asked for.
    if (token != token_)
        return;
    if (picture.image.isNull()) {
        showMessage(QStringLiteral("broken_image"), QStringLiteral("تعذّر عرض الملف"),
                    picture.failure + QStringLiteral(": الملف تالف أو بصيغة غير معروفة."), false);
    } else {
        // The page comes forward first: setPicture emits zoomChanged, and updateZoomLabel reads
        // the zoom of whichever page is current.
        stage_->setCurrentWidget(picture_);
        picture_->setPicture(picture.image);
        picture_->setFocus();
    }
    updateControls();
}

void AttachmentViewer::showPdf(const QString& path)
{
    // A document that loads but has no pages counts as unreadable too.
    if (pdf_->load(path) != QPdfDocument::Error::None || pdf_->pageCount() < 1) {
        pdf_->close();
        showMessage(QStringLiteral("broken_image"), QStringLiteral("تعذّر عرض الملف"),
                    previewReason::unreadablePdf() + QStringLiteral(": الملف تالف أو محمي بكلمة مرور."), false);
        return;
    }
    // Must precede fitToWindow, which acts on the current page only. The other way round,
    // pdfFitting_ and the zoom mode would stay as the previous document left them.
    stage_->setCurrentWidget(pdfView_);
    fitToWindow();
    pdfView_->setFocus();
}

void AttachmentViewer::showMessage(const QString& icon, const QString& headline, const QString& reason,
                                   bool offerSystem)
{
    messageIcon_->setPixmap(AppTheme::icon(icon, QColor(colors::outline)).pixmap(72, 72));
    messageHeadline_->setText(headline);
    messageReason_->setText(reason);
    openWithSystem_->setVisible(offerSystem);
    stage_->setCurrentWidget(messagePage_);
    setFocus();   // the arrow keys still walk the attachments
}

void AttachmentViewer::step(int delta)
{
    const int target = index_ + delta;
    // The walk stops at both ends and does not wrap round.
    if (target >= 0 && target < attachments_.size())
        showAttachment(target);
}

qreal AttachmentViewer::zoom() const
{
    if (stage_->currentWidget() == picture_)
        return picture_->zoom();
    // A fitted PDF has its scale worked out from the page and the viewport, because the view's
    // zoomFactor is the one meant for the Custom mode.
    if (stage_->currentWidget() == pdfView_)
        return pdfFitting_ ? pdfFittingZoom() : pdfView_->zoomFactor();
    // Zero stands for a page without a zoom, loading or message, and leaves the label empty.
    return 0;
}

void AttachmentViewer::zoomBy(qreal factor)
{
    if (stage_->currentWidget() == picture_) {
        picture_->zoomBy(factor);
    } else if (stage_->currentWidget() == pdfView_) {
        // Read before pdfFitting_ is cleared, while zoom() still gives the fitted scale. A page
        // fitted at 0.6 thus steps to 0.75; read later, the step would start from the last custom
        // factor and the page would jump.
        const qreal from = zoom();
        pdfFitting_ = false;
        pdfView_->setZoomMode(QPdfView::ZoomMode::Custom);
        // A PDF keeps to the same limits as a picture.
        pdfView_->setZoomFactor(qBound(AttachmentPictureView::kMinZoom, from * factor, AttachmentPictureView::kMaxZoom));
    }
    // Also covers a PDF whose factor does not change on leaving the fitted mode, when no
    // zoomFactorChanged would come.
    updateZoomLabel();
}

void AttachmentViewer::fitToWindow()
{
    if (stage_->currentWidget() == picture_) {
        picture_->fitToWindow();
    } else if (stage_->currentWidget() == pdfView_) {
        pdfFitting_ = true;
        pdfView_->setZoomMode(QPdfView::ZoomMode::FitInView);
    }
    updateZoomLabel();
}

qreal AttachmentViewer::pdfFittingZoom() const
{
    // Without a page there is nothing to measure, and the plain scale is given; an empty page or
    // viewport below is treated alike, which avoids dividing by zero.
    if (pdf_->pageCount() < 1)
        return 1.0;
    // The view sizes a page at its points times the screen's pixels per point.
    const QSizeF page = pdf_->pagePointSize(0) * (pdfView_->logicalDpiX() / 72.0);
    const QSizeF room = pdfView_->viewport()->size();
    if (page.isEmpty() || room.isEmpty())
        return 1.0;
    // The first page stands for the whole document. At 96 dots per inch an A4 page measures about
    // 793 by 1123 pixels, so a viewport of 800 by 561 gives min(1.01, 0.50), about 50 percent.
    return qMin(room.width() / page.width(), room.height() / page.height());
}

void AttachmentViewer::applyTone()
{
    // Both values are passed whichever slider moved, since setTone starts from the original
    // picture and keeps no earlier tone.
    picture_->setTone(brightness_->value(), contrast_->value());
}

void AttachmentViewer::resetTone()
{
    // Each slider that really moves emits valueChanged and so redraws the picture; one already at
    // 0 does nothing.
    brightness_->setValue(0);
    contrast_->setValue(0);
}

void AttachmentViewer::updateZoomLabel()
{
    const qreal shown = zoom();
    // The zoom is rounded for display only: 0.754 reads as 75 while the view keeps the exact
    // value.
    zoomLabel_->setText(shown > 0 ? QStringLiteral("%1٪").arg(qRound(shown * 100)) : QString());
}

void AttachmentViewer::updateControls()
{
    // The loading and message pages match neither test, so zooming, turning and toning are all off
    // there.
    const bool onPicture = stage_->currentWidget() == picture_;
    const bool zoomable = onPicture || stage_->currentWidget() == pdfView_;
    for (QWidget* control : {static_cast<QWidget*>(zoomOut_), static_cast<QWidget*>(zoomIn_), static_cast<QWidget*>(fit_)})
        control->setEnabled(zoomable);
    // Turning and toning work on a picture; a PDF is shown as its pages are.
    for (QWidget* control : {static_cast<QWidget*>(rotate_), static_cast<QWidget*>(brightness_),
                             static_cast<QWidget*>(contrast_), static_cast<QWidget*>(resetTone_)})
        control->setEnabled(onPicture);
    const QString path = index_ >= 0 ? text(attachments_[index_], QStringLiteral("stored_path")) : QString();
    // An empty path is no file either, so the button is off for it. The disk is asked only when
    // the controls are updated, not continuously.
    systemProgram_->setEnabled(QFileInfo(path).isFile());
    previous_->setEnabled(index_ > 0);
    // On the last of five, index_ is 4 and 5 < 5 is false, so the button is off.
    next_->setEnabled(index_ + 1 < attachments_.size());
    updateZoomLabel();
}

bool AttachmentViewer::handleKey(QKeyEvent* event)
{
    // Combinations with Ctrl, Alt or Meta are left to others. Shift is let through because many
    // keyboards need it to type a plus, and the keypad flag because its plus and minus carry it.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left means onwards in a right-to-left window and back in a left-to-right one. With
        // right-to-left, Left gives true == true and steps +1, while Right gives false == true and
        // steps -1.
        const bool onwards = (event->key() == Qt::Key_Left) == (layoutDirection() == Qt::RightToLeft);
        step(onwards ? +1 : -1);
        // Taken even at either end of the list, so an arrow key never scrolls the view instead.
        return true;
    }
    case Qt::Key_Plus:
    // On many keyboards this is the plus key pressed without Shift.
    case Qt::Key_Equal:
        zoomBy(kZoomStep);
        return true;
    case Qt::Key_Minus:
        zoomBy(1 / kZoomStep);
        return true;
    default:
        return false;
    }
}

void AttachmentViewer::keyPressEvent(QKeyEvent* event)
{
    // Keys not used here keep the dialog's own meaning, such as Escape to close.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool AttachmentViewer::eventFilter(QObject* watched, QEvent* event)
{
    const bool onViewport = watched == picture_->viewport() || watched == pdfView_->viewport();
    // Seen before the view gets it, since the view would scroll on the arrow keys. A false answer
    // lets the key through, so Page Up and Page Down still reach the view.
    if (event->type() == QEvent::KeyPress && !onViewport)
        return handleKey(static_cast<QKeyEvent*>(event));
    if (!onViewport)
        return QDialog::eventFilter(watched, event);
    // Both views are scroll areas, so one piece of code drags either of them.
    auto* area = watched == picture_->viewport() ? static_cast<QAbstractScrollArea*>(picture_)
                                                 : static_cast<QAbstractScrollArea*>(pdfView_);
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel turn without Ctrl is left to the view, which scrolls; a purely sideways one has
        // no direction to zoom in.
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0)
            return false;
        // Only the direction counts: each event is one step, however far the wheel turned.
        zoomBy(wheel->angleDelta().y() > 0 ? kZoomStep : 1 / kZoomStep);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        dragFrom_ = mouse->position().toPoint();
        area->viewport()->setCursor(Qt::ClosedHandCursor);
        // The press is consumed, so the view does not act on it as well.
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        // The picture follows the hand: the scroll bars move the other way.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QPoint moved = at - dragFrom_;
        // Moved along with every event, so the next difference is the latest stretch alone and not
        // the whole way since the press.
        dragFrom_ = at;
        QScrollBar* across = area->horizontalScrollBar();
        // A hand moving 10 pixels to the right lowers the value by 10, which shifts the content 10
        // to the right. This relies on both views being laid out left to right, where the
        // horizontal bar is not mirrored.
        across->setValue(across->value() - moved.x());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging_)
            return false;
        dragging_ = false;
        // Takes the closed hand away again; the viewport falls back to the cursor it would
        // otherwise have.
        area->viewport()->unsetCursor();
        return true;
    default:
        return false;
    }
}

} // namespace clinic
