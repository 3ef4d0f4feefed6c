#include "theme/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>

namespace {
constexpr const char *installedFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct LoadedFont {
    QString family;
    bool loaded = false;
};

const LoadedFont &loadedFont()
{
    static const LoadedFont font = [] {
        LoadedFont result;
        const int id = QFontDatabase::addApplicationFont(Icons::fontPath());
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                result.family = families.first();
                result.loaded = true;
            }
        }
        return result;
    }();
    return font;
}

void paintGlyph(QPainter &painter, const QRectF &rect, Icon icon, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(Icons::font(std::min(rect.width(), rect.height())));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, Icons::glyph(icon));
    painter.restore();
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(Icon icon, const QColor &color, const QColor &disabledColor, const QColor &checkedColor)
        : _icon(icon)
        , _color(color)
        , _disabledColor(disabledColor.isValid() ? disabledColor : QColor(color.red(), color.green(), color.blue(), 110))
        , _checkedColor(checkedColor.isValid() ? checkedColor : color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QColor color = mode == QIcon::Disabled ? _disabledColor : state == QIcon::On ? _checkedColor : _color;
        paintGlyph(*painter, rect, _icon, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return result;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(_icon, _color, _disabledColor, _checkedColor); }

private:
    Icon _icon;
    QColor _color;
    QColor _disabledColor;
    QColor _checkedColor;
};
} // namespace

QString Icons::fontPath()
{
    return QString::fromLatin1(installedFont);
}

bool Icons::available()
{
    return loadedFont().loaded;
}

QFont Icons::font(qreal pixelSize)
{
    QFont font(loadedFont().family);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString Icons::glyph(Icon icon)
{
    const char32_t codepoint = static_cast<char32_t>(icon);
    return QString::fromUcs4(&codepoint, 1);
}

bool Icons::hasGlyph(Icon icon)
{
    return available() && QFontMetricsF(font(24)).inFontUcs4(static_cast<uint>(icon));
}

QPixmap Icons::pixmap(Icon icon, int logicalSize, const QColor &color, qreal devicePixelRatio)
{
    const int side = qRound(logicalSize * devicePixelRatio);
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        paintGlyph(painter, QRectF(0, 0, side, side), icon, color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon Icons::icon(Icon icon, const QColor &color, const QColor &disabledColor, const QColor &checkedColor)
{
    return QIcon(new GlyphIconEngine(icon, color, disabledColor, checkedColor));
}
