#pragma once

#include "platform/Label.h"

class VEXOBookShelfButton;

// Told which tab label of the bookshelf screen was tapped.
class VEXOBookShelfButtondelegate {
public:
    virtual ~VEXOBookShelfButtondelegate() = default;
    virtual void myLabel(VEXOBookShelfButton* label, int tag) = 0;
};

// A tab label of the bookshelf screen's head bar: white, centred
// Helvetica-Bold 18 on a clear background, which takes touches. A touch that
// ends over the label (x within its width, y not above it) tells the
// delegate with the label's view tag.
class VEXOBookShelfButton : public platform::Label {
    Q_OBJECT
public:
    explicit VEXOBookShelfButton(QWidget* parent = nullptr);

    // Not owned; the bookshelf screen sets itself.
    VEXOBookShelfButtondelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXOBookShelfButtondelegate* delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VEXOBookShelfButtondelegate* m_delegate = nullptr;
};
