#pragma once

#include "common/VEXOTabLabel.h"

class VEXOBookShelfButton;

// Told which tab label of the bookshelf screen was tapped.
class VEXOBookShelfButtondelegate {
public:
    virtual ~VEXOBookShelfButtondelegate() = default;
    virtual void myLabel(VEXOBookShelfButton* label, int tag) = 0;
};

// A tab label of the bookshelf screen's head bar. Only the end of a touch
// counts, whatever the button: one that ends over the label (x within its
// width, y not above it), while the label has a height, tells the delegate
// with the label's view tag.
class VEXOBookShelfButton : public VEXOTabLabel {
    Q_OBJECT
public:
    explicit VEXOBookShelfButton(QWidget* parent = nullptr);

    // Not owned; the bookshelf screen sets itself.
    VEXOBookShelfButtondelegate* delegate() const { return m_delegate; }
    void setDelegate(VEXOBookShelfButtondelegate* delegate) { m_delegate = delegate; }

protected:
    void tapped() override;

private:
    VEXOBookShelfButtondelegate* m_delegate = nullptr;
};
