#pragma once
// The companion app's button at the bottom of the main window's panel rail:
// its icon with the name under it, or the icon alone while the rail is
// compact. A click opens the promotion dialog.
#include <QAbstractButton>

class UrlLauncher;

class ChordnestRailButton : public QAbstractButton
{
    Q_OBJECT
    // The rail sets this along with its own compact form.
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)
public:
    ChordnestRailButton(UrlLauncher &launcher, bool compact, QWidget *parent = nullptr);

    bool isCompact() const { return _compact; }
    void setCompact(bool compact);
    // The name under the icon; empty while compact.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont _labelFont() const;
    void _restyle();

    UrlLauncher &_launcher;
    QPixmap _icon;
    bool _compact;
    bool _hovered = false;
};
