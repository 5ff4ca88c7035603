// The product's splash picture: frameless, on top of the other windows, closed by a single-shot
// timer after 4000 ms (or when clicked). Deletes itself when closed.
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
