/*
 * Builds new parentless platform labels. Every sized getter passes a point size to boldLabel,
 * which sets Helvetica bold, while getClearLabel keeps the label's default font. Two calls never
 * share a label.
 */
#include "common/VEXOGetLabel.h"

#include "platform/Fonts.h"
#include "platform/Label.h"

namespace {

platform::Label* boldLabel(int size)
{
    auto* label = new platform::Label;
    label->setFont(platform::Fonts::helveticaBold(size));
    return label;
}

} // namespace

platform::Label* VEXOGetLabel::getClearLabel()
{
    return new platform::Label; // the default label font, clear background
}

// The same 14-point face as getNomalLabel_14.
platform::Label* VEXOGetLabel::getMostLabel() { return boldLabel(14); }
// The same 16-point face as getNomalLabel_16 and getNomalLabel_16_ST.
platform::Label* VEXOGetLabel::getNomalLabel() { return boldLabel(16); }
platform::Label* VEXOGetLabel::getNomalLabel_10() { return boldLabel(10); }
platform::Label* VEXOGetLabel::getNomalLabel_11() { return boldLabel(11); }
platform::Label* VEXOGetLabel::getNomalLabel_12() { return boldLabel(12); }
platform::Label* VEXOGetLabel::getNomalLabel_13() { return boldLabel(13); }
platform::Label* VEXOGetLabel::getNomalLabel_14() { return boldLabel(14); }
platform::Label* VEXOGetLabel::getNomalLabel_15() { return boldLabel(15); }
platform::Label* VEXOGetLabel::getNomalLabel_16() { return boldLabel(16); }
platform::Label* VEXOGetLabel::getNomalLabel_16_ST() { return boldLabel(16); }
platform::Label* VEXOGetLabel::getNomalLabel_17() { return boldLabel(17); }
platform::Label* VEXOGetLabel::getNomalLabel_18() { return boldLabel(18); }
platform::Label* VEXOGetLabel::getNomalLabel_19() { return boldLabel(19); }
// Passes 35, not 20.
platform::Label* VEXOGetLabel::getNomalLabel_20() { return boldLabel(35); }
platform::Label* VEXOGetLabel::getNomalLabel_35() { return boldLabel(35); }
