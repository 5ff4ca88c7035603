#include "SplashScreen.h"

#include <QBitmap>
#include <QTimer>

SplashScreen::SplashScreen(QPixmap picture)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Transparent parts of the picture are cut out of the window.
    setMask(picture.mask());
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashScreen::finishSplash);
    m_timer->start(4000);
    show();
}

void SplashScreen::finishSplash() { close(); }
