#include "piano_widget.h"

#include "features/keyboard/piano_layout.h"
#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// A piano looks like a piano in both themes: its colours are its own.
const QColor whiteKey(0xFFFFFF);
const QColor blackKey(0x1E1E22);
const QColor activeWhite(0xFFD98A);  // light amber
const QColor activeBlack(0x4A4A50);  // dark grey
const QColor activeEdge(0xF08C00);   // orange
const QColor keyOutline(0x9A9AA2);
const QColor whiteLabel(0x6B6B73);
const QColor blackLabel(0xD0D0D6);
constexpr double edgeHeight = 4;
constexpr double labelSize = 9;
constexpr double smallestLabelSize = 4;
constexpr double labelPadding = 1.5; // on each side of a name, and above the lit edge
} // namespace

PianoWidget::PianoWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyboard-piano"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PianoWidget::setOctaveShift(int shift)
{
    if (shift == _octaveShift)
        return;
    _octaveShift = shift;
    update();
}

void PianoWidget::setActiveNotes(const QSet<int> &notes)
{
    if (notes == _active)
        return;
    _active = notes;
    update();
}

QSizeF PianoWidget::logicalSize() const
{
    const AppTheme &theme = AppTheme::current();
    return {theme.logical(width()), theme.logical(height())};
}

std::optional<int> PianoWidget::keyAt(QPointF position) const
{
    const double scale = AppTheme::current().scale();
    return piano::keyAt(position / scale, logicalSize(), _octaveShift);
}

QColor PianoWidget::keyFill(int note) const
{
    const bool active = _active.contains(note);
    if (piano::isWhite(note))
        return active ? activeWhite : whiteKey;
    return active ? activeBlack : blackKey;
}

QList<PianoWidget::KeyLabel> PianoWidget::labels() const
{
    const AppTheme &theme = AppTheme::current();
    // The painter is scaled to logical pixels, so the font is too: a themed font
    // already carries the UI scale once.
    const auto fontOf = [&theme](double size) { return theme.font(size / theme.scale()); };
    const QList<piano::KeyRect> keys = piano::keyRects(logicalSize(), _octaveShift);
    double blackBottom = 0;
    for (const piano::KeyRect &key : keys)
        if (key.black)
            blackBottom = std::max(blackBottom, key.rect.bottom());
    // Names are shown alike across a row of keys: when one black key's (or one white
    // key's) name does not fit, that row shows none but the C keys'.
    bool blackFit = true;
    bool whiteFit = true;
    QList<KeyLabel> labels;
    for (const piano::KeyRect &key : keys) {
        const QString text = piano::keyName(key.note);
        const bool isC = key.note % 12 == 0;
        const double room = key.rect.width() - 2 * labelPadding;
        // White keys show their names below the black keys, where the key is whole.
        const double top = key.black ? key.rect.top() : std::max(key.rect.top(), blackBottom);
        const double bottom = key.rect.bottom() - edgeHeight - labelPadding;
        double size = labelSize;
        QFont font = fontOf(size);
        QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) > room || metrics.height() > bottom - top) {
            (key.black ? blackFit : whiteFit) = false;
            if (!isC)
                continue;
            const double byWidth = room / metrics.horizontalAdvance(text);
            const double byHeight = (bottom - top) / metrics.height();
            // Font metrics do not shrink in proportion (hinting, leading), so the
            // estimate is stepped down until the name fits or reaches the floor.
            size = labelSize * std::min(byWidth, byHeight);
            for (;; size -= 0.5) {
                if (size < smallestLabelSize)
                    break;
                font = fontOf(size);
                metrics = QFontMetricsF(font);
                if (metrics.horizontalAdvance(text) <= room && metrics.height() <= bottom - top)
                    break;
            }
            if (size < smallestLabelSize)
                continue;
        }
        const double height = metrics.height();
        labels.append({key.note, text, QRectF(key.rect.left() + labelPadding, bottom - height, room, height), font});
    }
    labels.removeIf([&](const KeyLabel &label) {
        const bool black = !piano::isWhite(label.note);
        return label.note % 12 != 0 && !(black ? blackFit : whiteFit);
    });
    return labels;
}

void PianoWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(theme.scale(), theme.scale());
    for (const piano::KeyRect &key : piano::keyRects(logicalSize(), _octaveShift)) {
        const QRectF rect = key.rect;
        const double radius = key.black ? 2 : 3;
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.setPen(key.black ? Qt::NoPen : QPen(keyOutline, 0.8));
        painter.setBrush(keyFill(key.note));
        painter.drawPath(path);
        if (_active.contains(key.note)) {
            painter.save();
            painter.setClipPath(path);
            painter.fillRect(QRectF(rect.left(), rect.bottom() - edgeHeight, rect.width(), edgeHeight), activeEdge);
            painter.restore();
        }
    }
    for (const KeyLabel &label : labels()) {
        painter.setPen(piano::isWhite(label.note) ? whiteLabel : blackLabel);
        painter.setFont(label.font);
        painter.drawText(label.rect, Qt::AlignHCenter | Qt::AlignBottom, label.text);
    }
}

void PianoWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        _secondaryOnKey = keyAt(event->position()).has_value();
    if (!_gliding) {
        _glideButton = event->button();
        _onGlideDown(event->position());
    }
    event->accept();
}

void PianoWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (_gliding)
        _onGlideMove(event->position());
    event->accept();
}

void PianoWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (_gliding && event->button() == _glideButton)
        _endGlide();
    if (event->button() == Qt::RightButton) {
        const bool onKey = _secondaryOnKey && keyAt(event->position()).has_value();
        _secondaryOnKey = false;
        if (onKey)
            emit releaseAllRequested();
    }
    event->accept();
}

void PianoWidget::_onGlideDown(QPointF position)
{
    _gliding = true;
    _onGlideMove(position);
}

void PianoWidget::_onGlideMove(QPointF position)
{
    const std::optional<int> key = keyAt(position);
    if (!key) {
        _endGlide();
        return;
    }
    if (key == _glideNote)
        return;
    const std::optional<int> previous = _glideNote;
    _glideNote = key;
    if (previous)
        emit noteOff(*previous);
    emit noteOn(*key);
}

void PianoWidget::_endGlide()
{
    const std::optional<int> note = _glideNote;
    _gliding = false;
    _glideButton = Qt::NoButton;
    _glideNote.reset();
    if (note)
        emit noteOff(*note);
}
