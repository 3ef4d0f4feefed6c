#include "theme/style_sheet.h"

#include "theme/app_theme.h"

#include <QStringList>

namespace {
class SheetWriter {
public:
    explicit SheetWriter(const AppTheme &theme)
        : _theme(theme)
    {
    }

    static QString color(const QColor &c)
    {
        if (c.alpha() == 255)
            return c.name(QColor::HexRgb);
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    }
    QString px(double logical) const { return QString::number(_theme.px(logical)) + QStringLiteral("px"); }
    // A style sheet's min-height counts the contents only: the height that
    // makes a widget `logical` high overall with a 1-pixel border.
    QString contentPx(double logical) const { return QString::number(_theme.px(logical) - 2) + QStringLiteral("px"); }
    QString font(double size, int weight) const
    {
        return QStringLiteral("font-size: %1pt; font-weight: %2;")
            .arg(QString::number(_theme.pointSize(size), 'f', 2))
            .arg(weight);
    }

    // `rule` holds placeholders {name} replaced from `values`.
    void add(QString rule, std::initializer_list<std::pair<const char *, QString>> values)
    {
        for (const auto &[key, value] : values)
            rule.replace(QLatin1Char('{') + QLatin1String(key) + QLatin1Char('}'), value);
        _rules << rule;
    }

