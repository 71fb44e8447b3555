#pragma once

class QWidget;

namespace platform {

// Numeric view tags, as the tablet toolkit has them: any widget can carry one
// integer tag (0 when none was set) and be found again from an ancestor.
void setTag(QWidget* view, int tag);
int tag(const QWidget* view);

// Depth-first search that starts with `root` itself, then its child widgets in
// stacking order (back to front), each subtree before the next sibling.
QWidget* viewWithTag(QWidget* root, int tag);

} // namespace platform
