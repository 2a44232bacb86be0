#include "ui/widgets/searchable_combo.h"

#include <QCompleter>
#include <QEvent>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace clinic {

SearchableComboBox::SearchableComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Enter on a text that is no choice adds nothing; a text equal to a choice chooses it.
    setInsertPolicy(QComboBox::NoInsert);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumContentsLength(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->setPlaceholderText(QStringLiteral("اكتب للبحث"));
    alignToStartEdge();

    // The completer an editable drop-down brings, matching anywhere in a choice.
    QCompleter* choices = completer();
    choices->setFilterMode(Qt::MatchContains);
    choices->setCaseSensitivity(Qt::CaseInsensitive);
    choices->setCompletionMode(QCompleter::PopupCompletion);
    choices->setMaxVisibleItems(10);

    connect(this, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT selectedIdChanged(selectedId()); });
    // Enter reaches the line edit whether the list of matches is open or not (the list hands its
    // keys to the field); the choice is made before editingFinished undoes the typed text.
    connect(lineEdit(), &QLineEdit::returnPressed, this, &SearchableComboBox::chooseTypedMatch);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &SearchableComboBox::showChosenText);
}

void SearchableComboBox::setChoices(const QList<Choice>& choices)
{
    const std::optional<qint64> before = selectedId();
    {
        // One reset of the model instead of a signal per row: a catalogue of a thousand items
        // fills at once.
        const QSignalBlocker blocker(this);
        auto* rows = new QStandardItemModel(0, 1, this);
        QList<QStandardItem*> items;
        items.reserve(choices.size());
        for (const Choice& choice : choices) {
            auto* item = new QStandardItem(choice.text);
            item->setData(choice.id, Qt::UserRole);
            items.append(item);
        }
        rows->insertColumn(0, items);
        setModel(rows);   // deletes the previous rows and hands the new ones to the completer
        setCurrentIndex(before ? findData(*before) : -1);
    }
    if (selectedId() != before)
        Q_EMIT selectedIdChanged(selectedId());
}

std::optional<qint64> SearchableComboBox::selectedId() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return itemData(currentIndex()).toLongLong();
}

void SearchableComboBox::selectId(std::optional<qint64> id)
{
    setCurrentIndex(id ? findData(*id) : -1);
    showChosenText();
}

void SearchableComboBox::alignToStartEdge()
{
    // A line edit aligns a text by the text's own direction: a choice that starts with a Latin
    // code would sit at the far edge of a right-to-left form.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    lineEdit()->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

void SearchableComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToStartEdge();
}

void SearchableComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    showChosenText();
}

int SearchableComboBox::matchOf(const QString& typed) const
{
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty())
        return -1;
    const int exact = findText(wanted, Qt::MatchFixedString);
    // The matches of the completer: containing the text, in any case, in the choices' order.
    return exact >= 0 ? exact : findText(wanted, Qt::MatchContains);
}

void SearchableComboBox::chooseTypedMatch()
{
    const QString typed = lineEdit()->text();
    if (currentIndex() >= 0 && typed == itemText(currentIndex()))
        return;
    const int match = matchOf(typed);
    if (match >= 0)
        setCurrentIndex(match);
    completer()->popup()->hide();
}

void SearchableComboBox::showChosenText()
{
    const QString typed = lineEdit()->text();
    const QString chosen = currentIndex() < 0 ? QString() : itemText(currentIndex());
    if (typed == chosen)
        return;
    // A choice typed out in full (any case) is chosen; anything else is undone.
    const int exact = findText(typed.trimmed(), Qt::MatchFixedString);
    if (!typed.trimmed().isEmpty() && exact >= 0)
        setCurrentIndex(exact);
    else
        setEditText(chosen);
}

} // namespace clinic
