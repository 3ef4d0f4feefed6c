#pragma once
// A short confirmation floating at the bottom of a window ("Copied to the
// clipboard"). One per window: a new message replaces the one on screen. It
// leaves by itself after its duration, or when its action is pressed.
#include <QWidget>

#include <functional>

class QPushButton;
class QTimer;
class ThemedLabel;

class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    struct Action {
        QString label;
        std::function<void()> onPressed;
    };

    // Shows `message` over the window that holds `host`.
    static SnackBar *showMessage(QWidget *host, const QString &message, int durationMs = defaultDurationMs,
                                 const Action &action = {});
    // The snack bar shown over `host`'s window, if any.
    static SnackBar *current(QWidget *host);

    QString message() const;
    QPushButton *actionButton() const { return _action; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *window, const QString &message, int durationMs, const Action &action);
    void place();
    void restyle();

    ThemedLabel *_message;
    QPushButton *_action = nullptr;
    QTimer *_timer;
};
