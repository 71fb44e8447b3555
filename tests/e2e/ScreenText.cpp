#include "ScreenText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <vector>

namespace ScreenText {

namespace {

// The faces the app asks for, in its order (its own views), or the CJK face
// alone (the alerts, whose default face falls back to it for every glyph).
QFont appFont(int pixelSize, bool bold, bool appFaces)
{
    QFont font;
    if (appFaces) {
        font.setFamilies({ QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("WenQuanYi Micro Hei") });
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamilies({ QStringLiteral("WenQuanYi Micro Hei") });
    }
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

struct Grey {
    int width = 0;
    int height = 0;
    std::vector<float> values;
    float at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

Grey greyOf(const QImage& image, const QRect& rect)
{
    Grey g;
    g.width = rect.width();
    g.height = rect.height();
    g.values.resize(size_t(g.width) * size_t(g.height));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < g.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(rect.y() + y));
        for (int x = 0; x < g.width; ++x)
            g.values[size_t(y) * size_t(g.width) + size_t(x)] = float(qGray(line[rect.x() + x]));
    }
    return g;
}

// The text in black on white, cropped to its ink.
Grey renderText(const QString& text, int pixelSize, bool bold, bool appFaces)
{
    const QFont font = appFont(pixelSize, bold, appFaces);
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(text).adjusted(-4, -2, 4, 2);
    QImage image(bounds.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(-bounds.x(), -bounds.y(), text);
    }
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 250) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // Paper around the ink, wider at the sides, so that "50" is not found
    // inside "500".
    const QRect ink = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-3, -1, 3, 1) & image.rect();
    return greyOf(image, ink);
}

} // namespace

Match find(const QImage& shot, const QRect& region, const QString& text, int minSize, int maxSize)
{
    Match best;
    const QRect area = region & shot.rect();
    if (area.isEmpty() || text.isEmpty())
        return best;
    const Grey screen = greyOf(shot, area);
    const int W = screen.width;
    const int H = screen.height;
    // Sums of grey and grey squared over any window in constant time.
    std::vector<double> sum(size_t(W + 1) * size_t(H + 1), 0.0), sumSq(sum.size(), 0.0);
    for (int y = 0; y < H; ++y) {
        double row = 0, rowSq = 0;
        for (int x = 0; x < W; ++x) {
            const double v = screen.at(x, y);
            row += v;
            rowSq += v * v;
            const size_t i = size_t(y + 1) * size_t(W + 1) + size_t(x + 1);
            sum[i] = sum[i - size_t(W + 1)] + row;
            sumSq[i] = sumSq[i - size_t(W + 1)] + rowSq;
        }
    }
    auto windowSum = [W](const std::vector<double>& table, int x, int y, int w, int h) {
        const size_t stride = size_t(W + 1);
        return table[size_t(y + h) * stride + size_t(x + w)] - table[size_t(y) * stride + size_t(x + w)]
            - table[size_t(y + h) * stride + size_t(x)] + table[size_t(y) * stride + size_t(x)];
    };
    // A text of CJK glyphs only is drawn by the CJK face either way.
    bool latin = false;
    for (const QChar c : text)
        latin = latin || c.unicode() < 0x2e80;
    const int styles = latin ? 4 : 2;
    for (int size = minSize; size <= maxSize; ++size) {
        for (int style = 0; style < styles; ++style) {
            const bool bold = style & 1;
            const Grey t = renderText(text, size, bold, style < 2);
            if (t.width == 0 || t.width > W || t.height > H)
                continue;
            const int n = t.width * t.height;
            double tSum = 0, tSumSq = 0;
            // Only the inked pixels differ from the paper; the cross term
            // over the paper follows from the window's plain sum.
            struct Ink {
                int offset;
                float depth; // 255 - grey
            };
            std::vector<Ink> ink;
            for (int y = 0; y < t.height; ++y) {
                for (int x = 0; x < t.width; ++x) {
                    const float v = t.at(x, y);
                    tSum += v;
                    tSumSq += double(v) * v;
                    if (v < 255.0f)
                        ink.push_back({ y * W + x, 255.0f - v });
                }
            }
            const double tMean = tSum / n;
            const double tVar = tSumSq - tSum * tMean;
            if (tVar <= 0 || ink.empty())
                continue;
            for (int oy = 0; oy + t.height <= H; ++oy) {
                for (int ox = 0; ox + t.width <= W; ++ox) {
                    const double s = windowSum(sum, ox, oy, t.width, t.height);
                    const double sVar = windowSum(sumSq, ox, oy, t.width, t.height) - s * s / n;
                    if (sVar <= 1e-6)
                        continue;
                    const float* base = &screen.values[size_t(oy) * size_t(W) + size_t(ox)];
                    double inked = 0;
                    for (const Ink& k : ink)
                        inked += double(base[k.offset]) * k.depth;
                    // sum of screen * (template - mean)
                    const double cross = 255.0 * s - inked - tMean * s;
                    // Light text on a dark ground matches as well as dark on
                    // light.
                    const double score = std::abs(cross) / std::sqrt(sVar * tVar);
                    if (score > best.score) {
                        best.score = score;
                        best.at = QRect(area.x() + ox, area.y() + oy, t.width, t.height);
                        best.pixelSize = size;
                    }
                }
            }
            // The same face draws the same pixels: a near-perfect match ends
            // the search.
            if (best.score >= 0.99)
                return best;
        }
    }
    return best;
}

bool contains(const QImage& shot, const QRect& region, const QString& text, double threshold, int minSize,
    int maxSize)
{
    return find(shot, region, text, minSize, maxSize).score >= threshold;
}

} // namespace ScreenText
