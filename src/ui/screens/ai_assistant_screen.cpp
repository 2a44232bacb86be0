/*
 * Shows a chat page over the AI service, with a strip of alerts above the conversation and a
 * question field below it. The constructor only builds widgets and leaves the first reading to
 * bootstrap(), which runs after a paint and fills the strip and the opening message. A question
 * then goes through send(), which marks the page busy and shows the question, and answer(), which
 * asks the engine, shows the reply and lifts the busy state. Failures derived from std::exception
 * become assistant messages, so the conversation carries them too. The alert and message layouts
 * each end in a stretch that later insertions count on.
 */
#include "ui/screens/ai_assistant_screen.h"

#include "ai/services/ai_service.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/after_paint.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <functional>

namespace clinic {

namespace {

constexpr int kStripHeight = 118;
constexpr int kAlertWidth = 280;
constexpr int kAlertPadding = 12;
constexpr int kAlertDetailLines = 3;
constexpr int kBubbleMaxWidth = 720;
constexpr int kBubblePadding = 14;
constexpr int kQuestionMaxLines = 3;
constexpr int kBubbleTextSize = 14;

// The info case leaves the switch for the final return, which also gives a value outside the
// listed cases the blue of information.
QColor severityColor(AiSeverity severity)
{
    switch (severity) {
    case AiSeverity::critical: return QColor(0xFFFFEBEE);
    case AiSeverity::warning: return QColor(0xFFFFF3E0);
    case AiSeverity::info: break;
    }
    return QColor(0xFFE3F2FD);
}

// `text` wrapped to `width`, at most `maxLines` lines, the last one cut with an ellipsis when the
// text goes on.
QString wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    // Lays the text out without painting it, only to learn where each line breaks. With maxLines
    // 3, two lines are taken as they wrap, and the third receives everything from its start
    // onwards, which stays whole if it fits.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, because it decides how much text
        // the line takes.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line allowed carries the rest of the text, cut to fit.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// One alert of the strip: its title in bold over its details, on the colour of its severity.
QWidget* alertCard(const AiInsight& alert, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("alertCard"));
    card->setFixedWidth(kAlertWidth);
    // QLabel inherits QFrame, so the frame rule names the card's object; a bare QFrame selector
    // would draw the border and rounded corners around the labels too.
    card->setStyleSheet(QStringLiteral("QFrame#alertCard { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                       "QLabel { background: transparent; border: none; }")
                            .arg(severityColor(alert.severity).name(), QColor(colors::outline).name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(kAlertPadding, 10, kAlertPadding, 10);
    column->setSpacing(4);
    auto* title = new QLabel(alert.title, card);
    title->setObjectName(QStringLiteral("alertTitle"));
    title->setFont(AppTheme::font(14, QFont::Bold));
    const QFont detailsFont = AppTheme::font(13);
    // The text gets 280 - 2 * 12 - 2 = 254 pixels: the card's width less its side padding and the
    // one-pixel border on each side. The same font measures the text and is set on the label
    // below, otherwise the breaks would not match what is drawn.
    auto* details = new QLabel(wrappedLines(alert.details, detailsFont, kAlertWidth - 2 * kAlertPadding - 2,
                                            kAlertDetailLines),
                               card);
    details->setObjectName(QStringLiteral("alertDetails"));
    details->setFont(detailsFont);
    // The label may hold a shortened text, so the tooltip keeps the full details within reach.
    details->setToolTip(alert.details);
    details->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::onSurface).name()));
    column->addWidget(title);
    column->addWidget(details);
    column->addStretch(1);
    return card;
}

// A message's text and bullet lines as rich text, every part escaped.
QString bubbleHtml(const AiMessage& message)
{
    QString html = AppTheme::withLineHeight(message.text, 1.5, kBubbleTextSize);
    for (const QString& line : message.lines)
        html += AppTheme::withLineHeight(QStringLiteral("• ") + line, 1.4, kBubbleTextSize);
    return html;
}

// The text of a bubble: as wide as its longest line, at most the bubble's width, wrapping beyond.
class BubbleText : public QLabel {
public:
    BubbleText(const QString& html, QWidget* parent) : QLabel(html, parent)
    {
        setTextFormat(Qt::RichText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // Measures the text in a separate document with the label's own font, so a font set after
    // construction still counts. The two extra pixels leave room for rounding: an ideal width of
    // 300.4 gives 301 + 2 = 303, while 1000 is held to 720 - 2 * 14 = 692 and wraps. The height is
    // then asked for that same width.
    QSize sizeHint() const override
    {
        QTextDocument document;
        document.setDefaultFont(font());
        document.setHtml(text());
        const int width = qMin(qCeil(document.idealWidth()) + 2, kBubbleMaxWidth - 2 * kBubblePadding);
        return {width, heightForWidth(width)};
    }
};

// One message: the user's at the right-hand edge on a faint tint of the primary colour in bold,
// the assistant's at the left-hand edge on white in semi-bold.
QWidget* messageRow(const AiMessage& message, QWidget* parent)
{
    const bool fromUser = message.role == AiMessage::userRole();
    auto* row = new QWidget(parent);
    auto* across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);

    auto* bubble = new QFrame(row);
    bubble->setObjectName(fromUser ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"));
    bubble->setMaximumWidth(kBubbleMaxWidth);
    QColor fill(colors::primary);
    fill.setAlphaF(0.08);
    // The user's tint is written with its alpha channel; the plain colour name would drop it and
    // fill the bubble with the solid primary colour.
    bubble->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }"
                                         "QLabel { background: transparent; border: none; color: %4; }")
                              .arg(bubble->objectName(),
                                   fromUser ? fill.name(QColor::HexArgb) : QColor(colors::surface).name(),
                                   QColor(colors::outline).name(), QColor(colors::onSurface).name()));
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(kBubblePadding, 10, kBubblePadding, 10);
    auto* text = new BubbleText(bubbleHtml(message), bubble);
    text->setObjectName(QStringLiteral("bubbleText"));
    text->setFont(AppTheme::font(kBubbleTextSize, fromUser ? QFont::Bold : QFont::DemiBold));
    inside->addWidget(text);

