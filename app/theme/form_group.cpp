/*
 * Builds a titled group. An optional heading row puts the title on the left and the badge on the
 * right, pushed there by a stretch. Below it, a GroupBox holds the rows in a vertical layout with
 * no spacing, and addRow puts a Divider before every row except the first. GroupBox paints the
 * rounded surface fill. Its child Frame is kept above every other child and resized with the box;
 * it paints over the corners in the colour behind the group and draws the outline.
 */
#include "theme/form_group.h"

#include "theme/app_theme.h"
#include "theme/count_badge.h"
#include "theme/divider.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr double spaceAbove = 12;
constexpr double headingGap = 6;
constexpr double radius = 10;

// The group's surface. The outline and rounded corners are painted by a frame
// on top of the rows, so a row's hover fill never pokes out of the corners.
class GroupBox : public QWidget {
public:
    explicit GroupBox(QWidget *parent)
        : QWidget(parent)
    {
        // While the Frame is being constructed, its own ChildAdded event reaches childEvent before
        // _frame is assigned. The null check there covers that case.
        _frame = new Frame(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.palette().surface);
        painter.drawRoundedRect(rect(), theme.dp(radius), theme.dp(radius));
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The frame always covers the whole box, and raising it again here keeps it above the rows
        // added earlier.
        _frame->setGeometry(rect());
        _frame->raise();
    }
    void childEvent(QChildEvent *event) override
    {
        QWidget::childEvent(event);
        // Each new row or divider would otherwise stack above the frame, and its hover fill would
        // show past the rounded corners.
        if (event->added() && _frame)
            _frame->raise();
    }

private:
    class Frame : public QWidget {
    public:
        explicit Frame(QWidget *parent)
            : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const AppTheme &theme = AppTheme::current();
            // The chain runs frame to box to group, so `outside` is the FormGroup itself. Its
            // background-role colour fills the corners, and the theme background is used when
            // there is no such widget.
            const QWidget *outside = parentWidget()->parentWidget();
            const QColor behind = outside ? outside->palette().color(outside->backgroundRole())
                                          : theme.palette().background;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The half-pixel inset puts the 1 px stroke on pixel centres, so it is drawn crisp
            // instead of smeared over two pixels.
            const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath corners;
            corners.addRect(rect());
            QPainterPath inside;
            inside.addRoundedRect(edge, theme.dp(radius), theme.dp(radius));
            // Subtracting the rounded shape from the full rect leaves only the four corner
            // slivers. These are painted over whatever a row drew there.
            painter.fillPath(corners.subtracted(inside), behind);
            painter.setPen(QPen(theme.palette().border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(inside);
        }
    };

    Frame *_frame = nullptr;
};

} // namespace

FormGroup::FormGroup(const QString &title, CountBadge *badge, QWidget *parent)
    : QWidget(parent)
    , _badge(badge)
    , _box(new GroupBox(this))
    , _boxLayout(new QVBoxLayout(_box))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The heading widget exists only when there is a title or a badge; otherwise the box sits
    // directly under the top margin.
    if (!title.isEmpty() || badge) {
        _heading = new QWidget(this);
        auto *headingLayout = new QHBoxLayout(_heading);
        headingLayout->setContentsMargins(0, 0, 0, 0);
        if (!title.isEmpty()) {
            _title = new ThemedLabel(title, TextLook{.size = 12, .weight = fontWeightSemibold, .letterSpacing = 0.2,
                                                     .tone = TextTone::secondary},
                                     _heading);
            headingLayout->addWidget(_title);
        }
        headingLayout->addStretch(1);
        if (badge)
            headingLayout->addWidget(badge);
        layout->addWidget(_heading);
    }
    layout->addWidget(_box);
    _boxLayout->setContentsMargins(0, 0, 0, 0);
    _boxLayout->setSpacing(0);
    followTheme(this, &FormGroup::restyle);
    restyle();
}

void FormGroup::addRow(QWidget *row)
{
    // Dividers go only between rows, so n rows get n − 1 dividers.
    if (!_rows.isEmpty()) {
        auto *divider = new Divider(Qt::Horizontal, _box);
        _dividers << divider;
        _boxLayout->addWidget(divider);
    }
    _rows << row;
    _boxLayout->addWidget(row);
    restyle();
}

bool FormGroup::hasHeading() const
{
    return _heading != nullptr;
}

void FormGroup::restyle()
{
    const AppTheme &theme = AppTheme::current();
    // On the layouts, not the widgets: a widget's new margins lay its children
    // out at once, and a theme change would do that for every group before the
    // window's own pass does it again.
    layout()->setContentsMargins(0, theme.px(spaceAbove), 0, 0);
    // The heading's bottom margin is what separates the heading from the box.
    if (_heading)
        _heading->layout()->setContentsMargins(theme.px(4), 0, theme.px(4), theme.px(headingGap));
    update();
}
