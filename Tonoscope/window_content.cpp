#include "window_content.h"

#include <QMainWindow>
#include <QVBoxLayout>

QWidget *installContentArea(QMainWindow &window, const QSize &minimum)
{
    auto *content = new QWidget(&window);
    content->setObjectName(QStringLiteral("window-content"));
    content->setMinimumSize(minimum);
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