    // Whatever the reading direction, the user's side is the right and the assistant's the left;
    // a row's first item stands at the start edge, the right in a right-to-left window.
    const bool bubbleFirst = fromUser == (parent->layoutDirection() == Qt::RightToLeft);
    if (!bubbleFirst)
        across->addStretch(1);
    across->addWidget(bubble);
    if (bubbleFirst)
        across->addStretch(1);
    return row;
}

// The question field: one line at first, growing to three as the text does; Enter sends and
// Shift+Enter starts a new line.
class QuestionField : public QPlainTextEdit {
public:
    QuestionField(const QString& label, std::function<void()> submit, QWidget* parent)
        : QPlainTextEdit(parent), submit_(std::move(submit))
    {
        setPlaceholderText(label);
        setToolTip(label);
        // Tab moves on to the next control instead of typing a tab character into the question.
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height follows the document, so typing, clearing the field and a quick question put
        // in by code all refit it through the same path.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitHeight(); });
        fitHeight();
    }

protected:
    // Returning without calling the base class keeps Enter from adding a line break to the text.
    // Key_Enter is the keypad's key. With Shift held, the event goes on to the editor, which
    // inserts the new line.
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & Qt::ShiftModifier)) {
            submit_();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // A new width can wrap the same text into a different number of lines, so the height is
        // worked out again.
        fitHeight();
    }

private:
    void fitHeight()
    {
        // Lines as wrapped on screen, between one and three; a longer question scrolls.
        int lines = 0;
        // A block not laid out yet may report no lines and still counts as one, so an empty field
        // keeps the height of one line. Two paragraphs wrapped to 2 and 3 lines count as 5, which
        // turns the scroll bar on and is then cut to 3.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
        // The scroll bar only once the question outgrows the field.
        setVerticalScrollBarPolicy(lines > kQuestionMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        lines = qMin(lines, kQuestionMaxLines);
        // Border and padding: whatever the field adds around its viewport.
        ensurePolished();
        const int chrome = qMax(0, height() - viewport()->height());
        // For example, two lines of 20 pixels, a document margin of 4 and 10 pixels of chrome give
        // 40 + 8 + 10 + 2 = 60.
        const int wanted = lines * fontMetrics().lineSpacing() + 2 * qCeil(document()->documentMargin()) + chrome + 2;
        // Setting the height causes a resize, which calls this method again; the comparison ends
        // that round once the height is right.
        if (wanted != height())
            setFixedHeight(wanted);
    }

    std::function<void()> submit_;
};

