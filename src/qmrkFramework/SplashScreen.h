// The product's splash picture: frameless, on top of the other windows, closed by a single-shot
// timer 4000 ms after it was shown (hidden when clicked). Deletes itself when closed: nothing
// keeps its address.
#pragma once

#include <QPixmap>
#include <QSplashScreen>

class QTimer;

class SplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    explicit SplashScreen(QPixmap picture);

public slots:
    void finishSplash();

private:
    QTimer* m_timer;
};
