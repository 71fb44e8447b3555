#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace platform {

// What still reads from a JSON object text that was cut short or damaged:
// every member whose value is whole before the first fault: a text with its
// closing quote, an array or object with its closing bracket, a number or
// literal followed by a separator. A value cut in the middle (a number that
// lost digits, a text without its closing quote) is left out rather than
// read wrongly. An object cut short inside keeps its whole members; an array
// counts only whole. Nothing when the text does not start as an object.
QJsonObject salvageJsonObject(const QByteArray& text);

} // namespace platform