// A ready question: pressing it puts its label into the question field.
class QuickChip : public QPushButton {
public:
    QuickChip(const QString& label, const std::function<void()>& action, QWidget* parent) : QPushButton(label, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setProperty("kind", QStringLiteral("outlined"));
        setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 6px 14px; font-weight: 600; }"));
        connect(this, &QPushButton::clicked, this, action);
    }
};

} // namespace

AiAssistantScreen::AiAssistantScreen(ClinicRepo& repo, std::optional<qint64> patientId, QWidget* parent)
    : PageFrame(patientId ? QStringLiteral("المساعد الذكي للمريض") : QStringLiteral("Olva AI Assistant"), parent),
      repo_(repo), patientId_(patientId)
{
    setObjectName(QStringLiteral("aiAssistantScreen"));

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    alertStrip_ = new QScrollArea(body);
    alertStrip_->setObjectName(QStringLiteral("alertStrip"));
    alertStrip_->setFixedHeight(kStripHeight);
    alertStrip_->setFrameShape(QFrame::NoFrame);
    alertStrip_->setWidgetResizable(true);
    alertStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget(alertStrip_);
    alertCards_ = new QHBoxLayout(strip);
    alertCards_->setContentsMargins(0, 0, 0, 0);
    alertCards_->setSpacing(10);
    alertCards_->addStretch(1);
    alertStrip_->setWidget(strip);
    // QScrollArea::setWidget turns on the widget's background filling, so this has to come after
    // it; otherwise the strip would cover the page's background with its own.
    alertStrip_->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    alertStrip_->hide();

    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(chips, 8);
    const QStringList questions = quickQuestions();
    for (int i = 0; i < questions.size(); ++i) {
        // The text replaces whatever the field holds and is not sent. The field is created further
        // down, which is fine because a chip can only be pressed once the constructor is done; the
        // question is copied, as the list is local.
        auto* chip = new QuickChip(questions[i], [this, q = questions[i]] { question_->setPlainText(q); }, chips);
        chip->setObjectName(QStringLiteral("quickChip%1").arg(i));
        flow->addWidget(chip);
    }

    conversation_ = new QScrollArea(body);
    conversation_->setObjectName(QStringLiteral("conversation"));
    conversation_->setFrameShape(QFrame::NoFrame);
    conversation_->setWidgetResizable(true);
    conversation_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(conversation_);
    bubbles_ = new QVBoxLayout(list);
    bubbles_->setContentsMargins(0, 4, 0, 4);
    bubbles_->setSpacing(10);
    // The ring keeps the first place in the conversation's layout even when hidden, so messages
    // are inserted after it.
    loading_ = new ProgressRing(list);
    loading_->setObjectName(QStringLiteral("assistantLoading"));
    bubbles_->addWidget(loading_, 0, Qt::AlignHCenter);
    // Takes the spare height below the messages; appendMessage() relies on it being the last item.
    bubbles_->addStretch(1);
    conversation_->setWidget(list);
    conversation_->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);

    auto* questionRow = new QHBoxLayout;
    questionRow->setSpacing(10);
    question_ = new QuestionField(QStringLiteral("اكتب سؤالك عن المرضى أو التقارير أو التنبيهات"), [this] { send(); },
                                  body);
    question_->setObjectName(QStringLiteral("questionField"));
    sendButton_ = new QPushButton(AppTheme::icon(QStringLiteral("auto_awesome"), Qt::white), QStringLiteral("إرسال"), body);
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    sendButton_->setIconSize(QSize(18, 18));
    sendButton_->setCursor(Qt::PointingHandCursor);
    sending_ = new ButtonBusyIndicator(sendButton_);
    connect(sendButton_, &QPushButton::clicked, this, &AiAssistantScreen::send);
    questionRow->addWidget(question_, 1);
    // Keeps the button level with the foot of the field as the field grows to three lines.
    questionRow->addWidget(sendButton_, 0, Qt::AlignBottom);

    column->addWidget(alertStrip_);
    column->addWidget(chips);
    column->addWidget(conversation_, 1);
    column->addLayout(questionRow);
    setBody(body);

    // The frame paints first; the engine reads right after.
    runAfterNextPaint(this, [this] { bootstrap(); });
}