    QString result() const { return _rules.join(QLatin1Char('\n')); }

private:
    const AppTheme &_theme;
    QStringList _rules;
};

void addTextStyles(SheetWriter &w, const AppTheme &theme)
{
    for (const TextStyle style : allTextStyles) {
        const TextStyleMetrics &metrics = textStyleMetrics(style);
        w.add(QStringLiteral("QLabel[textStyle=\"{name}\"] { {font} color: {color}; }"),
              {{"name", textStyleName(style)}, {"font", w.font(metrics.size, metrics.weight)},
               {"color", SheetWriter::color(theme.color(style))}});
    }
}

void addButtons(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    // Every button: corner radius 6, label 13 medium. Outlined is the default
    // look, 32 high at every scale.
    w.add(QStringLiteral("QPushButton { color: {text}; background: transparent; border: 1px solid {outline};"
                         " border-radius: {r}; padding: 0 {padH}; min-height: {minH}; {font} }"
                         "QPushButton:hover { background: {hover}; }"
                         "QPushButton:pressed { background: {pressed}; }"
                         "QPushButton:disabled { color: {muted}; border-color: {border}; }"
                         "QPushButton:focus { outline: none; }"),
          {{"text", c(p.text)}, {"outline", c(p.borderStrong)}, {"r", w.px(6)}, {"padH", w.px(12)},
           {"minH", w.contentPx(32)}, {"font", w.font(13, fontWeightMedium)}, {"hover", c(p.surfaceHover)},
           {"pressed", c(p.surfaceStrong)}, {"muted", c(p.textMuted)}, {"border", c(p.border)}});
    w.add(QStringLiteral("QPushButton[buttonStyle=\"filled\"], QPushButton:default { color: {on}; background: {accent};"
                         " border: 1px solid {accent}; }"
                         "QPushButton[buttonStyle=\"filled\"]:hover, QPushButton:default:hover { background: {accentHover};"
                         " border-color: {accentHover}; }"
                         "QPushButton[buttonStyle=\"filled\"]:disabled, QPushButton:default:disabled { color: {onDisabled};"
                         " background: {accentDisabled}; border-color: transparent; }"),
          {{"on", c(p.onAccent)}, {"accent", c(p.accent)}, {"accentHover", c(p.accent.lighter(112))},
           {"onDisabled", c(withOpacity(p.onAccent, 0.6))}, {"accentDisabled", c(withOpacity(p.accent, 0.4))}});
    w.add(QStringLiteral("QPushButton[buttonStyle=\"danger\"] { color: {on}; background: {error}; border: 1px solid {error}; }"
                         "QPushButton[buttonStyle=\"danger\"]:hover { background: {errorHover}; border-color: {errorHover}; }"
                         "QPushButton[buttonStyle=\"danger\"]:disabled { color: {onDisabled}; background: {errorDisabled};"
                         " border-color: transparent; }"),
          {{"on", c(p.onError)}, {"error", c(p.error)}, {"errorHover", c(p.error.lighter(110))},
           {"onDisabled", c(withOpacity(p.onError, 0.6))}, {"errorDisabled", c(withOpacity(p.error, 0.4))}});
    w.add(QStringLiteral("QPushButton[buttonStyle=\"text\"] { color: {secondary}; border: none; min-height: {minH};"
                         " padding: 0 {padH}; }"
                         "QPushButton[buttonStyle=\"text\"]:hover { color: {text}; }"),
          {{"secondary", c(p.textSecondary)}, {"text", c(p.text)}, {"minH", w.px(28)}, {"padH", w.px(8)}});
    // Only marked icon buttons get the 32-pixel minimum: Qt builds small
    // tool buttons into other widgets (tab scrollers) that must stay small.
    w.add(QStringLiteral("QToolButton { color: {secondary}; background: transparent; border: none; border-radius: {r}; }"
                         "QToolButton[iconButton=\"true\"] { min-width: {min}; min-height: {min}; }"
                         "QToolButton:hover { background: {hover}; }"
                         "QToolButton:pressed, QToolButton:checked { background: {pressed}; }"
                         "QToolButton:disabled { color: {muted}; }"),
          {{"secondary", c(p.textSecondary)}, {"r", w.px(6)}, {"min", w.px(32)}, {"hover", c(p.surfaceHover)},
           {"pressed", c(p.surfaceStrong)}, {"muted", c(p.textMuted)}});
}

void addSegments(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    w.add(QStringLiteral("QPushButton[segment] { color: {secondary}; background: transparent; border: 1px solid {outline};"
                         " border-radius: 0; padding: 0 {padH}; min-height: {minH}; }"
                         "QPushButton[segment]:hover { background: {hover}; }"
                         "QPushButton[segment]:checked { color: {text}; background: {selected}; }"
                         "QPushButton[segment=\"first\"], QPushButton[segment=\"middle\"] { border-right: none; }"
                         "QPushButton[segment=\"first\"] { border-top-left-radius: {r}; border-bottom-left-radius: {r}; }"
                         "QPushButton[segment=\"last\"] { border-top-right-radius: {r}; border-bottom-right-radius: {r}; }"
                         "QPushButton[segment=\"only\"] { border-radius: {r}; }"),
          {{"secondary", c(p.textSecondary)}, {"outline", c(p.borderStrong)}, {"padH", w.px(12)}, {"minH", w.px(30)},
           {"hover", c(p.surfaceHover)}, {"text", c(p.text)}, {"selected", c(p.accentSoft())}, {"r", w.px(6)}});
}

void addFields(SheetWriter &w, const AppTheme &theme)
{
    const Palette &p = theme.palette();
    const auto c = &SheetWriter::color;
    // The focused border is wider, visibly so at every scale (style sheets draw
    // whole pixels, and 1.4 rounds to 1); the padding gives way so the text stays put.
    const int border = 1;
    const int focusBorder = std::max(border + 1, theme.px(1.4));
    const int padV = theme.px(5);
    const int padH = theme.px(8);
    const auto pad = [](int v, int h) { return QStringLiteral("%1px %2px").arg(std::max(0, v)).arg(std::max(0, h)); };
    w.add(QStringLiteral("QLineEdit, QAbstractSpinBox, QComboBox, QPlainTextEdit, QTextEdit {"
                         " color: {text}; background: {surface}; border: {b}px solid {border}; border-radius: {r};"
                         " padding: {pad}; selection-background-color: {selection}; selection-color: {text}; {font} }"
                         "QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus {"
                         " border: {fb}px solid {accent}; padding: {focusPad}; }"
                         "QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { color: {muted}; }"
                         "QLineEdit[error=\"true\"] { border-color: {error}; }"
                         "QComboBox::drop-down { border: none; background: transparent; width: {dropW}; }"
                         "QComboBox::down-arrow { image: url(:/tonoscope/theme/chevron_down_{variant}.svg);"
                         " width: {arrow}; height: {arrow}; }"
                         "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; background: transparent;"
                         " width: {spinW}; }"
                         "QAbstractSpinBox::up-arrow { image: url(:/tonoscope/theme/chevron_up_{variant}.svg);"
                         " width: {spinArrow}; height: {spinArrow}; }"
                         "QAbstractSpinBox::down-arrow { image: url(:/tonoscope/theme/chevron_down_{variant}.svg);"
                         " width: {spinArrow}; height: {spinArrow}; }"
                         "QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off,"
                         " QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: none; }"
                         "QComboBox QAbstractItemView { background: {raised}; border: 1px solid {border};"
                         " selection-background-color: {hover}; selection-color: {text}; outline: none; padding: {r}; }"),
          {{"text", c(p.text)}, {"surface", c(p.surface)}, {"b", QString::number(border)}, {"border", c(p.border)},
           {"r", w.px(6)}, {"pad", pad(padV, padH)}, {"selection", c(p.accentSoft())}, {"font", w.font(13, fontWeightRegular)},
           {"fb", QString::number(focusBorder)}, {"accent", c(p.accent)},
           {"focusPad", pad(padV - (focusBorder - border), padH - (focusBorder - border))}, {"muted", c(p.textMuted)},
           {"error", c(p.error)}, {"raised", c(p.surfaceRaised)}, {"hover", c(p.surfaceHover)},
           {"dropW", w.px(26)}, {"arrow", w.px(12)}, {"spinW", w.px(18)}, {"spinArrow", w.px(10)}, {"variant", p.isDark() ? QStringLiteral("dark") : QStringLiteral("light")}});
}

void addSliders(SheetWriter &w, const AppTheme &theme)
{
    const Palette &p = theme.palette();
    const auto c = &SheetWriter::color;
    const int track = theme.px(4);
    const int thumb = theme.px(16);
    const int overhang = (thumb - track) / 2;
    w.add(QStringLiteral("QSlider::groove:horizontal { height: {track}px; background: {inactive}; border-radius: {tr}px; }"
                         "QSlider::sub-page:horizontal { background: {accent}; border-radius: {tr}px; }"
                         "QSlider::add-page:horizontal { background: {inactive}; border-radius: {tr}px; }"
                         "QSlider::handle:horizontal { background: {accent}; width: {thumb}px; height: {thumb}px;"
                         " margin: -{over}px 0; border-radius: {half}px; }"
                         "QSlider::groove:vertical { width: {track}px; background: {inactive}; border-radius: {tr}px; }"
                         "QSlider::add-page:vertical { background: {accent}; border-radius: {tr}px; }"
                         "QSlider::sub-page:vertical { background: {inactive}; border-radius: {tr}px; }"
                         "QSlider::handle:vertical { background: {accent}; width: {thumb}px; height: {thumb}px;"
                         " margin: 0 -{over}px; border-radius: {half}px; }"
                         "QSlider::handle:hover { border: {ring}px solid {overlay}; }"
                         "QSlider::sub-page:horizontal:disabled, QSlider::add-page:vertical:disabled,"
                         " QSlider::handle:disabled { background: {muted}; }"),
          {{"track", QString::number(track)}, {"tr", QString::number(track / 2)}, {"inactive", c(p.surfaceHover)},
           {"accent", c(p.accent)}, {"thumb", QString::number(thumb)}, {"over", QString::number(overhang)},
           {"half", QString::number(thumb / 2)}, {"ring", QString::number(std::max(1, theme.px(2)))},
           {"overlay", c(p.accentSoft())}, {"muted", c(p.textMuted)}});
}

void addNavigation(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    w.add(QStringLiteral("QTabWidget::pane { border: none; }"
                         "QTabBar::tab { color: {secondary}; background: transparent; border: none;"
                         " border-bottom: {ind} solid transparent; padding: {padV} {padH}; margin-right: {gap}; {font} }"
                         "QTabBar::tab:selected { color: {text}; border-bottom-color: {accent}; }"
                         "QTabBar::tab:hover:!selected { color: {text}; }"),
          {{"secondary", c(p.textSecondary)}, {"text", c(p.text)}, {"accent", c(p.accent)}, {"ind", w.px(2)},
           {"padV", w.px(6)}, {"padH", w.px(2)}, {"gap", w.px(18)}, {"font", w.font(13, fontWeightMedium)}});
    // The rail sets its own width (compact or not, the same in every language).
    w.add(QStringLiteral("QWidget[navigationRail=\"true\"] { background: {surface}; }"
                         "QToolButton[railItem=\"true\"] { color: {secondary}; background: transparent; border-radius: {r};"
                         " padding: {pad}; {font} }"
                         "QToolButton[railItem=\"true\"]:hover { background: {hover}; }"
                         "QToolButton[railItem=\"true\"]:checked { color: {text}; background: {selected};"
                         " font-weight: {medium}; }"),
          {{"surface", c(p.surface)}, {"secondary", c(p.textSecondary)}, {"r", w.px(8)},
           {"pad", w.px(4)}, {"font", w.font(11, fontWeightRegular)}, {"hover", c(p.surfaceHover)}, {"text", c(p.text)},
           {"selected", c(p.accentSoft())}, {"medium", QString::number(fontWeightMedium)}});
}

void addPopups(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    w.add(QStringLiteral("QMenu { background: {raised}; color: {text}; border: 1px solid {border}; border-radius: {r8};"
                         " padding: {pad}; }"
                         "QMenu::item { padding: {itemV} {itemH}; border-radius: {r6}; background: transparent; }"
                         "QMenu::item:selected { background: {hover}; }"
                         "QMenu::item:disabled { color: {muted}; }"
                         "QMenu::separator { height: 1px; background: {border}; margin: {pad} 0; }"),
          {{"raised", c(p.surfaceRaised)}, {"text", c(p.text)}, {"border", c(p.border)}, {"r8", w.px(8)},
           {"pad", w.px(4)}, {"itemV", w.px(6)}, {"itemH", w.px(12)}, {"r6", w.px(6)}, {"hover", c(p.surfaceHover)},
           {"muted", c(p.textMuted)}});
    w.add(QStringLiteral("QToolTip { background: {raised}; color: {text}; border: 1px solid {outline}; border-radius: {r};"
                         " padding: {padV} {padH}; {font} }"),
          {{"raised", c(p.surfaceRaised)}, {"text", c(p.text)}, {"outline", c(p.borderStrong)}, {"r", w.px(6)},
           {"padV", w.px(4)}, {"padH", w.px(8)}, {"font", w.font(12, fontWeightMedium)}});
    w.add(QStringLiteral("QDialog { background: {raised}; }"
                         "QFrame[card=\"true\"] { background: {raised}; border: 1px solid {border}; border-radius: {r}; }"),
          {{"raised", c(p.surfaceRaised)}, {"border", c(p.border)}, {"r", w.px(10)}});
}

// The menu bar is the host's, but shares the look: no rule under it (the
// window's content draws its own edges) and titles that scale with the UI.
void addMenuBar(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    w.add(QStringLiteral("QMenuBar { background: {background}; color: {text}; border: none; {font} }"
                         "QMenuBar::item { background: transparent; padding: {padV} {padH}; border-radius: {r}; }"
                         "QMenuBar::item:selected, QMenuBar::item:pressed { background: {hover}; }"),
          {{"background", c(p.background)}, {"text", c(p.text)}, {"font", w.font(13, fontWeightRegular)},
           {"padV", w.px(4)}, {"padH", w.px(8)}, {"r", w.px(6)}, {"hover", c(p.surfaceHover)}});
}

void addIndicators(SheetWriter &w, const Palette &p)
{
    const auto c = &SheetWriter::color;
    w.add(QStringLiteral("QProgressBar { background: {track}; border: none; border-radius: {r}; color: {text};"
                         " text-align: center; min-height: {h}; max-height: {h}; }"
                         "QProgressBar::chunk { background: {accent}; border-radius: {r}; }"),
          {{"track", c(p.surfaceHover)}, {"r", w.px(3)}, {"text", c(p.text)}, {"h", w.px(6)}, {"accent", c(p.accent)}});
    w.add(QStringLiteral("QScrollBar:vertical { background: transparent; width: {w}; margin: 0; }"
                         "QScrollBar:horizontal { background: transparent; height: {w}; margin: 0; }"
                         "QScrollBar::handle { background: {handle}; border-radius: {r}; margin: {m}; }"
                         "QScrollBar::handle:vertical { min-height: {min}; }"
                         "QScrollBar::handle:horizontal { min-width: {min}; }"
                         "QScrollBar::handle:hover { background: {handleHover}; }"
                         "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                         "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"),
          {{"w", w.px(10)}, {"handle", c(p.borderStrong)}, {"r", w.px(3)}, {"m", w.px(2)}, {"min", w.px(24)},
           {"handleHover", c(p.textMuted)}});
    w.add(QStringLiteral("QAbstractItemView { background: {surface}; alternate-background-color: {hover};"
                         " selection-background-color: {selection}; selection-color: {text}; border: none; outline: none; }"
                         "QHeaderView::section { background: {low}; color: {muted}; border: none; border-bottom: 1px solid {border};"
                         " padding: {padV} {padH}; {font} }"
                         "QSplitter::handle { background: {border}; }"
                         "QSplitter::handle:horizontal { width: 1px; }"
                         "QSplitter::handle:vertical { height: 1px; }"),
          {{"surface", c(p.surface)}, {"hover", c(p.surfaceHover)}, {"selection", c(p.accentSoft())},
           {"text", c(p.text)}, {"low", c(p.surface)}, {"muted", c(p.textMuted)}, {"border", c(p.border)},
           {"padV", w.px(3)}, {"padH", w.px(8)}, {"font", w.font(11.5, fontWeightSemibold)}});
}
} // namespace

QString buildStyleSheet(const AppTheme &theme)
{
    SheetWriter writer(theme);
    const Palette &p = theme.palette();
    addTextStyles(writer, theme);
    addButtons(writer, p);
    addSegments(writer, p);
    addFields(writer, theme);
    addSliders(writer, theme);
    addNavigation(writer, p);
    addPopups(writer, p);
    addMenuBar(writer, p);
    addIndicators(writer, p);
    return writer.result();
}
