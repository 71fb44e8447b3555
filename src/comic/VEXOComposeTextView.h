#pragma once

#include <QPlainTextEdit>

// The text of the compose panel with its limit: an insertion (typing, a
// paste, a committed input-method text) whose range starts at position
// `limit` or later is refused; one that starts before it is taken whole, so
// a paste can make the text longer than the limit. Deleting is always
// allowed, so an over-long text can be shortened from its end. Plain text
// only.
class VEXOComposeTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kLimit = 130;

    explicit VEXOComposeTextView(QWidget* parent = nullptr);

    // The characters left: the limit minus the length (negative when over).
    int residualWordCount() const;
    // Whether an insertion starting at `position` is taken.
    static bool acceptsInsertionAt(int position) { return position < kLimit; }

signals:
    // An insertion was refused.
    void insertionRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Where an insertion would start: the start of the selection.
    int insertionStart() const;
    bool refuseInsertion();
};
