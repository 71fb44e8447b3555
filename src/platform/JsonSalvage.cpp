#include "platform/JsonSalvage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace platform {

namespace {

// A scan over the bytes of one damaged text. Each read... function starts at
// `pos` and either reads a whole piece (moving `pos` past it) or stops at the
// first fault.
class Salvager {
public:
    explicit Salvager(const QByteArray& text)
        : m_text(text)
    {
    }

    // The object starting at `pos` ('{'), with its whole members; `whole` tells
    // whether its closing brace was reached.
    QJsonObject readObject(bool* whole, int depth = 0)
    {
        *whole = false;
        QJsonObject object;
        if (depth > kMaxDepth || !take('{'))
            return object;
        skipSpace();
        if (take('}')) {
            *whole = true;
            return object;
        }
        for (;;) {
            skipSpace();
            QJsonValue name;
            if (!readScalar(&name) || !name.isString())
                return object;
            skipSpace();
            if (!take(':'))
                return object;
            skipSpace();
            QJsonValue value;
            if (peek() == '{') {
                bool inner = false;
                const QJsonObject nested = readObject(&inner, depth + 1);
                if (!inner) {
                    // Cut inside: the members that read count, and the
                    // scan ends here.
                    if (!nested.isEmpty())
                        object.insert(name.toString(), nested);
                    return object;
                }
                value = nested;
            } else if (!readWhole(&value)) {
                return object;
            }
            object.insert(name.toString(), value);
            skipSpace();
            const char next = peek();
            if (next != ',' && next != '}')
                return object;
            ++m_pos;
            if (next == '}') {
                *whole = true;
                return object;
            }
        }
    }

private:
    static constexpr int kMaxDepth = 64;

    char peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : '\0'; }
    bool take(char c)
    {
        if (peek() != c || m_pos >= m_text.size())
            return false;
        ++m_pos;
        return true;
    }
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return;
            ++m_pos;
        }
    }

    // Decodes one whole JSON value text through Qt's own parser.
    static bool decode(const QByteArray& raw, QJsonValue* value)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson("[" + raw + "]", &error);
        if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
            return false;
        *value = document.array().first();
        return true;
    }

    // A text (whole once its closing quote is read), a number or a literal
    // (whole only when a separator follows: at the end of the text it may
    // have lost digits).
    bool readScalar(QJsonValue* value)
    {
        const qsizetype start = m_pos;
        if (peek() == '"') {
            ++m_pos;
            while (m_pos < m_text.size()) {
                const char c = m_text.at(m_pos);
                if (c == '\\') {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                if (c == '"')
                    return decode(m_text.mid(start, m_pos - start), value);
            }
            return false; // no closing quote
        }
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                return m_pos > start && decode(m_text.mid(start, m_pos - start), value);
            ++m_pos;
        }
        return false; // ran to the end: the value may have lost its tail
    }

    // Any whole value but an object: arrays are taken whole or not at all.
    bool readWhole(QJsonValue* value)
    {
        if (peek() != '[')
            return readScalar(value);
        const qsizetype start = m_pos;
        int level = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c == '"') {
                QJsonValue ignored;
                if (!readScalar(&ignored))
                    return false;
                continue;
            }
            ++m_pos;
            if (c == '[' || c == '{') {
                ++level;
            } else if (c == ']' || c == '}') {
                if (--level == 0)
                    return decode(m_text.mid(start, m_pos - start), value);
            }
        }
        return false;
    }

    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

} // namespace

QJsonObject salvageJsonObject(const QByteArray& text)
{
    // Leading white space and a byte-order mark are not damage.
    qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size() && QByteArrayView(" \t\r\n").contains(text.at(start)))
        ++start;
    const QByteArray body = text.mid(start);
    Salvager inner(body);
    bool whole = false;
    return inner.readObject(&whole);
}

} // namespace platform
