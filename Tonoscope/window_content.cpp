#include "window_content.h"

#include <QEvent>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
// Keeps the content area's minimum at the host's floor or the root's own
// minimum, whichever is larger: the UI grows its minimum with its scale.
class ContentMinimum : public QObject
{
public:
    ContentMinimum(QWidget &content, const QSize &floor) : QObject(&content), _content(content), _floor(floor)
    {
        content.installEventFilter(this);
    }

    void apply()
    {
        QSize minimum = _floor;
        for (const QWidget *child : _content.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            minimum = minimum.expandedTo(child->minimumSize()).expandedTo(child->minimumSizeHint());
        if (_content.minimumSize() != minimum)
            _content.setMinimumSize(minimum);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &_content && event->type() == QEvent::LayoutRequest)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &_content;
    const QSize _floor;
};
} // namespace

QWidget *installContentArea(QMainWindow &window, const QSize &minimum)
{
    auto *content = new QWidget(&window);
    content->setObjectName(QStringLiteral("window-content"));
    content->setMinimumSize(minimum);
    new ContentMinimum(*content, minimum);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    window.setCentralWidget(content);
    return content;
}

void setContentRoot(QMainWindow &window, QWidget *root)
{
    QWidget *content = window.centralWidget();
    root->setParent(content);
    content->layout()->addWidget(root);
    root->show();
}

void resizeToContent(QMainWindow &window, const QSize &content)
{
    const QWidget *central = window.centralWidget();
    const QWidget *above = window.menuWidget();
    // Once laid out on screen the content starts where the menu bar or strip
    // really ends; before, that ends at its preferred height.
    const int aboveHeight = window.isVisible() ? central->y() : above ? above->sizeHint().height() : 0;
    const QSize wanted = content.expandedTo(central->minimumSize());
    window.resize(wanted.width(), wanted.height() + aboveHeight);
}