// Does nothing when no navigation stack is found for the given widget. Without a patient the page
// opens with a general greeting, with one it opens with that patient's summary.
void AiAssistantScreen::open(QWidget* from, ClinicRepo& repo, std::optional<qint64> patientId)
{
    if (NavigationStack* stack = NavigationStack::of(from))
        stack->push(new AiAssistantScreen(repo, patientId));
}

QStringList AiAssistantScreen::quickQuestions()
{
    // The order numbers the chips' object names, quickChip0 to quickChip3, and the wording is the
    // very text the engine receives if the question is sent unchanged.
    return {QStringLiteral("لخص المرضى"), QStringLiteral("اعرض التنبيهات الذكية"), QStringLiteral("حلل المخزون"),
            QStringLiteral("حلل المعامل")};
}

void AiAssistantScreen::bootstrap()
{
    const OlvaAiService engine(repo_);
    AiMessage first;
    // Both reads share one try block, so a failed patient summary also discards alerts that were
    // already read, and the page shows the error message alone.
    try {
        alerts_ = engine.dashboardAlerts();
        first = patientId_ ? engine.summarizePatient(*patientId_)
                           : AiMessage::fromAssistant(QStringLiteral("مرحبًا بك في Olva AI Assistant. أستطيع تلخيص المرضى، "
                                                                     "إبراز التنبيهات، ومساعدتك في قراءة بيانات النظام الحالية."),
                                                      {QStringLiteral("جرّب: لخص المرضى"),
                                                       QStringLiteral("جرّب: اعرض التنبيهات الذكية"),
                                                       QStringLiteral("جرّب: حلل المعامل أو المخزون")});
    } catch (const std::exception& error) {
        // Say why the page stays empty rather than leave it blank.
        alerts_.clear();
        first = AiMessage::fromAssistant(QStringLiteral("تعذّر تحميل بيانات المساعد: ") + failureMessage(error));
    }
    // Reached after success and failure alike, so the ring does not go on turning beside an error.
    loading_->hide();
    showAlerts();
    appendMessage(first);
}

void AiAssistantScreen::showAlerts()
{
    // The strip's stretch stays last, after the cards.
    while (alertCards_->count() > 1) {
        // takeAt() only detaches the item and passes it to the caller, so the card and its layout
        // item are both deleted here. Three cards and the stretch count 4; the loop stops at 1,
        // with the stretch left.
        QLayoutItem* item = alertCards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < alerts_.size(); ++i)
        alertCards_->insertWidget(i, alertCard(alerts_[i], alertStrip_->widget()));
    // Without alerts the whole strip is hidden and its fixed height goes back to the conversation.
    alertStrip_->setVisible(!alerts_.isEmpty());
}

// Keeps the message in the page's list and draws its row. The first message finds the ring and the
// stretch, a count of 2, and goes in at 1; the next finds 3 and goes in at 2.
void AiAssistantScreen::appendMessage(const AiMessage& message)
{
    messages_.append(message);
    // Before the stretch at the end, so the conversation reads from the top.
    bubbles_->insertWidget(bubbles_->count() - 1, messageRow(message, bubbles_->parentWidget()));
}

// Serves both the button and Enter. The field stays usable while an answer is pending, so the busy
// check here is what holds back a second question; its text is then left in the field.
void AiAssistantScreen::send()
{
    const QString question = question_->toPlainText().trimmed();
    if (question.isEmpty() || busy_)
        return;
    setBusy(true);
    appendMessage(AiMessage::fromUser(question));
    // The question was copied beforehand, and the callback below carries that copy, so clearing
    // the field does not affect what is asked.
    question_->clear();
    // The question and the busy button paint before the engine reads.
    runAfterNextPaint(this, [this, question] { answer(question); });
}

// Completes what send() began. Errors are caught before the last two calls, so the reply or its
// error text is shown and the page then accepts questions again.
void AiAssistantScreen::answer(const QString& question)
{
    AiMessage reply;
    try {
        reply = OlvaAiService(repo_).ask(question);
    } catch (const std::exception& error) {
        // A failed answer says why and frees the field for the next question.
        reply = AiMessage::fromAssistant(QStringLiteral("تعذّر الحصول على إجابة: ") + failureMessage(error));
    }
    appendMessage(reply);
    setBusy(false);
}

// The flag that send() checks and the indicator on the button change together here, so what the
// user sees matches what the page accepts.
void AiAssistantScreen::setBusy(bool busy)
{
    busy_ = busy;
    sending_->setBusy(busy);
}

} // namespace clinic
