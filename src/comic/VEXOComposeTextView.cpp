/*
 * Enforces the compose limit on every insertion route. Key presses that produce text, committed
 * input-method text and mime-data insertion each ask refuseInsertion, which tests where the
 * insertion would start against kLimit and emits insertionRefused when it refuses. Anything else
 * passes to QPlainTextEdit unchanged.
 */
#include "comic/VEXOComposeTextView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>

VEXOComposeTextView::VEXOComposeTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

int VEXOComposeTextView::residualWordCount() const
{
    // Counts QString units, so the value drops below zero once a paste that started before the
    // limit runs past it: 140 units gives -10.
    return kLimit - int(toPlainText().size());
}

int VEXOComposeTextView::insertionStart() const
{
    // With a selection, a replacement starts at its first character, so selecting text before the
    // limit lets typing replace it even when the text is full.
    return textCursor().selectionStart();
}

bool VEXOComposeTextView::refuseInsertion()
{
    if (acceptsInsertionAt(insertionStart()))
        return false;
    emit insertionRefused();
    return true;
}

void VEXOComposeTextView::keyPressEvent(QKeyEvent* event)
{
    // Editing keys and shortcuts go their way; the paste shortcut ends in
    // insertFromMimeData, which checks itself.
    const bool inserts = !event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete && event->key() != Qt::Key_Escape
        && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
    if (inserts && refuseInsertion()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void VEXOComposeTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && refuseInsertion()) {
        // The composition ends without a text.
        QInputMethodEvent cleared;
        // An empty event ends any pending composition, so the refused text is not left behind as
        // preedit.
        QPlainTextEdit::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void VEXOComposeTextView::insertFromMimeData(const QMimeData* source)
{
    // An empty or text-less paste is never refused and goes straight to the base class.
    if (source && source->hasText() && !source->text().isEmpty() && refuseInsertion())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
