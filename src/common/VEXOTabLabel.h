#pragma once

#include "platform/Label.h"

#include <QFlags>

// A tab label of a screen's head bar: centred white Helvetica-Bold 18 on a
// clear background, a label that takes touches and acts as a button. A
// touch that ends on it (x from 0 to its width, y not above its top) is a
// tap, which the tab hands to its own delegate in tapped(). Each kind of tab
// names the further rules its taps follow.
class VEXOTabLabel : public platform::Label {
    Q_OBJECT
public:
    enum TapRule {
        // Only touches of the main (left) button count.
        MainButtonOnly = 0x1,
        // The touch must have begun on the label.
        BegunHere = 0x2,
        // A label with no height takes no taps.
        NotWhenFlat = 0x4,
    };
    Q_DECLARE_FLAGS(TapRules, TapRule)

    explicit VEXOTabLabel(TapRules rules, QWidget* parent = nullptr);

    TapRules tapRules() const { return m_rules; }

protected:
    // A touch ended on the label under its rules.
    virtual void tapped() = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool countsAsTap(const QMouseEvent* event, bool begunHere) const;

    const TapRules m_rules;
    bool m_pressed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VEXOTabLabel::TapRules)
