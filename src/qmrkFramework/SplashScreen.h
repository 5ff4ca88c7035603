// The product's splash picture: frameless, on top of the other windows, closed by a single-shot
// timer 4000 ms after it was shown (hidden when clicked). Deletes itself when closed: whoever
// keeps its address keeps it in a QPointer.
#pragma once

#include <QPixmap>
#include <QSplashScreen>

#include <functional>

class QTimer;

class SplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    // closedByUser, when given, is called when the user closes it, also while it is being shown.
    explicit SplashScreen(QPixmap picture, const std::function<void()>& closedByUser = {});

    // Its time stops: it shows until it is closed.
    void keepShowing();

public slots:
    // Closes it as its time running out does.
    void finishSplash();

signals:
    // Closed otherwise: by the user through the window system (Alt+F4, a task bar's close).
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void timeUp();

private:
    QTimer* m_timer;
    bool m_finishing = false;
};
